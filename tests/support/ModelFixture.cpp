#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>

namespace vellora::testing {

ModelSet::ModelSet(const QString &userDefaultsPath)
    : globals(std::make_unique<model::Globals>(userDefaultsPath))
{
    globals->loadAllAtStartup();
    undoStack = std::make_unique<model::UndoStack>();
    preferences = std::make_unique<model::Preferences>(*globals);
    document = std::make_unique<model::Document>(*globals);
    captions = std::make_unique<model::Captions>(*globals);
    output = std::make_unique<model::Output>(*globals);
    pictures = std::make_unique<model::Pictures>(*globals);
}

void ModelTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_set = std::make_unique<ModelSet>(userDefaultsPath());
}

void ModelTest::TearDown()
{
    m_set.reset();
}

void ModelTest::restartModel()
{
    m_set.reset(); // writes what is pending
    const QString previous = userDefaultsPath();
    ++m_generation;
    if (QFile::exists(previous)) {
        EXPECT_TRUE(QFile::copy(previous, userDefaultsPath()));
    }
    m_set = std::make_unique<ModelSet>(userDefaultsPath());
}

QString ModelTest::userDefaultsPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("user-defaults-%1.ini").arg(m_generation));
}

} // namespace vellora::testing
