// The screen factory's screen table: which layout, pack and colour each
// screen id shows, which ids a screen class serves, and the containers and
// layers built from them; the button preparation and the interface colours.

#include <algorithm>

#include <boost/make_shared.hpp>

#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/TexturePack.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

// The screen table below copies the pack path pointers, so these definitions have to stay ahead of
// it. A path is also the key of the pack cache: screens whose rows name the same path share one
// loaded pack.
const wchar_t* const LayoutLayerFactory::kFontFolder = L"/published/fonts";
const wchar_t* const LayoutLayerFactory::kLoadingPackPath = L"/published/texturepacks_ui/loading.m3g";
const wchar_t* const LayoutLayerFactory::kMainMenuPackPath = L"/published/texturepacks_ui/main_menu.m3g";
const wchar_t* const LayoutLayerFactory::kInGamePackPath = L"/published/texturepacks_ui/in_game.m3g";
const wchar_t* const LayoutLayerFactory::kDialogPackPath = L"/published/texturepacks_ui/dialog.m3g";
const wchar_t* const LayoutLayerFactory::kDuelNetPackPath = L"/published/texturepacks_ui/duel_net.m3g";
// These ids must match the colour ids in the layout database.
const wchar_t* const LayoutLayerFactory::kCopColourId = L"COP_BLUE";
const wchar_t* const LayoutLayerFactory::kRacerColourId = L"RACER_ORANGE";
const wchar_t* const LayoutLayerFactory::kFriendsColourId = L"UI_GREEN";
const wchar_t* const LayoutLayerFactory::kNeutralColourId = L"DUELNET_STEEL";

