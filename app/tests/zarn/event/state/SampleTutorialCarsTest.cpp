// The tutorial's cars as the tuning table names them, in the content
// make-sample-content writes: the racer car's description and the police
// car's prefab (the racer career's starting car, the police career's top
// car); and the police tutorial car's model, which lets go where the police
// career's starting car grips.

#include <gtest/gtest.h>

#include "../../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace event {
namespace state {
namespace {

namespace cs = qx::componentsold;

TEST(SampleTutorialCars, TheCarsTheTuningTableNamesAreInTheContent)
{
    zarn::RegisterComponentTypes();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    const debug::Tweaks tweaks(3);
    qx::m3g::ObjectCache cache;
    for (const qx::String& name : {tweaks.m_TutorialRacerCar, tweaks.m_TutorialCopCar}) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        ASSERT_FALSE(name.empty());
        const boost::shared_ptr<cs::Actor> car = cs::SceneDeserializer::DeserializePrefab(
            qx::String(L"/published/cars/") + name + L".prefabs.sb", L"root", cache,
            cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(car);
        const cs::component_ptr<car::CarDescriptionComponent> description =
            car->FindComponent<car::CarDescriptionComponent>();
        ASSERT_TRUE(description);
        EXPECT_FALSE(description->m_PrefabFilename.empty());
    }
    qx::VFS::GetVFS()->Clear();
}

// The front and rear axles' sideways friction of a car model at a slip
// angle; false when the model does not load as a car of two axles.
bool AxleFriction(const qx::String& model, qx::m3g::ObjectCache& cache, float slip, float& front, float& rear)
{
    const boost::shared_ptr<cs::Actor> car =
        cs::SceneDeserializer::DeserializePrefab(model, L"root", cache, cs::AssetCollection::AssetFilter());
    if (!car)
        return false;
    // The axles sit on the chassis, a child of the root.
    int axles = 0;
    for (const boost::shared_ptr<cs::Actor>& chassis : car->GetChildren()) {
        for (const boost::shared_ptr<cs::Actor>& child : chassis ? chassis->GetChildren() : cs::Actor::ChildList()) {
            const cs::component_ptr<car::RaycastAxleComponent> axle =
                child ? child->FindComponent<car::RaycastAxleComponent>() : cs::component_ptr<car::RaycastAxleComponent>();
            if (!axle)
                continue;
            ++axles;
            (axle->IsFrontAxle() ? front : rear) = axle->GetSidewaysFrictionForce(slip);
        }
    }
    return axles == 2;
}

TEST(SampleTutorialCars, ThePoliceTutorialCarGripsAsTheStartingCarAndSlidesWhereItGrips)
{
    zarn::RegisterComponentTypes();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    const debug::Tweaks tweaks(3);
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> description = cs::SceneDeserializer::DeserializePrefab(
        qx::String(L"/published/cars/") + tweaks.m_TutorialCopCar + L".prefabs.sb", L"root", cache,
        cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(description);
    const cs::component_ptr<car::CarDescriptionComponent> tutorial =
        description->FindComponent<car::CarDescriptionComponent>();
    ASSERT_TRUE(tutorial);
    const qx::String starting = L"/published/cars/models/box_cop_car.prefabs.sb";
    ASSERT_NE(starting, tutorial->m_PrefabFilename) << "the tutorial's police car is the career's starting car";
    // Slip angles in degrees: the grip of a car holding its line (the
    // curves' shared nodes), and of a car spun sideways.
    const struct {
        float slip;
        bool same;
    } cases[] = {{2.0f, true}, {10.0f, true}, {30.0f, false}, {90.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slip);
        float front = 0.0f, rear = 0.0f, boxFront = 0.0f, boxRear = 0.0f;
        ASSERT_TRUE(AxleFriction(tutorial->m_PrefabFilename, cache, c.slip, front, rear));
        ASSERT_TRUE(AxleFriction(starting, cache, c.slip, boxFront, boxRear));
        ASSERT_GT(boxFront, 0.0f);
        ASSERT_GT(boxRear, 0.0f);
        if (c.same) {
            EXPECT_FLOAT_EQ(boxFront, front);
            EXPECT_FLOAT_EQ(boxRear, rear);
        } else {
            EXPECT_LT(front, boxFront / 10.0f);
            EXPECT_LT(rear, boxRear / 10.0f);
        }
    }
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
