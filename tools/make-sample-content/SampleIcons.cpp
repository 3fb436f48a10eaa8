#include "SampleIcons.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace samplecontent {

const char kSampleIconFontFile[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDark = 0xE0101820u;

// The font's code points (its own names in the comments).
struct CodePoint {
    SampleIcon icon;
    uint32_t code;
};
const CodePoint kCodePoints[] = {
    {SampleIcon::Back, 0xE5C4},         // arrow_back
    {SampleIcon::Home, 0xE88A},         // home
    {SampleIcon::OK, 0xE5CA},           // check
    {SampleIcon::Cancel, 0xE5CD},       // close
    {SampleIcon::Left, 0xE5CB},         // chevron_left
    {SampleIcon::Right, 0xE5CC},        // chevron_right
    {SampleIcon::Minus, 0xE15B},        // remove
    {SampleIcon::Plus, 0xE145},         // add
    {SampleIcon::PageBack, 0xE408},     // navigate_before
    {SampleIcon::PageNext, 0xE409},     // navigate_next
    {SampleIcon::Lock, 0xE897},         // lock
    {SampleIcon::Friends, 0xE7EF},      // group
    {SampleIcon::MoreGames, 0xEA28},    // sports_esports
    {SampleIcon::Career, 0xEA23},       // emoji_events
    {SampleIcon::QuickRace, 0xE153},    // flag
    {SampleIcon::Settings, 0xE8B8},     // settings
    {SampleIcon::Help, 0xE8FD},         // help_outline
    {SampleIcon::Info, 0xE88E},         // info
    {SampleIcon::Stats, 0xF20C},        // leaderboard
    {SampleIcon::Resume, 0xE037},       // play_arrow
    {SampleIcon::Restart, 0xE042},      // replay
    {SampleIcon::Quit, 0xE879},         // exit_to_app
    {SampleIcon::Star, 0xE838},         // star
    {SampleIcon::StarEmpty, 0xE83A},    // star_border
    {SampleIcon::RoadRace, 0xE153},     // flag
    {SampleIcon::TimeAttack, 0xE425},   // timer
    {SampleIcon::SpeedTrap, 0xE9E4},    // speed
    {SampleIcon::Interceptor, 0xEF56},  // local_police
    {SampleIcon::Checkpoint, 0xE55F},   // place
    {SampleIcon::Overdrive, 0xE01F},    // fast_forward
    {SampleIcon::OilSlick, 0xE798},     // water_drop
    {SampleIcon::Jammer, 0xE648},       // wifi_off
    {SampleIcon::Emp, 0xE3E7},          // flash_on
    {SampleIcon::Roadblock, 0xE14B},    // block
    {SampleIcon::Spikestrip, 0xE9E0},   // shield
    {SampleIcon::Nitro, 0xEA0B},        // bolt
    {SampleIcon::CopEmblem, 0xEF56},    // local_police
    {SampleIcon::RacerEmblem, 0xEA2D},  // sports_motorsports
    {SampleIcon::Car, 0xE531},          // directions_car
    {SampleIcon::Achievement, 0xEA3F},  // military_tech
    {SampleIcon::Rank, 0xEA3F},         // military_tech
    {SampleIcon::Camera, 0xE3AF},       // camera_alt
    {SampleIcon::Pause, 0xE034},        // pause
    {SampleIcon::Play, 0xE037},         // play_arrow
    {SampleIcon::Warning, 0xE002},      // warning
    {SampleIcon::Next, 0xE5C8},         // arrow_forward
    {SampleIcon::Paint, 0xE40A},        // palette
    {SampleIcon::Look, 0xE577},         // threesixty
    {SampleIcon::Random, 0xE043},       // shuffle
    {SampleIcon::Multiplayer, 0xE63E},  // wifi: a race over the local network
    {SampleIcon::Recommends, 0xE8DC},   // thumb_up
    {SampleIcon::Disc, 0xEF4A},         // circle
    {SampleIcon::Up, 0xE5CE},           // expand_less
    {SampleIcon::Down, 0xE5CF},         // expand_more
};

// The pack images that are icons. Those a layout tints with the screen's
// colour are white here.
struct ImageIcon {
    const char* name;
    SampleIconLook look;
};
const ImageIcon kImageIcons[] = {
    // The shared parts and the dialogs.
    {"ui_icon_back", {SampleIcon::Back, kWhite, 0}},
    {"ui_icon_cancel", {SampleIcon::Cancel, kWhite, 0}},
    {"ui_icon_home", {SampleIcon::Home, kWhite, 0}},
    {"ui_icon_car", {SampleIcon::Car, kWhite, 0}},
    {"ui_icon_ok", {SampleIcon::OK, kWhite, 0}},
    {"ui_icon_ok_green", {SampleIcon::OK, 0xFF3CC85Au, 0}},
    {"ui_disc_logo", {SampleIcon::Career, kWhite, 0}},
    // The careers' discs themselves: round plates under their emblems.
    {"ui_disc", {SampleIcon::Disc, kWhite, 0}},
    // The careers' emblems on their discs.
    {"ui_disc_logo_cop", {SampleIcon::CopEmblem, kWhite, 0}},
    {"ui_disc_logo_racer", {SampleIcon::RacerEmblem, kWhite, 0}},
    {"dialog_badge", {SampleIcon::Info, kWhite, kDark}},
    {"ui_icon_friends", {SampleIcon::Friends, kWhite, 0}},
    {"ui_icon_more_games", {SampleIcon::MoreGames, kWhite, 0}},
    // UI_BUTTON's own icon: onwards; the label beside it says to what.
    {"sample_ui_next", {SampleIcon::Next, kWhite, 0}},
    {"ui_icon_restart", {SampleIcon::Restart, kWhite, 0}},
    {"ui_star_full", {SampleIcon::Star, kWhite, 0}},
    {"ui_star_empty", {SampleIcon::StarEmpty, kWhite, 0}},
    {"ui_star_full_large", {SampleIcon::Star, kWhite, 0}},
    {"ui_star_empty_large", {SampleIcon::StarEmpty, kWhite, 0}},
    {"ui_icon_lock", {SampleIcon::Lock, kWhite, 0}},
    {"ui_icon_career", {SampleIcon::Career, kWhite, 0}},
    {"ui_icon_event", {SampleIcon::RoadRace, kWhite, 0}},
    {"ui_icon_play", {SampleIcon::Resume, kWhite, 0}},
    {"ui_icon_up", {SampleIcon::Up, kWhite, 0}},
    {"ui_icon_down", {SampleIcon::Down, kWhite, 0}},
    {"ui_icon_left", {SampleIcon::Left, kWhite, 0}},
    {"ui_icon_right", {SampleIcon::Right, kWhite, 0}},
    {"ui_icon_add", {SampleIcon::Plus, kWhite, 0}},
    {"ui_icon_minus", {SampleIcon::Minus, kWhite, 0}},
    {"ui_icon_random", {SampleIcon::Random, kWhite, 0}},
    {"ui_icon_recommends", {SampleIcon::Recommends, kWhite, 0}},
    {"ui_icon_timeboards", {SampleIcon::TimeAttack, kWhite, 0}},
    {"ui_icon_quit", {SampleIcon::Quit, kWhite, 0}},
    // The gadgets, on the HUD's buttons and on the loading panels.
    {"hud/pu_overdrive", {SampleIcon::Overdrive, kWhite, 0}},
    {"hud/pu_oilslick", {SampleIcon::OilSlick, kWhite, 0}},
    {"hud/pu_jammer", {SampleIcon::Jammer, kWhite, 0}},
    {"hud/pu_emp", {SampleIcon::Emp, kWhite, 0}},
    {"hud/pu_roadblock", {SampleIcon::Roadblock, kWhite, 0}},
    {"hud/pu_spikestrip", {SampleIcon::Spikestrip, kWhite, 0}},
    {"pu_overdrive", {SampleIcon::Overdrive, kWhite, kDark}},
    {"pu_oilslick", {SampleIcon::OilSlick, kWhite, kDark}},
    {"pu_jammer", {SampleIcon::Jammer, kWhite, kDark}},
    {"pu_emp", {SampleIcon::Emp, kWhite, kDark}},
    {"pu_roadblock", {SampleIcon::Roadblock, kWhite, kDark}},
    {"pu_spikestrip", {SampleIcon::Spikestrip, kWhite, kDark}},
    // The HUD's own buttons.
    {"hud_button_pause", {SampleIcon::Pause, kWhite, kDark}},
    {"hud_button_camera", {SampleIcon::Camera, kWhite, kDark}},
    {"hud_nitro_icon", {SampleIcon::Nitro, kWhite, 0}},
    // The radial menu's items, in the main menu's order.
    {"radial_icon_1", {SampleIcon::Career, kWhite, 0}},
    {"radial_icon_2", {SampleIcon::QuickRace, kWhite, 0}},
    {"radial_icon_3", {SampleIcon::Stats, kWhite, 0}},
    {"radial_icon_4", {SampleIcon::Settings, kWhite, 0}},
    {"radial_icon_5", {SampleIcon::Help, kWhite, 0}},
    {"radial_icon_6", {SampleIcon::Multiplayer, kWhite, 0}},
};

}  // namespace

