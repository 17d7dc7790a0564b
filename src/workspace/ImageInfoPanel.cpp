/*
 * Shows the image information of one picture and lets the user copy or save it. Each state passed
 * to showState wipes the panel, then either prepares a report or shows a message. Building the
 * report reads the picture file, so a hidden panel only marks it as pending; showEvent, or
 * reportText when copying or saving, builds it later. The copied and saved texts come from
 * m_report rather than from the text view, which holds a formatted rendering of it. Saving runs
 * through a dialog whose answer arrives in saveTo.
 */
#include "workspace/ImageInfoPanel.h"

#include "model/ModelRoot.h"
#include "model/UserInteraction.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/DefaultApplication.h"
#include "platform/ImagePropertiesCache.h"
#include "platform/SaveFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vellora::workspace {

ImageInfoPanel::ImageInfoPanel(model::ModelRoot &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_applications(std::make_unique<platform::DefaultApplicationFinder>())
{
    setObjectName(QStringLiteral("imageInfoPanel"));
    auto *column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("imageInfoTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("imageInfoNoSelectionTextField"));
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("infoTextView"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    // Wide enough for the rule line to stand on one line.
    QFont reportFont = QApplication::font();
    // Keep this size equal to the one showReport writes with; the minimum width below is measured
    // from it, and larger text there would wrap the rule.
    reportFont.setPointSizeF(10);
    const int rule = QFontMetrics(reportFont).horizontalAdvance(QString(kImageInfoRuleLength, QLatin1Char('-')));
    m_text->setMinimumSize(rule + 40, 420);
    column->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_copy = new QPushButton(tr("Copy"), this);
    m_copy->setObjectName(QStringLiteral("copyImageInfoButton"));
    m_save = new QPushButton(tr("Save…"), this);
    m_save->setObjectName(QStringLiteral("saveImageInfoButton"));
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_copy, &QPushButton::clicked, this, &ImageInfoPanel::copyToClipboard);
    connect(m_save, &QPushButton::clicked, this, &ImageInfoPanel::chooseSaveFile);
    // Must come last, as showState uses all the widgets created above.
    showState({});
}

// Defined here because the header only forward-declares DefaultApplicationFinder, and the
// unique_ptr needs the complete type to delete it.
ImageInfoPanel::~ImageInfoPanel() = default;

// Everything is reset before the new state is looked at, so nothing of an earlier picture
// survives. m_picturePath is therefore non-empty only while a picture is shown, which
// chooseSaveFile relies on.
void ImageInfoPanel::showState(const InspectorState &state)
{
    m_message->hide();
    m_copy->setEnabled(false);
    m_save->setEnabled(false);
    m_text->clear();
    m_report = {};
    m_reportPending = false;
    m_picturePath.clear();
    m_title->setText(imageInfoTitle(ImageInfoStatus::DisableAll));

    if (state.imageInfo == ImageInfoStatus::Picture) {
        m_picturePath = state.path;
        m_copy->setEnabled(true);
        m_save->setEnabled(true);
        m_title->setText(imageInfoTitle(ImageInfoStatus::Picture, state.path));
        // The file is read only for a report someone looks at.
        m_reportPending = true;
        // A hidden panel leaves the flag set, and showEvent picks it up.
        if (isVisible())
            showReport();
        return;
    }
    const QString message = imageInfoMessage(state.imageInfo);
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// Show events can come more than once for the same state; the pending flag keeps the later ones
// from building the report again.
void ImageInfoPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_reportPending)
        showReport();
}

// Expects the view that showState emptied: the text is inserted without clearing, so a second run
// for the same state would add the report again. Callers go by m_reportPending, which is dropped
// first.
void ImageInfoPanel::showReport()
{
    m_reportPending = false;
    const QString &path = m_picturePath;

    // The preferences are read for each build, so a changed unit shows up in the next report, not
    // in one already on screen.
    model::imagetokens::ImageTokenOptions options;
    options.unitsType = m_model.preferences().getGlobal(model::keys::preferences::unitsType).toInt();
    options.useResolutionForDimensions =
        m_model.preferences().getGlobal(model::keys::preferences::useResolutionForDimensions).toBool();
    m_report =
        imageInfoReport(gatherImageInfoFacts(path, platform::ImagePropertiesCache::shared(), *m_applications), options);
    m_title->setText(m_report.title);

    // The values line up in a column.
    QTextBlockFormat block;
    block.setBottomMargin(4);
    block.setAlignment(Qt::AlignLeft);
    // Points to pixels: at 96 dpi the minimum line height is 13 * 96 / 72, about 17.3 pixels.
    block.setLineHeight(13 * logicalDpiY() / 72.0, QTextBlockFormat::MinimumHeight);
    // Tab positions are in pixels; the column is measured in points.
    const qreal column = kImageInfoValueColumn * logicalDpiX() / 72.0;
    block.setTabPositions({QTextOption::Tab(column, QTextOption::LeftTab)});
    QTextCharFormat characters;
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    characters.setFont(font);
    characters.setForeground(palette().color(QPalette::Active, QPalette::WindowText));

    QTextCursor cursor(m_text->document());
    const QStringList lines = m_report.plainText().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An empty document already has one block, so the first line formats that one; inserting a
        // block for it would leave a blank line on top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(lines[i], characters);
    }
    // The inserted text pushes the view's own cursor along; moving it back shows the top of the
    // report.
    m_text->moveCursor(QTextCursor::Start);
}

// Gives "" when no picture is shown, since m_report is then empty.
QString ImageInfoPanel::reportText()
{
    if (m_reportPending)
        showReport();
    return m_report.plainText();
}

void ImageInfoPanel::copyToClipboard()
{
    auto *data = new QMimeData;
    data->setText(reportText());
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void ImageInfoPanel::chooseSaveFile()
{
    if (m_picturePath.isEmpty())
        return;
    auto *dialog = new QFileDialog(this, tr("Save Image Info"));
    dialog->setObjectName(QStringLiteral("saveImageInfoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setLabelText(QFileDialog::FileName, tr("Save image info as:"));
    dialog->setDirectory(QFileInfo(m_picturePath).absolutePath());
    dialog->selectFile(imageInfoFileName(m_picturePath));
    connect(dialog, &QFileDialog::fileSelected, this, &ImageInfoPanel::saveTo);
    // Returns at once; saveTo runs when the user accepts, and the dialog deletes itself on
    // closing.
    dialog->open();
}

// The dialog's signal ignores the result, which serves direct callers. On failure the user gets an
// alert if an interaction port is set; without one, false is the only sign.
bool ImageInfoPanel::saveTo(const QString &path)
{
    const QString text = imageInfoSavedText(m_picturePath, reportText(), m_clock());
    QString error;
    if (platform::writeFileWhole(path, rtfFromPlainText(text), &error))
        return true;
    if (model::UserInteraction *user = m_model.ports().userInteraction) {
        user->beep();
        user->showModalAlert(tr("Error saving image info."), error, tr("OK"), {}, model::AlertStyle::Critical);
    }
    return false;
}

} // namespace vellora::workspace
