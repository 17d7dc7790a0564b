#pragma once

#include <QColor>
#include <QObject>

class QPalette;

namespace vellora::controls {

// Whether the application looks dark or light, and the colours that follow from it.
// Qt 6.4 has no colour-scheme hint, so the answer is told from the application's
// palette; it is asked afresh on every call, never cached. Main thread only.
class Appearance : public QObject
{
    Q_OBJECT
public:
    // Watches the application's palette from now on (an application must exist).
    explicit Appearance(QObject *parent = nullptr);

    // True when the application's palette is a dark one.
    static bool isRunningDarkMode();
    // True when the palette's windows are darker than their text.
    static bool isDark(const QPalette &palette);
    // The tint of buttons and summaries: blue in the light appearance, mint in the dark.
    static QColor colorForButton();
    static QColor colorForButton(bool dark);

    // The answer when the palette was last seen.
    bool dark() const { return m_dark; }

Q_SIGNALS:
    // Sent when a palette change turns the appearance from light to dark or back.
    void appearanceChanged(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_dark = false;
};

} // namespace vellora::controls
