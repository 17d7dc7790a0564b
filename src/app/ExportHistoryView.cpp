/*
 * Shows the export history as a table with buttons to open, reveal, save and clear it. Rows come
 * from the history model through a proxy that adds the column titles, and a delegate paints them.
 * One function turns a cell's row type and column into its look, and painting, tool tips and row
 * heights share that look and the same line breaking, so the measured height fits what is drawn.
 * Row heights are set by hand when rows arrive or change, or when the status column gets another
 * width. The buttons follow the rows, the selection and the state of the export run.
 */
#include "app/ExportHistoryView.h"

#include "controls/Appearance.h"
#include "export/ExportRoot.h"
#include "export/FileOpener.h"
#include "model/Globals.h"
#include "model/Port.h"
#include "model/Schema.h"
#include "model/UserInteraction.h"
#include "model/keys/OutputLogKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace vellora::app {

using exporting::ExportHistory;
using exporting::StatusIcon;

namespace {

// Limits how far the totals row of a run can grow; neededRowHeight applies it to that row type
// alone.
constexpr int maximumRowHeight = 200;
// Room around a cell's text.
constexpr int cellMargin = 2;

QFont systemFont(qreal points, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// With kerned set, each character moves 0.4 pixels closer to the next, so ten characters take
// about 4 pixels less.
QFont fixedFont(bool kerned)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9);
    if (kerned)
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    return font;
}

