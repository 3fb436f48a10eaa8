/*
 * Drives a CheckLineManager through scripted car distances and compares the crossing events it
 * sends with the expected ones. The fixture builds a 1000 m path, lines at chosen distances and
 * one driver; Make constructs the manager, Place moves the driver, and Run calls OnUpdate once per
 * distance while a CrossingRecorder listens. The manager compares each distance with the driver's
 * previous one, so the first usable update can only record. Other tests cover how the manager is
 * built from incomplete input, how listeners are registered, and which drivers it follows.
 */
#include "zarn/event/race/CheckLineManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "support/Captured.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackPositionSearch.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
using track::TrackCarDirection::Backwards;
using track::TrackCarDirection::Forwards;

constexpr float kLength = 1000.0f;
// A distance in a case's run that stands for "no track piece under the car".
constexpr float kOffTrack = -500.0f;

// The track a position searches is only tested for being there.
class NoSearch : public track::TrackPositionSearch {
public:
    bool Project(const Vectormath::Aos::Vector3&, track::TrackPlacement&) const override { return false; }
    track::TrackPieceComponent* GetTrackPieceComponent(const Vectormath::Aos::Vector3&) const override
    {
        return nullptr;
    }
};

// A driver for its track position alone.
class StillDriver : public car::Driver {
public:
    explicit StillDriver(const ActorPtr& actor) : car::Driver(actor) {}
    float GetSpeed() const override { return 0.0f; }
    float GetScaledSpeed() const override { return 0.0f; }
    void OnUpdate(const qx::Timestep&) override {}
};

// The driver is part of the comparison, so a crossing reported for the right line but the wrong
// car fails the test.
struct Crossing {
    int line;
    const car::Driver* driver;
    int32_t direction;
    bool operator==(const Crossing& o) const
    {
        return line == o.line && driver == o.driver && direction == o.direction;
    }
};

// Lets gtest print a readable crossing when two lists differ. The driver is not printed, so two
// crossings that differ only in their driver look the same in the output.
std::ostream& operator<<(std::ostream& out, const Crossing& c)
{
    return out << "line " << c.line << (c.direction == Forwards ? " forwards" : " backwards");
}

// Writes down every crossing it is told of, the line by its index.
class CrossingRecorder : public qx::IEventListener {
public:
    CrossingRecorder(const std::vector<const track::CheckLineComponent*>& lines, std::vector<Crossing>& out)
        : m_Lines(lines), m_Out(out)
    {
    }
    // The event id is checked first because the cast below is unchecked and only valid for a
    // CrossedCheckLineEvent.
    bool OnEvent(const qx::Event& event) override
    {
        if (event.GetEventId() != track::CrossedCheckLineEvent::kEventId)
            return false;
        const auto& crossed = static_cast<const track::CrossedCheckLineEvent&>(event);
        // A line that is not in the list keeps index -1, which no expected crossing uses, so it
        // shows up as a mismatch.
        int index = -1;
        for (size_t i = 0; i < m_Lines.size(); ++i)
            if (m_Lines[i] == crossed.checkLine.get())
                index = static_cast<int>(i);
        m_Out.push_back({index, crossed.driver.get(), crossed.direction});
        return true;
    }

private:
    // This is a copy, so the recorder has to be made after Make has filled the line index. The
    // output list below is a reference and must outlive the recorder.
    std::vector<const track::CheckLineComponent*> m_Lines;
    std::vector<Crossing>& m_Out;
};

