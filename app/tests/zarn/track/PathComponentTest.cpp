/*
 * Checks how paths made of spline-backed nodes answer questions about distance, position and light
 * along a route. Part of the tests load scene records through the TrackSceneTest fixture, which
 * also exercises reference resolving and the derived lists; the others link components directly in
 * code, to reach states such as circular parents or lengths that are not numbers. A branch carries
 * two scales, its own distances and those of the main path, and many expected numbers come from
 * converting between them. Components built in code are linked through component_ptr without
 * handing over ownership, so they have to live as long as the lookups that follow the links.
 * Refused input is checked by the neutral answer and by the line captured from stderr.
 */
#include "zarn/track/PathComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TrackSceneTest.h"
#include "support/Captured.h"
#include "support/VectormathNear.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {
namespace {

using qx::testsupport::ExpectNear;
using support::SceneActor;
using support::SceneRecord;
using support::TrackSceneBuilder;
using Vectormath::Aos::Vector3;

// Every ordered comparison with this value is false, so range checks written as comparisons let it
// fall through in whichever direction they happen to be phrased.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A path-node actor whose own straight spline runs from (x0, 0, z) to
// (x0 + length, 0, z) and covers path distances start .. start + length.
SceneActor NodeActor(const std::string& name, const std::string& path, float start, float length, float x0, float z,
                     const std::string& next, const std::string& previous)
{
    // The node and its spline sit on one actor, so the actor's own path "/name" serves as the
    // ParentSpline reference.
    SceneRecord node("PathNodeComponent");
    node.Reference("ParentPath", path).Reference("ParentSpline", "/" + name);
    // An empty name leaves the reference out of the record altogether, which gives an open path's
    // end no link instead of one that fails to resolve.
    if (!next.empty())
        node.Reference("NextPathNodeInPath", next);
    if (!previous.empty())
        node.Reference("PreviousPathNodeInPath", previous);
    SceneRecord spline("TrackSplineComponent");
    spline
        .Objects("NodesStructs",
                 {TrackSceneBuilder::SplineNode(0.0f, length, x0, z),
                  TrackSceneBuilder::SplineNode(length, 0.0f, x0 + length, z)})
        .Float("Length", length)
        .Float("StartDistance", start);
    // The last, empty list is the actor's children; the light scene further down fills it.
    return SceneActor{name, {node, spline}, {}};
}

// The order of the names becomes the order of the path's node list, and lookups depend on it when
// several splines cover one distance.
SceneRecord Path(const std::vector<std::string>& nodes, float start, float end)
{
    SceneRecord path("PathComponent");
    path.References("PathNodesArray", nodes).Float("StartDistance", start).Float("EndDistance", end);
    return path;
}

// Ties a path built in code into the route as a branch from start to end
// (either may be null), covering path distances s .. e and main-path
// distances sm .. em.
void Branch(PathComponent& branch, float s, float e, float sm, float em, PathComponent* start, PathComponent* end)
{
    // The two ranges may differ in length, and their ratio is the branch's scale: 200 .. 300
    // against 200 .. 260 makes each branch metre count as 0.6 main-path metres.
    branch.startDistance = s;
    branch.endDistance = e;
    branch.startMainPathDistance = sm;
    branch.endMainPathDistance = em;
    // The pointers refer to paths the caller keeps as locals or fixture members, so both parents
    // must stay alive while the branch is queried.
    branch.startParent = qx::componentsold::component_ptr<PathComponent>(start);
    branch.endParent = qx::componentsold::component_ptr<PathComponent>(end);
}

// The looped main path M (0 .. 1000, four splines of 250 m along X), the
// branch B (200 .. 300, forking at main-path 200 and merging at 260, 20 m
// to the side) and an open main path O (0 .. 100).
class PathTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // The branch is 100 m long but replaces only 60 m of the main path, so a mix-up of the two
        // scales shows in the expected numbers.
        SceneRecord branch = Path({"/b0"}, 200.0f, 300.0f);
        branch.Float("StartMainPathDistance", 200.0f)
            .Float("EndMainPathDistance", 260.0f)
            .Reference("StartParent", "/m")
            .Reference("EndParent", "/m");
        // The links from m3 on to m0 and from m0 back to m3 close the loop. The nodes of the
        // branch and of the open path have no neighbours. A fatal failure here makes googletest
        // skip the test body, so the tests can use the pointers without checking them.
        ASSERT_TRUE(Load({
            {"m", {Path({"/m0", "/m1", "/m2", "/m3"}, 0.0f, 1000.0f)}, {}},
            NodeActor("m0", "/m", 0.0f, 250.0f, 0.0f, 0.0f, "/m1", "/m3"),
            NodeActor("m1", "/m", 250.0f, 250.0f, 250.0f, 0.0f, "/m2", "/m0"),
            NodeActor("m2", "/m", 500.0f, 250.0f, 500.0f, 0.0f, "/m3", "/m1"),
            NodeActor("m3", "/m", 750.0f, 250.0f, 750.0f, 0.0f, "/m0", "/m2"),
            {"b", {branch}, {}},
            NodeActor("b0", "/b", 200.0f, 100.0f, 200.0f, 20.0f, "", ""),
            {"o", {Path({"/o0"}, 0.0f, 100.0f)}, {}},
            NodeActor("o0", "/o", 0.0f, 100.0f, 0.0f, -50.0f, "", ""),
        }));
        m = Find<PathComponent>(L"/m");
        b = Find<PathComponent>(L"/b");
        o = Find<PathComponent>(L"/o");
        ASSERT_TRUE(m && b && o);
    }

    // The coordinate is compared along with the position, so two answers must agree on the
    // distance within the spline and on the side offset, not just on the place in the world.
    static void ExpectSamePoint(const TrackSplinePointInfo& actual, const TrackSplinePointInfo& expected)
    {
        ExpectNear(actual.position, expected.position);
        ExpectNear(actual.tangent, expected.tangent);
        EXPECT_FLOAT_EQ(expected.coordinate.distance, actual.coordinate.distance);
        EXPECT_FLOAT_EQ(expected.coordinate.offset, actual.coordinate.offset);
    }

    // Lets the case tables pick a path by letter, since the pointers are known only after SetUp. A
    // letter other than 'm' or 'b' selects the open path.
    const PathComponent* Named(char name) const { return name == 'm' ? m : (name == 'b' ? b : o); }

    const PathComponent* m = nullptr;
    const PathComponent* b = nullptr;
    const PathComponent* o = nullptr;
};

