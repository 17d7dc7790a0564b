/*
 * Keeps the log of export runs as a table model whose rows are key-value maps. A run is laid down
 * in order: prepareOutputLogForNewExport opens it with a start row, file rows follow, and
 * addConclusionRows closes it with a conclusion and a trailer. Rows enter through appendRow, and
 * later edits go to the last row through replaceLastRow, both on the model's own thread. Reading
 * starts from cellText, which the view's data and the saved text share, while countRun gets a
 * run's totals by walking back from its end. The row type decides at each step which keys of the
 * map count.
 */
#include "export/ExportHistory.h"

#include "model/ListDateText.h"
#include "model/keys/OutputLogKeys.h"
#include "platform/DateFormat.h"
#include "platform/FileAttributes.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vellora::exporting {

namespace row = model::keys::outputLog;

namespace {

// The translation context of the messages made outside the history model.
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(ExportHistory)
};

// Doubles as a marker: setRowEntry compares against this exact text to tell a row with nothing to
// report from one that already holds messages, so it stays untranslated.
const QString okMessage = QStringLiteral("OK");
// Stands at the head of a status text where the picture goes; data looks for it to strip that
// prefix again.
constexpr QChar objectReplacement(u'\uFFFC');

QString lastPathComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

namespace {

// The page number appears in the PageFileNotCreated text alone. A code without a case gives a null
// string, which exportErrorMessage passes on without adding the reason.
QString definedErrorMessage(ExportErrorCode code, int pageNumber)
{
    switch (code) {
    case ExportOk:
        return okMessage;
    case PageFileNotCreated:
        return Texts::tr("Error creating PDF file for page %1").arg(pageNumber);
    case SingleFileNotCreated:
        return Texts::tr("An error occurred while creating the PDF/Image file. Make sure that the PDF or "
                         "image File and container folder have write permissions.");
    case DuplicateSkipped:
        return Texts::tr("Export skipped. Duplicate file found.");
    case ImageNotCreated:
        return Texts::tr("Cannot create image file from PDF.");
    case UserCanceled:
        return Texts::tr("User canceled");
    case PdfNotProtected:
        return Texts::tr("Cannot protect the PDF file with a password.");
    default:
        return {};
    }
}

} // namespace

QString exportErrorMessage(ExportErrorCode code, int pageNumber, const QString &reason)
{
    const QString message = definedErrorMessage(code, pageNumber);
    // Collapses line breaks in the reason to single spaces, since CR separates the messages of one
    // row. A reason of " disk\n full " becomes "disk full".
    const QString cause = reason.simplified();
    if (code == ExportOk || message.isEmpty() || cause.isEmpty())
        return message;
    // Both values go in with one arg call, so a "%1" or "%2" inside the message or the reason is
    // left as it is.
    return Texts::tr("%1 (%2)").arg(message, cause);
}

QString importWarningMessage(const QString &pictureFilePath, int pageNumber)
{
    return Texts::tr("Error importing '%1' (page %2)").arg(lastPathComponent(pictureFilePath)).arg(pageNumber);
}

QString colourWarningMessage(const QString &pictureFilePath, int pageNumber, const QString &warning)
{
    return Texts::tr("'%1' (page %2): %3").arg(lastPathComponent(pictureFilePath)).arg(pageNumber).arg(warning);
}

// The clocks are passed in as functions, so a caller can supply its own. Wall time dates the rows;
// the steady clock measures durations, because it doesn't jump when the system time is set.
ExportHistory::Environment ExportHistory::Environment::system()
{
    return Environment{
        QLocale(),
        [] { return QDateTime::currentDateTime(); },
        [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        },
    };
}

ExportHistory::ExportHistory(Environment environment, QObject *parent)
    : QAbstractTableModel(parent), m_environment(std::move(environment))
{
}

ExportHistory::~ExportHistory() = default;

// The flag describes the last row alone, so appending a row also ends the "being written" state of
// the one before it.
void ExportHistory::appendRow(const QVariantMap &newRow, bool beingWritten)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The size before the append is the index of the new row. Views must be told of it before the
    // list grows, hence the begin and end calls around the append.
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_exists = true;
    m_lastRowBeingWritten = beingWritten;
    m_rows.append(newRow);
    endInsertRows();
}

