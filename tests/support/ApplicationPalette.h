#pragma once

#include <QApplication>
#include <QPalette>
#include <QWidget>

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
    // A change as some platform themes make it while the program runs (qt6ct does): the
    // application's palette, and then the same palette as every existing widget's own.
    void setOnEveryWidget(const QPalette &palette)
    {
        QApplication::setPalette(palette);
        for (QWidget *widget : QApplication::allWidgets())
            widget->setPalette(palette);
    }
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

    // A dark palette made from a button and a window colour, as Qt derives the rest.
    static QPalette dark() { return QPalette(QColor(66, 66, 69), QColor(34, 32, 32)); }

private:
    QPalette m_original = QApplication::palette();
};

} // namespace vellora::testing