// Pins the loaded scene first, so a failure here explains failures in the tests below. Being tied
// to a parent at both ends does not make the branch looped, and a path without parents is its own
// main path.
TEST_F(PathTest, TheSceneGivesTheRangesParentsAndLoop)
{
    EXPECT_TRUE(m->IsLooped());
    EXPECT_FALSE(o->IsLooped());
    EXPECT_FALSE(b->IsLooped());
    ASSERT_EQ(4u, m->pathNodes.size());
    EXPECT_EQ(Find<PathNodeComponent>(L"/m2"), m->pathNodes[2].get());
    EXPECT_FLOAT_EQ(200.0f, b->startDistance);
    EXPECT_FLOAT_EQ(300.0f, b->endDistance);
    EXPECT_FLOAT_EQ(200.0f, b->startMainPathDistance);
    EXPECT_FLOAT_EQ(260.0f, b->endMainPathDistance);
    EXPECT_EQ(m, b->startParent.get());
    EXPECT_EQ(m, b->endParent.get());
    EXPECT_EQ(nullptr, m->startParent.get());
    EXPECT_EQ(m, b->GetMainPath().get());
    EXPECT_EQ(m, m->GetMainPath().get());
}

// Whole loops are added or removed until the distance lies in the closed range 0 .. 1000: 2500 - 2
// * 1000 = 500 and -2250 + 3 * 1000 = 750. Both ends stay as they are, so the seam has two
// answers: 2000 comes down to 1000, while -1000 comes up to 0.
TEST_F(PathTest, DistancesWrapIntoALoopedPath)
{
    const struct {
        float distance;
        float wrapped;
    } cases[] = {{-10.0f, 990.0f}, {1010.0f, 10.0f}, {2500.0f, 500.0f}, {0.0f, 0.0f},    {1000.0f, 1000.0f},
                 {-1000.0f, 0.0f}, {2000.0f, 1000.0f}, {-2250.0f, 750.0f}, {640.0f, 640.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.wrapped, m->GetNormalisedDistance(c.distance)) << c.distance;
}

TEST_F(PathTest, WrappingEndsForHugeDistancesAndPathsOfNoLength)
{
    // Adding 1000 to -1e12 one loop at a time would take a billion passes.
    for (float huge : {-1.0e12f, 1.0e12f, std::numeric_limits<float>::max()}) {
        // Near 1e12 neighbouring floats lie 65536 apart, many loops of this path, so the exact
        // place in the loop means nothing and only the range is checked.
        const float wrapped = m->GetNormalisedDistance(huge);
        EXPECT_GE(wrapped, 0.0f) << huge;
        EXPECT_LE(wrapped, 1000.0f) << huge;
    }

    // A range of no length and a range that ends before it starts both leave no loop length to
    // wrap by.
    PathComponent point;
    point.startDistance = 5.0f;
    point.endDistance = 5.0f;
    PathComponent backwards;
    backwards.startDistance = 10.0f;
    backwards.endDistance = 0.0f;
    // The one distance inside the empty range needs no wrapping and comes back unchanged.
    EXPECT_FLOAT_EQ(5.0f, point.GetNormalisedDistance(5.0f));
    for (const PathComponent* path : {&point, &backwards}) {
        float wrapped = 0.0f;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { wrapped = path->GetNormalisedDistance(42.0f); });
        // Where wrapping is impossible the path's start is the answer, 5 for the first path and 10
        // for the second, together with a log line naming the distance.
        EXPECT_FLOAT_EQ(path->startDistance, wrapped);
        EXPECT_NE(std::string::npos, log.find("cannot wrap 42")) << log;
    }
}

// On the loop a direct difference of more than half the length is corrected by one loop: from 990
// to 10 it is -980, and -980 + 1000 = 20. At exactly half, 500, both ways are equally long and the
// sign of the direct difference stays, which is why 100 to 600 and 600 to 100 differ in sign.
TEST_F(PathTest, SignedAndAbsoluteDistancesTakeTheShorterWayRoundTheLoop)
{
    const struct {
        char path;
        float from;
        float to;
        float signedDistance;
        float absoluteDistance;
    } cases[] = {
        {'m', 990.0f, 10.0f, 20.0f, 20.0f},
        {'m', 10.0f, 990.0f, -20.0f, 20.0f},
        {'m', 100.0f, 600.0f, 500.0f, 500.0f},
        {'m', 600.0f, 100.0f, -500.0f, 500.0f},
        {'m', 300.0f, 350.0f, 50.0f, 50.0f},
        // Open paths and branches tied at both ends never go round.
        {'o', 90.0f, 10.0f, -80.0f, 80.0f},
        {'b', 290.0f, 210.0f, -80.0f, 80.0f},
    };
    for (const auto& c : cases) {
        const PathComponent* path = Named(c.path);
        EXPECT_FLOAT_EQ(c.signedDistance, path->GetSignedDistance(c.from, c.to)) << c.from << " -> " << c.to;
        EXPECT_FLOAT_EQ(c.absoluteDistance, path->GetAbsoluteDistance(c.from, c.to)) << c.from << " -> " << c.to;
    }
}

