// The line map: the player's progress by the race's kind, the checkpoint
// and lap markers, and the car and arrow moved along the line (read back
// from the GLES frame).

#include "zarn/layers/LineMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../FramePixels.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "support/HeadlessLayerRun.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace layers {
namespace {

using Kind = LineMap::Race::Kind;

// A race made of plain values that a test sets before it builds a LineMap. The two fractions
// differ in scale: percent runs from 0 to 1, lapPercent from 0 to 100.
class FakeLineRace : public LineMap::Race {
public:
    Kind GetKind() const override { return kind; }
    float GetLocalDriverPercentComplete() const override { return percent; }
    int32_t GetNumCheckpoints() const override { return static_cast<int32_t>(checkpoints.size()); }
    float GetCheckpointLocation(int32_t index) const override
    {
        // An index out of range gives -1, a place off the line, so a marker set from it would fail
        // the comparison of offsets.
        return index >= 0 && index < GetNumCheckpoints() ? checkpoints[static_cast<size_t>(index)] : -1.0f;
    }
    int32_t GetLapsCompleted() const override { return lapsCompleted; }
    float GetPercentCompleteForCurrentLap() const override { return lapPercent; }
    int32_t GetNumLapsRequired() const override { return lapsRequired; }

    Kind kind = Kind::kOther;
    float percent = 0.0f;
    std::vector<float> checkpoints;
    int32_t lapsCompleted = 0;
    float lapPercent = 0.0f;
    int32_t lapsRequired = 0;
};

// "HUD_SPEEDTRAP" over the whole test screen: ten markers (points), the
// arrow (a point) and the car, a 20 px red box whose two corners move.
constexpr uint32_t kCarARGB = 0xFFFF0000u;

// Loads a small layout database into the shared LayoutData for each test. Layouts fetched by name
// are shared with the map, so a test can see there what the map changed, and one case can affect
// the next.
class LineMapTest : public ::testing::Test {
protected:
    LineMapTest()
    {
        support::LayoutDatabaseBuilder db;
        db.Colour("CAR", kCarARGB);
        db.Layout("HUD_SPEEDTRAP");
        for (int i = 1; i <= 10; ++i)
            db.Entity("HELPERPOINT", "CHECKPOINT_" + std::to_string(i)).Vertex(0, 10);
        db.Entity("HELPERPOINT", "ARROW").Vertex(0, 40);
        // The corners are 20 px apart. Moving both by the same fraction of the line keeps the
        // car's width.
        db.Entity("FILLRECT", "CAR", {{"colorId", "CAR"}}).Vertex(0, 100).Vertex(20, 120);
        db.Layout("HUD_MINIMAP");
        // Hidden in the data, so a visible line can only be the map's doing.
        db.Entity("SUBLAYOUT", "HUD_SPEEDTRAP", {{"layout", "HUD_SPEEDTRAP"}, {"isVisible", 0}}).Vertex(0, 0).Vertex(
            1000, 200);
        m_Files.Files().AddFile(L"/line.sb", db.Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/line.sb", L"/fonts");
    }
    // LayoutData outlives the fixture, so an empty database is loaded over this one to keep its
    // layouts out of later tests.
    ~LineMapTest() override
    {
        m_Files.Files().AddFile(L"/line.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/line.sb", L"/fonts");
    }
    static boost::shared_ptr<qx::layout::Layout> Get(const wchar_t* name)
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(name);
    }
    // The markers shown, by their offsets.
    static std::vector<float> Shown(const LineMap& map)
    {
        std::vector<float> offsets;
        // Markers that are null or hidden are left out, so an index into the result counts shown
        // markers, not slots.
        for (const boost::shared_ptr<qx::layout::Entity>& marker : map.GetMarkers())
            if (marker && marker->visible)
                offsets.push_back(marker->vertices[0].anchorOffsetX);
        return offsets;
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    boost::shared_ptr<FakeLineRace> m_Race = boost::make_shared<FakeLineRace>();
};

// Checkpoint races and Sirenrun use the race's own fraction, cut to 0 to 1, with NaN as 0. A road
// race counts laps: 1 done and 50 percent of the next, out of 3, is 1.5 / 3 = 0.5. With 4 done and
// 80 percent, 4.8 / 3 = 1.6 is cut to 1. Zero or negative laps give 0 instead of a division.
TEST_F(LineMapTest, TheProgressIsTheRacesFractionKeptToTheLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Kind kind;
        float percent;
        int32_t completed;
        float lapPercent;
        int32_t required;
        float expected;
    } cases[] = {
        {"checkpoint race", Kind::kCheckpointRace, 0.4f, 0, 0, 0, 0.4f},
        {"checkpoint race past the end", Kind::kCheckpointRace, 1.3f, 0, 0, 0, 1.0f},
        {"Sirenrun before the start", Kind::kSirenrun, -0.2f, 0, 0, 0, 0.0f},
        {"Sirenrun with no number", Kind::kSirenrun, nan, 0, 0, 0, 0.0f},
        {"road race half way", Kind::kRoadRace, 0, 1, 50.0f, 3, 0.5f},
        {"road race all laps done", Kind::kRoadRace, 0, 3, 0.0f, 3, 1.0f},
        {"road race beyond the laps", Kind::kRoadRace, 0, 4, 80.0f, 3, 1.0f},
        {"road race of no laps", Kind::kRoadRace, 0, 1, 50.0f, 0, 0.0f},
        {"road race of negative laps", Kind::kRoadRace, 0, 1, 50.0f, -2, 0.0f},
        {"any other race", Kind::kOther, 0.7f, 1, 50.0f, 3, 0.0f},
    };
    for (const auto& c : cases) {
        m_Race->kind = c.kind;
        m_Race->percent = c.percent;
        m_Race->lapsCompleted = c.completed;
        m_Race->lapPercent = c.lapPercent;
        m_Race->lapsRequired = c.required;
        const LineMap map(m_Race);
        EXPECT_NEAR(c.expected, map.GetPlayerRelativePosition(), 1e-6f) << c.name;
    }
    // A map built without a race must answer too, with the start of the line.
    EXPECT_EQ(0.0f, LineMap().GetPlayerRelativePosition()) << "no race";
}

// Ten slots limit both kinds, but differently. Checkpoints are cut to ten and the last is then
// dropped as the finish, so 4 show 3 and 12 show 9. Laps show the boundaries between them, so 3
// show 2, 11 show 10, and 20 still show 10.
TEST_F(LineMapTest, MarkersShowTheCheckpointsButTheFinishOrTheLapBoundaries)
{
    const struct {
        const char* name;
        Kind kind;
        int checkpoints;
        int32_t laps;
        size_t shown;
    } cases[] = {
        {"4 checkpoints", Kind::kCheckpointRace, 4, 0, 3},
        // Ten checkpoints at most, the last the finish.
        {"11 checkpoints", Kind::kCheckpointRace, 11, 0, 9},
        {"12 checkpoints", Kind::kCheckpointRace, 12, 0, 9},
        {"1 checkpoint", Kind::kCheckpointRace, 1, 0, 0},
        {"3 laps", Kind::kRoadRace, 0, 3, 2},
        {"1 lap", Kind::kRoadRace, 0, 1, 0},
        {"11 laps", Kind::kRoadRace, 0, 11, 10},
        {"20 laps", Kind::kRoadRace, 0, 20, 10},
        {"Sirenrun", Kind::kSirenrun, 0, 3, 0},
    };
    for (const auto& c : cases) {
        m_Race->kind = c.kind;
        m_Race->checkpoints.clear();
        // Evenly spaced and ending at 1: four checkpoints lie at 0.25, 0.5, 0.75 and 1.
        for (int i = 0; i < c.checkpoints; ++i)
            m_Race->checkpoints.push_back(static_cast<float>(i + 1) / static_cast<float>(c.checkpoints));
        m_Race->lapsRequired = c.laps;
        // The layout is shared between the cases, and the one before has left the line visible.
        Get(L"HUD_MINIMAP")->GetEntity(L"HUD_SPEEDTRAP")->visible = false;
        const LineMap map(m_Race);
        // All ten slots are there in each case; the unused ones are hidden, not removed.
        ASSERT_EQ(10u, map.GetMarkers().size()) << c.name;
        const std::vector<float> shown = Shown(map);
        ASSERT_EQ(c.shown, shown.size()) << c.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            // Lap boundaries are measured against the whole race: with 20 laps the ten markers run
            // from 0.05 to 0.5, so they cover only its first half.
            const float expected = c.kind == Kind::kRoadRace ? static_cast<float>(i + 1) / static_cast<float>(c.laps)
                                                             : m_Race->checkpoints[i];
            EXPECT_FLOAT_EQ(expected, shown[i]) << c.name << " marker " << i;
        }
        // Holds for Sirenrun as well, which shows the line but no markers.
        EXPECT_TRUE(Get(L"HUD_MINIMAP")->GetEntity(L"HUD_SPEEDTRAP")->visible) << c.name;
    }
    // Another race leaves the line hidden as the layout has it.
    m_Race->kind = Kind::kOther;
    Get(L"HUD_MINIMAP")->GetEntity(L"HUD_SPEEDTRAP")->visible = false;
    const LineMap other(m_Race);
    // A kind the map doesn't handle must show no markers and leave the line's visibility alone.
    EXPECT_TRUE(Shown(other).empty());
    EXPECT_FALSE(Get(L"HUD_MINIMAP")->GetEntity(L"HUD_SPEEDTRAP")->visible);
}

