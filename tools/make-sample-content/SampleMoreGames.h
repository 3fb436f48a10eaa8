#pragma once
// The more-games page's bundle files: its configuration "mgpconfig.plist"
// (an XML property list naming the strings file), the strings file (JSON in
// UTF-16 with a byte-order mark: for each language a string table of the
// page's texts), the static page shown offline, the images of its bars and
// "defaultPic.png", the social module's picture of a user without one. All
// at the resource folder's root, where the page reads its bundle.

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleMoreGamesConfigPath[];
extern const char kSampleMoreGamesStringsPath[];
extern const char kSampleMoreGamesStaticPagePath[];

std::vector<SampleContentFile> MakeSampleMoreGamesBundle();

// The more-games run's script, "scripts/more_games.script": the game on the
// menus save, run offline, to the main menu, whose more-games button fades
// the menu out and opens the page (the bundle's static page, offline); the
// page draws nothing here, so the snapshots show the game's cover coming
// over the menu ("more_games_fade") and the covered game while the page is
// up ("more_games"), and the log tells the page's steps.
extern const char kSampleMoreGamesScriptPath[];
std::string MakeSampleMoreGamesScript();

}  // namespace samplecontent
