/*
 * Answers each layout question from a LayoutGeometry built anew from the current Document and
 * Captions values, so bounds follow the settings at once, while the gutters are a kept copy that
 * changes only when calculateGutters runs.
 */
#include "model/Output.h"

namespace vellora::model {

LayoutGeometry Output::layoutGeometry() const
{
    return LayoutGeometry(m_globals.getDocumentValue(), m_globals.getCaptionsValue());
}

QRectF Output::calculateFirstPictureBoxBounds(qint64 pageNumber) const
{
    return layoutGeometry().firstPictureBoxBounds(pageNumber);
}

void Output::calculateGutters()
{
    m_gutters = layoutGeometry().gutters();
}

QRectF Output::calculateHeaderBounds(qint64 pageNumber) const
{
    return layoutGeometry().headerBounds(pageNumber);
}

QRectF Output::calculateFooterBounds(qint64 pageNumber) const
{
    return layoutGeometry().footerBounds(pageNumber);
}

QRectF Output::calculateWatermarkBounds(qint64 pageNumber) const
{
    return layoutGeometry().watermarkBounds(pageNumber, m_currentPictureBoxRect);
}

} // namespace vellora::model