// Inside the branch the mapping is linear: 200 + (250 - 200) * 60 / 100 = 230. Before the fork the
// distance already counts along the main path and stays, and past the merge it continues from
// there in main-path metres, so 320 gives 260 + 20 = 280.
TEST_F(PathTest, BranchDistancesMapToTheMainPathAndBack)
{
    const struct {
        float branch;
        float main;
    } toMain[] = {{250.0f, 230.0f}, {150.0f, 150.0f}, {320.0f, 280.0f}, {200.0f, 200.0f}, {300.0f, 260.0f}};
    for (const auto& c : toMain)
        EXPECT_FLOAT_EQ(c.main, b->MapCurrentPathToMainPath(c.branch)) << c.branch;
    // The way back covers only the stretch the branch replaces: 200 + (230 - 200) * 100 / 60 =
    // 250. Main-path distances outside 200 .. 260 pass through unchanged, so 500 stays 500 and
    // does not become 540; the two mappings are inverses only within the branch.
    const struct {
        float main;
        float branch;
    } toBranch[] = {{230.0f, 250.0f}, {100.0f, 100.0f}, {500.0f, 500.0f}, {260.0f, 300.0f}};
    for (const auto& c : toBranch)
        EXPECT_FLOAT_EQ(c.branch, b->MapMainPathToCurrentPath(c.main)) << c.main;
    // A main path maps onto itself.
    EXPECT_FLOAT_EQ(777.0f, m->MapCurrentPathToMainPath(777.0f));
    EXPECT_FLOAT_EQ(777.0f, m->MapMainPathToCurrentPath(777.0f));
}

// The route through the branch is 200 m of main path up to the fork, 100 m of branch and 1000 -
// 260 = 740 m after the merge, 1040 m in all. At 250 that splits into 200 + 50 behind and 50 + 740
// ahead.
TEST_F(PathTest, DistancesToTheRoutesEndsAddUpToItsLength)
{
    EXPECT_FLOAT_EQ(250.0f, b->GetTrackDistanceToStart(250.0f));
    EXPECT_FLOAT_EQ(790.0f, b->GetTrackDistanceToEnd(250.0f));
    EXPECT_FLOAT_EQ(1040.0f, b->GetTotalTrackDistance());
    EXPECT_FLOAT_EQ(1000.0f, m->GetTotalTrackDistance());
    // Distances beyond the branch are held at its ends: 150 counts as the fork, 200 m from the
    // start, and 320 as the merge, 740 m from the end.
    EXPECT_FLOAT_EQ(200.0f, b->GetTrackDistanceToStart(150.0f));
    EXPECT_FLOAT_EQ(740.0f, b->GetTrackDistanceToEnd(320.0f));
    EXPECT_FLOAT_EQ(0.0f, o->GetTrackDistanceToStart(-5.0f));
    EXPECT_FLOAT_EQ(0.0f, o->GetTrackDistanceToEnd(105.0f));
    EXPECT_FLOAT_EQ(100.0f, o->GetTotalTrackDistance());
}

// The two kinds of path treat their ends differently. An open path includes its start, whereas a
// branch leaves out 200 and 300, the points it shares with its parents. Unlike the spline point
// lookup, this one does not wrap, so 1010 finds nothing on the looped path.
TEST_F(PathTest, TheNearestNodeIsTheFirstWhoseSplineCoversTheDistance)
{
    const struct {
        const char* name;
        char path;
        float distance;
        const wchar_t* node;
    } cases[] = {
        {"inside the second spline", 'm', 251.0f, L"/m1"},
        {"on a shared boundary: the earlier", 'm', 250.0f, L"/m0"},
        {"past the end: no wrap", 'm', 1010.0f, nullptr},
        {"the fork is outside a branch's range", 'b', 200.0f, nullptr},
        {"inside the branch", 'b', 250.0f, L"/b0"},
        {"the merge is outside too", 'b', 300.0f, nullptr},
        {"an open path's start", 'o', 0.0f, L"/o0"},
    };
    for (const auto& c : cases) {
        // A case without a node name expects a null answer, and the lookup by name is skipped for
        // it.
        const PathNodeComponent* expected = c.node ? Find<PathNodeComponent>(c.node) : nullptr;
        EXPECT_EQ(expected, (Named(c.path))->GetNearestPathNode(c.distance).get()) << c.name;
    }
}