// The text as the table shows it: messages of one file are joined by CR.
QString shownText(const QModelIndex &index)
{
    QString text = index.data(Qt::DisplayRole).toString();
    // Line breaking and drawing here work with LF.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The lines of the text broken to the width, as they are drawn: at word boundaries, or
// anywhere within a word longer than the width.
QStringList wrappedLines(const QString &text, const QFont &font, int width)
{
    QString laid = text;
    // QTextLayout breaks a line at U+2028, not at LF. One character replaces one character, so
    // positions in the laid-out text also hold in the original, from which the pieces are cut.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's start and length are read, since it decides
        // where the line breaks. At least 1 is used for a column squeezed to nothing.
        line.setLineWidth(std::max(1, width));
        QString piece = text.mid(line.textStart(), line.textLength());
        // A piece can end in the space or the line break at which it was split. Left in, the break
        // would count twice once the lines are joined by LF again.
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    return lines;
}

// Where a cell's text goes within the cell: after the margins and the indent, and after
// the status picture when there is one.
QRect textArea(const QRect &cell, const HistoryCellLook &look);

// The room the status picture and the two spaces after it take.
int iconRoom(const HistoryCellLook &look)
{
    if (look.icon == StatusIcon::None)
        return 0;
    return statusIconSide + QFontMetrics(look.font).horizontalAdvance(QStringLiteral("  "));
}

void drawStatusIcon(QPainter &painter, const QRectF &box, StatusIcon icon)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QFont mark = painter.font();
    mark.setBold(true);
    mark.setPixelSize(int(box.height()) - 2);
    painter.setFont(mark);
    switch (icon) {
    case StatusIcon::Completed: {
        painter.setBrush(QColor(0x34, 0xa8, 0x53));
        painter.drawEllipse(box);
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.27, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.45, box.top() + box.height() * 0.70);
        check.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.32);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        break;
    }
    case StatusIcon::Exclamation:
        painter.setBrush(QColor(0xd9, 0x30, 0x25));
        painter.drawEllipse(box);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("!"));
        break;
    case StatusIcon::Warning: {
        painter.setBrush(QColor(0xf2, 0xa6, 0x00));
        QPolygonF triangle;
        triangle << QPointF(box.center().x(), box.top()) << box.bottomRight() << box.bottomLeft();
        painter.drawPolygon(triangle);
        painter.setPen(Qt::black);
        // Moving just the top edge by 2 lowers the centred mark by 1, towards the wider part of
        // the triangle.
        painter.drawText(box.adjusted(0, 2, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case StatusIcon::None:
        break;
    }
    painter.restore();
}

QRect textArea(const QRect &cell, const HistoryCellLook &look)
{
    // A file name has an indent of 6, so in a cell 200 wide its text starts 8 from the left edge
    // and has 190 to fill. The picture's room is then taken from the left edge alone; the right
    // one stays.
    QRect area = cell.adjusted(cellMargin + look.indent, 0, -cellMargin, 0);
    area.setLeft(area.left() + iconRoom(look));
    return area;
}

// Painting and tool tips both go through historyCellLook, textArea and historyCellFittedText, so a
// tip appears for the cells whose text paint cuts short. A change to the fitting in one of them
// has to reach the other.
class HistoryDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell too small for its text shows the whole of it as a tool tip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event && event->type() == QEvent::ToolTip) {
            const HistoryCellLook look = historyCellLook(index, option.palette);
            const QString text = shownText(index);
            const QRect area = textArea(option.rect, look);
            // Stays true for rules, for text that runs on over its neighbours and for empty text.
            // These go to the base class like other help events.
            bool whole = true;
            if (!look.rule && !look.overflows && !text.isEmpty())
                historyCellFittedText(text, look, QSize(area.width(), area.height()), &whole);
            if (!whole) {
                QToolTip::showText(event->globalPos(), text, view, option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const HistoryCellLook look = historyCellLook(index, opt.palette);
        // Returning before the selection panel is drawn makes a selected trailer row look like an
        // unselected one.
        if (look.rule) {
            // The trailer row: a thin rule under each run.
            painter->fillRect(opt.rect, opt.palette.color(QPalette::Inactive, QPalette::Highlight));
            return;
        }
        // Only the selection gets a background.
        opt.text.clear();
        // Text and icon are cleared because this method draws both itself further down; the style
        // is left with the panel of the selection.
        opt.icon = QIcon();
        opt.backgroundBrush = Qt::NoBrush;
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

        QRect area = textArea(opt.rect, look);
        QString text = shownText(index);
        painter->save();
        painter->setFont(look.font);
        // Start and conclusion rows run on into the empty cells beside them; every other
        // cell shows whole lines only, cut short with an ellipsis where they do not fit.
        const int flags = int(look.alignment) | (look.overflows ? Qt::TextSingleLine : 0);
        if (look.overflows) {
            // No clip is set on this path, so the text may leave its cell: up to 2000 pixels from
            // the cell's left edge, or to the cell's own right edge if that lies further out.
            area.setRight(std::max(area.right(), opt.rect.left() + 2000));
        } else {
            // The fitted text has at least one line even in a cell lower than that line; the clip
            // keeps it off the neighbouring rows.
            painter->setClipRect(opt.rect);
            text = historyCellFittedText(text, look, QSize(area.width(), area.height()));
        }
        if (look.icon != StatusIcon::None) {
            // The picture stands before the first line of the text, however many there are.
            const QFontMetrics metrics(look.font);
            // Takes the text as centred from top to bottom. In an area 40 high, a block of 28
            // starts 6 below the top, and the picture is centred on the first line there. The
            // block is held to the area's height, so text that is too tall counts as starting at
            // the top.
            const int block = std::min(area.height(), painter->boundingRect(area, flags, text).height());
            const int firstLine = area.top() + (area.height() - block) / 2;
            const int top = firstLine + (metrics.height() - statusIconSide) / 2;
            drawStatusIcon(
                *painter,
                QRectF(area.left() - iconRoom(look), std::max(opt.rect.top(), top), statusIconSide, statusIconSide),
                look.icon);
        }
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        // Just the plain text colour turns into the selection's colour. A missing file keeps its
        // red when its row is selected.
        painter->setPen(selected && look.color == opt.palette.color(QPalette::Text)
                            ? opt.palette.color(QPalette::HighlightedText)
                            : look.color);
        painter->drawText(area, flags, text);
        painter->restore();
    }
};

} // namespace

