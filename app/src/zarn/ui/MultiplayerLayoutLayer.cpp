/*
 * Builds the widgets of the mode, join list and lobby layouts, feeds them touch events, and runs
 * their slides and the OK button's state from frame to frame. OnConstruction makes the buttons and
 * rows, InitializeInputCallbacksOnLayouts adds the layout buttons, CreateAnimations registers the
 * entities that move, and InitializeAnimations starts their slides for the current screen and
 * state. UpdateCurrentScreen then settles the OK button once its slide has ended. Much of the code
 * branches on GetCurrentScreen, since one object serves three ids and a layout may be absent.
 * Dialogs are tied to the layer by a counter token, so that a close request reaches one dialog and
 * not its successor.
 */
#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <algorithm>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/MultiplayerButton.h"

namespace zarn {
namespace ui {

using qx::layout::Layout;

const qx::Color MultiplayerLayoutLayer::kFirstRowColour(0, 168, 255, 255);
const qx::Color MultiplayerLayoutLayer::kSecondRowColour(0, 108, 164, 255);

namespace {

const wchar_t* const kHostButtonName = L"BTN_HOST";
const wchar_t* const kJoinButtonName = L"BTN_JOIN";
const wchar_t* const kButtonTextName = L"BTN_TEXT";
const wchar_t* const kNotificationName = L"TEXT_NOTIFICATION";
const wchar_t* const kSelectOpponentName = L"TXT_SELECT_OPPONENT";
const wchar_t* const kOKSubLayoutName = L"UI_BUTTON_OK";
const wchar_t* const kOKButtonName = L"BTN_OK";
const wchar_t* const kOKLineName = L"LINE";
const wchar_t* const kMultiplayerTipKey = L"TUTORIAL_MULTIPLAYER_01";

// The join list's rows: highlight and text numbers run opposite.
struct HostRow {
    const wchar_t* highlight;
    const wchar_t* text;
    bool firstColour;
};
// The numbers of a pair add up to 6: BTN_SELECTED_5 goes with HOST_1, BTN_SELECTED_1 with HOST_5.
// The table order is also the order of m_HostListButtons, so with all rows built HOST_1 has index
// 0. A name paired wrongly would light one row while the text of another turns white.
const HostRow kHostRowTable[MultiplayerLayoutLayer::kHostRows] = {
    {L"BTN_SELECTED_5", L"HOST_1", true},  {L"BTN_SELECTED_4", L"HOST_2", false},
    {L"BTN_SELECTED_3", L"HOST_3", true},  {L"BTN_SELECTED_2", L"HOST_4", false},
    {L"BTN_SELECTED_1", L"HOST_5", true},
};

// The join list's animated groups, each moving as one: background,
// highlight and text, rows 0.05 s apart, the row of "HOST_1" last.
struct ListGroup {
    const wchar_t* names[3];
};
// The position in this table sets the start time. With a base delay of 0.2 s the HOST_5 group
// starts at 0.2 s and the HOST_1 group at 0.4 s.
const ListGroup kListGroups[MultiplayerLayoutLayer::kHostRows] = {
    {{L"BG_BTN_1", L"BTN_SELECTED_1", L"HOST_5"}}, {{L"BG_BTN_2", L"BTN_SELECTED_2", L"HOST_4"}},
    {{L"BG_BTN_3", L"BTN_SELECTED_3", L"HOST_3"}}, {{L"BG_BTN_4", L"BTN_SELECTED_4", L"HOST_2"}},
    {{L"BG_BTN_5", L"BTN_SELECTED_5", L"HOST_1"}},
};
// CreateAnimationsJoinList indexes this array and the two after it from 0 to kHostRows - 1, so all
// three need at least kHostRows names.
const wchar_t* const kListBackgrounds[] = {L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3", L"BG_BTN_4", L"BG_BTN_5"};
const wchar_t* const kListHighlights[] = {L"BTN_SELECTED_1", L"BTN_SELECTED_2", L"BTN_SELECTED_3", L"BTN_SELECTED_4",
                                          L"BTN_SELECTED_5"};
const wchar_t* const kListTexts[] = {L"HOST_1", L"HOST_2", L"HOST_3", L"HOST_4", L"HOST_5"};

// The layout buttons of the screens.
enum class MultiplayerTap { Back, Home, OK, Random, Ready };
enum class MultiplayerSound { Back, Home, Select, Toggle };
struct LayoutButtonRow {
    int32_t screen;
    const wchar_t* subLayout;
    const wchar_t* button;
    MultiplayerTap tap;
    MultiplayerSound sound;
};
// A bar with two buttons takes two rows with the same screen and sub-layout. Rows whose layout or
// sub-layout is absent are skipped, so a layer that lacks one of the layouts can still walk the
// whole table.
const LayoutButtonRow kLayoutButtonTable[] = {
    {38, L"UI_BUTTON_BACK", L"BTN_BACK", MultiplayerTap::Back, MultiplayerSound::Back},
    {39, L"UI_BUTTON_BACK_HOME", L"BTN_BACK", MultiplayerTap::Back, MultiplayerSound::Back},
    {39, L"UI_BUTTON_BACK_HOME", L"BTN_HOME", MultiplayerTap::Home, MultiplayerSound::Home},
    {39, L"UI_BUTTON_OK", L"BTN_OK", MultiplayerTap::OK, MultiplayerSound::Select},
    {40, L"UI_BUTTON_BACK_HOME", L"BTN_BACK", MultiplayerTap::Back, MultiplayerSound::Back},
    {40, L"UI_BUTTON_BACK_HOME", L"BTN_HOME", MultiplayerTap::Home, MultiplayerSound::Home},
    {40, L"UI_BUTTON_MULTIPLAYER", L"BTN_RANDOM", MultiplayerTap::Random, MultiplayerSound::Toggle},
    {40, L"UI_BUTTON_MULTIPLAYER", L"BTN_OK", MultiplayerTap::Ready, MultiplayerSound::Select},
};

const qx::String& MultiplayerSoundName(MultiplayerSound sound)
{
    // Select shares its case with default, so a value outside the enum still returns a valid
    // reference.
    switch (sound) {
    case MultiplayerSound::Back:
        return sound::SoundLoader::GetUISoundBack();
    case MultiplayerSound::Home:
        return sound::SoundLoader::GetUISoundHome();
    case MultiplayerSound::Toggle:
        return sound::SoundLoader::GetUISoundToggle();
    case MultiplayerSound::Select:
    default:
        return sound::SoundLoader::GetUISoundSelect();
    }
}

// Type and flags of a slide for the screen state: in, out, or at rest.
void MultiplayerSlide(int32_t state, TransitionType& type, TransitionFlags& flags)
{
    // These values stay for a screen at rest: no slide and no fade.
    type = kNoSlide;
    flags = 0;
    if (state == kScreenTransitioningIn) {
        type = kSlideInFromLeft;
        flags = kTransitionFadeIn;
    } else if (state == kScreenTransitioningOut) {
        type = kSlideOutToLeft;
        flags = kTransitionFadeOut;
    }
}

}  // namespace

// Life cycle --------------------------------------------------------------------

void MultiplayerLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // The services are captured by value, because the creators are kept by the factory and may run
    // long after the caller's reference has gone.
    for (int32_t id : {kModeScreen, kJoinListScreen, kLobbyScreen})
        factory.RegisterLayoutLayerCreator(id, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<MultiplayerLayoutLayer>(screenId, services);
        });
}

MultiplayerLayoutLayer::MultiplayerLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services)
{
    // Without this service the flow stays null, and OnConstruction then skips the resume of a live
    // session.
    if (m_Services.m_GetMultiplayer)
        m_MultiplayerFlow = m_Services.m_GetMultiplayer();
}