TEST_F(PathTest, SplinePointsFollowTheRouteAcrossForksMergesAndTheSeam)
{
    // A distance past the merge is carried over to the main path first, so 320 on the branch and
    // 280 on the main path are one point. Before the fork the number stays the same, and on the
    // loop 1010 wraps to 10.
    ExpectSamePoint(b->GetSplinePointInfo(TrackSplineCoordinate(320.0f, 1.5f)),
                    m->GetSplinePointInfo(TrackSplineCoordinate(280.0f, 1.5f)));
    ExpectSamePoint(b->GetSplinePointInfo(TrackSplineCoordinate(150.0f, 1.5f)),
                    m->GetSplinePointInfo(TrackSplineCoordinate(150.0f, 1.5f)));
    ExpectSamePoint(m->GetSplinePointInfo(TrackSplineCoordinate(1010.0f, 0.0f)),
                    m->GetSplinePointInfo(TrackSplineCoordinate(10.0f, 0.0f)));

    // The point carries the spline's local coordinate.
    const TrackSplinePointInfo onM = m->GetSplinePointInfo(TrackSplineCoordinate(280.0f, 1.5f));
    // 280 falls into the second spline, which starts at 250, leaving 30 within that spline. The
    // side offset of 1.5 moves the point along Z.
    EXPECT_FLOAT_EQ(30.0f, onM.coordinate.distance);
    ExpectNear(onM.position, Vector3(280.0f, 0.0f, 1.5f));
    const TrackSplinePointInfo onB = b->GetSplinePointInfo(TrackSplineCoordinate(250.0f, -2.0f));
    // The branch runs at Z = 20, so an offset of -2 gives 18; its spline starts at X = 200, so 50
    // m into it X is 250.
    ExpectNear(onB.position, Vector3(250.0f, 0.0f, 18.0f));

    // An open path has neither a loop to wrap into nor a parent to ask, so distances off either
    // end give the zero point.
    for (float outside : {-5.0f, 101.0f}) {
        const TrackSplinePointInfo none = o->GetSplinePointInfo(TrackSplineCoordinate(outside, 1.0f));
        ExpectNear(none.position, Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(0.0f, none.coordinate.distance);
    }
}

TEST_F(PathTest, NonFiniteDistancesAreRefusedWithALogLine)
{
    // One array takes the answers so that a single loop can check them; the node lookup is turned
    // into a number, with 0 standing for null.
    float answers[8];
    TrackSplinePointInfo point = TrackSplinePointInfo::Zero();
    const std::string log = qx::testsupport::CapturedStderr([&] {
        answers[0] = m->GetNormalisedDistance(kNaN);
        answers[1] = m->GetSignedDistance(kNaN, 1.0f);
        // The bad value is the second argument here and the first in the call above, so both
        // positions are covered.
        answers[2] = m->GetAbsoluteDistance(1.0f, kNaN);
        answers[3] = b->MapCurrentPathToMainPath(kNaN);
        answers[4] = b->MapMainPathToCurrentPath(kNaN);
        answers[5] = b->GetTrackDistanceToStart(kNaN);
        answers[6] = b->GetTrackDistanceToEnd(kNaN);
        answers[7] = m->GetNearestPathNode(kNaN) ? 1.0f : 0.0f;
        point = m->GetSplinePointInfo(TrackSplineCoordinate(kNaN, 0.0f));
    });
    for (float answer : answers)
        EXPECT_EQ(0.0f, answer);
    ExpectNear(point.position, Vector3(0.0f, 0.0f, 0.0f));
    // Each line must carry the name of the function that was called, so a refusal can be traced to
    // the query even where one query is built on another.
    for (const char* function : {"GetNormalisedDistance", "GetSignedDistance", "GetAbsoluteDistance",
                                 "MapCurrentPathToMainPath", "MapMainPathToCurrentPath", "GetTrackDistanceToStart",
                                 "GetTrackDistanceToEnd", "GetNearestPathNode", "GetSplinePointInfo"})
        EXPECT_NE(std::string::npos, log.find(std::string(function) + ": refused, not finite")) << function;
}

// --- data the track files are not expected to hold ---------------------------

TEST(PathFaultTest, ParentLinksThatGoRoundInACircleEndWithALogLine)
{
    // Each path is the other's parent at both ends, so a walk that follows parents until there are
    // none would never finish.
    PathComponent a;
    PathComponent c;
    Branch(a, 100.0f, 200.0f, 100.0f, 200.0f, &c, &c);
    Branch(c, 100.0f, 200.0f, 100.0f, 200.0f, &a, &a);

    const std::string log = qx::testsupport::CapturedStderr([&] {
        // No exact values are expected, since a circle has no true main path; the queries only
        // have to return, with a usable pointer and finite numbers.
        EXPECT_NE(nullptr, a.GetMainPath().get());
        EXPECT_TRUE(std::isfinite(a.MapCurrentPathToMainPath(50.0f)));
        EXPECT_TRUE(std::isfinite(a.MapMainPathToCurrentPath(50.0f)));
        EXPECT_TRUE(std::isfinite(a.GetTrackDistanceToStart(150.0f)));
        EXPECT_TRUE(std::isfinite(a.GetTrackDistanceToEnd(150.0f)));
        EXPECT_TRUE(std::isfinite(a.GetTotalTrackDistance()));
        // 50 lies before the range 100 .. 200 and 250 after it, so the first call leaves through
        // the start parent and the second through the end parent. Returning at all is what counts,
        // and the points are dropped.
        a.GetSplinePointInfo(TrackSplineCoordinate(50.0f, 0.0f));
        a.GetSplinePointInfo(TrackSplineCoordinate(250.0f, 0.0f));
    });
    for (const char* walk : {"GetMainPath", "MapCurrentPathToMainPath", "GetTrackDistanceToStart",
                             "GetTrackDistanceToEnd", "GetSplinePointInfo"})
        EXPECT_NE(std::string::npos, log.find(std::string(walk) + ": refused, the paths' parent links go round"))
            << walk << "\n"
            << log;
}

TEST(PathFaultTest, ABranchThatJoinsNothingKeepsItsScalePastItsEnd)
{
    PathComponent main;
    main.endDistance = 1000.0f;
    PathComponent spur;
    // With no end parent there is no merge to continue from, so the branch's scale of 0.6 runs on:
    // 200 + 150 * 0.6 = 290. Joined to the main path at its end, it would give 260 + 50 = 310.
    Branch(spur, 200.0f, 300.0f, 200.0f, 260.0f, &main, nullptr);
    EXPECT_FLOAT_EQ(290.0f, spur.MapCurrentPathToMainPath(350.0f));
    EXPECT_FLOAT_EQ(260.0f, spur.MapCurrentPathToMainPath(300.0f));
    // Tied at one end only, it maps main-path distances through unchanged.
    EXPECT_FLOAT_EQ(230.0f, spur.MapMainPathToCurrentPath(230.0f));

    // A branch of no length maps its one point onto the fork.
    PathComponent stub;
    // Both ranges have length zero, so working out a scale would divide zero by zero; the answer
    // has to be the fork's 400 in both directions.
    Branch(stub, 400.0f, 400.0f, 400.0f, 400.0f, &main, &main);
    EXPECT_FLOAT_EQ(400.0f, stub.MapCurrentPathToMainPath(400.0f));
    EXPECT_FLOAT_EQ(400.0f, stub.MapMainPathToCurrentPath(400.0f));
}

// --- the covering spline on a long path ---------------------------------------

// A path of spans built in the test: each node's spline covers start ..
// start + length of the path; the nodes are listed in the given order.
class CoveringSplineTest : public ::testing::Test {
protected:
    // Builds the path anew from pairs of start and length, so one test can call it repeatedly. The
    // lists are emptied from the holder down to the held: path, splines and nodes must not be
    // looked up in between.
    void Spans(const std::vector<std::pair<float, float>>& spans)
    {
        m_Path.pathNodes.clear();
        m_Splines.clear();
        m_Nodes.clear();
        for (const std::pair<float, float>& span : spans) {
            // The components live on the heap behind unique_ptr, so the vectors can grow without
            // moving them and the links taken below stay valid.
            m_Splines.emplace_back(new TrackSplineComponent());
            m_Nodes.emplace_back(new PathNodeComponent());
            m_Splines.back()->startDistance = span.first;
            m_Splines.back()->length = span.second;
            m_Nodes.back()->parentSpline = qx::componentsold::component_ptr<TrackSplineComponent>(m_Splines.back().get());
            m_Path.pathNodes.push_back(qx::componentsold::component_ptr<PathNodeComponent>(m_Nodes.back().get()));
        }
        m_Path.startDistance = 0.0f;
        // The path's end lies far beyond the spans used in these tests, so a lookup that finds
        // nothing does so because no spline covers the distance, not because the path has ended.
        m_Path.endDistance = 100000.0f;
    }

    // The index of the node found, -1 for none.
    int Found(float distance) const
    {
        // The answer is matched by identity against the nodes as built, so the index is that of
        // the node and not of its slot in the path. The two differ once a test puts another node
        // into a slot.
        const PathNodeComponent* node = m_Path.GetNearestPathNode(distance).get();
        for (size_t i = 0; i < m_Nodes.size(); ++i)
            if (m_Nodes[i].get() == node)
                return static_cast<int>(i);
        return -1;
    }

    // Declared last, the path goes first: it holds the nodes, which hold
    // the splines.
    std::vector<std::unique_ptr<TrackSplineComponent>> m_Splines;
    std::vector<std::unique_ptr<PathNodeComponent>> m_Nodes;
    PathComponent m_Path;
};

// Two hundred pieces of 50 m: a join belongs to the piece that ends there,
// the route's ends to its first and last piece, nothing past them.
TEST_F(CoveringSplineTest, OnALongPathTheFirstCoveringSplineIsFound)
{
    // Piece i covers 50 * i .. 50 * i + 50 with both ends included, so a join lies in two pieces
    // and the earlier wins: 50 belongs to piece 0, 50.5 to piece 1, and 9950 to piece 198.
    std::vector<std::pair<float, float>> spans;
    for (int i = 0; i < 200; ++i)
        spans.push_back({50.0f * i, 50.0f});
    Spans(spans);
    const struct {
        float distance;
        int node;
    } cases[] = {{0.0f, 0}, {25.0f, 0}, {50.0f, 0}, {50.5f, 1}, {4975.0f, 99}, {9950.0f, 198},
                 {9999.0f, 199}, {10000.0f, 199}, {10000.5f, -1}, {-0.5f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.node, Found(c.distance)) << c.distance;
    // Probes 10 m into each piece, away from the joins, so every one of the two hundred must be
    // reachable.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(i, Found(50.0f * i + 10.0f)) << i;
}

// Spans out of order or overlapping: still the first in the list that
// covers the distance; a gap between spans covers nothing.
TEST_F(CoveringSplineTest, SpansOutOfOrderOrOverlappingGiveTheFirstInTheList)
{
    // The pairs are start and length, so {100, 50} covers 100 .. 150. In the case of no length all
    // three spans touch 50 and the first is expected; in the last case a length that is not a
    // number covers nothing and must not stop the search before the second span.
    const struct {
        const char* name;
        std::vector<std::pair<float, float>> spans;
        float distance;
        int node;
    } cases[] = {
        {"a later span listed first", {{100.0f, 50.0f}, {0.0f, 100.0f}, {150.0f, 50.0f}}, 120.0f, 0},
        {"the earlier of two in a later span", {{100.0f, 50.0f}, {0.0f, 100.0f}, {150.0f, 50.0f}}, 50.0f, 1},
        {"a long span holding a short one", {{0.0f, 500.0f}, {100.0f, 10.0f}}, 105.0f, 0},
        {"a gap", {{0.0f, 50.0f}, {60.0f, 50.0f}}, 55.0f, -1},
        {"a span of no length", {{0.0f, 50.0f}, {50.0f, 0.0f}, {50.0f, 50.0f}}, 50.0f, 0},
        {"a span of no number", {{0.0f, kNaN}, {0.0f, 50.0f}}, 20.0f, 1},
    };
    for (const auto& c : cases) {
        Spans(c.spans);
        EXPECT_EQ(c.node, Found(c.distance)) << c.name;
    }
}

// A lookup after the path or a spline has changed reads the change.
TEST_F(CoveringSplineTest, ALookupAfterAChangeReadsTheChange)
{
    std::vector<std::pair<float, float>> spans;
    for (int i = 0; i < 40; ++i)
        spans.push_back({50.0f * i, 50.0f});
    Spans(spans);
    // This first lookup comes before any change, so that anything the path might keep between
    // lookups would be out of date in the steps below. Piece 10 covers 500 .. 550.
    EXPECT_EQ(10, Found(520.0f));
    // The piece moved along, its neighbour now the first to cover it.
    m_Splines[10]->startDistance = 530.0f;
    // Piece 10 now starts at 530 and piece 9 still ends at 500, which leaves 520 in a gap.
    EXPECT_EQ(-1, Found(520.0f));
    m_Splines[10]->startDistance = 500.0f;
    // Piece 9 now covers 450 .. 550 and overlaps piece 10, so the earlier of the two is expected.
    m_Splines[9]->length = 100.0f;
    EXPECT_EQ(9, Found(520.0f));
    // Another node in the slot, and a node taken off the end.
    m_Splines[9]->length = 50.0f;
    // Node 30, covering 1500 .. 1550, now stands in slots 10 and 30. Nothing covers 520 any more,
    // and the list is no longer sorted by distance, yet 1520 must still be found.
    m_Path.pathNodes[10] = m_Path.pathNodes[30];
    EXPECT_EQ(-1, Found(520.0f));
    EXPECT_EQ(30, Found(1520.0f));
    // The last node covered 1950 .. 2000, so 1990 is left without a spline.
    m_Path.pathNodes.pop_back();
    EXPECT_EQ(-1, Found(1990.0f));
}

// --- light along the path ------------------------------------------------------

using lighting::AmbientLightingNodeComponent;
using lighting::AmbientLightingPointInfo;
using LightPtr = qx::componentsold::component_ptr<AmbientLightingNodeComponent>;

// Light nodes on a looped main path (0 .. 1000) at 100 (red), 400 (green)
// and 800 (blue, refusing the environment's tint); the node at 800 comes
// before the first and the node at 100 after the last, across the seam.
class PathLightingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each node has a colour channel to itself, so a blended colour shows which two nodes took
        // part and with what weight.
        m_Nodes[0].colour = qx::Color(200, 0, 0, 255);
        m_Nodes[1].colour = qx::Color(0, 200, 0, 255);
        m_Nodes[2].colour = qx::Color(0, 0, 200, 255);
        m_Nodes[2].noEnvironmentTint = true;
        const float distances[3] = {100.0f, 400.0f, 800.0f};
        for (int i = 0; i < 3; ++i) {
            m_Nodes[i].SetMainPathDistance(distances[i]);
            m_Path.lightNodes.push_back(Light(i));
        }
        m_Path.endDistance = 1000.0f;
        // The parent links stand in for the neighbours beyond the path's ends; on a loop these are
        // the path's own last and first node.
        m_Path.startParentLightNode = Light(2);
        m_Path.endParentLightNode = Light(0);
    }

    LightPtr Light(int i) { return LightPtr(&m_Nodes[i]); }

    // The blend of nodes i and j at t, as the path should answer it.
    AmbientLightingPointInfo Blend(int i, int j, float t)
    {
        return AmbientLightingPointInfo::Lerp(Light(i), Light(j), t);
    }

    static void ExpectSameLight(const AmbientLightingPointInfo& actual, const AmbientLightingPointInfo& expected)
    {
        EXPECT_EQ(expected.colour.GetARGB(), actual.colour.GetARGB());
        EXPECT_FLOAT_EQ(expected.tint, actual.tint);
    }

    // Declared before the path, the nodes are destroyed after it, since the path holds pointers
    // into this array.
    AmbientLightingNodeComponent m_Nodes[3];
    PathComponent m_Path;
};