// The row type decides first, the column second. A type without a case keeps the plain 10-point
// look set at the top. Painting uses the result and so does neededRowHeight, so a font or wrap
// changed here also changes the row heights.
HistoryCellLook historyCellLook(const QModelIndex &index, const QPalette &palette)
{
    HistoryCellLook look;
    look.color = palette.color(QPalette::Text);
    look.font = systemFont(10);
    const int type = index.data(ExportHistory::RowTypeRole).toInt();
    const int column = index.column();
    switch (type) {
    case exporting::RowFile:
    case exporting::RowFileWithWarnings:
        switch (column) {
        case ExportHistory::ColumnFile:
            look.indent = 6;
            // A long name keeps its start and its numbered end.
            look.elide = Qt::ElideMiddle;
            if (index.data(ExportHistory::FileMissingRole).toBool())
                look.color = QColor::fromRgbF(1.0f, 0.3f, 0.3f, 0.7f);
            break;
        case ExportHistory::ColumnStatus:
            look.icon = StatusIcon(index.data(ExportHistory::StatusIconRole).toInt());
            look.wraps = true;
            break;
        default:
            look.alignment = Qt::AlignCenter;
            // Size, start and elapsed time get the tighter letters; the replaced column keeps the
            // normal spacing.
            look.font = fixedFont(column != ExportHistory::ColumnOverwrite);
            break;
        }
        break;
    case exporting::RowConclusion:
        // The totals stand in the last column, with nothing beside them to run on into.
        look.overflows = column != ExportHistory::ColumnStatus;
        // Wrapping the totals is what lets their row grow: neededRowHeight counts the lines of
        // this column.
        look.wraps = column == ExportHistory::ColumnStatus;
        look.font = systemFont(11, true);
        look.indent = column == ExportHistory::ColumnFile ? 3 : 0;
        break;
    case exporting::RowStart:
        look.overflows = true;
        look.font = fixedFont(false);
        break;
    case exporting::RowTrailer:
        look.rule = true;
        break;
    default:
        break;
    }
    return look;
}

// Text that does not wrap becomes one elided line, its line breaks turned into spaces. Wrapping
// text gets as many whole lines as the box holds. The caller may pass null for whole; otherwise it
// learns whether nothing was cut.
QString historyCellFittedText(const QString &text, const HistoryCellLook &look, QSize box, bool *whole)
{
    const QFontMetrics metrics(look.font);
    const int width = std::max(1, box.width());
    if (!look.wraps) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString elided = metrics.elidedText(line, look.elide, width);
        if (whole)
            *whole = elided == line;
        return elided;
    }
    const QStringList lines = wrappedLines(text, look.font, width);
    // A box 40 high with a line spacing of 14 has room for 2 lines. Of three lines, the first
    // stays as it is, and the second and third are joined by a space and elided into the last
    // place. One line is the least, so a flat box still shows something.
    const qsizetype room = std::max<qsizetype>(1, box.height() / std::max(1, metrics.lineSpacing()));
    if (whole)
        *whole = lines.size() <= room;
    if (lines.size() <= room)
        return lines.join(QLatin1Char('\n'));
    QStringList shown = lines.mid(0, room);
    // The last line that fits takes what follows it too, cut short.
    QString rest = lines.mid(room - 1).join(QLatin1Char(' '));
    shown.last() = metrics.elidedText(rest, Qt::ElideRight, width);
    return shown.join(QLatin1Char('\n'));
}

// Counts with the line breaking that drawing uses, so a row made this many lines high has room for
// them.
int historyCellLineCount(const QString &text, const QFont &font, int width)
{
    return int(wrappedLines(text, font, width).size());
}

// The history model with the table's column titles.
class ExportHistoryView::TableModel final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Just the text of the horizontal titles is replaced; the other roles and the vertical
        // header are still answered through the proxy's base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QIdentityProxyModel::headerData(section, orientation, role);
        // TableModel has no Q_OBJECT of its own, so the titles are looked up for translation under
        // ExportHistoryView.
        switch (section) {
        case ExportHistory::ColumnFile:
            return ExportHistoryView::tr("Export File");
        case ExportHistory::ColumnSize:
            return ExportHistoryView::tr("Size");
        case ExportHistory::ColumnCreated:
            return ExportHistoryView::tr("Start");
        case ExportHistory::ColumnTime:
            return ExportHistoryView::tr("Elapsed");
        case ExportHistory::ColumnOverwrite:
            return ExportHistoryView::tr("Replaced");
        case ExportHistory::ColumnStatus:
            return ExportHistoryView::tr("Status");
        default:
            return {};
        }
    }
};

