#pragma once
// The sample content of the race HUD's minimap: nine 64 x 64 RGBA images,
// each a ".m3g" file of one image under published/ui/:
//
//   texture_hud_minimap_circle_mask.m3g       white, opaque inside a circle
//                                             touching the edges, clear out
//   texture_hud_minimap_road_line.m3g         white, opaque across the
//                                             middle of s, soft at both sides
//   texture_hud_minimap_arrow.m3g             a car's arrow, tip towards t = 1
//                                             (ahead on the map)
//   texture_hud_minimap_arrow_follow.m3g      the edge arrow, tip at the top
//                                             as drawn (towards t = 1)
//   texture_hud_minimap_roadblock.m3g         a barred block
//   texture_hud_minimap_ring.m3g              a thin ring
//   texture_hud_minimap_icon_oilslick.m3g     a round splat
//   texture_hud_minimap_icon_spikestrip.m3g   a toothed band
//   texture_hud_minimap_icon_checkpoint.m3g   a band across the middle of t
//
// The icons are white so that their tint gives their colour.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

constexpr int kSampleMinimapImageSize = 64;

// The nine files; empty when one cannot be made.
std::vector<SampleContentFile> MakeSampleMinimap();

}  // namespace samplecontent
