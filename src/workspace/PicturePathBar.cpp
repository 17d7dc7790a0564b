#include "workspace/PicturePathBar.h"

#include <QPainter>
#include <QToolButton>

namespace vellora::workspace {

namespace {

constexpr int kMargin = 3;
constexpr int kSpacing = 2;
const QString kSeparator = QStringLiteral("\u203A");

} // namespace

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
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PicturePathBar::setPath(const QString &path, bool missing, const QString &note)
{
    // The inspector refreshes often; the same path keeps its items.
    if (path == m_path && missing == m_missing && note == m_note && !m_buttons.isEmpty())
        return;
    m_path = path;
    m_missing = missing;
    m_note = note;
    m_items = pathItems(path, missing ? note : QString());
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_naturalSizes.clear();
    for (const PathItem &item : std::as_const(m_items)) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setText(item.text);
        button->setToolTip(item.path);
        button->setCursor(Qt::PointingHandCursor);
        if (missing) {
            // Dark text reads on the orange in either appearance.
            QPalette dark = button->palette();
            dark.setColor(QPalette::ButtonText, Qt::black);
            button->setPalette(dark);
        }
        const QString target = item.path;
        connect(button, &QToolButton::clicked, this, [this, target] { Q_EMIT itemChosen(target); });
        button->show();
        m_buttons.append(button);
        m_naturalSizes.append(button->sizeHint());
    }
    layoutItems(width(), true);
    updateGeometry();
    update();
}

QString PicturePathBar::text() const
{
    QStringList texts;
    for (const PathItem &item : m_items)
        texts.append(item.text);
    return texts.join(QLatin1Char(' ') + kSeparator + QLatin1Char(' '));
}

int PicturePathBar::layoutItems(int width, bool apply)
{
    if (apply)
        m_separators.clear();
    const int separatorWidth = fontMetrics().horizontalAdvance(kSeparator) + 2 * kSpacing;
    const int room = std::max(1, width - 2 * kMargin);
    int x = kMargin;
    int y = kMargin;
    int lineHeight = 0;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons.at(i);
        const QSize natural = m_naturalSizes.at(i);
        QSize size = natural;
        const int needed = i == 0 ? size.width() : separatorWidth + size.width();
        if (i > 0 && x + needed > kMargin + room) {
            x = kMargin;
            y += lineHeight + kSpacing;
            lineHeight = 0;
        } else if (i > 0) {
            if (apply)
                m_separators.append(QPoint(x + kSpacing, y + size.height() / 2));
            x += separatorWidth;
        }
        // An item wider than the whole row shows as much of its name as fits.
        size.setWidth(std::min(size.width(), kMargin + room - x));
        if (apply) {
            const QString &full = m_items.at(i).text;
            const int padding = natural.width() - button->fontMetrics().horizontalAdvance(full);
            button->setText(size.width() < natural.width() ? button->fontMetrics().elidedText(
                                full, Qt::ElideMiddle, std::max(0, size.width() - padding))
                                                           : full);
            button->setGeometry(QRect(QPoint(x, y), size));
        }
        x += size.width();
        lineHeight = std::max(lineHeight, size.height());
    }
    return m_buttons.isEmpty() ? 0 : y + lineHeight + kMargin;
}

int PicturePathBar::layoutHeight(int width) const
{
    return const_cast<PicturePathBar *>(this)->layoutItems(width, false);
}

int PicturePathBar::heightForWidth(int width) const
{
    return layoutHeight(width);
}

QSize PicturePathBar::sizeHint() const
{
    const int w = std::max(100, width());
    return QSize(w, layoutHeight(w));
}

QSize PicturePathBar::minimumSizeHint() const
{
    return QSize(0, layoutHeight(std::max(100, width())));
}

void PicturePathBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems(width(), true);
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
    for (const QPoint &at : std::as_const(m_separators))
        painter.drawText(QPoint(at.x(), at.y() + (metrics.ascent() - metrics.descent()) / 2), kSeparator);
}

} // namespace vellora::workspace