MultiplayerLayoutLayer::~MultiplayerLayoutLayer()
{
    // Last declared first, as the fields would go; the helpers leave the
    // connection manager as they go.
    m_MultiplayerFlow.reset();
    m_LobbyDataHelper.reset();
    m_JoiningHelper.reset();
    m_HostingHelper.reset();
    m_ClientInfoBox.reset();
    m_HostInfoBox.reset();
    m_CarArrowBox.reset();
    m_TrackArrowBox.reset();
    m_SideArrowBox.reset();
    m_HostListButtons.clear();
    m_JoinButton.reset();
    m_HostButton.reset();
}

void MultiplayerLayoutLayer::OnConstruction()
{
    // The presence of a layout, not the current screen, decides what is built, so the widgets of
    // all loaded screens exist before the player moves between them.
    if (GetLayout(kModeScreen))
        OnContructionHostJoin();
    if (GetLayout(kJoinListScreen))
        OnContructionJoinList();
    if (GetLayout(kLobbyScreen))
        OnContructionLobby();
    // Straight onto the lobby with a live session (back from a race).
    if (m_MultiplayerFlow && GetCurrentScreen() == kLobbyScreen) {
        OnSessionConnected();
        // OnSessionConnected runs between the two tests and the flow is a member, so it is tested
        // again before its session data is read.
        if (m_MultiplayerFlow) {
            // The old helper is destroyed before its replacement is made. Assignment alone would
            // build the new one while the old one still existed.
            m_LobbyDataHelper.reset();
            m_LobbyDataHelper = InternalMakeLobbyDataHelper(&m_MultiplayerFlow->m_SessionData);
        }
    }
    LayoutLayer::OnConstruction();
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // No event is posted when the last screen was the main menu (16) or when there is no factory.
    if (factory && factory->GetLastScreen() != kMainMenuScreen)
        factory->PostEvent(TransitionToCareerEvent());
}

