#pragma once

#include <QLabel>

namespace vellora::controls {

// A one-line text that shows what fits of itself: the summary beside a settings group's
// button, a folder's path. It holds the whole text as its text and tool tip; a text
// wider than the label loses its end (or its middle) to "…" rather than being cut at the
// edge. Its width is what its layout gives it, never its text's. Main thread only.
class SummaryLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)

public:
    explicit SummaryLabel(QWidget *parent = nullptr);

    // Sets the whole summary: the text and the tool tip.
    void setSummary(const QString &text);
    // Where a text too long for the label is cut: at its end unless told otherwise.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    // What the label shows at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;

    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace vellora::controls