ExportHistoryView::ExportHistoryView(exporting::ExportRoot &root, QWidget *parent)
    : QWidget(parent), m_root(root), m_history(root.history())
{
    setObjectName(QStringLiteral("exportHistoryView"));
    m_model = new TableModel(this);
    m_model->setSourceModel(&m_history);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("exportHistoryTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new HistoryDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without grid lines a cell is as wide as its column, which neededRowHeight relies on when it
    // works out the text width.
    m_table->setShowGrid(false);
    m_table->setWordWrap(true);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    // The header would otherwise hold rows to the style's minimum height and refuse the thinner
    // ones that updateRowHeights may ask for.
    rows->setMinimumSectionSize(1);
    // A one-line status fits the standard height.
    rows->setDefaultSectionSize(
        std::max(18, QFontMetrics(systemFont(10))
                             .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("OK"))
                             .height()
                         + 2 * cellMargin));
    // The user cannot drag the rows, while resizeSection in updateRowHeights still works on fixed
    // sections.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *columns = m_table->horizontalHeader();
    QFont headerFont = systemFont(9, true);
    columns->setFont(headerFont);
    // Dark grey titles read on the light appearance's header only.
    controls::Appearance::follow(columns, [columns](bool dark) {
        controls::Appearance::setRoleColor(columns, {QPalette::ButtonText, QPalette::WindowText},
                                           dark ? QColor() : QColor(Qt::darkGray));
    });
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
    // These go to columns 0 to 4 and add up to 560. The last column stretches over the rest, so a
    // viewport 900 wide leaves it 340.
    const int widths[] = {200, 70, 150, 70, 70};
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_table->setColumnWidth(column, widths[column]);

    m_emptyLabel = new QLabel(tr("No export history"), m_table->viewport());
    m_emptyLabel->setObjectName(QStringLiteral("noExportHistoryTextField"));
    // The label lies on the table's viewport; clicks pass through it to the table.
    m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyLabel->setEnabled(false);
    auto *emptyLayout = new QVBoxLayout(m_table->viewport());
    emptyLayout->addWidget(m_emptyLabel, 0, Qt::AlignCenter);

    m_openButton = new QPushButton(tr("Open Selected Files"), this);
    m_revealButton = new QPushButton(tr("Reveal in File Manager"), this);
    m_saveButton = new QPushButton(tr("Save History…"), this);
    m_clearButton = new QPushButton(tr("Clear List"), this);
    m_doneButton = new QPushButton(tr("Done"), this);
    // In a dialog, Enter would otherwise press whichever of these buttons has the focus or comes
    // first.
    for (QPushButton *button : {m_openButton, m_revealButton, m_saveButton, m_clearButton, m_doneButton})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_revealButton);
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_doneButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(m_openButton, &QPushButton::clicked, this, &ExportHistoryView::openSelectedFiles);
    connect(m_table, &QTableView::doubleClicked, this, &ExportHistoryView::openSelectedFiles);
    connect(m_revealButton, &QPushButton::clicked, this, &ExportHistoryView::revealSelectedFiles);
    connect(m_saveButton, &QPushButton::clicked, this, &ExportHistoryView::saveHistory);
    connect(m_clearButton, &QPushButton::clicked, this, &ExportHistoryView::clearHistory);
    connect(m_doneButton, &QPushButton::clicked, this, &ExportHistoryView::doneRequested);
    // Setting a model gives the table a new selection model, so this connection has to come after
    // setModel and would be lost if the model were set again.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // A run selects its rows as it goes; the buttons wait for its end.
        if (!m_root.outputExport().isOutputInProgress())
            updateButtons();
    });

    // Qt calls receivers in the order they were connected. The proxy and the table were joined to
    // the history earlier, so the header already has the new rows when their heights are set. Row
    // numbers of the history fit the table because the proxy keeps the order.
    connect(&m_history, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        updateRowHeights(first, last);
        updateButtons();
    });
    connect(&m_history, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { updateRowHeights(from.row(), to.row()); });
    connect(&m_history, &QAbstractItemModel::modelReset, this, [this] {
        updateAllRowHeights();
        updateButtons();
    });
    connect(&m_history, &ExportHistory::fileRowStarted, this, &ExportHistoryView::selectFileRow);
    connect(columns, &QHeaderView::sectionResized, this, [this](int column) {
        if (column == ExportHistory::ColumnStatus)
            followStatusWidth();
    });
    // The stretched status column follows the view's width after the resize is handled.
    m_table->viewport()->installEventFilter(this);
    // Catches up on the selection changes that were passed over during a run.
    connect(&m_root.outputExport(), &exporting::OutputExport::runStateChanged, this, &ExportHistoryView::updateButtons);

    followStatusWidth();
    // Gives the buttons and the empty label their first state, before a signal has arrived.
    updateButtons();
}