// A main path 0 .. 1000 m, the track's loop flag, the lines at the given
// distances and one driver whose main-path distance each case sets.
class CheckLineManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Path.startDistance = 0.0f;
        m_Path.endDistance = kLength;
        m_DriverActor = boost::make_shared<cs::Actor>(qx::String(L"car"));
        // The raw pointer is kept so that Place can move the car directly, while the driver is
        // built on the actor that carries this component.
        m_Position = new track::TrackPositionComponent();
        m_DriverActor->AddComponent(cs::component_ptr<cs::Component>(m_Position));
        m_Driver = boost::make_shared<StillDriver>(m_DriverActor);
    }

    // Adds to the fixture's line lists and doesn't clear them, so a test that calls it repeatedly
    // must empty them first or the indices no longer start at 0. The path's end distance has to be
    // set before the call, since the manager takes its loop length from the path.
    std::unique_ptr<CheckLineManager> Make(bool looped, const std::vector<float>& distances)
    {
        m_Track.looped = looped;
        CheckLineManager::CheckLineList lines;
        for (float distance : distances) {
            m_Fixed.emplace_back(new track::TrackFixedPositionComponent(
                cs::component_ptr<track::PathComponent>(&m_Path), distance, 0.0f));
            m_Lines.emplace_back(new track::CheckLineComponent());
            // The line and its position live on the heap behind unique_ptr, so the addresses
            // handed out here stay valid while the vectors grow.
            m_Lines.back()->position = cs::component_ptr<track::TrackFixedPositionComponent>(m_Fixed.back().get());
            lines.push_back(CheckLineManager::CheckLinePtr(m_Lines.back().get()));
            m_LineIndex.push_back(m_Lines.back().get());
        }
        CheckLineManager::DriverList drivers;
        drivers.push_back(m_Driver);
        return std::unique_ptr<CheckLineManager>(
            new CheckLineManager(lines, drivers, cs::component_ptr<track::TrackComponent>(&m_Track)));
    }

    // The driver at a main-path distance on the track, or off it.
    void Place(float distance)
    {
        // Set on each call because the manager skips a position without a track, even when the
        // piece and the distance are filled in.
        m_Position->track = &m_Search;
        // An exact float comparison is enough here, because the cases pass this very constant
        // through unchanged.
        if (distance == kOffTrack) {
            m_Position->currentPiece = nullptr;
            // A car off the track still carries a coordinate. A manager that read it without
            // looking at the piece would store 123 as the previous distance, where a later test
            // expects 40.
            m_Position->pathCoordinate.distance = 123.0f;
        } else {
            m_Position->currentPiece = &m_Piece;
            m_Position->pathCoordinate.distance = distance;
        }
    }

    // Each neighbouring pair of distances makes one step, so a run of three distances on the track
    // tests two steps.
    std::vector<Crossing> Run(CheckLineManager& manager, const std::vector<float>& run)
    {
        std::vector<Crossing> crossings;
        CrossingRecorder recorder(m_LineIndex, crossings);
        manager.RegisterEventListener(&recorder);
        for (float distance : run) {
            Place(distance);
            manager.OnUpdate(qx::Timestep());
        }
        return crossings;
    }

    track::PathComponent m_Path;
    track::TrackComponent m_Track;
    track::TrackPieceComponent m_Piece;
    NoSearch m_Search;
    std::vector<std::unique_ptr<track::TrackFixedPositionComponent>> m_Fixed;
    std::vector<std::unique_ptr<track::CheckLineComponent>> m_Lines;
    // Gives a line its index by its place in the order of creation; the expected crossings name
    // lines by that index.
    std::vector<const track::CheckLineComponent*> m_LineIndex;
    boost::shared_ptr<cs::Actor> m_DriverActor;
    track::TrackPositionComponent* m_Position = nullptr;
    boost::shared_ptr<car::Driver> m_Driver;
};

