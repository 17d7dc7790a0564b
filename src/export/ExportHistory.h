#pragma once

#include "model/SettingEnums.h"
#include "model/SharedInstance.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vellora::exporting {

// Kinds of history rows (`type`). One run shows as: [separator when the history was
// not empty], start, one file row per file, conclusion, trailer.
enum OutputLogRowType : int {
    RowFile = 0,
    RowFileWithWarnings = 1, // a picture of the page could not be drawn
    RowConclusion = 2,
    RowSeparator = 3,
    RowStart = 4,
    RowTrailer = 5,
};

// The codes of a file row's `customErrorCode`, each with its message.
enum ExportErrorCode : int {
    ExportOk = 0,
    PageFileNotCreated = 9,    // the page's PDF file could not be created; the page is skipped
    SingleFileNotCreated = 10, // the single PDF could not be created; the run ends
    ExportStoppedByUser = 13,  // returned by the opening of a file after Stop; never stored
    DuplicateSkipped = 14,     // the file existed and Skip or Stop was chosen
    ImageNotCreated = 15,      // no image file could be made from the page PDF
    UserCanceled = 16,         // Stop while a page file was being opened; the run ends
    PdfNotProtected = 17,      // a password was asked for and the PDF file could not be protected
};

// The message of a code; pageNumber fills the message of PageFileNotCreated. The
// system's reason, when there is one, follows in parentheses.
QString exportErrorMessage(ExportErrorCode code, int pageNumber = 0, const QString &reason = {});
// The message of a warning row: a picture of the page could not be drawn.
QString importWarningMessage(const QString &pictureFilePath, int pageNumber);
// The message of a warning row: a picture drawn without its colour profile, and why.
QString colourWarningMessage(const QString &pictureFilePath, int pageNumber, const QString &warning);

// The status picture of a file row.
enum class StatusIcon { None, Completed, Exclamation, Warning };

// The export history: every row the export runs wrote while the application runs,
// oldest first, kept in memory only; its table's data; its counts, conclusion and
// text form; and the store of errors reported by helper scripts.
//
// Rows are read and changed on the thread the history lives on (the main thread) only.
// The export thread fills a file row of its own (newFileRow, setRowEntry) and hands the
// whole row over, to be added (addFileRow) or to replace the last row (replaceLastRow).
class ExportHistory : public QAbstractTableModel, public model::SharedInstance<ExportHistory>
{
    Q_OBJECT

public:
    enum Column { ColumnFile, ColumnSize, ColumnCreated, ColumnTime, ColumnOverwrite, ColumnStatus, ColumnCount };
    enum Role {
        RowTypeRole = Qt::UserRole + 1, // int: the row's `type`
        FileMissingRole,                // bool: the file column of a file row whose file is gone (red)
        StatusIconRole,                 // int: StatusIcon of the status column
        PlainTextRole,                  // QString: the cell's text as the saved history has it
    };

    struct Environment
    {
        QLocale locale;
        std::function<QDateTime()> now;
        std::function<double()> mediaTime; // monotonic seconds
        static Environment system();
    };

    explicit ExportHistory(Environment environment = Environment::system(), QObject *parent = nullptr);
    ~ExportHistory() override;

    // The history exists from the first run's preparation until Clear.
    bool hasOutputLog() const { return m_exists; }
    const QVariantList &outputLogArray() const { return m_rows; }
    qsizetype outputLogCount() const { return m_rows.size(); }

    void addOutputLogEntry();
    // Starts a file row with the file-row defaults and notes the start time.
    void initOneExportLogEntry();
    // Sets one key of the last row, as setRowEntry does.
    void setLastLogEntry(const QVariant &value, const QString &key);
    QVariant getOutputLogEntry(const QString &key, qsizetype index) const;

