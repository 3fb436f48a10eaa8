#pragma once
// A small tutorial popup for the overlay's tests on a 1024 x 768 screen:
// the text panel "HUD_TUTORIAL" a red box along the bottom (y 600..768,
// so its hidden offset is 168 / 768), the steering wheel and brake button
// as boxes, the two gesture layouts, and the HUD layout's parts the
// tutorial hides. Loaded into the layout database from a memory file for
// the length of the fixture.

#include <string>

#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace layers {
namespace tutorialtest {

constexpr uint32_t kPanelARGB = 0xFFFF0000u;     // red
constexpr uint32_t kSteeringARGB = 0xFF00FF00u;  // green
constexpr uint32_t kBrakeARGB = 0xFF0000FFu;     // blue
constexpr float kHiddenOffset = 168.0f / 768.0f;

inline std::string TutorialDatabase()
{
    support::LayoutDatabaseBuilder db;
    db.Colour("PANEL", kPanelARGB);
    db.Colour("STEER", kSteeringARGB);
    db.Colour("BRAKE", kBrakeARGB);
    db.Layout("HUD_TUTORIAL_POPUP");
    db.Entity("SUBLAYOUT", "HUD_TUTORIAL", {{"layout", "HUD_TUTORIAL_PANEL"}}).Vertex(0, 600).Vertex(1024, 768);
    db.Entity("FILLRECT", "STEERING", {{"colorId", "STEER"}, {"isVisible", 0}}).Vertex(100, 100).Vertex(200, 200);
    db.Entity("FILLRECT", "BTN_BRAKE", {{"colorId", "BRAKE"}, {"isVisible", 0}}).Vertex(300, 100).Vertex(400, 200);
    db.Entity("SUBLAYOUT", "HUD_TUTORIAL_NITRO", {{"layout", "HUD_TUTORIAL_NITRO"}, {"isVisible", 0}})
        .Vertex(500, 100)
        .Vertex(600, 200);
    db.Entity("SUBLAYOUT", "HUD_TUTORIAL_HAND_BRAKE", {{"layout", "HUD_TUTORIAL_HAND_BRAKE"}, {"isVisible", 0}})
        .Vertex(700, 100)
        .Vertex(800, 200);
    db.Layout("HUD_TUTORIAL_PANEL");
    db.Entity("FILLRECT", "PANEL_BG", {{"colorId", "PANEL"}}).Vertex(0, 0).Vertex(0, 0, 1, 1);
    db.Entity("MUTABLETEXT", "TXT_TUTORIAL").Vertex(10, 10).Vertex(500, 40);
    db.Layout("HUD_TUTORIAL_NITRO");
    db.Entity("FILLRECT", "ICON_NITRO").Vertex(0, 0).Vertex(20, 20);
    db.Entity("FILLRECT", "RING").Vertex(0, 0).Vertex(20, 20);
    db.Entity("FILLRECT", "BTN_NITRO").Vertex(0, 0).Vertex(20, 20);
    db.Layout("HUD_TUTORIAL_HAND_BRAKE");
    db.Entity("FILLRECT", "ICON_HAND_BRAKE").Vertex(0, 0).Vertex(20, 20);
    db.Entity("FILLRECT", "RING").Vertex(0, 0).Vertex(20, 20);
    db.Entity("FILLRECT", "BTN_NITRO").Vertex(0, 0).Vertex(20, 20);
    db.Layout("HUD_MINIMAP");
    const char* const parts[] = {"HUD_POWERUPS", "TEXT_BOUNTY", "TEXT_BOUNTY_TITLE", "TIMER", "TIMER_GETAWAY",
                                 "BTN_BRAKE",    "PU_1",        "PU_2",              "PU_3",  "PU_4",
                                 "PU_5"};
    for (const char* name : parts)
        db.Entity("HELPERRECT", name).Vertex(0, 0).Vertex(10, 10);
    return db.Build();
}

class TutorialFixture {
public:
    TutorialFixture()
    {
        m_Files.Files().AddFile(L"/tutorial.sb", TutorialDatabase());
        qx::layout::LayoutData::GetInstance()->Load(L"/tutorial.sb", L"/fonts");
    }
    ~TutorialFixture()
    {
        m_Files.Files().AddFile(L"/tutorial.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/tutorial.sb", L"/fonts");
    }
    static boost::shared_ptr<qx::layout::Layout> Get(const wchar_t* name)
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(name);
    }

private:
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
};

}  // namespace tutorialtest
}  // namespace layers
}  // namespace zarn
