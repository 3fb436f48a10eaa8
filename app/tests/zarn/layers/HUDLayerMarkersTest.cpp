// The HUD's car markers: in road races and eliminators only the cars
// directly ahead of and behind the player, labelled with their positions
// (the car ahead held for half a second); elsewhere every marker without a
// label. The marker of the car behind feeds the spike-strip guide, and the
// player's oil slick on that car spins its marker.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "HUDLayoutFixture.h"
#include "RaceFakes.h"
#include "RecordingHUDLayer.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "support/HeadlessLayerRun.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace layers {
namespace {

// A car of its own, placed behind the camera by default.
class OilDriver : public layerstest::StillDriver {
public:
    // The camera in these tests sits at the origin and looks down -z, so z = 10 puts the car 10 m
    // behind it and x = 1 a metre to the side. Each driver gets an actor of its own, so that every
    // car has a separate transform.
    OilDriver() : car(boost::make_shared<qx::componentsold::Actor>(L"car"))
    {
        car->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(
            new qx::componentsold::transforms::TransformComponent()));
        car->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(1.0f, 0.0f, 10.0f));
        SetVehicleActor(car);
    }
    // Answers for the oil slick alone, and only once the test has set the flag; a question about
    // another gadget gets false even for an oiled car.
    bool IsAffectedByPowerUp(int powerUp) override { return oiled && powerUp == powerups::OilSlick; }
    bool oiled = false;
    boost::shared_ptr<qx::componentsold::Actor> car;
};

class RankedRace : public layerstest::HUDRace {
public:
    explicit RankedRace(layerstest::Calls& calls) : HUDRace(calls) {}
    int32_t GetRanking(const boost::shared_ptr<car::Driver>& driver) const override
    {
        // Looked up with find because the method is const and because a missing driver must read
        // as -1: a default of 0 would pass for first place.
        const auto found = ranks.find(driver.get());
        return found == ranks.end() ? -1 : found->second;
    }
    // Keyed by raw pointer and owning nothing; the fixture's shared pointers keep the drivers
    // alive as long as the entries are used.
    std::map<const car::Driver*, int32_t> ranks;
};

// The HUD with a spike strip the test arms.
class GuidedHUD : public RecordingHUDLayer {
public:
    using RecordingHUDLayer::RecordingHUDLayer;
    using HUDLayer::OnDraw;
    // Passes the test's flag to the two-argument drawing of the base, so a frame of the headless
    // run can go with or without markers. The using declaration above keeps that overload visible
    // beside this override.
    void OnDraw(qx::SpriteGraphics& graphics) override { HUDLayer::OnDraw(graphics, markers); }
    SpikeStripReading strip;
    bool dropRequested = false;
    bool markers = true;

    // The camera at the origin, looking down -z.
    bool GetCameraView(HUDLayer::CameraView& view) const override
    {
        view = HUDLayer::CameraView();
        return true;
    }

protected:
    // The same reading comes back on every call until the test changes it, so time in line can
    // grow over a run while the strip's own times stand still.
    SpikeStripReading ReadSpikeStrip() const override { return strip; }
    void SetSpikeStripDropRequested(bool requested) override { dropRequested = requested; }
};

class HUDLayerMarkersTest : public ::testing::Test {
protected:
    // m_Race takes m_Calls in the initialiser list, so m_Calls must stay declared before it. The
    // others enter the race in the order of m_Others, which lets the tests match marker i with
    // m_Others[i].
    HUDLayerMarkersTest() : m_Race(boost::make_shared<RankedRace>(m_Calls))
    {
        m_Race->local = m_Local;
        for (int i = 0; i < 5; ++i) {
            m_Others.push_back(boost::make_shared<OilDriver>());
            m_Race->drivers.push_back(m_Others.back());
        }
    }