void MultiplayerLayoutLayer::OnContructionHostJoin()
{
    const boost::shared_ptr<Layout> layout = GetLayout(kModeScreen);
    if (!layout)
        return;
    const qx::String& select = sound::SoundLoader::GetUISoundSelect();
    if (const boost::shared_ptr<qx::layout::SubLayout> host = layout->GetSubLayout(kHostButtonName)) {
        // The callback holds a plain pointer to the layer and does not keep it alive. A shared
        // pointer here would form a cycle, since the layer holds the button.
        m_HostButton = Button::Create(host, kButtonTextName, boost::bind(&MultiplayerLayoutLayer::OnHostPressed, this),
                                      select);
        // The referenced layout is read after Create, so the caption goes into the layout that the
        // sub-layout refers to by then.
        if (host->referencedLayout())
            host->referencedLayout()->SetMutableText(kButtonTextName, InternalText(L"UI_HOST_GAME"));
    }
    if (const boost::shared_ptr<qx::layout::SubLayout> join = layout->GetSubLayout(kJoinButtonName)) {
        m_JoinButton = Button::Create(join, kButtonTextName, boost::bind(&MultiplayerLayoutLayer::OnJoinPressed, this),
                                      select);
        if (join->referencedLayout())
            join->referencedLayout()->SetMutableText(kButtonTextName, InternalText(L"UI_JOIN_GAME"));
    }
    layout->SetMutableText(kNotificationName, InternalText(L"MULTI_NONE"));
}

void MultiplayerLayoutLayer::OnContructionJoinList()
{
    const boost::shared_ptr<Layout> layout = GetLayout(kJoinListScreen);
    if (!layout)
        return;
    // Starting from an empty list keeps a second call from appending the rows again with higher
    // indexes.
    m_HostListButtons.clear();
    for (const HostRow& row : kHostRowTable) {
        const boost::shared_ptr<qx::layout::SubLayout> highlight = layout->GetSubLayout(row.highlight);
        if (!highlight)
            continue;
        // The index is the position in m_HostListButtons, not in the table. If the highlight of
        // HOST_2 is missing, HOST_3 gets index 1, and OnGameSelected still receives an index that
        // fits the list. When Create returns null nothing is pushed, so the next row takes over
        // the same index.
        const int index = static_cast<int>(m_HostListButtons.size());
        boost::shared_ptr<MultiplayerButton> button =
            MultiplayerButton::Create(highlight, layout->GetTextEntity(row.text),
                                      row.firstColour ? kFirstRowColour : kSecondRowColour,
                                      boost::bind(&MultiplayerLayoutLayer::OnGameSelected, this, index),
                                      sound::SoundLoader::GetUISoundSelect());
        if (button)
            m_HostListButtons.push_back(button);
    }
}

void MultiplayerLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    LayoutLayer::InitializeInputCallbacksOnLayouts();
    // Each bar gets its own copy once, before its first button: a second
    // copy for the bar's next button would drop the first one's binding
    // (the back button of a bar with home).
    std::vector<const qx::layout::SubLayout*> copied;
    for (const LayoutButtonRow& row : kLayoutButtonTable) {
        const boost::shared_ptr<Layout> layout = GetLayout(row.screen);
        const boost::shared_ptr<qx::layout::SubLayout> sub =
            layout ? layout->GetSubLayout(row.subLayout) : boost::shared_ptr<qx::layout::SubLayout>();
        if (!sub)
            continue;
        // The object is compared, not the name: UI_BUTTON_BACK_HOME is used by both 39 and 40. On
        // 39 the BTN_BACK row makes the copy and the BTN_HOME row finds it here and reuses it.
        if (std::find(copied.begin(), copied.end(), sub.get()) == copied.end()) {
            sub->CloneReferencedLayout();
            copied.push_back(sub.get());
        }
        LayoutButton::TapCallback tap;
        switch (row.tap) {
        case MultiplayerTap::Back:
            tap = boost::bind(&MultiplayerLayoutLayer::OnBackPressed, this);
            break;
        case MultiplayerTap::Home:
            tap = boost::bind(&MultiplayerLayoutLayer::OnHomePressed, this);
            break;
        case MultiplayerTap::OK:
            tap = boost::bind(&MultiplayerLayoutLayer::OnOKPressed, this);
            break;
        case MultiplayerTap::Random:
            tap = boost::bind(&MultiplayerLayoutLayer::OnRandomPressed, this);
            break;
        case MultiplayerTap::Ready:
            tap = boost::bind(&MultiplayerLayoutLayer::OnReadyPressed, this);
            break;
        }
        // The referenced layout must be fetched after the copying above. A button made on the
        // earlier layout would be tied to entities the bar no longer uses.
        AddButton(new LayoutButton(sub->referencedLayout(), row.button, tap, MultiplayerSoundName(row.sound), true));
    }
}

// Input ---------------------------------------------------------------------------

bool MultiplayerLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // Touches during a slide never reach the widgets, so no host, join or row callback can start a
    // second move while the screen is still going in or out.
    if (GetCurrentScreenState() != kScreenActive)
        return false;
    switch (GetCurrentScreen()) {
    case kModeScreen:
        // The braced list holds copies of the shared pointers. Both buttons therefore outlive the
        // loop even if a callback resets the fields, and the join button still sees an event the
        // host button has acted on.
        for (const boost::shared_ptr<Button>& button : {m_HostButton, m_JoinButton}) {
            if (button)
                button->OnEvent(event);
        }
        break;
    case kJoinListScreen: {
        // A copy: a row's callback may change the list.
        const orvostl::vector<boost::shared_ptr<MultiplayerButton>> rows = m_HostListButtons;
        for (const boost::shared_ptr<MultiplayerButton>& row : rows)
            row->OnEvent(event);
        break;
    }
    case kLobbyScreen:
        // As on the mode screen, the copies in the list keep the boxes alive while their change
        // callbacks run.
        for (const boost::shared_ptr<ArrowBox>& box : {m_SideArrowBox, m_TrackArrowBox, m_CarArrowBox}) {
            if (box)
                box->OnEvent(event);
        }
        break;
    default:
        break;
    }
    // The result is false on every path, so the caller is not told whether a widget used the
    // event.
    return false;
}

// The three pointer overrides are empty and do not call the base, so its handling of these events
// does not run for this layer. The widgets get their touches through OnLayoutEvent.
void MultiplayerLayoutLayer::OnPointerPress(const qx::Event&) {}

void MultiplayerLayoutLayer::OnPointerMove(const qx::Event&) {}

void MultiplayerLayoutLayer::OnPointerRelease(const qx::Event&) {}

// Animations ----------------------------------------------------------------------

void MultiplayerLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    // The view rectangle is read once, so the entities of all three screens are set up against the
    // same size.
    const qx::BaseRectangle<float> rect = InternalViewRect();
    CreateAnimationsHostJoin(rect);
    CreateAnimationsJoinList(rect);
    CreateAnimationsLobby(rect);
}