    // A file row with the file-row defaults, made at `created`. Any thread.
    static QVariantMap newFileRow(const QDateTime &created);
    // Sets one key of a row. A `customErrorMessage` other than "OK" joins an earlier
    // one other than "OK" on a new line (CR); otherwise the value replaces it.
    static void setRowEntry(QVariantMap &row, const QVariant &value, const QString &key);
    // Makes the row a warning row for a picture that could not be drawn.
    static void markRowWarning(QVariantMap &row, const QString &pictureFilePath, int pageNumber);
    // Makes the row a warning row for a picture drawn without its colour profile.
    static void markRowColourWarning(QVariantMap &row, const QString &pictureFilePath, int pageNumber,
                                     const QString &warning);
    // Adds a file row made elsewhere: the table shows it and selects it alone. Its file
    // is being written until the row is replaced (or another row follows it).
    void addFileRow(const QVariantMap &row);
    // The last row, whole, as its maker has it now.
    void replaceLastRow(const QVariantMap &row);
    // Whether the row is the file row whose file is still being written: the table shows
    // it in progress, whatever its defaults say, until its maker hands it over.
    bool isRowBeingWritten(qsizetype row) const;

    // Makes the last row a warning row for a picture that could not be drawn.
    void markLastRowWarning(const QString &pictureFilePath, int pageNumber);

    // Creates the history when there is none; a separator when it holds rows; the start row.
    void prepareOutputLogForNewExport();
    // The conclusion row of the run that ends (by the run's `outputType`) and the trailer.
    void addConclusionRows(model::OutputType outputType, bool stopped);
    // Removes every row and the history itself.
    void clearOutputLog();

    // Counts of the run that ends, over the rows after its start (or last conclusion)
    // row and before the last row; once the run has ended (its trailer is the last row),
    // of that run. A file row that failed counts as failed, warning or not.
    int successfulExportsCount() const;
    int unsuccessfulExportsCount() const;
    int warningsCount() const;

    static QString conclusionString(model::OutputType outputType, bool stopped);
    static QString conclusionTotals(int successes, int warnings, int failures);

    // Seconds since the last file row was started, as "1.23 s".
    QString elapsedTimeString() const;
    static QString elapsedTimeText(double seconds);
    // The clocks and locale; their functions may be called from any thread.
    const Environment &environment() const { return m_environment; }
    // Short date and medium time (with seconds) in the locale; "Unknown date" for none.
    QString formattedDateWithSeconds(const QDateTime &date) const;

    // The cell's text as the table shows it and the saved text writes it; nothing
    // where the row type has no such cell or the row does not exist.
    std::optional<QString> cellText(qsizetype row, int column) const;
    StatusIcon statusIcon(qsizetype row) const;
    bool isRowSelectable(qsizetype row) const;
    // Height of a row by type: fixed for all but file rows (-1: from the status text).
    static int rowHeightForType(int type);
    // A file row's height from what its status text needs: at least the standard
    // height, at most 200 points.
    static int fileRowHeight(double neededHeight, int standardHeight);

    // The files of the selected rows to open: only after an export (not a print), rows
    // that succeeded and whose file still exists, in row order.
    QStringList filesToOpen(const QList<int> &selectedRows, model::OutputType outputType) const;
    // The files of the selected rows to reveal: rows that succeeded, files that exist.
    QStringList filesToReveal(const QList<int> &selectedRows) const;

    // The whole history as saved text (CR line ends).
    QString historyText(const QDateTime &now) const;
    // Writes historyText in UTF-8, whole or not at all; the error text on failure.
    bool saveOutputLog(const QString &path, QString *errorString = nullptr) const;

    // The error store of helper scripts.
    void storeASReturnError(int code, const QString &message);
    int evaluateAppleScriptReturnRecord() const { return m_scriptErrorCode != 0 ? 2 : 0; }
    void clearASReturnError();
    int scriptErrorCode() const { return m_scriptErrorCode; }
    QString scriptErrorMessage() const { return m_scriptErrorMessage; }

    // The table's data.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The column identifiers of the history table ("COLUMN_FILE" …).
    static QString columnIdentifier(int column);

Q_SIGNALS:
    // A file row was started: the table shows it and selects it alone.
    void fileRowStarted(int row);

private:
    void appendRow(const QVariantMap &row, bool beingWritten = false);
    int rowType(qsizetype row) const;
    struct Counts
    {
        int successes = 0;
        int warnings = 0;
        int failures = 0;
    };
    Counts countRun() const;

    Environment m_environment;
    QVariantList m_rows;
    bool m_exists = false;
    bool m_lastRowBeingWritten = false;
    double m_exportStartTime = 0.0;
    int m_scriptErrorCode = 0;
    QString m_scriptErrorMessage;
};

} // namespace vellora::exporting
