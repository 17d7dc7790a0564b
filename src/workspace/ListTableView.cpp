#include "workspace/ListTableView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

namespace vellora::workspace {

void ListTableView::paintEvent(QPaintEvent *event)
{
    // Over the view's background, under everything the table draws.
    {
        QPainter painter(viewport());
        paintBandsBelowRows(painter, event->rect());
    }
    QTableView::paintEvent(event);
}

void ListTableView::paintBandsBelowRows(QPainter &painter, const QRect &clip) const
{
    const QHeaderView *rows = verticalHeader();
    const int band = rows->defaultSectionSize(); // the rows have no spacing between them
    if (band <= 0 || !model())
        return;
    // The bands are numbered on from the rows: band n is the n-th row's place, and the
    // odd ones are filled.
    qint64 n = model()->rowCount(rootIndex());
    qint64 top = qint64(rows->length()) - verticalOffset();
    if (top < clip.top()) {
        const qint64 skipped = (clip.top() - top) / band;
        top += skipped * band;
        n += skipped;
    }
    const QColor fill = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.035f);
    for (; top <= clip.bottom(); top += band, ++n) {
        if (n % 2 == 1)
            painter.fillRect(QRect(clip.left(), int(top), clip.width(), band), fill);
    }
}

} // namespace vellora::workspace