void ExportHistory::addOutputLogEntry()
{
    appendRow({});
}

// A row starts out as a success, with placeholders for what isn't known yet: size -1 and time "-".
// The steps that follow overwrite just the entries that turn out differently.
QVariantMap ExportHistory::newFileRow(const QDateTime &created)
{
    return QVariantMap{
        {row::type, int(RowFile)},
        {row::customErrorCode, int(ExportOk)},
        {row::customErrorMessage, okMessage},
        {row::applescriptErrorCode, 0},
        {row::exportFilePath, QString()},
        {row::creationDate, created},
        {row::fileSizeNumber, qlonglong(-1)},
        {row::outputTime, QStringLiteral("-")},
        {row::overwritePrevious, false},
    };
}

void ExportHistory::addFileRow(const QVariantMap &fileRow)
{
    appendRow(fileRow, true);
    // Emitted after the insertion is complete, so a receiver can already read the row at this
    // index.
    Q_EMIT fileRowStarted(int(m_rows.size()) - 1);
}

void ExportHistory::initOneExportLogEntry()
{
    addFileRow(newFileRow(m_environment.now()));
    // The start that elapsedTimeString subtracts from; each new file entry made here moves it, so
    // the elapsed time is that of the latest one.
    m_exportStartTime = m_environment.mediaTime();
}

// Sets one entry of a row's map, except that messages pile up instead of replacing each other.
// From "OK", adding "A" gives "A", and adding "B" then gives "A\rB". Adding "OK" replaces whatever
// is there. It changes just the map it is given; the model and its views learn of it through
// replaceLastRow.
void ExportHistory::setRowEntry(QVariantMap &entry, const QVariant &value, const QString &key)
{
    if (key == row::customErrorMessage) {
        const QString current = entry.value(key).toString();
        const QString added = value.toString();
        if (added != okMessage && entry.contains(key) && current != okMessage) {
            entry.insert(key, current + QLatin1Char('\r') + added);
            return;
        }
    }
    entry.insert(key, value);
}

void ExportHistory::replaceLastRow(const QVariantMap &entry)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_rows.isEmpty())
        return; // every caller adds its row first; nothing to change otherwise
    const int last = int(m_rows.size()) - 1;
    m_rows[last] = entry;
    // A row that has been replaced no longer counts as being written, so its real status shows
    // from here on. Cleared before the signal, because views read the row again in answer to it.
    m_lastRowBeingWritten = false;
    Q_EMIT dataChanged(index(last, 0), index(last, ColumnCount - 1));
}

void ExportHistory::setLastLogEntry(const QVariant &value, const QString &key)
{
    if (m_rows.isEmpty())
        return;
    // Works on a copy and hands it back whole, so the change reaches the list and the views in one
    // step.
    QVariantMap entry = m_rows.constLast().toMap();
    setRowEntry(entry, value, key);
    replaceLastRow(entry);
}

// Because the flag belongs to the last row, the index has to match as well; without that test
// earlier rows would read as unfinished too.
bool ExportHistory::isRowBeingWritten(qsizetype at) const
{
    return m_lastRowBeingWritten && at == m_rows.size() - 1;
}

QVariant ExportHistory::getOutputLogEntry(const QString &key, qsizetype at) const
{
    if (at < 0 || at >= m_rows.size())
        return {};
    return m_rows.at(at).toMap().value(key);
}

void ExportHistory::markLastRowWarning(const QString &pictureFilePath, int pageNumber)
{
    if (m_rows.isEmpty())
        return;
    QVariantMap entry = m_rows.constLast().toMap();
    markRowWarning(entry, pictureFilePath, pageNumber);
    replaceLastRow(entry);
}

