#pragma once

#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"

#include "model/FileListEntry.h"
#include "model/PageModel.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageInfoKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QStringList>

namespace vellora::testing {

// A document with a grid, a page count and a picture list chosen by the test, a caption
// composer that spells out its inputs, and fakes of the preview and the alerts.
class FlowTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        output().setCaptionComposer([](const QString &path, qint64 sequence, qint64 page) {
            return QStringLiteral("%1|%2|%3").arg(path).arg(sequence).arg(page);
        });
        output().restartFrameAngleRandom(7);
    }

    void setGrid(int rows, int columns)
    {
        globals().getDocumentValue().insert(model::keys::document::rowCount, rows);
        globals().getDocumentValue().insert(model::keys::document::columnCount, columns);
    }
    // Replaces the page array by `count` new pages.
    void setPages(int count)
    {
        QVariantList pages;
        for (int i = 0; i < count; ++i)
            pages.append(model::makeRegularPageInfo());
        output().setInMemoryPageArray(pages);
        globals().getOutputValue().insert(model::keys::output::numberOfPages, count);
    }
    // A picture list entry for the path, not placed and not selected; no file is read.
    static QVariantMap entryFor(const QString &path)
    {
        QVariantMap entry = model::fileListEntry::createWith(path, {});
        entry.insert(model::keys::fileList::rowSelected, false);
        return entry;
    }
    void setPictures(const QStringList &paths)
    {
        QVariantList list;
        for (const QString &path : paths)
            list.append(entryFor(path));
        globals().setFolderFileListValue(list);
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(paths.size()));
    }
    static QStringList numberedPictures(int count, const QString &folder = QStringLiteral("/pictures"))
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths.append(QStringLiteral("%1/%2.jpg").arg(folder).arg(i));
        return paths;
    }

    // A full run, as after adding pictures.
    void flow(bool autoAdd = true)
    {
        globals().pageModelFlags().autoAddPagesRequested = autoAdd;
        output().updatePageInfoArray();
    }

    QVariantMap cell(qint64 page, qint64 row, qint64 column)
    {
        return output().pageItemDictionaryForItem(page, row, column);
    }
    QVariant cellValue(const QString &key, qint64 page, qint64 row, qint64 column)
    {
        return output().getPageItemObject(key, page, row, column);
    }
    void setCellValue(const QVariant &value, const QString &key, qint64 page, qint64 row, qint64 column)
    {
        output().setPageItemObject(value, key, page, row, column);
    }
    int entryPage(int index)
    {
        return globals()
            .getFolderFileListValue()
            .at(index)
            .toMap()
            .value(model::keys::fileList::picturePageIndex)
            .toInt();
    }
    int numberOfPages() { return output().getGlobal(model::keys::output::numberOfPages).toInt(); }
    // The cell keys a page holds, sorted.
    QStringList cellKeys(qint64 page)
    {
        QStringList keys;
        for (const QString &key : output().pageInfo(page).keys()) {
            if (key.startsWith(model::keys::pageItem::cellKeyPrefix))
                keys.append(key);
        }
        return keys;
    }
};

} // namespace vellora::testing