void MultiplayerLayoutLayer::CreateAnimationsHostJoin(const qx::BaseRectangle<float>& rect)
{
    const boost::shared_ptr<Layout> layout = GetLayout(kModeScreen);
    if (!layout)
        return;
    for (const wchar_t* name : {kHostButtonName, kJoinButtonName, kNotificationName})
        CreateAnimatedEntity(layout->GetEntity(name), rect, kModeScreen);
    for (const wchar_t* name : {L"BG_BTN_1", L"BG_BTN_2"}) {
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(name)) {
            // The copy comes before the registration, so that what the animation changes in one
            // background does not show in another that refers to the same layout.
            sub->CloneReferencedLayout();
            CreateAnimatedEntity(sub, rect, kModeScreen);
        }
    }
}

void MultiplayerLayoutLayer::CreateAnimationsJoinList(const qx::BaseRectangle<float>& rect)
{
    const boost::shared_ptr<Layout> layout = GetLayout(kJoinListScreen);
    if (!layout)
        return;
    AddBottomRightPageButton(kOKSubLayoutName, kOKButtonName, rect, kJoinListScreen);
    CreateAnimatedEntity(layout->GetEntity(kSelectOpponentName), rect, kJoinListScreen);
    // Only the backgrounds are copied here. MultiplayerButton::Create already gives each highlight
    // its own layout and ties the button to the entities in it; another copy would leave the
    // button working on entities that are no longer drawn.
    for (const wchar_t* name : kListBackgrounds) {
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(name))
            sub->CloneReferencedLayout();
    }
    // Registration goes by kind, first all backgrounds, then all highlights, then all texts,
    // unlike the slides, which go row by row through kListGroups.
    for (const wchar_t* const* names : {kListBackgrounds, kListHighlights, kListTexts}) {
        for (int k = 0; k < kHostRows; ++k)
            CreateAnimatedEntity(layout->GetEntity(names[k]), rect, kJoinListScreen);
    }
}

void MultiplayerLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const ScreenState state = static_cast<ScreenState>(GetCurrentScreenState());
    switch (GetCurrentScreen()) {
    case kModeScreen:
        // The common entities are started first with the screen's delay; the screen's own entities
        // follow and take their start from GetCommonDelay.
        InitializeCommonAnimations(true, state, kModeCommonDelay);
        InitAnimationsHostJoin();
        break;
    case kJoinListScreen:
        InitializeCommonAnimations(true, state, kListCommonDelay);
        InitAnimationsJoinList();
        break;
    case kLobbyScreen:
        InitializeCommonAnimations(true, state, kListCommonDelay);
        InitAnimationsLobby();
        break;
    default:
        break;
    }
}

void MultiplayerLayoutLayer::InitAnimationsHostJoin()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    const int32_t state = GetCurrentScreenState();
    TransitionType type;
    TransitionFlags flags;
    MultiplayerSlide(state, type, flags);
    const float base = GetCommonDelay();
    // A button and its background get the same delay so that they move as one. With a base of 0.05
    // s the host pair starts at 0.05 s and the join pair at 0.1 s.
    AnimateEntity(layout->GetEntity(kHostButtonName), type, flags, base, 0.0f);
    AnimateEntity(layout->GetEntity(L"BG_BTN_1"), type, flags, base, 0.0f);
    AnimateEntity(layout->GetEntity(kJoinButtonName), type, flags, base + kRowStepDelay, 0.0f);
    AnimateEntity(layout->GetEntity(L"BG_BTN_2"), type, flags, base + kRowStepDelay, 0.0f);
    // The notification does not slide; it only fades. The 0.1 s wait applies on the way in, while
    // on the way out the fade starts at once.
    AnimateEntity(layout->GetEntity(kNotificationName), kNoSlide, flags,
                  state == kScreenTransitioningIn ? kHeadingDelayIn : 0.0f, 0.0f);
}

