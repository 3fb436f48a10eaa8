#pragma once
// The loader of track scene databases (".scene.sb"): deserializes the
// scene, then does the track-wide preparation that needs the finished
// scene (the track and check lines among the root actors, the pieces'
// height maps, the start piece, alpha-tested blending, the ground and wall
// bodies' collision groups). Made on the stack of the loader task for one
// load; it has no state, and everything a load needs lives in that call.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/track/TrackLoader.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace track {

class TrackLoaderSB : public TrackLoader {
public:
    TrackLoaderSB();

    // An empty result, with a log line, when the scene does not deserialize
    // or none of its root actors carries a track component: everything
    // after the root walk needs the track.
    Result Load(qx::componentsold::SceneDeserializer& deserializer) override;

    // A menu or showroom scene: the roots scaled and a "Camera" root actor
    // added; only the scene is set.
    Result LoadFrontEndScene(qx::componentsold::SceneDeserializer& deserializer);

    // Puts the body at the path below the track actor into the group (mask
    // all groups) and onto the track actor; a missing actor, body or
    // transform skips that step. Used by Load.
    void SetupRigidBody(const boost::shared_ptr<qx::componentsold::Actor>& trackActor, const qx::String& path,
                        CollisionGroup::CollisionGroup group);
};

}  // namespace track
}  // namespace zarn
