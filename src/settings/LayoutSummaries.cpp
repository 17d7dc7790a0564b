/*
 * Turns stored document settings into the short texts shown beside the layout groups. Most
 * functions follow one pattern: read typed values from the map, use a coded value as index into a
 * table of names, then append the optional pieces. The small helpers hold the shared rules for
 * translating, number format and out-of-range codes. No state is kept between calls and nothing is
 * written, so a caller gets text that matches exactly the map it passes in.
 */
#include "settings/LayoutSummaries.h"

#include "model/NumericEntry.h"
#include "model/Schema.h"
#include "model/SettingsAccess.h"
#include "model/StyleMarkers.h"
#include "model/Units.h"

#include <QCoreApplication>
#include <QLocale>

namespace vellora::settings::summaries {

namespace doc = model::schema::document;
using model::access::get;

namespace {

QString tr(const char *text)
{
    // These are free functions without a QObject's tr(), so the translation context is given by
    // hand; a translation filed under another context would not be found.
    return QCoreApplication::translate("LayoutSummaries", text);
}

// "%.1f" in the current locale: its decimal separator, no grouping.
QString oneDecimal(double value)
{
    QLocale locale;
    // Adding the flag keeps the locale's other number options. In a US English locale 1234.5 reads
    // "1234.5" and not "1,234.5", which matters in the margins line, where commas separate the
    // values.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1);
}

// The stored number of a coded setting, whatever enum it is kept as.
template <typename T>
int code(const QVariantMap &document, const model::schema::Setting<T> &setting)
{
    return int(get(document, setting));
}

// The looked-up name at the index, or empty outside the table.
template <std::size_t N>
QString named(const char *const (&names)[N], int index)
{
    // N is taken from the array itself, so adding a name to a table widens the accepted range
    // without another edit. Names are translated here, at lookup, and the static tables keep the
    // source text.
    return index >= 0 && std::size_t(index) < N ? tr(names[index]) : QString();
}

} // namespace

QString pageSize(const QVariantMap &document, int unitsType)
{
    static const char *const names[] = {"US Letter", "US Legal", "A4 Letter", "B5 Letter", "Tabloid"};
    const int type = get(document, doc::pageType);
    QString text;
    // Code 5 lies one past the five names, so it has to be caught before the lookup, which would
    // give empty text for it.
    if (type == 5) {
        text = QStringLiteral("%1×%2 %3")
                   .arg(oneDecimal(model::convertedMeasure(get(document, doc::width), unitsType)),
                        oneDecimal(model::convertedMeasure(get(document, doc::height), unitsType)),
                        model::unitsAbbreviation(unitsType));
    } else {
        text = named(names, type);
    }
    // The orientation is added whatever the type gave, so an unknown code still yields ",
    // portrait" or ", landscape".
    return text + QStringLiteral(", ") + (get(document, doc::portrait) ? tr("portrait") : tr("landscape"));
}

QString margins(const QVariantMap &document, int unitsType)
{
    const float top = get(document, doc::topMargin);
    const float bottom = get(document, doc::bottomMargin);
    const float left = get(document, doc::leftMargin);
    const float right = get(document, doc::rightMargin);
    const auto shown = [unitsType](float points) { return oneDecimal(model::convertedMeasure(points, unitsType)); };
    QString text;
    // The chain compares the stored values exactly, before conversion and rounding. Margins of
    // 36.0 and 36.01 points therefore count as different and give the four-value form, even though
    // both read "36.0" in points.
    if (top == right && right == left && left == bottom)
        text = shown(top);
    else
        text = QStringList{shown(top), shown(bottom), shown(left), shown(right)}.join(QStringLiteral(", "));
    text += QLatin1Char(' ') + model::unitsAbbreviation(unitsType);
    if (get(document, doc::useFacingPages))
        text += QStringLiteral("; facing pages");
    return text;
}

QString layout(const QVariantMap &document, bool addCaptions)
{
    static const char *const names[] = {"Elastic", "Fixed"};
    // Rows come before columns: 4 rows and 3 columns read "4×3". The caption choice arrives as an
    // argument because it is not read from the document map.
    return named(names, get(document, doc::layoutType))
           + QStringLiteral(", %1×%2, ").arg(get(document, doc::rowCount)).arg(get(document, doc::columnCount))
           + (addCaptions ? tr("captions") : tr("no captions"));
}

QString pictureFormats(const QVariantMap &document)
{
    static const char *const names[] = {"Rect", "Rounded", "Beveled", "Inverse", "Ellipse"};
    const int shape = code(document, doc::pictureShapeType);
    // Shape 5 is again one past the table and is named directly.
    QString text = shape == 5 ? QStringLiteral("Polaroid") : named(names, shape);
    if (get(document, doc::pictureBoxHasColorFill))
        text += QStringLiteral(", %1").arg(get(document, doc::pictureBoxOpacity)) + tr("% fill");
    else
        text += QStringLiteral(", ") + tr("transparent");
    // An angle of zero drops the whole piece, including "random", even when randomizing is
    // switched on.
    if (const int angle = get(document, doc::pictureFrameAngle); angle != 0) {
        text += QStringLiteral(", %1°").arg(angle);
        if (get(document, doc::pictureFrameAngleRandomize))
            text += tr(" random");
    }
    // Full opacity is the ordinary case and goes unmentioned; 50 adds ", 50% image".
    if (const int opacity = get(document, doc::imageOpacity); opacity != 100)
        text += QStringLiteral(", %1").arg(opacity) + tr("% image");
    return text;
}

QString pictureFitting(const QVariantMap &document)
{
    static const char *const fittings[] = {"Original size", "Scale to fit", "Scale to fill", "Stretch to fill",
                                           "Fixed scale"};
    static const char *const positions[] = {"centered",  "center left", "center right", "top",         "top left",
                                            "top right", "bottom",      "bottom left",  "bottom right"};
    QString text = named(fittings, code(document, doc::pictureFittingType));
    // The position is looked up first so that an unknown one takes its comma with it: fitting 1
    // with position 9 gives just "Scale to fit".
    const QString position = named(positions, code(document, doc::imagePositioningType));
    if (!position.isEmpty())
        text += QStringLiteral(", ") + position;
    return text;
}

QString stroke(const QVariantMap &document)
{
    static const char *const types[] = {"Solid", "Dashed"};
    // The shape is tested before the switch, so a Polaroid frame reads as not applicable whether
    // its stroke is on or off.
    if (code(document, doc::pictureShapeType) == 5)
        return tr("n/a for Polaroid");
    if (!get(document, doc::picStrokeOn))
        return tr("Off");
    return named(types, code(document, doc::picStrokeType)) + QLatin1Char(' ')
           + oneDecimal(get(document, doc::strokeWidth)) + QStringLiteral(" pt");
}

QString shadow(const QVariantMap &document)
{
    if (!get(document, doc::picFrameShadowOn))
        return tr("Off");
    // In the opacity piece the second percent sign stays literal, since no digit follows it: 75
    // becomes "75%, ". Each number is filled into its own piece before the pieces are joined.
    return QStringLiteral("%1º, ").arg(get(document, doc::picFrameShadowAngle)) + QChar(shadowOffsetSymbol)
           + QStringLiteral(" %1pt, ").arg(get(document, doc::picFrameShadowOffset))
           + QStringLiteral("%1%, ").arg(get(document, doc::picFrameShadowOpacity)) + QChar(shadowBlurSymbol)
           + QStringLiteral(" %1pt").arg(get(document, doc::picFrameShadowBlur));
}

QString background(const QVariantMap &document)
{
    static const char *const types[] = {"Color fill", "Image"};
    if (!get(document, doc::backgroundOn))
        return tr("Off");
    // Bleed is independent of the type, so a colour fill can carry it too.
    QString text = named(types, code(document, doc::backgroundType));
    if (get(document, doc::bleed))
        text += tr("; bleed");
    return text;
}

QString pageText(bool on, const QString &composedForPageOne)
{
    // The switch wins over the text: a header that is off reads "Off" even if text was composed
    // for it.
    if (!on)
        return tr("Off");
    if (composedForPageOne.isEmpty())
        return tr("<no text>");
    return model::style::removingStyleMarkers(composedForPageOne);
}

} // namespace vellora::settings::summaries