void MultiplayerLayoutLayer::InitAnimationsJoinList()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (layout) {
        const int32_t state = GetCurrentScreenState();
        TransitionType type;
        TransitionFlags flags;
        MultiplayerSlide(state, type, flags);
        const float base = GetCommonDelay();
        AnimateEntity(layout->GetEntity(kSelectOpponentName), kNoSlide, flags,
                      state == kScreenTransitioningIn ? kHeadingDelayIn : 0.0f, 0.0f);
        for (int k = 0; k < kHostRows; ++k) {
            // The three parts of a row share one delay, base + 0.05 s times k: k = 0 starts at the
            // base and k = 4 starts 0.2 s later. Different delays within a group would pull the
            // text away from its background.
            for (const wchar_t* name : kListGroups[k].names)
                AnimateEntity(layout->GetEntity(name), type, flags, base + kRowStepDelay * static_cast<float>(k),
                              0.0f);
        }
    }
    // This runs even without a layout, so the button's state still follows the transition. The
    // list comes in with the button hidden, since no game is selected yet.
    TransitionOKButton(false);
}

void MultiplayerLayoutLayer::ResetTextScrolling()
{
    // The lobby branch needs both info boxes; with one missing neither is reset. The mode screen
    // has nothing to restart.
    if (GetCurrentScreen() == kJoinListScreen) {
        for (const boost::shared_ptr<MultiplayerButton>& row : m_HostListButtons)
            row->ResetTextScroll();
    } else if (GetCurrentScreen() == kLobbyScreen && m_HostInfoBox && m_ClientInfoBox) {
        m_HostInfoBox->ResetTextScroll();
        m_ClientInfoBox->ResetTextScroll();
    }
}

// Transitions and frame -------------------------------------------------------------

void MultiplayerLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    switch (GetCurrentScreen()) {
    case kModeScreen:
        UpdateTitle(L"MULTI_TITLE");
        SetConnectionTypeString();
        m_BackScreen = kMainMenuScreen;
        break;
    case kJoinListScreen:
        UpdateTitle(L"MULTI_JOIN");
        // An id of 0 counts as no previous screen, and back then leads to 38.
        m_BackScreen = GetPreviousScreen() != 0 ? GetPreviousScreen() : kModeScreen;
        if (m_JoiningHelper)
            m_JoiningHelper->UpdateStrings();
        // The selection from an earlier visit is dropped here. The index is checked against the
        // list because fewer than five rows may have been built, and -1 stands for no selection.
        if (m_SelectedHostIndex != -1) {
            if (m_SelectedHostIndex < static_cast<int>(m_HostListButtons.size()))
                m_HostListButtons[m_SelectedHostIndex]->SetSelected(false);
            m_SelectedHostIndex = -1;
            HideOKButton();
        }
        break;
    case kLobbyScreen:
        // The hosting helper lives from the tap on host until the session connects or the player
        // leaves, so its presence picks the title for a host still waiting.
        UpdateTitle(m_HostingHelper ? L"MULTI_HOST" : L"MULTI_LOBBY");
        m_BackScreen = kModeScreen;
        InternalEnterLobby();
        break;
    default:
        break;
    }
    // This comes last, so that texts set by the steps above scroll from their beginning.
    ResetTextScrolling();
}

void MultiplayerLayoutLayer::OnFinishedTransitionIn()
{
    LayoutLayer::OnFinishedTransitionIn();
    // The tip waits for the end of the slide in. Whether it is due is left to the service, and its
    // result is not needed here.
    if (GetCurrentScreen() == kModeScreen && m_Services.m_QueueTip)
        m_Services.m_QueueTip(kMultiplayerTipKey);
}

void MultiplayerLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
}

void MultiplayerLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

void MultiplayerLayoutLayer::ReturnFromDialog()
{
    // Clearing the flag is enough to end a request. The stored token keeps its number but is only
    // looked at while the flag is set.
    m_CloseDialogRequested = false;
    LayoutLayer::ReturnFromDialog();
}

void MultiplayerLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    LayoutLayer::UpdateCurrentScreen(step);
    if (GetCurrentScreen() == kModeScreen)
        SetConnectionTypeString();
    // The OK state settles only on an active screen. A state set by TransitionOKButton during a
    // transition waits for the first active frame with no animation running.
    if (GetCurrentScreenState() == kScreenActive)
        UpdateOKButton();
}

