#pragma once
// The loading texture pack, "published/texturepacks_ui/loading.m3g": the
// images of the start-up notice and of the loading screens
// (SampleLoadingLayouts.h), on one 256 x 256 RGBA atlas page, all at
// content scale 1.
//
//   "spinner"        64 x 64, a ring with a ball on top: turned, it spins
//   "dot"            16 x 16, a gold disc
//   "notice"        128 x 128, a gold star in a ring
//   "pu_jammer", "pu_overdrive", "pu_oilslick"      48 x 48 each: the
//   "pu_emp", "pu_roadblock", "pu_spikestrip"       gadget icons, the
//                                                   HUD's glyphs white on a
//                                                   dark disc (SampleIcons.h)

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleLoadingPackPath[];

// The whole ".m3g" file; empty when it cannot be made.
std::string MakeSampleLoadingPack();

}  // namespace samplecontent