// Draws the line layout over the screen after the map moved its car.
class LineLayer : public qx::SpriteGraphicsLayer {
public:
    // Keeps a reference, so the map must outlive the layer.
    explicit LineLayer(LineMap& map) : m_Map(map) {}
    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        // Comes before the layout is drawn, because this call moves the car and the arrow; the
        // other way round the frame would show their old places.
        m_Map.OnDraw(graphics);
        // Drawn from the origin at 1000 px wide, so a fraction p of the race lies at x = 1000 * p.
        qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_SPEEDTRAP")->Draw(
            graphics, boost::shared_ptr<qx::TexturePack>(), 0.0f, 0.0f, 1000.0f, 200.0f, 255);
    }

private:
    LineMap& m_Map;
};

// Checks the position twice, in the layout's anchors and in the pixels, since right anchors alone
// don't prove that the car was drawn there.
TEST_F(LineMapTest, TheCarIsDrawnAtTheRacesFractionAndAtTheStartWithNoLaps)
{
    const struct {
        const char* name;
        int32_t completed;
        float lapPercent;
        int32_t required;
        // From the laps: (0 + 0.75) / 3 = 0.25 gives 250, 3 / 3 gives 1000, and no laps required
        // gives 0.
        int carX;  // left edge, px of the 1000 px line
    } cases[] = {
        {"a quarter", 0, 75.0f, 3, 250},
        {"finished", 3, 0.0f, 3, 1000},
        {"no laps required", 2, 50.0f, 0, 0},
    };
    for (const auto& c : cases) {
        m_Race->kind = Kind::kRoadRace;
        m_Race->lapsCompleted = c.completed;
        m_Race->lapPercent = c.lapPercent;
        m_Race->lapsRequired = c.required;
        LineMap map(m_Race);
        const auto layer = boost::make_shared<LineLayer>(map);
        support::HeadlessLayerRun run;
        // Wider than the 1000 px line, so that a car at the finish, from 1000 to 1020, still fits
        // on the screen.
        run.screenWidthPoints = 1024.0f;
        run.screenHeightPoints = 768.0f;
        // One frame is enough, as the map places the car afresh from the race during the draw.
        run.Run(layer, "frames 1\n");
        ASSERT_EQ(0, run.result) << run.log;
        ASSERT_FALSE(run.sink.GetFrames().empty());
        const qx::MemoryFrameSink::Frame& frame = run.sink.GetFrames().back();
        const float p = map.GetPlayerRelativePosition();
        const boost::shared_ptr<qx::layout::Layout> line = Get(L"HUD_SPEEDTRAP");
        EXPECT_FLOAT_EQ(p, line->GetEntity(L"ARROW")->vertices[0].anchorOffsetX) << c.name;
        // The car's second corner; if it stayed at the start, the box would be stretched along the
        // line instead of moved.
        EXPECT_FLOAT_EQ(p, line->GetEntity(L"CAR")->vertices[1].anchorOffsetX) << c.name;
        // Samples the middle of the box: 10 px in from its left edge, at y 110 between 100 and
        // 120.
        if (c.carX + 10 < 1024) {
            EXPECT_GT(zarntest::Channel(frame.PixelAt(c.carX + 10, 110), 24), 200)
                << c.name << std::hex << frame.PixelAt(c.carX + 10, 110);
        }
        // Just left of the car there must be no red. At the start there is nothing to the left, so
        // x = 40 is read instead, beyond the box's right edge at 20.
        if (c.carX > 0)
            EXPECT_LT(zarntest::Channel(frame.PixelAt(c.carX - 10, 110), 24), 30) << c.name;
        else
            EXPECT_LT(zarntest::Channel(frame.PixelAt(40, 110), 24), 30) << c.name << ": at the start";
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
