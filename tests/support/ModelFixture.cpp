/*
 * Gives each test a model over an INI file in a temporary folder and can replace that model in
 * mid-test. startModel() builds through the virtual buildModel() and then attaches the log;
 * stopModel() does the reverse through dropModel(). m_model only points at the model, whose owner
 * is whatever buildModel() used.
 */
#include "support/ModelFixture.h"

#include "model/keys/PageKeys.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>

namespace vellora::testing {

// The model gets pointers to the fakes in `ports`, which therefore must outlive it.
std::unique_ptr<model::ModelRoot> makeModel(const QString &userDefaultsPath, FakeModelPorts &ports)
{
    auto model =
        std::make_unique<model::ModelRoot>(std::make_unique<platform::UserDefaults>(userDefaultsPath), ports.ports());
    model->finishStartup();
    return model;
}

void ModelTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    startModel();
}

void ModelTest::TearDown()
{
    stopModel();
}

void ModelTest::restartModel()
{
    stopModel(); // writes what is pending
    // Taken before the count goes up, since the path depends on it: user-defaults-0.ini is copied
    // to user-defaults-1.ini.
    const QString previous = userDefaultsPath();
    ++m_generation;
    if (QFile::exists(previous)) {
        EXPECT_TRUE(QFile::copy(previous, userDefaultsPath()));
    }
    startModel();
}

void ModelTest::startModel()
{
    m_model = &buildModel(userDefaultsPath(), m_ports);
    // Attached after the build, so events of the start-up are not in the log.
    events.attach(m_model->globals().events());
}

void ModelTest::stopModel()
{
    events.detach();
    // Null when SetUp() stopped at its assertion, as GoogleTest still calls TearDown() then.
    if (m_model)
        dropModel();
    m_model = nullptr;
}

// An override that keeps its model elsewhere must override dropModel() as well.
model::ModelRoot &ModelTest::buildModel(const QString &userDefaultsPath, FakeModelPorts &ports)
{
    m_ownModel = makeModel(userDefaultsPath, ports);
    return *m_ownModel;
}

void ModelTest::dropModel()
{
    m_ownModel.reset();
}

QString ModelTest::userDefaultsPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("user-defaults-%1.ini").arg(m_generation));
}

void placeSelectedPictureByHand(model::ModelRoot &model, const QString &picturePath)
{
    namespace item = model::keys::pageItem;
    namespace sel = model::keys::selection;
    model::Output &output = model.output();
    output.updatePageInfoArray();
    output.setPageItemObject(model::toInt(model::ItemType::Embedded), item::itemType, 0, 0, 0);
    output.setPageItemObject(picturePath, item::pictureFilePath, 0, 0, 0);
    output.setPageItemObject(model::toInt(model::PlacementType::Manual), item::placementType, 0, 0, 0);
    output.setItemSelectionArray({QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, 0}, {sel::columnIndex, 0}}});
    model.globals().events().announcePages(model::PageChange::Items);
}

} // namespace vellora::testing
