/*
 * Exercises a track piece alone and loaded from scene records: its rounded bounds, the height and
 * ground shape it finds on its actors, the choice of scenery and road by a visibility tag, and the
 * projection of a position onto its splines. The tag tests build actor trees by hand and then look
 * at which mesh components are left, since a rejected alternative loses its mesh component while
 * its actors stay. The projection tests go through the scene loader, because the links between
 * pieces, nodes and splines are references by path.
 */
#include "zarn/track/TrackPieceComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "HeightMapFileBuilder.h"
#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/SceneRecord.h"
#include "support/VectormathNear.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/physics/MeshShapeComponent.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// Holds the helpers for building actor trees by hand. They return raw pointers to components that
// the actors hold, so the actor has to outlive any use of them.
class TrackPieces : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // Needed before Load, which resolves the records by the name of their type.
        cs::ComponentType::RegisterComponentType(TrackPieceComponent::Type());
        cs::ComponentType::RegisterComponentType(StartTrackPieceComponent::Type());
        cs::ComponentType::RegisterComponentType(physics::MeshShapeComponent::Type());
    }

    // An actor with one component of type T; the component is returned.
    template <class T>
    static T* Add(const ActorPtr& actor)
    {
        // The local pointer is kept until after the cast; from then on the actor's own reference
        // keeps the component alive.
        cs::component_ptr<cs::Component> component = T::Create();
        actor->AddComponent(component);
        return cs::component_ptr_cast<T>(component).get();
    }

    // A child actor carrying a node component, with one child of its own
    // that carries a mesh component.
    static cs::m3g::NodeComponent* Group(const ActorPtr& parent, const wchar_t* name)
    {
        ActorPtr group = boost::make_shared<cs::Actor>(name);
        parent->AddChild(group);
        // The mesh sits one level below the group, which is the layout HasMesh reads back through
        // the group's first child.
        ActorPtr meshActor = boost::make_shared<cs::Actor>(L"mesh");
        group->AddChild(meshActor);
        Add<cs::m3g::MeshComponent>(meshActor);
        return Add<cs::m3g::NodeComponent>(group);
    }

    // Looks only for the component on the first child. That child has to exist, and it does after
    // a strip, which removes the component but not the actor.
    static bool HasMesh(const cs::m3g::NodeComponent* group)
    {
        return static_cast<bool>(
            group->GetActorPointer()->GetChildren().front()->GetComponent(cs::m3g::MeshComponent::Type()));
    }
};

TEST_F(TrackPieces, BoundsAreRoundedInXAndZAndStartAsAUnitBox)
{
    TrackPieceComponent fresh;
    // Without a record both boxes are unit cubes around the origin; one corner of each is checked.
    qx::testsupport::ExpectNear(fresh.bounds.minimum, Vector3(-0.5f, -0.5f, -0.5f));
    qx::testsupport::ExpectNear(fresh.renderBounds.maximum, Vector3(0.5f, 0.5f, 0.5f));

    // The values sit on and near halves: 1.5 goes to 2, -2.5 to -3, 3.5 to 4, but 10.49 to 10.
    // Heights of 2.3 and 7.7 pass through unrounded.
    ASSERT_TRUE(Load({{"piece",
                       {support::SceneRecord("TrackPieceComponent")
                            .String("PrefabName", "bridge")
                            .Vector("MinBounds", 1.5f, 2.3f, -2.5f)
                            .Vector("MaxBounds", 10.49f, 7.7f, 3.5f)},
                       {}}}));
    TrackPieceComponent* piece = Find<TrackPieceComponent>(L"/piece");
    ASSERT_TRUE(piece);
    EXPECT_EQ(qx::String(L"bridge"), piece->prefabName);
    EXPECT_FALSE(piece->noChopper);
    qx::testsupport::ExpectNear(piece->bounds.minimum, Vector3(2.0f, 2.3f, -3.0f));
    qx::testsupport::ExpectNear(piece->bounds.maximum, Vector3(10.0f, 7.7f, 4.0f));
    // Centre and half extents come from the rounded corners: in x (2 + 10) / 2 = 6 and (10 - 2) /
    // 2 = 4, in z 0.5 and 3.5.
    qx::testsupport::ExpectNear(piece->bounds.center, Vector3(6.0f, 5.0f, 0.5f));
    qx::testsupport::ExpectNear(piece->bounds.halfExtents, Vector3(4.0f, 2.7f, 3.5f));
}

