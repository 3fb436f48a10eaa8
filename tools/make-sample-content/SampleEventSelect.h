#pragma once
// The career's event choice in the sample content: the texts of the event
// maps and the details (the names of the tiers and events the event maps
// grew to, six events a tier and four tiers a career, the star
// requirements, the tier and event requirements and the unlock news), in
// both languages of the sample string tables (SampleStringTable.h); and
// the layouts of the details (UI_EVENT_DETAILS) and the eight tier maps
// (UI_EVENT_SELECT_COP_1 to _4, UI_EVENT_SELECT_RACER_1 to _4).
//
// A map is the painted map, twice the screen high (EVENT_MAP, stretched
// from the main menu pack's marker picture over a backing of four tier
// bands), two cloud layers (CLOUDS, CLOUDS2), the six markers of its tier
// (EVENT_01 to EVENT_24, each a UI_EVENT_MARKER: base, marker, lock,
// highlight, three empty and three full stars, the name), the four tier
// tabs (UI_BUTTON_TIER_SELECT: BTN_TIER_1 to _4, each with ICON_TIER_n and
// ICON_LOCKED), the panel (EVENT_TITLE, EVENT_DESCRIPTION,
// EVENT_DESCRIPTION_LOCKED, six star pictures), the career and friends
// buttons, the accept and car bar (UI_BUTTON_EVENT_SELECT) and the back
// bar. The details add the event's name, conditions, environment and
// type, the three star lines and the pre-race bar (BTN_OK, BTN_DUELNET).

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order.
const std::vector<SampleString>& GetSampleEventSelectStrings();

// The layout names the event screens take over from the menus' shells.
extern const wchar_t* const kSampleEventSelectLayouts[9];
void AddSampleEventSelectLayouts(LayoutFile& file, LayoutLists& lists);

}  // namespace samplecontent
