#include "support/ModelFixture.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>

namespace vellora::testing {

std::unique_ptr<model::ModelRoot> makeModel(const QString &userDefaultsPath, FakeModelPorts &ports)
{
    auto model = std::make_unique<model::ModelRoot>(std::make_unique<platform::UserDefaults>(userDefaultsPath),
                                                    ports.ports());
    model->finishStartup();
    return model;
}

void ModelTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_model = makeModel(userDefaultsPath(), m_ports);
    events.attach(m_model->globals().events());
}

void ModelTest::TearDown()
{
    events.detach();
    m_model.reset();
}

void ModelTest::restartModel()
{
    events.detach();
    m_model.reset(); // writes what is pending
    const QString previous = userDefaultsPath();
    ++m_generation;
    if (QFile::exists(previous)) {
        EXPECT_TRUE(QFile::copy(previous, userDefaultsPath()));
    }
    m_model = makeModel(userDefaultsPath(), m_ports);
    events.attach(m_model->globals().events());
}

QString ModelTest::userDefaultsPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("user-defaults-%1.ini").arg(m_generation));
}

} // namespace vellora::testing
