/*
 * Builds a small window with the program's name and version, and keeps it wide enough for its own
 * title. The constructor, each showing and each change of font or title all go through fitToTitle,
 * which measures the title and resizes the window. OK only hides the window, so the same object
 * can be shown again.
 */
#include "app/AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora::app {

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(tr("About Vellora Pro"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    m_text = new QLabel(tr("Vellora Pro %1").arg(QCoreApplication::applicationVersion()), this);
    m_text->setObjectName(QStringLiteral("aboutText"));
    m_text->setAlignment(Qt::AlignCenter);
    QFont font = m_text->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_text->setFont(font);
    column->addWidget(m_text, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    fitToTitle();
}

int AboutDialog::titleBarWidthFor(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    // Title bars commonly draw their text in bold.
    font.setBold(true);
    // With a line height of 20, the allowance beside the title is 6 × 20 + 40 = 160 pixels.
    const QFontMetrics metrics(font);
    // The window's icon, its menu, minimise, maximise and close buttons, about a line
    // high each, and the bar's margins.
    return metrics.horizontalAdvance(title) + 6 * metrics.height() + 40;
}

void AboutDialog::fitToTitle()
{
    // Setting the title in the constructor already sends a change event here, before the layout
    // exists.
    if (!layout())
        return; // still being built
    // The minimum is set before the resize, which reads it back through minimumSize(); in the
    // other order the window would take its size from the old minimum.
    setMinimumWidth(std::max(titleBarWidthFor(windowTitle()), layout()->minimumSize().width()));
    resize(minimumSizeHint().expandedTo(minimumSize()));
}

void AboutDialog::showAbout()
{
    fitToTitle();
    show();
    raise();
    activateWindow();
}

void AboutDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::WindowTitleChange)
        fitToTitle();
}

} // namespace vellora::app
