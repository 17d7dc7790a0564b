#pragma once

#include <QApplication>
#include <QPalette>

namespace vellora::testing {

// The application's palette for a scope: a test that turns the appearance hands the one it
// found back at its end, failed assertions included, so later tests start from it.
class ApplicationPalette
{
public:
    ApplicationPalette() = default;
    explicit ApplicationPalette(const QPalette &palette) { set(palette); }
    ~ApplicationPalette() { restore(); }
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

    void set(const QPalette &palette) { QApplication::setPalette(palette); }
    void restore() { QApplication::setPalette(m_original); }
    const QPalette &original() const { return m_original; }
    // The palette found, with its window and text colours those of another appearance.
    QPalette withWindow(const QColor &window, const QColor &text) const
    {
        QPalette palette = m_original;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        return palette;
    }

private:
    QPalette m_original = QApplication::palette();
};

} // namespace vellora::testing
