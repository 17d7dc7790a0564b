#include "app/MainWindow.h"

#include "app/DocumentButtonsBar.h"
#include "app/EmptyStateView.h"
#include "app/SplashSheet.h"
#include "app/WindowGeometry.h"
#include "controls/Appearance.h"
#include "controls/Popover.h"
#include "export/OutputExport.h"
#include "model/ModelRoot.h"
#include "model/keys/PreferencesKeys.h"
#include "workspace/PictureListPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora::app {

namespace pref = model::keys::preferences;

namespace {

// The right pane's width where its panels need less.
constexpr int kNarrowestRightPane = 300;

QFrame *placeholder(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

// A tab of the right pane: as wide as its controls need at the font in use, and scrolled
// where the screen is too short for them, so that they neither overlap nor push the
// window off the screen.
class PaneScrollArea final : public QScrollArea
{
public:
    PaneScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false); // the pane shows through, as without scrolling
        setWidget(content);
        content->installEventFilter(this);
    }

    QSize minimumSizeHint() const override
    {
        return {contentWidth(widget()->minimumSizeHint()), QScrollArea::minimumSizeHint().height()};
    }
    QSize sizeHint() const override { return {contentWidth(widget()->sizeHint()), QScrollArea::sizeHint().height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content's needs change with what it shows: the pane follows them.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // Room for the content and the scroll bar it may need.
    int contentWidth(QSize content) const
    {
        return content.width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    }
};

// A box filled with a colour of its own. The fill is painted rather than put in the
// box's palette, so the controls on it keep the palette's colours (a style draws their
// rims from the window colour they inherit).
class FilledBox final : public QFrame, public controls::Surface
{
public:
    FilledBox(const QString &name, QWidget *parent) : QFrame(parent)
    {
        setObjectName(name);
        setFrameShape(QFrame::NoFrame);
    }
    void setFill(const QColor &fill)
    {
        m_fill = fill;
        update();
    }
    QColor surfaceColor() const override { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_fill.alpha() > 0) {
            QPainter painter(this);
            painter.fillRect(rect(), m_fill);
        }
        QFrame::paintEvent(event);
    }

private:
    QColor m_fill = Qt::transparent;
};

void fillBox(QFrame *box, const QColor &color)
{
    static_cast<FilledBox *>(box)->setFill(color);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Vellora Pro"));
    resize(kMinimumWindowSize);
    // Sees the dialogs shown over the window, to keep them on the screen.
    if (qApp)
        qApp->installEventFilter(this);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *topBar = new QWidget(central);
    auto *topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(6, 4, 6, 4);
    m_leftSidebarButton = new QToolButton(topBar);
    m_leftSidebarButton->setObjectName(QStringLiteral("leftSidebarButton"));
    m_leftSidebarButton->setCheckable(true);
    m_leftSidebarButton->setChecked(true);
    m_leftSidebarButton->setAutoRaise(true);
    m_leftSidebarButton->setArrowType(Qt::LeftArrow);
    m_leftSidebarButton->setToolTip(tr("Picture List"));
    connect(m_leftSidebarButton, &QToolButton::clicked, this, &MainWindow::leftSidebarButtonAction);
    topRow->addWidget(m_leftSidebarButton);
    m_documentButtons = new DocumentButtonsBar(topBar);
    topRow->addWidget(m_documentButtons, 1);
    column->addWidget(topBar);

    m_divider = new FilledBox(QStringLiteral("appDocumentsHorLineDivider"), central);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setChildrenCollapsible(false);
    m_leftPane = placeholder(QStringLiteral("pictureListPane"), m_splitter);
    auto *leftLayout = new QVBoxLayout(m_leftPane);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_pictureList = placeholder(QStringLiteral("pictureListPlaceholder"), m_leftPane);
    leftLayout->addWidget(m_pictureList);
    // No narrower than this, nor than the list's controls need at the font in use.
    leftLayout->addSpacerItem(new QSpacerItem(workspace::PictureListPanel::kNarrowestWidth, 0, QSizePolicy::Fixed));

    m_centre = new QWidget(m_splitter);
    m_centre->setObjectName(QStringLiteral("centreArea"));
    auto *centreLayout = new QVBoxLayout(m_centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = placeholder(QStringLiteral("previewPlaceholder"), m_centre);
    centreLayout->addWidget(m_preview);

    m_rightPane = new QWidget(m_splitter);
    m_rightPane->setObjectName(QStringLiteral("rightPane"));
    auto *rightColumn = new QVBoxLayout(m_rightPane);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    // No narrower than this, nor than the panels' controls need at the font in use.
    rightColumn->addSpacerItem(new QSpacerItem(kNarrowestRightPane, 0, QSizePolicy::Fixed));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(6, 4, 6, 4);
    m_generalSettingsButton = new QToolButton(m_rightPane);
    m_generalSettingsButton->setObjectName(QStringLiteral("generalSettingsButton"));
    m_generalSettingsButton->setText(tr("Layout"));
    m_generalSettingsButton->setAutoRaise(true);
    m_flowImagesButton = new QToolButton(m_rightPane);
    m_flowImagesButton->setObjectName(QStringLiteral("flowImagesButton"));
    m_flowImagesButton->setText(tr("Captions"));
    m_flowImagesButton->setAutoRaise(true);
    tabRow->addStretch(1);
    tabRow->addWidget(m_generalSettingsButton);
    tabRow->addWidget(m_flowImagesButton);
    tabRow->addStretch(1);
    rightColumn->addLayout(tabRow);
    m_rightTabs = new QStackedWidget(m_rightPane);
    m_rightTabs->setObjectName(QStringLiteral("rightSidebarTabView"));
    m_generalSettingsBackground = new FilledBox(QStringLiteral("generalSettingsBackground"), m_rightTabs);
    m_flowImagesBackground = new FilledBox(QStringLiteral("flowImagesBackground"), m_rightTabs);
    m_rightTabs->addWidget(new PaneScrollArea(m_generalSettingsBackground, m_rightTabs));
    m_rightTabs->addWidget(new PaneScrollArea(m_flowImagesBackground, m_rightTabs));
    rightColumn->addWidget(m_rightTabs, 1);
    connect(m_generalSettingsButton, &QToolButton::clicked, this, &MainWindow::generalSettingsButtonAction);
    connect(m_flowImagesButton, &QToolButton::clicked, this, &MainWindow::flowImagesButtonAction);

    m_splitter->addWidget(m_leftPane);
    m_splitter->addWidget(m_centre);
    m_splitter->addWidget(m_rightPane);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    column->addWidget(m_splitter, 1);
    setCentralWidget(central);

    flowImagesButtonAction();
    controls::Appearance::follow(this, [this](bool dark) { applyAppearance(dark); });
}

MainWindow::~MainWindow() = default;

void MainWindow::loadWindowControlsAtStartup(model::ModelRoot &model, exporting::OutputExport &run)
{
    m_model = &model;
    m_run = &run;

    model::AppDocuments &documents = model.appDocuments();
    connect(&model.globals().events(), &model::ModelEvents::openDocumentsChanged, this,
            &MainWindow::showDocumentsState);
    // The buttons change the current document, which an export under way must keep.
    const auto outputRuns = [this] { return m_run && m_run->isOutputInProgress(); };
    connect(m_documentButtons, &DocumentButtonsBar::documentChosen, this, [&documents, outputRuns](int index) {
        if (!outputRuns())
            documents.appDocumentSelectionAction(index);
        else
            documents.updateAllDocumentButtons();
    });
    connect(m_documentButtons, &DocumentButtonsBar::closeRequested, this, [&documents, outputRuns](int index) {
        if (!outputRuns())
            documents.closeAppDocumentButtonAction(index);
    });
    connect(m_documentButtons, &DocumentButtonsBar::addRequested, this, [&documents, outputRuns] {
        if (!outputRuns())
            documents.addAppDocumentButtonAction();
    });
    // Both follow the open documents by themselves.
    setEmptyStateWidget(new EmptyStateView(documents, model.globals().events(), m_centre));
    new SplashSheet(documents, model.preferences(), model.globals().events(), this);

    // The stored size, on the screen the window will show on.
    QVariantMap &preferences = model.globals().getPreferencesValue();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const bool fresh = preferences.value(pref::isFreshInstall, true).toBool();
    const QSize stored(preferences.value(pref::windowWidth).toInt(), preferences.value(pref::windowHeight).toInt());
    setMinimumSize(minimumWindowSize(available));
    resize(initialWindowSize(stored, fresh, available));
    if (available.isValid())
        move(available.center() - QPoint(width() / 2, height() / 2));
    if (fresh)
        preferences.insert(pref::isFreshInstall, QVariant(false));
    m_sizeRestored = true;
    recordWindowSize();

    flowImagesButtonAction();
    showDocumentsState();
}

void MainWindow::showDocumentsState()
{
    if (!m_model)
        return;
    const model::AppDocuments &documents = m_model->appDocuments();
    m_documentButtons->showState(documents.documentButtonsState());

    // Without a document the settings and their tab buttons have nothing to show.
    const bool hide = documents.documentControlsHidden();
    m_generalSettingsButton->setHidden(hide);
    m_flowImagesButton->setHidden(hide);
    m_rightTabs->setHidden(hide);
    if (m_outputSettings)
        m_outputSettings->setHidden(hide);
    // Nor has the preview: the empty state stands alone instead of over the last page shown.
    if (m_preview)
        m_preview->setHidden(hide);
    // A settings popover, open or detached into a window of its own, would go on showing the
    // closed document's values and take edits that reach nothing.
    if (hide) {
        for (QWidget *area : std::initializer_list<QWidget *>{m_rightTabs, m_outputSettings}) {
            if (!area)
                continue;
            const QList<controls::Popover *> popovers = area->findChildren<controls::Popover *>();
            for (controls::Popover *popover : popovers)
                popover->close();
        }
    }

    setWindowTitle(documents.atLeastOneDocumentIsOpen()
                       ? tr("%1[*] — Vellora Pro").arg(documents.currentAppDocumentName())
                       : tr("Vellora Pro"));
    setWindowModified(documents.documentEdited());
}

bool MainWindow::emptyStateShown() const
{
    return m_emptyState && !m_emptyState->isHidden();
}

void MainWindow::setPreviewWidget(QWidget *preview)
{
    delete m_centre->layout()->replaceWidget(m_preview, preview);
    m_preview->deleteLater();
    m_preview = preview;
    // The empty state stays over the preview.
    if (m_emptyState)
        m_emptyState->raise();
    showDocumentsState();
}

void MainWindow::setEmptyStateWidget(QWidget *emptyState)
{
    m_emptyState = emptyState;
    m_emptyState->raise();
}

void MainWindow::setPictureListWidget(QWidget *pictureList)
{
    delete m_leftPane->layout()->replaceWidget(m_pictureList, pictureList);
    m_pictureList->deleteLater();
    m_pictureList = pictureList;
}

void MainWindow::setInspectorWidget(QWidget *inspector)
{
    auto *layout = new QVBoxLayout(m_flowImagesBackground);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inspector);
}

void MainWindow::setCaptionSettingsWidget(QWidget *captionSettings)
{
    auto *layout = qobject_cast<QVBoxLayout *>(m_flowImagesBackground->layout());
    if (!layout) {
        layout = new QVBoxLayout(m_flowImagesBackground);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(captionSettings);
}

void MainWindow::setGeneralSettingsWidget(QWidget *generalSettings)
{
    auto *layout = new QVBoxLayout(m_generalSettingsBackground);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generalSettings);
}

void MainWindow::setOutputSettingsWidget(QWidget *outputSettings)
{
    m_outputSettings = outputSettings;
    m_rightPane->layout()->addWidget(outputSettings);
    showDocumentsState();
}

void MainWindow::generalSettingsButtonAction()
{
    m_rightTabs->setCurrentIndex(0);
    tintTabTitles();
}

void MainWindow::flowImagesButtonAction()
{
    m_rightTabs->setCurrentIndex(1);
    tintTabTitles();
}

void MainWindow::tintTabTitles()
{
    // The shown tab's title in the button colour, the other one's faint.
    const bool layoutShown = m_rightTabs->currentIndex() == 0;
    const QColor faint = QApplication::palette(m_flowImagesButton).color(QPalette::PlaceholderText);
    controls::Appearance::setRoleColor(m_generalSettingsButton, QPalette::ButtonText,
                                       layoutShown ? controls::Appearance::colorForButton() : faint);
    controls::Appearance::setRoleColor(m_flowImagesButton, QPalette::ButtonText,
                                       layoutShown ? faint : controls::Appearance::colorForButton());
}

void MainWindow::leftSidebarButtonAction()
{
    m_leftSidebarShown = !m_leftSidebarShown;
    m_leftSidebarButton->setChecked(m_leftSidebarShown);
    m_leftSidebarButton->setArrowType(m_leftSidebarShown ? Qt::LeftArrow : Qt::RightArrow);
    m_leftPane->setVisible(m_leftSidebarShown);
}

QColor MainWindow::colorFromHexString(const QString &hex, double alpha)
{
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!form.match(hex).hasMatch())
        return QColor(0, 0, 0, qRound(alpha * 255));
    QColor color(hex);
    color.setAlphaF(float(alpha));
    return color;
}

