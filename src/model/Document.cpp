#include "model/Document.h"

#include "model/keys/AreaNames.h"

#include "model/LayoutTokenFormatting.h"
#include "model/Output.h"
#include "model/TokenNames.h"
#include "model/keys/DocumentKeys.h"
#include "platform/VolumeName.h"

namespace vellora::model {

Document::Document(Globals &globals) : m_globals(globals) {}

QVariant Document::getGlobal(const QString &key) const
{
    if (isColorKey(key))
        return access::colorValue(m_globals.getDocumentValue(), key);
    return access::plainValue(m_globals.getDocumentValue(), key);
}

void Document::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getDocumentValue(), value, key, access::ColorStorage::Archived);
    m_globals.recordGlobalChange();
    m_globals.events().announceSetting(keys::area::document, key);
}

bool Document::isColorKey(const QString &key)
{
    namespace d = keys::document;
    return key == d::backgroundColor || key == d::pictureBoxColor || key == d::strokeColor
        || key == d::headersColor || key == d::footersColor || key == d::picFrameShadowColor
        || key == d::watermarkColor || key == d::polaroidColor;
}

QString Document::composeHAndFCaption(qint64 page, bool isHeader) const
{
    return pageTextSnapshot().composeHAndFCaption(page, isHeader);
}

QString Document::composeWatermarkCaption(qint64 page) const
{
    return pageTextSnapshot().composeWatermarkCaption(page);
}

PageTextComposer Document::pageTextSnapshot() const
{
    const Output *output = Output::instancePointer();
    return pageTextSnapshot(output ? output->inMemoryPageArray() : QVariantList());
}

PageTextComposer Document::pageTextSnapshot(const QVariantList &pageArray) const
{
    return PageTextComposer(m_globals.getDocumentValue(), pageArray);
}

int Document::getHeadersTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::headerTokenNames());
}

int Document::getFootersTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::footerTokenNames());
}

int Document::getWatermarkTokenIndex(const QString &element)
{
    return tokens::tokenIndex(element, tokens::watermarkTokenNames());
}

QString Document::romanNumeralsFromInt(qint32 number)
{
    return layouttokens::romanNumeralsFromInt(number);
}

QString Document::volumeNameForFilePath(const QString &path)
{
    return platform::volumeNameForFilePath(path);
}

} // namespace vellora::model
