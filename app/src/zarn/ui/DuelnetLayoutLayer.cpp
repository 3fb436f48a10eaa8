/*
 * Runs the login, persona, friend search, list and race result screens on top of one query
 * machine. Transitions fill a screen, either from a result already held or by a new query, and
 * guarded button handlers act only while the screen is active with no change waiting. Typed text
 * is kept both here and in the machine, so the two are written together. A dialog or change asked
 * for through SetTransitionPending is parked and carried out by the next UpdateCurrentScreen. The
 * platform views the layer pushes are listed, so that leaving takes down those and no others.
 */
#include "zarn/ui/DuelnetLayoutLayer.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "general/views/IViewWebView.h"
#include "qx/EngineEvents.h"
#include "qx/ITextInputView.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextInputEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

const wchar_t kTabs[] = L"UI_BUTTON_DUELNET";
const wchar_t kListTemplate[] = L"UI_LIST_BUTTON_1";
const wchar_t kListClip[] = L"LIST_CLIP";
// The lists scroll vertically.
constexpr uint8_t kListVertical = 2;
const wchar_t kRefreshIcon[] = L"ICON_REFRESH";
const wchar_t kWelcomeTip[] = L"UI_DUELNET_WELCOME_1";
const wchar_t kRewardTip[] = L"UI_DUELNET_REWARD";
const wchar_t kBackToMenuSound[] = L"ui/unique/back_to_menu";
// One turn of the refresh icon, clockwise on the screen.
constexpr float kFullTurn = -6.28318530718f;

// The tab bar's buttons, their icons and the screens they select.
struct Tab {
    const wchar_t* button;
    const wchar_t* icon;
    int32_t screen;
};
const Tab kTabButtons[] = {
    {L"BTN_DUELNET_RECOMMENDS", L"ICON_DUELNET_RECOMMENDS", DuelnetLayoutLayer::kRecommendsScreen},
    {L"BTN_DUELNET_FRIENDS", L"ICON_DUELNET_FRIENDS", DuelnetLayoutLayer::kFriendsScreen},
    {L"BTN_DUELNET_TIMEBOARDS", L"ICON_DUELNET_TIMEBOARDS", DuelnetLayoutLayer::kTimeboardScreen},
};

bool IsTabbedScreen(int id)
{
    return id == DuelnetLayoutLayer::kRecommendsScreen || id == DuelnetLayoutLayer::kTimeboardScreen ||
           id == DuelnetLayoutLayer::kFriendsScreen;
}

// The results screen has a list like the tabbed ones but no tab bar, hence two separate tests.
bool IsListScreen(int id)
{
    return IsTabbedScreen(id) || id == DuelnetLayoutLayer::kResultsScreen;
}

void Unfocus(const boost::shared_ptr<qx::ITextInputView>& field)
{
    if (field)
        field->Unfocus();
}

}  // namespace

void DuelnetLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // Both ends of the range are included. Each creator holds its own copy of the services, so the
    // caller's object need not outlive the registration.
    for (int id = kFirstDuelnetScreen; id <= kLastDuelnetScreen; ++id)
        factory.RegisterLayoutLayerCreator(id, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<DuelnetLayoutLayer>(screenId, services);
        });
}

qx::String DuelnetLayoutLayer::LookUpText(const wchar_t* id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    // Without a text manager the id itself is shown. With one, its answer is passed on as it is,
    // even when empty, unlike LookUpDuelnetText, which then falls back to the id.
    return texts ? texts->GetString(qx::String(id)) : qx::String(id);
}

DuelnetLayoutLayer::DuelnetLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services)
{
    // Made in the constructor because the methods below use the machine without a null test.
    InternalMakeQueryMachine();
}

DuelnetLayoutLayer::~DuelnetLayoutLayer()
{
    // Whatever is still shown goes before the fields themselves.
    PopAllOwnViews();
    InternalUnbind();
}

// Query results --------------------------------------------------------------

DuelnetLayoutLayer::DuelnetQueryResultState DuelnetLayoutLayer::GetQueryResult(DuelnetQueryState state) const
{
    // The results, the query state and the target screen are held by the machine alone; these
    // accessors keep no copy that could fall behind.
    return m_Machine->GetQueryResult(state);
}

