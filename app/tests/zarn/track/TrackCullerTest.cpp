/*
 * Checks which pieces of a track are shown for a given camera. The culler walks from the camera's
 * piece along linked path nodes, tests each reached piece against a distance and the frustum, and
 * writes the outcome to the piece's flag, its mesh, its scenery group and the list of visible
 * pieces. A piece beyond the distance ends the walk there, whereas one outside the frustum is
 * hidden but still passes it on. The fixture builds a straight linked road, so expected results
 * can be worked out from x alone and read as one letter per piece.
 */
#include "zarn/track/TrackCuller.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using general::math::CullingFrustum;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// A straight road along +X of pieces 100 m long and 20 m wide, piece i
// spanning x in [100 i, 100 i + 100], each linked to the next through one
// path node. Loose pieces lie beside the road, joined to nothing. The track
// enters a scene of its own so that it indexes its pieces.
class TrackCullerTest : public ::testing::Test {
protected:
    // Tier 0 for the shared settings; a test that needs another tier or changes a value makes its
    // own.
    TrackCullerTest() : m_Tweaks(0) {}

    // Road pieces come first, so piece i has index i, and loose pieces take the indices after
    // them. Call it once per test and before handing m_Track to a culler, since it fills the
    // members that the other helpers read.
    void Build(int roadPieces, const std::vector<Vector3>& loosePieceMinima = {})
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(L"track");
        cs::component_ptr<cs::Component> component = TrackComponent::Create();
        actor->AddComponent(component);
        m_Track = cs::component_ptr_cast<TrackComponent>(component);
        std::vector<cs::component_ptr<PathNodeComponent>> nodes;
        for (int i = 0; i < roadPieces; ++i) {
            const float x = 100.0f * static_cast<float>(i);
            AddPiece(*actor, Vector3(x, -1.0f, -10.0f), Vector3(x + 100.0f, 1.0f, 10.0f));
            const cs::component_ptr<PathNodeComponent> node =
                cs::component_ptr_cast<PathNodeComponent>(Owned(*m_PieceActors.back(), PathNodeComponent::Create()));
            // Piece and node refer to each other: the walk needs the way from a piece to its nodes
            // and from a neighbouring node back to its piece.
            node->parentTrackPiece = m_Track->pieces.back();
            m_Track->pieces.back()->pathNodes.push_back(node);
            // Links are made in both directions, so a camera in the middle of the road reaches the
            // pieces behind it as well as those ahead.
            if (!nodes.empty()) {
                nodes.back()->nextPathNodes.push_back(node);
                node->previousPathNodes.push_back(nodes.back());
            }
            nodes.push_back(node);
        }
        // Same size as a road piece but without a path node, which leaves the walk no way to reach
        // it.
        for (const Vector3& minimum : loosePieceMinima)
            AddPiece(*actor, minimum, minimum + Vector3(100.0f, 2.0f, 20.0f));
        // Comes last because the entry makes the track index its pieces, and they need their
        // bounds by then.
        m_Scene = boost::make_shared<cs::Scene>();
        m_Scene->AddRootActor(actor);
    }

    // Gives the piece a mesh and a scenery group on child actors of its own, so that Visibility
    // can check what the culler switches. The render bounds equal the piece bounds, so the numbers
    // in the tests hold whichever of the two is consulted.
    void AddPiece(cs::Actor& track, const Vector3& minimum, const Vector3& maximum)
    {
        ActorPtr pieceActor = boost::make_shared<cs::Actor>(
            qx::String((L"piece" + std::to_wstring(m_Track->pieces.size())).c_str()));
        pieceActor->AddComponent(cs::transforms::TransformComponent::Create());
        cs::component_ptr<cs::Component> component = TrackPieceComponent::Create();
        pieceActor->AddComponent(component);
        const cs::component_ptr<TrackPieceComponent> piece = cs::component_ptr_cast<TrackPieceComponent>(component);
        piece->bounds = TrackPieceBounds::FromCorners(minimum, maximum);
        piece->renderBounds = piece->bounds;
        ActorPtr meshActor = boost::make_shared<cs::Actor>(L"mesh");
        ActorPtr sceneryActor = boost::make_shared<cs::Actor>(L"scenery");
        piece->mesh =
            cs::component_ptr_cast<cs::m3g::MeshComponent>(Owned(*meshActor, cs::m3g::MeshComponent::Create()));
        piece->sceneryGroup =
            cs::component_ptr_cast<cs::m3g::NodeComponent>(Owned(*sceneryActor, cs::m3g::NodeComponent::Create()));
        pieceActor->AddChild(meshActor);
        pieceActor->AddChild(sceneryActor);
        track.AddChild(pieceActor);
        m_Track->pieces.push_back(piece);
        m_PieceActors.push_back(pieceActor);
    }

    // The actor takes the component; the handle then names it.
    static cs::component_ptr<cs::Component> Owned(cs::Actor& actor, const cs::component_ptr<cs::Component>& component)
    {
        actor.AddComponent(component);
        return component;
    }

    // "s" for a shown piece, "-" for a hidden one, in track order; the
    // meshes and scenery groups must agree with the flag.
    std::string Visibility() const
    {
        std::string out;
        for (const cs::component_ptr<TrackPieceComponent>& piece : m_Track->pieces) {
            EXPECT_EQ(piece->mesh->IsVisible(), !piece->culled);
            EXPECT_EQ(piece->sceneryGroup->IsVisible(), !piece->culled);
            out += piece->culled ? '-' : 's';
        }
        return out;
    }

    // Follows the order of the culler's list and would repeat an index for a piece listed twice,
    // so comparing against a plain sequence checks order and uniqueness as well as content.
    std::vector<int> VisibleIndices(const TrackCuller& culler) const
    {
        std::vector<int> out;
        for (const cs::component_ptr<TrackPieceComponent>& visible : culler.visiblePieces)
            for (size_t i = 0; i < m_Track->pieces.size(); ++i)
                if (m_Track->pieces[i] == visible)
                    out.push_back(static_cast<int>(i));
        return out;
    }

    // A pure translation, so the camera keeps its default orientation; the fixed height of 2 is
    // above the pieces, whose tops are at y = 1.
    static Matrix4 CameraAt(float x, float z) { return Matrix4::translation(Vector3(x, 2.0f, z)); }

    // Must outlive each culler made from it, since the culler reads its distance from here during
    // an update.
    debug::Tweaks m_Tweaks;
    boost::shared_ptr<cs::Scene> m_Scene;
    cs::component_ptr<TrackComponent> m_Track;
    std::vector<ActorPtr> m_PieceActors;
};

