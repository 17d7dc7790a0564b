#include "platform/RectString.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vellora::platform {
namespace {

QString numberText(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    std::array<char, 40> buffer{};
    for (const int precision : {15, 17}) {
        const auto end =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, precision);
        double back = 0.0;
        std::from_chars(buffer.data(), end.ptr, back);
        if (back == value || precision == 17)
            return QString::fromLatin1(buffer.data(), end.ptr - buffer.data());
    }
    return QStringLiteral("0");
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a number starts at position i: a digit, or a sign or point leading to one.
bool numberStartsAt(const QByteArray &text, qsizetype i)
{
    auto at = [&](qsizetype k) { return k < text.size() ? text.at(k) : '\0'; };
    qsizetype k = i;
    if (at(k) == '-' || at(k) == '+')
        ++k;
    if (at(k) == '.')
        ++k;
    return isDigit(at(k));
}

} // namespace

QString stringFromRect(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(numberText(rect.x()), numberText(rect.y()), numberText(rect.width()), numberText(rect.height()));
}

QRectF rectFromString(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    std::array<double, 4> values{0.0, 0.0, 0.0, 0.0};
    std::size_t found = 0;
    qsizetype i = 0;
    while (i < bytes.size() && found < values.size()) {
        if (!numberStartsAt(bytes, i)) {
            ++i;
            continue;
        }
        const char *begin = bytes.constData() + i;
        if (*begin == '+') // from_chars takes no plus sign
            ++begin;
        double value = 0.0;
        const auto result = std::from_chars(begin, bytes.constData() + bytes.size(), value);
        // Out of range or not finite: the position is kept, the value reads as 0.
        values[found++] = (result.ec == std::errc() && std::isfinite(value)) ? value : 0.0;
        i = result.ptr - bytes.constData();
        if (result.ptr == begin) // cannot happen after numberStartsAt, but never stall
            ++i;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace vellora::platform
