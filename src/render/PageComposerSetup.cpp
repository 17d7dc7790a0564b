/*
 * Gathers the values for drawing a page into one object that owns them, then hands out a bundle of
 * references to its members. The object must therefore outlive each bundle and any composer built
 * from it.
 */
#include "render/PageComposerSetup.h"

#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "render/SettingsValues.h"

namespace vellora::render {

// Every member is built from the parameters, never from another member, so declaration order does
// not matter. The background image starts null and can be filled in even after inputs(), which
// refers to it.
PageComposerSetup::PageComposerSetup(OutputType type_, const QVariantMap &document_, const QVariantMap &captions,
                                     const QVariantMap &output, const QVariantMap &preferences,
                                     const QVariantList &pages, const model::PageTextEnvironment &textEnvironment,
                                     qint64 rowCount_, qint64 columnCount_)
    : type(type_)
    , document(document_)
    , geometry(document_, captions)
    , frames(FrameDrawingSettings::fromSettings(type_, document_, captions, output, preferences))
    , captionBox(CaptionBoxSettings::fromCaptions(captions))
    , captionStyle(captionTextStyle(captions))
    , background(PageBackgroundSettings::fromDocument(document_))
    , texts(document_, pages, textEnvironment)
    , rowCount(rowCount_)
    , columnCount(columnCount_)
    , addCaptions(captions.value(model::keys::captions::addCaptions).toBool())
    , watermarkPlacement(
          enumOr(document_, model::keys::document::watermarkPlacement, model::WatermarkPlacement::OnPage))
{
}

PageComposerInputs PageComposerSetup::inputs() const
{
    // Matched by position to the fields of PageComposerInputs. Swapping the two counts would still
    // compile.
    return {type,  document, geometry,    frames,      captionBox,        captionStyle, background, backgroundImage,
            texts, rowCount, columnCount, addCaptions, watermarkPlacement};
}

} // namespace vellora::render
