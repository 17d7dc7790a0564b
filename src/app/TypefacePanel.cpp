/*
 * Keeps two lists and a sample label in step: a family picked in one list refills the other with
 * its styles, and the resulting pair is shown in the sample and emitted as a typeface. The user's
 * choices arrive through the currentTextChanged connections and end in announce().
 * setCurrentFont() fills the same lists from a font with their signals blocked, so it emits
 * nothing.
 */
#include "app/TypefacePanel.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vellora::app {

TypefacePanel::TypefacePanel(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Fonts"));
    setModal(false);
    m_families = new QListWidget(this);
    m_families->addItems(QFontDatabase::families());
    m_families->setObjectName(QStringLiteral("families"));
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("styles"));
    m_sample = new QLabel(this);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumHeight(48);

    auto *family = new QVBoxLayout;
    family->addWidget(new QLabel(tr("Family"), this));
    family->addWidget(m_families);
    auto *style = new QVBoxLayout;
    style->addWidget(new QLabel(tr("Typeface"), this));
    style->addWidget(m_styles);
    auto *lists = new QHBoxLayout;
    lists->addLayout(family, 3);
    lists->addLayout(style, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sample);
    layout->addLayout(lists);
    resize(420, 360);

    connect(m_families, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        // A new family keeps the style's name when it has one of that name.
        const QListWidgetItem *current = m_styles->currentItem();
        // The style's text is handed over as a string, because fillStyles() clears the list and
        // deletes the item. It also blocks the list's signals, so announce() is called here, once
        // the new style is set.
        fillStyles(name, current ? current->text() : QString());
        announce();
    });
    connect(m_styles, &QListWidget::currentTextChanged, this, [this] { announce(); });
}

void TypefacePanel::fillStyles(const QString &family, const QString &preferredStyle)
{
    // Without this, clearing and refilling could announce the new family with no style or a
    // passing one.
    const QSignalBlocker blocker(m_styles);
    m_styles->clear();
    const QStringList styles = QFontDatabase::styles(family);
    m_styles->addItems(styles);
    // Falls back from the wanted style to "Regular", then to the first one. With the styles Light
    // and Bold, a wanted "Italic" is not found, nor is "Regular", so row 0, Light, is taken. A
    // family without styles leaves no current row.
    qsizetype row = styles.indexOf(preferredStyle);
    if (row < 0)
        row = styles.indexOf(QStringLiteral("Regular"));
    if (row < 0 && !styles.isEmpty())
        row = 0;
    if (row >= 0)
        m_styles->setCurrentRow(int(row));
}

void TypefacePanel::setCurrentFont(const QFont &font)
{
    // QFontInfo gives the family the font really resolves to, which may differ from the one it
    // asks for. If the list lacks that family, the earlier selection stays and the sample shows
    // it.
    const QFontInfo info(font);
    const QString style = QFontDatabase::styleString(font);
    const QList<QListWidgetItem *> found = m_families->findItems(info.family(), Qt::MatchExactly);
    m_quiet = true;
    if (!found.isEmpty()) {
        const QSignalBlocker blocker(m_families);
        m_families->setCurrentItem(found.first());
        m_families->scrollToItem(found.first());
        fillStyles(info.family(), style);
    }
    m_quiet = false;
    const Typeface chosen = currentTypeface();
    m_sample->setFont(QFontDatabase::font(chosen.family, chosen.style, 18));
    m_sample->setText(chosen.family);
}

Typeface TypefacePanel::currentTypeface() const
{
    // Either part is an empty string while its list has no current item.
    const QListWidgetItem *family = m_families->currentItem();
    const QListWidgetItem *style = m_styles->currentItem();
    return {family ? family->text() : QString(), style ? style->text() : QString()};
}

void TypefacePanel::announce()
{
    const Typeface chosen = currentTypeface();
    if (chosen.family.isEmpty())
        return;
    m_sample->setFont(QFontDatabase::font(chosen.family, chosen.style, 18));
    m_sample->setText(chosen.family);
    if (!m_quiet)
        Q_EMIT typefaceChosen(chosen);
}

} // namespace vellora::app
