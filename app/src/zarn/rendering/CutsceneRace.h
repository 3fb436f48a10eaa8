#pragma once
// What a cutscene needs of the race it plays in: the race scene's track, to
// stand the cutscene and its cars on the road, and the race layer's white
// flash. The race hands the player a weak reference (CutscenePlayer::SetRace);
// the menu backdrop plays without one. A race that has gone, or whose scene
// has no track, leaves the cutscene without road height or alignment.
//
// Game thread only, like the player.

#include <boost/shared_ptr.hpp>

#include "vectormath/Vectormath.h"

namespace zarn {
namespace rendering {

// The road surface of a race's track.
class CutsceneTrack {
public:
    virtual ~CutsceneTrack() {}

    // True and the road height (y) at the position's x and z when the
    // position lies over the track.
    virtual bool GetHeight(const Vectormath::Aos::Vector3& position, float& height) const = 0;
};

class CutsceneRace {
public:
    virtual ~CutsceneRace() {}

    // The race scene's track; null when there is no race scene or it has no
    // track.
    virtual boost::shared_ptr<const CutsceneTrack> GetTrack() const = 0;
    // A white flash over the race lasting that many seconds.
    virtual void PlayWhiteFlash(float seconds) = 0;
};

}  // namespace rendering
}  // namespace zarn
