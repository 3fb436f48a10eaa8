/*
 * Reads the regular and the bold DejaVu font from the system's font folder and returns them as
 * content files under the published font folder.
 */
#include "SampleFonts.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace samplecontent {

const char kSampleFontFolder[] = "published/fonts";
const char kSampleRegularFontFile[] = "DejaVuSans.ttf";
const char kSampleBoldFontFile[] = "DejaVuSans-Bold.ttf";

namespace {

const char kSystemFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

}  // namespace

std::vector<SampleContentFile> MakeSampleFonts()
{
    std::vector<SampleContentFile> fonts;
    for (const char* name : {kSampleRegularFontFile, kSampleBoldFontFile}) {
        const std::string source = std::string(kSystemFontFolder) + name;
        std::ifstream in(source, std::ios::binary);
        std::string bytes;
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened leaves bytes empty, so a missing and an empty font end here
        // alike. The empty result also drops a font already read: callers get both or none.
        if (bytes.empty()) {
            std::fprintf(stderr, "make-sample-content: cannot read %s (package fonts-dejavu-core)\n", source.c_str());
            return {};
        }
        fonts.push_back({std::string(kSampleFontFolder) + "/" + name, std::move(bytes)});
    }
    return fonts;
}

}  // namespace samplecontent
