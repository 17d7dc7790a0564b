#pragma once

#include <QApplication>
#include <QFont>

namespace vellora::testing {

// The application's font at a point size for the scope, the former one handed back at
// its end, failed assertions included.
class ScopedFontSize
{
public:
    explicit ScopedFontSize(int points) : m_saved(QApplication::font())
    {
        QFont font = m_saved;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~ScopedFontSize() { QApplication::setFont(m_saved); }
    ScopedFontSize(const ScopedFontSize &) = delete;
    ScopedFontSize &operator=(const ScopedFontSize &) = delete;

private:
    QFont m_saved;
};

} // namespace vellora::testing