// The weight is the distance from the first node divided by the gap. Across the seam the gap from
// 800 to 100 is 300, so 900 gives 100 / 300 and 50 gives (50 + 1000 - 800) / 300. Exactly on a
// node that node opens the pair, with weight 0.
TEST_F(PathLightingTest, TheBracketingNodesBlendByDistanceAcrossTheSeamToo)
{
    const struct {
        float m;
        int a;
        int b;
        float t;
    } cases[] = {
        {250.0f, 0, 1, 0.5f},           {900.0f, 2, 0, 100.0f / 300.0f}, {50.0f, 2, 0, 250.0f / 300.0f},
        {100.0f, 0, 1, 0.0f},           {400.0f, 1, 2, 0.0f},            {800.0f, 2, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m);
        ExpectSameLight(m_Path.CalculateLightingPointInfo(c.m, false), Blend(c.a, c.b, c.t));
        // The second argument makes no difference to the light in these cases.
        ExpectSameLight(m_Path.CalculateLightingPointInfo(c.m, true), Blend(c.a, c.b, c.t));
    }
}

TEST_F(PathLightingTest, AMissingNeighbourGivesWhiteWithFullTint)
{
    // Only distances past the last node need this link: 900 falls back to white, while 250 lies
    // between two nodes of the path itself and blends as before.
    m_Path.endParentLightNode.reset();
    ExpectSameLight(m_Path.CalculateLightingPointInfo(900.0f, false), AmbientLightingPointInfo(qx::Color::WHITE, 1.0f));
    ExpectSameLight(m_Path.CalculateLightingPointInfo(250.0f, false), Blend(0, 1, 0.5f));

    float nan = std::numeric_limits<float>::quiet_NaN();
    // Starts as black with no tint, the opposite of the expected answer, so the white light can
    // only come from the call.
    AmbientLightingPointInfo light(qx::Color::BLACK, 0.0f);
    const std::string log =
        qx::testsupport::CapturedStderr([&] { light = m_Path.CalculateLightingPointInfo(nan, false); });
    ExpectSameLight(light, AmbientLightingPointInfo(qx::Color::WHITE, 1.0f));
    EXPECT_NE(std::string::npos, log.find("CalculateLightingPointInfo: refused, not finite")) << log;
}