namespace {

typedef LayoutLayerFactory F;

// The prefixes of the menus' buttons and of the icons of a button layout.
const wchar_t kButtonPrefix[] = L"BTN_";
const wchar_t kIconPrefix[] = L"ICON_";
// The length of the prefix above without its terminator; the two have to change together, as
// StartsWith and the icon name both count on it.
constexpr size_t kButtonPrefixLength = 4;

// In id order; the ids without a layout of their own have no row.
const F::ScreenLayoutRow kScreenLayouts[] = {
    {3, L"UI_EVENT_SELECT_COP", F::kMainMenuPackPath, F::kCopColour},
    {4, L"UI_EVENT_SELECT_RACER", F::kMainMenuPackPath, F::kRacerColour},
    {7, L"UI_EVENT_DETAILS", F::kMainMenuPackPath, F::kCopColour},
    {8, L"UI_EVENT_SELECT_COP_1", F::kMainMenuPackPath, F::kCopColour},
    {9, L"UI_EVENT_SELECT_COP_2", F::kMainMenuPackPath, F::kCopColour},
    {10, L"UI_EVENT_SELECT_COP_3", F::kMainMenuPackPath, F::kCopColour},
    {11, L"UI_EVENT_SELECT_COP_4", F::kMainMenuPackPath, F::kCopColour},
    {12, L"UI_EVENT_SELECT_RACER_1", F::kMainMenuPackPath, F::kRacerColour},
    {13, L"UI_EVENT_SELECT_RACER_2", F::kMainMenuPackPath, F::kRacerColour},
    {14, L"UI_EVENT_SELECT_RACER_3", F::kMainMenuPackPath, F::kRacerColour},
    {15, L"UI_EVENT_SELECT_RACER_4", F::kMainMenuPackPath, F::kRacerColour},
    {16, L"UI_MAIN_MENU", F::kMainMenuPackPath, F::kCopColour},
    {17, L"UI_CAREER_SELECT", F::kMainMenuPackPath, F::kCopColour},
    {18, L"UI_CAREER_SELECT_COP", F::kMainMenuPackPath, F::kCopColour},
    {21, L"UI_STATS_CAREER", F::kMainMenuPackPath, F::kCopColour},
    {22, L"UI_STATS_ACHIEVEMENTS", F::kMainMenuPackPath, F::kCopColour},
    {23, L"UI_STATS_CAREER", F::kMainMenuPackPath, F::kRacerColour},
    {24, L"UI_STATS_ACHIEVEMENTS", F::kMainMenuPackPath, F::kRacerColour},
    {25, L"UI_CAR_SELECT_COP", F::kMainMenuPackPath, F::kCopColour},
    {26, L"UI_CAR_SELECT_RACER", F::kMainMenuPackPath, F::kRacerColour},
    {27, L"UI_CONFIRMATION_SHOWROOM", F::kMainMenuPackPath, F::kCopColour},
    {28, L"UI_OPTIONS_1", F::kMainMenuPackPath, F::kCopColour},
    {29, L"UI_OPTIONS_2", F::kMainMenuPackPath, F::kCopColour},
    {30, L"UI_INFO", F::kMainMenuPackPath, F::kCopColour},
    {31, L"UI_ABOUT", F::kMainMenuPackPath, F::kCopColour},
    {34, L"UI_USAGE", F::kMainMenuPackPath, F::kCopColour},
    {35, L"UI_QUICKRACE", F::kMainMenuPackPath, F::kCopColour},
    {36, L"UI_FREELOOK", F::kMainMenuPackPath, F::kRacerColour},
    {37, L"UI_CAR_COLOUR", F::kMainMenuPackPath, F::kRacerColour},
    {38, L"UI_MULTIPLAYER", F::kMainMenuPackPath, F::kCopColour},
    {39, L"UI_MULTIPLAYER_JOIN", F::kMainMenuPackPath, F::kCopColour},
    {40, L"UI_MULTIPLAYER_HOST", F::kMainMenuPackPath, F::kCopColour},
    {41, L"UI_MULTIPLAYER_RESULTS_1", F::kInGamePackPath, F::kCopColour},
    {42, L"HUD_PAUSE", F::kInGamePackPath, F::kCopColour},
    {43, L"HUD_PAUSE", F::kInGamePackPath, F::kCopColour},
    {44, L"UI_RESULTS_CAREER", F::kInGamePackPath, F::kCopColour},
    {45, L"UI_RESULTS_ACHIEVEMENTS_1", F::kInGamePackPath, F::kCopColour},
    {46, L"UI_RESULTS_BUSTED", F::kInGamePackPath, F::kCopColour},
    {47, L"UI_RESULTS_ESCAPED", F::kInGamePackPath, F::kRacerColour},
    {48, L"HUD_PAUSE_OPTIONS_1", F::kInGamePackPath, F::kCopColour},
    {49, L"HUD_PAUSE_OPTIONS_2", F::kInGamePackPath, F::kCopColour},
    {50, L"UI_ABOUT", F::kInGamePackPath, F::kCopColour},
    {51, L"UI_NOTIFICATION", F::kDialogPackPath, F::kCopColour},
    {52, L"UI_NOTIFICATION", F::kDialogPackPath, F::kCopColour},
    {53, L"UI_CONFIRMATION", F::kDialogPackPath, F::kCopColour},
    {54, L"UI_NOTIFICATION_OK", F::kDialogPackPath, F::kCopColour},
    {55, L"UI_NOTIFICATION_CANCEL", F::kDialogPackPath, F::kCopColour},
    {56, L"UI_CREDITS", F::kInGamePackPath, F::kCopColour},
    {57, L"UI_RESULTS_CONGRATULATIONS", F::kInGamePackPath, F::kCopColour},
    {58, L"UI_NOTIFICATION_FIRSTPLAY", F::kDialogPackPath, F::kCopColour},
    {62, L"UI_DUELNET_LOGIN", F::kDuelNetPackPath, F::kNeutralColour},
    {63, L"UI_DUELNET_PERSONA", F::kDuelNetPackPath, F::kNeutralColour},
    {64, L"UI_DUELNET_RECOMMENDS", F::kDuelNetPackPath, F::kNeutralColour},
    {65, L"UI_DUELNET_MAIN_MENU", F::kDuelNetPackPath, F::kNeutralColour},
    {66, L"UI_DUELNET_FRIENDS", F::kDuelNetPackPath, F::kNeutralColour},
    {67, L"UI_DUELNET_PERSONA", F::kDuelNetPackPath, F::kNeutralColour},
    {68, L"UI_DUELNET_RESULTS", F::kDuelNetPackPath, F::kNeutralColour},
};
// Taken from the array itself, so a new row needs no count changed. Its id must still lie between
// kFirstScreenId and kLastScreenId, or LoadScreenLayout refuses it before looking at the table.
constexpr int kScreenLayoutCount = static_cast<int>(sizeof(kScreenLayouts) / sizeof(kScreenLayouts[0]));
// Where LoadScreenLayout2's half of the table begins.
constexpr int32_t kSecondHalfFirstId = 41;

// A screen class of the table: the ids it serves, and the containers its
// layer gets in the order they are added (under id, showing the layout of
// from).
constexpr int kMaxServed = 7;
// The ids and the added containers are separate lists because their order and layouts can differ:
// the car select class serves 25, 26, 36, 37 but adds 26 first, and help and legal shows the
// layout of 31 under 32 and 33 as well. The last row fills all seven slots, so an eighth screen in
// a class needs a larger kMaxServed.
struct ScreenClassRow {
    int32_t ids[kMaxServed];
    // Must equal the number of ids written in the row. The unused slots are zero, so a count that
    // is too high would make the class answer for screen 0.
    int idCount;
    struct Added {
        int32_t id;
        int32_t from;
    } added[kMaxServed];
    // The number of pairs in added, counted by hand like idCount; a count that is too low silently
    // leaves out the last containers.
    int addedCount;
};

// The event map (7 to 15) is not built here: the factory hands out the one
// it preloaded.
const ScreenClassRow kScreenClasses[] = {
    {{16}, 1, {{16, 16}}, 1},                                                   // main menu
    {{17, 18}, 2, {{17, 17}, {18, 18}}, 2},                                     // career select
    {{21, 22, 23, 24}, 4, {{21, 21}, {22, 22}, {23, 23}, {24, 24}}, 4},         // career stats
    {{25, 26, 36, 37}, 4, {{26, 26}, {25, 25}, {37, 37}, {36, 36}}, 4},         // car select
    {{27}, 1, {{27, 27}}, 1},                                                   // showroom
    {{28, 29}, 2, {{28, 28}, {29, 29}}, 2},                                     // options
    {{30, 31, 32, 33, 34}, 5, {{30, 30}, {31, 31}, {32, 31}, {33, 31}, {34, 34}}, 5},  // help and legal
    {{35}, 1, {{35, 35}}, 1},                                                   // quick race
    {{38, 39, 40}, 3, {{38, 38}, {39, 39}, {40, 40}}, 3},                       // multiplayer
    {{41, 46, 47}, 3, {{46, 46}, {47, 47}, {41, 41}}, 3},                       // after the race
    {{42}, 1, {{42, 42}}, 1},                                                   // multiplayer pause
    {{43}, 1, {{43, 43}}, 1},                                                   // pause
    {{44, 45}, 2, {{44, 44}, {45, 45}}, 2},                                     // results stats
    {{48, 49}, 2, {{48, 48}, {49, 49}}, 2},                                     // pause options
    {{50}, 1, {{50, 50}}, 1},                                                   // in-race about
    {{56, 57}, 2, {{56, 56}, {57, 57}}, 2},                                     // credits
    {{58}, 1, {{58, 58}}, 1},                                                   // pop-up tip
    // Friends comparison (DuelnetLayoutLayer): 67 shows 63's layout, so it
    // gets a copy of its own, and 63's buttons and fields stay on 63's.
    {{62, 63, 64, 65, 66, 67, 68}, 7, {{62, 62}, {63, 63}, {64, 64}, {68, 68}, {67, 63}, {66, 66}, {65, 65}}, 7},
};

// Each id stands in one row at most, so the first match is the only one. Null for ids without a
// class, among them the event map (7 to 15) and the dialogs (51 to 55). The pointer leads into the
// static table and stays valid, whatever a creator does in the meantime.
const ScreenClassRow* FindScreenClass(int screenId)
{
    for (const ScreenClassRow& row : kScreenClasses) {
        if (std::find(row.ids, row.ids + row.idCount, screenId) != row.ids + row.idCount)
            return &row;
    }
    return nullptr;
}

// The length must be that of the prefix without its terminator, because compare sets the first
// length characters of the text against the whole prefix. A text shorter than the prefix fails on
// its size; one equal to it passes and leaves an empty rest.
bool StartsWith(const qx::String& text, const wchar_t* prefix, size_t length)
{
    return text.size() >= length && text.compare(0, length, prefix) == 0;
}

const qx::Color& White()
{
    // A static object, because InternalColour returns a reference that has to outlive the call.
    static const qx::Color white = qx::Color::WHITE;
    return white;
}

}  // namespace

