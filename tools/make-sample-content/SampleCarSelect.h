#pragma once
// The car select screens' sample content: the layouts of the police and
// racer car select screens ("UI_CAR_SELECT_COP", "UI_CAR_SELECT_RACER"),
// free look ("UI_FREELOOK") and the colour picker ("UI_CAR_COLOUR" with
// its slider panel "UI_COLOUR_SLIDER"), and their texts in both languages
// of the sample string tables: the lock and unsaved-change prompts, the
// titles, the stat labels and the invented makes, models and far ranks of
// the locked sample cars.
//
// The slider panel spans the whole screen, so that the offsets of its
// tracks and handles are screen pixels, as the sliders read them.

#include <vector>

#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

class LayoutFile;

// The hue track of the colour picker, in screen pixels of the 1024 x 768
// view: the band is drawn over it.
constexpr float kSampleHueBandLeft = 312.0f;
constexpr float kSampleHueBandTop = 470.0f;
constexpr float kSampleHueBandWidth = 400.0f;
constexpr float kSampleHueBandHeight = 40.0f;

void AddSampleCarSelectLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleCarSelectStrings();

}  // namespace samplecontent
