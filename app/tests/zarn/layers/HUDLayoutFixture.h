#pragma once
// A small "HUD_MINIMAP" for the HUD's tests on a 1024 x 768 screen: the
// pause button top left (0..100), the camera button top right
// (900..1000), the three pedal highlights as filled boxes along the bottom
// (brake 0..200, hand brake 400..600, accelerator 824..1024, y 600..768),
// every text the HUD sets, the nitro images, and the banner sub-layouts
// with their own small layouts. Loaded into the layout database from a
// memory file for the length of the fixture, with the screen factory's
// options over a fresh save.

#include <memory>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/serialization/Database.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/Options.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {
namespace hudtest {

constexpr uint32_t kBrakeARGB = 0xFFFF0000u;        // red
constexpr uint32_t kHandBrakeARGB = 0xFF00FF00u;    // green
constexpr uint32_t kAcceleratorARGB = 0xFF0000FFu;  // blue
constexpr uint32_t kBannerARGB = 0xFFFFFF00u;       // yellow
constexpr uint32_t kRacerOrangeARGB = 0xFFFF8000u;
constexpr uint32_t kCopBlueARGB = 0xFF0040FFu;
constexpr uint32_t kGrey1ARGB = 0xFF808080u;
constexpr uint32_t kGrey2ARGB = 0xFF404040u;

// The layout database with every entity but those left out ("HUD_MINIMAP"
// left out drops the whole layout).
inline std::string HUDDatabase(const std::set<std::string>& leftOut = {})
{
    support::LayoutDatabaseBuilder db;
    db.Colour("BRAKE", kBrakeARGB);
    db.Colour("HAND_BRAKE", kHandBrakeARGB);
    db.Colour("ACCELERATOR", kAcceleratorARGB);
    db.Colour("NITRO_BAR_ORANGE", 0xFFFF8000u);
    db.Colour("UI_RED", 0xFFC00000u);
    db.Colour("HUD_DUSK", 0xFFC08060u);
    db.Colour("HUD_NIGHT", 0xFF6060A0u);
    db.Colour("BANNER", kBannerARGB);
    db.Colour("RACER_ORANGE", kRacerOrangeARGB);
    db.Colour("COP_BLUE", kCopBlueARGB);
    db.Colour("UI_GREY1", kGrey1ARGB);
    db.Colour("UI_GREY2", kGrey2ARGB);
    db.Colour("WHITE", 0xFFFFFFFFu);
    const auto keep = [&](const char* name) { return leftOut.count(name) == 0; };
    if (keep("HUD_MINIMAP")) {
        db.Layout("HUD_MINIMAP");
        const auto box = [&](const char* type, const char* name, float x0, float y0, float x1, float y1,
                             const support::LayoutDatabaseBuilder::Fields& fields = {}) {
            if (keep(name))
                db.Entity(type, name, fields).Vertex(x0, y0).Vertex(x1, y1);
        };
        box("HELPERRECT", "HLP_PAUSE", 0, 0, 100, 100);
        box("HELPERRECT", "HLP_CAMERA", 900, 0, 1000, 100);
        box("FILLRECT", "BTN_BRAKE", 0, 600, 200, 768, {{"colorId", "BRAKE"}});
        box("FILLRECT", "BTN_HAND_BRAKE", 400, 600, 600, 768, {{"colorId", "HAND_BRAKE"}});
        box("FILLRECT", "BTN_ACCELERATOR", 824, 600, 1024, 768, {{"colorId", "ACCELERATOR"}});
        const char* const texts[] = {"SPEED",      "SPEED_UNITS", "TEXT_BOUNTY",
                                     "TEXT_BOUNTY_TITLE", "TIMER_GETAWAY", "WRONG_WAY",   "TEXT_INFO",
                                     "TEXT_INFO_TITLE",   "TEXT_INFO_2",   "TEXT_INFO_TITLE_2", "TIME",
                                     "POWERUP"};
        float y = 120.0f;
        for (const char* name : texts) {
            box("MUTABLETEXT", name, 300, y, 700, y + 20);
            y += 24.0f;
        }
        const char* const images[] = {"ICON_NITRO", "NITRO_FILL", "ICON_NITRO_BG", "MINIMAP_BASE"};
        for (const char* name : images) {
            if (keep(name))
                db.Entity("IMAGE", name, {{"image", "hud_image"}, {"width", 32.0f}, {"height", 32.0f}})
                    .Vertex(760, 400);
        }
        if (keep("HUD_PU_NOTIFICATION_POS"))
            db.Entity("HELPERPOINT", "HUD_PU_NOTIFICATION_POS").Vertex(512, 200);
        // The two banners are drawn by the HUD itself, not with the layout.
        box("SUBLAYOUT", "HUD_PU_NOTIFICATION_BG", 0, 200, 1024, 260,
            {{"layout", "HUD_EVENT_BANNER"}, {"isVisible", 0}});
        box("SUBLAYOUT", "HUD_PA_NOTIFICATION_BG", 100, 300, 400, 340, {{"layout", "HUD_PA_BANNER"}, {"isVisible", 0}});
        box("SUBLAYOUT", "HUD_PA_NOTIFICATION_COMBO", 420, 300, 500, 340, {{"layout", "HUD_COMBO"}});
        // The player's health: an arc around the centre (100, 300) of its
        // box (0..200, 200..400), from the left (fraction 0) a quarter turn
        // up (fraction 1). The helper points lie in the box.
        box("SUBLAYOUT", "HUD_HEALTH_BAR", 0, 200, 200, 400, {{"layout", "HUD_HEALTH"}});
        if (keep("HUD_MINIMAP_CENTRE"))
            db.Entity("HELPERPOINT", "HUD_MINIMAP_CENTRE").Vertex(100, 300);
        if (keep("HELP_HEALTH_END"))
            db.Entity("HELPERPOINT", "HELP_HEALTH_END").Vertex(0, 100);
        if (keep("HELP_HEALTH"))
            db.Entity("HELPERPOINT", "HELP_HEALTH").Vertex(100, 0);
        // The five gadget places along the right, hidden until a button
        // shows one: PU_n at x 600 + 80 (n - 1), 64 x 64 at y 450.
        for (int n = 1; n <= 5; ++n) {
            const std::string place = "PU_" + std::to_string(n);
            const float x = 600.0f + 80.0f * static_cast<float>(n - 1);
            box("SUBLAYOUT", place.c_str(), x, 450, x + 64, 514, {{"layout", "HUD_POWERUPS"}, {"isVisible", 0}});
            box("HELPERRECT", ("HLP_" + place).c_str(), x, 450, x + 64, 514);
        }
    }
    // The gadget button: every region a 64 x 64 picture at (0, 0) (the
    // frame a 64 x 4 strip along the top, so the fill shows below it).
    if (keep("HUD_POWERUPS")) {
        db.Layout("HUD_POWERUPS");
        const auto region = [&](const char* name, const char* image) {
            if (keep(name))
                db.Entity("IMAGE", name, {{"image", image}, {"width", 64.0f}, {"height", 64.0f}}).Vertex(0, 0);
        };
        region("PU_FILL", "pu_solid");
        region("PU_GLOW", "pu_solid");
        region("PU_JAMMED", "pu_solid");
        region("PU_FRAME", "pu_frame");
        for (const char* icon : {"PU_OVERDRIVE_ICON", "PU_OILSLICK_ICON", "PU_JAMMER_ICON", "PU_ROADBLOCK_ICON",
                                 "PU_STRIPSPIKE_ICON", "PU_EMP_ICON"}) {
            if (keep(icon))
                db.Entity("IMAGE", icon, {{"image", "pu_icon"}, {"width", 8.0f}, {"height", 8.0f}, {"isVisible", 0}})
                    .Vertex(0, 56);
        }
    }
    db.Layout("HUD_EVENT_BANNER");
    db.Entity("FILLRECT", "PU_NOTIFICATION_BG", {{"colorId", "BANNER"}}).Vertex(0, 0).Vertex(400, 60);
    db.Entity("MUTABLETEXT", "TEXT_PU").Vertex(20, 10).Vertex(380, 50);
    db.Layout("HUD_PA_BANNER");
    db.Entity("FILLRECT", "PROFILE_ACTIONS_BG", {{"colorId", "BANNER"}}).Vertex(0, 0).Vertex(300, 40);
    db.Entity("MUTABLETEXT", "TEXT_PA").Vertex(10, 5).Vertex(200, 35);
    db.Entity("MUTABLETEXT", "TEXT_PA_NUMBERS").Vertex(210, 5).Vertex(290, 35);
    db.Layout("HUD_COMBO");
    db.Entity("MUTABLETEXT", "TEXT_COMBO").Vertex(0, 0).Vertex(80, 40);
    db.Layout("HUD_HEALTH");
    // The arc's pictures fill the health box: a dim backing, the bar and
    // its flash over it.
    for (const char* name : {"HEALTH_BAR_BG", "HEALTH_BAR", "HEALTH_BAR_FLASH"}) {
        const char* image = std::string(name) == "HEALTH_BAR_BG" ? "health_dim" : "health_solid";
        if (keep(name))
            db.Entity("IMAGE", name, {{"image", image}, {"width", 200.0f}, {"height", 200.0f}}).Vertex(0, 0);
    }
    return db.Build();
}

// The database loaded and the factory's options over a fresh save, both
// put back (emptied) when it goes.
class HUDFixture {
public:
    explicit HUDFixture(const std::set<std::string>& leftOut = {})
        : m_Database(new qx::serialization::Database),
          m_Options(boost::make_shared<gamedata::Options>([this] { return m_Database.get(); },
                                                          gamedata::DeviceLocale{{"en_GB"}, "en_GB.UTF-8"})),
          m_Previous(ui::LayoutLayerFactory::GetInstance()->GetOptions())
    {
        ui::LayoutLayerFactory::GetInstance()->SetOptions(m_Options);
        Load(leftOut);
    }
    ~HUDFixture()
    {
        ui::LayoutLayerFactory::GetInstance()->SetOptions(m_Previous);
        m_Files.Files().AddFile(L"/hud.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/hud.sb", L"/fonts");
    }

    void Load(const std::set<std::string>& leftOut)
    {
        m_Files.Files().AddFile(L"/hud.sb", HUDDatabase(leftOut));
        qx::layout::LayoutData::GetInstance()->Load(L"/hud.sb", L"/fonts");
    }
    gamedata::Options& Options() { return *m_Options; }
    boost::shared_ptr<qx::layout::Layout> Layout() const
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_MINIMAP");
    }
    qx::testsupport::MemoryFileSystem& Files() { return m_Files.Files(); }

private:
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    std::unique_ptr<qx::serialization::Database> m_Database;
    boost::shared_ptr<gamedata::Options> m_Options;
    boost::shared_ptr<gamedata::Options> m_Previous;
};

}  // namespace hudtest
}  // namespace layers
}  // namespace zarn