// The table ------------------------------------------------------------------

const LayoutLayerFactory::ScreenLayoutRow* LayoutLayerFactory::GetScreenLayoutRow(int screenId)
{
    for (const ScreenLayoutRow& row : kScreenLayouts) {
        if (row.screenId == screenId)
            return &row;
    }
    // Reached for the ids without a row, which include 59 to 61 as well as 5, 6, 19, 20, 32 and
    // 33.
    return nullptr;
}

// Hands out the static table itself: nothing to free, valid for the whole run.
const LayoutLayerFactory::ScreenLayoutRow* LayoutLayerFactory::GetScreenLayoutRows(int& count)
{
    count = kScreenLayoutCount;
    return kScreenLayouts;
}

bool LayoutLayerFactory::GetScreensServed(int screenId, orvostl::vector<std::pair<int, int>>& screens)
{
    // Emptied before the search, so after a false return the caller holds an empty list and not an
    // earlier answer.
    screens.clear();
    const ScreenClassRow* row = FindScreenClass(screenId);
    if (!row)
        return false;
    // The list belongs to the class, not to the id asked for: 30 and 33 both give (30,30),
    // (31,31), (32,31), (33,31), (34,34).
    for (int k = 0; k < row->addedCount; ++k)
        screens.push_back(std::make_pair(row->added[k].id, row->added[k].from));
    return true;
}

