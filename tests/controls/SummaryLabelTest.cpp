// The summary label: a line too long for it ends in "…" where it is cut, drawn as such,
// with the whole line as its tool tip.
#include "controls/SummaryLabel.h"

#include <QHBoxLayout>
#include <QImage>
#include <gtest/gtest.h>

namespace vellora::controls {
namespace {

// The height in pixels of the ink in the label's rightmost strip `width` wide.
int inkHeightAtTheEnd(QLabel &label, int width)
{
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    const auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    int right = -1;
    for (int x = image.width() - 1; x >= 0 && right < 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (inked(x, y)) {
                right = x;
                break;
            }
    int top = image.height(), bottom = -1;
    for (int x = std::max(0, right - width + 1); x <= right; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

TEST(SummaryLabel, ALineTooLongEndsInAnEllipsisAndTheToolTipHoldsItWhole)
{
    SummaryLabel label;
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(palette);
    QFont font = label.font();
    font.setPixelSize(14);
    label.setFont(font);
    const QString whole = QStringLiteral("10.0pt, Helvetica, center");
    label.setSummary(whole);
    const int needed = label.fontMetrics().horizontalAdvance(whole);
    // About the last of the ellipsis' three dots.
    const int dot = label.fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) / 3;

    // Cut: what shows is the start of the line and "…", drawn as dots on the baseline
    // rather than a letter cut at the edge.
    label.resize(needed * 2 / 3, 24);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(label.text(), whole);
    EXPECT_EQ(label.toolTip(), whole);
    EXPECT_LE(inkHeightAtTheEnd(label, dot), 3);

    // Wide enough: the whole line, ending in its last letter.
    label.resize(needed + 20, 24);
    EXPECT_EQ(label.shownText(), whole);
    EXPECT_GT(inkHeightAtTheEnd(label, dot), 3);
}

// However long its text, the label asks its layout for no width: the window it sits in
// keeps its size, and the label shows what fits of the text in the width it is given.
TEST(SummaryLabel, ALongTextLeavesTheWindowItsWidth)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("File Names")));
    auto *label = new SummaryLabel;
    layout->addWidget(label, 1);
    window.resize(400, 40);
    window.show();
    const QString whole = QStringLiteral("Holiday in Brittany ").repeated(15);
    label->setSummary(whole);
    EXPECT_LT(window.minimumSizeHint().width(), 200);
    EXPECT_LT(window.sizeHint().width(), 400);
    EXPECT_EQ(window.width(), 400);
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width());
}

} // namespace
} // namespace vellora::controls