// Corners given in the wrong order are kept as given (never sorted); a
// box inverted across the road gets a line, one inverted only in height
// none (height plays no part in a piece's rectangle).
TEST_F(TrackPieces, InvertedCornersAreKeptAsGivenAndAcrossTheRoadLogged)
{
    // Low and high are the corners as authored, minimum and maximum the ones expected after
    // rounding. The third row shows the rounding on swapped corners, with -10.5 going to -11. The
    // last row is a box without extent, which does not count as inverted.
    const struct {
        const char* name;
        Vector3 low, high;
        Vector3 minimum, maximum;
        bool logged;
    } cases[] = {
        {"across x", Vector3(10, 0, -5), Vector3(-10, 2, 5), Vector3(10, 0, -5), Vector3(-10, 2, 5), true},
        {"across z", Vector3(-10, 0, 5), Vector3(10, 2, -5), Vector3(-10, 0, 5), Vector3(10, 2, -5), true},
        {"both, rounded first", Vector3(10.4f, 0, 5.6f), Vector3(-10.5f, 2, -5), Vector3(10, 0, 6),
         Vector3(-11, 2, -5), true},
        {"in height only", Vector3(-10, 2, -5), Vector3(10, 0, 5), Vector3(-10, 2, -5), Vector3(10, 0, 5), false},
        {"a point", Vector3(3, 1, 3), Vector3(3, 1, 3), Vector3(3, 1, 3), Vector3(3, 1, 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        bool loaded = false;
        // The message is written while the piece is being loaded, so the capture has to wrap the
        // whole Load call.
        log = qx::testsupport::CapturedStderr([&] {
            loaded = Load({{"piece",
                            {support::SceneRecord("TrackPieceComponent")
                                 .Vector("MinBounds", c.low.getX(), c.low.getY(), c.low.getZ())
                                 .Vector("MaxBounds", c.high.getX(), c.high.getY(), c.high.getZ())},
                            {}}});
        });
        ASSERT_TRUE(loaded);
        TrackPieceComponent* piece = Find<TrackPieceComponent>(L"/piece");
        ASSERT_TRUE(piece);
        qx::testsupport::ExpectNear(piece->bounds.minimum, c.minimum);
        qx::testsupport::ExpectNear(piece->bounds.maximum, c.maximum);
        EXPECT_EQ(log.find("the piece holds no position") != std::string::npos, c.logged) << log;
    }
}

TEST_F(TrackPieces, HeightComesFromTheHeightMapOfItsOwnActor)
{
    // A single cell with the corner heights 1 to 4; its centre at (1.5, 1.5) has the mean height
    // 2.5.
    m_Files->AddFile(L"/heights.sb", testing::HeightMapFileBuilder()
                                         .Add({"piece_a", 1, 1, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}}})
                                         .BuildString());
    ActorPtr actor = boost::make_shared<cs::Actor>(L"piece");
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    HeightMapComponent* map = Add<HeightMapComponent>(actor);
    TrackPieceComponent* piece = Add<TrackPieceComponent>(actor);
    ActorPtr bareActor = boost::make_shared<cs::Actor>(L"bare");
    TrackPieceComponent* bare = Add<TrackPieceComponent>(bareActor);
    cs::Scene scene;
    // Both actors enter the scene before anything is checked, so the piece has had every chance to
    // find its height map and the bare one to find none.
    scene.AddRootActor(actor);
    scene.AddRootActor(bareActor);
    // Asset and section must be set before Load, which takes them from the component and not from
    // its arguments.
    map->asset = L"/heights.sb";
    map->sectionPath = L"piece_a";
    HeightMapLoader loader;
    map->Load(loader);

    ASSERT_EQ(map, piece->heightMap.get());
    float height = 0.0f;
    ASSERT_TRUE(piece->GetHeight(Vector3(1.5f, 0.0f, 1.5f), height));
    EXPECT_FLOAT_EQ(2.5f, height);
    // Outside the map's area the query fails instead of giving the height of the nearest edge.
    EXPECT_FALSE(piece->GetHeight(Vector3(-5.0f, 0.0f, 1.5f), height));
    EXPECT_FALSE(bare->heightMap);
    // Without a height map on its actor a piece reports failure, even for a position where the
    // other piece has a height.
    EXPECT_FALSE(bare->GetHeight(Vector3(1.5f, 0.0f, 1.5f), height));
}

