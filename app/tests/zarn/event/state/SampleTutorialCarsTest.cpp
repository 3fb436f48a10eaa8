// The tutorial's cars as the tuning table names them, in the content
// make-sample-content writes: the racer car's description and the police
// car's prefab (each a career's starting car).

#include <gtest/gtest.h>

#include "../../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/description/CarDescriptionComponent.h"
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

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
