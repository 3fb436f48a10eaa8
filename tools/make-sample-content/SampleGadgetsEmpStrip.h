#pragma once
// The police EMP's and spike strip's sample content:
//
//   published/models/cars/fx_emp.m3g, .bin          the blast: a flat disc
//       round the hit car (group "fx_emp", mesh "fx_emp_mesh"), pale blue,
//       added onto the scene; clips "ACTIVATE" 0..10 ("EndActivate" at 10),
//       "ACTIVE" 10..30 looping, "DEACTIVATE" 30..40 ("EndDeactivate" at 40)
//   published/models/cars/fx_spikestrip.m3g, .bin   the strip: a bar 10 m
//       across the road, 0.4 m deep, just above it, dark grey; clips
//       "ACTIVATE" 0..10 ("EndActivate" at 10), "ACTIVE" 10..30 looping
//   published/textures/fx/texture_hud_emp_frame.m3g the lock-on frame: a
//       64 x 32 white outline with clear inside; texel (1, 1) is solid for
//       the marker quad
//
// the lock-on frame's layout colours "UI_RED" and "UI_GREEN", and the
// voice lines the two gadgets queue ("vo/cop/emp/...", "vo/cop/spikestrip/..."
// and what the racer hears).

#include <vector>

#include "SampleGameContent.h"
#include "SampleLoadingLayouts.h"

namespace samplecontent {

// The files above, in that order; empty when one cannot be made.
std::vector<SampleContentFile> MakeSampleGadgetsEmpStrip();

// Appends "UI_RED" and "UI_GREEN" to the colours.
void AddSampleGadgetColours(LayoutFile& file, LayoutLists& lists);

// The voice-line events, below "vo/" ("cop/emp/activated").
const std::vector<const char*>& SampleEmpStripVoiceLines();

}  // namespace samplecontent