void DuelnetLayoutLayer::SetQueryResult(DuelnetQueryState state, DuelnetQueryResultState result)
{
    m_Machine->SetQueryResult(state, result);
}

void DuelnetLayoutLayer::ResetQueryResults()
{
    m_Machine->ResetAllQueryResults();
}

DuelnetLayoutLayer::DuelnetQueryState DuelnetLayoutLayer::GetQueryState() const
{
    return m_Machine->GetQueryState();
}

int DuelnetLayoutLayer::GetQueryTargetScreen() const
{
    return m_Machine->GetTargetScreen();
}

void DuelnetLayoutLayer::SetQueryTargetScreen(int screenId)
{
    m_Machine->SetTargetScreen(screenId);
}

// A null dialog is valid and means that only a screen change is waiting. Until the next update the
// pending flag also makes InternalMayHandle refuse taps. A second call before then replaces the
// first dialog.
void DuelnetLayoutLayer::SetTransitionPending(const boost::shared_ptr<DialogOptions>& dialog)
{
    m_QueryDialog = dialog;
    m_TransitionPending = true;
}

// While the flag is set, Back and the three tab buttons are refused and the refresh icon turns.
void DuelnetLayoutLayer::SetTimeboardQueryRunning(bool running)
{
    m_TimeboardQueryRunning = running;
    if (running)
        return;
    // The icon stands upright again.
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout())
        if (const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
            if (const boost::shared_ptr<AnimatedEntity> icon =
                    container->GetAnimatedEntity(layout->GetEntity(kRefreshIcon)))
                icon->SetAngle(0.0f);
}

void DuelnetLayoutLayer::ClearPassword()
{
    // Overwritten, not only emptied; the machine's copy too.
    std::fill(m_Password.begin(), m_Password.end(), L'\0');
    // Must follow the overwriting: once the string is empty its range is empty too, and the fill
    // would touch nothing.
    m_Password.clear();
    m_Machine->ClearPassword();
    InternalSetFieldText(m_PasswordInput, qx::String());
}

bool DuelnetLayoutLayer::InternalIsLoggedIn() const
{
    return AskService(m_Services.m_IsLoggedIn);
}

// Views ---------------------------------------------------------------------

bool DuelnetLayoutLayer::PushOwnView(const boost::shared_ptr<qx::IView>& view)
{
    if (!view)
        return false;
    // A view already on the list counts as pushed, so calling twice does not stack it twice and
    // one pop is enough.
    for (const boost::shared_ptr<qx::IView>& pushed : m_PushedViews)
        if (pushed == view)
            return true;
    // Listed only after the platform has accepted it, so a refused view is never popped later.
    if (!qx::Platform::GetPlatform().PushView(view))
        return false;
    m_PushedViews.push_back(view);
    return true;
}

// The answer says whether the view was on this layer's list, not whether the platform still had
// it.
bool DuelnetLayoutLayer::PopOwnView(const boost::shared_ptr<qx::IView>& view)
{
    for (size_t k = 0; k < m_PushedViews.size(); ++k) {
        if (m_PushedViews[k] != view)
            continue;
        // Taken off the list before the platform is called, so anything that comes back into this
        // layer during the pop no longer finds it there.
        m_PushedViews.erase(m_PushedViews.begin() + static_cast<std::ptrdiff_t>(k));
        // Gone already (a page closed by its own done button) is no fault.
        qx::Platform::GetPlatform().PopView(view);
        return true;
    }
    return false;
}

void DuelnetLayoutLayer::PopAllOwnViews()
{
    // Top first, each by identity.
    while (!m_PushedViews.empty()) {
        // A copy, since the list's own reference goes with pop_back and the view must last until
        // the platform has let it go. Reading the back anew in each round also holds if the list
        // changes during a pop.
        const boost::shared_ptr<qx::IView> view = m_PushedViews.back();
        m_PushedViews.pop_back();
        qx::Platform::GetPlatform().PopView(view);
    }
}

void DuelnetLayoutLayer::InternalSetFieldText(const boost::shared_ptr<qx::ITextInputView>& field,
                                              const qx::String& text)
{
    if (field)
        field->SetText(text);
}

