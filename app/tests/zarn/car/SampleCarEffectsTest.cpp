// The car effects of the sample content that make-sample-content writes:
// the box car's flames, bonnet and smoke actors as its prefab loads on the
// sample oval, the wheel-smoke prefabs under those actors, and the effect
// models with their clips.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarEffectFiles.h"
#include "DriveHarness.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "zarn/car/effects/CarBonnetComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/rendering/AnimatedMeshComponent.h"
#include "zarn/rendering/ParticleSystemComponent.h"

namespace {

namespace cs = qx::componentsold;
using cartest::Ascii;
using cartest::On;
using zarn::car::CarBonnetComponent;
using zarn::car::NitroComponent;
using zarn::car::WheelEffectsComponent;

// Every actor of the tree with that name.
void Named(const boost::shared_ptr<cs::Actor>& actor, const wchar_t* name,
           std::vector<boost::shared_ptr<cs::Actor>>& out)
{
    // The actor passed in is tested as well as its children, parents before children, so matches
    // arrive in tree order. Matches are appended and the vector is not cleared, so a caller that
    // goes on to count them has to pass an empty one.
    if (actor->GetName() == name)
        out.push_back(actor);
    for (const boost::shared_ptr<cs::Actor>& child : actor->GetChildren())
        Named(child, name, out);
}

// Gives each test the box car loaded on the sample oval, with an object cache of its own installed
// as the loader's default for the length of the test.
class SampleCarEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These types are registered before Load reads the car's prefab, because the tests look
        // for both components on the loaded actors.
        for (const cs::ComponentType* type : {NitroComponent::Type(), CarBonnetComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        ASSERT_TRUE(m_Drive.Load(m_Dir));
        // The loader now points at a member of this fixture, so TearDown has to take the pointer
        // back before the fixture is destroyed.
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        // Without this the static pointer would still refer to the dead fixture's cache when the
        // next test loads a model.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        // The clip cache is static too, so clips read by one test would otherwise stay for the
        // next.
        AnimData3D::ClearCache();
    }

    // Declared before the harness that loads from it: members are destroyed in reverse order, so
    // the directory outlives the harness.
    qx::testsupport::TempDir m_Dir;
    cartest::DriveHarness m_Drive;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleCarEffects, TheBoxCarCarriesTwoFlamesItsBonnetAndASmokeActorAtEveryWheel)
{
    // The raw pointer is used after the temporary that gave it is gone, so it relies on the car's
    // actor keeping the component.
    const NitroComponent* nitro = On<NitroComponent>(m_Drive.CarActor()).get();
    ASSERT_NE(nitro, nullptr);
    // Fatal on a mismatch, as the loop below indexes exactly two emitters.
    ASSERT_EQ(nitro->GetEmitterCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const zarn::rendering::AnimatedMeshComponent& flame = *nitro->GetEmitter(i);
        EXPECT_EQ(flame.GetMeshFile(), L"/published/models/cars/fx_nitro_flame.m3g");
        ASSERT_TRUE(flame.GetMesh());
        EXPECT_EQ(flame.GetMesh()->GetChildCount(), 1);
        EXPECT_FALSE(flame.GetMesh()->IsRenderingEnabled()) << "hidden until nitro";
        // The flame is hidden at this point, yet its mesh, player and clip data are already there,
        // so switching it on needs no further load.
        EXPECT_TRUE(flame.GetAnimPlayer()->GetAnimData()->GetChannelIsValid(L"ACTIVE"));
    }

    std::vector<boost::shared_ptr<cs::Actor>> bonnets;
    Named(m_Drive.CarActor(), L"bonnet", bonnets);
    ASSERT_EQ(bonnets.size(), 1u);
    // Both counts are asserted before the index that relies on them. The bonnet actor is only a
    // holder: the component and the mesh sit on its single child, while the visibility checked at
    // the end belongs to the holder.
    ASSERT_EQ(bonnets[0]->GetChildren().size(), 1u);
    const boost::shared_ptr<cs::Actor> plateActor = bonnets[0]->GetChildren()[0];
    const CarBonnetComponent* bonnet = On<CarBonnetComponent>(plateActor).get();
    ASSERT_NE(bonnet, nullptr);
    EXPECT_EQ(bonnet->GetCar().get(), &m_Drive.Car());
    const cs::m3g::MeshComponent* plate = plateActor->GetMeshComponent();
    ASSERT_NE(plate, nullptr);
    ASSERT_TRUE(plate->GetMesh());
    const m3g::AppearanceBase* paint = plate->GetMesh()->GetAppearance(0);
    ASSERT_NE(paint, nullptr);
    // M3G draws higher layers later, and with the depth test off the plate covers what was drawn
    // before it, however near that was.
    EXPECT_EQ(paint->GetLayer(), 51);
    EXPECT_FALSE(paint->GetCompositingMode()->IsDepthTestEnabled());
    ASSERT_NE(bonnets[0]->GetNodeComponent(), nullptr);
    EXPECT_FALSE(bonnets[0]->GetNodeComponent()->IsVisible()) << "shown only in the bonnet view";

    std::vector<boost::shared_ptr<cs::Actor>> smoke;
    Named(m_Drive.CarActor(), WheelEffectsComponent::kSmokeActorName, smoke);
    ASSERT_EQ(smoke.size(), 4u);
    // A smoke actor is tied to its wheel by its place in the tree: the direct parent must carry
    // the wheel component, and a smoke actor hung elsewhere under the car would fail here.
    for (const boost::shared_ptr<cs::Actor>& actor : smoke)
        EXPECT_TRUE(actor->GetParent()->GetComponent(zarn::car::RaycastWheelComponent::Type()));
}

TEST_F(SampleCarEffects, TheSmokePrefabsGiveEveryWheelItsParticleSystem)
{
    std::vector<boost::shared_ptr<cs::Actor>> smoke;
    Named(m_Drive.CarActor(), WheelEffectsComponent::kSmokeActorName, smoke);
    ASSERT_FALSE(smoke.empty());
    // Both prefabs are tried under the same smoke actor, one after the other, so each pass has to
    // leave that actor as it found it.
    for (const wchar_t* prefab : {WheelEffectsComponent::kLocalSmokePrefab, WheelEffectsComponent::kEnemySmokePrefab}) {
        SCOPED_TRACE(Ascii(prefab));
        const boost::shared_ptr<cs::Actor>& wheel = smoke[0];
        const boost::shared_ptr<cs::Actor> root = cs::SceneDeserializer::DeserializePrefab(
            prefab, L"root", wheel, m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(root);
        // The component_ptr on the next line takes the new object over. The raw pointer stays
        // usable for as long as the actor holds the component.
        WheelEffectsComponent* effects = new WheelEffectsComponent();
        wheel->AddComponent(cs::component_ptr<cs::Component>(effects));
        // The scene hook is called by hand, and last: the prefab already hangs under the actor and
        // the component is already on it, so its particle system, wheel and car can be found.
        effects->OnActorAddedToScene(wheel->GetScene());
        ASSERT_EQ(effects->GetParticleSystems().size(), 1u);
        EXPECT_TRUE(effects->GetParticleSystems()[0]->GetEffect());
        EXPECT_TRUE(effects->GetWheel());
        EXPECT_EQ(effects->GetCar().get(), &m_Drive.Car());
        // Undoes the pass. A prefab left behind would still be under the actor in the second pass,
        // which expects exactly one particle system. The component must not be touched after this
        // line, as the actor's reference may have been the last.
        wheel->RemoveComponent(effects);
        wheel->RemoveChild(root);
    }
}

TEST_F(SampleCarEffects, EveryEffectModelPlaysTheEffectClipsToTheirTriggers)
{
    // Keeps the trigger names in the order they fire, so that a missing, repeated or misplaced
    // trigger shows up in one comparison.
    struct Log : AnimPlayer3D::TriggerListener {
        virtual ~Log() {}
        void OnAnimTrigger(const qx::String& name, AnimPlayer3D*) override { names.push_back(Ascii(name)); }
        std::vector<std::string> names;
    };
    // One row per model: the clips to play, in order, and the trigger expected from each. The gear
    // change flare has a single clip, so its row holds one of each.
    const struct {
        const wchar_t* file;
        std::vector<const char*> clips;
        std::vector<std::string> triggers;
    } cases[] = {
        {L"/published/models/cars/fx_nitro_flame.m3g", {"ACTIVATE", "ACTIVE", "DEACTIVATE"},
         {"EndActivate", "EndLoop", "EndDeactivate"}},
        {L"/published/models/cars/fx_nitro_bonnet_bumper.m3g", {"ACTIVATE", "ACTIVE", "DEACTIVATE"},
         {"EndActivate", "EndLoop", "EndDeactivate"}},
        {L"/published/models/cars/fx_overdrive.m3g", {"ACTIVATE", "ACTIVE", "DEACTIVATE"},
         {"EndActivate", "EndLoop", "EndDeactivate"}},
        {L"/published/models/cars/fx_overdrive_lights.m3g", {"ACTIVATE", "ACTIVE", "DEACTIVATE"},
         {"EndActivate", "EndLoop", "EndDeactivate"}},
        {L"/published/models/cars/fx_overdrive_bonnet_bumper.m3g", {"ACTIVATE", "ACTIVE", "DEACTIVATE"},
         {"EndActivate", "EndLoop", "EndDeactivate"}},
        {L"/published/models/cars/fx_radarjam.m3g", {"ACTIVATE", "ACTIVE", "DEACTIVATE"},
         {"EndActivate", "EndLoop", "EndDeactivate"}},
        {L"/published/models/cars/fx_gearchange_flare.m3g", {"ACTIVATE"}, {"EndActivate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Ascii(c.file));
        Model model;
        model.Load(c.file, 0);
        ASSERT_EQ(model.rootGroup->GetChildCount(), 1);
        ASSERT_TRUE(model.animPlayer);
        Log log;
        // Set before the first clip starts, so that no trigger can fire unheard.
        model.animPlayer->triggerListener = &log;
        for (const char* clip : c.clips) {
            // Builds the string from a range of plain chars, each converted to the string's own
            // character type. That is enough because the clip names are ASCII.
            const qx::String id(clip, clip + std::string(clip).size());
            ASSERT_TRUE(model.animData->GetChannelIsValid(id)) << clip;
            model.animPlayer->SetAnim(id, 0x30);
            // Every clip is over within 20 frames of 40 ms.
            model.animPlayer->UpdateAnim(800.0f);
        }
        // The whole list is compared: three clips must give exactly three names in playing order,
        // so a clip that loops past its end and fires twice fails as well.
        EXPECT_EQ(log.names, c.triggers);
    }
}

}  // namespace
