// The race's effects on the sample box car: loaded from its prefab apart
// from any scene, given the effects, then put in a scene of its own.

#include "zarn/car/effects/RaceCarEffects.h"

#include <gtest/gtest.h>

#include <string>

#include "CarEffectFiles.h"
#include "DriveHarness.h"
#include "general/animation/AnimData3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Loader.h"
#include "qx/componentsold/Scene.h"
#include "support/Captured.h"
#include "zarn/car/effects/GearChangeFlareComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/rendering/ParticleSystemComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using qx::testsupport::CapturedStderr;

class RaceCarEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cs::ComponentType::RegisterComponentType(NitroComponent::Type());
        ASSERT_TRUE(m_Drive.Load(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        m_Scene.reset();
        m3g::Loader::SetDefaultObjectCache(nullptr);
        AnimData3D::ClearCache();
    }

    boost::shared_ptr<cs::Actor> LoadCar()
    {
        return cs::SceneDeserializer::DeserializePrefab(cartest::DriveHarness::kBoxCarPath, L"root", m_Cache,
                                                        cs::AssetCollection::AssetFilter());
    }
    void EnterScene(const boost::shared_ptr<cs::Actor>& car)
    {
        m_Scene = boost::make_shared<cs::Scene>();
        m_Scene->AddRootActor(car);
    }

    qx::testsupport::TempDir m_Dir;
    cartest::DriveHarness m_Drive;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Scene> m_Scene;
};

TEST_F(RaceCarEffectsTest, ARacerGetsSmokeAtEveryWheelTheFlareAndTheOverdrive)
{
    const struct {
        const char* name;
        bool isLocalPlayer;
        bool isRacer;
    } cases[] = {{"the player's racer", true, true}, {"another racer", false, true}, {"a police car", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<cs::Actor> car = LoadCar();
        ASSERT_TRUE(car);
        RaceCarEffects effects;
        // The box car has no brake lights: the overdrive says so.
        CapturedStderr([&] { effects = RaceCarEffects::Add(car, c.isLocalPlayer, c.isRacer, m_Cache); });
        EnterScene(car);

        ASSERT_EQ(effects.wheelEffects.size(), 4u);
        for (const cs::component_ptr<WheelEffectsComponent>& smoke : effects.wheelEffects) {
            EXPECT_EQ(smoke->GetActorPointer()->GetName(), L"wheelsmoke");
            EXPECT_TRUE(smoke->GetWheel());
            EXPECT_TRUE(smoke->GetCar());
            ASSERT_EQ(smoke->GetParticleSystems().size(), 1u);
            EXPECT_TRUE(smoke->GetParticleSystems()[0]->GetEffect());
        }

        ASSERT_TRUE(effects.gearChangeFlare);
        EXPECT_EQ(effects.gearChangeFlare->GetActorPointer()->GetParent(), car.get());
        EXPECT_EQ(effects.gearChangeFlare->GetActorPointer()->GetName(), L"gearchangeflare");
        EXPECT_TRUE(effects.gearChangeFlare->GetFlare(0));
        EXPECT_TRUE(effects.gearChangeFlare->GetFlare(1));

        EXPECT_EQ(static_cast<bool>(effects.overdrive), c.isRacer);
        if (effects.overdrive) {
            EXPECT_EQ(effects.overdrive->GetActorPointer()->GetName(), L"overdrive");
            EXPECT_TRUE(effects.overdrive->GetModel(0));
            EXPECT_EQ(static_cast<bool>(effects.overdrive->GetCameraSpaceEffect()), c.isLocalPlayer);
        }
        m_Scene.reset();
    }
}

TEST_F(RaceCarEffectsTest, ANullCarGetsNothing)
{
    const RaceCarEffects effects = RaceCarEffects::Add(boost::shared_ptr<cs::Actor>(), true, true, m_Cache);
    EXPECT_TRUE(effects.wheelEffects.empty());
    EXPECT_FALSE(effects.gearChangeFlare);
    EXPECT_FALSE(effects.overdrive);
}

}  // namespace
}  // namespace car
}  // namespace zarn
