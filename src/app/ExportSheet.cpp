/*
 * Builds the export window and keeps its widgets in step with the export run, which holds the page
 * range and the run state. What the user does goes to the run or to the page-range object, and the
 * page pop-ups are then filled again from there. Progress comes back through runStateChanged into
 * showRunState(). openExportWindowAction() marks the window open and engages the input shield
 * before showing it; done() reverses both, but refuses while output is in progress. A second,
 * smaller sheet follows the same signal while an export is repeated.
 */
#include "app/ExportSheet.h"

#include "app/DestinationControls.h"
#include "app/ExportHistoryView.h"
#include "app/FileNamesPanel.h"
#include "app/TypefacePanel.h"
#include "app/WindowGeometry.h"
#include "app/WindowInputShield.h"
#include "controls/Appearance.h"
#include "controls/GroupBox.h"
#include "controls/Popover.h"
#include "controls/SummaryLabel.h"
#include "export/ExportRoot.h"
#include "export/OutputExport.h"
#include "model/ModelRoot.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vellora::app {

namespace {

// The spinning indicator: twelve spokes turning while it is shown.
class Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        // Twelve steps of 80 ms make one turn in just under a second.
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        });
    }

protected:
    // The timer follows the widget's visibility, so showRunState() only has to show or hide the
    // spinner; nothing ticks while it is hidden.
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        QColor colour = palette().color(QPalette::WindowText);
        for (int i = 0; i < kSpokes; ++i) {
            // The spoke at index m_step is the faintest, and opacity rises clockwise from there
            // round to the spoke just before it. With m_step at 3, spoke 3 gets 0.15 and spoke 2
            // gets 0.15 + 0.85 × 11/12, about 0.93. Each step moves the pattern one spoke
            // clockwise.
            colour.setAlphaF(0.15F + 0.85F * float((i + kSpokes - m_step) % kSpokes) / kSpokes);
            painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -3.5), QPointF(0, -7));
            painter.rotate(360.0 / kSpokes);
        }
    }

private:
    static constexpr int kSpokes = 12;
    QTimer m_timer;
    int m_step = 0;
};

void closeFloatingPanels()
{
    // topLevelWidgets() returns its own list, so closing a panel does not disturb the loop.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && (qobject_cast<TypefacePanel *>(top) || qobject_cast<QColorDialog *>(top)))
            top->close();
    }
}

} // namespace

