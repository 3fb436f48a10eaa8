#pragma once
// What the tests of the modes' own HUDs share: a small "HUD_MINIMAP" with
// the info panels, both timers, the car-icon row "HUD_ELIMINATOR" and the
// line "HUD_SPEEDTRAP" (each hidden as loaded), the timer's colours, loaded
// into the layout database from a memory file for the length of the
// fixture; and a mode HUD bound to a race the test sets, in place of the
// race component it would find.

#include <string>

#include <boost/shared_ptr.hpp>

#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace layers {
namespace modehudtest {

constexpr uint32_t kGreenARGB = 0xFF00C000u;
constexpr uint32_t kYellowARGB = 0xFFFFD000u;
constexpr uint32_t kRedARGB = 0xFFC00000u;

inline qx::Color FromARGB(uint32_t argb)
{
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

// Without "TIMER_TIMEATTACK" when asked.
inline std::string ModeHUDDatabase(bool timeAttackTimer = true)
{
    support::LayoutDatabaseBuilder db;
    db.Colour("UI_GREEN", kGreenARGB);
    db.Colour("HUD_YELLOW", kYellowARGB);
    db.Colour("UI_RED", kRedARGB);
    db.Colour("HUD_GREY1", 0xFF808080u);
    db.Colour("HUD_GREY2", 0xFF404040u);
    db.Layout("HUD_MINIMAP");
    float y = 100.0f;
    for (const char* name : {"TEXT_INFO", "TEXT_INFO_TITLE", "TEXT_INFO_2", "TEXT_INFO_TITLE_2", "TIMER_GETAWAY",
                             "TIMER_TIMEATTACK"}) {
        if (timeAttackTimer || std::string(name) != "TIMER_TIMEATTACK")
            db.Entity("MUTABLETEXT", name).Vertex(300, y).Vertex(700, y + 20);
        y += 24.0f;
    }
    db.Entity("SUBLAYOUT", "HUD_ELIMINATOR", {{"layout", "HUD_ELIMINATOR"}, {"isVisible", 0}})
        .Vertex(0, 0)
        .Vertex(700, 80);
    db.Entity("SUBLAYOUT", "HUD_SPEEDTRAP", {{"layout", "HUD_SPEEDTRAP"}, {"isVisible", 0}})
        .Vertex(0, 700)
        .Vertex(1000, 760);
    db.Layout("HUD_ELIMINATOR");
    for (int i = 1; i <= 6; ++i)
        db.Entity("SUBLAYOUT", "HUD_CAR_" + std::to_string(i), {{"layout", "HUD_CAR"}})
            .Vertex(100.0f * i, 0)
            .Vertex(100.0f * i + 80, 80);
    db.Layout("HUD_CAR");
    db.Entity("FILLRECT", "CAR_1").Vertex(0, 0).Vertex(80, 60);
    db.Entity("MUTABLETEXT", "CAR_NUMBER_1").Vertex(0, 60).Vertex(80, 80);
    db.Entity("FILLRECT", "CAR_ARROW_1").Vertex(30, 0).Vertex(50, 10);
    db.Layout("HUD_SPEEDTRAP");
    for (int i = 1; i <= 10; ++i)
        db.Entity("HELPERPOINT", "CHECKPOINT_" + std::to_string(i)).Vertex(0, 10);
    db.Entity("HELPERPOINT", "ARROW").Vertex(0, 40);
    db.Entity("FILLRECT", "CAR").Vertex(0, 20).Vertex(20, 40);
    return db.Build();
}

class ModeHUDLayouts {
public:
    explicit ModeHUDLayouts(bool timeAttackTimer = true)
    {
        m_Files.Files().AddFile(L"/modehud.sb", ModeHUDDatabase(timeAttackTimer));
        qx::layout::LayoutData::GetInstance()->Load(L"/modehud.sb", L"/fonts");
    }
    ~ModeHUDLayouts()
    {
        m_Files.Files().AddFile(L"/modehud.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/modehud.sb", L"/fonts");
    }
    static boost::shared_ptr<qx::layout::Layout> HUD()
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_MINIMAP");
    }
    static std::wstring Text(const wchar_t* name)
    {
        const boost::shared_ptr<qx::layout::MutableText> text = HUD()->GetEntityRef<qx::layout::MutableText>(name);
        return text ? std::wstring(text->text.c_str()) : std::wstring(L"<none>");
    }
    static bool Visible(const wchar_t* name)
    {
        const boost::shared_ptr<qx::layout::Entity> entity = HUD()->GetEntity(name);
        return entity && entity->visible;
    }

private:
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
};

// A mode HUD whose race is the test's.
template <class ModeHUD>
class BoundHUD : public ModeHUD {
public:
    using ModeHUD::ModeHUD;
    boost::shared_ptr<typename ModeHUD::Race> race;

protected:
    boost::shared_ptr<typename ModeHUD::Race> BindRace() const override { return race; }
};

}  // namespace modehudtest
}  // namespace layers
}  // namespace zarn
