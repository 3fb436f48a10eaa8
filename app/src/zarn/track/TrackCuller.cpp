/*
 * Each Update runs a depth-first walk over the track pieces, going from one to the next through
 * the path nodes they own, and leaves every piece of the track either shown or hidden. Two flags
 * on the piece carry the state: visited belongs to a single pass, while culled lasts between
 * passes, so meshes are touched only when a piece changes. SetTrackComponent has to come first,
 * since Update returns at once without a track and the walk relies on culled matching what the
 * meshes show. ShouldCull makes the decision for one piece and also says whether the walk may
 * continue past it.
 */
#include "zarn/track/TrackCuller.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("TrackCuller/warn", &qx::log::warn, true, false);

// A box counts as outside a plane only when clearly so, so that pieces
// grazing the frustum edge do not flicker.
constexpr float kPlaneTolerance = -0.05f;

// Shared by every culler; keeps its capacity so that a pass allocates
// nothing once it has grown.
orvostl::vector<TrackPieceComponent*> g_WorkStack;

// Writes the state whatever it was before. The walk goes through HideIfShown and ShowIfHidden
// instead, which call this only on a change. Mesh and scenery group are both optional.
void SetPieceVisible(TrackPieceComponent& piece, bool visible)
{
    piece.culled = !visible;
    if (piece.mesh)
        piece.mesh->SetVisible(visible);
    if (piece.sceneryGroup)
        piece.sceneryGroup->SetVisible(visible);
    // The piece's knock-over props show and hide with it.
    piece.UpdateTrackCollidableVisibilties();
}

void HideIfShown(TrackPieceComponent& piece)
{
    if (!piece.culled)
        SetPieceVisible(piece, false);
}

void ShowIfHidden(TrackPieceComponent& piece)
{
    if (piece.culled)
        SetPieceVisible(piece, true);
}

// Horizontal gap between a point and a box's span on one axis; 0 inside it.
float AxisGap(float center, float halfExtent, float point)
{
    // At most one of the two differences is positive. For a center of 10 and a half extent of 4,
    // the point 3 gives 6 - 3 = 3, the point 20 gives 20 - 10 - 4 = 6, and the point 12 gives 0.
    return std::max(0.0f, std::max((center - halfExtent) - point, point - center - halfExtent));
}

// May push a piece that is already stacked or visited, even the one being expanded; the visited
// test after the pop drops such repeats, which also ends the walk on a looped track.
void PushParents(const PathNodeComponent::NodeList& nodes)
{
    for (const cs::component_ptr<PathNodeComponent>& node : nodes)
        if (node && node->parentTrackPiece)
            g_WorkStack.push_back(node->parentTrackPiece.get());
}

}  // namespace

TrackCuller::TrackCuller() : m_Tweaks(nullptr) {}

TrackCuller::TrackCuller(const debug::Tweaks& tweaks) : m_Tweaks(&tweaks) {}

void TrackCuller::SetTrackComponent(const cs::component_ptr<TrackComponent>& newTrack)
{
    track = newTrack;
    if (!track)
        return;
    // Sets every piece directly rather than through HideIfShown, because the culled flag of a new
    // track need not match its meshes yet.
    for (const cs::component_ptr<TrackPieceComponent>& piece : track->pieces)
        if (piece)
            SetPieceVisible(*piece, false);
}

