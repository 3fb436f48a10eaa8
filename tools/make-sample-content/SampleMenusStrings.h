#pragma once
// The main menu's own texts, in both languages of the sample string tables
// (SampleStringTable.h): the low-storage notice "STRING_LOWMEMORYSAVE" and
// the prompt to go back to an unfinished event, "UI_CONTINUE_PREVIOUS_EVENT
// _COP" for a police event and "UI_CONTINUE_PREVIOUS_EVENT_RACER" for any
// other.

#include <vector>

#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order.
const std::vector<SampleString>& GetSampleMenusStrings();

}  // namespace samplecontent