TEST_F(TrackPieces, VisibilityTagKeepsTheMatchingSceneryAndStripsTheRest)
{
    // The tag is compared without regard to case with what follows "scen_". A match takes over as
    // the scenery group and the piece's own group loses its meshes. Without a match the own group
    // stays and the alternatives lose theirs. The empty tag matches both alternatives, and the
    // later child ends up as the group.
    struct Case {
        const char* name;
        const wchar_t* tag;
        bool ownKept, aKept, bKept;
        char group;  // which group is the scenery group afterwards
    } const cases[] = {
        {"tag B", L"B", false, false, true, 'b'},
        {"tag b", L"b", false, false, true, 'b'},
        {"no match", L"night", true, false, false, 's'},
        {"empty tag: the last wins", L"", false, false, true, 'b'},
    };
    for (const Case& c : cases) {
        // Each row needs a new tree, because applying a tag removes components for good.
        ActorPtr actor = boost::make_shared<cs::Actor>(L"piece");
        TrackPieceComponent* piece = Add<TrackPieceComponent>(actor);
        cs::m3g::NodeComponent* own = Group(actor, L"scenery");
        cs::m3g::NodeComponent* a = Group(actor, L"scen_a");
        cs::m3g::NodeComponent* b = Group(actor, L"scen_b");
        piece->sceneryGroup = cs::component_ptr_cast<cs::m3g::NodeComponent>(own->GetComponent<cs::m3g::NodeComponent>());

        piece->ApplyVisibilityTag(c.tag);
        EXPECT_EQ(c.ownKept, HasMesh(own)) << c.name;
        EXPECT_EQ(c.aKept, HasMesh(a)) << c.name;
        EXPECT_EQ(c.bKept, HasMesh(b)) << c.name;
        // Only 'b' is told apart here; any other letter in the table stands for the piece's own
        // group.
        EXPECT_EQ(c.group == 'b' ? b : own, piece->sceneryGroup.get()) << c.name;
    }
}

// A piece with its own road mesh and "track_" alternatives, each a child
// with one child carrying a mesh component, in a scene as a loaded track is.
class TrackPieceRoads : public TrackPieces {
protected:
    void SetUp() override
    {
        TrackPieces::SetUp();
        MakePiece();
    }
    // A fresh piece with its own road and no alternatives yet.
    void MakePiece()
    {
        // The old scene goes first, since it still holds the previous piece as a root. After this
        // call, pointers into the previous piece must not be used.
        m_Scene.reset();
        m_Piece = boost::make_shared<cs::Actor>(L"piece");
        m_Component = Add<TrackPieceComponent>(m_Piece);
        ActorPtr road = boost::make_shared<cs::Actor>(L"road");
        m_Piece->AddChild(road);
        // The own road has one submesh, a count no alternative uses, so the count alone tells
        // which mesh the road shows.
        m_Own = MeshOf(road, 1);
        m_Component->mesh = cs::component_ptr_cast<cs::m3g::MeshComponent>(m_Own->GetComponent<cs::m3g::MeshComponent>());
    }
    void TearDown() override
    {
        // Scene and piece are released before the base fixture is torn down.
        m_Scene.reset();
        m_Piece.reset();
        TrackPieces::TearDown();
    }

    // A mesh component with a mesh of its own, told apart by its submeshes.
    static cs::m3g::MeshComponent* MeshOf(const ActorPtr& actor, int submeshes)
    {
        cs::component_ptr<cs::Component> component(new cs::m3g::MeshComponent(
            midp::ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh(submeshes, 0))));
        actor->AddComponent(component);
        return cs::component_ptr_cast<cs::m3g::MeshComponent>(component).get();
    }
    // The alternative's holder actor and its mesh component.
    ActorPtr Alternative(const wchar_t* name, int submeshes, int holders = 1)
    {
        ActorPtr alternative = boost::make_shared<cs::Actor>(name);
        m_Piece->AddChild(alternative);
        ActorPtr holder;
        // With more than one holder, the actor returned is the last of them.
        for (int i = 0; i < holders; ++i) {
            holder = boost::make_shared<cs::Actor>(L"mesh");
            alternative->AddChild(holder);
            MeshOf(holder, submeshes);
        }
        return holder;
    }
    static bool HasMeshComponent(const ActorPtr& actor)
    {
        return static_cast<bool>(actor->GetComponent(cs::m3g::MeshComponent::Type()));
    }
    // Gives -1 when the road component has no mesh, which cannot be mistaken for a submesh count.
    int RoadSubmeshes() const { return m_Own->GetMesh() ? m_Own->GetMesh()->GetSubmeshCount() : -1; }
    void EnterScene()
    {
        m_Scene = boost::make_shared<cs::Scene>();
        m_Scene->AddRootActor(m_Piece);
    }

    ActorPtr m_Piece;
    // These two point into the tree held by m_Piece and are set anew by MakePiece.
    TrackPieceComponent* m_Component = nullptr;
    cs::m3g::MeshComponent* m_Own = nullptr;
    boost::shared_ptr<cs::Scene> m_Scene;
};

