/*
 * Checks how a fog component gets its colour and distances, first from scene records and then by
 * copying another component. The fixture tests build a record, load it as the single node "fog"
 * and compare the m3g::Fog that the loaded component holds. The copy tests need no scene: they
 * make components directly and work on their fog field. Mode and density are expected at LINEAR
 * and 1 after either path.
 */
#include "zarn/track/FogComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "TrackSceneTest.h"
#include "support/Captured.h"
#include "support/SceneRecord.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

class FogComponentTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // Registered before any Load, so that the type name "FogComponent" in a record can be
        // resolved.
        cs::ComponentType::RegisterComponentType(FogComponent::Type());
    }

    // The fog that the record loads into, as a track scene holds it.
    const m3g::Fog* LoadFog(const SceneRecord& record)
    {
        // Null stands for a failed load as well as for a node without the component, so callers
        // assert on the pointer first. It is a raw pointer and does not keep the fog alive.
        if (!Load({{"fog", {record}, {}}}))
            return nullptr;
        const FogComponent* fog = Find<FogComponent>(L"/fog");
        return fog ? fog->GetFog().get() : nullptr;
    }
};

SceneRecord Channels(int red, int green, int blue)
{
    return SceneRecord().Int("Red", red).Int("Green", green).Int("Blue", blue);
}

TEST_F(FogComponentTest, TheColourComesFromTheRecordWhenItHasRedElseFromColour)
{
    const struct {
        const char* name;
        SceneRecord record;
        // Alpha, red, green, blue from the top byte down: 10, 20, 30 become 0A, 14, 1E under an
        // opaque FF.
        uint32_t argb;
    } cases[] = {
        {"top-level channels win over Colour",
         SceneRecord("FogComponent").Int("Red", 10).Int("Green", 20).Int("Blue", 30).Object("Colour",
                                                                                             Channels(1, 2, 3)),
         0xFF0A141Eu},
        {"Green alone is not enough: Colour is used",
         SceneRecord("FogComponent").Int("Green", 99).Object("Colour", Channels(1, 2, 3)), 0xFF010203u},
        {"Red alone, the rest 0", SceneRecord("FogComponent").Int("Red", 200), 0xFFC80000u},
        {"a Colour missing a channel", SceneRecord("FogComponent").Object("Colour", SceneRecord().Int("Blue", 7)),
         0xFF000007u},
        {"no keys: opaque black", SceneRecord("FogComponent"), 0xFF000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const m3g::Fog* fog = LoadFog(c.record);
        ASSERT_NE(fog, nullptr);
        // Compared as unsigned, because with alpha FF the top bit is set and a signed int would be
        // negative.
        EXPECT_EQ(static_cast<uint32_t>(fog->GetColor()), c.argb);
    }
}

TEST_F(FogComponentTest, DistancesAreLinearAndModeAndDensityKeepTheirDefaults)
{
    const m3g::Fog* fog = LoadFog(SceneRecord("FogComponent").Float("Near", 25.0f).Float("Far", 400.0f));
    ASSERT_NE(fog, nullptr);
    EXPECT_FLOAT_EQ(fog->GetNearDistance(), 25.0f);
    EXPECT_FLOAT_EQ(fog->GetFarDistance(), 400.0f);
    EXPECT_EQ(fog->GetMode(), m3g::Fog::LINEAR);
    EXPECT_FLOAT_EQ(fog->GetDensity(), 1.0f);

    // A second load in the same test; the pointer from the first one is not used after this.
    const m3g::Fog* bare = LoadFog(SceneRecord("FogComponent"));
    ASSERT_NE(bare, nullptr);
    EXPECT_FLOAT_EQ(bare->GetNearDistance(), 0.0f);
    EXPECT_FLOAT_EQ(bare->GetFarDistance(), 0.0f);
}

TEST_F(FogComponentTest, ADistanceThatIsNotFiniteIsReadAsZero)
{
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        const m3g::Fog* fog = nullptr;
        // The load runs inside the capture so that its log can be searched; the fog comes out
        // through the reference.
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { fog = LoadFog(SceneRecord("FogComponent").Float("Near", bad).Float("Far", 300.0f)); });
        ASSERT_NE(fog, nullptr);
        EXPECT_FLOAT_EQ(fog->GetNearDistance(), 0.0f);
        // One bad distance must not spoil the other, and the log has to name the key at fault.
        EXPECT_FLOAT_EQ(fog->GetFarDistance(), 300.0f);
        EXPECT_NE(log.find("Near"), std::string::npos) << log;
    }
}

TEST(FogComponentCopyTest, CopyFromTakesColourAndDistancesButNotModeOrDensity)
{
    FogComponent source;
    source.fog->SetLinear(5.0f, 50.0f);
    source.fog->SetColor(static_cast<int>(0xFF336699u));
    // Mode and density are set away from the defaults, LINEAR and 1, so that copying them by
    // mistake would show in the target.
    source.fog->SetMode(m3g::Fog::EXPONENTIAL);
    source.fog->SetDensity(0.25f);
    FogComponent target;
    const m3g::Fog* kept = target.fog.get();

    target.CopyFrom(cs::component_ptr<FogComponent>(&source));
    EXPECT_EQ(target.fog.get(), kept) << "the track's fog object stays the one it has";
    EXPECT_EQ(static_cast<uint32_t>(target.fog->GetColor()), 0xFF336699u);
    EXPECT_FLOAT_EQ(target.fog->GetNearDistance(), 5.0f);
    EXPECT_FLOAT_EQ(target.fog->GetFarDistance(), 50.0f);
    EXPECT_EQ(target.fog->GetMode(), m3g::Fog::LINEAR);
    EXPECT_FLOAT_EQ(target.fog->GetDensity(), 1.0f);

    // A null source is refused with a log line, and the target keeps the far distance of 50 from
    // the copy before.
    const std::string log =
        qx::testsupport::CapturedStderr([&] { target.CopyFrom(cs::component_ptr<FogComponent>()); });
    EXPECT_NE(log.find("CopyFrom: refused"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(target.fog->GetFarDistance(), 50.0f);
}

TEST(FogComponentCopyTest, TheTypeIsNamedForSceneFiles)
{
    EXPECT_EQ(FogComponent::Type()->GetName(), qx::String(L"FogComponent"));
    EXPECT_EQ(FogComponent::Type()->GetParent(), cs::Component::Type());
}

}  // namespace
}  // namespace track
}  // namespace zarn