bool TrackCuller::ShouldCull(const TrackPieceComponent& piece, const Vector3& cameraPosition,
                             const Vector3& /*cameraForward*/, const general::math::CullingFrustum& frustum,
                             bool& tooFar) const
{
    const TrackPieceBounds& box = piece.renderBounds;
    const float dx = AxisGap(box.center.getX(), box.halfExtents.getX(), cameraPosition.getX());
    const float dz = AxisGap(box.center.getZ(), box.halfExtents.getZ(), cameraPosition.getZ());
    const debug::Tweaks& tweaks = m_Tweaks ? *m_Tweaks : *debug::Tweaks::GetInstance();
    const float distance = tweaks.m_TrackTrackCullingDistance;
    // Compares squares, so no root is needed, and ignores height. With a distance of 100, gaps of
    // 60 and 80 give 3600 + 6400 = 10000, which is not greater than 10000, so the piece stays in
    // range.
    if (dx * dx + dz * dz > distance * distance) {
        tooFar = true;
        return true;
    }
    tooFar = false;

    // Tests the box corner lying farthest along each plane's normal; if even that one is outside,
    // the whole box is. A normal of (1, 0, 0) with distance -5 keeps a box whose maximum x is 4.96
    // (-0.04) and culls one at 4.9 (-0.1). A box outside the frustum but not wholly behind one
    // plane is kept.
    for (const general::math::CullingPlane& plane : frustum.planes) {
        const Vector3& n = plane.normal;
        const float x = n.getX() >= 0.0f ? box.maximum.getX() : box.minimum.getX();
        const float y = n.getY() >= 0.0f ? box.maximum.getY() : box.minimum.getY();
        const float z = n.getZ() >= 0.0f ? box.maximum.getZ() : box.minimum.getZ();
        if (plane.distance + n.getX() * x + n.getY() * y + n.getZ() * z < kPlaneTolerance)
            return true;
    }
    return false;
}

void TrackCuller::Update(const Vectormath::Aos::Matrix4& cameraTransform, const general::math::CullingFrustum& frustum,
                         TrackPieceComponent* startPiece)
{
    if (!track)
        return;
    const Vector3 p = cameraTransform.getTranslation();
    // Must precede the flag resets, so that a refused camera leaves the last pass's result whole.
    // A NaN would come out of AxisGap as 0 and put every piece in range; an infinity would put
    // every piece out of range.
    QX_FAIL_COND(!std::isfinite(p.getX()) || !std::isfinite(p.getY()) || !std::isfinite(p.getZ()), g_Warn,
                 "camera position is not finite");

    for (const cs::component_ptr<TrackPieceComponent>& piece : track->pieces)
        if (piece)
            piece->visited = false;

    g_WorkStack.clear();
    if (startPiece) {
        g_WorkStack.push_back(startPiece);
    } else {
        // Without a given start the walk begins at the piece nearest the camera, and if there is
        // none, every piece is tested on its own.
        TrackPieceComponent* cameraPiece = nullptr;
        if (track->GetTrackPieceComponent(p, cameraPiece) && cameraPiece) {
            g_WorkStack.push_back(cameraPiece);
        } else {
            for (const cs::component_ptr<TrackPieceComponent>& piece : track->pieces)
                if (piece)
                    g_WorkStack.push_back(piece.get());
        }
    }

    const Vector3 forward(0.0f, 0.0f, -1.0f);
    while (!g_WorkStack.empty()) {
        TrackPieceComponent* piece = g_WorkStack.back();
        g_WorkStack.pop_back();
        if (piece->visited)
            continue;
        bool tooFar = false;
        if (ShouldCull(*piece, p, forward, frustum, tooFar))
            HideIfShown(*piece);
        else
            ShowIfHidden(*piece);
        // A piece hidden by the frustum still leads on to its neighbours;
        // only one beyond the distance ends the walk.
        if (!tooFar) {
            for (const cs::component_ptr<PathNodeComponent>& node : piece->pathNodes) {
                if (!node)
                    continue;
                PushParents(node->nextPathNodes);
                PushParents(node->previousPathNodes);
            }
        }
        piece->visited = true;
    }

    visiblePieces.clear();
    for (const cs::component_ptr<TrackPieceComponent>& piece : track->pieces) {
        if (!piece)
            continue;
        // Pieces the walk never reached still hold the culled flag of an earlier pass, so they are
        // hidden before the list is filled from that flag.
        if (!piece->visited)
            HideIfShown(*piece);
        if (!piece->culled)
            visiblePieces.push_back(piece);
    }
}

}  // namespace track
}  // namespace zarn