    // The player at a position, the others around it in order.
    void Place(int32_t player)
    {
        m_Race->ranks.clear();
        m_Race->ranks[m_Local.get()] = player;
        int32_t r = 0;
        for (const auto& other : m_Others) {
            // The player's position is skipped so that no two cars share one. Place(2) gives the
            // others 0, 1, 3, 4 and 5; Place(0) gives them 1 to 5, which makes m_Others[0] the car
            // behind.
            if (r == player)
                ++r;
            m_Race->ranks[other.get()] = r++;
        }
    }
    boost::shared_ptr<GuidedHUD> Make(const qx::componentsold::ComponentType* type)
    {
        const auto hud = boost::make_shared<GuidedHUD>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->SetRaceType(type);
        hud->Reset();
        return hud;
    }
    // Per other driver (in order): whether the HUD drew its marker in its
    // latest drawing (and the marker drew: a car behind in reach), and the
    // marker's ranking index.
    static std::vector<std::pair<int, int>> Markers(const HUDLayer& hud)
    {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < hud.GetCarMarkers().size(); ++i) {
            const auto& marker = hud.GetCarMarkers()[i];
            const bool drawn = hud.IsCarMarkerDrawnThisFrame(i) && marker->GetLastDrawing().marker;
            out.emplace_back(drawn ? 1 : 0, marker->GetRankingIndex());
        }
        return out;
    }
    // Uses at, which throws for a driver without a position instead of quietly adding one in first
    // place.
    int32_t RankOf(size_t other) const { return m_Race->ranks.at(m_Others[other].get()); }

    hudtest::HUDFixture m_Fixture;
    layerstest::Calls m_Calls;
    boost::shared_ptr<layerstest::StillDriver> m_Local = boost::make_shared<layerstest::StillDriver>();
    std::vector<boost::shared_ptr<OilDriver>> m_Others;
    boost::shared_ptr<RankedRace> m_Race;
    qx::SpriteGraphics& m_Graphics = qx::SpriteGraphics::GetSpriteGraphics();
};

TEST_F(HUDLayerMarkersTest, RoadRacesMarkOnlyTheCarsDirectlyAheadAndBehind)
{
    // Positions count from 0. In the last row a car does stand in 4, yet none is expected behind:
    // the player in 3 gets only the car ahead.
    const struct {
        const char* name;
        const qx::componentsold::ComponentType* type;
        int32_t player;
        int32_t ahead, behind;  // positions marked, -1 none
    } cases[] = {
        {"leader of a road race", event::RoadRaceComponent::Type(), 0, -1, 1},
        {"second in an eliminator", event::EliminatorComponent::Type(), 1, 0, 2},
        {"third", event::RoadRaceComponent::Type(), 2, 1, 3},
        {"fourth sees only the car ahead", event::RoadRaceComponent::Type(), 3, 2, -1},
    };
    for (const auto& c : cases) {
        Place(c.player);
        const auto hud = Make(c.type);
        hud->OnDrawMarkers(m_Graphics);
        EXPECT_EQ(c.ahead, hud->GetAheadPosition()) << c.name;
        EXPECT_EQ(c.behind, hud->GetBehindPosition()) << c.name;
        const std::vector<std::pair<int, int>> markers = Markers(*hud);
        ASSERT_EQ(m_Others.size(), markers.size());
        for (size_t i = 0; i < markers.size(); ++i) {
            const int32_t r = RankOf(i);
            // A -1 in the table matches no car, as every other driver has a position of 0 or more.
            const bool marked = r == c.ahead || r == c.behind;
            EXPECT_EQ(marked ? 1 : 0, markers[i].first) << c.name << ": the car in " << r;
            EXPECT_EQ(marked ? r : -1, markers[i].second) << c.name << ": the car in " << r;
        }
    }
}

TEST_F(HUDLayerMarkersTest, OtherRacesDrawEveryMarkerWithoutALabelAndFifthPlaceKeepsTheSelection)
{
    Place(1);
    const auto other = Make(nullptr);
    other->OnDrawMarkers(m_Graphics);
    for (const auto& marker : Markers(*other))
        EXPECT_EQ(std::make_pair(1, -1), marker);
    EXPECT_FALSE(other->GetAheadDriver());
    EXPECT_FALSE(other->GetBehindDriver());

    const auto road = Make(event::RoadRaceComponent::Type());
    road->OnDrawMarkers(m_Graphics);
    ASSERT_EQ(0, road->GetAheadPosition());
    // The neighbours of position 4 would be 3 and 5. The expected 0 and 2 are what the drawing
    // from position 1 had chosen, so nothing is chosen anew here.
    Place(4);
    road->OnDrawMarkers(m_Graphics);
    EXPECT_EQ(0, road->GetAheadPosition()) << "from fifth place the selection is left as it was";
    EXPECT_EQ(2, road->GetBehindPosition());
}

TEST_F(HUDLayerMarkersTest, TheCarAheadStaysMarkedHalfASecondBeforeAnotherTakesItsPlace)
{
    // The others hold 0, 1, 3, 4 and 5, so the car ahead is m_Others[1] in position 1. The swap
    // below puts m_Others[0] there and sends the first car to the lead.
    Place(2);
    const auto hud = Make(event::RoadRaceComponent::Type());
    hud->OnDrawMarkers(m_Graphics);
    const boost::shared_ptr<car::Driver> first = hud->GetAheadDriver();
    ASSERT_TRUE(first);
    // Another car moves into the place ahead.
    std::swap(m_Race->ranks[first.get()], m_Race->ranks[m_Others[0].get()]);
    ASSERT_NE(first, m_Others[0]);
    // 300 ms is inside the half second; the 250 ms further down bring the total to 550 ms, past
    // it, and the next drawing hands the place over.
    hud->OnUpdate(qx::Timestep(300));
    hud->OnDrawMarkers(m_Graphics);
    EXPECT_EQ(first, hud->GetAheadDriver()) << "held";
    hud->OnUpdate(qx::Timestep(250));
    hud->OnDrawMarkers(m_Graphics);
    EXPECT_EQ(boost::shared_ptr<car::Driver>(m_Others[0]), hud->GetAheadDriver());
    // The newcomer starts with the full hold time, not with what the last car left over.
    EXPECT_FLOAT_EQ(0.5f, hud->GetAheadHoldTime());
}

