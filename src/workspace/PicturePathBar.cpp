/*
 * Shows a path as a wrapping row of tool buttons and reports the path behind the one clicked.
 * Setting a path splits it into items, makes one button for each and measures it with its whole
 * name; the layout then works from those stored sizes. Layout runs first as a trial, collapsing
 * one more folder each time until the lines fit, and then once more to move the buttons and record
 * where separators go. Painting only draws the background and those recorded separators, so it
 * depends on the last layout. Resizing repeats the layout, while a font or style change measures
 * the buttons again first.
 */
#include "workspace/PicturePathBar.h"

#include <QEvent>
#include <QPainter>
#include <QToolButton>

namespace vellora::workspace {

namespace {

constexpr int kMargin = 3;
constexpr int kSpacing = 2;
const QString kSeparator = QStringLiteral("\u203A");

} // namespace

// For "/a/b.jpg" the items are "/", "a" standing for "/a", and "b.jpg" standing for the whole
// path. Each item's path is the text up to its own closing slash, so it can be used without
// joining pieces again.
QList<PathItem> pathItems(const QString &path, const QString &note)
{
    QList<PathItem> items;
    if (path.startsWith(QLatin1Char('/')))
        items.append({QStringLiteral("/"), QStringLiteral("/")});
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype slash = path.indexOf(QLatin1Char('/'), start);
        if (slash < 0)
            slash = path.size();
        // Empty pieces, from the leading slash or from doubled ones, make no item.
        if (slash > start)
            items.append({path.mid(start, slash - start), path.left(slash)});
        start = slash + 1;
    }
    if (!note.isEmpty())
        items.append({note.trimmed(), path});
    return items;
}

QColor PicturePathBar::missingColour()
{
    return QColor(255, 149, 0);
}

PicturePathBar::PicturePathBar(QWidget *parent) : QWidget(parent)
{
    // Ignoring the width hint keeps a long path from widening the pane; the fixed height comes
    // from sizeHint().
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_collapsed = new QToolButton(this);
    m_collapsed->setAutoRaise(true);
    m_collapsed->setText(QStringLiteral("\u2026"));
    m_collapsed->setCursor(Qt::PointingHandCursor);
    m_collapsed->hide();
    // The path is read at the time of the click, so this one connection stays right while each
    // layout changes what "…" stands for.
    connect(m_collapsed, &QToolButton::clicked, this, [this] { Q_EMIT itemChosen(m_collapsedPath); });
}

void PicturePathBar::setPath(const QString &path, bool missing, const QString &note)
{
    // The inspector refreshes often; the same path keeps its items.
    if (path == m_path && missing == m_missing && note == m_note && !m_buttons.isEmpty())
        return;
    m_path = path;
    m_missing = missing;
    m_note = note;
    // A note given for a picture that is not missing makes no item.
    m_items = pathItems(path, missing ? note : QString());
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Items, buttons and natural sizes share one index, so the three lists must be rebuilt
    // together.
    m_naturalSizes.clear();
    // Dark text reads on the orange in either appearance; otherwise the buttons take the
    // bar's palette, as it changes.
    QPalette dark;
    dark.setColor(QPalette::ButtonText, Qt::black);
    m_collapsed->setPalette(missing ? dark : QPalette());
    for (const PathItem &item : std::as_const(m_items)) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setText(item.text);
        button->setToolTip(item.path);
        button->setCursor(Qt::PointingHandCursor);
        if (missing)
            button->setPalette(dark);
        // The button's handler keeps its own copy, since the item it came from goes when the next
        // path is set.
        const QString target = item.path;
        connect(button, &QToolButton::clicked, this, [this, target] { Q_EMIT itemChosen(target); });
        m_buttons.append(button);
        // The size is taken before any layout shortens the text; measuring later could record an
        // elided name's width.
        m_naturalSizes.append(button->sizeHint());
    }
    // Buttons added to a bar already on screen stay hidden until the layout shows them.
    layoutItems();
    update();
}

QString PicturePathBar::text() const
{
    // The texts come from the items, not the buttons, whose names may be elided.
    QStringList texts;
    for (const PathItem &item : m_items)
        texts.append(item.text);
    return texts.join(QLatin1Char(' ') + kSeparator + QLatin1Char(' '));
}

int PicturePathBar::lineHeight() const
{
    // The "…" button gives the measure because it is there even when no path is set, which keeps
    // the height independent of the path.
    return m_collapsed->sizeHint().height();
}

int PicturePathBar::fixedHeight() const
{
    return 2 * kMargin + kLines * lineHeight() + (kLines - 1) * kSpacing;
}

