#include "controls/SummaryLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace vellora::controls {

SummaryLabel::SummaryLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The label takes the width its layout gives and never asks for its text's: a long
    // text must not widen the window it sits in.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void SummaryLabel::setSummary(const QString &text)
{
    setText(text);
    setToolTip(text);
}

void SummaryLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

QString SummaryLabel::shownText() const
{
    // Qt's elision marks a cut in "…" (U+2026).
    return fontMetrics().elidedText(text(), m_elideMode, textArea().width());
}

QRect SummaryLabel::textArea() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void SummaryLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textArea(), flags, palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace vellora::controls
