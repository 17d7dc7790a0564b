/*
 * Covers the preview area with two large painted buttons while the documents model says the empty
 * state is not hidden. A visibility change from the model's events shows or hides the view, and an
 * event filter on the parent keeps it at the parent's size. A resize places the buttons anew, and
 * their clicks go straight to the documents model. Each button paints itself from its symbol and
 * its hovered flag.
 */
#include "app/EmptyStateView.h"

#include "model/AppDocuments.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

namespace vellora::app {

namespace {

// One blue for field, border and symbol; the alpha alone tells them apart and makes the hover
// effect.
QColor tint(double alpha)
{
    return QColor::fromRgbF(0.2f, 0.48f, 1.0f, float(alpha));
}

} // namespace

EmptyStateButton::EmptyStateButton(const QString &title, Symbol symbol, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QFont font = this->font();
    // 18 device-independent pixels: the size the layout of 210 × 90 buttons was made for.
    font.setPixelSize(18);
    font.setWeight(QFont::Medium);
    setFont(font);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
    // Gives the shadow its resting colour. It has to follow setGraphicsEffect, because setHovered
    // finds the shadow through graphicsEffect().
    setHovered(false);
}

void EmptyStateButton::setHovered(bool hovered)
{
    m_hovered = hovered;
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect()))
        shadow->setColor(QColor::fromRgbF(0, 0, 0, hovered ? 0.35f : 0.15f));
    update();
}

void EmptyStateButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Only one button is under the pointer: entering one dims the other even when its
    // leave event comes late.
    if (parentWidget()) {
        for (EmptyStateButton *sibling : parentWidget()->findChildren<EmptyStateButton *>(Qt::FindDirectChildrenOnly))
            if (sibling != this)
                sibling->setHovered(false);
    }
    setHovered(true);
}

void EmptyStateButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void EmptyStateButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1-wide border is centred on pixel centres and stays inside
    // the widget.
    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(tint(m_hovered ? 0.55 : 0.25), 1));
    painter.setBrush(tint(m_hovered ? 0.2 : 0.1));
    painter.drawRoundedRect(field, 14, 14);

    // The symbol, about 45 points high, above the title.
    const QColor ink = tint(1.0);
    const double side = 34;
    // At 210 × 90 the symbol's square runs from x 88 to 122 and from y 10 to 44.
    const QRectF symbol(width() / 2.0 - side / 2, 10, side, side);
    QPen pen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (m_symbol == Symbol::Plus) {
        painter.drawLine(QPointF(symbol.center().x(), symbol.top() + 3),
                         QPointF(symbol.center().x(), symbol.bottom() - 3));
        painter.drawLine(QPointF(symbol.left() + 3, symbol.center().y()),
                         QPointF(symbol.right() - 3, symbol.center().y()));
    } else {
        QPainterPath folder;
        // The folder's body lies 8 below the square's top and 3 above its bottom, which leaves
        // room for the tab that rises 4 above the body at the left.
        const QRectF body = symbol.adjusted(0, 8, 0, -3);
        folder.moveTo(body.left(), body.top() - 4);
        folder.lineTo(body.left() + 11, body.top() - 4);
        folder.lineTo(body.left() + 15, body.top());
        folder.lineTo(body.right(), body.top());
        folder.lineTo(body.right(), body.bottom());
        folder.lineTo(body.left(), body.bottom());
        folder.closeSubpath();
        painter.drawPath(folder);
        painter.drawLine(QPointF(body.left(), body.top() + 5), QPointF(body.right(), body.top() + 5));
    }

    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    // The title starts 4 below the symbol and ends 4 above the button's lower edge: at a height of
    // 90, from y 48 to 86.
    painter.drawText(QRectF(0, symbol.bottom() + 4, width(), height() - symbol.bottom() - 8),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

EmptyStateView::EmptyStateView(model::AppDocuments &documents, model::ModelEvents &events, QWidget *previewArea)
    : QWidget(previewArea)
    , m_documents(documents)
    , m_newButton(new EmptyStateButton(tr("New Document…"), EmptyStateButton::Symbol::Plus, this))
    , m_openButton(new EmptyStateButton(tr("Open Document…"), EmptyStateButton::Symbol::Folder, this))
{
    m_newButton->setObjectName(QStringLiteral("newDocumentButton"));
    m_openButton->setObjectName(QStringLiteral("openDocumentButton"));
    m_newButton->resize(kButtonSize);
    m_openButton->resize(kButtonSize);
    connect(m_newButton, &QAbstractButton::clicked, this, [this] { m_documents.addAppDocumentButtonAction(); });
    connect(m_openButton, &QAbstractButton::clicked, this, [this] { m_documents.openAppDocumentMenuAction(); });
    connect(&events, &model::ModelEvents::openDocumentsChanged, this, [this](model::DocumentsChanges changes) {
        if (changes.testFlag(model::DocumentsChange::Visibility))
            followDocuments();
    });
    // Qt does not resize a child along with its parent outside a layout, so the parent's resize
    // events are watched.
    if (previewArea) {
        previewArea->installEventFilter(this);
        setGeometry(previewArea->rect());
    }
    // The signal tells of later changes only; the state at construction is read here.
    followDocuments();
}

// The size is set before showing, and the view is raised so that siblings in the preview area do
// not cover it.
void EmptyStateView::followDocuments()
{
    const bool show = !m_documents.emptyStateHidden();
    if (show && parentWidget())
        setGeometry(parentWidget()->rect());
    setVisible(show);
    if (show)
        raise();
}

bool EmptyStateView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is watched, not consumed: the base result lets the parent handle it as well.
    return QWidget::eventFilter(watched, event);
}

void EmptyStateView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void EmptyStateView::layoutButtons()
{
    // The pair sits in the middle, 36 apart.
    const QPointF middle = QRectF(rect()).center();
    // Two widths of 210 and the gap of 36 make 456, so the pair starts 228 left of the middle and
    // 45, half a height, above it. In a view of 1000 × 600 the first button is at (272, 255) and
    // the second, 246 further on, ends at 728, with 272 free on both sides.
    const QPoint origin(int(std::lround(middle.x() - 228)), int(std::lround(middle.y() - 45)));
    m_newButton->move(origin);
    m_openButton->move(origin + QPoint(246, 0));
}

} // namespace vellora::app
