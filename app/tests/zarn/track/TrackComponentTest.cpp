/*
 * Exercises a track both ways it can come about: read from scene records, or built in code by the
 * fixture's helper. A track takes its pieces, paths, skydome, fog, ground collider and wall shape
 * from what its scene data names or from the actors around it, and builds a spatial index of the
 * pieces when its actor enters a scene. The position queries go through that index, so each test
 * must have pieces and bounds in place before the scene entry. Several tests preload an out
 * argument with a marker value to show that a failed query leaves it alone.
 */
#include "zarn/track/TrackComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "HeightMapFileBuilder.h"
#include "TrackSceneTest.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/SceneRecord.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SkydomeComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackWallShapeComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// Fixes the vertical extent at -1 to 1, since the callers vary the ground rectangle alone. The
// non-zero heights let a test tell flattened index bounds from the piece's own.
support::SceneActor PieceActor(const std::string& name, float minX, float minZ, float maxX, float maxZ)
{
    return {name,
            {support::SceneRecord("TrackPieceComponent")
                 .Vector("MinBounds", minX, -1.0f, minZ)
                 .Vector("MaxBounds", maxX, 1.0f, maxZ)},
            {}};
}

// Offers two routes to a track: Load and Find work on scene records under the given paths, while
// Track wires actors directly and so can choose each piece's rectangle, order and height map
// without any scene data.
class TrackComponentTest : public TrackSceneTest {
protected:
    // Runs after the base setup and registers the component types that the scene records in these
    // tests name, along with the height map type used by pieces with a section.
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        for (const cs::ComponentType* type : {TrackComponent::Type(), TrackPieceComponent::Type(),
                                              HeightMapComponent::Type(), SkydomeComponent::Type(),
                                              FogComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
    }

    // A track actor built in code with one child piece per rectangle
    // (min x, min z, max x, max z), entered into a scene of its own; a
    // piece with a section takes that grid of "/heights.sb".
    struct PieceSpec {
        float minX, minZ, maxX, maxZ;
        // Null means the piece gets no height map component at all, which is a different case from
        // a map that fails to load.
        const wchar_t* section;
    };
    // Builds the whole actor tree first and enters it into a scene last, because the entry is what
    // makes the track index its pieces. Entries of the returned track's pieces follow the order of
    // specs, so a test can name a piece by its position. The result is a raw pointer that stays
    // good while m_Built holds the scene; a second call replaces that scene.
    TrackComponent* Track(const std::vector<PieceSpec>& specs)
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(L"track");
        cs::component_ptr<cs::Component> component = TrackComponent::Create();
        actor->AddComponent(component);
        const cs::component_ptr<TrackComponent> track = cs::component_ptr_cast<TrackComponent>(component);
        std::vector<cs::component_ptr<HeightMapComponent>> maps;
        for (size_t i = 0; i < specs.size(); ++i) {
            ActorPtr pieceActor = boost::make_shared<cs::Actor>(qx::String((L"piece" + std::to_wstring(i)).c_str()));
            pieceActor->AddComponent(cs::transforms::TransformComponent::Create());
            cs::component_ptr<cs::Component> piece = TrackPieceComponent::Create();
            pieceActor->AddComponent(piece);
            const cs::component_ptr<TrackPieceComponent> typed = cs::component_ptr_cast<TrackPieceComponent>(piece);
            // Must be set before the scene entry below: the index takes its rectangles from these
            // bounds, so a later change would not show in the queries.
            typed->bounds = TrackPieceBounds::FromCorners(Vector3(specs[i].minX, -1.0f, specs[i].minZ),
                                                          Vector3(specs[i].maxX, 1.0f, specs[i].maxZ));
            if (specs[i].section) {
                cs::component_ptr<cs::Component> map = HeightMapComponent::Create();
                pieceActor->AddComponent(map);
                maps.push_back(cs::component_ptr_cast<HeightMapComponent>(map));
                maps.back()->asset = L"/heights.sb";
                maps.back()->sectionPath = specs[i].section;
            }
            actor->AddChild(pieceActor);
            track->pieces.push_back(typed);
        }
        // The maps are loaded after the scene entry, so a test must add "/heights.sb" to the files
        // before calling Track with a section.
        m_Built = boost::make_shared<cs::Scene>();
        m_Built->AddRootActor(actor);
        for (const cs::component_ptr<HeightMapComponent>& map : maps)
            map->Load(m_Loader);
        return track.get();
    }

