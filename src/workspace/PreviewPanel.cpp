/*
 * Shows one preview page in a scroll area and keeps its layout, zoom buttons and overlay in step
 * with the Preview controller. Controller signals and viewport events lead to applyZoom(), which
 * turns the zoom factor and the fitted base size into the geometry of backdrop, page view and
 * scroll bars. The page view then asks Preview for an image of its visible part and keeps that
 * image for later paints, with the selection overlay drawn on top. One flag decides whether a
 * resize fits the page afresh; any press, key or wheel turn in the program clears it, and a fit
 * sets it again.
 */
#include "workspace/PreviewPanel.h"

#include "controls/Appearance.h"
#include "workspace/EmbedPlacement.h"
#include "workspace/PageShadow.h"
#include "workspace/PreviewInput.h"
#include "workspace/PreviewZoom.h"
#include "workspace/SelectionOverlay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>

namespace vellora::workspace {

namespace {

// Draws the resource at 16 and 32 pixels, so that Qt can pick the nearer size for a button. An SVG
// that does not load gives a null icon, and the button then shows no picture.
QIcon svgIcon(const QString &name)
{
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // Painting must end before the pixmap is copied into the icon and goes out of scope.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QToolButton *toolButton(QWidget *parent, const QString &icon, const QString &toolTip, bool checkable = false)
{
    auto *button = new QToolButton(parent);
    button->setIcon(svgIcon(icon));
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Tells of the user's presses, keys and wheel turns anywhere in the program.
class UserActionWatch final : public QObject
{
public:
    explicit UserActionWatch(std::function<void()> acted) : m_acted(std::move(acted))
    {
        // A filter on the application object sees an event before the widget it is meant for, so
        // the callback has run by the time a button or the viewport reacts.
        qApp->installEventFilter(this);
    }

protected:
    // Only watches: the base class returns false, so each event goes on to its receiver. One press
    // can pass here more than once, as the window and then its widgets receive it, so the callback
    // must be harmless when repeated.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            m_acted();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_acted;
};

// The page itself: draws the part of it that shows, at the screen's pixels, and keeps
// that image until the page changes or another part comes into view.
class PreviewPageView final : public QWidget
{
public:
    PreviewPageView(Preview &preview, QWidget *parent) : QWidget(parent), m_preview(preview)
    {
        // Qt does not clear the background for this widget, so paintEvent() has to cover every
        // pixel of the exposed area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Marks the image as out of date but keeps it, so it can still be shown scaled while a
    // deferred update is pending. clear() drops it altogether.
    void invalidate()
    {
        m_current = false;
        update();
    }
    void clear()
    {
        m_image = {};
        m_current = false;
        update();
    }
    // Drawn over the page image on every paint; the image itself is kept.
    void setOverlayPainter(std::function<void(QPainter &)> painter) { m_overlayPainter = std::move(painter); }

protected:
    // Takes one of three ways: the old image scaled while a zoom update is pending, a new render
    // when the kept image no longer serves, or the kept image as it is. The overlay comes last in
    // each case, so it lies above the page.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Only the part not clipped by the scroll area is rendered, so a strongly zoomed page
        // costs no more than about a viewport of pixels.
        const QRect visible = visibleRegion().boundingRect().intersected(rect());
        // The image remembers the view size it was rendered for; a different size means that its
        // scale no longer fits.
        const bool sameSize = m_image.pageViewSize == QSizeF(size());
        // An image made for a view 400 wide, now shown 500 wide, gets s = 1.25: a part that began
        // at x 100 and was 200 wide is drawn at x 125, 250 wide. The white fill comes first
        // because the scaled part may not reach areas that have just come into view.
        if (!m_image.isNull() && !sameSize && m_preview.previewUpdateScheduled()) {
            // A zoom step: the last image scaled until the deferred refresh draws anew.
            const double s = width() / m_image.pageViewSize.width();
            painter.fillRect(event->rect(), Qt::white);
            painter.drawImage(QRectF(QPointF(m_image.visible.topLeft()) * s, QSizeF(m_image.visible.size()) * s),
                              m_image.image);
            paintOverlay(painter);
            return;
        }
        // Scrolling within the part already rendered reuses the image; a changed page, another
        // view size or a visible area reaching outside the image calls for a new one.
        if (!visible.isEmpty() && (!m_current || !sameSize || !m_image.visible.contains(visible))) {
            m_image = m_preview.render(QSizeF(size()), visible, devicePixelRatioF());
            m_current = true;
        }
        // White only where the page image leaves a gap: it is opaque, and covers the
        // visible part.
        const QRegion gap =
            m_image.isNull() ? QRegion(event->rect()) : QRegion(event->rect()).subtracted(QRegion(m_image.visible));
        for (const QRect &part : gap)
            painter.fillRect(part, Qt::white);
        if (!m_image.isNull())
            painter.drawImage(m_image.visible.topLeft(), m_image.image);
        paintOverlay(painter);
    }

private:
    void paintOverlay(QPainter &painter)
    {
        if (m_overlayPainter)
            m_overlayPainter(painter);
    }

    Preview &m_preview;
    std::function<void(QPainter &)> m_overlayPainter;
    PreviewImage m_image;
    // False once the page content has changed, even if the image still matches in size and
    // position.
    bool m_current = false;
};

// What the scroll area scrolls: the backdrop around the page, on which the page casts
// its shadow. It paints the backdrop's colour itself rather than letting a parent's
// palette show through: some platform themes give every widget a palette of its own
// when the desktop's colours change. The page widget is drawn over the shadow's inner
// part.
class PreviewBackdrop final : public QWidget
{
public:
    explicit PreviewBackdrop(QWidget *parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    // The page stays owned by its parent widget; only the pointer is kept here, for its geometry
    // and hidden state.
    void setPage(QWidget *page) { m_page = page; }
    void setDark(bool dark)
    {
        m_dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), previewBackdropColor(m_dark));
        if (!m_page || m_page->isHidden())
            return;
        const QRectF page(m_page->geometry());
        const double reach = PageShadow::reach(m_dark);
        // A repaint that touches neither the page nor its shadow stops at the plain fill. With a
        // reach of 20, a page starting at x 100 counts from x 80; the rounding goes outwards, so
        // no edge pixel is missed.
        if (!event->rect().intersects(page.adjusted(-reach, -reach, reach, reach).toAlignedRect()))
            return;
        m_shadow.paint(painter, page, m_dark, devicePixelRatioF());
    }

private:
    QWidget *m_page = nullptr;
    PageShadow m_shadow;
    bool m_dark = false;
};

// Builds the widgets first, then connects them, and last reads the controller's present state,
// since the signals tell only of later changes.
PreviewPanel::PreviewPanel(model::ModelRoot &model, render::ImageCache &cache, QWidget *parent)
    : QWidget(parent), m_model(model), m_preview(model, cache)
{
    m_previousButton = toolButton(this, QStringLiteral("page-previous"), tr("Previous Page"));
    m_nextButton = toolButton(this, QStringLiteral("page-next"), tr("Next Page"));
    m_pageCountLabel = new QLabel(this);
    m_guidesButton = toolButton(this, QStringLiteral("toggle-guides"), tr("Show Guides and Markers"), true);
    m_imagesButton = toolButton(this, QStringLiteral("toggle-images"), tr("Show Image Previews"), true);
    m_linksButton = toolButton(this, QStringLiteral("toggle-links"), tr("Show Auto-Flow Links"), true);
    m_zoomOutButton = toolButton(this, QStringLiteral("zoom-out"), tr("Zoom Out"));
    m_zoomInButton = toolButton(this, QStringLiteral("zoom-in"), tr("Zoom In"));
    m_fitButton = toolButton(this, QStringLiteral("zoom-fit"), tr("Fit Page"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(m_previousButton);
    bar->addWidget(m_nextButton);
    bar->addWidget(m_pageCountLabel);
    bar->addStretch(1);
    bar->addWidget(m_guidesButton);
    bar->addWidget(m_imagesButton);
    bar->addWidget(m_linksButton);
    bar->addSpacing(12);
    bar->addWidget(m_zoomOutButton);
    bar->addWidget(m_zoomInButton);
    bar->addWidget(m_fitButton);

    m_scrollArea = new QScrollArea(this);
    // The scroll area must not size the backdrop itself: applyZoom() sets its size from the zoom.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_container = new PreviewBackdrop;
    m_pageView = new PreviewPageView(m_preview, m_container);
    m_container->setPage(m_pageView);
    m_scrollArea->setWidget(m_container);
    // The backdrop covers the viewport and paints its own colour.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches this property on, so it has to be switched off after that
    // call.
    m_container->setAutoFillBackground(false);
    // applyAppearance() reaches for the backdrop, which therefore has to exist before the
    // appearance is followed.
    controls::Appearance::follow(this, [this](bool dark) { applyAppearance(dark); });
    // The viewport's resize and wheel events arrive in eventFilter(), ahead of the scroll area's
    // own handling.
    m_scrollArea->viewport()->installEventFilter(this);
    // The user's press, key or wheel, anywhere in the program, before it takes effect.
    if (qApp)
        m_userActionWatch = std::make_unique<UserActionWatch>([this] { m_followFit = false; });

    m_notice = new QLabel(tr("Several pages are selected."), this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_scrollArea);
    m_stack->addWidget(m_notice);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_stack, 1);

    m_zoomIn = new QAction(tr("Zoom In"), this);
    m_zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    m_zoomOut = new QAction(tr("Zoom Out"), this);
    m_zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    m_fit = new QAction(tr("Fit Page"), this);
    m_fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // An action's shortcut works only once the action belongs to a widget; added to the panel, it
    // acts throughout the panel's window.
    for (QAction *action : {m_zoomIn, m_zoomOut, m_fit}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(m_zoomIn, &QAction::triggered, this, &PreviewPanel::zoomIn);
    connect(m_zoomOut, &QAction::triggered, this, &PreviewPanel::zoomOut);
    connect(m_fit, &QAction::triggered, this, &PreviewPanel::fitToWindow);
    connect(m_zoomInButton, &QToolButton::clicked, this, &PreviewPanel::zoomIn);
    connect(m_zoomOutButton, &QToolButton::clicked, this, &PreviewPanel::zoomOut);
    connect(m_fitButton, &QToolButton::clicked, this, &PreviewPanel::fitToWindow);
    connect(m_previousButton, &QToolButton::clicked, &m_preview, &Preview::previousPage);
    connect(m_nextButton, &QToolButton::clicked, &m_preview, &Preview::nextPage);
    connect(m_guidesButton, &QToolButton::clicked, &m_preview, &Preview::toggleGuides);
    connect(m_imagesButton, &QToolButton::clicked, &m_preview, &Preview::toggleImages);
    connect(m_linksButton, &QToolButton::clicked, &m_preview, &Preview::toggleLinks);

    connect(&m_preview, &Preview::pageChanged, this, &PreviewPanel::showNoticeOrPage);
    connect(&m_preview, &Preview::multiplePagesSelectedChanged, this, &PreviewPanel::showNoticeOrPage);
    connect(&m_preview, &Preview::pageSizeChanged, this, &PreviewPanel::afterPageSizeChanged);
    connect(&m_preview, &Preview::fitRequested, this, &PreviewPanel::fitToWindow);
    connect(&m_preview, &Preview::pageCountTextChanged, m_pageCountLabel, &QLabel::setText);
    connect(&m_preview, &Preview::togglesChanged, this, &PreviewPanel::updateToggles);

    m_pageCountLabel->setText(m_preview.pageCountText());
    updateToggles();
    updateZoomButtons();
    showNoticeOrPage();
}

PreviewPanel::~PreviewPanel()
{
    // The input filters the page view's events: it goes before the widgets.
    m_input.reset();
}

QWidget *PreviewPanel::pageView() const
{
    return m_pageView;
}

// The order matters: the placement is given the overlay, and the input is given both. The members
// are declared in the same order, so they are destroyed the other way round, users first.
void PreviewPanel::setFrameSelection(FrameSelection &selection)
{
    m_overlay = std::make_unique<SelectionOverlay>(m_model, selection);
    m_placement = std::make_unique<EmbedPlacement>(m_model, selection, *m_overlay);
    m_input = std::make_unique<PreviewInput>(m_model, m_preview, selection, *m_overlay, *m_placement, *m_pageView,
                                             *m_scrollArea);
    // A changed selection only repaints the view; the page image is kept and not rendered again.
    connect(m_overlay.get(), &SelectionOverlay::changed, m_pageView, qOverload<>(&QWidget::update));
    // Set last, because the painter uses both the overlay and the input.
    m_pageView->setOverlayPainter([this](QPainter &painter) {
        if (!m_preview.hasPage())
            return;
        const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        // The overlay takes the page counted from zero, so page 1 is passed as 0.
        m_overlay->paint(painter, m_preview.previewPageNumber() - 1, m_input->mapping(), m_preview.zoomFactor(),
                         accent);
        m_input->paintOverPage(painter, accent);
    });
}

// Scales by the view's width over the page's width: on a page 600 points wide shown 900 wide, the
// point (100, 200) lands at (150, 300). The page's own origin also maps to a null point, so that
// result alone does not tell that there is no page.
QPointF PreviewPanel::mapFromPage(const QPointF &pagePoint) const
{
    const QSizeF page = const_cast<Preview &>(m_preview).pageSize();
    if (page.isEmpty() || m_pageView->width() <= 0)
        return {};
    const double s = m_pageView->width() / page.width();
    return pagePoint * s;
}

QColor previewBackdropColor(bool dark)
{
    return dark ? QColor::fromRgbF(0.18f, 0.20f, 0.23f) : QColor::fromRgbF(0.87f, 0.89f, 0.92f);
}

void PreviewPanel::applyAppearance(bool dark)
{
    m_container->setDark(dark);
}

// setChecked() does not emit clicked(), the signal the toggles are connected to, so this cannot
// set off another toggle.
void PreviewPanel::updateToggles()
{
    m_guidesButton->setChecked(m_preview.guidesShown());
    m_imagesButton->setChecked(m_preview.imagesShown());
    m_linksButton->setChecked(m_preview.linksShown());
}

// Buttons and actions get the same state, so a shortcut is unavailable exactly when its button is.
void PreviewPanel::updateZoomButtons()
{
    // Without a page shown there is nothing to zoom; fit stays as the window decides.
    const double factor = m_preview.zoomFactor();
    const bool page = m_preview.hasPage();
    m_zoomInButton->setEnabled(page && canZoomIn(factor));
    m_zoomOutButton->setEnabled(page && canZoomOut(factor));
    m_zoomIn->setEnabled(page && canZoomIn(factor));
    m_zoomOut->setEnabled(page && canZoomOut(factor));
    m_fitButton->setEnabled(true);
}

void PreviewPanel::showNoticeOrPage()
{
    const bool notice = m_preview.multiplePagesSelected();
    m_stack->setCurrentWidget(notice ? static_cast<QWidget *>(m_notice) : m_scrollArea);
    m_pageView->setVisible(m_preview.hasPage());
    m_container->update();
    // The first page to appear has no fitted size yet, and applyZoom() works it out. Later pages
    // keep the layout until their size differs.
    if (m_preview.hasPage() && m_baseFitSize.isEmpty())
        applyZoom(false);
    updateZoomButtons();
    m_pageView->invalidate();
}

void PreviewPanel::afterPageSizeChanged()
{
    // Another page size: the factor stays, the fitted size follows the new proportions.
    recalculateBaseFitSize();
    applyZoom(false);
}

// An empty result leaves the last fitted size in place, so a moment without a usable viewport or
// page size does not lose the layout.
void PreviewPanel::recalculateBaseFitSize()
{
    const QSizeF fit = previewBaseFitSize(m_preview.pageSize(), QSizeF(m_scrollArea->viewport()->size()));
    if (!fit.isEmpty())
        m_baseFitSize = fit;
}

// Works out the new geometry from the current scroll position and page rectangle, then applies it
// from the outside in: backdrop, page, scroll bars. Does nothing without a page or a fitted size.
void PreviewPanel::applyZoom(bool keepCentre)
{
    if (!m_preview.hasPage())
        return;
    if (m_baseFitSize.isEmpty())
        recalculateBaseFitSize();
    if (m_baseFitSize.isEmpty())
        return;
    QScrollBar *h = m_scrollArea->horizontalScrollBar();
    QScrollBar *v = m_scrollArea->verticalScrollBar();
    // The visible area in the backdrop's coordinates, read before anything is resized, since the
    // layout needs the old position to keep the centre.
    const QRectF visible(QPointF(h->value(), v->value()), QSizeF(m_scrollArea->viewport()->size()));
    const PreviewZoomLayout zoomed =
        layoutPreviewZoom(m_preview.zoomFactor(), m_baseFitSize, visible, QRectF(m_pageView->geometry()), keepCentre);
    // The layout returns the factor it used, and storing it keeps the controller in agreement with
    // what is shown.
    m_preview.setZoomFactor(zoomed.factor);
    // Rounded up so that the backdrop never falls short of the layout: a width of 300.4 gives 301,
    // while the page itself is rounded to the nearest pixel.
    m_container->resize(int(std::ceil(zoomed.containerSize.width())), int(std::ceil(zoomed.containerSize.height())));
    m_pageView->setGeometry(int(zoomed.pageOrigin.x()), int(zoomed.pageOrigin.y()),
                            int(std::lround(zoomed.pageSize.width())), int(std::lround(zoomed.pageSize.height())));
    // A scroll bar clamps its value to its range, so the position is set only after the backdrop
    // has its new size.
    h->setValue(int(std::lround(zoomed.scrollPosition.x())));
    v->setValue(int(std::lround(zoomed.scrollPosition.y())));
    // The shadow reaches beyond the page: where it was before is drawn again too.
    m_container->update();
    updateZoomButtons();
}

// The new factor is stored first, because applyZoom() reads it from the controller. The flag is
// cleared here as well, for calls that no user event came before.
void PreviewPanel::zoomIn()
{
    m_followFit = false;
    m_preview.setZoomFactor(zoomedIn(m_preview.zoomFactor()));
    applyZoom(true);
    // Painting waits for the event loop, so by then the update is scheduled and the page view
    // scales its old image instead of rendering at each step.
    m_preview.schedulePreviewUpdateOnIdle();
}

void PreviewPanel::zoomOut()
{
    m_followFit = false;
    m_preview.setZoomFactor(zoomedOut(m_preview.zoomFactor()));
    applyZoom(true);
    m_preview.schedulePreviewUpdateOnIdle();
}

// Factor 1.0 means the fitted base size, so that size is measured anew first. A press on the fit
// button clears the flag through the watch, and the click that follows sets it again here.
void PreviewPanel::fitToWindow()
{
    m_followFit = true;
    recalculateBaseFitSize();
    m_preview.setZoomFactor(1.0);
    applyZoom(false);
    m_preview.schedulePreviewUpdateOnIdle();
}

void PreviewPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The viewport may have had no final size while the panel was hidden, so a page still
    // following the fit is measured again.
    if (m_followFit) {
        recalculateBaseFitSize();
        applyZoom(false);
    }
}

bool PreviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollArea->viewport()) {
        // Without the flag the base size stays, so the page keeps its size and is only laid out
        // anew in the changed viewport.
        if (event->type() == QEvent::Resize) {
            if (m_followFit)
                recalculateBaseFitSize();
            applyZoom(false);
        } else if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Ctrl with the wheel zooms one step per event, whatever the size of the turn. The
            // event is consumed even for a zero vertical delta, so the page never scrolls while
            // zooming.
            if (wheel->modifiers() & Qt::ControlModifier) {
                const int delta = wheel->angleDelta().y();
                if (delta > 0)
                    zoomIn();
                else if (delta < 0)
                    zoomOut();
                return true;
            }
            // Above factor 1.0 the event falls through to the scroll area, which scrolls as usual.
            // Up to 1.0 it is consumed, whether or not it turns a page.
            if (m_preview.zoomFactor() <= 1.0) {
                // Fitted or smaller, the page has nothing to scroll: the wheel turns pages.
                const WheelTurn turn = m_wheel.feed(*wheel);
                if (m_preview.hasPage()) {
                    if (turn == WheelTurn::Previous)
                        m_preview.previousPage();
                    else if (turn == WheelTurn::Next)
                        m_preview.nextPage();
                }
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora::workspace
