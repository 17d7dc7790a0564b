#pragma once

#include <QString>

// Keys of one picture-list entry (a "File List" element) and of one folder run.
namespace vellora::model::keys::fileList {

inline const QString filePath = QStringLiteral("filePath");
inline const QString picturePageIndex = QStringLiteral("picturePageIndex");
inline const QString exportFileWithChangedByUser = QStringLiteral("exportFileWithChangedByUser");
inline const QString rowSelected = QStringLiteral("rowSelected");
inline const QString fileKindString = QStringLiteral("fileKindString");
inline const QString modifiedDate = QStringLiteral("modifiedDate");
inline const QString fileSizeNumber = QStringLiteral("fileSizeNumber");
inline const QString creationDate = QStringLiteral("creationDate");
inline const QString key_urlBookmarkFlowImage = QStringLiteral("key_urlBookmarkFlowImage");
inline const QString pageItemKey_imageCustomOffsetX = QStringLiteral("pageItemKey_imageCustomOffsetX");
inline const QString pageItemKey_imageCustomOffsetY = QStringLiteral("pageItemKey_imageCustomOffsetY");
inline const QString pageItemKey_imageCustomAngle = QStringLiteral("pageItemKey_imageCustomAngle");
inline const QString pageItemKey_imageCustomScale = QStringLiteral("pageItemKey_imageCustomScale");
inline const QString pageItemKey_placementType = QStringLiteral("pageItemKey_placementType");
inline const QString pageItemKey_imageCustomHasHorFlip = QStringLiteral("pageItemKey_imageCustomHasHorFlip");
inline const QString pageItemKey_captionType = QStringLiteral("pageItemKey_captionType");
inline const QString pageItemKey_captionText = QStringLiteral("pageItemKey_captionText");

} // namespace vellora::model::keys::fileList

// Keys of one run of consecutive entries from one folder (the folder list's rows).
namespace vellora::model::keys::folderList {

inline const QString folderPath = QStringLiteral("folderPath");
inline const QString fileCount = QStringLiteral("fileCount");
inline const QString firstListRow = QStringLiteral("firstListRow");

} // namespace vellora::model::keys::folderList
