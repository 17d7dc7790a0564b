/*
 * Turns what was typed into a numeric field into a number inside the field's range, and that
 * number back into text. A commit first tests the text strictly with accepts; refused text is
 * scanned for its first number, clamped and formatted, and both paths then meet in one final read,
 * clamp and store. A step commits pending typing inside the same change before it adds to the
 * value. Ranges, steps and results are in the display unit; points appear only where the store is
 * read or written.
 */
#include "model/NumericEntry.h"

#include "model/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellora::model {
namespace {

// Takes ASCII digits only, since readDigits gets a digit's value by subtracting u'0';
// QChar::isDigit would also let through digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool startsANumberScan(QChar c)
{
    return isDigit(c) || c == u'-';
}

// Reads the digits at `i` into a saturating whole number; `i` ends after them.
qint64 readDigits(const QString &text, qsizetype &i, bool negative)
{
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool saturated = false;
    for (; i < text.size() && isDigit(text.at(i)); ++i) {
        const int digit = text.at(i).unicode() - u'0';
        // Tests before multiplying, because signed overflow is undefined: after 922337203685477580
        // a digit 7 still fits, but 8 saturates. The loop runs on after that, so i still ends past
        // the whole run of digits.
        if (saturated || value > (limit - digit) / 10)
            saturated = true;
        else
            value = value * 10 + digit;
    }
    if (saturated)
        return negative ? std::numeric_limits<qint64>::min() : limit;
    return negative ? -value : value;
}

// A locale copy that neither writes nor accepts grouping separators.
QLocale withoutGrouping(QLocale locale)
{
    // This replaces the locale's other number options as well. With grouping rejected, "1,234" in
    // a locale that groups by commas is refused by accepts, not read as 1234.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// Reads a number written with the locale's decimal separator where one starts.
struct NumberScan
{
    const QString &text;
    const QString &decimal;

    bool digitAt(qsizetype at) const { return at < text.size() && isDigit(text.at(at)); }
    bool decimalAt(qsizetype at) const { return !decimal.isEmpty() && QStringView(text).mid(at).startsWith(decimal); }

    // The digits, separator and exponent from `at`, as the C locale writes them.
    QString numberAt(qsizetype at) const
    {
        QString number;
        while (digitAt(at))
            number += text.at(at++);
        if (decimalAt(at)) {
            number += u'.';
            at += decimal.size();
            while (digitAt(at))
                number += text.at(at++);
        }
        return number + exponentAt(at);
    }

    // "e" and the exponent's sign and digits at `at`; nothing without a digit.
    QString exponentAt(qsizetype at) const
    {
        if (at >= text.size() || (text.at(at) != u'e' && text.at(at) != u'E'))
            return {};
        qsizetype k = at + 1;
        if (k < text.size() && (text.at(k) == u'-' || text.at(k) == u'+'))
            ++k;
        // A letter e that starts a word is no exponent: "5em" yields just "5", where a bare "5e"
        // would make the conversion fail.
        if (!digitAt(k))
            return {};
        QString exponent = QStringLiteral("e") + text.mid(at + 1, k - at - 1);
        while (digitAt(k))
            exponent += text.at(k++);
        return exponent;
    }
};

} // namespace

bool isAcceptableEditingInput(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    return std::any_of(trimmed.begin(), trimmed.end(),
                       [](QChar c) { return c != u'-' && c != u'+' && c != u'.' && c != u','; });
}

std::optional<qint64> firstIntegerInString(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("-"))
        return std::nullopt;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!startsANumberScan(text.at(i))) {
            ++i;
            continue;
        }
        const bool negative = text.at(i) == u'-';
        qsizetype j = negative ? i + 1 : i;
        // In "--5" no digit follows the first minus, so the scan moves on one character and the
        // second minus gives -5.
        if (j < text.size() && isDigit(text.at(j)))
            return readDigits(text, j, negative);
        i = j; // a minus without a digit after it
    }
    return std::nullopt;
}

