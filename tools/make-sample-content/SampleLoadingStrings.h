#pragma once
// The texts of the start-up notice and of the loading screens, in both
// languages of the sample string tables (SampleStringTable.h): the notice
// "PSA", the screens' titles and prompt, the names on the power-up pages,
// and every loading tip the loading screen may choose:
//   FIRST_PLAY_LOADING_TIP, GEN_LOADING_TIP_01 to _44 (but _34 and _37,
//   which no list takes) and GEN_LOADING_TIP_NITRO, SPEC_LOADING_TIP_01 to
//   _40, LOADING_TIP_MP_01 and _02.

#include <vector>

namespace samplecontent {

struct SampleString {
    const char* id;
    // UTF-8.
    const char* english;
    const char* french;
};

// In a fixed order.
const std::vector<SampleString>& GetSampleLoadingStrings();

}  // namespace samplecontent
