#include "model/DefaultSettings.h"

#include "model/PageModel.h"
#include "model/StandardColors.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/ColorArchive.h"

namespace vellora::model::defaults {

namespace {

// Colours are kept in the areas as archived data.
QVariant colourData(const QColor &color)
{
    return platform::archivedDataForObject(color);
}

// A token of a caption template is its name between two figure spaces.
QString token(const QString &name)
{
    return QChar(0x2007) + name + QChar(0x2007);
}

} // namespace

DefaultTable document()
{
    namespace d = keys::document;
    return {
        {d::kind, QVariant(int(0))},
        {d::pageType, QVariant(int(0))},
        {d::useFacingPages, QVariant(false)},
        {d::autoSave, QVariant(false)},
        {d::autoSaveType, QVariant(int(2))},
        {d::leaveBlankPages, QVariant(false)},
        {d::leaveBlankPagesAmount, QVariant(int(1))},
        {d::width, QVariant(612.0f)},
        {d::height, QVariant(792.0f)},
        {d::topMargin, QVariant(36.0f)},
        {d::bottomMargin, QVariant(36.0f)},
        {d::leftMargin, QVariant(36.0f)},
        {d::rightMargin, QVariant(36.0f)},
        {d::pictureFrameWidth, QVariant(150.0f)},
        {d::pictureFrameHeight, QVariant(120.0f)},
        {d::pictureFittingType, QVariant(int(2))},
        {d::pictureScaling, QVariant(int(100))},
        {d::pictureMoveType1, QVariant(int(0))},
        {d::pictureMoveType2, QVariant(int(0))},
        {d::pictureShapeType, QVariant(int(0))},
        {d::backgroundType, QVariant(int(0))},
        {d::backgroundColor, colourData(colors::lightGray())},
        {d::backgroundImageSpecified, QVariant(false)},
        {d::backgroundImagePath, QVariant(QStringLiteral(""))},
        {d::portrait, QVariant(true)},
        {d::backgroundFittingType, QVariant(int(2))},
        {d::bleed, QVariant(false)},
        {d::pictureBoxColor, colourData(colors::white())},
        {d::strokeColor, colourData(colors::black())},
        {d::strokeType, QVariant(int(0))},
        {d::strokeWidth, QVariant(1.0f)},
        {d::headersOn, QVariant(false)},
        {d::headersHeight, QVariant(30.0f)},
        {d::headersCaption, QVariant(QVariantList())},
        {d::headersJustification, QVariant(int(1))},
        {d::headersVertJustification, QVariant(int(0))},
        {d::headersFont, QVariant(QStringLiteral("Helvetica"))},
        {d::headersFontSize, QVariant(11.0f)},
        {d::headersColor, colourData(colors::black())},
        {d::headersDateFormat, QVariant(int(0))},
        {d::headersPageFormat, QVariant(int(0))},
        {d::footersOn, QVariant(false)},
        {d::footersHeight, QVariant(30.0f)},
        {d::footersCaption, QVariant(QVariantList())},
        {d::footersJustification, QVariant(int(1))},
        {d::footersVertJustification, QVariant(int(2))},
        {d::footersFont, QVariant(QStringLiteral("Helvetica"))},
        {d::footersFontSize, QVariant(11.0f)},
        {d::footersColor, colourData(colors::black())},
        {d::footersDateFormat, QVariant(int(0))},
        {d::footersPageFormat, QVariant(int(0))},
        {d::pictureFrameAngle, QVariant(int(0))},
        {d::pictureFrameAngleRandomize, QVariant(false)},
        {d::picFrameShadowOn, QVariant(false)},
        {d::picFrameShadowColor, colourData(colors::black())},
        {d::picFrameShadowAngle, QVariant(int(315))},
        {d::picFrameShadowOffset, QVariant(int(10))},
        {d::picFrameShadowBlur, QVariant(int(15))},
        {d::picFrameShadowOpacity, QVariant(int(75))},
        {d::pictureBoxOpacity, QVariant(int(100))},
        {d::imageOpacity, QVariant(int(100))},
        {d::breakByFoldersOn, QVariant(false)},
        {d::breakByFoldersType, QVariant(int(1))},
        {d::backgroundImageBookmark, QVariant(QStringLiteral(""))},
        {d::watermarkOn, QVariant(false)},
        {d::watermarkHeight, QVariant(30.0f)},
        {d::watermarkCaption, QVariant(QVariantList())},
        {d::watermarkJustification, QVariant(int(1))},
        {d::watermarkVertJustification, QVariant(int(1))},
        {d::watermarkFont, QVariant(QStringLiteral("Helvetica"))},
        {d::watermarkFontSize, QVariant(15.0f)},
        {d::watermarkColor, colourData(colors::black())},
        {d::watermarkType, QVariant(int(0))},
        {d::watermarkAngle, QVariant(int(30))},
        {d::watermarkPlacement, QVariant(int(0))},
        {d::watermarkOpacity, QVariant(int(100))},
        {d::watermarkDateFormat, QVariant(int(0))},
        {d::watermarkPageFormat, QVariant(int(0))},
        {d::autoRotateToFit, QVariant(false)},
        {d::picStrokeType, QVariant(int(0))},
        {d::picStrokeOn, QVariant(false)},
        {d::backgroundOn, QVariant(false)},
        {d::rowCount, QVariant(int(4))},
        {d::columnCount, QVariant(int(3))},
        {d::pictureBoxHasColorFill, QVariant(false)},
        {d::polaroidWidth, QVariant(4.0f)},
        {d::polaroidColor, colourData(colors::gray())},
        {d::imagePositioningType, QVariant(int(0))},
        {d::layoutType, QVariant(int(0))},
        {d::cornerRadius, QVariant(9.0f)},
    };
}

DefaultTable pictures()
{
    namespace p = keys::pictures;
    return {
        {p::fileListCount, QVariant(int(0))},
        {p::fileListSortOrderType, QVariant(int(0))},
        {p::fileListSortAttribute, QVariant(int(0))},
        {p::listType, QVariant(int(0))},
        {p::folderListSortOrderType, QVariant(int(0))},
        {p::folderListSortAttribute, QVariant(int(7))},
    };
}

QVariantList formattedCaption()
{
    return {token(QStringLiteral("File name")), token(QStringLiteral("Return \u00B6")),
            token(QStringLiteral("File kind"))};
}

DefaultTable captions()
{
    namespace c = keys::captions;
    return {
        {c::addCaptions, QVariant(true)},
        {c::textFrameWidth, QVariant(150.0f)},
        {c::textFrameHeight, QVariant(45.0f)},
        {c::sameWidthAsPictureFrame, QVariant(true)},
        {c::positioning, QVariant(int(2))},
        {c::textFrameOffset, QVariant(3.0f)},
        {c::textJustification, QVariant(int(1))},
        {c::textVertJustification, QVariant(int(0))},
        {c::textFont, QVariant(QStringLiteral("Helvetica"))},
        {c::textFontSize, QVariant(10.0f)},
        {c::textColor, colourData(colors::black())},
        {c::formattedCaption, QVariant(formattedCaption())},
        {c::charStyleName, QVariant(QStringLiteral("VL Character Style"))},
        {c::paraStyleName, QVariant(QStringLiteral("VL Paragraph Style"))},
    };
}

DefaultTable preferences()
{
    namespace p = keys::preferences;
    return {
        {p::fileListRowSize, QVariant(int(32))},
        {p::windowWidth, QVariant(int(1157))},
        {p::windowHeight, QVariant(int(696))},
        {p::importFailureType, QVariant(int(0))},
        {p::unitsType, QVariant(int(0))},
        {p::previewGuides, QVariant(true)},
        {p::previewImages, QVariant(true)},
        {p::isFreshInstall, QVariant(true)},
        {p::playSoundWhenFinished, QVariant(false)},
        {p::warnBeforeReplacingFiles, QVariant(false)},
        {p::clearPictureListOnQuit, QVariant(false)},
        {p::showFlowImagesLinkages, QVariant(false)},
        {p::gridViewRowSize, QVariant(int(150))},
        {p::destFoldersCount, QVariant(int(0))},
        {p::destFolderPath, QVariant(QStringLiteral(""))},
        {p::destFoldersType, QVariant(int(0))},
        {p::recentFoldersCount, QVariant(int(1))},
        {p::autoSwitchWhenFinished, QVariant(true)},
        {p::splashScreenPageType, QVariant(int(0))},
        {p::splashScreenPageWidth, QVariant(612.0f)},
        {p::splashScreenPageHeight, QVariant(792.0f)},
        {p::splashScreenLayoutPreset, QVariant(int(23))},
        {p::warnBeforeEmbeddingForPlacement, QVariant(true)},
        {p::warnBeforeEmbeddingForCaptionType, QVariant(true)},
        {p::list_squareThumbs, QVariant(false)},
        {p::list_documentListImportType, QVariant(int(0))},
        {p::list_includeSubfolders, QVariant(true)},
        {p::list_addPagesAutoType, QVariant(int(1))},
        {p::useResolutionForDimensions, QVariant(false)},
        {p::prefSaved, QVariant(false)},
        {p::exportEmptyCells, QVariant(false)},
        {p::printQuality, QVariant(int(1))},
    };
}

DefaultTable output()
{
    namespace o = keys::output;
    return {
        {o::outputType, QVariant(int(0))},
        {o::pdfResolution, QVariant(int(72))},
        {o::pdfSingleFileName, QVariant(QStringLiteral(""))},
        {o::imagesFormat, QVariant(int(0))},
        {o::imagesResolution, QVariant(int(72))},
        {o::imagesQualityType, QVariant(int(1))},
        {o::imagesCompressionType, QVariant(int(0))},
        {o::imagesColorModelType, QVariant(int(1))},
        {o::pdfFolderBookmark, QVariant(QStringLiteral(""))},
        {o::imagesFolderBookmark, QVariant(QStringLiteral(""))},
        {o::pdfKeywords, QVariant(QStringLiteral(""))},
        {o::pdfAuthor, QVariant(QStringLiteral(""))},
        {o::encrypt, QVariant(false)},
        {o::pdfPassword, QVariant(QStringLiteral(""))},
        {o::pdfShowPassword, QVariant(true)},
        {o::numberOfPages, QVariant(int(1))},
        {o::pdfExportImageQualityType, QVariant(int(1))},
    };
}

DefaultTable pageInfo()
{
    namespace p = keys::pageInfo;
    // A new document has one regular page with no cells yet; the page model fills them.
    return {
        {p::pageInfoSavedRows, QVariant(4.0f)},
        {p::pageInfoSavedColumns, QVariant(3.0f)},
        {p::pageInfoArray, QVariant(QVariantList{makeRegularPageInfo()})},
    };
}

DefaultTable fileNamingSlot()
{
    namespace f = keys::fileNaming;
    return {
        {f::componentType, QVariant(int(0))},
        {f::leadingZeros, QVariant(int(3))},
        {f::serialNumber, QVariant(int(0))},
        {f::serialFormat, QVariant(int(0))},
        {f::serialStart, QVariant(int(1))},
        {f::serialStep, QVariant(int(1))},
        {f::dateFormat, QVariant(int(8))},
        {f::timeFormat, QVariant(int(4))},
        {f::timeKind, QVariant(int(0))},
        {f::userNameKind, QVariant(int(1))},
        {f::customText, QVariant(QStringLiteral(""))},
    };
}

QVariantMap fileNaming()
{
    namespace f = keys::fileNaming;
    const QVariantMap slot = toMap(fileNamingSlot());
    QVariantMap area;
    for (int i = 0; i < fileNamingSlotCount; ++i)
        area.insert(QString::number(i), slot);
    // Four slots differ from the plain one.
    auto change = [&area](int index, const QString &key, const QVariant &value) {
        QVariantMap s = area.value(QString::number(index)).toMap();
        s.insert(key, value);
        area.insert(QString::number(index), s);
    };
    change(0, f::componentType, QVariant(int(2)));
    change(2, f::componentType, QVariant(int(5)));
    change(3, f::componentType, QVariant(int(0)));
    change(1, f::componentType, QVariant(int(13)));
    change(1, f::customText, QVariant(QStringLiteral("_")));
    return area;
}

QVariantMap toMap(const DefaultTable &table)
{
    QVariantMap map;
    for (const DefaultEntry &entry : table)
        map.insert(entry.key, entry.value);
    return map;
}

QStringList keysOf(const DefaultTable &table)
{
    QStringList keys;
    keys.reserve(table.size());
    for (const DefaultEntry &entry : table)
        keys.append(entry.key);
    return keys;
}

} // namespace vellora::model::defaults
