// A document file is written byte for byte as before the settings got their schema: the
// fixture was written by the earlier code from the same edits.
#include "support/ModelFixture.h"

#include "model/AppDocuments.h"
#include "model/DocumentFile.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "platform/KeyedArchive.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace vellora::model {
namespace {

using DocumentFileBytesTest = testing::ModelTest;

// The class of every value of an archive by its key path ("Captions/textFont"); values
// stored as themselves rather than as records read "inline".
void collectClasses(const platform::KeyedArchiveReader &archive, platform::plist::Uid uid, const QString &path,
                    QMap<QString, QString> &classes)
{
    QString className;
    const platform::plist::Dict *record = archive.record(uid, &className);
    if (!record) {
        classes.insert(path, QStringLiteral("inline"));
        return;
    }
    classes.insert(path, className);
    const platform::plist::Value *values = record->find(u"NS.objects");
    if (!values || !values->asArray())
        return;
    const platform::plist::Value *keys = record->find(u"NS.keys");
    for (std::size_t i = 0; i < values->asArray()->size(); ++i) {
        QString name = QString::number(i);
        if (keys && keys->asArray()) {
            const platform::plist::Value *key = archive.object(*(*keys->asArray())[i].asUid());
            name = key && key->asString() ? *key->asString() : QStringLiteral("?");
        }
        collectClasses(archive, *(*values->asArray())[i].asUid(), path + QLatin1Char('/') + name, classes);
    }
}

QMap<QString, QString> archiveClasses(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto archive = platform::KeyedArchiveReader::open(file.readAll());
    if (!archive)
        return {};
    QMap<QString, QString> classes;
    collectClasses(archive.value(), archive.value().root(), QString(), classes);
    return classes;
}

TEST_F(DocumentFileBytesTest, TheSameDocumentGivesTheSameBytes)
{
    // Through the by-key setters, as the panels write: converted values must keep their kinds.
    document().setGlobal(5, keys::document::rowCount);
    document().setGlobal(4, keys::document::pictureShapeType);
    document().setGlobal(QColor::fromRgbF(0, 0.5f, 0.5f), keys::document::strokeColor);
    document().setGlobal(QStringLiteral("Times"), keys::document::headersFont);
    document().setGlobal(200.5f, keys::document::pictureFrameWidth);
    output().setGlobal(2, keys::output::outputType);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.vldoc"));
    QString error;
    ASSERT_TRUE(writeDocumentFile(path, appDocuments().dictionaryForEntireDocument(), &error)) << error.toStdString();

    QFile written(path);
    QFile fixture(QStringLiteral(VELLORA_FIXTURES_DIR "/documents/edited-settings.vldoc"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), fixture.readAll());
}

// Opening and saving a document changes no value's class: strings and data read as
// mutable are written as mutable, the rest as they were.
TEST_F(DocumentFileBytesTest, OpenAndSaveKeepEachValuesClass)
{
    const QString fixture = QStringLiteral(VELLORA_FIXTURES_DIR "/documents/mutable-values.vldoc");
    const QMap<QString, QString> read = archiveClasses(fixture);
    ASSERT_TRUE(read.values().contains(QStringLiteral("NSMutableString")));
    ASSERT_TRUE(read.values().contains(QStringLiteral("NSMutableData")));
    ASSERT_TRUE(appDocuments().openAppDocument(fixture));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.vldoc"));
    QString error;
    ASSERT_TRUE(writeDocumentFile(path, appDocuments().dictionaryForEntireDocument(), &error)) << error.toStdString();
    const QMap<QString, QString> written = archiveClasses(path);
    ASSERT_FALSE(written.isEmpty());
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        EXPECT_EQ(written.value(it.key()).toStdString(), it.value().toStdString()) << qPrintable(it.key());
}

} // namespace
} // namespace vellora::model