void DuelnetLayoutLayer::InternalShowFields(bool login)
{
    // The password field goes on above the email field, and OnTransitionOut takes them down in the
    // reverse order. Without login the current screen chooses its one field; a screen that has
    // none pushes nothing.
    if (login) {
        PushOwnView(m_EmailInput);
        PushOwnView(m_PasswordInput);
    } else if (GetCurrentScreen() == kCreatePersonaScreen) {
        PushOwnView(m_PersonaNameInput);
    } else if (GetCurrentScreen() == kAddFriendScreen) {
        PushOwnView(m_SearchNameInput);
    }
}

// Handlers' guard -----------------------------------------------------------

bool DuelnetLayoutLayer::InternalMayHandle() const
{
    // All four must hold. After a handler has parked a dialog, for example, a second tap is
    // refused until the update has opened it.
    return m_HandlersBound && GetCurrentScreenState() == kScreenActive &&
           GetPendingTransition() == kNoScreenTransition && !m_TransitionPending;
}

boost::function<bool()> DuelnetLayoutLayer::InternalGuard(bool (DuelnetLayoutLayer::*handler)())
{
    // The guard is asked at each tap, not when the handler is bound. The lambda holds a bare this,
    // which is why InternalUnbind has to strip the buttons before the layer goes.
    return [this, handler]() -> bool { return InternalMayHandle() && (this->*handler)(); };
}

void DuelnetLayoutLayer::InternalUnbind()
{
    // Cleared first, so that a wrapped handler still held elsewhere refuses as well.
    m_HandlersBound = false;
    for (const boost::shared_ptr<Button>& button : {m_LoginButton, m_RegisterButton, m_ForgotPasswordButton})
        if (button)
            button->SetCallback(boost::function<void()>());
    for (const boost::shared_ptr<LayoutButton>& button : GetButtons())
        button->Reset();
}

// Transitions ---------------------------------------------------------------

void DuelnetLayoutLayer::OnTransitionIn()
{
    // The list belongs to the screen being left. Dropped before anything else, it cannot receive
    // updates or events meant for the new one.
    m_List.reset();
    LayoutLayer::OnTransitionIn();
    const int id = GetCurrentScreen();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    switch (id) {
    case kLoginScreen:
        UpdateTitle(L"UI_LOGIN");
        break;
    case kCreatePersonaScreen:
        UpdateTitle(L"UI_CREATE_ORVOID");
        if (layout)
            layout->SetMutableText(L"LEGAL_TEXT", LookUpText(L"UI_CREATE_ORVOID_TEXT"));
        break;
    case kAddFriendScreen:
        UpdateTitle(L"UI_ADD_FRIEND");
        if (layout)
            layout->SetMutableText(L"LEGAL_TEXT", LookUpText(L"UI_ADD_FRIENDS_EXPLANATION"));
        break;
    case kRecommendsScreen:
        UpdateTitle(L"UI_RECOMMENDS");
        // Any result but ResultNone is shown without asking again, so going to another tab and
        // back costs no query. Pressing the tab of the screen already shown resets the result,
        // which leads to the query branch. Without a login a held result is not used.
        if (InternalIsLoggedIn() && GetQueryResult(QueryRecommends) != ResultNone)
            ShowRecommends();
        else
            GenerateQuery(kRecommendsScreen, true);
        break;
    case kFriendsScreen:
        UpdateTitle(L"UI_FRIENDS");
        if (InternalIsLoggedIn() && GetQueryResult(QueryListFriends) != ResultNone)
            ShowFriends();
        else
            GenerateQuery(kFriendsScreen, true);
        break;
    case kTimeboardScreen:
    case kResultsScreen:
        UpdateTitle(L"UI_TIME_BOARD");
        if (id == kResultsScreen)
            InternalEnterResults();
        // The same choice as on the other lists, shared by the time board and the race results;
        // the id passed on tells the two apart.
        if (InternalIsLoggedIn() && GetQueryResult(QueryTimeboard) != ResultNone) {
            ShowTimeboard(id);
            if (layout)
                layout->SetEntityVisible(kListTemplate, false);
        } else {
            RequestTimeboard(id);
        }
        break;
    default:
        break;
    }
    if (IsTabbedScreen(id))
        UpdateTabs(id);
}

