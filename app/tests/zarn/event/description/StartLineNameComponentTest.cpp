/*
 * Checks the components that name the start line and the finish line, the latter with a lap count.
 * The same text is loaded into both, because both must turn it to lower case in the same way. The
 * second test goes through the type objects and checks name, parent and creation.
 */
#include "zarn/event/description/StartLineNameComponent.h"

#include <gtest/gtest.h>

#include "../LoadedRecord.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneLookup.h"
#include "zarn/event/description/FinishLineNameComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;

// Actor names are stored lower case: a line named with capitals in the
// data must still find its actor.
TEST(LineNameComponentTest, LineNamesAreStoredLowerCaseAndAbsentOnesAreEmpty)
{
    // Only letters change: "StartLine_01" becomes "startline_01". A name already in lower case and
    // an empty one come back as they were.
    const struct {
        const char* data;
        const wchar_t* stored;
    } cases[] = {
        {"StartLine_01", L"startline_01"},
        {"finish", L"finish"},
        {"", L""},
    };
    // One lookup without a scene behind it serves all the loads here; reading names and laps needs
    // nothing from it.
    cs::SceneLookup lookup(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        eventtest::LoadedRecord start(support::SceneRecord("StartLineNameComponent").String("StartLineName", c.data));
        eventtest::LoadedRecord finish(
            support::SceneRecord("FinishLineNameComponent").String("FinishLineName", c.data).Int("LapCount", 3));
        StartLineNameComponent startLine;
        startLine.LoadData(lookup, start.Get());
        FinishLineNameComponent finishLine;
        finishLine.LoadData(lookup, finish.Get());
        EXPECT_EQ(startLine.GetStartLineName(), c.stored);
        EXPECT_EQ(finishLine.GetFinishLineName(), c.stored);
        EXPECT_EQ(finishLine.GetLapCount(), 3);
    }

    FinishLineNameComponent bare;
    // Loading from no object at all must work and give an empty name and 0 laps, so 0 can also
    // mean that no count was stored.
    bare.LoadData(lookup, qx::serialization::Object());
    EXPECT_TRUE(bare.GetFinishLineName().empty());
    EXPECT_EQ(bare.GetLapCount(), 0);
}

TEST(LineNameComponentTest, TheTypesAreNamedUnderTheComponentBase)
{
    const struct {
        const cs::ComponentType* type;
        const wchar_t* name;
    } cases[] = {
        {StartLineNameComponent::Type(), L"StartLineNameComponent"},
        {FinishLineNameComponent::Type(), L"FinishLineNameComponent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.name));
        EXPECT_EQ(c.type->GetName(), c.name);
        EXPECT_EQ(c.type->GetParent(), cs::Component::Type());
        const cs::component_ptr<cs::Component> made = c.type->Create();
        ASSERT_TRUE(made);
        // The instance must report the very type object that created it, not that of its parent.
        EXPECT_EQ(made->GetType(), c.type);
        delete made.get();  // never attached
    }
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn
