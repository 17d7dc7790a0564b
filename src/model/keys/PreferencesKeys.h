#pragma once

#include <QString>

// Keys of the "Preferences" area, kept in the user defaults.
namespace vellora::model::keys::preferences {

inline const QString fileListRowSize = QStringLiteral("fileListRowSize");
inline const QString windowWidth = QStringLiteral("windowWidth");
inline const QString windowHeight = QStringLiteral("windowHeight");
inline const QString importFailureType = QStringLiteral("importFailureType");
inline const QString unitsType = QStringLiteral("unitsType");
inline const QString previewGuides = QStringLiteral("previewGuides");
inline const QString previewImages = QStringLiteral("previewImages");
inline const QString isFreshInstall = QStringLiteral("isFreshInstall");
inline const QString playSoundWhenFinished = QStringLiteral("playSoundWhenFinished");
inline const QString warnBeforeReplacingFiles = QStringLiteral("warnBeforeReplacingFiles");
inline const QString clearPictureListOnQuit = QStringLiteral("clearPictureListOnQuit");
inline const QString showFlowImagesLinkages = QStringLiteral("showFlowImagesLinkages");
inline const QString gridViewRowSize = QStringLiteral("gridViewRowSize");
inline const QString destFoldersCount = QStringLiteral("destFoldersCount");
inline const QString destFolderPath = QStringLiteral("destFolderPath");
inline const QString destFoldersType = QStringLiteral("destFoldersType");
inline const QString recentFoldersCount = QStringLiteral("recentFoldersCount");
inline const QString autoSwitchWhenFinished = QStringLiteral("autoSwitchWhenFinished");
inline const QString splashScreenPageType = QStringLiteral("splashScreenPageType");
inline const QString splashScreenPageWidth = QStringLiteral("splashScreenPageWidth");
inline const QString splashScreenPageHeight = QStringLiteral("splashScreenPageHeight");
inline const QString splashScreenLayoutPreset = QStringLiteral("splashScreenLayoutPreset");
inline const QString warnBeforeEmbeddingForPlacement = QStringLiteral("warnBeforeEmbeddingForPlacement");
inline const QString warnBeforeEmbeddingForCaptionType = QStringLiteral("warnBeforeEmbeddingForCaptionType");
inline const QString list_squareThumbs = QStringLiteral("list_squareThumbs");
inline const QString list_documentListImportType = QStringLiteral("list_documentListImportType");
inline const QString list_includeSubfolders = QStringLiteral("list_includeSubfolders");
inline const QString list_addPagesAutoType = QStringLiteral("list_addPagesAutoType");
inline const QString useResolutionForDimensions = QStringLiteral("useResolutionForDimensions");
inline const QString prefSaved = QStringLiteral("prefSaved");
inline const QString exportEmptyCells = QStringLiteral("exportEmptyCells");
inline const QString printQuality = QStringLiteral("printQuality");

} // namespace vellora::model::keys::preferences
