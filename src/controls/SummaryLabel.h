#pragma once

#include <QLabel>

namespace vellora::controls {

// The one-line summary beside a settings group's button. It holds the whole summary as
// its text and tool tip, and shows what fits of it: a summary wider than the label ends
// in "…" rather than being cut at the edge. Main thread only.
class SummaryLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)

public:
    explicit SummaryLabel(QWidget *parent = nullptr);

    // Sets the whole summary: the text and the tool tip.
    void setSummary(const QString &text);
    // What the label shows at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};

} // namespace vellora::controls
