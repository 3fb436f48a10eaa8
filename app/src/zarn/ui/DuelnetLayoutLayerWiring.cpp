// The friends-comparison screens' buttons and text fields, bound once when
// the layer is built, the dispatch of the shared OK button, and the pages
// of the login screen's register and forgotten-password buttons.

#include <algorithm>

#include <boost/make_shared.hpp>

#include "general/views/IViewWebView.h"
#include "qx/IFont.h"
#include "qx/ITextInputView.h"
#include "qx/Platform.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// One pointer type covers every row's handler. InternalGuard later turns it into the callable that
// a button keeps, and the same pointer is compared during wiring to find the buttons that need a
// member.
typedef bool (DuelnetLayoutLayer::*Handler)();

// One layout button: the screen, its sub-layout (null: the screen's own
// layout), the entity, the handler, the back sound, a tab.
struct Binding {
    int32_t screen;
    const wchar_t* subLayout;
    const wchar_t* entity;
    Handler handler;
    // Picks between two sounds: true gives the UI back sound, false the select sound.
    bool backSound;
    // True gives the button the glowing idle state; false leaves the idle state as LayoutButton's
    // constructor set it.
    bool tab;
};

// Rows are found by screen number, so a row for a screen that InitializeInputCallbacksOnLayouts
// doesn't name is silently skipped. Within a screen the row order is the order in which buttons
// are added. Each ICON_REFRESH row runs the handler of one tab: on 66 it is OnFriendsPressed, as
// for BTN_DUELNET_FRIENDS.
const Binding kBindings[] = {
    {62, L"UI_BUTTON_BACK", L"BTN_BACK", &DuelnetLayoutLayer::OnBackPressed, true, false},
    {63, L"UI_BUTTON_BACK", L"BTN_BACK", &DuelnetLayoutLayer::OnBackPressed, true, false},
    {63, L"UI_BUTTON_OK", L"BTN_OK", &DuelnetLayoutLayer::OnOKPressed, false, false},
    {67, L"UI_BUTTON_BACK", L"BTN_BACK", &DuelnetLayoutLayer::OnBackPressed, true, false},
    {67, L"UI_BUTTON_OK", L"BTN_OK", &DuelnetLayoutLayer::OnOKPressed, false, false},
    {66, L"UI_BUTTON_BACK", L"BTN_BACK", &DuelnetLayoutLayer::OnBackPressed, true, false},
    {66, L"UI_BUTTON_ADD", L"BTN_ADD", &DuelnetLayoutLayer::OnAddFriendPressed, false, false},
    {66, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_RECOMMENDS", &DuelnetLayoutLayer::OnRecommendsPressed, false, true},
    {66, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_FRIENDS", &DuelnetLayoutLayer::OnFriendsPressed, false, true},
    {66, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_TIMEBOARDS", &DuelnetLayoutLayer::OnTimeboardPressed, false, true},
    {66, nullptr, L"ICON_REFRESH", &DuelnetLayoutLayer::OnFriendsPressed, false, false},
    {68, L"UI_BUTTON_DUELNET_RESTART", L"BTN_OK", &DuelnetLayoutLayer::OnOKPressed, false, false},
    {68, L"UI_BUTTON_DUELNET_RESTART", L"BTN_RESTART", &DuelnetLayoutLayer::OnRestartRacePressed, false, false},
    {65, L"UI_BUTTON_BACK", L"BTN_BACK", &DuelnetLayoutLayer::OnBackPressed, true, false},
    {65, L"UI_BUTTON_OK_CAR_SELECT", L"BTN_OK", &DuelnetLayoutLayer::OnOKPressed, false, false},
    {65, L"UI_BUTTON_OK_CAR_SELECT", L"BTN_CAR", &DuelnetLayoutLayer::OnCarSelectPressed, false, false},
    {65, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_RECOMMENDS", &DuelnetLayoutLayer::OnRecommendsPressed, false, true},
    {65, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_FRIENDS", &DuelnetLayoutLayer::OnFriendsPressed, false, true},
    {65, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_TIMEBOARDS", &DuelnetLayoutLayer::OnTimeboardPressed, false, true},
    {65, nullptr, L"ICON_REFRESH", &DuelnetLayoutLayer::OnTimeboardPressed, false, false},
    {64, L"UI_BUTTON_BACK_QUIT", L"BTN_BACK", &DuelnetLayoutLayer::OnBackPressed, true, false},
    {64, L"UI_BUTTON_BACK_QUIT", L"BTN_QUIT", &DuelnetLayoutLayer::OnSignOutPressed, true, false},
    {64, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_RECOMMENDS", &DuelnetLayoutLayer::OnRecommendsPressed, false, true},
    {64, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_FRIENDS", &DuelnetLayoutLayer::OnFriendsPressed, false, true},
    {64, L"UI_BUTTON_DUELNET", L"BTN_DUELNET_TIMEBOARDS", &DuelnetLayoutLayer::OnTimeboardPressed, false, true},
    {64, nullptr, L"ICON_REFRESH", &DuelnetLayoutLayer::OnRecommendsPressed, false, false},
};

}  // namespace

void DuelnetLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // 62: back, then the three text buttons and the two fields.
    for (const Binding& binding : kBindings) {
        // The login screen is wired apart from the loop below because its text buttons and two
        // fields have no rows in the table.
        if (binding.screen != kLoginScreen)
            continue;
        InternalAddLayoutButton(binding.screen, binding.subLayout, binding.entity, binding.handler,
                                binding.backSound, binding.tab, nullptr);
    }
    // These three differ from the table's buttons: they are shared Button objects kept in members,
    // and a member stays empty if the screen or the sub-layout is absent.
    m_LoginButton = InternalCreateButton(kLoginScreen, L"BTN_LOGIN", L"UI_LOGIN", &DuelnetLayoutLayer::OnLoginPressed);
    m_RegisterButton =
        InternalCreateButton(kLoginScreen, L"BTN_REGISTER", L"UI_REGISTER", &DuelnetLayoutLayer::OnRegisterPressed);
    m_ForgotPasswordButton = InternalCreateButton(kLoginScreen, L"BTN_FORGOT_PASSWORD", L"UI_FORGOT_PASSWORD",
                                                  &DuelnetLayoutLayer::OnForgotPasswordPressed);
    // The list holds bare pointers that are only compared, never followed, so it is dropped once
    // the screen's rows are done.
    m_WiredSubLayouts.clear();
    m_EmailInput = InternalCreateField(kLoginScreen, L"INPUT_EMAIL", qx::kTextInputStyleEmail);
    m_PasswordInput = InternalCreateField(kLoginScreen, L"INPUT_PASSWORD", qx::kTextInputStylePassword);
    // The other screens in the order 63, 67, 66, 68, 65, 64.
    for (int32_t screen : {kCreatePersonaScreen, kAddFriendScreen, kFriendsScreen, kResultsScreen, kTimeboardScreen,
                           kRecommendsScreen}) {
        // The table is scanned once per screen, so the screen list sets the outer order and the
        // rows only the order inside a screen.
        for (const Binding& binding : kBindings) {
            if (binding.screen != screen)
                continue;
            // Stays null for rows whose button is not needed later. The screen has to be tested
            // along with the handler, because OnOKPressed is bound on four screens: the row of 65
            // fills m_RaceButton, while those of 63, 67 and 68 fill nothing.
            LayoutButton** member = nullptr;
            if (screen == kFriendsScreen && binding.handler == &DuelnetLayoutLayer::OnAddFriendPressed)
                member = &m_AddFriendButton;
            else if (screen == kTimeboardScreen && binding.handler == &DuelnetLayoutLayer::OnOKPressed)
                member = &m_RaceButton;
            else if (screen == kTimeboardScreen && binding.handler == &DuelnetLayoutLayer::OnCarSelectPressed)
                member = &m_CarButton;
            InternalAddLayoutButton(binding.screen, binding.subLayout, binding.entity, binding.handler,
                                    binding.backSound, binding.tab, member);
        }
        // Both screens name their field's sub-layout alike, but the text goes to different
        // members, so each needs its own branch.
        if (screen == kCreatePersonaScreen)
            m_PersonaNameInput = InternalCreateField(screen, L"UI_BUTTON_DUELNET_TEXT", qx::kTextInputStyleDefault);
        else if (screen == kAddFriendScreen)
            m_SearchNameInput = InternalCreateField(screen, L"UI_BUTTON_DUELNET_TEXT", qx::kTextInputStyleDefault);
    }
    m_WiredSubLayouts.clear();
    CreateTimeboardButtons();
}

// Resolves screen, sub-layout and entity step by step and gives up quietly at the first one
// missing. In that case no button is added and *member keeps its former value.
void DuelnetLayoutLayer::InternalAddLayoutButton(int screenId, const wchar_t* subLayout, const wchar_t* entity,
                                                 Handler handler, bool backSound, bool tab, LayoutButton** member)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(screenId);
    if (!layout)
        return;
    boost::shared_ptr<qx::layout::Layout> target = layout;
    if (subLayout) {
        const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(subLayout);
        if (!sub)
            return;
        // A sub-layout with several buttons gets its own copy once: a copy
        // made for each would leave the earlier buttons on copies nobody
        // draws.
        if (std::find(m_WiredSubLayouts.begin(), m_WiredSubLayouts.end(), sub.get()) == m_WiredSubLayouts.end()) {
            // Screen 66 has three rows for UI_BUTTON_DUELNET: the first makes the copy and notes
            // the sub-layout, the other two find it noted and add their buttons to that same copy.
            sub->CloneReferencedLayout();
            m_WiredSubLayouts.push_back(sub.get());
        }
        // Read only after the copy is made; taken earlier, it would be the layout the sub-layout
        // referred to before.
        target = sub->referencedLayout();
        if (!target)
            return;
    }
    const qx::String& sound =
        backSound ? sound::SoundLoader::GetUISoundBack() : sound::SoundLoader::GetUISoundSelect();
    // The handler goes in wrapped by InternalGuard, never bare. Nothing here deletes the button:
    // its pointer is handed to AddButton, and *member merely gets a second copy of it.
    LayoutButton* button = new LayoutButton(target, entity, InternalGuard(handler), sound, true);
    if (tab)
        button->SetButtonIdleState(LayoutButton::kIdleGlow);
    AddButton(button);
    if (member)
        *member = button;
}

// Builds a button on a whole sub-layout instead of on an entity inside it, and makes no copy of
// the referenced layout itself. The caller gets an empty pointer when the screen or sub-layout is
// missing.
boost::shared_ptr<Button> DuelnetLayoutLayer::InternalCreateButton(int screenId, const wchar_t* subLayout,
                                                                   const wchar_t* label, Handler handler)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(screenId);
    // A missing layout yields a null sub-layout too, so the one test below covers both cases.
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout ? layout->GetSubLayout(subLayout) : nullptr;
    if (!sub)
        return boost::shared_ptr<Button>();
    // Captured by value, so the callback still has its handler after this function returns. The
    // lambda drops the handler's bool, as the button's callback returns nothing.
    const boost::function<bool()> guarded = InternalGuard(handler);
    const boost::shared_ptr<Button> button =
        Button::Create(sub, L"BTN_TEXT", [guarded] { guarded(); }, sound::SoundLoader::GetUISoundSelect());
    // The label can only be written where there is a referenced layout; without one the button is
    // still returned, just with no text set here.
    if (sub->referencedLayout())
        sub->referencedLayout()->SetMutableText(L"BTN_TEXT", LookUpText(label));
    return button;
}

// Places a text input view over the TEXT entity of a sub-layout and sets it up for typing. A
// missing layout gives an empty pointer without a log line, while a failed creation is logged.
boost::shared_ptr<qx::ITextInputView> DuelnetLayoutLayer::InternalCreateField(int screenId, const wchar_t* subLayout,
                                                                             int style)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(screenId);
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout ? layout->GetSubLayout(subLayout) : nullptr;
    if (!sub || !sub->referencedLayout())
        return boost::shared_ptr<qx::ITextInputView>();
    const qx::BaseRectangle<float> view = GetFullViewRect();
    // The rectangle is narrowed in two steps: the full view places the sub-layout, and the
    // sub-layout's frame then places TEXT. Skipping the first step would lay TEXT out against the
    // whole screen.
    const qx::BaseRectangle<float> frame = layout->GetEntityRect(subLayout, view.x, view.y, view.width, view.height);
    const qx::BaseRectangle<float> text =
        sub->referencedLayout()->GetEntityRect(L"TEXT", frame.x, frame.y, frame.width, frame.height);
    // The casts cut off the fraction, they do not round: a left edge of 120.7 becomes 120.
    const qx::BaseRectangle<int> bounds(static_cast<int>(text.x), static_cast<int>(text.y),
                                        static_cast<int>(text.width), static_cast<int>(text.height));
    // A creator set in m_Services takes precedence over the built-in one; both receive this layer
    // and the same bounds.
    const boost::shared_ptr<qx::ITextInputView> field =
        m_Services.m_CreateTextInputView ? m_Services.m_CreateTextInputView(*this, bounds)
                                         : qx::ITextInputView::CreateTextInputView(*this, bounds);
    if (!field) {
        QX_LOG(g_UIWarn) << "friends: no text field for " << subLayout << " of screen " << screenId << "\n";
        return field;
    }
    field->SetFont(qx::IFont::CreateDefaultFont(kFieldFontSize));
    field->SetTextColor(qx::Color::WHITE);
    field->SetStyle(static_cast<qx::TextInputStyle>(style));
    field->SetPrompt(qx::String());
    // Names, addresses and passwords must arrive exactly as typed, so neither correction nor
    // automatic capitals may alter them.
    field->EnableAutoCorrect(false);
    field->EnableAutoCapitalization(false);
    return field;
}

// OK ------------------------------------------------------------------------

bool DuelnetLayoutLayer::OnOKPressed()
{
    // One handler serves the OK buttons of four screens, so the current screen decides what a
    // press means. On other screens it returns false.
    switch (GetCurrentScreen()) {
    case kResultsScreen:
        OnPostRaceComplete();
        return true;
    case kTimeboardScreen:
        return OnRaceFromTimeboardPressed();
    case kCreatePersonaScreen:
        return OnPersonaOKPressed();
    case kAddFriendScreen:
        return OnAddFriendOKPressed();
    default:
        return false;
    }
}

// An entered name starts the query and an empty one opens a notice. Both count as handled, so the
// result doesn't tell whether a query was started.
bool DuelnetLayoutLayer::OnPersonaOKPressed()
{
    if (!m_PersonaName.empty()) {
        GenerateQuery(kCreatePersonaScreen, false);
        return true;
    }
    const boost::shared_ptr<DialogOptions> dialog =
        boost::make_shared<DialogOptions>(LookUpText(L"UI_NO_PERSONA_ENTERED"), false);
    // The callback holds a bare this, so it may only run while the layer exists. It is set before
    // the dialog is handed over.
    dialog->confirmCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

// The checks run in a fixed order: login first, then the player's own name, then an empty entry.
// Only a name that passes all three reaches the query.
bool DuelnetLayoutLayer::OnAddFriendOKPressed()
{
    const wchar_t* notice = nullptr;
    if (!InternalIsLoggedIn()) {
        // Not logged in: the connection error, and the chain starts afresh.
        DisplayErrorDialog(kConnectionError);
        // Keeps the query state as it is and resets only its result.
        SetQueryResult(GetQueryState(), ResultNone);
        return true;
    }
    const qx::String own = m_Services.m_GetPersonaName ? m_Services.m_GetPersonaName() : qx::String();
    if (DuelnetQueryMachine::IsSameName(m_SearchName, own)) {
        notice = L"UI_PERSONA_IS_SELF";
    } else if (!m_SearchName.empty()) {
        // The usage event is logged only on this path, so refused entries are not counted as sent
        // requests.
        GenerateQuery(kAddFriendScreen, false);
        if (m_Services.m_LogUsage)
            m_Services.m_LogUsage(kFriendsUsageEvent, kUsageKey, L"Request Sent");
        return true;
    } else {
        notice = L"UI_NO_PERSONA_ENTERED";
    }
    // Reached only from the two branches that set notice, so the text key is never null here.
    const boost::shared_ptr<DialogOptions> dialog = boost::make_shared<DialogOptions>(LookUpText(notice), false);
    dialog->confirmCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

// The login screen's pages ------------------------------------------------

bool DuelnetLayoutLayer::InternalOpenWebPage(const qx::String& address)
{
    // Without the account site's address there is no page to show.
    if (address.empty()) {
        // This check comes before the old page is removed, so a missing address leaves a page that
        // is already open in place.
        QX_LOG(g_UIWarn) << "friends: no account page: the account site is not set\n";
        return false;
    }
    // The page before goes first, from wherever it lies on the stack.
    if (m_WebView) {
        // The pop needs the pointer to find the view, so it must come before the reset.
        PopOwnView(m_WebView);
        m_WebView.reset();
    }
    // Kept in the member so that the next call can find this page and remove it. If creation
    // fails, the member is left null and the former page is already gone.
    m_WebView = m_Services.m_CreateWebView ? m_Services.m_CreateWebView() : qx::IViewWebView::CreateViewWebView();
    if (!m_WebView) {
        QX_LOG(g_UIWarn) << "friends: no web view for the account page\n";
        return false;
    }
    qx::String locale = m_Services.m_GetLocaleCode ? m_Services.m_GetLocaleCode() : qx::String();
    // The locale code is appended with no separator, so the address must already end where the
    // code belongs: an ending of "lang=" and the code "en" give "lang=en". Without a locale
    // service the address is loaded unchanged.
    m_WebView->LoadURL(address + locale);
    m_WebView->SetOrientation(qx::Platform::GetPlatform().GetViewOrientation());
    PushOwnView(m_WebView);
    return true;
}

bool DuelnetLayoutLayer::OnRegisterPressed()
{
    // The result is ignored: the press counts as handled and is logged whether or not a page
    // opened.
    InternalOpenWebPage(m_Services.m_GetRegisterURL ? m_Services.m_GetRegisterURL() : qx::String());
    InternalLogUsage(kMenuUsageEvent, L"Register");
    return true;
}

bool DuelnetLayoutLayer::OnForgotPasswordPressed()
{
    InternalOpenWebPage(m_Services.m_GetForgotPasswordURL ? m_Services.m_GetForgotPasswordURL() : qx::String());
    return true;
}

}  // namespace ui
}  // namespace zarn
