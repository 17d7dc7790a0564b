/*
 * Formats a moment as text through ICU, either in a locale's own styles or in a given pattern.
 * Both public functions end in render(), which opens a formatter for the locale and the moment's
 * zone, formats once into a stack buffer and again into a larger one if needed. An invalid moment
 * or an ICU failure gives an empty string.
 */
#include "export/LocaleDateText.h"

#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <memory>

namespace vellora::exporting {

namespace {

// Mapped by name because ICU's style constants do not follow the order of DateTextStyle.
UDateFormatStyle icuStyle(DateTextStyle style)
{
    switch (style) {
    case DateTextStyle::None: return UDAT_NONE;
    case DateTextStyle::Short: return UDAT_SHORT;
    case DateTextStyle::Medium: return UDAT_MEDIUM;
    case DateTextStyle::Long: return UDAT_LONG;
    case DateTextStyle::Full: return UDAT_FULL;
    }
    return UDAT_NONE;
}

// An ICU zone id for the moment's zone; a fixed offset becomes "GMT+hh:mm".
QString zoneId(const QDateTime &moment)
{
    switch (moment.timeSpec()) {
    case Qt::UTC:
        return QStringLiteral("UTC");
    case Qt::OffsetFromUTC: {
        const int offset = moment.offsetFromUtc();
        // An offset of -12600 seconds gives 210 minutes and so "GMT-03:30". The sign is added
        // separately, which keeps the division and the remainder positive.
        const int minutes = qAbs(offset) / 60;
        return QStringLiteral("GMT%1%2:%3")
            .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    case Qt::TimeZone:
        return QString::fromUtf8(moment.timeZone().id());
    case Qt::LocalTime:
        break;
    }
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// Lets unique_ptr close the formatter on every return path; it does not call the deleter for a
// null handle.
struct FormatCloser
{
    void operator()(UDateFormat *format) const { udat_close(format); }
};
using FormatHandle = std::unique_ptr<UDateFormat, FormatCloser>;

QString render(const QDateTime &moment, UDateFormatStyle timeStyle, UDateFormatStyle dateStyle,
               const QString *pattern, const QLocale &locale)
{
    if (!moment.isValid())
        return {};
    const QByteArray localeId = locale.name().toLatin1();
    const QString zone = zoneId(moment);
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style. QString and UChar both hold UTF-16 units,
    // which is what the casts rely on.
    FormatHandle format(udat_open(timeStyle, dateStyle, localeId.constData(),
                                  reinterpret_cast<const UChar *>(zone.utf16()), int32_t(zone.size()),
                                  pattern ? reinterpret_cast<const UChar *>(pattern->utf16()) : nullptr,
                                  pattern ? int32_t(pattern->size()) : -1, &status));
    if (U_FAILURE(status) || !format)
        return {};
    // UDate counts milliseconds since the 1970 epoch in UTC, as Qt does, so no conversion is
    // needed.
    const UDate when = UDate(moment.toMSecsSinceEpoch());
    UChar buffer[256];
    status = U_ZERO_ERROR;
    int32_t length = udat_format(format.get(), when, buffer, 256, nullptr, &status);
    // On overflow ICU returns the full length without the terminator: a text of 300 units gets a
    // buffer of 301. The status must be reset first, because ICU functions do nothing when they
    // are entered with a failure code.
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        std::unique_ptr<UChar[]> larger(new UChar[size_t(length) + 1]);
        status = U_ZERO_ERROR;
        length = udat_format(format.get(), when, larger.get(), length + 1, nullptr, &status);
        if (U_FAILURE(status))
            return {};
        return QString(reinterpret_cast<const QChar *>(larger.get()), length);
    }
    if (U_FAILURE(status))
        return {};
    // Built from the length, so a text that fills all 256 units needs no terminator.
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

} // namespace

QString dateTextInStyles(const QDateTime &moment, DateTextStyle dateStyle, DateTextStyle timeStyle,
                         const QLocale &locale)
{
    if (dateStyle == DateTextStyle::None && timeStyle == DateTextStyle::None)
        return {};
    return render(moment, icuStyle(timeStyle), icuStyle(dateStyle), nullptr, locale);
}

QString dateTextInPattern(const QDateTime &moment, const QString &pattern, const QLocale &locale)
{
    // UDAT_PATTERN tells ICU to use the pattern instead of a locale style.
    return render(moment, UDAT_PATTERN, UDAT_PATTERN, &pattern, locale);
}

} // namespace vellora::exporting