// Leaves the error code alone: countRun takes the row as a warning while the code is ExportOk, and
// as a failure once it is anything else. Can be called several times for one file, each message
// being added to those before.
void ExportHistory::markRowWarning(QVariantMap &entry, const QString &pictureFilePath, int pageNumber)
{
    setRowEntry(entry, int(RowFileWithWarnings), row::type);
    setRowEntry(entry, importWarningMessage(pictureFilePath, pageNumber), row::customErrorMessage);
}

void ExportHistory::markRowColourWarning(QVariantMap &entry, const QString &pictureFilePath, int pageNumber,
                                         const QString &warning)
{
    setRowEntry(entry, int(RowFileWithWarnings), row::type);
    setRowEntry(entry, colourWarningMessage(pictureFilePath, pageNumber, warning), row::customErrorMessage);
}

void ExportHistory::prepareOutputLogForNewExport()
{
    // The separator goes between runs, so an empty history begins directly with the start row.
    if (!m_rows.isEmpty()) {
        addOutputLogEntry();
        setLastLogEntry(int(RowSeparator), row::type);
    }
    m_exists = true;
    addOutputLogEntry();
    setLastLogEntry(int(RowStart), row::type);
    setLastLogEntry(m_environment.now(), row::startedDate);
}

void ExportHistory::addConclusionRows(model::OutputType outputType, bool stopped)
{
    addOutputLogEntry();
    setLastLogEntry(int(RowConclusion), row::type);
    setLastLogEntry(conclusionString(outputType, stopped), row::conclusionString);
    // Counted once the conclusion row is in place, since countRun starts just above the last row.
    // Before that row was added, the last file would have been left out.
    const Counts counts = countRun();
    setLastLogEntry(conclusionTotals(counts.successes, counts.warnings, counts.failures), row::conclusionTotals);
    addOutputLogEntry();
    setLastLogEntry(int(RowTrailer), row::type);
}

void ExportHistory::clearOutputLog()
{
    beginResetModel();
    m_rows.clear();
    m_exists = false;
    m_lastRowBeingWritten = false;
    endResetModel();
}

// Does no range check: the caller must pass the index of an existing row.
int ExportHistory::rowType(qsizetype at) const
{
    return m_rows.at(at).toMap().value(row::type).toInt();
}

// Counts the file rows of the latest run from the bottom up. With start, good file, file with
// warnings, failed file and conclusion, it gives one success, one warning and one failure.
ExportHistory::Counts ExportHistory::countRun() const
{
    Counts counts;
    // The last row is the conclusion being written, or, once the run has ended, the
    // trailer after it; stop at the run's start.
    qsizetype last = m_rows.size() - 1;
    // Without this step the walk would begin on the conclusion row of a finished run and stop
    // there at once, with all counts at zero.
    if (last >= 1 && rowType(last) == RowTrailer && rowType(last - 1) == RowConclusion)
        --last;
    for (qsizetype at = last - 1; at >= 0; --at) {
        const QVariantMap entry = m_rows.at(at).toMap();
        const int type = entry.value(row::type).toInt();
        // Either type marks the edge of the run, so files of earlier runs are never added in.
        if (type == RowConclusion || type == RowStart)
            break;
        if (type != RowFile && type != RowFileWithWarnings)
            continue;
        // The error code is tested before the type, so a file that has both warnings and an error
        // counts once, as a failure.
        if (entry.value(row::customErrorCode).toInt() != ExportOk)
            ++counts.failures;
        else if (type == RowFileWithWarnings)
            ++counts.warnings;
        else
            ++counts.successes;
    }
    return counts;
}

int ExportHistory::successfulExportsCount() const
{
    return countRun().successes;
}

int ExportHistory::unsuccessfulExportsCount() const
{
    return countRun().failures;
}

int ExportHistory::warningsCount() const
{
    return countRun().warnings;
}

QString ExportHistory::conclusionString(model::OutputType outputType, bool stopped)
{
    QString name;
    switch (outputType) {
    case model::OutputType::SinglePdf:
    case model::OutputType::PdfPerPage:
        name = tr("Export to PDF");
        break;
    case model::OutputType::ImagePerPage:
        name = tr("Export to Images");
        break;
    default:
        break;
    }
    return (stopped ? tr("%1 stopped") : tr("%1 completed")).arg(name);
}

