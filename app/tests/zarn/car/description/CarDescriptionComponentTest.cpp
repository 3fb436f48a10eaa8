/*
 * Checks how the description of a car is read from a prefab: its texts, ratings and paint, and
 * what stands in for missing or bad values. Each test describes a record in code, and the fixture
 * writes it as a prefab into a memory file system and loads it back through the scene
 * deserializer. The tests therefore cover the whole path from stored keys to fields. The virtual
 * file system is shared by the process, so the fixture clears it before and after each test.
 */
#include "zarn/car/description/CarDescriptionComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace car {
namespace {

using support::SceneRecord;

// One car description prefab at a time, read as the careers read it.
class CarDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The deserializer has to know the component type before it can build one from the
        // record's type name.
        qx::componentsold::ComponentType::RegisterComponentType(CarDescriptionComponent::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        m_Root.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // Each call writes to the same path and replaces the actor held by the fixture. The returned
    // pointer belongs to that actor, so it is good only until the next Load or the end of the
    // test. Null means that the prefab did not load or holds no such component.
    const CarDescriptionComponent* Load(const SceneRecord& record)
    {
        m_Files->AddFile(L"/published/cars/car.prefabs.sb", support::ContentPrefabBuilder::Prefab({record}));
        m_Root = qx::componentsold::SceneDeserializer::DeserializePrefab(
            L"/published/cars/car.prefabs.sb", L"root", m_Cache, qx::componentsold::AssetCollection::AssetFilter());
        if (!m_Root)
            return nullptr;
        return qx::componentsold::component_ptr_cast<CarDescriptionComponent>(
                   m_Root->GetComponent(CarDescriptionComponent::Type()))
            .get();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    // Owns the component that Load returns, so dropping the actor too early would leave the tests
    // with a dangling pointer.
    boost::shared_ptr<qx::componentsold::Actor> m_Root;
};

TEST_F(CarDescriptionTest, EveryKeyIsReadIntoItsFieldAndTheCareerFieldsStayUnset)
{
    const CarDescriptionComponent* car = Load(SceneRecord("CarDescriptionComponent")
                                                  .String("Manufacturer", "UI_MAKER_A")
                                                  .String("Model", "UI_MODEL_B")
                                                  .String("PrefabFilename", "/published/cars/models/b.prefabs.sb")
                                                  .String("SoundBaseName", "engine_v8")
                                                  .Float("Speed", 7.5f)
                                                  .Float("Handling", 6.0f)
                                                  .Float("Acceleration", 10.0f)
                                                  .Float("Nitro", 2.25f)
                                                  .String("RequiredRankPrefabFilename", "racer_rank3"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->m_Manufacturer, L"UI_MAKER_A");
    EXPECT_EQ(car->m_Model, L"UI_MODEL_B");
    EXPECT_EQ(car->m_PrefabFilename, L"/published/cars/models/b.prefabs.sb");
    EXPECT_EQ(car->m_SoundBaseName, L"engine_v8");
    EXPECT_FLOAT_EQ(car->m_Speed, 7.5f);
    EXPECT_FLOAT_EQ(car->m_Handling, 6.0f);
    EXPECT_FLOAT_EQ(car->m_Acceleration, 10.0f);
    EXPECT_FLOAT_EQ(car->m_Nitro, 2.25f);
    EXPECT_EQ(car->m_RequiredRankPrefabFilename, L"racer_rank3");
    // These fields get no key in the record, so reading a prefab has to leave them at their
    // defaults: an empty id, and false for the other two.
    EXPECT_TRUE(car->m_ID.empty());
    EXPECT_FALSE(car->m_IsCop);
    EXPECT_FALSE(car->m_Career);
}

TEST_F(CarDescriptionTest, ADescriptionWithoutKeysHasEmptyTextsNoRatingsAndWhitePaint)
{
    const CarDescriptionComponent* car = Load(SceneRecord("CarDescriptionComponent"));
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->m_Manufacturer.empty());
    EXPECT_TRUE(car->m_SoundBaseName.empty());
    EXPECT_TRUE(car->m_RequiredRankPrefabFilename.empty());
    EXPECT_EQ(car->m_Speed, 0.0f);
    EXPECT_EQ(car->m_Nitro, 0.0f);
    // White is also the fallback when a record has some colour key but no usable red, as the paint
    // test shows.
    EXPECT_EQ(car->m_DefaultColor, qx::Color(255, 255, 255, 255));
    // Made in code: the same defaults.
    const CarDescriptionComponent made;
    EXPECT_EQ(made.m_DefaultColor, qx::Color(255, 255, 255, 255));
    EXPECT_EQ(made.m_Handling, 0.0f);
    EXPECT_FALSE(made.m_IsCop);
}

// The presence of Red decides which source is used, and the sources are not mixed. With Red 200 at
// the top level, the object's green 2 and blue 3 are ignored and the missing channels become 0,
// giving (200, 0, 0). Without a top-level Red the object is read in the same way, and without
// either the paint stays white. Alpha is 255 in each case.
TEST_F(CarDescriptionTest, ThePaintComesFromTheTopLevelChannelsThenTheColourObject)
{
    struct Case {
        const char* name;
        SceneRecord record;
        qx::Color expected;
    };
    const Case cases[] = {
        {"top-level channels", SceneRecord("CarDescriptionComponent").Int("Red", 10).Int("Green", 20).Int("Blue", 30),
         qx::Color(10, 20, 30, 255)},
        {"top-level red wins over the object",
         SceneRecord("CarDescriptionComponent")
             .Int("Red", 200)
             .Object("DefaultCarColor", SceneRecord().Int("Red", 1).Int("Green", 2).Int("Blue", 3)),
         qx::Color(200, 0, 0, 255)},
        {"the object alone",
         SceneRecord("CarDescriptionComponent")
             .Object("DefaultCarColor", SceneRecord().Int("Red", 1).Int("Green", 2).Int("Blue", 3)),
         qx::Color(1, 2, 3, 255)},
        {"an object holding only red",
         SceneRecord("CarDescriptionComponent").Object("DefaultCarColor", SceneRecord().Int("Red", 90)),
         qx::Color(90, 0, 0, 255)},
        {"top-level green without red is no colour", SceneRecord("CarDescriptionComponent").Int("Green", 50),
         qx::Color(255, 255, 255, 255)},
        {"channels out of range are held to 0 .. 255",
         SceneRecord("CarDescriptionComponent").Int("Red", 300).Int("Green", -4).Int("Blue", 255),
         qx::Color(255, 0, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarDescriptionComponent* car = nullptr;
        // Keeps whatever the load logs out of the test output. The captured text is not used,
        // because only the colour matters here.
        qx::testsupport::CapturedStderr([&] { car = Load(c.record); });
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->m_DefaultColor, c.expected);
    }
}

TEST_F(CarDescriptionTest, ARatingThatIsNoNumberReadsZeroWithALogLine)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // A comparison with a limit catches the infinities but not NaN, which compares false with
    // everything, so all three are tried.
    for (const float bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        const CarDescriptionComponent* car = nullptr;
        // Only Speed is bad. Handling is given a good value to show that one refused rating does
        // not spoil the others, and Model is set because the log line names the car by it.
        const std::string log = qx::testsupport::CapturedStderr([&] {
            car = Load(SceneRecord("CarDescriptionComponent")
                           .String("Model", "UI_MODEL_X")
                           .Float("Speed", bad)
                           .Float("Handling", 4.0f));
        });
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->m_Speed, 0.0f);
        EXPECT_FLOAT_EQ(car->m_Handling, 4.0f);
        // Only the start of the message is compared, since the text after it may differ between
        // the three bad values.
        EXPECT_NE(log.find("car UI_MODEL_X: Speed is"), std::string::npos) << log;
    }
    // A rating stored as text does not convert: 0, quietly.
    const CarDescriptionComponent* car = Load(SceneRecord("CarDescriptionComponent").String("Nitro", "fast"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->m_Nitro, 0.0f);
}

}  // namespace
}  // namespace car
}  // namespace zarn