ExportHistoryView::~ExportHistoryView() = default;

bool ExportHistoryView::hasRows() const
{
    return m_history.outputLogCount() > 0;
}

void ExportHistoryView::prepareForOpening()
{
    updateButtons();
    // Painting reads the cells from the model again, so the visible ones show its present answers,
    // a missing file's colour included, without a dataChanged signal.
    m_table->viewport()->update();
}

void ExportHistoryView::updateButtons()
{
    const exporting::ExportRunState &state = m_root.outputExport().runState();
    // Both conditions have to hold, so a run in progress disables all five buttons, Done among
    // them.
    const bool usable = state.historyButtonsEnabled && !state.running;
    const bool rows = hasRows();
    const bool selection = m_table->selectionModel()->hasSelection();
    m_saveButton->setEnabled(usable && rows);
    m_clearButton->setEnabled(usable && rows);
    m_openButton->setEnabled(usable && rows && selection);
    m_revealButton->setEnabled(usable && rows && selection);
    m_doneButton->setEnabled(usable);
    // During a run the label stays away even while the list has no rows yet.
    m_emptyLabel->setVisible(!rows && !state.running);
}

QList<int> ExportHistoryView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives the rows in no promised order; sorted, they reach the history from
    // top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ExportHistoryView::beep()
{
    // The user interaction port may be absent, in which case the application's own beep is used.
    if (model::UserInteraction *user = m_root.ports().userInteraction)
        user->beep();
    else
        QApplication::beep();
}

void ExportHistoryView::openSelectedFiles()
{
    const auto outputType = m_root.model().globals().get(model::schema::output::outputType);
    // Output types other than these three end here without a beep or a message.
    switch (outputType) {
    case model::OutputType::SinglePdf:
    case model::OutputType::PdfPerPage:
    case model::OutputType::ImagePerPage:
        break;
    default:
        return;
    }
    const QList<int> rows = selectedRows();
    // A double click comes here without passing the button, so the button's enabled state cannot
    // stand in for this check.
    if (rows.isEmpty()) {
        beep();
        return;
    }
    exporting::FileOpener *opener = m_root.ports().fileOpener;
    if (!opener)
        return;
    // The files the desktop could not open, now or later, are named in one alert.
    opener->openFiles(m_history.filesToOpen(rows, outputType), [view = QPointer(this)](const QStringList &notOpened) {
        // The answer may come after the view is gone. The QPointer is then null and the view's
        // members are not touched. An empty list means there is nothing to report.
        if (view && !notOpened.isEmpty())
            exporting::alertFilesNotOpened(model::requirePort(view->m_root.ports().userInteraction, "user interaction"),
                                           notOpened);
    });
}

void ExportHistoryView::revealSelectedFiles()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        beep();
        return;
    }
    if (exporting::FileOpener *opener = m_root.ports().fileOpener)
        opener->revealFiles(m_history.filesToReveal(rows));
}