QString ExportHistory::conclusionTotals(int successes, int warnings, int failures)
{
    // Files with warnings were written, so they are part of the OK number. For 3 successes, 1
    // warning and 2 failures the text is "OK: 4 (1 with warnings), failed: 2".
    QString totals = tr("OK: %1").arg(successes + warnings);
    if (warnings > 0)
        totals += tr(" (%1 with warnings)").arg(warnings);
    if (failures > 0)
        totals += tr(", failed: %1").arg(failures);
    return totals;
}

QString ExportHistory::elapsedTimeString() const
{
    return elapsedTimeText(m_environment.mediaTime() - m_exportStartTime);
}

QString ExportHistory::elapsedTimeText(double seconds)
{
    // Fixed notation with two decimals, so 1.5 seconds gives "1.50 s".
    return tr("%1 s").arg(seconds, 0, 'f', 2);
}

QString ExportHistory::formattedDateWithSeconds(const QDateTime &date) const
{
    const QString text =
        platform::formatDateTime(date, platform::DateStyle::Short, platform::DateStyle::Medium, m_environment.locale);
    return text.isEmpty() ? tr("Unknown date") : text;
}

StatusIcon ExportHistory::statusIcon(qsizetype at) const
{
    if (at < 0 || at >= m_rows.size())
        return StatusIcon::None;
    const QVariantMap entry = m_rows.at(at).toMap();
    switch (entry.value(row::type).toInt()) {
    case RowFile:
        return entry.value(row::customErrorCode).toInt() == ExportOk ? StatusIcon::Completed : StatusIcon::Exclamation;
    case RowFileWithWarnings:
        return StatusIcon::Warning;
    default:
        return StatusIcon::None;
    }
}

// No value means the cell doesn't exist for this row type or column, which is different from an
// empty text: data then returns an invalid variant, and historyText writes no line for it.
std::optional<QString> ExportHistory::cellText(qsizetype at, int column) const
{
    if (at < 0 || at >= m_rows.size())
        return std::nullopt;
    const QVariantMap entry = m_rows.at(at).toMap();
    const int type = entry.value(row::type).toInt();

    if (type == RowFile || type == RowFileWithWarnings) {
        switch (column) {
        case ColumnFile:
            return lastPathComponent(entry.value(row::exportFilePath).toString());
        case ColumnSize: {
            const qint64 size = entry.value(row::fileSizeNumber).toLongLong();
            // The -1 set by newFileRow means the size isn't known; a size of 0 is a real one and
            // gets formatted.
            return size == -1 ? QStringLiteral("-") : platform::stringFromFileSize(size);
        }
        case ColumnCreated:
            return formattedDateWithSeconds(entry.value(row::creationDate).toDateTime());
        case ColumnTime:
            return entry.value(row::outputTime).toString();
        case ColumnOverwrite:
            return entry.value(row::overwritePrevious).toBool() ? tr("Yes") : tr("No");
        case ColumnStatus:
            // The prefix is three characters long, the marker and two spaces, and data cuts
            // exactly that many. Change both together.
            return QString(objectReplacement) + QStringLiteral("  ") + entry.value(row::customErrorMessage).toString();
        default:
            return std::nullopt;
        }
    }
    if (type == RowConclusion) {
        if (column == ColumnFile)
            return entry.value(row::conclusionString).toString();
        if (column == ColumnStatus)
            return entry.value(row::conclusionTotals).toString();
        return std::nullopt;
    }
    if (type == RowStart && column == ColumnFile)
        return tr("Started ") + formattedDateWithSeconds(entry.value(row::startedDate).toDateTime());
    return std::nullopt;
}

bool ExportHistory::isRowSelectable(qsizetype at) const
{
    if (at < 0 || at >= m_rows.size())
        return false;
    const int type = rowType(at);
    // Depends on the order of the enum: types from RowConclusion to RowTrailer, both included,
    // can't be selected. A new type's place in the enum therefore decides whether its rows can be.
    return type < RowConclusion || type > RowTrailer;
}

