#pragma once
// The sample texture pack: one 256 x 256 RGBA atlas page holding three
// images drawn here, and its description in user parameter 500 of the
// page, as the engine's texture-pack loader reads it.
//
//   "panel"  128 x 96 points, a rounded rectangle with a light border
//   "ring"    64 x 64 points, an orange ring, trimmed of its transparent
//            border (the atlas holds its 56 x 56 middle)
//   "star"    64 x 64 points, a gold five-pointed star drawn at content
//            scale 2 (128 x 128 pixels)

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleTexturePackPath[];

// The whole ".m3g" file; empty when it cannot be made.
std::string MakeSampleTexturePack();

}  // namespace samplecontent