// The OK button --------------------------------------------------------------------------

boost::shared_ptr<qx::layout::Entity> MultiplayerLayoutLayer::InternalOKEntity() const
{
    // The lookup goes through the layout and not through a named bar, because BTN_OK belongs to
    // UI_BUTTON_OK on 39 and to UI_BUTTON_MULTIPLAYER on 40.
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    return layout ? layout->GetEntity(kOKButtonName) : boost::shared_ptr<qx::layout::Entity>();
}

boost::shared_ptr<qx::layout::Entity> MultiplayerLayoutLayer::InternalOKLine() const
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> bar =
        layout ? layout->GetSubLayout(kOKSubLayoutName) : boost::shared_ptr<qx::layout::SubLayout>();
    // A missing bar gives a null line. Callers test the button and the line separately, so the
    // button still works on a layout that has no line.
    if (!bar || !bar->referencedLayout())
        return boost::shared_ptr<qx::layout::Entity>();
    return bar->referencedLayout()->GetEntity(kOKLineName);
}

void MultiplayerLayoutLayer::InternalSetOKVisible(bool visible)
{
    for (const boost::shared_ptr<qx::layout::Entity>& entity : {InternalOKEntity(), InternalOKLine()}) {
        if (entity)
            entity->visible = visible;
    }
}

void MultiplayerLayoutLayer::InternalSetOKTakesTaps(bool takes)
{
    if (const boost::shared_ptr<LayoutButton> button = GetLayoutButton(InternalOKEntity()))
        button->enabled = takes;
}

void MultiplayerLayoutLayer::TransitionOKButton(bool show)
{
    // A wish left over from before the transition is dropped, so that it cannot slide the button
    // on the new screen.
    m_OKButtonPending = kOKNoChange;
    const int32_t state = GetCurrentScreenState();
    if (state == kScreenTransitioningOut && m_OKButtonState == kOKShown)
        m_OKButtonState = kOKHiding;
    if (state == kScreenTransitioningIn) {
        m_OKButtonState = show ? kOKShowing : kOKHidden;
        InternalSetOKVisible(show);
    }
    // Taps are off whatever the state; UpdateOKButton turns them on again when the button reaches
    // shown.
    InternalSetOKTakesTaps(false);
}

void MultiplayerLayoutLayer::ShowOKButton()
{
    if (m_OKButtonState == kOKHidden) {
        for (const boost::shared_ptr<qx::layout::Entity>& entity : {InternalOKEntity(), InternalOKLine()}) {
            if (!entity)
                continue;
            // UpdateOKButton made the entity invisible when it last went to hidden, so it must be
            // visible again before the slide, or nothing would be seen moving. Taps stay off until
            // the slide has ended.
            entity->visible = true;
            AnimateEntity(entity, kSlideInFromRight, kTransitionFadeIn, 0.0f, 0.0f);
        }
        m_OKButtonState = kOKShowing;
        m_OKButtonPending = kOKNoChange;
    } else if (m_OKButtonState != kOKShowing) {
        m_OKButtonPending = kOKShowing;
    }
}

void MultiplayerLayoutLayer::HideOKButton()
{
    if (m_OKButtonState == kOKShown) {
        for (const boost::shared_ptr<qx::layout::Entity>& entity : {InternalOKEntity(), InternalOKLine()}) {
            if (entity)
                AnimateEntity(entity, kSlideOutToRight, kTransitionFadeOut, 0.0f, 0.0f);
        }
        m_OKButtonPending = kOKNoChange;
        m_OKButtonState = kOKHiding;
        // Taps stop at once, while the entity stays visible for the slide out; UpdateOKButton
        // hides it when the slide is over.
        InternalSetOKTakesTaps(false);
    } else if (m_OKButtonState != kOKHiding) {
        // This is also reached when the button is already hidden. The wish then has no effect,
        // since UpdateOKButton does not act on hidden and the next ShowOKButton from there clears
        // it.
        m_OKButtonPending = kOKHiding;
    }
}