// File rows give -1 in place of a height, as theirs depends on their content; fileRowHeight does
// that calculation.
int ExportHistory::rowHeightForType(int type)
{
    switch (type) {
    case RowFile:
    case RowFileWithWarnings:
        return -1;
    case RowSeparator:
        return 4;
    case RowStart:
        return 11;
    case RowTrailer:
        return 1;
    default:
        return 18;
    }
}

int ExportHistory::fileRowHeight(double neededHeight, int standardHeight)
{
    // Rounds up so that no part of a line is cut off, then keeps the result between the standard
    // height and 200. With a standard of 18, 33.2 gives 34, 5 gives 18 and 250 gives 200. The
    // limit of 200 is applied last and wins over the standard height.
    return std::min(200, std::max(standardHeight, int(std::ceil(neededHeight))));
}

QStringList ExportHistory::filesToReveal(const QList<int> &selectedRows) const
{
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    // std::unique removes neighbours only, so the sort has to come first: 5, 2, 5 becomes 2, 5.
    // The files then follow the order of the table, not of the selection.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList files;
    for (int at : rows) {
        if (at < 0 || at >= m_rows.size())
            continue;
        const QVariantMap entry = m_rows.at(at).toMap();
        const QString path = entry.value(row::exportFilePath).toString();
        // Start, conclusion and similar rows carry no path and drop out here, as do failed files
        // and files that have since been moved or deleted.
        if (entry.value(row::customErrorCode).toInt() == ExportOk && !path.isEmpty()
            && platform::checkFileExistance(path))
            files.append(path);
    }
    return files;
}

// The output type merely decides whether anything is opened at all; which files qualify is settled
// by filesToReveal.
QStringList ExportHistory::filesToOpen(const QList<int> &selectedRows, model::OutputType outputType) const
{
    switch (outputType) {
    case model::OutputType::SinglePdf:
    case model::OutputType::PdfPerPage:
    case model::OutputType::ImagePerPage:
        break;
    default:
        return {};
    }
    return filesToReveal(selectedRows);
}

QString ExportHistory::historyText(const QDateTime &now) const
{
    // Lines end in LF, as every tool of this system reads them.
    QString text = tr("Export History\n\nCreated by Quennel Vellora Pro 8\n\n");
    text += tr("Date: %1\n\n").arg(model::formattedDateForList(now));
    text += QString(47, QLatin1Char('=')) + QStringLiteral("\n\n");

    // Separator and trailer rows match no branch and leave nothing in the text.
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        const QVariantMap entry = m_rows.at(at).toMap();
        const int type = entry.value(row::type).toInt();
        if (type == RowFile || type == RowFileWithWarnings) {
            const QString path = entry.value(row::exportFilePath).toString();
            text += tr("File: %1\n").arg(lastPathComponent(path));
            text += tr("Path: %1\n").arg(path);
            // The order of this table is the order of the lines in the text. The formats are
            // marked for translation here because tr receives them through a variable below. The
            // last one ends in a blank line that sets the files apart.
            const struct
            {
                int column;
                const char *format;
            } lines[] = {
                {ColumnSize, QT_TRANSLATE_NOOP("ExportHistory", "Size: %1\n")},
                {ColumnCreated, QT_TRANSLATE_NOOP("ExportHistory", "Start time: %1\n")},
                {ColumnTime, QT_TRANSLATE_NOOP("ExportHistory", "Duration: %1\n")},
                {ColumnOverwrite, QT_TRANSLATE_NOOP("ExportHistory", "Overwrite previous: %1\n")},
                {ColumnStatus, QT_TRANSLATE_NOOP("ExportHistory", "Status: %1\n\n")},
            };
            for (const auto &line : lines) {
                if (std::optional<QString> cell = cellText(at, line.column)) {
                    // The messages of one file, joined by CR in the row, each on its own line.
                    cell->replace(QLatin1Char('\r'), QLatin1Char('\n'));
                    text += tr(line.format).arg(*cell);
                }
            }
        } else if (type == RowConclusion) {
            // Together with the totals this makes one line, such as "Export to PDF completed. OK:
            // 4".
            text += tr("%1. ").arg(entry.value(row::conclusionString).toString());
            text += tr("%1\n\n").arg(cellText(at, ColumnStatus).value_or(QString()));
        } else if (type == RowStart) {
            text += tr("\n\n%1\n\n").arg(cellText(at, ColumnFile).value_or(QString()));
        }
    }
    return text;
}