    // Turns a found piece back into its position in the track, so that a failed expectation prints
    // an index instead of an address. Gives -1 for a piece the track does not hold.
    int IndexOf(const TrackComponent& track, const TrackPieceComponent* piece) const
    {
        for (size_t i = 0; i < track.pieces.size(); ++i)
            if (track.pieces[i].get() == piece)
                return static_cast<int>(i);
        return -1;
    }

    HeightMapLoader m_Loader;
    // Keeps the actors of Track alive after their local handles are gone, and is passed to
    // OnActorAddedToScene when a test repeats the entry by hand.
    boost::shared_ptr<cs::Scene> m_Built;
};

TEST_F(TrackComponentTest, SceneDataGivesPiecesInOrderAndThePaths)
{
    // The references name b before a, the reverse of the order of the child actors, so the test
    // can tell the two orders apart.
    ASSERT_TRUE(Load({{"track",
                       {support::SceneRecord("TrackComponent")
                            .References("TrackPieces", {"/track/b", "/track/missing", "/track/a"})
                            .References("Paths", {"/p1", "/p2"})},
                       {PieceActor("a", 0, 0, 10, 10), PieceActor("b", 10, 0, 20, 10)}},
                      {"p1", {support::SceneRecord("PathComponent")}, {}},
                      {"p2", {support::SceneRecord("PathComponent")}, {}}}));
    TrackComponent* track = Find<TrackComponent>(L"/track");
    ASSERT_TRUE(track);
    // The reference that names no piece is left out: every piece operation
    // needs a piece behind each entry.
    ASSERT_EQ(2u, track->pieces.size());
    EXPECT_EQ(Find<TrackPieceComponent>(L"/track/b"), track->pieces[0].get());
    EXPECT_EQ(Find<TrackPieceComponent>(L"/track/a"), track->pieces[1].get());
    // Two references give three entries: slot 0 belongs to the main path, which this data does not
    // name, and the listed paths follow from slot 1. Code that walks the paths must therefore
    // expect an empty first entry.
    ASSERT_EQ(3u, track->paths.size());
    EXPECT_FALSE(track->paths[0]);
    EXPECT_EQ(Find<PathComponent>(L"/p1"), track->paths[1].get());
    EXPECT_EQ(Find<PathComponent>(L"/p2"), track->paths[2].get());
    EXPECT_FALSE(track->looped);
    ASSERT_TRUE(track->pieceIndex);
    ASSERT_EQ(2u, track->pieceIndex->GetEntries().size());
    // Entry 0 is b, whose rectangle starts at x = 10, so the index keeps the order of pieces. Its
    // y is 0 at both ends although the piece spans -1 to 1: height plays no part in the index.
    EXPECT_EQ(10.0f, track->pieceIndex->GetEntries()[0].minimum.getX());
    EXPECT_EQ(0.0f, track->pieceIndex->GetEntries()[0].minimum.getY());
    EXPECT_EQ(0.0f, track->pieceIndex->GetEntries()[0].maximum.getY());
    track->ApplyEnvironmentVariantToLightNodes(L"night.sb");  // skips the empty main path
}

