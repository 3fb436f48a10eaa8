#pragma once
// The career select screens' sample content: the layouts of the two-career
// screen ("UI_CAREER_SELECT") and the police career screen
// ("UI_CAREER_SELECT_COP") with their discs, bars and OK bar; their texts
// in both languages of the sample string tables (the title, the bounty to
// the next rank, the career names and description, and the titles of the
// ranks 5 to 15 of each career); the two career sounds; and an insignia
// picture for each rank of the game description (SampleGameContent.h) in
// the main menu pack, named as the career screens name them
// ("stats_screens/ui_insignia_cop_07.tif").
//
// The layouts hold the look-up traps the screens must not fall into: both
// discs hold a "DISC_BG" (each disc's is its own), and the police screen
// has a hidden prompt with a "BTN_OK" of its own before the OK bar's.
//
// Each disc is laid out in its sub-layout's box, 256 x 256: the plate, the
// turning face, the turning ring (the police stars, the racer numbers) and
// the emblem, which stays upright.

#include <vector>

#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"
#include "SampleResults.h"
#include "TexturePackFile.h"

namespace samplecontent {

class LayoutFile;

// Where the police bar of screen 18 lies, in the 1024 x 768 view: the run
// checks its fill against these.
constexpr float kSampleCopBarLeft = 96.0f;
constexpr float kSampleCopBarTop = 560.0f;
constexpr float kSampleCopBarRight = 352.0f;
constexpr float kSampleCopBarBottom = 584.0f;

// The insignias' band of the main menu pack: two rows of 32 x 32 from
// (112, 120), clear of the button icons and the shared parts' row.
constexpr int kSampleInsigniaSize = 32;
constexpr int kSampleInsigniaLeft = 112;
constexpr int kSampleInsigniaTop = 120;

void AddSampleCareerSelectLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleCareerSelectStrings();
// The career buttons' sounds below "ui/" ("unique/select_career/cop").
const std::vector<SampleResultsSound>& GetSampleCareerSelectSounds();
// The insignia pictures, one a rank of each career, cop first.
std::vector<PackPicture> MakeSampleInsigniaPictures();

}  // namespace samplecontent