uint32_t SampleIconCodePoint(SampleIcon icon)
{
    for (const CodePoint& c : kCodePoints)
        if (c.icon == icon)
            return c.code;
    return 0;
}

bool FindSampleIconLook(const std::string& imageName, SampleIconLook& look)
{
    for (const ImageIcon& i : kImageIcons)
        if (imageName == i.name) {
            look = i.look;
            return true;
        }
    return false;
}

namespace {

qx::Color ColourOf(uint32_t argb)
{
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

// The library and the face, opened once for the tool's run.
class IconFont {
public:
    IconFont()
    {
        if (FT_Init_FreeType(&m_Library) != 0) {
            m_Library = nullptr;
            return;
        }
        if (FT_New_Face(m_Library, kSampleIconFontFile, 0, &m_Face) != 0)
            m_Face = nullptr;
    }
    ~IconFont()
    {
        if (m_Face)
            FT_Done_Face(m_Face);
        if (m_Library)
            FT_Done_FreeType(m_Library);
    }
    IconFont(const IconFont&) = delete;
    IconFont& operator=(const IconFont&) = delete;

    FT_Face Face() const { return m_Face; }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

IconFont& Font()
{
    static IconFont font;
    return font;
}

}  // namespace

bool DrawSampleIcon(Canvas& canvas, const SampleIconLook& look)
{
    FT_Face face = Font().Face();
    if (!face) {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "make-sample-content: cannot read %s (package fonts-material-design-icons-iconfont)\n",
                         kSampleIconFontFile);
        told = true;
        return false;
    }
    const int width = canvas.GetWidth();
    const int height = canvas.GetHeight();
    const int side = std::min(width, height);
    // The glyphs fill their em square but for a twelfth on each side: the
    // em square a little larger than the box leaves the drawn shape a
    // margin of about a sixteenth of it.
    const int margin = look.disc ? side / 5 : side / 16;
    const int pixels = std::max(4, (side - 2 * margin) * 12 / 10);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0 ||
        FT_Load_Char(face, SampleIconCodePoint(look.icon), FT_LOAD_RENDER) != 0 || face->glyph->bitmap.rows == 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const qx::Color colour = ColourOf(look.colour);
    canvas = Canvas(width, height, ClearColour(look.disc ? ColourOf(look.disc) : colour));
    if (look.disc) {
        const float r = side * 0.5f;
        canvas.Fill(
            [&](float x, float y) {
                return std::hypot(x - width * 0.5f, y - height * 0.5f) - (r - 0.5f);
            },
            ColourOf(look.disc));
    }
    // The glyph's inked box centred in the canvas.
    const int left = (width - static_cast<int>(bitmap.width)) / 2;
    const int top = (height - static_cast<int>(bitmap.rows)) / 2;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const uint8_t value = bitmap.buffer[row * bitmap.pitch + column];
            if (value)
                canvas.Blend(left + static_cast<int>(column), top + static_cast<int>(row), colour, value / 255.0f);
        }
    return true;
}

}  // namespace samplecontent
