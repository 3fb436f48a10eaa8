#pragma once
// The sample intro movie: three seconds of generated pictures at ten a
// second, 160 x 120 pixels, four upright colour bands whose colours move one
// band along each second. Encoded by libavcodec's own MPEG-4 encoder into a
// Matroska file, which the video view plays.

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleIntroClipFolder[];  // "published/video"
extern const char kSampleIntroClipPath[];    // ".../intro.mkv"

// The whole file; empty when it cannot be made.
std::string MakeSampleIntroClip();

}  // namespace samplecontent
