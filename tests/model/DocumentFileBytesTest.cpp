// A document file is written byte for byte as before the settings got their schema: the
// fixture was written by the earlier code from the same edits.
#include "support/ModelFixture.h"

#include "model/AppDocuments.h"
#include "model/DocumentFile.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"

#include <QFile>
#include <QTemporaryDir>

namespace vellora::model {
namespace {

using DocumentFileBytesTest = testing::ModelTest;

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

} // namespace
} // namespace vellora::model
