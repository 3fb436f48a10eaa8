#pragma once
// Loaders of a track's scene: the race framework's event loader calls one
// on its worker thread while it builds the race scene. A loader keeps
// nothing between calls; the scene it returns is seen by no other thread
// until the loader task hands it over.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Scene;
class SceneDeserializer;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {

class CheckLineComponent;
class CheckLineListComponent;
class TrackComponent;
class TrackPieceComponent;

class TrackLoader {
public:
    // What a load hands back; holds references to what it names. A failed
    // load returns an empty record (no track, no scene).
    struct Result {
        qx::componentsold::component_ptr<TrackComponent> track;
        boost::shared_ptr<qx::componentsold::Scene> scene;
        qx::componentsold::component_ptr<TrackPieceComponent> startPiece;
        orvostl::vector<qx::componentsold::component_ptr<CheckLineComponent>> checkLines;
        orvostl::vector<qx::componentsold::component_ptr<CheckLineListComponent>> checkLineLists;
    };

    virtual ~TrackLoader() {}

    // The deserializer must have been made for the track's scene database;
    // the caller keeps it alive as long as the scene.
    virtual Result Load(qx::componentsold::SceneDeserializer& deserializer) = 0;
};

}  // namespace track
}  // namespace zarn
