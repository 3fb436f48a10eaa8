#pragma once
// Where scene content finds the 3D world of the race being played: the race
// layer the game application holds keeps a world of its own, drawn with the
// race scene, for meshes that live outside the scene's mesh list. The
// application answers for its current race layer; between races (menus,
// the showroom) there is none.
//
// Game thread.

namespace m3g {
class World;
}

namespace zarn {
namespace rendering {

class IRaceWorldSource {
public:
    // The current race layer's world, or null while no race layer exists.
    virtual m3g::World* GetRaceWorld() = 0;

protected:
    virtual ~IRaceWorldSource() = default;
};

}  // namespace rendering
}  // namespace zarn