void MultiplayerLayoutLayer::UpdateOKButton()
{
    if (GetCurrentScreen() == kModeScreen) {
        // The field starts as shown, so this also corrects the initial value when the layer opens
        // on the mode screen.
        m_OKButtonState = kOKHidden;
        return;
    }
    // Hidden and shown are resting states and need no work. The other two wait until IsAnimating
    // reports that nothing is moving.
    if ((m_OKButtonState != kOKShowing && m_OKButtonState != kOKHiding) || IsAnimating())
        return;
    m_OKButtonState = m_OKButtonState == kOKShowing ? kOKShown : kOKHidden;
    const bool shown = m_OKButtonState == kOKShown;
    InternalSetOKVisible(shown);
    InternalSetOKTakesTaps(shown);
    // The wish is read after the state has settled, because ShowOKButton and HideOKButton act on
    // the resting state. For example, a show asked for during state 4 leaves pending at 2; the
    // slide ends, the state becomes 1, and ShowOKButton moves it to 2 and clears the wish.
    const int32_t pending = m_OKButtonPending;
    if (pending == kOKShowing)
        ShowOKButton();
    else if (pending == kOKHiding)
        HideOKButton();
}

// Dialogs ------------------------------------------------------------------------------------

void MultiplayerLayoutLayer::OnDismissDialog() {}

bool MultiplayerLayoutLayer::OnUpdateDialog() const
{
    return OnUpdateDialog(m_LastDialogToken);
}

bool MultiplayerLayoutLayer::OnUpdateDialog(uint32_t token) const
{
    // Both tokens start at 0, so without the test against 0 a request made before any dialog was
    // opened would match a token that names no dialog.
    return m_CloseDialogRequested && token != 0 && token == m_CloseDialogToken;
}

boost::shared_ptr<DialogOptions> MultiplayerLayoutLayer::MakeDialog(const qx::String& text)
{
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(text, false);
    // The counter is raised before use, so the first dialog gets 1 and 0 stays free to mean none.
    const uint32_t token = ++m_LastDialogToken;
    // The dialog may outlive this screen by a frame: it asks through a weak
    // reference.
    const boost::weak_ptr<LayoutLayer> self = weak_from_this();
    // The token is captured by value, so later dialogs do not change it. Once the screen is gone
    // the lock gives null, the cast passes the null on, and the callback returns false. While it
    // lives, the locked pointer keeps it alive for the length of the call.
    options->updateCallback = [self, token](const qx::Timestep&) {
        const boost::shared_ptr<LayoutLayer> screen = self.lock();
        const MultiplayerLayoutLayer* layer = dynamic_cast<const MultiplayerLayoutLayer*>(screen.get());
        return layer && layer->OnUpdateDialog(token);
    };
    return options;
}

void MultiplayerLayoutLayer::RequestDialogClose()
{
    m_CloseDialogRequested = true;
    // The token is stored now and not compared later with the newest one. If dialog 1 is open, the
    // request stores 1; a message opened next gets token 2, so 1 is told to close and 2 is not.
    m_CloseDialogToken = m_LastDialogToken;
}

// Shared helpers ------------------------------------------------------------------------------

qx::String MultiplayerLayoutLayer::InternalText(const qx::String& id) const
{
    if (m_Services.m_GetText)
        return m_Services.m_GetText(id);
    // Without the service the text manager is asked, and without a text manager the result is an
    // empty string.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

::multiplayer::ConnectionManager& MultiplayerLayoutLayer::InternalManager() const
{
    // The reference does not extend the manager's life. Code that has to hold on to it takes
    // InternalSharedManager, which chooses between the same two sources.
    return m_Services.m_Manager ? *m_Services.m_Manager : ::multiplayer::ConnectionManager::GetConnectionManager();
}

boost::shared_ptr<::multiplayer::ConnectionManager> MultiplayerLayoutLayer::InternalSharedManager() const
{
    return m_Services.m_Manager ? m_Services.m_Manager : ::multiplayer::ConnectionManager::GetSharedConnectionManager();
}

qx::BaseRectangle<float> MultiplayerLayoutLayer::InternalViewRect() const
{
    return m_Services.m_GetViewRect ? m_Services.m_GetViewRect() : GetFullViewRect();
}

}  // namespace ui
}  // namespace zarn