void MainWindow::applyAppearance(bool dark)
{
    if (dark) {
        fillBox(m_generalSettingsBackground, colorFromHexString(QStringLiteral("#000000"), 0.5));
        fillBox(m_flowImagesBackground, colorFromHexString(QStringLiteral("#000000"), 0.5));
        fillBox(m_divider, palette().color(QPalette::Active, QPalette::Mid));
    } else {
        fillBox(m_generalSettingsBackground, QColor::fromRgbF(0.95f, 0.95f, 0.96f));
        fillBox(m_flowImagesBackground, Qt::transparent);
        fillBox(m_divider, QColor(Qt::lightGray));
    }
    tintTabTitles();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeGate && !m_closeGate()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::recordWindowSize()
{
    if (!m_model || !m_sizeRestored || !recordsWindowSize(windowState()))
        return;
    // Straight into the store: a new size is no change to the document.
    QVariantMap &preferences = m_model->globals().getPreferencesValue();
    preferences.insert(pref::windowWidth, QVariant(width()));
    preferences.insert(pref::windowHeight, QVariant(height()));
}

namespace {

// What the window manager adds around the window; none before it has framed it.
QMargins frameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect availableArea(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Places the window so that all of it shows; its frame is taken as `frame` when the
// window manager has not framed it yet.
void keepOnScreen(QWidget &window, QMargins frame, const QRect &available)
{
    if (!available.isValid() || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    if (const QMargins own = frameMargins(window); !own.isNull())
        frame = own;
    const QRect client = window.geometry();
    const QRect fitted = fittedClientGeometry(client, frame, available);
    if (fitted.size() != client.size())
        window.resize(fitted.size());
    if (fitted.topLeft() != client.topLeft())
        window.move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace

void MainWindow::fitToScreen()
{
    const QRect available = availableArea(*this);
    if (!available.isValid())
        return;
    const QMargins frame = frameMargins(*this);
    setMinimumSize(minimumWindowSize(available.marginsRemoved(frame)));
    keepOnScreen(*this, frame, available);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The window manager frames the window a moment after it shows; the frame's size is
    // known only then.
    m_fitting.setRemainingTime(2000);
    fitToScreen();
    for (int delay : {100, 400, 1000})
        QTimer::singleShot(delay, this, [this] {
            if (!m_fitting.hasExpired())
                fitToScreen();
        });
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_shownOnce && !m_fitting.hasExpired())
        fitToScreen();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    recordWindowSize();
    if (m_shownOnce && !m_fitting.hasExpired())
        fitToScreen();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow() && dialog->parentWidget() && dialog->parentWidget()->window() == this) {
            // Once the dialog has taken its own place over the window.
            QMetaObject::invokeMethod(
                this,
                [this, shown = QPointer<QDialog>(dialog)] {
                    if (shown && shown->isVisible())
                        keepOnScreen(*shown, frameMargins(*this), availableArea(*this));
                },
                Qt::QueuedConnection);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        recordWindowSize();
}

} // namespace vellora::app
