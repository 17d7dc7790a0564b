#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace vellora::model {

// What a numeric field holds: a whole number, a decimal number, or a length that is
// typed and shown in the display unit and stored in points.
enum class NumericKind { Integer, Float, Length };

// How a field reads and shows its number. Lengths have their range in the display unit.
struct NumericFormat
{
    NumericKind kind = NumericKind::Integer;
    double minimum = 0;
    double maximum = 99999;
    QString suffix;  // shown after the number ("%", " pt"); may be typed or left out
    double step = 1; // a stepper click; lengths step by their unit's step instead
};

// --- Reading typed text ---

// False for empty text and for text made only of signs and decimal points ("-", "+.", "..").
bool isAcceptableEditingInput(const QString &text);
// The first whole number in the text: everything before it that is not a digit or a minus
// is passed over, and so is a minus that no digit follows ("a-5" gives -5, "a-b7" gives 7).
// Too many digits give the largest number of that sign.
std::optional<qint64> firstIntegerInString(const QString &text);
// As firstIntegerInString for a decimal number with the locale's decimal separator; text
// that starts with "." or "," reads as if a 0 stood before it.
std::optional<double> firstFloatInString(const QString &text, const QLocale &locale);
// The whole number the text starts with (after spaces and a sign): "12%" gives 12; 0 when
// the text starts with none.
qint64 leadingInteger(const QString &text);

// The display unit's short label ("pt", "pi", "in", "cm", "mm", "px"); empty for none.
QString unitsAbbreviation(int unitsType);
// A length stepper's click in the display unit: 1 in points, millimetres and pixels,
// 0.1 in picas, inches and centimetres.
double lengthStepForUnits(int unitsType);

// One numeric field's rules, without widgets: what typed text becomes when editing ends
// and what a stepper click stores. Refused text is repaired first: a number that can be
// read from it is clamped into the range, otherwise the field beeps and shows the stored
// value again. A field without a store keeps the number it shows, and bad entries there
// become its fallback. Every value stored lies in the range.
class NumericEntry
{
public:
    // Where the number lives; lengths are read and written in points.
    struct Store
    {
        std::function<double()> read;
        std::function<void(double)> write;
    };

    // What editing or stepping left: the text to show, the number it shows (display
    // unit), whether to beep, and whether a value was stored (or kept, without a store).
    struct Outcome
    {
        QString text;
        double value = 0;
        bool beep = false;
        bool stored = false;
    };

    // `unitsType` answers the display unit (lengths only); `store` empty: no key.
    NumericEntry(NumericFormat format, Store store = {}, std::function<int()> unitsType = {},
                 const QLocale &locale = QLocale());

    const NumericFormat &format() const { return m_format; }
    const QLocale &locale() const { return m_locale; }
    bool hasStore() const { return bool(m_store.read) && bool(m_store.write); }
    // Bad entries of a field without a store become this number.
    void setFallback(double value) { m_fallback = value; }
    // Runs each user change (a commit, or a step with the commit of pending typing before
    // it) through `scope`, so that the owner of the store can make one undo step of all
    // the writes the change makes.
    using ChangeScope = std::function<void(const std::function<void()> &change)>;
    void setChangeScope(ChangeScope scope) { m_changeScope = std::move(scope); }
    // Sets the number of a field without a store, clamped into the range.
    void setKeptValue(double value);

    // The number the field shows: the stored value in the display unit (or the kept one).
    double value() const;
    QString text() const { return text(value()); }
    // A number as the field shows it, with the suffix, in the locale, without grouping.
    QString text(double value) const;
    // Whether the text is a number in range, as typed (the suffix may be left out).
    bool accepts(const QString &text) const;
    // The step of one stepper click in the display unit.
    double stepSize() const;

    // Editing ended with the text typed: repair when refused, then store.
    Outcome commit(const QString &typed);
    // A stepper click of `steps` steps; text typed but not yet committed is committed
    // first, so the step adds to what the user typed. The result stays in the range.
    Outcome step(double steps, const std::optional<QString> &pending = std::nullopt);

private:
    Outcome commitNow(const QString &typed);
    void inChange(const std::function<void()> &change);
    double clamped(double value) const;
    double storedInDisplayUnit() const;
    void store(double displayValue);
    int units() const;

    NumericFormat m_format;
    Store m_store;
    std::function<int()> m_unitsType;
    QLocale m_locale;
    double m_kept = 1;
    double m_fallback = 1;
    ChangeScope m_changeScope;
};

// A store on a settings controller's key (Document, Captions, Preferences, Output:
// anything with getGlobal(key) and setGlobal(value, key)). Integers are stored as int,
// decimals and lengths as single-precision floats, as the settings keep them.
template <class Controller>
NumericEntry::Store settingStore(Controller &controller, const QString &key, NumericKind kind)
{
    return {[&controller, key] { return controller.getGlobal(key).toDouble(); },
            [&controller, key, kind](double value) {
                controller.setGlobal(
                    kind == NumericKind::Integer ? QVariant(int(qRound64(value))) : QVariant(float(value)), key);
            }};
}

} // namespace vellora::model
