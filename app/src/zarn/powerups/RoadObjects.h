#pragma once
// Where the gadgets that leave objects on the road register them: the
// track's gadget-object manager they were given (tests, tools), else the
// simulation host's, which outlives every race. Game thread.

namespace zarn {
namespace track {
class ISimulationHost;
class SpecialObjectManager;
}

namespace powerups {

// Null when neither is there (the host may be null).
track::SpecialObjectManager* GetRoadObjects(track::SpecialObjectManager* given, const track::ISimulationHost* host);

}  // namespace powerups
}  // namespace zarn