void DuelnetLayoutLayer::OnFinishedTransitionIn()
{
    LayoutLayer::OnFinishedTransitionIn();
    const int id = GetCurrentScreen();
    if (id == kLoginScreen) {
        // The fields show what the members hold: both empty, also when the
        // welcome tip puts them off.
        m_Email.clear();
        m_Machine->SetEmail(qx::String());
        ClearPassword();
        InternalSetFieldText(m_EmailInput, qx::String());
        InternalSetFieldText(m_PasswordInput, qx::String());
        // When the tip is queued the fields wait, and UpdateCurrentScreen pushes them in the first
        // frame that finds the login screen active. Without the service, or when it answers false,
        // they appear at once.
        if (m_Services.m_QueueTip && m_Services.m_QueueTip(kWelcomeTip))
            m_TextInputsPending = true;
        else
            InternalShowFields(true);
    } else if (id == kAddFriendScreen) {
        // Emptied before it is pushed, so the name searched for last time does not show up again.
        InternalSetFieldText(m_SearchNameInput, qx::String());
        InternalShowFields(false);
        m_SearchName.clear();
        m_Machine->SetSearchName(qx::String());
    } else if (id == kCreatePersonaScreen) {
        InternalSetFieldText(m_PersonaNameInput, qx::String());
        InternalShowFields(false);
        m_PersonaName.clear();
        m_Machine->SetPersonaName(qx::String());
    }
    // The bonus granted by the last login shows its tip here.
    if (m_Machine->IsRewardJustAwarded()) {
        // The flag moves from the machine to this layer, so one award gives one tip. It waits here
        // when the login leads to a screen without a list, such as persona creation, and is used
        // up on the first list screen.
        m_RewardJustAwarded = true;
        m_Machine->ClearRewardJustAwarded();
    }
    if (IsListScreen(id) && m_RewardJustAwarded) {
        if (m_Services.m_QueueTip)
            m_Services.m_QueueTip(kRewardTip);
        m_RewardJustAwarded = false;
    }
}

void DuelnetLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
    switch (GetCurrentScreen()) {
    // The pending flag is dropped too; otherwise the update could still push the fields while the
    // login screen is on its way out.
    case kLoginScreen:
        // Only the two login fields, whatever lies above them; the typed
        // password goes with them.
        m_TextInputsPending = false;
        PopOwnView(m_PasswordInput);
        PopOwnView(m_EmailInput);
        ClearPassword();
        break;
    case kCreatePersonaScreen:
        PopOwnView(m_PersonaNameInput);
        break;
    case kAddFriendScreen:
        PopOwnView(m_SearchNameInput);
        break;
    default:
        break;
    }
}

void DuelnetLayoutLayer::OnRemovedTransition()
{
    PopAllOwnViews();
    InternalUnbind();
    // ReturnToMenu only notes the restart. It is carried out here, when the views are down and the
    // handlers unbound.
    if (m_RestartChosen)
        RestartRace();
}

// Frame ---------------------------------------------------------------------

void DuelnetLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    // The machine counts in seconds: a step of 16 ms is passed as 0.016. It runs first, so a
    // change parked during its update is carried out further down in the same frame.
    m_Machine->Update(static_cast<float>(step.GetMilliseconds()) * 0.001f);
    UpdateTimeboardQuery();
    if (m_TransitionPending) {
        // Cleared before acting, so a change parked while this one is carried out stays set for
        // the next frame instead of being wiped.
        m_TransitionPending = false;
        if (m_QueryDialog) {
            // Moved to a local for the same reason: the member is free again if the transition
            // sets a new dialog.
            const boost::shared_ptr<DialogOptions> dialog = m_QueryDialog;
            m_QueryDialog.reset();
            LayoutLayer::TransitionToDialog(dialog);
        }
        // The change asked for is carried out at once.
        if (GetPendingTransition() != kNoScreenTransition) {
            SetCurrentScreenState(kScreenOff);
            ScreenTransition();
        }
    }
    // Read only now, since the transition above may have changed the screen; the rest of the frame
    // then serves the new one.
    const int id = GetCurrentScreen();
    if (id == kLoginScreen) {
        if (m_WebView && m_WebView->DidFailToLoad()) {
            // Popped before the reset, because the list is searched by this pointer.
            PopOwnView(m_WebView);
            m_WebView.reset();
        }
        if (GetCurrentScreenState() == kScreenActive && m_TextInputsPending) {
            m_TextInputsPending = false;
            InternalShowFields(true);
        }
    }
    if (IsListScreen(id)) {
        if (m_List)
            m_List->OnUpdate(step);
        if ((id == kTimeboardScreen || id == kResultsScreen) && GetCurrentScreenState() == kScreenActive &&
            m_TimeboardQueryRunning)
            InternalRefreshSpin(step);
    }
    // On the way out the bar already marks the tab being opened: going from recommends to friends,
    // the friends tab is lit during the fade.
    if (IsTabbedScreen(id))
        UpdateTabs(GetCurrentScreenState() == kScreenTransitioningOut ? GetTargetScreen() : id);
    // A friends change asked for while a query ran.
    InternalRunQueuedFriendsChange();
    // The base steps last, so the state tests above see the state from before this frame's step.
    LayoutLayer::UpdateCurrentScreen(step);
}