TEST_F(PathLightingTest, APathWithoutNodesOfItsOwnTakesItsParentNodes)
{
    // Its node list is empty, so the two parent nodes bracket the whole path. When both are the
    // same node there is no gap to divide by, and that node's light holds throughout.
    PathComponent between;
    between.endDistance = 1000.0f;
    between.startParentLightNode = Light(1);
    between.endParentLightNode = Light(1);
    for (float m : {0.0f, 500.0f, 1000.0f})
        ExpectSameLight(between.CalculateLightingPointInfo(m, false), AmbientLightingPointInfo(&m_Nodes[1]));

    // The nodes now lie at 400 and 800, so 500 is (500 - 400) / 400 = 0.25 of the way.
    between.endParentLightNode = Light(2);
    ExpectSameLight(between.CalculateLightingPointInfo(500.0f, false), Blend(1, 2, 0.25f));
    // Two different nodes at one distance give the first's light.
    m_Nodes[2].SetMainPathDistance(400.0f);
    ExpectSameLight(between.CalculateLightingPointInfo(400.0f, false), Blend(1, 2, 0.0f));
}

// Light is looked up by main-path distance, so the branch answers for 200 .. 260 and not for its
// own 200 .. 300. 150 and 700 lie outside and must match the parent's answer.
TEST_F(PathLightingTest, ABranchHandsDistancesOutsideItToItsParents)
{
    AmbientLightingNodeComponent own;
    own.colour = qx::Color(10, 20, 30, 255);
    own.SetMainPathDistance(230.0f);
    PathComponent branch;
    Branch(branch, 200.0f, 300.0f, 200.0f, 260.0f, &m_Path, &m_Path);
    branch.lightNodes.push_back(LightPtr(&own));
    branch.startParentLightNode = Light(0);
    branch.endParentLightNode = Light(1);

    ExpectSameLight(branch.CalculateLightingPointInfo(150.0f, false), m_Path.CalculateLightingPointInfo(150.0f, false));
    ExpectSameLight(branch.CalculateLightingPointInfo(700.0f, false), m_Path.CalculateLightingPointInfo(700.0f, false));
    // 250 is past the branch's own node at 230, so it blends towards the end parent's node at 400:
    // 20 of 170 m. 215 lies before that node and blends from the start parent's at 100: 115 of 130
    // m.
    ExpectSameLight(branch.CalculateLightingPointInfo(250.0f, false),
                    AmbientLightingPointInfo::Lerp(LightPtr(&own), Light(1), 20.0f / 170.0f));
    ExpectSameLight(branch.CalculateLightingPointInfo(215.0f, false),
                    AmbientLightingPointInfo::Lerp(Light(0), LightPtr(&own), 115.0f / 130.0f));
}

