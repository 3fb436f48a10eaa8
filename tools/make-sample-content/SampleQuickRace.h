#pragma once
// The quick-race set-up screen's sample content: its layouts in the sample
// layout database (SampleLayouts.h), its texts, and the quick-race list
// with the events and environment variants it offers. Points of the
// 1024 x 768 screen.
//
//   layout                     entity                  kind
//   UI_QUICKRACE               BACK                    FILLRECT, the whole screen, translucent
//                              BG_BTN_1 .. BG_BTN_5    SUBLAYOUT UI_QUICKRACE_ROW_BG, (112, 136 + 88 k)
//                                                      to (912, 200 + 88 k), k = 0 .. 4
//                              UI_BUTTON_LEFT_RIGHT_1 .. _5
//                                                      SUBLAYOUT UI_QUICKRACE_ROW over each background
//                              UI_BUTTON_BACK, UI_TITLE the shared back bar and title, whole view
//                              UI_BUTTON_QUICKRACE     SUBLAYOUT UI_QUICKRACE_BUTTONS, whole view
//   UI_QUICKRACE_ROW_BG        BACK                    FILLRECT, dark, in the interface colour's edge
//   UI_QUICKRACE_ROW           BTN_LEFT (SAMPLE_ARROW_LEFT, 0..64), TEXT_LEFT_RIGHT (64..736),
//                              BTN_RIGHT (SAMPLE_ARROW_RIGHT, 736..800), BTN_SWIPE (HELPERRECT, all)
//   UI_QUICKRACE_BUTTONS       LINE                    FILLRECT, (560, 664) to (1000, 668), interface colour
//                              BTN_RANDOM              SUBLAYOUT UI_QUICKRACE_BUTTON_RANDOM, (560, 680) to (768, 752)
//                              BTN_OK                  SUBLAYOUT UI_QUICKRACE_BUTTON_OK, (784, 680) to (992, 752)
//   UI_QUICKRACE_BUTTON_*      BACK (interface colour), LABEL (TEXT "UI_RANDOM" / "UI_RACE")
//
// The quick-race list (published/quickrace/quickrace.prefabs.sb) offers
// the careers' events of SampleGameContent.h (in the dusk variant of no
// environment of the set-up screen) and, after them, the events below,
// each in an environment's day variant (a time of day points it at
// another: mountain day, night, storm; desert day, dusk, night; coast day,
// dusk, storm, each a variant file of its own, storm with the night look):
//
//   quick_cop_mountain_chase    cop    interceptor  mountains  kit oval
//   quick_cop_desert_chase      cop    interceptor  desert     kit oval
//   quick_cop_coast_apb         cop    apb          coast      kit oval, 2 laps
//   quick_racer_mountain_sprint racer  roadrace     mountains  kit sprint, 1 lap, start to finish, alone
//   quick_racer_mountain_oval   racer  roadrace     mountains  kit oval, 2 laps
//   quick_racer_desert_oval     racer  roadrace     desert     kit oval, 2 laps
//   quick_racer_coast_eliminator racer eliminator   coast      kit oval, 2 laps
//
// Every gadget is allowed in each. Every run writes the same bytes.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleGameContent.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// The straight one-lap race the program's menus run plays.
extern const wchar_t kSampleQuickRaceSprintEvent[];  // "quick_racer_mountain_sprint"

// The quick-race events in list order (the careers' first).
std::vector<std::wstring> SampleQuickRaceCopEvents();
std::vector<std::wstring> SampleQuickRaceRacerEvents();

// Appends the quick-race events, their environment variants and the list;
// false when one cannot be made.
bool AppendSampleQuickRace(std::vector<SampleContentFile>& files);

// Appends the screen's colours and layouts; the styles it names are
// SampleUI.h's.
void AddSampleQuickRaceLayouts(LayoutFile& file, LayoutLists& lists);

// The screen's texts, in a fixed order.
const std::vector<SampleString>& GetSampleQuickRaceStrings();

}  // namespace samplecontent