boost::shared_ptr<LayoutContainer> LayoutLayerFactory::LoadScreenLayout(int screenId)
{
    // Tested ahead of the id, so until the database is loaded even an id out of range is logged as
    // a missing database.
    QX_FAIL_COND_V(!IsLayoutDataLoaded(), g_UIWarn, boost::shared_ptr<LayoutContainer>(),
                   "screens: the layout database is not loaded; no layout for screen " << screenId);
    QX_FAIL_COND_V(screenId < kFirstScreenId || screenId > kLastScreenId, g_UIWarn,
                   boost::shared_ptr<LayoutContainer>(), "screens: " << screenId << " is no screen id");
    // Screen 40 goes to the first half and 41 to the second. Both halves search the whole table,
    // so the split does not change the result.
    return screenId < kSecondHalfFirstId ? LoadScreenLayout1(screenId) : LoadScreenLayout2(screenId);
}

boost::shared_ptr<LayoutContainer> LayoutLayerFactory::LoadScreenLayout1(int screenId)
{
    const ScreenLayoutRow* row = GetScreenLayoutRow(screenId);
    // An id in range but without a row gives null with no log line; the callers have to expect
    // that.
    return row ? InternalContainerForRow(*row) : boost::shared_ptr<LayoutContainer>();
}

boost::shared_ptr<LayoutContainer> LayoutLayerFactory::LoadScreenLayout2(int screenId)
{
    const ScreenLayoutRow* row = GetScreenLayoutRow(screenId);
    return row ? InternalContainerForRow(*row) : boost::shared_ptr<LayoutContainer>();
}

boost::shared_ptr<LayoutContainer> LayoutLayerFactory::InternalContainerForRow(const ScreenLayoutRow& row)
{
    // The cop colour is the fallback of the chain, so a value added to ScreenColour is tinted like
    // a cop screen until it gets a branch here.
    const qx::Color& colour = row.colour == kRacerColour     ? GetRacerUIEntityColour()
                              : row.colour == kNeutralColour ? GetNeutralUIEntityColour()
                                                             : GetCopUIEntityColour();
    return CreateLayoutContainer(row.layoutName, row.packPath, colour);
}

// Containers and buttons -------------------------------------------------------