TEST_F(TrackPieceRoads, TheMatchingAlternativeGivesTheRoadItsMeshAndLeaves)
{
    const ActorPtr day = Alternative(L"track_day", 2);
    const ActorPtr night = Alternative(L"track_night", 3);
    EnterScene();
    // The tag in capitals has to match the lower-case name "track_night".
    m_Component->ApplyVisibilityTag(L"NIGHT");
    // The road shows the night mesh, in the road's own place.
    EXPECT_EQ(3, RoadSubmeshes());
    // The component is the same one as before and only its mesh was exchanged, so whatever refers
    // to the road component stays valid.
    EXPECT_EQ(m_Own, m_Component->mesh.get());
    EXPECT_FALSE(HasMeshComponent(night)) << "the donor stays after its mesh was taken";
    EXPECT_FALSE(HasMeshComponent(day)) << "the other alternative keeps its mesh";
}

TEST_F(TrackPieceRoads, AlternativesOutsideTheRuleChangeNothing)
{
    // For "dusk" the road keeps its single submesh. For the empty tag track_c gives it 3 submeshes
    // first, and then track_d replaces them with 4.
    const struct {
        const char* name;
        const wchar_t* tag;
        int expectedSubmeshes;
    } cases[] = {
        {"no alternative matches: the own road stays", L"dusk", 1},
        {"the empty tag: each in turn, the last wins", L"", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh piece for each row, since the row before has already stripped its alternatives.
        MakePiece();
        const ActorPtr two = Alternative(L"track_a", 2, 2);  // two children: not an alternative
        const ActorPtr grouped = Alternative(L"track_b", 5);
        // The group component goes on the alternative itself, the holder's parent, and not on the
        // actor that carries the mesh.
        grouped->GetParent()->AddComponent(cs::m3g::GroupComponent::Create());  // never examined
        const ActorPtr first = Alternative(L"track_c", 3);
        const ActorPtr last = Alternative(L"track_d", 4);
        m_Component->ApplyVisibilityTag(c.tag);
        EXPECT_EQ(c.expectedSubmeshes, RoadSubmeshes());
        // Alternatives that the rule skips keep their mesh components, whereas the two regular
        // ones lose theirs in both rows, whether their mesh was used or not.
        EXPECT_TRUE(HasMeshComponent(two));
        EXPECT_TRUE(HasMeshComponent(grouped));
        EXPECT_FALSE(HasMeshComponent(first));
        EXPECT_FALSE(HasMeshComponent(last));
    }
}

TEST_F(TrackPieceRoads, APieceWithoutRoadKeepsTheDonor)
{
    // Only the piece's link is cleared. The road actor still carries its mesh component, so m_Own
    // stays usable below.
    m_Component->mesh = cs::component_ptr<cs::m3g::MeshComponent>();
    const ActorPtr holder = Alternative(L"track_day", 2);
    m_Component->ApplyVisibilityTag(L"day");
    // The name matches, but there is no road to receive the mesh, so the donor must not be
    // stripped.
    EXPECT_TRUE(HasMeshComponent(holder));
    EXPECT_EQ(1, RoadSubmeshes());
}

// A "scen_" group that matches the tag and is also the piece's own scenery
// group stays whole.
TEST_F(TrackPieces, ReplacingTheSceneryGroupWithItselfKeepsItsMeshes)
{
    ActorPtr actor = boost::make_shared<cs::Actor>(L"piece");
    TrackPieceComponent* piece = Add<TrackPieceComponent>(actor);
    cs::m3g::NodeComponent* own = Group(actor, L"scen_day");
    piece->sceneryGroup = cs::component_ptr_cast<cs::m3g::NodeComponent>(own->GetComponent<cs::m3g::NodeComponent>());

    // Replacing strips the old group, so without a test for the same group this call would remove
    // the meshes it is meant to keep.
    piece->ReplaceSceneryGroup(own);
    EXPECT_TRUE(HasMesh(own));
    // Takes the same path through the tag, as "scen_day" is both the match and the current group.
    piece->ApplyVisibilityTag(L"day");
    EXPECT_TRUE(HasMesh(own));
    EXPECT_EQ(own, piece->sceneryGroup.get());
    EXPECT_EQ(1u, piece->GetSceneryMeshes().size());

    TrackPieceComponent bare;
    // Asked twice, since a repeated call on a piece without scenery has to give an empty list
    // again.
    EXPECT_TRUE(bare.GetSceneryMeshes().empty());
    EXPECT_TRUE(bare.GetSceneryMeshes().empty());
}

// A straight spline from (0, 0, z) to (20, 0, z).
support::SceneActor Spline(const std::string& name, float z)
{
    // Both nodes share the same z, so the sideways distance of a position is simply its difference
    // in z.
    support::SceneRecord spline("TrackSplineComponent");
    spline
        .Objects("NodesStructs", {support::TrackSceneBuilder::SplineNode(0.0f, 20.0f, 0.0f, z),
                                  support::TrackSceneBuilder::SplineNode(20.0f, 0.0f, 20.0f, z)})
        .Float("Length", 20.0f);
    return {name, {spline}, {}};
}

// The node's reference to its parent spline is what lets a piece turn a chosen spline into a path
// index.
support::SceneActor Node(const std::string& name, const std::string& spline)
{
    return {name, {support::SceneRecord("PathNodeComponent").Reference("ParentSpline", spline)}, {}};
}

TEST_F(TrackPieces, ProjectsOntoTheSplineNearestSideways)
{
    // The paths "/nowhere" lead to no actor. They stand at different places in the two lists, so
    // that a node's index and its spline's index differ: "/s1" is spline 0, but its node is path
    // node 1.
    ASSERT_TRUE(Load({Spline("s1", 0.0f), Spline("s2", 10.0f), Node("n1", "/s1"), Node("n2", "/s2"),
                      {"piece",
                       {support::SceneRecord("TrackPieceComponent")
                            .References("PathNodesArray", {"/nowhere", "/n1", "/n2"})
                            .References("Splines", {"/s1", "/nowhere", "/s2"})},
                       {{"collision_ground", {}, {{"mesh", {support::SceneRecord("MeshShapeComponent")}, {}}}}}}}));
    TrackPieceComponent* piece = Find<TrackPieceComponent>(L"/piece");
    ASSERT_TRUE(piece);
    ASSERT_EQ(3u, piece->pathNodes.size());
    ASSERT_EQ(3u, piece->splines.size());
    // A reference that cannot be resolved leaves an empty entry, so the ones behind it keep their
    // index. Code that walks these lists has to skip empty entries.
    EXPECT_FALSE(piece->pathNodes[0]);
    EXPECT_FALSE(piece->splines[1]);
    // No record names the ground shape; the piece finds it on the mesh actor below its child
    // "collision_ground".
    EXPECT_EQ(Find<physics::MeshShapeComponent>(L"/piece/collision_ground/mesh"), piece->groundMeshShape.get());
    EXPECT_TRUE(piece->groundMeshShape);

    // The splines lie at z = 0 and z = 10. At z = 3 the distances are 3 and 7 and the first wins,
    // at z = 8 they are 8 and 2 and the second wins. At z = 5 both are 5, and the earlier spline
    // is kept.
    struct Case {
        const char* name;
        Vector3 position;
        float offset;
        int pathIndex;
    } const cases[] = {
        {"near the first", Vector3(5.0f, 0.0f, 3.0f), 3.0f, 1},
        {"near the second", Vector3(5.0f, 0.0f, 8.0f), 2.0f, 2},
        {"half way: the earlier wins", Vector3(5.0f, 0.0f, 5.0f), 5.0f, 1},
    };
    for (const Case& c : cases) {
        int pathIndex = -1;
        const TrackSplinePointInfo info = piece->CalculateSplinePointInfo(c.position, pathIndex);
        // Only the size of the offset matters here, so its sign, which depends on the side, is
        // dropped.
        EXPECT_NEAR(c.offset, std::fabs(info.coordinate.offset), 1e-4f) << c.name;
        EXPECT_NEAR(5.0f, info.coordinate.distance, 0.02f) << c.name;  // the spline's own projection steps
        EXPECT_EQ(c.pathIndex, pathIndex) << c.name;
    }
    EXPECT_EQ(0, piece->FindPathIndexFromSpline(cs::component_ptr<TrackSplineComponent>()));

    // A piece without splines gives an offset of 0 and still writes the index, turning the -1 into
    // 0.
    TrackPieceComponent empty;
    int pathIndex = -1;
    EXPECT_EQ(0.0f, empty.CalculateSplinePointInfo(Vector3(1.0f, 0.0f, 1.0f), pathIndex).coordinate.offset);
    EXPECT_EQ(0, pathIndex);
}

}  // namespace
}  // namespace track
}  // namespace zarn
