#pragma once

#include <QRectF>
#include <QVariantMap>

namespace vellora::model {

// The distances between neighbouring frames, computed in single precision.
struct Gutters
{
    // Between the frames of adjacent columns.
    float horizontal = 0.0f;
    // From the bottom of a frame to the top of the next row's frame, caption block included
    // when captions take room between rows.
    float vertical = 0.0f;
};

// Rectangles of the page layout, from the "Document" and "Captions" settings they are
// given. Page coordinates: points, origin at the page's top-left, y downward. Every
// setting is read as a single-precision number; nothing is clamped (frames that do not
// fit give negative gutters and overlap). Page numbers are 1-based.
class LayoutGeometry
{
public:
    LayoutGeometry(const QVariantMap &documentSettings, const QVariantMap &captionsSettings);

    // The left edge of the content on the page: the right margin on even pages when
    // facing pages are on, otherwise the left margin.
    float contentLeft(qint64 pageNumber) const;

    // textFrameHeight + textFrameOffset.
    float captionBlock() const;
    // The height a row gives its caption besides the picture (see captionRoom below).
    float captionRoom() const;

    // The frame of the cell at row 0, column 0.
    QRectF firstPictureBoxBounds(qint64 pageNumber) const;
    Gutters gutters() const;
    QRectF headerBounds(qint64 pageNumber) const;
    QRectF footerBounds(qint64 pageNumber) const;
    // A band centred between the top and bottom margins, or (placement 1) the given frame,
    // less a fifth of its height for the Polaroid shape.
    QRectF watermarkBounds(qint64 pageNumber, const QRectF &pictureBoxRect) const;

private:
    float contentWidth() const { return m_width - m_leftMargin - m_rightMargin; }

    float m_width, m_height;
    float m_leftMargin, m_rightMargin, m_topMargin, m_bottomMargin;
    bool m_useFacingPages;
    float m_pictureFrameWidth, m_pictureFrameHeight;
    float m_rowCount, m_columnCount;
    bool m_headersOn, m_footersOn;
    float m_headersHeight, m_footersHeight;
    float m_watermarkPlacement, m_watermarkHeight;
    float m_pictureShapeType;
    bool m_addCaptions;
    float m_positioning;
    float m_textFrameWidth, m_textFrameHeight, m_textFrameOffset;
};

// The height a row gives its caption besides the picture: the part of the caption that
// lies outside the picture, textFrameHeight + textFrameOffset when that is positive. None
// while captions are off or over the picture, and none for a caption that a negative offset
// puts inside the picture.
float captionRoom(const QVariantMap &captionsSettings);

} // namespace vellora::model
