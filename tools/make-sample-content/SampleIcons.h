#pragma once
// The interface's icons, drawn from the Material Design icon font of the
// system's package fonts-material-design-icons-iconfont (Apache License
// 2.0; credited on the About page) through FreeType: one glyph a meaning,
// and one meaning for every pack image that stands for it, so that the same
// thing looks the same on every screen (the HUD, the menus, the loading
// panels, the maps, the results).
//
// The texture pack writer (TexturePackFile.h) draws every image whose name
// the table below holds from its glyph, at the image's own size and content
// scale: in white where the layout tints it with the screen's interface
// colour, in the meaning's own colour elsewhere (stars gold and grey, the
// careers' emblems blue and orange).

#include <cstdint>
#include <string>

#include "Canvas.h"

namespace samplecontent {

extern const char kSampleIconFontFile[];  // the font's path on the system

enum class SampleIcon {
    Back, Home, OK, Cancel, Left, Right, Minus, Plus, PageBack, PageNext, Lock,
    Friends, MoreGames, Career, QuickRace, Settings, Help, Info, Stats, Resume, Restart, Quit,
    Star, StarEmpty, RoadRace, TimeAttack, SpeedTrap, Interceptor, Checkpoint,
    Overdrive, OilSlick, Jammer, Emp, Roadblock, Spikestrip, Nitro,
    CopEmblem, RacerEmblem, Car, Achievement, Rank, Camera, Pause, Play, Warning, Next, Paint, Look, Random, Multiplayer, Up, Down, Recommends, Disc,
};

// One image's look: its meaning, the glyph's colour (0xAARRGGBB), and the
// disc behind it (0 for none).
struct SampleIconLook {
    SampleIcon icon;
    uint32_t colour;
    uint32_t disc;
};

// The look of the pack image of that name; false for an image that is no
// icon (panels, bars, discs, the scenery's parts).
bool FindSampleIconLook(const std::string& imageName, SampleIconLook& look);

// The icon font's code point of the meaning.
uint32_t SampleIconCodePoint(SampleIcon icon);

// The canvas cleared and the glyph drawn into it, centred and as large as
// fits with a small margin (over the disc, when the look has one); false,
// with a line naming the font, when the font cannot be read (the canvas is
// then left as it was).
bool DrawSampleIcon(Canvas& canvas, const SampleIconLook& look);

}  // namespace samplecontent