ExportSheet::ExportSheet(exporting::ExportRoot &root, model::UserInteraction &user, exporting::FileOpener &opener,
                         QWidget *parent)
    : QDialog(parent), m_root(root), m_run(root.outputExport()), m_range(m_run, root.model().output())
{
    setWindowTitle(tr("Export"));
    setWindowFlag(Qt::Sheet);
    // The main window is shielded instead of blocked, so that its menu bar stays usable.
    setWindowModality(Qt::NonModal);
    // Without a parent there is no window to shield, which is why openExportWindowAction() and
    // done() test m_shield before using it.
    if (parent)
        m_shield = new WindowInputShield(*parent, *this, this);

    m_destination = new DestinationControls(root.destination(), root.model().globals().events(), user, opener, this);

    // The file-name components, in a popover beside their button; both show only for
    // the output types whose files they name.
    m_fileNamesButton = new QPushButton(tr("File Names"), this);
    m_fileNamesSummary = new controls::SummaryLabel(this);
    m_fileNamesSummary->setObjectName(QStringLiteral("fileNamingShortSummary"));
    FileNamesPanel::applySummaryLook(*m_fileNamesSummary);
    m_fileNamesPanel = new FileNamesPanel(root);
    m_fileNamesPopover = new controls::Popover(this);
    m_fileNamesPopover->setContentWidget(m_fileNamesPanel);
    connect(m_fileNamesButton, &QPushButton::clicked, this, [this] { m_fileNamesPopover->toggle(m_fileNamesButton); });
    connect(m_fileNamesPanel, &FileNamesPanel::summaryChanged, m_fileNamesSummary, &controls::SummaryLabel::setSummary);
    const auto showFileNames = [this](bool enabled) {
        // This also runs once below, before the box around these two is built, hence the check on
        // m_fileNamesBox. The popover is closed with them because it hangs on the button that is
        // being hidden.
        m_fileNamesButton->setVisible(enabled);
        m_fileNamesSummary->setVisible(enabled);
        if (m_fileNamesBox)
            m_fileNamesBox->setVisible(enabled);
        if (!enabled)
            m_fileNamesPopover->close();
    };
    connect(m_fileNamesPanel, &FileNamesPanel::enablingChanged, this, showFileNames);
    m_fileNamesSummary->setSummary(m_fileNamesPanel->summaryText());
    showFileNames(m_fileNamesPanel->fileNamingControlsEnabled());

    // The settings sit in boxes, filled in the dark appearance.
    const auto box = [this](const char *name, QWidget *content, QLayout *contents) {
        // With neither a widget nor a layout given, the box comes back with an empty vertical
        // layout for the caller to fill, as the pages box does.
        auto *group = new controls::GroupBox(controls::GroupBoxFill::Settings, this);
        group->setObjectName(QLatin1String(name));
        auto *inside = new QVBoxLayout(group);
        inside->setContentsMargins(8, 6, 8, 6);
        if (content)
            inside->addWidget(content);
        if (contents)
            inside->addLayout(contents);
        return group;
    };

    auto *pages = box("exportWindowPagesBackgroundBox", nullptr, nullptr);
    auto *pagesTitle = new QLabel(tr("Pages:"), pages);
    m_allRadio = new QRadioButton(tr("All"), pages);
    m_fromRadio = new QRadioButton(tr("From:"), pages);
    auto *radios = new QButtonGroup(pages);
    radios->addButton(m_allRadio);
    radios->addButton(m_fromRadio);
    m_fromPopUp = new QComboBox(pages);
    m_toPopUp = new QComboBox(pages);
    m_toLabel = new QLabel(tr("to"), pages);
    auto *pagesRow = new QHBoxLayout;
    // The cast holds because box() gives its group a QVBoxLayout.
    static_cast<QVBoxLayout *>(pages->layout())->addLayout(pagesRow);
    pagesRow->addWidget(pagesTitle);
    pagesRow->addWidget(m_allRadio);
    pagesRow->addSpacing(12);
    pagesRow->addWidget(m_fromRadio);
    pagesRow->addWidget(m_fromPopUp);
    pagesRow->addWidget(m_toLabel);
    pagesRow->addWidget(m_toPopUp);
    pagesRow->addStretch(1);
    // clicked is emitted for the user's click and not by setChecked(), so
    // exportRadioButtonAction() can check a radio without being called again.
    connect(m_allRadio, &QRadioButton::clicked, this, [this] { exportRadioButtonAction(false); });
    connect(m_fromRadio, &QRadioButton::clicked, this, [this] { exportRadioButtonAction(true); });
    // activated reports only the user's choice, so filling the pop-ups again in code does not come
    // back here. Both are reloaded because moving one end of the range can carry the other along.
    connect(m_fromPopUp, &QComboBox::activated, this, [this](int index) {
        m_range.fromPagePopUpAction(index);
        loadExportPagePopUps();
    });
    connect(m_toPopUp, &QComboBox::activated, this, [this](int index) {
        m_range.toPageAction(index);
        loadExportPagePopUps();
    });

    m_history = new ExportHistoryView(root, this);
    m_history->setMinimumSize(560, 200);
    // accept() ends in done(), so the Done button too is refused while a run is under way.
    connect(m_history, &ExportHistoryView::doneRequested, this, &QDialog::accept);

    m_spinner = new Spinner(this);
    // The status names the file under way, whose name can be of any length.
    m_status = new controls::SummaryLabel(this);
    m_status->setObjectName(QStringLiteral("exportStatusField"));
    m_status->setMinimumWidth(200);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_startButton = new QPushButton(tr("Export"), this);
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_run.startExportingButtonAction(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_run.cancelExportButtonAction(); });

    auto *naming = new QHBoxLayout;
    naming->addWidget(m_fileNamesButton);
    naming->addWidget(m_fileNamesSummary, 1);
    m_fileNamesBox = box("exportWindowFileNamesBox", nullptr, naming);
    // The first call of showFileNames() came before this box existed, so its starting visibility
    // is set here.
    m_fileNamesBox->setVisible(m_fileNamesPanel->fileNamingControlsEnabled());
    QWidget *destinationBox = box("exportWindowAppSettingsBackgroundBox", m_destination, nullptr);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_spinner);
    runRow->addWidget(m_status, 1);
    runRow->addWidget(m_progress, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_startButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(destinationBox);
    layout->addWidget(m_fileNamesBox);
    layout->addWidget(pages);
    layout->addWidget(m_history, 1);
    layout->addLayout(runRow);
    layout->addLayout(buttons);

    // Wide enough for the history's columns, where the screen has the room.
    resize(780, 620);
    // The parent's screen counts, since the sheet is to appear over that window. With 1280 × 600
    // points available, 780 × 620 becomes 780 × 600.
    if (const QScreen *screen = parent ? parent->screen() : this->screen())
        resize(size().boundedTo(screen->availableGeometry().size()));

    connect(&m_run, &exporting::OutputExport::runStateChanged, this, &ExportSheet::showRunState);
    // Another document made current under the open window (a quit cancelled after the
    // later documents closed) shows its own pages; its range was set afresh already.
    connect(&root.model().globals().events(), &model::ModelEvents::openDocumentsChanged, this,
            [this](model::DocumentsChanges changes) {
                // A hidden window needs no refresh here, as openExportWindowAction() does the same
                // when it opens.
                if (changes.testFlag(model::DocumentsChange::Current) && isVisible())
                    exportRadioButtonAction(m_run.exportPagesType() == 1);
            });
    // Brings the controls in line with the run as it stands, before any signal has arrived.
    showRunState();
}