TEST_F(HUDLayerMarkersTest, TheMarkerOfTheCarBehindTurnsTheGuideGreenAndAsksTheStripToDrop)
{
    // At 60 frames a second 15 frames are 250 ms and 120 are 2000 ms. The first is enough for
    // green but not for the drop; the last row shows that the same two seconds bring neither when
    // the markers are not drawn.
    const struct {
        const char* name;
        bool markers;
        int frames;  // of the headless run, 60 a second
        bool green, drop;
    } cases[] = {
        {"a quarter second in line", true, 15, true, false},
        {"two seconds in line", true, 120, true, true},
        {"no markers drawn", false, 120, false, false},
    };
    for (const auto& c : cases) {
        Place(0);
        const auto hud = Make(event::RoadRaceComponent::Type());
        hud->markers = c.markers;
        hud->strip.armed = true;
        hud->strip.sinceActivationMs = 1000;
        hud->strip.maximumMs = 6000;
        hud->strip.remainingMs = 6000;
        // The car in second sits 1 m to the side, behind (as every car).
        support::HeadlessLayerRun run;
        run.screenWidthPoints = 1024.0f;
        run.screenHeightPoints = 768.0f;
        run.Run(hud, "frames " + std::to_string(c.frames) + "\n");
        ASSERT_EQ(0, run.result) << run.log;
        const SpikeStripGuide& guide = hud->GetSpikeStripGuide();
        EXPECT_EQ(c.markers, guide.IsBehindSeen()) << c.name;
        EXPECT_EQ(c.green, guide.IsGreen()) << c.name << ": " << guide.GetInLineMs() << " ms in line";
        EXPECT_EQ(c.drop, hud->dropRequested) << c.name << ": " << guide.GetInLineMs() << " ms in line";
        // The sum is about 0.0909. It is held to 1e-6 where markers are drawn; without them the
        // tolerance of 1 leaves the needle practically free.
        EXPECT_NEAR(0.0865f + 0.2f * 0.02183f, guide.GetNeedleOffset(), c.markers ? 1e-6f : 1.0f) << c.name;
        for (size_t i = 0; i < m_Others.size(); ++i) {
            if (RankOf(i) == 1 && c.markers) {
                EXPECT_EQ(guide.GetColour(), hud->GetCarMarkers()[i]->GetLastDrawing().colour) << c.name;
            }
        }
    }
}

// The player's oil slick reaches the HUD as its gadget's success (the
// owner's flag set); an opponent's, or another gadget's, spins nothing.
TEST_F(HUDLayerMarkersTest, TheOilSlickSpinsTheCarBehindOnlyWhenItCaughtIt)
{
    // Each row after the first changes one condition of the first: the car's flag, the event's
    // owner, the gadget, the race type. A spin needs all four.
    const struct {
        const char* name;
        const qx::componentsold::ComponentType* type;
        bool oiled;
        int32_t powerUp;
        bool players;
        bool spins;
    } cases[] = {
        {"caught in a road race", event::RoadRaceComponent::Type(), true, powerups::OilSlick, true, true},
        {"missed", event::RoadRaceComponent::Type(), false, powerups::OilSlick, true, false},
        {"an opponent's oil slick", event::RoadRaceComponent::Type(), true, powerups::OilSlick, false, false},
        {"another gadget's success", event::RoadRaceComponent::Type(), true, powerups::Jammer, true, false},
        {"no car behind is selected in other races", nullptr, true, powerups::OilSlick, true, false},
    };
    for (const auto& c : cases) {
        Place(0);
        for (const auto& other : m_Others)
            other->oiled = c.oiled;
        const auto hud = Make(c.type);
        // Drawn before the event so that a car behind is already selected in the road races.
        hud->OnDrawMarkers(m_Graphics);
        // The event counts as handled in every row, even where nothing spins.
        EXPECT_TRUE(hud->ProcessPowerUpEvent(powerups::PowerUpSuccessEvent(c.powerUp, c.players))) << c.name;
        EXPECT_EQ(c.spins, hud->GetSpikeStripGuide().IsSpinning()) << c.name;
        EXPECT_EQ(c.spins, hud->GetSpikeStripGuide().GetHold().IsRunning()) << c.name;
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