void ExportHistoryView::saveHistory()
{
    auto *dialog = new QFileDialog(this, tr("Save History"));
    dialog->setObjectName(QStringLiteral("saveHistoryDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setLabelText(QFileDialog::FileName, tr("Save export history as:"));
    dialog->selectFile(tr("Untitled History.txt"));
    connect(dialog, &QFileDialog::fileSelected, this, &ExportHistoryView::saveHistoryTo);
    // open() returns at once, and the chosen path comes later through fileSelected. The dialog
    // deletes itself on closing, so no pointer to it is kept.
    dialog->open();
}

bool ExportHistoryView::saveHistoryTo(const QString &path)
{
    QString error;
    if (m_history.saveOutputLog(path, &error))
        return true;
    // A failure beeps, shows the history's error text if there is a port for it, and returns
    // false. The dialog's signal ignores the result; it serves direct callers.
    beep();
    if (model::UserInteraction *user = m_root.ports().userInteraction)
        user->presentSingleAlertSheet(error);
    return false;
}

void ExportHistoryView::clearHistory()
{
    m_history.clearOutputLog();
    // No handler here listens for removed rows, so the buttons are refreshed directly, however the
    // history empties itself.
    updateButtons();
}

void ExportHistoryView::selectFileRow(int row)
{
    m_table->scrollToBottom();
    // The new row replaces the whole earlier selection. The index has to come from the proxy,
    // because the table's selection model belongs to it and not to the history.
    m_table->selectionModel()->select(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ExportHistoryView::neededRowHeight(int row) const
{
    const int type = m_history.getOutputLogEntry(model::keys::outputLog::type, row).toInt();
    const int fixed = ExportHistory::rowHeightForType(type);
    // A fixed height of zero or more is final, except for the totals row, which uses it as the
    // base for its extra lines. A negative one means that the row is measured by its status text.
    if (fixed >= 0 && type != exporting::RowConclusion)
        return fixed;
    const QModelIndex status = m_model->index(row, ExportHistory::ColumnStatus);
    const HistoryCellLook look = historyCellLook(status, palette());
    // Has to match the width textArea leaves when the cell is painted; the status look has no
    // indent to take off. A totals cell in a column 340 wide has no picture and gets 336.
    const int width = std::max(1, m_table->columnWidth(ExportHistory::ColumnStatus) - 2 * cellMargin - iconRoom(look));
    const int lines = historyCellLineCount(shownText(status), look.font, width);
    const int lineHeight = QFontMetrics(look.font).lineSpacing();
    // The totals of a run keep their row's height on one line and add a line's for each more.
    if (type == exporting::RowConclusion)
        return std::min(maximumRowHeight, fixed + std::max(0, lines - 1) * lineHeight);
    // Two lines with a spacing of 14 ask for 32, the margins above and below included. The
    // header's default height goes along as the standard one.
    return ExportHistory::fileRowHeight(lines * lineHeight + 2 * cellMargin,
                                        m_table->verticalHeader()->defaultSectionSize());
}

void ExportHistoryView::updateRowHeights(int first, int last)
{
    QHeaderView *rows = m_table->verticalHeader();
    // The range is held to rows that exist. For an empty table updateAllRowHeights passes -1 as
    // the last row, and the loop does not run.
    for (int row = std::max(0, first); row <= last && row < m_model->rowCount(); ++row) {
        const int height = neededRowHeight(row);
        // Rows that already have the right height are left alone, which spares the header a new
        // layout for each of them.
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
    }
}

void ExportHistoryView::updateAllRowHeights()
{
    updateRowHeights(0, m_model->rowCount() - 1);
}

bool ExportHistoryView::eventFilter(QObject *watched, QEvent *event)
{
    // Several resizes can queue several calls; those that find the width unchanged return at once
    // from followStatusWidth.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &ExportHistoryView::followStatusWidth, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ExportHistoryView::followStatusWidth()
{
    const int width = m_table->columnWidth(ExportHistory::ColumnStatus);
    if (width == m_statusWidth)
        return;
    // Noted before the heights change. Taller rows can bring up the scroll bar and narrow the
    // column again, and that new width then starts another round, while an unchanged one ends it.
    m_statusWidth = width;
    updateAllRowHeights();
}

int ExportHistoryView::rowHeight(int row) const
{
    return m_table->rowHeight(row);
}

} // namespace vellora::app
