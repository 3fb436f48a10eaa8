#pragma once
// Where the gadgets that leave objects on the road register them: the
// track's gadget-object manager they were given (tests, tools), else the
// application's, which outlives every race. Game thread.

namespace zarn {
namespace track {
class SpecialObjectManager;
}

namespace powerups {

// Null when neither is there.
track::SpecialObjectManager* GetRoadObjects(track::SpecialObjectManager* given);

}  // namespace powerups
}  // namespace zarn
