#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vellora::app {

// Help ▸ About: the program's name and version in a window of its own, wide enough
// that the window manager shows its whole title beside the title bar's buttons.
class AboutDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // Shows the window, or brings it to the front when it shows already.
    void showAbout();

    QLabel *textLabel() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }

    // The width the title needs in the window manager's title bar: the title in the
    // title font, and room for the icon and buttons either side of it.
    static int titleBarWidthFor(const QString &title);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitToTitle();

    QLabel *m_text = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace vellora::app
