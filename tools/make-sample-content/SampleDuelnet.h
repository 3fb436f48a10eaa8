#pragma once
// The friends-comparison screens' layouts (login, persona, recommends,
// wall, friends, results: every entity and sub-layout the screens name, in
// plain rectangles, with one list-row template a list screen), their
// texts (each its id, with its placeholders), and the script that opens
// the screens untied and types into the login fields.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

extern const char kSampleFriendsLoginScriptPath[];

void AddSampleDuelnetLayouts(LayoutFile& file, LayoutLists& lists);

const std::vector<SampleString>& GetSampleDuelnetStrings();

std::string MakeSampleFriendsLoginScript();

}  // namespace samplecontent