boost::shared_ptr<LayoutContainer> LayoutLayerFactory::CreateLayoutContainer(const qx::String& layoutName,
                                                                             const qx::String& packPath,
                                                                             qx::Color colour)
{
    // Tested here as well as in LoadScreenLayout, since this method is public and can be called
    // with a layout name directly.
    QX_FAIL_COND_V(!IsLayoutDataLoaded(), g_UIWarn, boost::shared_ptr<LayoutContainer>(),
                   "screens: the layout database is not loaded; no container for " << layoutName);
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    QX_FAIL_COND_V(!layouts, g_UIWarn, boost::shared_ptr<LayoutContainer>(), "screens: the layout store is gone");
    // The store's own object: every container of the name shares it.
    const boost::shared_ptr<qx::layout::Layout> layout = layouts->GetLayout(layoutName);
    QX_FAIL_COND_V(!layout, g_UIWarn, boost::shared_ptr<LayoutContainer>(),
                   "screens: the layout database has no layout " << layoutName);
    // Works on the shared layout, so it runs again for each new container of the name. A second
    // run copies the button layouts once more and sets the same icons, which also undoes any icon
    // visibility a screen has changed in the meantime.
    InitButtonSublayouts(layout);
    // May be null when the pack failed or is still being read on another thread; the container is
    // built all the same.
    const boost::shared_ptr<qx::TexturePack> pack = GetTexturePack(packPath);
    int32_t width = kFallbackViewWidth;
    int32_t height = kFallbackViewHeight;
    const boost::shared_ptr<qx::Orientation> view = qx::Platform::GetPlatform().GetViewOrientation();
    // Both sides have to be positive, or both fallbacks stay: a view reporting 0 by 768 gives 1024
    // by 768, never a mix of view and fallback sizes.
    if (view && view->GetWidth() > 0 && view->GetHeight() > 0) {
        width = view->GetWidth();
        height = view->GetHeight();
    }
    return boost::make_shared<LayoutContainer>(pack, layout, 0, 0, width, height, colour);
}

// Walks the layout and prepares each button it places. For a sub-layout BTN_PLAY whose button
// layout holds ICON_PLAY, ICON_STOP and a label, the button gets its own copy in which ICON_PLAY
// shows, ICON_STOP is hidden and the label is left as it was. When no icon matches the button's
// name, all its icons are hidden.
void LayoutLayerFactory::InitButtonSublayouts(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    if (!layout)
        return;
    // The walk changes no entity list it walks (a copy replaces only a
    // button's own referenced layout), and the store cuts sub-layout
    // cycles at load, so it ends.
    for (const boost::shared_ptr<qx::layout::Entity>& entity : layout->GetEntities()) {
        // Null for an entity of another kind and for an empty pointer, so the test below skips
        // both.
        const boost::shared_ptr<qx::layout::SubLayout> sub = boost::dynamic_pointer_cast<qx::layout::SubLayout>(entity);
        if (!sub || !sub->referencedLayout())
            continue;
        // Only sub-layouts that are not buttons are descended into. A button placed inside another
        // button's layout is therefore not prepared.
        if (!StartsWith(sub->GetId(), kButtonPrefix, kButtonPrefixLength)) {
            InitButtonSublayouts(sub->referencedLayout());
            continue;
        }
        qx::String icon = kIconPrefix;
        icon += sub->GetId().substr(kButtonPrefixLength);
        // Six wide characters with the terminator, less one: 5.
        const size_t iconPrefixLength = sizeof(kIconPrefix) / sizeof(kIconPrefix[0]) - 1;
        bool hasIcons = false;
        // This pass only looks. It runs before the copy so that a button layout without icons is
        // not duplicated for nothing.
        for (const boost::shared_ptr<qx::layout::Entity>& placed : sub->referencedLayout()->GetEntities()) {
            if (placed && StartsWith(placed->GetId(), kIconPrefix, iconPrefixLength)) {
                hasIcons = true;
                break;
            }
        }
        if (!hasIcons)
            continue;
        // Must come before any visibility is written. Several buttons may place the same button
        // layout; without a copy for each, the button prepared last would decide which icon all of
        // them show.
        sub->CloneReferencedLayout();
        // Asks the sub-layout for its referenced layout again, because that is now the copy;
        // entities held from the first pass would belong to the shared layout.
        for (const boost::shared_ptr<qx::layout::Entity>& placed : sub->referencedLayout()->GetEntities()) {
            if (placed && StartsWith(placed->GetId(), kIconPrefix, iconPrefixLength))
                placed->visible = placed->GetId() == icon;
        }
    }
}

