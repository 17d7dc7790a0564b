/*
 * Reads and writes single settings of the "Document" area through the shared Globals, and composes
 * page texts from snapshots. A caption call copies the current area and page array into a new
 * PageTextComposer and asks that for the text, so no caption state is kept here between calls. The
 * static helpers use no settings.
 */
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
    // Colours branch off first because colorValue() only converts the returned QVariant to a
    // QColor; it does not decode an archive.
    if (isColorKey(key))
        return access::colorValue(*m_globals.areaValue(schema::Area::Document), key);
    return m_globals.value(schema::Area::Document, key);
}

SetResult Document::setGlobal(const QVariant &value, const QString &key)
{
    return m_globals.setValue(schema::Area::Document, value, key);
}

bool Document::isColorKey(const QString &key)
{
    return schema::isColorKey(schema::Area::Document, key);
}

QString Document::composeHAndFCaption(qint64 page, bool isHeader) const
{
    // Each call builds a whole snapshot; for many pages, take one pageTextSnapshot() and compose
    // them all from it.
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

// The three lookups search separate tables, so an index from one has no meaning in another.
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