TEST_F(TrackComponentTest, NearestPieceSearch)
{
    // a and b share the border x = 10; c lies apart, further along z.
    TrackComponent* track = Track({{0, 0, 10, 10, nullptr}, {10, 0, 20, 10, nullptr}, {0, 30, 20, 40, nullptr}});
    // The distance is taken in x and z alone, and a tie goes to the lower index. Position (25, 0,
    // 5) is 5 from the second piece and 15 from the first; (10, 0, -5) is 5 from both; (5, -200,
    // 27) is 3 from the third and 17 from the first, its depth of 200 ignored.
    const struct {
        const char* name;
        Vector3 position;
        int piece;
    } cases[] = {
        {"inside the first", Vector3(5, 0, 5), 0},
        {"on the shared border: the earlier", Vector3(10, 0, 5), 0},
        {"inside the second, high above", Vector3(15, 500, 5), 1},
        {"outside, nearest the second", Vector3(25, 0, 5), 1},
        {"equally near two: the earlier", Vector3(10, 0, -5), 0},
        {"outside, nearest the third", Vector3(5, -200, 27), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three forms of the lookup and Project must settle on the same piece, or callers
        // using different ones would disagree about where an object is.
        cs::component_ptr<TrackPieceComponent> found;
        ASSERT_TRUE(track->GetTrackPieceComponent(c.position, found));
        EXPECT_EQ(c.piece, IndexOf(*track, found.get()));
        TrackPieceComponent* plain = nullptr;
        ASSERT_TRUE(track->GetTrackPieceComponent(c.position, plain));
        EXPECT_EQ(found.get(), plain);
        EXPECT_EQ(plain, track->GetTrackPieceComponent(c.position));
        TrackPlacement placement;
        ASSERT_TRUE(track->Project(c.position, placement));
        EXPECT_EQ(plain, placement.piece);
    }
}

TEST_F(TrackComponentTest, HeightComesFromTheFirstContainingPieceOnly)
{
    m_Files->AddFile(L"/heights.sb", testing::HeightMapFileBuilder()
                                         .Add({"ramp", 1, 1, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}}})
                                         .Add({"flat", 1, 1, 0.0f, 0.0f, {{0, 0, {9, 9, 9, 9}}}})
                                         .BuildString());
    // A bridge (ramp) over a road (flat) on the same rectangle, then a piece
    // with no height map beside them.
    TrackComponent* track = Track({{0, 0, 3, 3, L"ramp"}, {0, 0, 3, 3, L"flat"}, {3, 0, 6, 3, nullptr}});
    // Both first pieces contain the point, and the earlier one decides: 2.5 is the mean of the
    // ramp's 1, 2, 3 and 4, while the road below would give 9. The y of -50 has no influence.
    float height = 0.0f;
    ASSERT_TRUE(track->GetHeight(Vector3(1.5f, -50.0f, 1.5f), height));
    EXPECT_FLOAT_EQ(2.5f, height);
    // A marker that neither failing query may overwrite. Unlike the piece search, GetHeight does
    // not fall back to the nearest piece, so a point outside all of them yields no height.
    height = 42.0f;
    EXPECT_FALSE(track->GetHeight(Vector3(4.5f, 0.0f, 1.5f), height)) << "containing piece without a height map";
    EXPECT_FALSE(track->GetHeight(Vector3(1.5f, 0.0f, 10.0f), height)) << "outside every piece";
    EXPECT_EQ(42.0f, height);
}

TEST_F(TrackComponentTest, WithoutPiecesOrIndexNothingIsFound)
{
    // This one has no actor and has entered no scene, so it has no index; the other has been
    // through a scene entry but with an empty piece list. Both must answer alike.
    TrackComponent unplaced;
    TrackComponent* empty = Track({});
    for (TrackComponent* track : {&unplaced, empty}) {
        SCOPED_TRACE(track == empty ? "no pieces" : "not in a scene");
        // Any non-null address serves as the marker here; it is compared and not dereferenced.
        TrackPieceComponent* plain = reinterpret_cast<TrackPieceComponent*>(&unplaced);
        EXPECT_FALSE(track->GetTrackPieceComponent(Vector3(0, 0, 0), plain));
        EXPECT_EQ(reinterpret_cast<TrackPieceComponent*>(&unplaced), plain) << "out argument untouched";
        EXPECT_EQ(nullptr, track->GetTrackPieceComponent(Vector3(0, 0, 0)));
        float height = 7.0f;
        EXPECT_FALSE(track->GetHeight(Vector3(0, 0, 0), height));
        // The spline queries have no failure result, so without a piece they return zeros. A
        // caller cannot tell that apart from the start of the track's centre line by the value
        // alone.
        const TrackSplineCoordinate coordinate = track->GetSplineCoordinate(Vector3(1, 2, 3));
        EXPECT_EQ(0.0f, coordinate.distance);
        EXPECT_EQ(0.0f, coordinate.offset);
        const TrackSplinePointInfo info = track->GetSplinePointInfo(Vector3(1, 2, 3));
        EXPECT_EQ(0.0f, info.position.getX());
        TrackPlacement placement;
        EXPECT_FALSE(track->Project(Vector3(0, 0, 0), placement));
        EXPECT_EQ(nullptr, placement.piece);
    }
}