ExportSheet::~ExportSheet() = default;

void ExportSheet::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // In the dark appearance the sheet is darkened by half black over the window's colour.
    if (const QColor shade = surfaceColor(); shade.alpha() > 0) {
        QPainter painter(this);
        painter.fillRect(rect(), shade);
    }
}

QColor ExportSheet::surfaceColor() const
{
    // Outside the dark appearance the alpha is 0, which paintEvent() takes as nothing to fill.
    return controls::Appearance::isRunningDarkMode() ? QColor(0, 0, 0, 128) : QColor(Qt::transparent);
}

QPushButton *ExportSheet::doneButton() const
{
    return m_history->doneButton();
}

// The contents are brought up to date while the sheet is still hidden, so that it appears with the
// present file names, history and page range.
void ExportSheet::openExportWindowAction()
{
    m_run.setExportWindowOpen(true);
    // Typing under way in the main window ends before the sheet covers it.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == parentWidget())
        focus->clearFocus();
    closeFloatingPanels();
    m_fileNamesPanel->loadAllComponentPanelControls();
    m_history->prepareForOpening();
    // Choosing the present type again looks redundant, but it has the range validated and the
    // pop-ups filled for the document that is current now.
    exportRadioButtonAction(m_run.exportPagesType() == 1);
    if (m_shield)
        m_shield->engage();
    show();
    // Comes after show() because the size of the window frame is not known before the window is
    // shown.
    keepInsideScreen();
    raise();
    activateWindow();
}

void ExportSheet::keepInsideScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    // geometry() leaves out the frame and frameGeometry() includes it; their difference is the
    // frame's thickness on each side. A client left of 100 and a frame left of 92 give a left
    // margin of 8. The margins go into the fitting so that the title bar stays on the screen too,
    // while setGeometry() takes the client rectangle.
    const QRect client = geometry();
    const QRect frame = frameGeometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect fitted = fittedClientGeometry(client, margins, screen->availableGeometry());
    if (fitted != geometry())
        setGeometry(fitted);
}

void ExportSheet::exportRadioButtonAction(bool fromTo)
{
    (fromTo ? m_fromRadio : m_allRadio)->setChecked(true);
    // Validation may change the indexes, so the pop-ups are loaded after it and not before.
    m_range.exportRadioButtonAction(fromTo ? 1 : 0);
    loadExportPagePopUps();
}

