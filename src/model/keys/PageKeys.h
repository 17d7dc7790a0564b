#pragma once

#include <QString>

// Keys of one cell of a page (a page item), and of one entry of the item selection.
// The page's own keys are in PageInfoKeys.h.
namespace vellora::model::keys::pageItem {

// A page holds its cells under this prefix followed by "<row>-<column>" (0-based).
inline const QString cellKeyPrefix = QStringLiteral("pageKey_Item_");

inline const QString itemType = QStringLiteral("pageItemKey_itemType");
inline const QString horizontalSpan = QStringLiteral("pageItemKey_horizontalSpan");
inline const QString verticalSpan = QStringLiteral("pageItemKey_verticalSpan");
inline const QString pictureFilePath = QStringLiteral("pageItemKey_pictureFilePath");
inline const QString pictureIndex = QStringLiteral("pageItemKey_pictureIndex");
inline const QString imageSequence = QStringLiteral("pageItemKey_imageSequence");
inline const QString captionText = QStringLiteral("pageItemKey_captionText");
inline const QString captionType = QStringLiteral("pageItemKey_captionType");
inline const QString pictureBoxRect = QStringLiteral("pageItemKey_pictureBoxRect");
inline const QString imageCustomOffsetX = QStringLiteral("pageItemKey_imageCustomOffsetX");
inline const QString imageCustomOffsetY = QStringLiteral("pageItemKey_imageCustomOffsetY");
inline const QString imageCustomAngle = QStringLiteral("pageItemKey_imageCustomAngle");
inline const QString imagePreviousAngle = QStringLiteral("pageItemKey_imagePreviousAngle");
inline const QString imageCustomScale = QStringLiteral("pageItemKey_imageCustomScale");
inline const QString placementType = QStringLiteral("pageItemKey_placementType");
inline const QString imageCustomHasHorFlip = QStringLiteral("pageItemKey_imageCustomHasHorFlip");
inline const QString isLiveImageDrag = QStringLiteral("pageItemKey_isLiveImageDrag");
inline const QString pictureBoxAngle = QStringLiteral("pageItemKey_pictureBoxAngle");

} // namespace vellora::model::keys::pageItem

namespace vellora::model::keys::selection {

inline const QString pageIndex = QStringLiteral("selectionKey_pageIndex");
inline const QString rowIndex = QStringLiteral("selectionKey_rowIndex");
inline const QString columnIndex = QStringLiteral("selectionKey_columnIndex");
// Only in the selectable-items array: 0 picture frame, 1 caption frame.
inline const QString type = QStringLiteral("selectionKey_type");
inline const QString path = QStringLiteral("selectionKey_path");

} // namespace vellora::model::keys::selection