TEST_F(TrackCullerTest, SettingTheTrackHidesEveryPiece)
{
    Build(3);
    TrackCuller culler(m_Tweaks);
    culler.SetTrackComponent(m_Track);
    // Hidden before any update has run: until a camera is known, nothing counts as visible, and
    // the list agrees with the flags.
    EXPECT_EQ(Visibility(), "---");
    EXPECT_TRUE(culler.visiblePieces.empty());
}

TEST_F(TrackCullerTest, WithoutATrackUpdateDoesNothing)
{
    TrackCuller culler(m_Tweaks);
    culler.Update(CameraAt(0.0f, 0.0f), CullingFrustum(), nullptr);
    EXPECT_TRUE(culler.visiblePieces.empty());
}

// Tier 0 culls at 350 m. From x = 50 piece 4 begins exactly 350 m away and
// stays; piece 5 begins 450 m away, is hidden and ends the walk, so piece
// 6, reached only through it, is hidden too. The loose piece beside the
// camera is inside the frustum but joined to nothing.
TEST_F(TrackCullerTest, WalkStopsBeyondTheDistanceAndSkipsUnconnectedPieces)
{
    Build(7, {Vector3(0.0f, -1.0f, 20.0f)});
    TrackCuller culler(m_Tweaks);
    culler.SetTrackComponent(m_Track);
    // The default frustum rejects no piece, which leaves distance and links as the deciding
    // factors here.
    culler.Update(CameraAt(50.0f, 0.0f), CullingFrustum(), nullptr);
    EXPECT_EQ(Visibility(), "sssss---");
    EXPECT_EQ(VisibleIndices(culler), (std::vector<int>{0, 1, 2, 3, 4}));

    // Moving on recomputes everything from scratch.
    culler.Update(CameraAt(460.0f, 0.0f), CullingFrustum(), nullptr);
    // The camera now stands in piece 4. Piece 0 ends at x = 100, 360 m behind, and is hidden;
    // piece 1 ends at 200, 260 m behind, and is shown again. The visible list runs in track order,
    // not outward from the camera's piece.
    EXPECT_EQ(Visibility(), "-ssssss-");
    EXPECT_EQ(VisibleIndices(culler), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(TrackCullerTest, PieceExactlyAtTheDistanceStaysAndPassesTheWalkOn)
{
    Build(3);
    TrackCuller culler(m_Tweaks);
    culler.SetTrackComponent(m_Track);
    // Piece 1 begins at x = 100 and piece 2 at x = 200.
    culler.Update(CameraAt(-250.0f, 0.0f), CullingFrustum(), m_Track->pieces[0].get());
    // The camera is off the road and the start piece is passed in. From x = -250 the gaps to the
    // three pieces are 250, 350 and 450 m, so the middle one sits exactly on the limit and is
    // kept.
    EXPECT_EQ(Visibility(), "ss-");

    // Starts as true so that the check below proves ShouldCull writes the flag for a kept piece
    // too.
    bool tooFar = true;
    EXPECT_FALSE(culler.ShouldCull(*m_Track->pieces[1], Vector3(-250.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f),
                                   CullingFrustum(), tooFar));
    EXPECT_FALSE(tooFar);
    // The gap is measured in the horizontal plane on both axes.
    EXPECT_TRUE(culler.ShouldCull(*m_Track->pieces[0], Vector3(-250.0f, 500.0f, 10.0f + 250.0f),
                                  Vector3(0.0f, 0.0f, -1.0f), CullingFrustum(), tooFar));
    // The gap is 250 m in x and 250 m in z, about 353.6 m together. Either axis alone would pass
    // the 350 m limit, so the piece is culled on the combined distance.
    EXPECT_TRUE(tooFar);
}

TEST_F(TrackCullerTest, TheDistanceIsReadAtTheMomentOfUse)
{
    // With tier 1 piece 5, 450 m from the camera, is still shown, so the whole road is visible
    // before the setting changes.
    debug::Tweaks tweaks(1);
    Build(6);
    TrackCuller culler(tweaks);
    culler.SetTrackComponent(m_Track);
    culler.Update(CameraAt(50.0f, 0.0f), CullingFrustum(), nullptr);
    EXPECT_EQ(Visibility(), "ssssss");
    // Changed after the culler was made and had its track: a distance copied at construction would
    // leave all six pieces shown.
    tweaks.m_TrackTrackCullingDistance = 150.0f;
    culler.Update(CameraAt(50.0f, 0.0f), CullingFrustum(), nullptr);
    // From x = 50 piece 2 begins exactly 150 m away and stays, while piece 3 begins 250 m away and
    // is hidden.
    EXPECT_EQ(Visibility(), "sss---");
}

// Inside when x >= 150: the camera's own piece lies wholly outside and is
// hidden, yet the walk goes on through it.
TEST_F(TrackCullerTest, FrustumHidesThePieceButNotTheWalk)
{
    Build(4);
    CullingFrustum frustum;
    // A point is inside when its dot product with the normal plus the distance is not below the
    // tolerance. Piece 0 reaches x = 100 at most, giving 100 - 150 = -50, so it is outside; piece
    // 1 reaches 200, giving 50, and is kept.
    frustum.planes[CullingFrustum::kLeft].normal = Vector3(1.0f, 0.0f, 0.0f);
    frustum.planes[CullingFrustum::kLeft].distance = -150.0f;
    TrackCuller culler(m_Tweaks);
    culler.SetTrackComponent(m_Track);
    culler.Update(CameraAt(50.0f, 0.0f), frustum, nullptr);
    // Were the walk to end at a piece hidden by the frustum, it would stop at the start and the
    // result would be "----".
    EXPECT_EQ(Visibility(), "-sss");
    EXPECT_EQ(VisibleIndices(culler), (std::vector<int>{1, 2, 3}));
}

TEST_F(TrackCullerTest, PlaneToleranceIsInclusive)
{
    // Each case moves one plane and leaves the others at their defaults. For the tested plane the
    // corner lying farthest along the normal decides, so a box is culled when even its best corner
    // is out.
    struct Case {
        const char* name;
        Vector3 normal;
        float distance;
        bool culled;
    };
    // Piece 0 spans x in [0, 100], y in [-1, 1].
    const Case cases[] = {
        {"farthest corner exactly at the tolerance", Vector3(-1.0f, 0.0f, 0.0f), -0.05f, false},
        {"farthest corner beyond the tolerance", Vector3(-1.0f, 0.0f, 0.0f), -0.0625f, true},
        {"negative normal takes the minimum corner", Vector3(0.0f, -1.0f, 0.0f), -0.5f, false},
        {"positive normal takes the maximum corner", Vector3(0.0f, 1.0f, 0.0f), -0.5f, false},
    };
    // In the first two cases that corner is at x = 0, leaving -0.05, still kept, and -0.0625,
    // culled. In the last two, the right corner gives 1 - 0.5 = 0.5; the opposite one would give
    // -1.5 and cull the piece wrongly.
    Build(1);
    TrackCuller culler(m_Tweaks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CullingFrustum frustum;
        frustum.planes[CullingFrustum::kBottom].normal = c.normal;
        frustum.planes[CullingFrustum::kBottom].distance = c.distance;
        bool tooFar = true;
        EXPECT_EQ(culler.ShouldCull(*m_Track->pieces[0], Vector3(50.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f),
                                    frustum, tooFar),
                  c.culled);
        // Stays false even for the culled case: the flag reports distance alone, and the walk
        // relies on that to carry on past pieces outside the frustum.
        EXPECT_FALSE(tooFar);
    }
}

TEST_F(TrackCullerTest, CameraOffEveryPieceSeedsTheWholeTrack)
{
    Build(2, {Vector3(0.0f, -1.0f, 20.0f)});
    // With an index, a camera beside the road would still get its nearest piece, so dropping the
    // index is what makes the lookup fail. It must happen after Build, whose scene entry creates
    // it.
    m_Track->pieceIndex.reset();
    TrackCuller culler(m_Tweaks);
    culler.SetTrackComponent(m_Track);
    culler.Update(CameraAt(50.0f, 0.0f), CullingFrustum(), nullptr);
    // The loose piece is shown too, since every piece is then a starting point and links no longer
    // matter. Distance and frustum still apply to each.
    EXPECT_EQ(Visibility(), "sss");
}

TEST_F(TrackCullerTest, NonFiniteCameraChangesNothing)
{
    Build(6);
    TrackCuller culler(m_Tweaks);
    culler.SetTrackComponent(m_Track);
    culler.Update(CameraAt(50.0f, 0.0f), CullingFrustum(), nullptr);
    // A mixed result is set up first, so that both hiding everything and showing everything would
    // be noticed afterwards.
    ASSERT_EQ(Visibility(), "sssss-");
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        culler.Update(CameraAt(bad, 0.0f), CullingFrustum(), nullptr);
        // The flags and the list from the last good update must survive together; clearing one of
        // them would leave the two in disagreement.
        EXPECT_EQ(Visibility(), "sssss-");
        EXPECT_EQ(VisibleIndices(culler), (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