void DuelnetLayoutLayer::InternalRefreshSpin(const qx::Timestep& step)
{
    Interpolator<float>& spin = m_RefreshIconSpin;
    // A finished turn starts over from 0. This also catches a spin whose duration is still 0,
    // which would otherwise end up as the divisor below.
    if (spin.elapsed >= spin.duration) {
        spin.from = 0.0f;
        spin.to = kFullTurn;
        spin.elapsed = 0;
        spin.duration = kRefreshTurnMilliseconds;
        spin.type = kLinear;
    }
    // Held at the end of the turn: a long frame stops at the full turn and the excess is dropped.
    spin.elapsed = std::min(spin.duration, spin.elapsed + static_cast<int>(step.GetMilliseconds()));
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    if (!layout || !container)
        return;
    // The angle grows in proportion to the time: a quarter of the way through the turn it is about
    // -1.57 radians.
    if (const boost::shared_ptr<AnimatedEntity> icon = container->GetAnimatedEntity(layout->GetEntity(kRefreshIcon)))
        icon->SetAngle(spin.from + (spin.to - spin.from) * static_cast<float>(spin.elapsed) /
                                       static_cast<float>(spin.duration));
}

// Input ---------------------------------------------------------------------

bool DuelnetLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    const int32_t eventId = event.GetEventId();
    // Tested before the state, as the removal has to be handled during a fade too. Every path of
    // this method returns false, so unlike a dialog this layer leaves events to others.
    if (eventId == qx::kLayerRemoveEventId) {
        // Off the stack: its views go with it and nothing bound runs again.
        PopAllOwnViews();
        InternalUnbind();
        return false;
    }
    if (GetCurrentScreenState() != kScreenActive)
        return false;
    const int id = GetCurrentScreen();
    if (id == kLoginScreen) {
        for (const boost::shared_ptr<Button>& button : {m_LoginButton, m_RegisterButton, m_ForgotPasswordButton})
            if (button)
                button->OnEvent(event);
    } else if (IsListScreen(id)) {
        if (m_List)
            m_List->OnEvent(event);
        if (id == kTimeboardScreen)
            for (const boost::shared_ptr<ArrowBox>& box : {m_CareerSelector, m_TierSelector, m_EventSelector})
                if (box)
                    box->OnEvent(event);
    }
    // Text is taken over only while the screen is active, as the state test above has already
    // turned other cases away.
    if (eventId == qx::kTextInputEventId)
        if (const qx::TextInputEvent* text = dynamic_cast<const qx::TextInputEvent*>(&event))
            OnTextEntryInputEvent(*text);
    return false;
}

bool DuelnetLayoutLayer::OnTextEntryInputEvent(const qx::TextInputEvent& event)
{
    const qx::ITextInputView* source = event.GetSource();
    if (!source)
        return true;
    // The source is matched by address. Text from a field that is not one of these four changes
    // nothing, though the answer is still true.
    if (source == m_EmailInput.get()) {
        m_Email = event.GetText();
        m_Machine->SetEmail(m_Email);
    } else if (source == m_PasswordInput.get()) {
        // The old text overwritten (the field keeps what it shows).
        std::fill(m_Password.begin(), m_Password.end(), L'\0');
        m_Password = event.GetText();
        m_Machine->SetPassword(m_Password);
    } else if (source == m_PersonaNameInput.get()) {
        m_PersonaName = event.GetText();
        m_Machine->SetPersonaName(m_PersonaName);
    } else if (source == m_SearchNameInput.get()) {
        m_SearchName = event.GetText();
        m_Machine->SetSearchName(m_SearchName);
    }
    return true;
}

