/*
 * Builds the text of a header, footer or watermark by walking the elements of a stored template
 * and appending each literal or the text of its token. `keysOf` picks the template, the formats
 * and the token table of the kind, so `compose` is the same code for all three. Folder and volume
 * tokens go through `firstImageOnPage`, which needs the grid stored in the document area.
 * Composing writes no member, so calls may come in any order.
 */
#include "model/PageTextComposer.h"

#include "model/FileListEntry.h"
#include "model/LayoutTokenFormatting.h"
#include "model/PageModel.h"
#include "model/StyleMarkers.h"
#include "model/TokenNames.h"
#include "model/keys/DocumentKeys.h"
#include "platform/VolumeName.h"

#include <QCoreApplication>
#include <optional>

namespace vellora::model {
namespace {

namespace d = keys::document;

// Holds references only, so whatever it is bound to has to outlive the `compose` call that reads
// it.
struct KindKeys
{
    const QString &templateKey;
    const QString &dateFormatKey;
    const QString &pageFormatKey;
    const QStringList &names;
};

KindKeys keysOf(PageTextKind kind)
{
    switch (kind) {
    case PageTextKind::Header:
        return {d::headersCaption, d::headersDateFormat, d::headersPageFormat, tokens::headerTokenNames()};
    case PageTextKind::Footer:
        return {d::footersCaption, d::footersDateFormat, d::footersPageFormat, tokens::footerTokenNames()};
    // Leaves the switch for the return below it, which also gives a value outside the enum a
    // result.
    case PageTextKind::Watermark:
        break;
    }
    return {d::watermarkCaption, d::watermarkDateFormat, d::watermarkPageFormat, tokens::watermarkTokenNames()};
}

} // namespace

PageTextEnvironment PageTextEnvironment::system()
{
    return {QLocale(), [] { return QDateTime::currentDateTime(); }};
}

PageTextComposer::PageTextComposer(QVariantMap documentArea, QVariantList pageArray, PageTextEnvironment environment)
    : m_document(std::move(documentArea)), m_pages(std::move(pageArray)), m_environment(std::move(environment))
{
}

QString PageTextComposer::compose(PageTextKind kind, qint64 page) const
{
    const KindKeys keys = keysOf(kind);
    const QStringList elements = tokens::templateElements(m_document.value(keys.templateKey));
    // Empty but not null, so a template without elements, or with nothing but fillers, still
    // answers a non-null string.
    QString text = QStringLiteral("");
    if (elements.isEmpty())
        return text;
    const int dateFormat = m_document.value(keys.dateFormatKey).toInt();
    const int pageFormat = m_document.value(keys.pageFormatKey).toInt();
    std::optional<QDateTime> moment;

    for (const QString &element : elements) {
        if (!tokens::isTokenElement(element)) {
            text += element;
            continue;
        }
        switch (tokens::tokenIndex(element, keys.names)) {
        case tokens::LayoutDateTime:
            // Read at the first date token and kept, so two date tokens in one template cannot
            // show different moments. An environment without a `now` function falls back to the
            // local time.
            if (!moment)
                moment = m_environment.now ? m_environment.now() : QDateTime::currentDateTime();
            text += layouttokens::dateString(dateFormat, *moment, m_environment.locale);
            break;
        case tokens::LayoutPageNumber:
            text += layouttokens::pageNumberString(page, pageFormat);
            break;
        case tokens::LayoutFolderName: {
            const QString path = firstImageOnPage(page);
            text += path.isEmpty() ? folderNamePlaceholder()
                                   : fileListEntry::lastPathComponent(fileListEntry::parentPath(path));
            break;
        }
        case tokens::LayoutFolderPath: {
            const QString path = firstImageOnPage(page);
            text += path.isEmpty() ? folderPathPlaceholder() : fileListEntry::parentPath(path);
            break;
        }
        case tokens::LayoutVolume: {
            const QString path = firstImageOnPage(page);
            const QString volume = path.isEmpty() ? QString() : platform::volumeNameForFilePath(path);
            text += volume.isEmpty() ? volumePlaceholder() : volume;
            break;
        }
        case tokens::LayoutReturn:
            text += QLatin1Char('\r');
            break;
        case tokens::LayoutTab:
            text += QLatin1Char('\t');
            break;
        case tokens::LayoutBoldOn:
            text += style::boldOn;
            break;
        case tokens::LayoutBoldOff:
            text += style::boldOff;
            break;
        case tokens::LayoutItalicOn:
            text += style::italicOn;
            break;
        case tokens::LayoutItalicOff:
            text += style::italicOff;
            break;
        default: // fillers and unknown names
            break;
        }
    }
    return text;
}

QString PageTextComposer::firstImageOnPage(qint64 page) const
{
    // The array is indexed from 0, so page 1 is index 0. The row and column counts are read at
    // each call and are 0 when the area lacks them.
    return firstImageOnPageOfArray(m_pages, page - 1, m_document.value(d::rowCount).toLongLong(),
                                   m_document.value(d::columnCount).toLongLong());
}

QString folderNamePlaceholder()
{
    return PageTextComposer::tr("[Folder]");
}

QString folderPathPlaceholder()
{
    return PageTextComposer::tr("[Folder Path]");
}

QString volumePlaceholder()
{
    return PageTextComposer::tr("[Volume]");
}

} // namespace vellora::model
