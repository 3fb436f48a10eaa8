#pragma once
// What a track position asks of the track it searches: the piece nearest a
// world point, and a point's projection onto that piece's splines. The
// track component answers it; tests hand in their own.

#include "qx/componentsold/Component.h"
#include "vectormath/Vector3.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace track {

class PathNodeComponent;
class TrackPieceComponent;

struct TrackPlacement {
    TrackPlacement() : piece(nullptr), pointInfo(TrackSplinePointInfo::Zero()), pathIndex(0) {}

    // The nearest piece; may be null where the search has no piece objects.
    TrackPieceComponent* piece;
    // Spline-local coordinate; position is the projected point itself.
    TrackSplinePointInfo pointInfo;
    int pathIndex;
    // Entry pathIndex of the piece's path nodes.
    qx::componentsold::component_ptr<PathNodeComponent> pathNode;
};

class TrackPositionSearch {
public:
    virtual ~TrackPositionSearch() {}

    // False only for a track without pieces.
    virtual bool Project(const Vectormath::Aos::Vector3& position, TrackPlacement& placement) const = 0;
    // Null for a track without pieces.
    virtual TrackPieceComponent* GetTrackPieceComponent(const Vectormath::Aos::Vector3& position) const = 0;
};

}  // namespace track
}  // namespace zarn