// Trial and placement share this code so that the line count found by a trial also holds when the
// buttons are moved.
int PicturePathBar::layoutItems(int width, int collapsed, bool apply)
{
    if (apply)
        m_separators.clear();
    // The root item, when there is one, is never collapsed.
    const int firstFolder = !m_items.isEmpty() && m_items.first().text == QStringLiteral("/") ? 1 : 0;
    // The items in the order shown, -1 standing for "…".
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (collapsed > 0 && i == firstFolder)
            shown.append(-1);
        if (i < firstFolder || i >= firstFolder + collapsed)
            shown.append(i);
        else if (apply)
            m_buttons.at(i)->hide();
    }
    if (apply) {
        m_collapsed->setVisible(collapsed > 0);
        // With items "/", "a", "b", "c", "d.jpg" and two collapsed, the row reads "/", "…", "c",
        // "d.jpg", and "…" stands for item 1 + 2 - 1, which is "b".
        m_collapsedPath = collapsed > 0 ? m_items.at(firstFolder + collapsed - 1).path : QString();
        m_collapsed->setToolTip(m_collapsedPath);
    }

    const int separatorWidth = fontMetrics().horizontalAdvance(kSeparator) + 2 * kSpacing;
    const int room = std::max(1, width - 2 * kMargin);
    const int step = lineHeight() + kSpacing;
    int x = kMargin;
    int line = 0;
    for (qsizetype n = 0; n < shown.size(); ++n) {
        const qsizetype i = shown.at(n);
        QToolButton *button = i < 0 ? m_collapsed : m_buttons.at(i);
        const QSize natural = i < 0 ? m_collapsed->sizeHint() : m_naturalSizes.at(i);
        QSize size = natural;
        const int needed = n == 0 ? size.width() : separatorWidth + size.width();
        // The separator's width counts towards the fit, but an item that wraps starts its line
        // without one.
        if (n > 0 && x + needed > kMargin + room) {
            x = kMargin;
            ++line;
        } else if (n > 0) {
            if (apply && line < kLines)
                m_separators.append(QPoint(x + kSpacing, kMargin + line * step + size.height() / 2));
            x += separatorWidth;
        }
        // An item wider than the whole row shows as much of its name as fits.
        size.setWidth(std::min(size.width(), kMargin + room - x));
        if (apply && i >= 0) {
            const QString &full = m_items.at(i).text;
            // What the button needs around its text is its natural width less the text's. At 120
            // natural with a text of 100, a button cut to 80 leaves 60 for the elided name.
            const int padding = natural.width() - button->fontMetrics().horizontalAdvance(full);
            button->setText(size.width() < natural.width() ? button->fontMetrics().elidedText(
                                full, Qt::ElideMiddle, std::max(0, size.width() - padding))
                                                           : full);
        }
        if (apply) {
            button->setGeometry(QRect(QPoint(x, kMargin + line * step), size));
            // What the room of the bar cannot hold stays out of sight rather than cut.
            button->setVisible(line < kLines);
        }
        x += size.width();
    }
    return shown.isEmpty() ? 0 : line + 1;
}

void PicturePathBar::layoutItems()
{
    const int firstFolder = !m_items.isEmpty() && m_items.first().text == QStringLiteral("/") ? 1 : 0;
    // The file name, the note of a missing picture and the root are not counted as folders:
    // "/a/b/c.jpg" has four items, of which two can collapse.
    const int folders = std::max(0, int(m_items.size()) - (m_missing ? 2 : 1) - firstFolder);
    // As few folders stand behind "…" as lets the path fit its lines.
    int collapsed = 0;
    // The loop also ends once every folder is collapsed, even if the rest still needs more lines;
    // the placement then hides what lies beyond them.
    while (collapsed < folders && layoutItems(width(), collapsed, false) > kLines)
        ++collapsed;
    layoutItems(width(), collapsed, true);
}

QSize PicturePathBar::sizeHint() const
{
    return QSize(std::max(100, width()), fixedHeight());
}

QSize PicturePathBar::minimumSizeHint() const
{
    return QSize(0, fixedHeight());
}

void PicturePathBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The buttons take the new font with their whole names before they are measured.
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            m_buttons.at(i)->setText(m_items.at(i).text);
            m_naturalSizes[i] = m_buttons.at(i)->sizeHint();
        }
        layoutItems();
        // The fixed height follows the font, so the surrounding layout has to ask for it again.
        updateGeometry();
    }
}

void PicturePathBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void PicturePathBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_missing) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(missingColour());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    painter.setPen(m_missing ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    // The recorded point is the middle of the line, whereas text is drawn from its baseline. With
    // ascent 12 and descent 4 the baseline goes 4 below the middle, leaving 8 on either side.
    for (const QPoint &at : std::as_const(m_separators))
        painter.drawText(QPoint(at.x(), at.y() + (metrics.ascent() - metrics.descent()) / 2), kSeparator);
}

} // namespace vellora::workspace
