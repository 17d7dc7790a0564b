/*
 * Formats a moment as localized text through ICU's C date formatter. Both public functions get a
 * formatter from keptFormat, which opens a new one when the styles, locale, zone or pattern differ
 * from this thread's last, and pass it to render. The zone is part of the formatter, while render
 * supplies just the instant. A failure to open or to format ends as an empty string.
 */
#include "platform/DateFormat.h"

#include <QTimeZone>

#include <unicode/udat.h>

#include <memory>

namespace vellora::platform {

namespace {

UDateFormatStyle icuStyle(DateStyle style)
{
    switch (style) {
    case DateStyle::Full:
        return UDAT_FULL;
    case DateStyle::Long:
        return UDAT_LONG;
    case DateStyle::Medium:
        return UDAT_MEDIUM;
    case DateStyle::Short:
        return UDAT_SHORT;
    case DateStyle::None:
        break;
    }
    return UDAT_NONE;
}

QByteArray icuLocale(const QLocale &locale)
{
    // Qt's "C" locale is the untranslated POSIX one.
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("en_US_POSIX");
    // Qt's form, such as "de_DE", is one ICU accepts as a locale id.
    return locale.name().toLatin1();
}

// The zone the moment is expressed in, as an ICU zone id; empty for ICU's default.
QString icuZone(const QDateTime &moment)
{
    switch (moment.timeSpec()) {
    case Qt::UTC:
        return QStringLiteral("UTC");
    case Qt::OffsetFromUTC: {
        // For an offset of -12600 seconds, 210 minutes split into 3 hours and 30 minutes, giving
        // "GMT-03:30". The sign is written separately so that the divisions work on a positive
        // number.
        const int offset = moment.offsetFromUtc();
        const int minutes = std::abs(offset) / 60;
        return QStringLiteral("GMT%1%2:%3")
            .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    case Qt::TimeZone:
        return QString::fromLatin1(moment.timeZone().id());
    case Qt::LocalTime:
        break;
    }
    // Naming the system zone also puts it into keptFormat's key, so a format opened for another
    // zone is not reused.
    return QString::fromLatin1(QTimeZone::systemTimeZoneId());
}

struct FormatCloser
{
    void operator()(UDateFormat *format) const { udat_close(format); }
};
using FormatPointer = std::unique_ptr<UDateFormat, FormatCloser>;

FormatPointer openFormat(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const QDateTime &moment,
                         const QLocale &locale, const QString &pattern)
{
    const QString zone = icuZone(moment);
    const QByteArray localeId = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // A null pointer with length 0 leaves the choice to ICU: its default zone, or the pattern that
    // belongs to the styles.
    UDateFormat *format = udat_open(timeStyle, dateStyle, localeId.constData(),
                                    zone.isEmpty() ? nullptr : reinterpret_cast<const UChar *>(zone.utf16()),
                                    zone.isEmpty() ? 0 : int32_t(zone.size()),
                                    pattern.isEmpty() ? nullptr : reinterpret_cast<const UChar *>(pattern.utf16()),
                                    pattern.isEmpty() ? 0 : int32_t(pattern.size()), &status);
    if (U_FAILURE(status)) {
        if (format)
            udat_close(format);
        return nullptr;
    }
    return FormatPointer(format);
}

// Opening an ICU format costs far more than formatting with it, and a caption run formats
// thousands of dates alike: each thread keeps the format it used last.
UDateFormat *keptFormat(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const QDateTime &moment,
                        const QLocale &locale, const QString &pattern)
{
    struct Kept
    {
        QString key;
        FormatPointer format;
    };
    thread_local Kept kept;
    // The pattern is appended instead of going through arg(), so a "%1" inside it stays as it is.
    // Standing last, it may hold spaces without blurring the other fields.
    const QString key = QStringLiteral("%1 %2 %3 %4 ")
                            .arg(int(timeStyle))
                            .arg(int(dateStyle))
                            .arg(QString::fromLatin1(icuLocale(locale)), icuZone(moment))
                        + pattern;
    // Replacing the format closes the old one, so the returned pointer is borrowed and holds until
    // this thread asks for a different key. After a failed open the format is null, and the next
    // call tries again even with the same key.
    if (!kept.format || kept.key != key) {
        kept.format = openFormat(timeStyle, dateStyle, moment, locale, pattern);
        kept.key = key;
    }
    return kept.format.get();
}

QString render(UDateFormat *format, const QDateTime &moment)
{
    if (!format || !moment.isValid())
        return {};
    const UDate when = UDate(moment.toMSecsSinceEpoch());
    UErrorCode status = U_ZERO_ERROR;
    // The first pass has no buffer and just measures. ICU reports that as U_BUFFER_OVERFLOW_ERROR,
    // which U_FAILURE counts as a failure, so it is let through by name.
    const int32_t length = udat_format(format, when, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    QString text(length, Qt::Uninitialized);
    // ICU functions return at once when the status passed in is already a failure, so the overflow
    // must be cleared before the second pass.
    status = U_ZERO_ERROR;
    udat_format(format, when, reinterpret_cast<UChar *>(text.data()), length, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return text;
}

} // namespace

QString formatDateTime(const QDateTime &moment, DateStyle dateStyle, DateStyle timeStyle, const QLocale &locale)
{
    if (dateStyle == DateStyle::None && timeStyle == DateStyle::None)
        return {};
    // The time style comes first here, as in udat_open, but second in this function's own
    // parameters. Both have the same type, so a swap would compile.
    return render(keptFormat(icuStyle(timeStyle), icuStyle(dateStyle), moment, locale, {}), moment);
}

QString formatDatePattern(const QDateTime &moment, const QString &pattern, const QLocale &locale)
{
    if (pattern.isEmpty())
        return {};
    return render(keptFormat(UDAT_PATTERN, UDAT_PATTERN, moment, locale, pattern), moment);
}

} // namespace vellora::platform
