#pragma once
// The sample layout database, "published/layoutdata/layouts.xml.sb": one
// font of the platform in two sizes, two font styles, three named colours
// and the layout "SAMPLE_OVERLAY" that the program draws over its scene: a
// dark panel at the bottom right of the screen with the pack's star, the
// string id MENU_PLAY in an upper-case style with a drop shadow, and a
// mutable text that the program fills with a formatted number. Every entity
// is anchored to the screen's bottom right corner, so the panel keeps its
// place at any screen size. The layouts of the start-up notice and the
// loading screens follow (SampleLoadingLayouts.h).
//
//   entity   kind          where on a 1024 x 768 screen
//   panel    FILLRECT      (790, 530) to (1010, 626), "SAMPLE_PANEL"
//   badge    IMAGE "star"  its top left at (796, 536), 64 x 64
//   title    TEXT          pen at (874, 572) on the baseline, MENU_PLAY
//   bounty   MUTABLETEXT   centred in (874, 580) to (1004, 622)

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleLayoutsPath[];  // "published/layoutdata/layouts.xml.sb"
extern const char kSampleLayoutsFolder[];
// The layout the program draws, and its entities.
extern const wchar_t kSampleOverlayLayout[];
extern const wchar_t kSampleOverlayTitle[];
extern const wchar_t kSampleOverlayBounty[];

// The whole database file; empty when it cannot be made.
std::string MakeSampleLayouts();

}  // namespace samplecontent
