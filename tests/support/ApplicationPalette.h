#pragma once

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <initializer_list>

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

    // The palettes the desktop's dark themes give, role by role (in the order of
    // QPalette::ColorRole, from WindowText to PlaceholderText; the same in every group):
    // the gtk3 platform theme with Adwaita:dark, and qt6ct's "darker" colour scheme.
    static QPalette gtk3Dark()
    {
        return fromRoles({0xfff0f0f0, 0xff323232, 0xff4b4b4b, 0xff2a2a2a, 0xff212121, 0xff262626, 0xfff0f0f0,
                          0xff4b4b4b, 0xfff0f0f0, 0xff242424, 0xff323232, 0xff191919, 0xff308cc6, 0xfff0f0f0,
                          0xff308cc6, 0xffff00ff, 0xff2b2b2b, 0xff000000, 0xffffffdc, 0xff000000, 0x80f0f0f0});
    }
    static QPalette qt6ctDark()
    {
        return fromRoles({0xffffffff, 0xff424245, 0xff979797, 0xff5e5c5b, 0xff302f2e, 0xff4a4947, 0xffffffff,
                          0xffffffff, 0xffffffff, 0xff3d3d3d, 0xff222020, 0xffe7e4e0, 0xff12608a, 0xfff9f9f9,
                          0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff3f3f36, 0xffffffff, 0x80ffffff});
    }
    // Light palettes: the gtk3 platform theme's default one, and qt6ct's "airy" scheme,
    // whose inactive and disabled colours differ from its active ones (an inactive
    // window's colour among them).
    static QPalette gtk3Light()
    {
        return fromRoles({0xff000000, 0xffefefef, 0xffffffff, 0xffcacaca, 0xff9f9f9f, 0xffb8b8b8, 0xff000000,
                          0xffffffff, 0xff000000, 0xffffffff, 0xffefefef, 0xff767676, 0xff308cc6, 0xffffffff,
                          0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0xff000000, 0xffffffdc, 0xff000000, 0x80000000});
    }
    static QPalette qt6ctAiry()
    {
        QPalette palette =
            fromRoles({0xff000000, 0xffdcdcdc, 0xffdcdcdc, 0xff5e5c5b, 0xff646464, 0xffe1e1e1, 0xff000000,
                       0xff0a0a0a, 0xff0a0a0a, 0xffc8c8c8, 0xffffffff, 0xffe7e4e0, 0xff0986d3, 0xff0a0a0a,
                       0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff646464, 0xff050505, 0x80000000});
        setRoles(palette, QPalette::Inactive,
                 {0xff323232, 0xffb4b4b4, 0xffdcdcdc, 0xff5e5c5b, 0xff646464, 0xffe1e1e1, 0xff323232,
                  0xff323232, 0xff323232, 0xff969696, 0xffc8c8c8, 0xffe7e4e0, 0xff0986d3, 0xff323232,
                  0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff646464, 0xff323232, 0x80000000});
        setRoles(palette, QPalette::Disabled,
                 {0xffffffff, 0xff424245, 0xffdcdcdc, 0xff5e5c5b, 0xff646464, 0xffe1e1e1, 0xff808080,
                  0xffffffff, 0xff808080, 0xff969696, 0xffc8c8c8, 0xffe7e4e0, 0xff0986d3, 0xff808080,
                  0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff646464, 0xffffffff, 0x80000000});
        return palette;
    }

private:
    static QPalette fromRoles(std::initializer_list<QRgb> colors)
    {
        QPalette palette;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            setRoles(palette, group, colors);
        return palette;
    }
    static void setRoles(QPalette &palette, QPalette::ColorGroup group, std::initializer_list<QRgb> colors)
    {
        int role = 0;
        for (const QRgb color : colors)
            palette.setColor(group, QPalette::ColorRole(role++), QColor::fromRgba(color));
    }

    QPalette m_original = QApplication::palette();
};

} // namespace vellora::testing