// Colours ------------------------------------------------------------------

const qx::Color& LayoutLayerFactory::InternalColour(const wchar_t* id) const
{
    const qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    // White stands in once the layout store is gone, so the colour getters can return a reference
    // in either case.
    return layouts ? layouts->GetColorByID(id) : White();
}

const qx::Color& LayoutLayerFactory::GetCopUIEntityColour() const
{
    return InternalColour(kCopColourId);
}

const qx::Color& LayoutLayerFactory::GetRacerUIEntityColour() const
{
    return InternalColour(kRacerColourId);
}

// No row of the screen table selects this colour, so InternalContainerForRow never uses it; code
// that wants it has to ask here.
const qx::Color& LayoutLayerFactory::GetFriendsUIEntityColour() const
{
    return InternalColour(kFriendsColourId);
}

const qx::Color& LayoutLayerFactory::GetNeutralUIEntityColour() const
{
    return InternalColour(kNeutralColourId);
}

// Layers -------------------------------------------------------------------

boost::shared_ptr<LayoutLayer> LayoutLayerFactory::CreateLayoutLayer(int screenId)
{
    QX_FAIL_COND_V(!IsLayoutDataLoaded(), g_UIWarn, boost::shared_ptr<LayoutLayer>(),
                   "screens: the layout database is not loaded; no screen " << screenId);
    // Decided before the class search, as these ids have no row there and would be refused. They
    // need no registered creator either.
    if (screenId >= kFirstEventMapScreen && screenId <= kLastEventMapScreen)
        return InternalHandOutEventSelect(screenId);
    const ScreenClassRow* row = FindScreenClass(screenId);
    QX_FAIL_COND_V(!row, g_UIWarn, boost::shared_ptr<LayoutLayer>(),
                   "screens: no screen class serves screen " << screenId);
    // Looked up by the screen id and not by its class, so each id of a class needs its own
    // registration: a creator for 17 alone does not build 18.
    CreatorMap::const_iterator found = m_Creators.find(screenId);
    QX_FAIL_COND_V(found == m_Creators.end(), g_UIWarn, boost::shared_ptr<LayoutLayer>(),
                   "screens: no screen class for screen " << screenId);
    // A copy: the creator may register creators itself.
    const LayoutLayerCreator creator = found->second;
    boost::shared_ptr<LayoutLayer> layer = creator(screenId);
    QX_FAIL_COND_V(!layer, g_UIWarn, layer, "screens: screen " << screenId << " could not be built");
    // The layer gets the containers of its whole class, not just that of the screen asked for, so
    // it can move between them without being rebuilt. Asking for 41 adds 46, 47 and 41, in that
    // order.
    for (int k = 0; k < row->addedCount; ++k) {
        // Null when the layout is missing. That does not stop the build: the copy below is skipped
        // and AddLayout is still called with the empty container.
        boost::shared_ptr<LayoutContainer> container = LoadScreenLayout(row->added[k].from);
        // An id shown with another id's layout gets a copy of its own, so
        // that the two screens never share one layout's entities.
        if (container && container->GetLayout() && row->added[k].from != row->added[k].id)
            container = boost::make_shared<LayoutContainer>(container->GetTexturePack(),
                                                            container->GetLayout()->Duplicate(), container->GetX(),
                                                            container->GetY(), container->GetWidth(),
                                                            container->GetHeight(), container->GetColour());
        // Added under the class's own id, not the one the layout came from: the copy of 63's
        // layout goes in as 67, and those of 31's as 32 and 33.
        layer->AddLayout(row->added[k].id, container);
    }
    // Runs after the loop, so the layer already has the containers of all its screens when it sets
    // itself up.
    layer->OnConstruction();
    return layer;
}

}  // namespace ui
}  // namespace zarn
