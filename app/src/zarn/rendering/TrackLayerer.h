#pragma once
// Numbers the draw layers of the visible track pieces every frame, so that
// the renderer's layer sort (lower layers first) draws every road before
// any scenery, the opaque scenery piece by piece in the order given, and
// all blended scenery last, over everything opaque. The race scene hands
// in the pieces its culler kept, in the track's piece order.
//
// Only appearance 0 of each mesh is numbered; appearances are shared with
// the track's file, so every user of that appearance takes the number.
// Nothing is kept between calls. Game thread only, like the scene whose
// appearances it changes.

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace track {
class TrackPieceComponent;
}

namespace rendering {

class TrackLayerer {
public:
    using PieceList = orvostl::vector<qx::componentsold::component_ptr<track::TrackPieceComponent>>;

    // Roads count up from here, one layer per road; fewer than 80 roads stay
    // below the scenery.
    static constexpr int kFirstRoadLayer = -99;
    // Opaque scenery counts up from here, one layer per piece.
    static constexpr int kFirstSceneryLayer = -20;
    // Every blended scenery mesh shares this layer, after all opaque ones.
    static constexpr int kBlendedSceneryLayer = 0;

    // A piece without an actor, a road mesh component without a mesh or
    // appearance 0, and an empty entry are skipped with a log line; none of
    // them takes a number.
    static void Update(const PieceList& pieces);
};

}  // namespace rendering
}  // namespace zarn