// The text is built in full before anything is written, and the result and error text are those of
// writeFileWhole.
bool ExportHistory::saveOutputLog(const QString &path, QString *errorString) const
{
    return platform::writeFileWhole(path, historyText(m_environment.now()).toUtf8(), errorString);
}

void ExportHistory::storeASReturnError(int code, const QString &message)
{
    m_scriptErrorCode = code;
    // A null message is stored as an empty one, so a stored error never has a null message, while
    // clearASReturnError leaves a null one.
    m_scriptErrorMessage = message.isNull() ? QStringLiteral("") : message;
}

void ExportHistory::clearASReturnError()
{
    m_scriptErrorCode = 0;
    m_scriptErrorMessage.clear();
}

int ExportHistory::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as the model interface expects.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ExportHistory::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

// Display text, status icon and missing-file mark each treat a row still being written specially,
// because its map already says "OK" before the file is finished.
QVariant ExportHistory::data(const QModelIndex &at, int role) const
{
    if (!at.isValid() || at.row() >= m_rows.size())
        return {};
    const int column = at.column();
    switch (role) {
    case Qt::DisplayRole: {
        std::optional<QString> text = cellText(at.row(), column);
        if (!text)
            return {};
        // A file still being written has no status yet, only that it is under way.
        if (column == ColumnStatus && isRowBeingWritten(at.row()))
            return tr("Writing\u2026");
        // The status picture is drawn by the view (StatusIconRole), not as a character.
        if (column == ColumnStatus && text->startsWith(objectReplacement))
            return text->mid(3);
        return *text;
    }
    // The cell text unchanged: the picture marker stays in, and a row being written gives its
    // stored status instead of the "Writing" text.
    case PlainTextRole: {
        const std::optional<QString> text = cellText(at.row(), column);
        return text ? QVariant(*text) : QVariant();
    }
    case RowTypeRole:
        return rowType(at.row());
    case StatusIconRole:
        if (column != ColumnStatus || isRowBeingWritten(at.row()))
            return int(StatusIcon::None);
        return int(statusIcon(at.row()));
    case FileMissingRole: {
        const int type = rowType(at.row());
        // A file being written may not exist on disk yet, so it isn't reported as missing.
        if (column != ColumnFile || (type != RowFile && type != RowFileWithWarnings) || isRowBeingWritten(at.row()))
            return false;
        // Looks at the disk on each request, so the answer follows files that are deleted or put
        // back after the export.
        return !platform::checkFileExistance(getOutputLogEntry(row::exportFilePath, at.row()).toString());
    }
    case Qt::TextAlignmentRole:
        if (column == ColumnSize || column == ColumnCreated || column == ColumnTime || column == ColumnOverwrite)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags ExportHistory::flags(const QModelIndex &at) const
{
    if (!at.isValid())
        return Qt::NoItemFlags;
    // Rows that can't be selected stay enabled, so that views don't draw them greyed out.
    return isRowSelectable(at.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

// Fixed names, not translated, so a column keeps its identifier whatever the language.
QString ExportHistory::columnIdentifier(int column)
{
    switch (column) {
    case ColumnFile:
        return QStringLiteral("COLUMN_FILE");
    case ColumnSize:
        return QStringLiteral("COLUMN_SIZE");
    case ColumnCreated:
        return QStringLiteral("COLUMN_CREATED");
    case ColumnTime:
        return QStringLiteral("COLUMN_TIME");
    case ColumnOverwrite:
        return QStringLiteral("COLUMN_OVERWRITE");
    case ColumnStatus:
        return QStringLiteral("COLUMN_STATUS");
    default:
        return {};
    }
}

} // namespace vellora::exporting