TEST_F(PathLightingTest, TheVariantSwitchesTheOwnNodesOnly)
{
    // All three of the path's nodes carry the requested variant, and the node outside is reached
    // only through the parent link.
    for (AmbientLightingNodeComponent& node : m_Nodes)
        node.environmentVariantFilename = L"night";
    AmbientLightingNodeComponent outside;
    outside.colour = qx::Color(1, 2, 3, 255);
    m_Path.startParentLightNode = LightPtr(&outside);
    // A node on no actor is its own only alternative.
    m_Nodes[0].colour = qx::Color(9, 9, 9, 255);
    m_Path.ApplyEnvironmentVariantToLightNodes(L"night");
    EXPECT_EQ(qx::Color(9, 9, 9, 255), m_Nodes[0].colour);
    EXPECT_EQ(qx::Color(1, 2, 3, 255), outside.colour);
}

using PathNodeLoadTest = TrackSceneTest;

TEST_F(PathNodeLoadTest, LightNodesComeFromTheSceneWithoutUnresolvedEntries)
{
    // The middle reference leads nowhere. Light nodes drop such an entry, leaving two, whereas the
    // path node list keeps a null in its place; a single link that fails to resolve is null.
    SceneRecord path = Path({}, 0.0f, 1000.0f);
    path.References("LightNodes", {"/lights/a", "/nowhere", "/lights/b"})
        .Reference("StartParentLightNode", "/lights/b")
        .Reference("EndParentLightNode", "/nowhere");
    SceneRecord red("AmbientLightNodeComponent");
    // Blue at 300 does not fit a byte. The checks on red, green and alpha below show that it does
    // not spill over into the other channels.
    red.Object("Colour", SceneRecord().Int("Red", 200).Int("Green", 10).Int("Blue", 300));
    SceneRecord night("AmbientLightNodeComponent");
    night.Int("NoEnvironmentTint", 1).String("EnvironmentVariantFilename", "night.prefab.sb");
    ASSERT_TRUE(Load({{"path", {path}, {}}, {"lights", {}, {{"a", {red}, {}}, {"b", {night}, {}}}}}));
    const PathComponent* loaded = Find<PathComponent>(L"/path");
    const AmbientLightingNodeComponent* a = Find<AmbientLightingNodeComponent>(L"/lights/a");
    const AmbientLightingNodeComponent* b = Find<AmbientLightingNodeComponent>(L"/lights/b");
    ASSERT_TRUE(loaded && a && b);
    ASSERT_EQ(2u, loaded->lightNodes.size());
    EXPECT_EQ(a, loaded->lightNodes[0].get());
    EXPECT_EQ(b, loaded->lightNodes[1].get());
    EXPECT_EQ(b, loaded->startParentLightNode.get());
    EXPECT_EQ(nullptr, loaded->endParentLightNode.get());
    // The packed colour holds alpha in the top byte, then red, green and blue. The shift binds
    // tighter than the mask, so no brackets are needed.
    EXPECT_EQ(200, a->colour.GetARGB() >> 16 & 0xff);
    EXPECT_EQ(10, a->colour.GetARGB() >> 8 & 0xff);
    EXPECT_EQ(255u, a->colour.GetARGB() >> 24);
    EXPECT_FALSE(a->noEnvironmentTint);
    EXPECT_TRUE(b->noEnvironmentTint);
    EXPECT_EQ(qx::String(L"night.prefab.sb"), b->environmentVariantFilename);
    // Without "Colour" a node is opaque black.
    EXPECT_EQ(qx::Color(0, 0, 0, 255), b->colour);
    // Loading alone does not give a light node its main-path distance.
    EXPECT_FALSE(b->mainPathDistanceKnown);
}