void ExportSheet::loadExportPagePopUps()
{
    const PagePopUps popUps = m_range.loadExportPagePopUps();
    const auto fill = [&popUps](QComboBox *popUp, int selected) {
        // The items are just the numbers from 1 to the page count, so an equal count means equal
        // items and the list can stay. Going from one five-page document to another changes only
        // the selection.
        if (popUp->count() != popUps.items.size()) {
            popUp->clear();
            popUp->addItems(popUps.items);
        }
        // Set after the filling, since clear() drops the selection; -1 leaves the pop-up with
        // nothing selected.
        popUp->setCurrentIndex(selected);
        popUp->setEnabled(popUps.enabled);
    };
    fill(m_fromPopUp, popUps.fromIndex);
    fill(m_toPopUp, popUps.toIndex);
    m_toLabel->setEnabled(popUps.enabled);
}

// Done, Escape and the window's close button all arrive here, so this one check covers them. The
// sheet is hidden first, then the main window gets its input back, and last the run learns that
// the window is closed.
void ExportSheet::done(int result)
{
    // A run under way keeps the window open: its progress and Cancel are here.
    if (m_run.isOutputInProgress())
        return;
    QDialog::done(result);
    if (m_shield)
        m_shield->release();
    m_run.setExportWindowOpen(false);
}

void ExportSheet::showRunState()
{
    const exporting::ExportRunState &state = m_run.runState();
    m_startButton->setEnabled(state.startEnabled && !state.running);
    m_cancelButton->setVisible(state.cancelShown);
    m_status->setVisible(state.statusShown);
    m_status->setSummary(state.statusText);
    m_progress->setVisible(state.progressShown);
    if (state.progressDeterminate) {
        // The maximum is kept at 1 or more because a range of 0 to 0 would turn the bar into a
        // busy indicator. A maximum of 0 shows an empty bar, and a value of 7 with a maximum of 5
        // shows a full one.
        m_progress->setRange(0, qMax(state.progressMaximum, 1));
        m_progress->setValue(qBound(0, state.progressValue, qMax(state.progressMaximum, 1)));
    } else {
        // A range of 0 to 0 is Qt's busy indicator, for work whose length is not known.
        m_progress->setRange(0, 0);
    }
    m_spinner->setVisible(state.progressShown);
    // The range cannot change under a run.
    m_allRadio->setEnabled(!state.running);
    m_fromRadio->setEnabled(!state.running);
    // The pop-ups need both a From–To range and no run. Once the run ends, the same test turns
    // them on again if "From:" is still chosen.
    const bool fromTo = m_range.pagesType() == 1 && !state.running;
    m_fromPopUp->setEnabled(fromTo);
    m_toPopUp->setEnabled(fromTo);
    m_toLabel->setEnabled(fromTo);
}

ExportAgainSheet::ExportAgainSheet(exporting::OutputExport &run, QWidget *parent) : QDialog(parent), m_run(run)
{
    setWindowTitle(tr("Exporting Again"));
    setWindowFlag(Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    setFixedSize(360, 105);
    auto *label = new QLabel(tr("Repeating last export operation…"), this);
    // Placed by hand, without a layout: the label and the bar span 20 to 340, and the button ends
    // at 340 as well (250 + 90). Changing one width means changing the others and the fixed size.
    label->setGeometry(20, 20, 320, 20);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(20, 46, 320, 16);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setGeometry(250, 71, 90, 26);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_run.cancelExportAgainAction(); });
    connect(&m_run, &exporting::OutputExport::runStateChanged, this, &ExportAgainSheet::followRunState);
}

// Escape and the close button only ask the run to cancel. The sheet stays up until the run state
// no longer calls for it, and followRunState() then closes it.
void ExportAgainSheet::reject()
{
    m_run.cancelExportAgainAction();
}

void ExportAgainSheet::followRunState()
{
    // The signal comes for other state changes too, so the sheet acts only when its visibility
    // differs from what the run asks for. open() returns at once, which lets the export go on. The
    // result is Accepted even after a cancel, so it says nothing about how the export ended.
    const bool shown = m_run.runState().exportAgainSheetShown;
    if (shown && !isVisible())
        open();
    else if (!shown && isVisible())
        QDialog::done(QDialog::Accepted);
}

} // namespace vellora::app
