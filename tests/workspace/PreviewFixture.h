/*
 * Writes solid-colour PNGs into a temporary directory, lists them in the model and flows them into
 * a two-by-two grid, so a test can tell by colour which picture fills which cell. makeDocument()
 * runs through writeSolidPicture() and setList() to updatePageInfoArray(); after that, frameRect()
 * reads the resulting frames back and near() judges drawn pixels. Grid settings have to be in
 * place before makeDocument(), because the flow happens there.
 */
#pragma once

#include "support/ExportFixture.h"

#include "model/FileListEntry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/RectString.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vips/vips8>

namespace vellora::testing {

// The controllers as the program builds them, with a document of solid-colour pictures
// flowed into a grid, start-up finished.
class PreviewTest : public ExportTest
{
protected:
    static inline const QList<QColor> kColours{QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 50, 220),
                                               QColor(230, 200, 20)};

    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        namespace doc = model::keys::document;
        globals().getDocumentValue().insert(doc::rowCount, 2);
        globals().getDocumentValue().insert(doc::columnCount, 2);
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, false);
    }

    // Writes `count` pictures of `size` in the colours above, lists them and flows them;
    // `extraPages` adds pages beyond those the pictures fill.
    void makeDocument(int count, QSize size = QSize(120, 90))
    {
        QVariantList list;
        for (int i = 0; i < count; ++i) {
            const QString path = picturePath(i);
            // ASSERT_TRUE returns from makeDocument() alone, so after a failed write the list is
            // never set while the calling test runs on.
            ASSERT_TRUE(writeSolidPicture(path, kColours[i % kColours.size()], size));
            list.append(model::fileListEntry::create(path));
        }
        setList(list);
    }
    void setList(const QVariantList &list)
    {
        globals().setFolderFileListValue(list);
        // The count goes with the list just stored, and both it and the page request are set
        // before the update that flows the pictures.
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        globals().pageModelFlags().autoAddPagesRequested = true;
        output().updatePageInfoArray();
    }

    QString picturePath(int i) const { return m_dir.filePath(QStringLiteral("picture-%1.png").arg(i + 1)); }
    QString folder() const { return m_dir.path(); }

    // The frame of a cell in page points.
    QRectF frameRect(qint64 page, qint64 row, qint64 column)
    {
        return platform::rectFromString(
            output().getPageItemObject(model::keys::pageItem::pictureBoxRect, page, row, column).toString());
    }

    static bool writeSolidPicture(const QString &path, const QColor &colour, QSize size = QSize(120, 90))
    {
        try {
            // Adding a constant to each band gives a floating-point image, hence the cast back to
            // 8 bits a band.
            const vips::VImage image =
                (vips::VImage::black(size.width(), size.height(), vips::VImage::option()->set("bands", 3))
                 + std::vector<double>{double(colour.red()), double(colour.green()), double(colour.blue())})
                    .cast(VIPS_FORMAT_UCHAR);
            image.write_to_file(QFile::encodeName(path).constData());
            return true;
        } catch (const vips::VError &) {
            // libvips collects messages in a global buffer; emptying it keeps this failure out of
            // a later error's text.
            vips_error_clear();
            return false;
        }
    }
    static bool near(QRgb pixel, const QColor &colour, int slack = 24)
    {
        // The bound is strict: with the default slack a channel may differ by 23, not by 24.
        return std::abs(qRed(pixel) - colour.red()) < slack && std::abs(qGreen(pixel) - colour.green()) < slack
               && std::abs(qBlue(pixel) - colour.blue()) < slack;
    }

    QTemporaryDir m_dir;
};

} // namespace vellora::testing
