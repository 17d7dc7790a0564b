#pragma once

#include <QTableView>

namespace vellora::workspace {

// A table of the picture list (files, folders, grid). Below its last row the rows'
// bands go on down the empty part of the view, every other one a faint white, so a
// short list keeps its rhythm to the bottom of the pane.
class ListTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBandsBelowRows(QPainter &painter, const QRect &clip) const;
};

} // namespace vellora::workspace