std::optional<double> firstFloatInString(const QString &source, const QLocale &locale)
{
    if (source.isEmpty() || source == QLatin1String("-"))
        return std::nullopt;
    QString text = source;
    // The scan starts only at a digit or a minus, so without this zero ".5" would be read as 5.
    // Where the separator is a point, ",5" reads as 0.
    if (text.startsWith(u'.') || text.startsWith(u','))
        text.prepend(u'0');
    const QString decimal = locale.decimalPoint();
    const NumberScan scan{text, decimal};

    qsizetype i = 0;
    while (i < text.size()) {
        if (!startsANumberScan(text.at(i))) {
            ++i;
            continue;
        }
        const bool negative = text.at(i) == u'-';
        const qsizetype j = negative ? i + 1 : i;
        // "-.5" is minus one half: the minus stands before a number.
        if (!scan.digitAt(j) && !(scan.decimalAt(j) && scan.digitAt(j + decimal.size()))) {
            i = j;
            continue;
        }
        bool ok = false;
        const double value =
            QLocale::c().toDouble((negative ? QStringLiteral("-") : QString()) + scan.numberAt(j), &ok);
        if (ok && std::isfinite(value))
            return value;
        // Too large to hold: the largest number of that sign, to be clamped.
        return negative ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
    }
    return std::nullopt;
}

qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    return readDigits(text, i, negative);
}

QString unitsAbbreviation(int unitsType)
{
    // The unit number is the index, so the order of the labels must not change on its own.
    static const char *const labels[] = {"pt", "pi", "in", "cm", "mm", "px"};
    if (unitsType < 0 || unitsType >= int(std::size(labels)))
        return {};
    return QString::fromLatin1(labels[unitsType]);
}

double lengthStepForUnits(int unitsType)
{
    switch (static_cast<UnitsType>(unitsType)) {
    case UnitsType::Picas:
    case UnitsType::Inches:
    case UnitsType::Centimetres:
        return 0.1;
    default:
        return 1.0;
    }
}

NumericEntry::NumericEntry(NumericFormat format, Store store, std::function<int()> unitsType, const QLocale &locale)
    : m_format(std::move(format))
    , m_store(std::move(store))
    , m_unitsType(std::move(unitsType))
    , m_locale(withoutGrouping(locale))
{
    // A range of 5 to 10 starts at 5, as the initial fallback is 1. A later setFallback does not
    // touch the kept number.
    m_kept = clamped(m_fallback);
}

void NumericEntry::setKeptValue(double value)
{
    m_kept = clamped(value);
}

int NumericEntry::units() const
{
    return m_unitsType ? m_unitsType() : int(UnitsType::Points);
}

double NumericEntry::storedInDisplayUnit() const
{
    // Callers check hasStore first, as calling an empty std::function throws. The result is not
    // clamped, so a stored value outside the range is shown as it is.
    double value = m_store.read();
    if (!std::isfinite(value))
        value = 0; // a damaged setting shows as 0 rather than as "nan"
    return m_format.kind == NumericKind::Length ? convertedMeasure(value, units()) : value;
}

double NumericEntry::value() const
{
    return hasStore() ? storedInDisplayUnit() : m_kept;
}

void NumericEntry::store(double displayValue)
{
    if (!hasStore()) {
        m_kept = displayValue;
        return;
    }
    m_store.write(m_format.kind == NumericKind::Length ? measureInPoints(displayValue, units()) : displayValue);
}

double NumericEntry::clamped(double value) const
{
    // std::clamp would hand NaN straight back, as both its comparisons are false. It also needs a
    // minimum no larger than the maximum.
    if (std::isnan(value))
        return m_format.minimum;
    return std::clamp(value, m_format.minimum, m_format.maximum);
}