// A press that reaches the layer takes the focus from the current screen's fields; a field not
// made yet is skipped by Unfocus.
void DuelnetLayoutLayer::OnPointerPress(const qx::Event&)
{
    switch (GetCurrentScreen()) {
    case kLoginScreen:
        Unfocus(m_EmailInput);
        Unfocus(m_PasswordInput);
        break;
    case kCreatePersonaScreen:
        Unfocus(m_PersonaNameInput);
        break;
    case kAddFriendScreen:
        Unfocus(m_SearchNameInput);
        break;
    default:
        break;
    }
}

void DuelnetLayoutLayer::OnPointerMove(const qx::Event&) {}

void DuelnetLayoutLayer::OnPointerRelease(const qx::Event&) {}

void DuelnetLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
    // Drawn after the base, so the rows lie over the layout, and only while active: during the
    // fades the list is absent.
    if (IsListScreen(GetCurrentScreen()) && GetCurrentScreenState() == kScreenActive && m_List)
        m_List->OnDraw(graphics);
}

// Lists ---------------------------------------------------------------------

boost::shared_ptr<List> DuelnetLayoutLayer::CreateList()
{
    // Dropped first, so a layout without the clip or the row template gives null and leaves no old
    // list behind.
    m_List.reset();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout || !layout->GetEntity(kListClip) || !layout->GetEntity(kListTemplate))
        return m_List;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    const qx::BaseRectangle<float> clip = layout->GetEntityRect(kListClip, view.x, view.y, view.width, view.height);
    // Clip and row are measured against the same full view, which puts both in the same
    // coordinates.
    const qx::BaseRectangle<float> row = layout->GetEntityRect(kListTemplate, view.x, view.y, view.width, view.height);
    m_List = boost::make_shared<List>(kListVertical, clip, GetCurrentTexturePack(), row);
    // The template only lends its rectangle to the rows, so it must not be drawn itself.
    layout->SetEntityVisible(kListTemplate, false);
    return m_List;
}

void DuelnetLayoutLayer::FinishList(size_t rows, const wchar_t* noResultsId)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // With 0 rows the message shows and both arrows are hidden; with 3 rows the message is emptied
    // and both arrows show. A layout without the message entity still gets its arrows set.
    if (layout->GetTextEntity(L"NO_RESULTS"))
        layout->SetMutableText(L"NO_RESULTS", rows > 0 ? qx::String() : LookUpText(noResultsId));
    layout->SetEntityVisible(L"ARROW_UP", rows > 0);
    layout->SetEntityVisible(L"ARROW_DOWN", rows > 0);
}

void DuelnetLayoutLayer::ShowLoggedInAs()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::AbstractText> text =
        layout ? layout->GetTextEntity(L"LOGGED_IN_AS") : boost::shared_ptr<qx::layout::AbstractText>();
    if (!text)
        return;
    qx::String shown = LookUpText(L"UI_DUELNET_LOGGED_IN_AS");
    // A negative position means the text has no placeholder, and it is then shown unchanged,
    // without the name.
    const qx::internal::ReplacePosition at = qx::internal::GetReplacePosition(shown, 0);
    if (at.position >= 0)
        shown.replace(static_cast<size_t>(at.position), static_cast<size_t>(at.length),
                      m_Services.m_GetPersonaName ? m_Services.m_GetPersonaName() : qx::String());
    layout->SetMutableText(L"LOGGED_IN_AS", shown);
    // The new text may differ in length, so scrolling starts again from its beginning.
    text->ResetScrolling();
}

// Tabs ----------------------------------------------------------------------

