#pragma once
// Decides every frame which track pieces are drawn: walks the piece graph
// outward from the camera's piece, stops at pieces beyond the culling
// distance and hides what lies outside the frustum or beyond the walk.
// Game thread only: the work stack is shared by every culler, so Update is
// not reentrant.

#include "general/math/CullingFrustum.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace debug {
class Tweaks;
}

namespace track {

class TrackComponent;
class TrackPieceComponent;

class TrackCuller {
public:
    using PieceList = orvostl::vector<qx::componentsold::component_ptr<TrackPieceComponent>>;

    // Reads the culling distance from the game's tuning table.
    TrackCuller();
    // Reads it from this table, which must outlive the culler.
    explicit TrackCuller(const debug::Tweaks& tweaks);

    // Hides every piece of the track until the next Update.
    void SetTrackComponent(const qx::componentsold::component_ptr<TrackComponent>& track);
    // A camera transform holding a NaN or an infinity is refused (logged)
    // and changes nothing.
    void Update(const Vectormath::Aos::Matrix4& cameraTransform, const general::math::CullingFrustum& frustum,
                TrackPieceComponent* startPiece);
    // The forward direction is not used.
    bool ShouldCull(const TrackPieceComponent& piece, const Vectormath::Aos::Vector3& cameraPosition,
                    const Vectormath::Aos::Vector3& cameraForward, const general::math::CullingFrustum& frustum,
                    bool& tooFar) const;

    qx::componentsold::component_ptr<TrackComponent> track;
    // Left visible by the last Update, in the track's piece order.
    PieceList visiblePieces;

private:
    const debug::Tweaks* m_Tweaks;
};

}  // namespace track
}  // namespace zarn
