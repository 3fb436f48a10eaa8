// The sample police car and chase event, as make-sample-content writes
// them, read back through the game's own prefab reader.

#include <gtest/gtest.h>

#include "AIRig.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace cartest {
namespace {

// Reads two prefabs one after the other and checks the values the game takes from them. Neither is
// put into the rig's scene.
TEST(SamplePoliceEvent, ThePoliceBoxCarAndItsChaseReadBack)
{
    // Declared before the rig, so the directory is removed only after the rig has been destroyed.
    qx::testsupport::TempDir dir;
    AIRig rig;
    ASSERT_TRUE(rig.Load(dir));
    // Both prefabs are read through this one cache, which outlives the actors made from them.
    qx::m3g::ObjectCache cache;

    const ActorPtr car = cs::SceneDeserializer::DeserializePrefab(L"/published/cars/police_box_car.prefabs.sb", L"root",
                                                                  cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(car);
    const cs::component_ptr<zarn::car::CarDescriptionComponent> description =
        car->FindComponent<zarn::car::CarDescriptionComponent>();
    ASSERT_TRUE(description);
    // The description refers to the model prefab by path. The path is compared as text, and the
    // prefab behind it is not opened here.
    EXPECT_EQ(description->m_PrefabFilename, qx::String(L"/published/cars/models/box_cop_car.prefabs.sb"));
    EXPECT_FALSE(description->m_SoundBaseName.empty()) << "the engine, and with a police driver the siren";

    const ActorPtr event = cs::SceneDeserializer::DeserializePrefab(L"/published/event/police_chase_test.prefabs.sb",
                                                                    L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(event);
    const cs::component_ptr<zarn::event::description::RaceDescriptionComponent> race =
        event->FindComponent<zarn::event::description::RaceDescriptionComponent>();
    ASSERT_TRUE(race);
    EXPECT_EQ(race->GetRaceTypeFilename(), qx::String(L"/published/racetypes/interceptor.prefabs.sb"));
    EXPECT_EQ(race->GetTrafficPopulation(), 3);
    // The gadgets are enabled one by one in the race description, so a chase event lacking one of
    // them is named by its number in the failure message.
    for (int id : {zarn::powerups::Roadblock, zarn::powerups::SpikeStrip, zarn::powerups::EMP})
        EXPECT_TRUE(race->IsPowerUpEnabled(id)) << "gadget " << id;
}

}  // namespace
}  // namespace cartest
