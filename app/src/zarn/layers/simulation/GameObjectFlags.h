#pragma once
// What a spawn check on the road looks for (ZARNScene::IsSpawnPointClear).

namespace zarn {
namespace layers {
namespace GameObjectFlags {

enum GameObjectFlags : int {
    kNone = 0,
    // The race's drivers, the traffic cars and the gadget objects on the road.
    kCarsAndGadgetObjects = 1,
    // A narrower second look around a roadblock place; examines nothing yet.
    kRoadBlockSurroundings = 2,
    kAll = 31,
};

}  // namespace GameObjectFlags
}  // namespace layers
}  // namespace zarn
