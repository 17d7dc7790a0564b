/*
 * Turns the "Document" and "Captions" dictionaries into page rectangles and gutters. The
 * constructor copies each value once, so later edits of the maps do not reach an existing object;
 * a missing key reads as 0 or false. The methods only calculate from those copies and can be
 * called in any order. The caption's height goes through one helper, so the first frame, the
 * vertical gutter and the free captionRoom() follow the same rule.
 */
#include "model/LayoutGeometry.h"

#include "model/SettingEnums.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"

namespace vellora::model {
namespace {

namespace doc = keys::document;
namespace cap = keys::captions;

// Coded settings are read as numbers like every other setting: only the exact code
// counts, so a stored 1.5 is neither 1 nor 2.
template <typename E>
bool isCode(float stored, E code)
{
    // Exact equality also means that a NaN matches no code, so the caller takes its other branch.
    return stored == float(toInt(code));
}

float roomOfCaption(bool on, float positioning, float height, float offset)
{
    if (!on || isCode(positioning, CaptionPositioning::Over))
        return 0.0f;
    const float block = height + offset;
    return block > 0.0f ? block : 0.0f; // a NaN takes no room either
}

} // namespace

float captionRoom(const QVariantMap &c)
{
    return roomOfCaption(c.value(cap::addCaptions).toBool(), c.value(cap::positioning).toFloat(),
                         c.value(cap::textFrameHeight).toFloat(), c.value(cap::textFrameOffset).toFloat());
}

LayoutGeometry::LayoutGeometry(const QVariantMap &d, const QVariantMap &c)
    : m_width(d.value(doc::width).toFloat())
    , m_height(d.value(doc::height).toFloat())
    , m_leftMargin(d.value(doc::leftMargin).toFloat())
    , m_rightMargin(d.value(doc::rightMargin).toFloat())
    , m_topMargin(d.value(doc::topMargin).toFloat())
    , m_bottomMargin(d.value(doc::bottomMargin).toFloat())
    , m_useFacingPages(d.value(doc::useFacingPages).toBool())
    , m_pictureFrameWidth(d.value(doc::pictureFrameWidth).toFloat())
    , m_pictureFrameHeight(d.value(doc::pictureFrameHeight).toFloat())
    , m_rowCount(d.value(doc::rowCount).toFloat())
    , m_columnCount(d.value(doc::columnCount).toFloat())
    , m_headersOn(d.value(doc::headersOn).toBool())
    , m_footersOn(d.value(doc::footersOn).toBool())
    , m_headersHeight(d.value(doc::headersHeight).toFloat())
    , m_footersHeight(d.value(doc::footersHeight).toFloat())
    , m_watermarkPlacement(d.value(doc::watermarkPlacement).toFloat())
    , m_watermarkHeight(d.value(doc::watermarkHeight).toFloat())
    , m_pictureShapeType(d.value(doc::pictureShapeType).toFloat())
    , m_addCaptions(c.value(cap::addCaptions).toBool())
    , m_positioning(c.value(cap::positioning).toFloat())
    , m_textFrameWidth(c.value(cap::textFrameWidth).toFloat())
    , m_textFrameHeight(c.value(cap::textFrameHeight).toFloat())
    , m_textFrameOffset(c.value(cap::textFrameOffset).toFloat())
{
}

float LayoutGeometry::contentLeft(qint64 pageNumber) const
{
    // With facing pages, page 2 starts at the right margin and page 3 at the left one;
    // contentWidth() subtracts both margins, so the width is the same on either side.
    return (m_useFacingPages && pageNumber % 2 == 0) ? m_rightMargin : m_leftMargin;
}

float LayoutGeometry::captionBlock() const
{
    return m_textFrameHeight + m_textFrameOffset;
}

float LayoutGeometry::captionRoom() const
{
    return roomOfCaption(m_addCaptions, m_positioning, m_textFrameHeight, m_textFrameOffset);
}

QRectF LayoutGeometry::firstPictureBoxBounds(qint64 pageNumber) const
{
    double x = contentLeft(pageNumber);
    // A caption wider than the picture pushes the frame right by half the excess: 120 over 100
    // moves it by 10.
    if (m_addCaptions && m_textFrameWidth > m_pictureFrameWidth)
        x += (m_textFrameWidth - m_pictureFrameWidth) * 0.5;
    double y = m_topMargin;
    if (m_headersOn)
        y += m_headersHeight;
    // No test of m_addCaptions is needed here, since captionRoom() is 0 while captions are off.
    if (isCode(m_positioning, CaptionPositioning::Above))
        y += captionRoom();
    return QRectF(x, y, m_pictureFrameWidth, m_pictureFrameHeight);
}

Gutters LayoutGeometry::gutters() const
{
    Gutters g;
    // Width 600, margins of 50 and three columns of 140 leave 80, shared by two gaps of 40.
    g.horizontal = m_width - m_leftMargin - m_rightMargin - m_columnCount * m_pictureFrameWidth;
    // With one column the free width stays whole; no second column uses it.
    if (m_columnCount > 1.0f)
        g.horizontal /= m_columnCount - 1.0f;

    float v = m_height - m_topMargin - m_bottomMargin;
    if (m_headersOn)
        v -= m_headersHeight;
    if (m_footersOn)
        v -= m_footersHeight;
    const float room = captionRoom();
    // Every row, the last included, sets its caption room aside before the rest is divided among
    // the gaps.
    v -= m_rowCount * (m_pictureFrameHeight + room);
    if (m_rowCount > 1.0f)
        v /= m_rowCount - 1.0f;
    // The gutter runs from frame to frame, so the caption between them is added back. With 700 of
    // free height, three rows of 200 and room 20, 700 - 660 = 40, halved to 20, plus 20 gives 40.
    v += room;
    g.vertical = v;
    return g;
}

QRectF LayoutGeometry::headerBounds(qint64 pageNumber) const
{
    return QRectF(contentLeft(pageNumber), m_topMargin, contentWidth(), m_headersHeight);
}

QRectF LayoutGeometry::footerBounds(qint64 pageNumber) const
{
    // The footer ends at the bottom margin, inside the content area, which is why gutters()
    // subtracts its height. The rectangle is returned even while footers are off.
    return QRectF(contentLeft(pageNumber), m_height - m_bottomMargin - m_footersHeight, contentWidth(),
                  m_footersHeight);
}

QRectF LayoutGeometry::watermarkBounds(qint64 pageNumber, const QRectF &pictureBoxRect) const
{
    if (isCode(m_watermarkPlacement, WatermarkPlacement::InEachFrame)) {
        QRectF box = pictureBoxRect;
        // Only the bottom edge moves up: a box 100 high becomes 80 with its top unchanged.
        if (isCode(m_pictureShapeType, PictureShapeType::Polaroid))
            box.setHeight(box.height() + box.height() / -5.0);
        return box;
    }
    // Centred between the margins; headers and footers are not taken into account.
    const double y = m_topMargin + (m_height - m_topMargin - m_bottomMargin) * 0.5 - m_watermarkHeight * 0.5;
    // For height 800, margins of 50 and a band of 100, y is 50 + 350 - 50 = 350.
    return QRectF(contentLeft(pageNumber), y, contentWidth(), m_watermarkHeight);
}

} // namespace vellora::model
