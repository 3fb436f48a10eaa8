/*
 * Builds a layout database in memory from small helpers that each open one entity and give it its
 * two corners, then serves it to the game's loaders through a short-lived read-only mount. Parts
 * that several screens share are declared once and referred to by name from sub-layout entities,
 * so a part's coordinates are local to its box while the bars use the coordinates of the whole
 * 1024 x 768 view. The loading function writes the layouts and the string table into one memory
 * file system, mounts it, has both read and unmounts it again. The last helper reads a title back
 * through a loaded screen, which relies on the title bar's sub-layout and its text sharing one
 * name.
 */
#pragma once
// The two-player screens' layout database for their tests: the three
// screens (38, 39, 40) with every entity and sub-layout they name, their
// bars and parts, and the dialogs 51, 53 and 55 as the sample content lays
// them out; loaded into the screen factory with the titles' texts (each its
// id).
//
//     ASSERT_TRUE(zarntest::LoadMultiplayerLayouts());
//     zarntest::LoadMultiplayerLayouts({2, 4});  // the join list's highlights 2 and 4 only
//
// Header only; the test's own thread.

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../LayoutDataLoad.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/ui/LayoutLayer.h"

namespace zarntest {

namespace multiplayerlayouts {

using support::LayoutDatabaseBuilder;

// The vertices go to the entity opened last: callers pass b.Entity(...) as the argument, so the
// entity is opened before the two corners are added, top left first and bottom right second.
inline LayoutDatabaseBuilder& At(LayoutDatabaseBuilder& b, float x0, float y0, float x1, float y1)
{
    return b.Vertex(x0, y0).Vertex(x1, y1);
}
inline void Fill(LayoutDatabaseBuilder& b, const std::string& name, float x0, float y0, float x1, float y1)
{
    At(b.Entity("FILLRECT", name), x0, y0, x1, y1);
}
inline void Text(LayoutDatabaseBuilder& b, const std::string& name, float x0, float y0, float x1, float y1)
{
    At(b.Entity("MUTABLETEXT", name), x0, y0, x1, y1);
}
// The "layout" property names the layout to show in the box, so the string must match a name given
// to b.Layout in this database.
inline void Sub(LayoutDatabaseBuilder& b, const std::string& name, const std::string& layout, float x0, float y0,
                float x1, float y1)
{
    At(b.Entity("SUBLAYOUT", name, {{"layout", layout}}), x0, y0, x1, y1);
}

// The three screens, their parts and the dialogs 51, 53 and 55; the join
// list with the highlights of the numbers given.
inline std::string MultiplayerDatabase(const std::vector<int>& highlights = {1, 2, 3, 4, 5})
{
    LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", 0xFF2F6FE0u).Colour("RACER_ORANGE", 0xFFF08010u);
    // Parts, each laid out in its sub-layout's box from (0, 0).
    b.Layout("MP_BUTTON");
    // The three fills meet without a gap (0 to 10, 10 to 390, 390 to 400) and make 400 x 60, the
    // size of the boxes of BTN_HOST and BTN_JOIN below.
    Fill(b, "BTN_FILL_L", 0, 0, 10, 60);
    Fill(b, "BTN_FILL_M", 10, 0, 390, 60);
    Fill(b, "BTN_FILL_R", 390, 0, 400, 60);
    Text(b, "BTN_TEXT", 10, 0, 390, 60);
    b.Layout("MP_HIGHLIGHT");
    Fill(b, "FILL", 0, 0, 600, 60);
    b.Layout("MP_BACKING");
    Fill(b, "BACK", 0, 0, 600, 60);
    b.Layout("MP_ARROWS");
    // The swipe area covers the whole strip and the two arrows lie over its ends, so a point such
    // as (20, 25) is inside both BTN_SWIPE and ARROW_LEFT_B.
    Fill(b, "BTN_SWIPE", 0, 0, 400, 50);
    Fill(b, "ARROW_LEFT_B", 0, 0, 40, 50);
    Fill(b, "ARROW_RIGHT_B", 360, 0, 400, 50);
    Text(b, "TEXT_LEFT_RIGHT", 40, 0, 360, 50);
    for (const char* side : {"HOST", "CLIENT"}) {
        const std::string s = side;
        b.Layout("MP_PLAYER_" + s);
        Text(b, s, 0, 0, 500, 40);
        // The good and the bad light of a pair share one box, so what a player sees depends on
        // which of the two is visible.
        Fill(b, s + "_STATUS", 520, 0, 550, 30);
        Fill(b, s + "_STATUS_BAD", 520, 0, 550, 30);
        Fill(b, s + "_CONNECTION", 560, 0, 590, 30);
        Fill(b, s + "_CONNECTION_BAD", 560, 0, 590, 30);
    }
    // The bars, over the whole view.
    b.Layout("UI_BUTTON_BACK");
    Fill(b, "BTN_BACK", 20, 690, 80, 750);
    b.Layout("UI_BUTTON_BACK_HOME");
    Fill(b, "BTN_HOME", 20, 690, 80, 750);
    // Back sits further right here than in UI_BUTTON_BACK because Home takes its place at x 20 to
    // 80; a tap at a fixed point would hit different buttons in the two bars.
    Fill(b, "BTN_BACK", 100, 690, 160, 750);
    b.Layout("UI_BUTTON_OK");
    Fill(b, "LINE", 900, 680, 1024, 684);
    Fill(b, "BTN_OK", 940, 690, 1000, 750);
    b.Layout("UI_BUTTON_MULTIPLAYER");
    Fill(b, "LINE", 820, 680, 1024, 684);
    Fill(b, "BTN_RANDOM", 850, 690, 910, 750);
    Fill(b, "BTN_OK", 940, 690, 1000, 750);
    b.Layout("UI_TITLE");
    // The text has the same name as its layout, and Title() looks it up by that name.
    Text(b, "UI_TITLE", 560, 20, 1000, 80);

    b.Layout("UI_MULTIPLAYER");
    // Bars get the whole view as their box, so the positions written in the bar layouts are also
    // their positions on the screen.
    Sub(b, "UI_TITLE", "UI_TITLE", 0, 0, 1024, 768);
    Sub(b, "UI_BUTTON_BACK", "UI_BUTTON_BACK", 0, 0, 1024, 768);
    Sub(b, "BG_BTN_1", "MP_BACKING", 200, 180, 800, 240);
    Sub(b, "BTN_HOST", "MP_BUTTON", 300, 180, 700, 240);
    Sub(b, "BG_BTN_2", "MP_BACKING", 200, 300, 800, 360);
    Sub(b, "BTN_JOIN", "MP_BUTTON", 300, 300, 700, 360);
    Text(b, "TEXT_NOTIFICATION", 200, 420, 800, 470);

    b.Layout("UI_MULTIPLAYER_JOIN");
    Sub(b, "UI_TITLE", "UI_TITLE", 0, 0, 1024, 768);
    Sub(b, "UI_BUTTON_BACK_HOME", "UI_BUTTON_BACK_HOME", 0, 0, 1024, 768);
    Sub(b, "UI_BUTTON_OK", "UI_BUTTON_OK", 0, 0, 1024, 768);
    Text(b, "TXT_SELECT_OPPONENT", 200, 100, 800, 140);
    for (int r = 0; r < 5; ++r) {
        const float top = 160.0f + 90.0f * static_cast<float>(r);
        // Highlights and backings count upwards from the bottom while the hosts count downwards
        // from the top, so the two numbers of a row add up to 6: r = 0 is at y 160 with
        // BTN_SELECTED_5 and HOST_1, r = 4 is at y 520 with BTN_SELECTED_1 and HOST_5.
        const std::string n = std::to_string(5 - r);
        Sub(b, "BG_BTN_" + n, "MP_BACKING", 200, top, 800, top + 60);
        // A row left out of the list keeps its backing and text and lacks just the highlight. With
        // {2, 4} the highlights lie at r = 3 (y 430, HOST_4) and r = 1 (y 250, HOST_2); numbers
        // outside 1 to 5 match no row.
        if (std::find(highlights.begin(), highlights.end(), 5 - r) != highlights.end())
            Sub(b, "BTN_SELECTED_" + n, "MP_HIGHLIGHT", 200, top, 800, top + 60);
        Text(b, "HOST_" + std::to_string(r + 1), 210, top, 790, top + 60);
    }

    b.Layout("UI_MULTIPLAYER_HOST");
    Sub(b, "UI_TITLE", "UI_TITLE", 0, 0, 1024, 768);
    Sub(b, "UI_BUTTON_BACK_HOME", "UI_BUTTON_BACK_HOME", 0, 0, 1024, 768);
    Sub(b, "UI_BUTTON_MULTIPLAYER", "UI_BUTTON_MULTIPLAYER", 0, 0, 1024, 768);
    Text(b, "TXT_STATUS", 600, 100, 700, 130);
    Text(b, "TXT_PLAYERS", 100, 100, 500, 130);
    Text(b, "TXT_CONNECTION", 720, 100, 820, 130);
    Sub(b, "UI_MULTIPLAYER_HOST_PLAYER1", "MP_PLAYER_HOST", 100, 140, 700, 180);
    Sub(b, "UI_MULTIPLAYER_HOST_PLAYER2", "MP_PLAYER_CLIENT", 100, 190, 700, 230);
    for (int k = 1; k <= 3; ++k) {
        // With k from 1 the rows start at y 340, 420 and 500.
        const float top = 260.0f + 80.0f * static_cast<float>(k);
        Sub(b, "BG_BTN_" + std::to_string(k), "MP_BACKING", 200, top, 800, top + 60);
        Sub(b, "UI_BUTTON_LEFT_RIGHT_" + std::to_string(k), "MP_ARROWS", 300, top, 700, top + 50);
    }

    // The dialogs as the sample content lays them out.
    b.Layout("UI_BUTTON");
    Fill(b, "BTN_WHITE", 0, 0, 200, 80);
    Fill(b, "ICON_OK", 10, 10, 60, 60);
    Fill(b, "ICON_OK_GREEN", 10, 10, 60, 60);
    b.Layout("SR_BUTTON");
    Fill(b, "BTN_OFF", 0, 0, 64, 64);
    Fill(b, "ICON_CANCEL", 8, 8, 56, 56);
    b.Layout("UI_DIALOG_PANEL");
    Fill(b, "BACK", 0, 0, 640, 352);
    b.Layout("UI_NOTIFICATION");
    // The box is 640 x 352, the size the BACK fill of UI_DIALOG_PANEL is drawn at; the three
    // dialogs use the same box.
    Sub(b, "BG_TEXT", "UI_DIALOG_PANEL", 192, 208, 832, 560);
    Text(b, "NOTIFICATION", 288, 232, 808, 448);
    Fill(b, "BG_TAP_TO_CONTINUE", 208, 472, 816, 544);
    Fill(b, "TAP_TO_CONTINUE", 208, 472, 816, 544);
    b.Layout("UI_CONFIRMATION");
    Sub(b, "BG_TEXT", "UI_DIALOG_PANEL", 192, 208, 832, 560);
    Text(b, "CONFIRMATION", 288, 232, 808, 448);
    Sub(b, "BTN_CANCEL", "SR_BUTTON", 256, 472, 320, 536);
    Sub(b, "BTN_OK_GREEN", "UI_BUTTON", 584, 464, 792, 544);
    b.Layout("UI_NOTIFICATION_CANCEL");
    Sub(b, "BG_TEXT", "UI_DIALOG_PANEL", 192, 208, 832, 560);
    Text(b, "NOTIFICATION", 288, 232, 808, 448);
    Sub(b, "BTN_CANCEL", "SR_BUTTON", 480, 472, 544, 536);
    return b.Build();
}

}  // namespace multiplayerlayouts

// The database in the screen factory, and the titles' texts (each its id).
inline bool LoadMultiplayerLayouts(const std::vector<int>& highlights = {1, 2, 3, 4, 5})
{
    const qx::String place = L"/multiplayer_screen_test";
    const auto files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
    files->AddFile(L"/layouts.xml.sb", multiplayerlayouts::MultiplayerDatabase(highlights));
    support::StringTableBuilder strings;
    for (const char* id : {"MULTI_TITLE", "MULTI_JOIN", "MULTI_HOST", "MULTI_LOBBY"})
        strings.Pair(id, id);
    files->AddFile(L"/strings.bin", strings.Build());
    // The file system's root appears under the test's own place, so the two files are read from
    // there by the paths used below.
    qx::VFS::GetVFS()->Mount(files, L"/", place, qx::VFS::ReadOnly);
    // The result is kept rather than returned at once, so that the place is unmounted even when
    // the layouts fail to load.
    const bool loaded = zarntest::LoadLayoutData(place + L"/layouts.xml.sb");
    qx::TextManager::GetInstance()->LoadStringTable(place + L"/strings.bin");
    // Comes after both reads, as the files can be reached under this path only while mounted; it
    // also leaves the path free for the next call.
    qx::VFS::GetVFS()->Unmount(place);
    return loaded;
}

// The screen must be loaded and have a UI_TITLE bar with its text: each pointer on the way is used
// unchecked.
inline std::string Title(const zarn::ui::LayoutLayer& layer, int screen)
{
    const auto bar = layer.GetLayout(screen)->GetSubLayout(L"UI_TITLE");
    return qx::StringToStdString(bar->referencedLayout()->GetTextEntity(L"UI_TITLE")->GetString());
}

}  // namespace zarntest
