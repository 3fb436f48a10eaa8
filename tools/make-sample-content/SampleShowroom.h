#pragma once
// The two showroom rooms, "/published/scenes/showroom_cop.scene.sb" and
// "/published/scenes/showroom_racer.scene.sb", with their model
// "/published/scenes/showroom.m3g".
//
// Each scene holds, in this order: "car_locator" (the car's mark, at the
// origin), "floor" (a translucent square of 24 units at y = 0, faces up,
// tinted police blue or racer orange, through which the mirror car under
// it shows), "backdrop" (four opaque walls of lit concrete panels round the mark, 14 units
// out and 10 high) and "lamp" (an animator actor: a small square high
// above the mark, with an M3GAnimatorComponent bound to its mesh).

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// The model and both scenes; empty when one cannot be made.
std::vector<SampleContentFile> MakeSampleShowroom();

}  // namespace samplecontent