void DuelnetLayoutLayer::SetButtonSelected(const qx::String& tabs, const qx::String& button, const qx::String& icon,
                                           bool selected)
{
    // The button lies two levels down: the bar is a sub-layout of the screen, the button a
    // sub-layout of the bar. If either is missing, nothing changes.
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> bar = layout ? layout->GetSubLayout(tabs) : nullptr;
    if (!bar || !bar->referencedLayout())
        return;
    const boost::shared_ptr<qx::layout::SubLayout> sub = bar->referencedLayout()->GetSubLayout(button);
    if (!sub || !sub->referencedLayout())
        return;
    const boost::shared_ptr<qx::layout::Layout>& own = sub->referencedLayout();
    if (const boost::shared_ptr<LayoutButton> tab = GetLayoutButton(sub))
        tab->SetIcon(own->GetEntity(icon));
    own->SetEntityVisible(L"BTN_WHITE_FILL", true);
    own->SetEntityVisible(L"BTN_WHITE_GLOW", selected);
    const qx::Color colour = GetCurrentLayoutEntityColour();
    // Selected means a fill in the screen's colour under a white icon, with the glow; otherwise a
    // black fill under an icon in the screen's colour.
    own->SetColoredEntityColor(L"BTN_WHITE_FILL", selected ? colour : qx::Color::BLACK);
    own->SetColoredEntityColor(icon, selected ? qx::Color::WHITE : colour);
}

void DuelnetLayoutLayer::UpdateTabs(int screenId)
{
    // All three tabs are written each time, so the one selected before loses its mark without
    // being remembered.
    for (const Tab& tab : kTabButtons)
        SetButtonSelected(kTabs, tab.button, tab.icon, tab.screen == screenId);
}

// Navigation ----------------------------------------------------------------

bool DuelnetLayoutLayer::OnBackPressed()
{
    const int id = GetCurrentScreen();
    // False means Back was not taken here. It is refused on the results and while a time board
    // query runs.
    if (id == kResultsScreen || m_TimeboardQueryRunning)
        return false;
    // Leaving the login after a race counts as passing it over, and the course after the race goes
    // on from here.
    if (id == kLoginScreen && AskService(m_Services.m_HasRaceLayer)) {
        RunService(m_Services.m_LoginIgnored);
        OnPostRaceComplete();
        return true;
    }
    if (id == kCreatePersonaScreen || id == kAddFriendScreen) {
        TransitionToScreen(GetPreviousScreen());
        return true;
    }
    // Back goes in two steps: from the time board or friends to recommends, and from there to the
    // return screen.
    if (id == kTimeboardScreen || id == kFriendsScreen) {
        TransitionToScreen(kRecommendsScreen);
        return true;
    }
    // 0 stands for no return screen, also when the service is not set.
    const int returnScreen = m_Services.m_GetReturnScreen ? m_Services.m_GetReturnScreen() : 0;
    if (returnScreen == 0)
        return false;
    TransitionToScreen(returnScreen);
    InternalLogUsage(kMenuUsageEvent, L"back");
    return true;
}

bool DuelnetLayoutLayer::OnRecommendsPressed()
{
    if (m_TimeboardQueryRunning)
        return false;
    // Pressing the tab already shown is a refresh: with the result cleared, the transition in asks
    // again.
    if (GetCurrentScreen() == kRecommendsScreen)
        SetQueryResult(QueryRecommends, ResultNone);
    TransitionToScreen(kRecommendsScreen);
    return true;
}

bool DuelnetLayoutLayer::OnFriendsPressed()
{
    if (m_TimeboardQueryRunning)
        return false;
    // The friends list rests on several queries, so a refresh clears the results of all nine and
    // not only that of the list.
    if (GetCurrentScreen() == kFriendsScreen)
        for (DuelnetQueryState state : {QueryListFriends, QueryReceiveFriendRequests, QuerySearchPersona,
                                        QuerySendFriendRequest, QueryAddFriend, QueryRemoveFriend,
                                        QueryPurgeFriendRequest, QuerySyncFriends, QueryFriendList})
            SetQueryResult(state, ResultNone);
    TransitionToScreen(kFriendsScreen);
    return true;
}

bool DuelnetLayoutLayer::OnTimeboardPressed()
{
    if (m_TimeboardQueryRunning)
        return false;
    // Already on the time board, the query starts in place for the current event, without a
    // transition.
    if (GetCurrentScreen() == kTimeboardScreen)
        InitializeTimeboardQuery(m_TimeboardEventID, true);
    else
        TransitionToScreen(kTimeboardScreen);
    return true;
}

