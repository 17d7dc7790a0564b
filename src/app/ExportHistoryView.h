#pragma once

#include "export/ExportHistory.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace vellora::exporting {
class ExportRoot;
}

namespace vellora::app {

// How one cell of the history table is drawn.
struct HistoryCellLook
{
    QFont font;
    QColor color;
    int indent = 0; // points before the first line
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    exporting::StatusIcon icon = exporting::StatusIcon::None;
    bool rule = false;                        // the trailer row: a thin rule, no text
    bool overflows = false;                   // one line that may run on into the empty cells beside it
    bool wraps = false;                       // lines broken to the column's width; otherwise one line
    Qt::TextElideMode elide = Qt::ElideRight; // where a line too long for its cell is cut
};
// The look of a cell of the history model, in the colours of `palette`: file names in
// red when their file is gone, conclusions in bold, times and sizes in a fixed font.
HistoryCellLook historyCellLook(const QModelIndex &index, const QPalette &palette);

// The text of a cell as it fits a box of that size: one line elided where it is too long,
// or, for a wrapping cell, the whole lines that fit, the last of them elided when more
// would follow. Lines are separated by "\n". `whole` tells whether all of the text shows.
QString historyCellFittedText(const QString &text, const HistoryCellLook &look, QSize box, bool *whole = nullptr);
// The lines the text takes in a wrapping cell of that width.
int historyCellLineCount(const QString &text, const QFont &font, int width);

// Side of the status pictures, in points.
inline constexpr int statusIconSide = 11;

// The export history as the export sheet shows it: the table of every run's rows (a
// view of the history model, so a thousand rows open at once), the "No export history"
// text, and the buttons Open Selected Files (a double click too), Reveal in File
// Manager, Save History…, Clear List and Done. Opening and revealing go through the
// root's FileOpener port, beeps and alerts through its UserInteraction port. The buttons
// follow the run state: off while an export or print runs.
class ExportHistoryView final : public QWidget
{
    Q_OBJECT

public:
    ExportHistoryView(exporting::ExportRoot &root, QWidget *parent = nullptr);
    ~ExportHistoryView() override;

    // The sheet's opening step: the buttons and the empty-history text for the rows
    // there are now, and the file names redrawn (a file may have gone meanwhile).
    void prepareForOpening();
    bool hasRows() const;

    // The rows selected, in row order.
    QList<int> selectedRows() const;
    // Opens the selected rows' files that were written and still exist; a beep with
    // nothing selected. Only after an export (not a print). The files the desktop could
    // not open are named in one alert.
    void openSelectedFiles();
    // Shows the selected rows' files in the file manager; a beep with nothing selected.
    void revealSelectedFiles();
    // Asks for the file to save the history to (a window-modal dialog that does not block).
    void saveHistory();
    // Writes the history as text to `path`, whole or not at all; a beep and an alert
    // on failure.
    bool saveHistoryTo(const QString &path);
    void clearHistory();

    // The height the table gives the row.
    int rowHeight(int row) const;

    QTableView *table() const { return m_table; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *revealButton() const { return m_revealButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *doneButton() const { return m_doneButton; }

Q_SIGNALS:
    // Done: the sheet closes.
    void doneRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followStatusWidth();
    void updateButtons();
    void updateRowHeights(int first, int last);
    void updateAllRowHeights();
    int neededRowHeight(int row) const;
    void selectFileRow(int row);
    void beep();

    exporting::ExportRoot &m_root;
    exporting::ExportHistory &m_history;
    class TableModel;
    TableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_revealButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_doneButton = nullptr;
    int m_statusWidth = -1;
};

} // namespace vellora::app
