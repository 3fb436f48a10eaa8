#pragma once
// The interface's TrueType fonts, copied into "published/fonts" from the
// system's DejaVu package (fonts-dejavu-core), where the layout database's
// file fonts are looked for (SampleLoadingLayouts.h).

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleFontFolder[];          // "published/fonts"
extern const char kSampleRegularFontFile[];     // "DejaVuSans.ttf"
extern const char kSampleBoldFontFile[];        // "DejaVuSans-Bold.ttf"

// Both fonts; empty, with a line naming the file, when one cannot be read.
std::vector<SampleContentFile> MakeSampleFonts();

}  // namespace samplecontent