bool DuelnetLayoutLayer::OnAddFriendPressed()
{
    TransitionToScreen(kAddFriendScreen);
    return true;
}

bool DuelnetLayoutLayer::ShouldShowCredits() const
{
    // Without a race layer the second question is not asked, so coming from the menus this is
    // false.
    return AskService(m_Services.m_HasRaceLayer) && AskService(m_Services.m_ShouldShowCredits);
}

bool DuelnetLayoutLayer::ShouldShowCareerComplete() const
{
    return AskService(m_Services.m_HasRaceLayer) && AskService(m_Services.m_ShouldShowCareerComplete);
}

void DuelnetLayoutLayer::CheckCarUnlocked()
{
    // The first match wins: with credits due and a new car unlocked, the credits come. New events
    // are tested before the time board origin, so a time board race that unlocks one returns to
    // the after-race menu and not to the wall.
    if (ShouldShowCredits())
        TransitionToScreen(kCreditsScreen);
    else if (ShouldShowCareerComplete())
        TransitionToScreen(kCareerCompleteScreen);
    else if (AskService(m_Services.m_HasNewCarUnlocks))
        ReturnToShowroom();
    else if (AskService(m_Services.m_HasNewEventUnlocks))
        ReturnToMenu(kMenuModeAfterRace);
    else if (AskService(m_Services.m_IsRaceFromTimeboard))
        ReturnToMenu(kMenuModeWall);
    else
        ReturnToMenu(kMenuModeAfterRace);
}

void DuelnetLayoutLayer::ReturnToMenu(int mode)
{
    // Without the switch the race is run again once this screen has gone
    // (a developer's loop), unless two players are in it.
    const bool returnEnabled = !m_Services.m_IsReturnToMenuEnabled || m_Services.m_IsReturnToMenuEnabled();
    // A missing switch service counts as enabled, so the restart happens only when the service
    // itself says no.
    if (!returnEnabled && !AskService(m_Services.m_HasMultiplayer)) {
        m_RestartChosen = true;
        TransitionAndRemove();
        return;
    }
    InternalPlaySound(kBackToMenuSound);
    // Only the two car select modes need a history made for them, and it has to be in place before
    // the menus are loaded below.
    if (mode == kMenuModeCopCarSelect || mode == kMenuModeRacerCarSelect)
        InternalRebuildMenuStack(mode);
    if (AskService(m_Services.m_HasMultiplayer) && m_Services.m_SetMultiplayerState)
        m_Services.m_SetMultiplayerState(kMultiplayerLeaveState);
    if (m_Services.m_LoadMenus)
        m_Services.m_LoadMenus(mode);
    TransitionAndRemove();
}

void DuelnetLayoutLayer::InternalRebuildMenuStack(int mode)
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return;
    // The old history goes first, then the screens are entered from the root up, as Back walks
    // them in reverse. For a cop with a map that is main menu, career select, map and cop car
    // select: four entries, or three without the map.
    factory->ClearScreenStack();
    factory->ChangedToScreen(kMainMenuScreen);
    factory->ChangedToScreen(kCareerSelectScreen);
    // Without a race for the selected event the map is left out: Back
    // then leads from car select to career select.
    const int map = m_Services.m_GetSelectedEventMapScreen ? m_Services.m_GetSelectedEventMapScreen() : 0;
    if (map != 0)
        factory->ChangedToScreen(map);
    factory->ChangedToScreen(mode == kMenuModeCopCarSelect ? kCarSelectCopScreen : kCarSelectRacerScreen);
}

void DuelnetLayoutLayer::ReturnToShowroom()
{
    // The history toward the showroom and its loader behind a fade; the
    // screen stays until the fade clears the stack.
    RunService(m_Services.m_ReturnToShowroom);
}

void DuelnetLayoutLayer::InternalPlaySound(const qx::String& name) const
{
    if (m_Services.m_PlaySound)
        m_Services.m_PlaySound(name);
}

void DuelnetLayoutLayer::InternalLogUsage(int32_t type, const qx::String& value) const
{
    // Each service is optional; without this one the usage entry is simply dropped.
    if (m_Services.m_LogUsage)
        m_Services.m_LogUsage(type, kUsageKey, value);
}

}  // namespace ui
}  // namespace zarn