TEST_F(PathNodeLoadTest, NodesLinkInFileOrderAndUnresolvedEntriesStay)
{
    // The type is registered before Load, because the checks below expect the fork's piece to have
    // been created from its record.
    qx::componentsold::ComponentType::RegisterComponentType(TrackPieceComponent::Type());
    SceneRecord fork("PathNodeComponent");
    fork.Reference("ParentPath", "/main")
        .Reference("ParentSpline", "/fork")
        .Reference("ParentTrackPiece", "/fork")
        .Reference("NextPathNodeInPath", "/after")
        .Reference("PreviousPathNodeInPath", "/before")
        .References("OtherNextPathNodes", {"/branch", "/nowhere"})
        .References("OtherPreviousPathNodes", {"/merge"});
    SceneRecord main("PathComponent");
    // The end distance is given as text on purpose; it must read as 0 and not upset the rest of
    // the record.
    main.References("PathNodesArray", {"/before", "/missing", "/fork", "/after"}).String("EndDistance", "far");
    ASSERT_TRUE(Load({{"main", {main}, {}},
                      {"fork", {fork, SceneRecord("TrackSplineComponent"), SceneRecord("TrackPieceComponent")}, {}},
                      {"before", {SceneRecord("PathNodeComponent")}, {}},
                      {"after", {SceneRecord("PathNodeComponent")}, {}},
                      {"branch", {SceneRecord("PathNodeComponent")}, {}},
                      {"merge", {SceneRecord("PathNodeComponent")}, {}}}));
    const PathNodeComponent* node = Find<PathNodeComponent>(L"/fork");
    ASSERT_NE(nullptr, node);
    const PathNodeComponent* before = Find<PathNodeComponent>(L"/before");
    const PathNodeComponent* after = Find<PathNodeComponent>(L"/after");
    const PathNodeComponent* branch = Find<PathNodeComponent>(L"/branch");
    const PathNodeComponent* merge = Find<PathNodeComponent>(L"/merge");
    EXPECT_EQ(Find<PathComponent>(L"/main"), node->parentPath.get());
    EXPECT_EQ(Find<TrackSplineComponent>(L"/fork"), node->parentSpline.get());
    EXPECT_EQ(Find<TrackPieceComponent>(L"/fork"), node->parentTrackPiece.get());
    EXPECT_EQ(nullptr, Find<PathNodeComponent>(L"/after")->parentTrackPiece.get());
    EXPECT_EQ(after, node->nextPathNodeInPath.get());
    EXPECT_EQ(before, node->previousPathNodeInPath.get());
    ASSERT_EQ(2u, node->otherNextPathNodes.size());
    EXPECT_EQ(nullptr, node->otherNextPathNodes[1].get());
    // The derived list starts with the neighbour in the same path, followed by the other nodes in
    // file order, with the unresolved one kept as null. Code that walks it has to expect null
    // entries.
    const std::vector<const PathNodeComponent*> next = {after, branch, nullptr};
    ASSERT_EQ(next.size(), node->nextPathNodes.size());
    for (size_t i = 0; i < next.size(); ++i)
        EXPECT_EQ(next[i], node->nextPathNodes[i].get()) << i;
    ASSERT_EQ(2u, node->previousPathNodes.size());
    EXPECT_EQ(before, node->previousPathNodes[0].get());
    EXPECT_EQ(merge, node->previousPathNodes[1].get());

    // A node without links has empty derived lists, not null entries.
    EXPECT_TRUE(after->nextPathNodes.empty());
    EXPECT_TRUE(after->previousPathNodes.empty());
    EXPECT_EQ(nullptr, after->parentPath.get());

    // The path keeps its unresolved entry in place; text is no number.
    const PathComponent* path = Find<PathComponent>(L"/main");
    ASSERT_EQ(4u, path->pathNodes.size());
    EXPECT_EQ(nullptr, path->pathNodes[1].get());
    EXPECT_EQ(node, path->pathNodes[2].get());
    EXPECT_EQ(0.0f, path->endDistance);
    EXPECT_EQ(nullptr, path->startParent.get());
    // The scans step over the null entry and the nodes without a spline;
    // the fork's empty spline covers just its start.
    EXPECT_EQ(node, path->GetNearestPathNode(0.0f).get());
    EXPECT_EQ(nullptr, path->GetNearestPathNode(1.0f).get());
    // The side offset of 1 would show in Z if the empty spline yielded a real point; the position
    // stays at the origin instead.
    ExpectNear(path->GetSplinePointInfo(TrackSplineCoordinate(0.0f, 1.0f)).position, Vector3(0.0f, 0.0f, 0.0f));
}

// The names have to match the type strings that scene records use. Each type must also create
// components that report that very type object, with Component as its parent.
TEST(PathTypesTest, BothTypesAreNamedForSceneFiles)
{
    const struct {
        const qx::componentsold::ComponentType* type;
        const wchar_t* name;
    } cases[] = {{PathComponent::Type(), L"PathComponent"}, {PathNodeComponent::Type(), L"PathNodeComponent"}};
    for (const auto& c : cases) {
        EXPECT_EQ(qx::String(c.name), c.type->GetName());
        EXPECT_EQ(qx::componentsold::Component::Type(), c.type->GetParent());
        const qx::componentsold::component_ptr<qx::componentsold::Component> made = c.type->Create();
        ASSERT_TRUE(made);
        EXPECT_EQ(c.type, made->GetType());
        // component_ptr does not free what it points to, so the created component is deleted by
        // hand.
        delete made.get();
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