TEST_F(CheckLineManagerTest, CrossingsFollowTheDriversDistanceAcrossTheSeam)
{
    struct Expected {
        int line;
        int32_t direction;
    };
    // Together the rows fix the rule for touching a line: arriving exactly on it counts in either
    // direction, and leaving it does not. With a line at 100, the run 90, 100, 95, 100, 110
    // crosses on the first and third steps only, and 110, 100, 90 crosses once, on arrival.
    const struct {
        const char* name;
        // On a loop the shorter way round decides the direction. From 995 to 5 is 10 m forwards
        // over the seam but 990 m backwards, so only the line at 997 is crossed. On an open track
        // the same jump runs backwards over the lines at 990, 900, 500 and 100.
        bool looped;
        std::vector<float> lines;
        // In the first row, 995 to 3 passes 998 and 1, 3 to 250 passes 4, 250 to 500 arrives on
        // 500, 500 to 750 passes nothing, 750 to 995 passes 994, and the last step repeats the
        // seam.
        std::vector<float> run;
        // Crossings within one step are listed in line order and not in the order the car meets
        // them. Over the seam the car reaches 998 before 1, yet index 0 comes before index 2.
        std::vector<Expected> crossings;
    } cases[] = {
        {"forwards over the seam of a loop, every lap", true, {1.0f, 500.0f, 998.0f, 994.0f, 4.0f},
         {995.0f, 3.0f, 250.0f, 500.0f, 750.0f, 995.0f, 3.0f},
         {{0, Forwards}, {2, Forwards}, {4, Forwards}, {1, Forwards}, {3, Forwards}, {0, Forwards}, {2, Forwards}}},
        {"backwards over the seam of a loop", true, {1.0f, 998.0f, 500.0f}, {3.0f, 995.0f},
         {{0, Backwards}, {1, Backwards}}},
        {"arriving on a line, backing off, arriving again", false, {100.0f}, {90.0f, 100.0f, 95.0f, 100.0f, 110.0f},
         {{0, Forwards}, {0, Forwards}}},
        {"going back over a line", false, {100.0f}, {110.0f, 100.0f, 90.0f}, {{0, Backwards}}},
        {"a jump from the end to the start of an open track", false, {100.0f, 500.0f, 900.0f, 990.0f},
         {995.0f, 5.0f}, {{0, Backwards}, {1, Backwards}, {2, Backwards}, {3, Backwards}}},
        {"the same jump on a loop goes forwards over the seam", true, {100.0f, 500.0f, 997.0f}, {995.0f, 5.0f},
         {{2, Forwards}}},
        {"two lines at one distance, in line order", false, {50.0f, 50.0f}, {40.0f, 60.0f},
         {{0, Forwards}, {1, Forwards}}},
        {"the first update only records", false, {50.0f}, {60.0f}, {}},
        {"off the track the old distance is kept", false, {50.0f, 150.0f}, {40.0f, kOffTrack, kOffTrack, 60.0f},
         {{0, Forwards}}},
        {"off the track from the start", false, {50.0f}, {kOffTrack, 60.0f, 70.0f}, {}},
        {"no lines", true, {}, {10.0f, 20.0f}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists start empty for each row so that its lines are numbered from 0. The manager of
        // the previous row is already gone by now, so nothing still points at the cleared lines.
        m_Fixed.clear();
        m_Lines.clear();
        m_LineIndex.clear();
        std::unique_ptr<CheckLineManager> manager = Make(c.looped, c.lines);
        std::vector<Crossing> expected;
        for (const Expected& e : c.crossings)
            expected.push_back({e.line, m_Driver.get(), e.direction});
        EXPECT_EQ(expected, Run(*manager, c.run));
    }
}

TEST_F(CheckLineManagerTest, LinesAreMeasuredOnTheMainPathOfTheFirstLine)
{
    std::unique_ptr<CheckLineManager> manager = Make(true, {250.0f, 750.0f});
    EXPECT_TRUE(manager->IsLooped());
    EXPECT_FLOAT_EQ(kLength, manager->GetLoopLength());
    ASSERT_EQ(2u, manager->GetPoints().size());
    EXPECT_FLOAT_EQ(250.0f, manager->GetPoints()[0].distance);
    EXPECT_EQ(m_LineIndex[1], manager->GetPoints()[1].checkLine.get());
    ASSERT_EQ(1u, manager->GetDrivers().size());
    // Before any update the driver holds the marker for no distance, which is why the first update
    // cannot report a crossing.
    EXPECT_FLOAT_EQ(CheckLineManager::kNoDistance, manager->GetDrivers()[0].previousDistance);
}

TEST_F(CheckLineManagerTest, AnOffTrackDriverKeepsItsPreviousDistance)
{
    std::unique_ptr<CheckLineManager> manager = Make(false, {50.0f});
    Run(*manager, {40.0f, kOffTrack});
    EXPECT_FLOAT_EQ(40.0f, manager->GetDrivers()[0].previousDistance);
    // Now the piece is valid and 60 lies past the line, but there is no track. The previous
    // distance must stay at 40 and not move to 60.
    m_Position->track = nullptr;
    m_Position->currentPiece = &m_Piece;
    m_Position->pathCoordinate.distance = 60.0f;
    manager->OnUpdate(qx::Timestep());
    EXPECT_FLOAT_EQ(40.0f, manager->GetDrivers()[0].previousDistance) << "a position without a track is skipped";
}

TEST_F(CheckLineManagerTest, DriversAddedAfterConstructionAreNeverTested)
{
    std::unique_ptr<CheckLineManager> manager = Make(false, {50.0f});
    std::vector<Crossing> crossings;
    CrossingRecorder recorder(m_LineIndex, crossings);
    manager->RegisterEventListener(&recorder);

    // This car is made after the manager and is never passed to it. Its move from 40 to 60 would
    // cross the line at 50 if the manager looked for new drivers.
    boost::shared_ptr<cs::Actor> lateActor = boost::make_shared<cs::Actor>(qx::String(L"late"));
    track::TrackPositionComponent* late = new track::TrackPositionComponent();
    lateActor->AddComponent(cs::component_ptr<cs::Component>(late));
    boost::shared_ptr<car::Driver> lateDriver = boost::make_shared<StillDriver>(lateActor);
    late->track = &m_Search;
    late->currentPiece = &m_Piece;
    for (float distance : {40.0f, 60.0f}) {
        late->pathCoordinate.distance = distance;
        // The known driver stands still at 10, so any crossing recorded here could only come from
        // the late one.
        Place(10.0f);
        manager->OnUpdate(qx::Timestep());
    }
    EXPECT_TRUE(crossings.empty());
    EXPECT_EQ(1u, manager->GetDrivers().size());
}

TEST_F(CheckLineManagerTest, NullAndRepeatedListenersAreIgnored)
{
    std::unique_ptr<CheckLineManager> manager = Make(false, {50.0f});
    std::vector<Crossing> first;
    std::vector<Crossing> second;
    CrossingRecorder a(m_LineIndex, first);
    CrossingRecorder b(m_LineIndex, second);
    manager->RegisterEventListener(nullptr);
    manager->RegisterEventListener(&a);
    // Registering the same listener twice must not deliver the event twice, so its list ends with
    // one entry. The second listener also gets the event, although the first returned true for it.
    manager->RegisterEventListener(&a);
    manager->RegisterEventListener(&b);
    for (float distance : {40.0f, 60.0f}) {
        Place(distance);
        manager->OnUpdate(qx::Timestep());
    }
    EXPECT_EQ(1u, first.size());
    EXPECT_EQ(1u, second.size());
}

TEST_F(CheckLineManagerTest, UnusableLinesAndDriversAreLeftOutWithALogLine)
{
    // One line is a null pointer and this one has no position. Both must be dropped, since neither
    // can be given a distance.
    track::CheckLineComponent unplaced;
    CheckLineManager::CheckLineList lines;
    lines.push_back(CheckLineManager::CheckLinePtr());
    lines.push_back(CheckLineManager::CheckLinePtr(&unplaced));
    CheckLineManager::DriverList drivers;
    drivers.push_back(boost::shared_ptr<car::Driver>());
    drivers.push_back(m_Driver);
    std::unique_ptr<CheckLineManager> manager;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        manager.reset(new CheckLineManager(lines, drivers, cs::component_ptr<track::TrackComponent>()));
    });
    EXPECT_NE(std::string::npos, log.find("without a track position")) << log;
    EXPECT_NE(std::string::npos, log.find("empty driver")) << log;
    EXPECT_TRUE(manager->GetCheckLines().empty());
    EXPECT_EQ(1u, manager->GetDrivers().size());
    EXPECT_FALSE(manager->IsLooped()) << "no track: measured as open";
    // With no lines and no track left, an update has to run through without needing either.
    Place(10.0f);
    manager->OnUpdate(qx::Timestep());
}

TEST_F(CheckLineManagerTest, ALoopOfNoLengthIsMeasuredAsOpen)
{
    // The path now starts and ends at 0, so the loop flag is set but there is no length to wrap
    // around. The manager has to fall back to open measuring and log that it did.
    m_Path.endDistance = 0.0f;
    std::unique_ptr<CheckLineManager> manager;
    const std::string log = qx::testsupport::CapturedStderr([&] { manager = Make(true, {0.0f}); });
    EXPECT_NE(std::string::npos, log.find("measured as open")) << log;
    EXPECT_FALSE(manager->IsLooped());
}

}  // namespace
}  // namespace event
}  // namespace zarn