TEST_F(TrackComponentTest, TakesTheGroundColliderOfItsDirectChild)
{
    TrackComponent* track = Track({{0, 0, 1, 1, nullptr}});
    EXPECT_FALSE(track->groundCollider);
    ActorPtr ground = boost::make_shared<cs::Actor>(L"ground_collider");
    ground->AddComponent(physics::GroundColliderComponent::Create());
    // The track is already in its scene, so adding the child does not make it look again; the
    // entry is repeated by hand. That also runs the indexing a second time, where appending would
    // leave two entries for the one piece.
    track->GetActorPointer()->AddChild(ground);
    track->OnActorAddedToScene(m_Built.get());
    EXPECT_TRUE(track->groundCollider);
    EXPECT_EQ(1u, track->pieceIndex->GetEntries().size()) << "the index is made anew, not added to";
}

TEST_F(TrackComponentTest, TakesTheWallShapeOfItsOwnActorOnly)
{
    TrackComponent* track = Track({{0, 0, 1, 1, nullptr}});
    EXPECT_FALSE(track->wallShape);
    // One on a child is not the track's.
    ActorPtr child = boost::make_shared<cs::Actor>(L"walls");
    // The shape sits on a direct child, the very place where a ground collider is accepted, so
    // this pins down that the two lookups differ.
    child->AddComponent(TrackWallShapeComponent::Create());
    track->GetActorPointer()->AddChild(child);
    track->OnActorAddedToScene(m_Built.get());
    EXPECT_FALSE(track->wallShape);

    track->GetActorPointer()->AddComponent(TrackWallShapeComponent::Create());
    track->OnActorAddedToScene(m_Built.get());
    ASSERT_TRUE(track->wallShape);
    EXPECT_EQ(track->GetActorPointer(), track->wallShape->GetActorPointer());
}

TEST_F(TrackComponentTest, KeepsTheSkydomeItNamesAndTheFogOfItsOwnActor)
{
    // Four root actors cover the cases: a track with a skydome reference that resolves and a fog
    // beside it, and a track whose reference names nothing while an unrelated fog exists in the
    // scene.
    ASSERT_TRUE(Load({{"track",
                       {support::SceneRecord("TrackComponent").Reference("Skydome", "/sky"),
                        support::SceneRecord("FogComponent").Float("Far", 90.0f)},
                       {}},
                      {"sky", {support::SceneRecord("SkydomeComponent")}, {}},
                      {"plain", {support::SceneRecord("TrackComponent").Reference("Skydome", "/nowhere")}, {}},
                      {"otherfog", {support::SceneRecord("FogComponent")}, {}}}));
    const TrackComponent* track = Find<TrackComponent>(L"/track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->skydome.get(), Find<SkydomeComponent>(L"/sky"));
    EXPECT_EQ(track->fog.get(), Find<FogComponent>(L"/track"));
    const TrackComponent* plain = Find<TrackComponent>(L"/plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->skydome);
    EXPECT_FALSE(plain->fog) << "a fog elsewhere in the scene is the race loader's to hand over";
    // With no skydome held, the call has to return without touching one.
    plain->UpdateSkydomePosition(Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(TrackComponentTest, UpdateSkydomePositionMovesTheDomeWithTheCamera)
{
    TrackComponent* track = Track({{0, 0, 10, 10, nullptr}});
    ActorPtr sky = boost::make_shared<cs::Actor>(L"sky");
    sky->AddComponent(cs::transforms::TransformComponent::Create());
    sky->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(
        midp::ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh(1, 0)))));
    cs::component_ptr<cs::Component> dome = SkydomeComponent::Create();
    sky->AddComponent(dome);
    m_Built->AddRootActor(sky);
    // The handle is set directly because this track comes from code and has no scene data to name
    // its dome.
    track->skydome = cs::component_ptr_cast<SkydomeComponent>(dome);

    track->UpdateSkydomePosition(Vector3(100.0f, 50.0f, -20.0f));
    const Vector3 placed = sky->GetTransformComponent()->GetWorldPosition();
    EXPECT_FLOAT_EQ(placed.getX(), 100.0f);
    // The camera's height of 50 is dropped: the dome follows in x and z and stays at ground level,
    // so climbing does not lift the horizon.
    EXPECT_FLOAT_EQ(placed.getY(), 0.0f);
    EXPECT_FLOAT_EQ(placed.getZ(), -20.0f);
}

}  // namespace
}  // namespace track
}  // namespace zarn
