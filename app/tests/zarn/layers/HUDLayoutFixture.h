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
        box("SUBLAYOUT", "HUD_HEALTH_BAR", 0, 120, 200, 140, {{"layout", "HUD_HEALTH"}});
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
    db.Entity("FILLRECT", "HEALTH_BAR").Vertex(0, 0).Vertex(200, 20);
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
