#pragma once
// The codes of the ".m3g" format that the sample models pass to M3GWriter
// (blending, culling, winding, keyframe interpolation and repeat, the
// animated property), the vertex colour that leaves an appearance's own
// colour alone, and the frame rate of the models' ".bin" clip tables.

#include <cstdint>

namespace samplecontent {

constexpr int32_t kBlendAlpha = 64;
constexpr int32_t kBlendAlphaAdd = 65;
constexpr int32_t kBlendReplace = 68;
constexpr uint8_t kCullNone = 162;
constexpr uint8_t kWindingCCW = 168;
constexpr uint8_t kLinear = 176;
constexpr uint8_t kLoop = 193;
constexpr int32_t kTranslation = 275;

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Frames of 40 ms.
constexpr float kFramesPerSecond = 25.0f;

}  // namespace samplecontent
