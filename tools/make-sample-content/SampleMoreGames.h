#pragma once
// The more-games page's bundle files: its configuration "mgpconfig.plist"
// (an XML property list naming the strings file), the strings file (JSON in
// UTF-16 with a byte-order mark: for each language a string table of the
// page's texts), the static page shown offline, the images of its bars and
// "defaultPic.png", the social module's picture of a user without one. All
// at the resource folder's root, where the page reads its bundle.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleMoreGamesConfigPath[];
extern const char kSampleMoreGamesStringsPath[];
extern const char kSampleMoreGamesStaticPagePath[];

std::vector<SampleContentFile> MakeSampleMoreGamesBundle();

}  // namespace samplecontent