QString NumericEntry::text(double value) const
{
    QString number;
    if (m_format.kind == NumericKind::Integer) {
        number = m_locale.toString(qint64(std::llround(value)));
    } else {
        // At most three fraction digits, without trailing zeros.
        number = m_locale.toString(value, 'f', 3);
        const QString decimal = m_locale.decimalPoint();
        const qsizetype point = number.lastIndexOf(decimal);
        if (point >= 0) {
            // Stopping at the separator protects the zeros of the whole part: 12.500 becomes 12.5,
            // and 100.000 loses its separator too and becomes 100.
            qsizetype end = number.size();
            while (end > point + decimal.size() && number.at(end - 1) == m_locale.zeroDigit().at(0))
                --end;
            if (end == point + decimal.size())
                end = point;
            number.truncate(end);
        }
        // A small negative such as -0.0004 is formatted as -0.000 and trimmed to -0, which is
        // shown as plain 0.
        if (number == m_locale.negativeSign() + m_locale.zeroDigit())
            number = m_locale.zeroDigit();
    }
    return number + m_format.suffix;
}

bool NumericEntry::accepts(const QString &typed) const
{
    QString number = typed.trimmed();
    // The suffix is compared without its spaces, so for " pt" both "12pt" and "12 pt" leave "12".
    const QString suffix = m_format.suffix.trimmed();
    if (!suffix.isEmpty() && number.endsWith(suffix))
        number = number.chopped(suffix.size()).trimmed();
    bool ok = false;
    double value = 0;
    if (m_format.kind == NumericKind::Integer)
        value = double(m_locale.toLongLong(number, &ok));
    else
        value = m_locale.toDouble(number, &ok);
    return ok && std::isfinite(value) && value >= m_format.minimum && value <= m_format.maximum;
}

double NumericEntry::stepSize() const
{
    return m_format.kind == NumericKind::Length ? lengthStepForUnits(units()) : m_format.step;
}

void NumericEntry::inChange(const std::function<void()> &change)
{
    // The scope has to run the change before it returns, because the lambdas write to locals of
    // commit and step. If it does not run it, the caller gets a default Outcome.
    if (m_changeScope)
        m_changeScope(change);
    else
        change();
}

NumericEntry::Outcome NumericEntry::commit(const QString &typed)
{
    Outcome outcome;
    inChange([&] { outcome = commitNow(typed); });
    return outcome;
}

// With an Integer range of 0 to 100 and the suffix "%", "250%" is refused, read as 250, clamped
// and shown as "100%", then read back as 100 and stored. Accepted text skips the repair, so a
// decimal 1.23456 goes to the store in full though it is shown as 1.235.
NumericEntry::Outcome NumericEntry::commitNow(const QString &typed)
{
    const double restore = hasStore() ? storedInDisplayUnit() : m_fallback;
    QString shown = typed;
    if (!accepts(typed)) {
        std::optional<double> read;
        if (isAcceptableEditingInput(typed)) {
            if (m_format.kind == NumericKind::Integer) {
                if (const auto n = firstIntegerInString(typed))
                    read = double(*n);
            } else {
                read = firstFloatInString(typed, m_locale);
            }
        }
        // Nothing to read: the field beeps and the stored value comes back, unchanged.
        if (!read) {
            if (!hasStore())
                m_kept = m_fallback;
            return {text(restore), restore, true, false};
        }
        shown = text(clamped(*read));
    }

    double value = 0;
    if (m_format.kind == NumericKind::Integer)
        value = double(leadingInteger(shown));
    else
        value = firstFloatInString(shown, m_locale).value_or(0.0);
    // What the field shows lies in the range already; the clamp keeps a suffix-less
    // reading of it there too.
    value = clamped(value);
    store(value);
    return {text(value), value, false, true};
}

NumericEntry::Outcome NumericEntry::step(double steps, const std::optional<QString> &pending)
{
    Outcome outcome;
    inChange([&] {
        // Calls commitNow and not commit, which would open a second change scope inside this one.
        // Unreadable pending text only beeps; the step still goes on from the restored value.
        bool beep = false;
        if (pending)
            beep = commitNow(*pending).beep;
        // value() is read after the pending commit: with 10 stored, a step of 1 and "20" pending,
        // two steps give 22.
        const double next = clamped(value() + steps * stepSize());
        store(next);
        outcome = {text(next), next, beep, true};
    });
    return outcome;
}

} // namespace vellora::model
