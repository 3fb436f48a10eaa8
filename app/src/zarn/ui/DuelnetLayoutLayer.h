#pragma once
// The friends-comparison service's screens, one layer for the seven screen
// ids 62 to 68, so that the service's state (the typed texts, the fetched
// lists, the running query) survives moving between them:
//
//     62 "UI_DUELNET_LOGIN"       e-mail and password login, register and
//                                 forgotten-password pages
//     63 "UI_DUELNET_PERSONA"     the name of a new persona
//     64 "UI_DUELNET_RECOMMENDS"  the recommendations feed, the hub
//     65 "UI_DUELNET_MAIN_MENU"   the Timeboard wall and its selectors
//     66 "UI_DUELNET_FRIENDS"     friends and incoming requests
//     67 "UI_DUELNET_PERSONA"     the persona name of a friend to add
//     68 "UI_DUELNET_RESULTS"     the wall of the event just raced
//
// 64, 65 and 66 share the tab bar "UI_BUTTON_DUELNET" (recommends, friends,
// timeboards). Back (OnBackPressed) leads from 63 and 67 to the screen
// before, from 65 and 66 to 64, and from 62 and 64 out of the service to
// the screen that opened it (the return screen); after a race 62 skips the
// login and 68 only leaves through its own buttons.
//
// Text fields. The login fields (e-mail, password), the persona-name field
// (63) and the friend-name field (67) are the host's native fields. Each is
// pushed on the platform's view stack when its screen is in and taken off
// (by identity, never "the top view") when it goes out, when the layer
// leaves its stack, and at the latest when the layer is destroyed, so a
// layer that goes leaves the view stack as it found it. What the player
// types arrives as text-input events. The password lives only in this
// object: it is emptied whenever 62 goes out or a login fails, and it is
// never written to a log or to any text form of the screen.
//
// Queries. What a screen needs from the online services it asks for
// through GenerateQuery (the seam the query machine fills in); until then
// an untied device is sent to the login screen and a tied one waits on the
// screen it asked for. The query handlers (login, sign-out, persona, the
// wall's race and the post-race steps) are grouped in
// DuelnetLayoutLayerQueries.cpp.
//
// Buttons are bound once, at construction (DuelnetLayoutLayerWiring.cpp);
// every bound handler does nothing while the screen is not shown (during a
// transition, after the layer has left its stack). The animations are in
// DuelnetLayoutLayerAnimations.cpp.
//
// What the screens ask of the game goes through Services (the
// application's, ApplicationScreens.cpp); an empty service does nothing
// and answers false. Game thread only; held by boost::shared_ptr like
// every screen.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/componentsold/ComponentPtr.h"
#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}
}  // namespace event
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata
}  // namespace zarn

namespace qx {
class ITextInputView;
class IView;
class IViewWebView;
class TextInputEvent;
}  // namespace qx

namespace zarn {
namespace ui {

class ArrowBox;
class Button;
class LayoutLayerFactory;
class List;

class DuelnetLayoutLayer : public LayoutLayer {
public:
    // The sub-screens.
    static constexpr int32_t kLoginScreen = 62;
    static constexpr int32_t kCreatePersonaScreen = 63;
    static constexpr int32_t kRecommendsScreen = 64;
    static constexpr int32_t kTimeboardScreen = 65;
    static constexpr int32_t kFriendsScreen = 66;
    static constexpr int32_t kAddFriendScreen = 67;
    static constexpr int32_t kResultsScreen = 68;
    // Where leaving after a race may lead besides the menus.
    static constexpr int32_t kCreditsScreen = 56;
    static constexpr int32_t kCareerCompleteScreen = 57;
    // The menu loader's modes this screen uses.
    static constexpr int32_t kMenuModeAfterRace = 3;
    static constexpr int32_t kMenuModeCopCarSelect = 4;
    static constexpr int32_t kMenuModeRacerCarSelect = 5;
    static constexpr int32_t kMenuModeWall = 8;
    // The two-player flow's state when the game leaves for the menus.
    static constexpr int32_t kMultiplayerLeaveState = 7;
    // Usage events (type, key, value).
    static constexpr int32_t kMenuUsageEvent = 1392;
    static constexpr int32_t kUsageKey = 15;
    static constexpr int32_t kFriendsUsageEvent = 1395;
    // The query error of a failed or cancelled transfer.
    static constexpr int kConnectionError = 1;
    // The text fields: font size, and the styles (qx::TextInputStyle).
    static constexpr float kFieldFontSize = 16.0f;
    // The refresh icon turns once a second while a wall query runs.
    static constexpr int kRefreshTurnMilliseconds = 1000;

    // The query machine's states and their outcomes (QueryNone ...,
    // ResultNone ..., DuelnetQueryState.h).
    using DuelnetQueryState = ::zarn::ui::DuelnetQueryState;
    using DuelnetQueryResultState = ::zarn::ui::DuelnetQueryResultState;

    struct Services {
        // Screens only, for tests of their navigation: GenerateQuery starts
        // no query (an untied device is sent to the login screen with the
        // wanted screen kept, a tied or logged-in one stays).
        bool m_WithoutQueries = false;
        // The account: a session and persona are set; the device is tied to
        // an account (a silent login is possible); one more dismissed login
        // prompt; the logged-in persona's name.
        boost::function<bool()> m_IsLoggedIn;
        boost::function<bool()> m_IsTiedToAccount;
        boost::function<void()> m_LoginIgnored;
        boost::function<qx::String()> m_GetPersonaName;
        // The screen that opened the service (0: none).
        boost::function<int()> m_GetReturnScreen;
        // The race just finished: a race layer exists; its race component
        // set the credits or the career-complete flag.
        boost::function<bool()> m_HasRaceLayer;
        boost::function<bool()> m_ShouldShowCredits;
        boost::function<bool()> m_ShouldShowCareerComplete;
        // The progression has new car or event unlocks not yet shown.
        boost::function<bool()> m_HasNewCarUnlocks;
        boost::function<bool()> m_HasNewEventUnlocks;
        // The race was started from the wall.
        boost::function<bool()> m_IsRaceFromTimeboard;
        // The development switch that lets a race's end return to the
        // menus (off: the race restarts).
        boost::function<bool()> m_IsReturnToMenuEnabled;
        // The two-player flow: it exists; its new state.
        boost::function<bool()> m_HasMultiplayer;
        boost::function<void(int)> m_SetMultiplayerState;
        // The event map of the selected event's tier and side (0: the
        // selected event has no race or tier).
        boost::function<int()> m_GetSelectedEventMapScreen;
        // The menus' loader of the mode behind a fade; the showroom's, with
        // the history rebuilt toward it.
        boost::function<void(int)> m_LoadMenus;
        boost::function<void()> m_ReturnToShowroom;
        // Restarts the race (once the layer has gone).
        boost::function<void()> m_RestartRace;
        // Queues the pop-up tip of the key (and its chain) when it should
        // still be shown; true when it was queued.
        boost::function<bool(const qx::String&)> m_QueueTip;
        // One sound event.
        boost::function<void(const qx::String&)> m_PlaySound;
        // A usage event (type, key, value).
        boost::function<void(int32_t, int32_t, const qx::String&)> m_LogUsage;
        // The text fields and web pages (empty: the platform's own).
        boost::function<boost::shared_ptr<qx::ITextInputView>(qx::IEventListener&, const qx::BaseRectangle<int>&)>
            m_CreateTextInputView;
        boost::function<boost::shared_ptr<qx::IViewWebView>()> m_CreateWebView;
        // The account provider's pages, without the locale code; the
        // locale code of the user's language.
        boost::function<qx::String()> m_GetRegisterURL;
        boost::function<qx::String()> m_GetForgotPasswordURL;
        boost::function<qx::String()> m_GetLocaleCode;
        // The wall (DuelnetLayoutLayerWall.cpp): the game description and
        // the progression (null: no selector items, no race); the event's
        // race loaded behind the loading screen; the application's
        // race-from-the-wall flag; the wall and the career to come back to
        // from the wall's car select; the cheat that lets locked events be
        // raced (empty: the debug cheats' own switch).
        boost::function<gamedata::GameDescriptionComponent*()> m_GetGameDescription;
        boost::function<gamedata::ProgressionManager*()> m_GetProgression;
        boost::function<void(const qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>&)>
            m_LoadEvent;
        boost::function<void(bool)> m_SetRaceFromTimeboard;
        boost::function<int32_t()> m_GetTimeboardReturnEventID;
        boost::function<void(int32_t)> m_SetTimeboardReturnEventID;
        boost::function<int()> m_GetTimeboardReturnCareer;
        boost::function<void(int)> m_SetTimeboardReturnCareer;
        boost::function<bool()> m_IsIgnoreLocked;

        // The friends screens and the comparison after a race.
        // A usage event with two key/value pairs (type, key, value, key,
        // value).
        boost::function<void(int32_t, int32_t, const qx::String&, int32_t, const qx::String&)> m_LogUsagePair;
        // The race just finished: the local driver's rating (0 gold to 3
        // none), kRatingNotRated when its result carries none,
        // kRatingNoRace without a race component; whether it was a
        // tutorial.
        boost::function<int()> m_GetLocalRating;
        boost::function<bool()> m_HasTutorialState;
        // The progression's unlocks not yet shown, of the types (a set of
        // gamedata::ProgressionType flags); marks them shown.
        boost::function<bool(int)> m_HasNewUnlocks;
        boost::function<void(int)> m_ResetNewUnlocks;
    };

    // The screens 62 to 68 on the factory, built with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    DuelnetLayoutLayer(int screenId, const Services& services);
    // Takes off the views it still has on the view stack.
    ~DuelnetLayoutLayer() override;

    // The layer's hooks.
    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    bool OnLayoutEvent(const qx::Event& event) override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;
    void OnRemovedTransition() override;

    // Tabs: shows the tab button of the tab sub-layout as selected or not.
    void SetButtonSelected(const qx::String& tabs, const qx::String& button, const qx::String& icon, bool selected);
    // The three tabs for the screen id (the selected one lit).
    void UpdateTabs(int screenId);

    // Leaving.
    bool ShouldShowCredits() const;
    bool ShouldShowCareerComplete() const;
    // After a race: credits, career complete, showroom or the menus.
    void CheckCarUnlocked();
    void ReturnToMenu(int mode);
    void ReturnToShowroom();

    // Button handlers: true when the press was handled.
    bool OnBackPressed();
    bool OnOKPressed();
    bool OnRecommendsPressed();
    bool OnFriendsPressed();
    bool OnTimeboardPressed();
    bool OnAddFriendPressed();
    bool OnRegisterPressed();
    bool OnForgotPasswordPressed();
    // Handlers of the query side (DuelnetLayoutLayerQueries.cpp).
    bool OnLoginPressed();
    bool OnSignOutPressed();
    bool OnCarSelectPressed();
    bool OnRestartRacePressed();
    bool OnDummyDecline();
    // OK on each sub-screen that has one (the dispatch of OnOKPressed).
    bool OnPersonaOKPressed();
    bool OnAddFriendOKPressed();
    bool OnRaceFromTimeboardPressed();
    void OnPostRaceComplete();
    // A text field's change: the text goes to the member of its field;
    // another view's changes nothing. Always true.
    bool OnTextEntryInputEvent(const qx::TextInputEvent& event);

    // The query machine's seams. GenerateQuery starts the chain a screen
    // needs (deferDialog: the connecting dialog opens at the next update);
    // false only when logged in and the id is not one of 62 to 68.
    virtual bool GenerateQuery(int screenId, bool deferDialog);
    // The lists of 64 and 66 and the wall of 65 and 68, from what the
    // queries fetched.
    virtual void ShowRecommends();
    virtual void ShowFriends();
    virtual void ShowTimeboard(int screenId);
    // The parts of a list screen around its rows: CreateList makes the
    // current sub-screen's vertical list from "LIST_CLIP" (its clip) and
    // the row template "UI_LIST_BUTTON_1" (a row's rectangle; hidden), in
    // place of m_List, null without either entity; FinishList, once the
    // rows are in, shows "NO_RESULTS" empty with rows, else the text of
    // the id, and the arrows exactly with rows; ShowLoggedInAs fills 64's
    // "LOGGED_IN_AS" with the persona's name.
    boost::shared_ptr<List> CreateList();
    void FinishList(size_t rows, const wchar_t* noResultsId);
    void ShowLoggedInAs();
    // The wall's sub-screen entered without fetched data, or its refresh.
    virtual void RequestTimeboard(int screenId);
    // The error dialog of a query's error code.
    virtual void DisplayErrorDialog(int errorCode);
    // The sign-out dialog's confirmation.
    virtual bool OnDuelnetSignOut();
    // The wall's three selectors, made last while the buttons are bound.
    virtual void CreateTimeboardButtons();

    // ------------------- friends, requests, recommendations; after a race
    // (DuelnetLayoutLayerFriends.cpp, DuelnetLayoutLayerPostRace.cpp).
    // The most rows of each kind a list builds: stories, friends (the
    // friend list's own cap) and requests; entries past it are left out.
    static constexpr size_t kMaxListRows = 100;
    // The most characters of a name or story text shown in a row or a
    // question (the answers bound none); the rest is left off.
    static constexpr size_t kMaxShownTextLength = 256;
    static constexpr int32_t kRecommendsUsageEvent = 1393;
    // The two-player flow's state for a rematch.
    static constexpr int32_t kMultiplayerRematchState = 6;
    // What m_GetLocalRating answers besides a rating.
    static constexpr int kRatingNone = 3;
    static constexpr int kRatingNotRated = -1;
    static constexpr int kRatingNoRace = -2;
    // The progression's unlock types: all of them, the ranks.
    static constexpr int kAllUnlocks = 15;
    static constexpr int kRankUnlocks = 4;
    // The rows' handlers (the row index) and their dialogs' confirms. An
    // index outside the list does nothing; both answer true.
    bool OnAcceptFriendPressed(int32_t index);
    bool OnDeclineFriendPressed(int32_t index);
    // Accept, decline or remove the selected entry. While a query runs the
    // change waits, and at most one follow-up runs once it has ended.
    bool OnAcceptFriend();
    bool OnDeclineFriend();
    // A story of 64: its wall on 65 without a query. False unless on 64
    // with the index among the stories.
    bool OnRecommendedListItemPressed(int32_t index);
    // The comparison service's data of the friends, merged into the rows by
    // name.
    void AddDuelnetFriendsDataToFriendsList(
        const std::vector<boost::shared_ptr<general::http::duelnet::DriverDetails>>& drivers);
    // Restart confirmed on 68: the rank unlocks marked shown, once; the
    // screen goes and the race restarts once it has gone (RestartRace).
    void OnRestartRaceChosen();
    void RestartRace();
    // A friends change waiting for the running query to end.
    bool IsFriendsFollowUpQueued() const { return m_QueuedFriendsChange != QueryNone; }
    // ------------------------------------- end of friends and after a race

    // State, for the query machine and the tests.
    DuelnetQueryResultState GetQueryResult(DuelnetQueryState state) const;
    void SetQueryResult(DuelnetQueryState state, DuelnetQueryResultState result);
    // Every state back to ResultNone.
    void ResetQueryResults();
    DuelnetQueryState GetQueryState() const;
    int GetQueryTargetScreen() const;
    void SetQueryTargetScreen(int screenId);
    // The query machine the screens' queries run on.
    DuelnetQueryMachine& GetQueryMachine() { return *m_Machine; }
    bool IsTransitionPending() const { return m_TransitionPending; }
    // A transition (or, with a dialog set, the dialog) carried out at the
    // next update.
    void SetTransitionPending(const boost::shared_ptr<DialogOptions>& dialog);
    // The running chain's time-out (the machine's; this screen's update
    // counts it down).
    float GetQueryTimer() const { return m_Machine->GetQueryTimer(); }
    void SetQueryTimer(float seconds) { m_Machine->SetQueryTimer(seconds); }
    bool IsTimeboardQueryRunning() const { return m_TimeboardQueryRunning; }
    void SetTimeboardQueryRunning(bool running);
    bool IsRewardJustAwarded() const { return m_RewardJustAwarded; }
    void SetRewardJustAwarded(bool awarded) { m_RewardJustAwarded = awarded; }
    bool IsRestartChosen() const { return m_RestartChosen; }
    void SetRestartChosen(bool chosen) { m_RestartChosen = chosen; }
    // The typed texts; the password only by its length.
    const qx::String& GetEmail() const { return m_Email; }
    size_t GetPasswordLength() const { return m_Password.size(); }
    const qx::String& GetPersonaName() const { return m_PersonaName; }
    const qx::String& GetSearchName() const { return m_SearchName; }
    // For the login query only: the typed password.
    const qx::String& GetPasswordForLogin() const { return m_Password; }
    // Empties the password (a failed login, leaving 62).
    void ClearPassword();
    const boost::shared_ptr<qx::ITextInputView>& GetEmailInput() const { return m_EmailInput; }
    const boost::shared_ptr<qx::ITextInputView>& GetPasswordInput() const { return m_PasswordInput; }
    const boost::shared_ptr<qx::ITextInputView>& GetPersonaNameInput() const { return m_PersonaNameInput; }
    const boost::shared_ptr<qx::ITextInputView>& GetSearchNameInput() const { return m_SearchNameInput; }
    const boost::shared_ptr<qx::IViewWebView>& GetWebView() const { return m_WebView; }
    const boost::shared_ptr<Button>& GetLoginButton() const { return m_LoginButton; }
    const boost::shared_ptr<Button>& GetRegisterButton() const { return m_RegisterButton; }
    const boost::shared_ptr<Button>& GetForgotPasswordButton() const { return m_ForgotPasswordButton; }
    LayoutButton* GetRaceButton() const { return m_RaceButton; }
    LayoutButton* GetCarButton() const { return m_CarButton; }
    LayoutButton* GetAddFriendButton() const { return m_AddFriendButton; }
    const boost::shared_ptr<List>& GetList() const { return m_List; }
    const Interpolator<float>& GetRefreshIconSpin() const { return m_RefreshIconSpin; }
    // The views this layer has on the view stack, in the order pushed.
    const orvostl::vector<boost::shared_ptr<qx::IView>>& GetPushedViews() const { return m_PushedViews; }
    // Whether the bound handlers may still run (false once the layer has
    // left its stack).
    bool AreHandlersBound() const { return m_HandlersBound; }
    const Services& GetServices() const { return m_Services; }

    // ------------------------------------------------------------ the wall
    // (DuelnetLayoutLayerWall.cpp). The wall shown is the pair
    // (GetTimeboardEventID, GetTimeboardDetails); the selection is the
    // career, tier and event indexes and names and GetSelectedEventID. A
    // pick made while a wall query runs is fetched once that query ends
    // (one follow-up, for the last pick).
    static constexpr int32_t kCopCarSelectScreen = 25;
    static constexpr int32_t kRacerCarSelectScreen = 26;
    static constexpr int32_t kEventDetailsScreen = 7;
    static constexpr int32_t kRaceFromWallUsageEvent = 1394;
    // Rebuilds the list from the wall last received (nothing without one).
    void InitializeTimeboard();
    // The wall of the application's return event (back from car select).
    void InitializeCurrentTimeboardFromEventID();
    // The selection of the progression's selected event.
    void InitializeCurrentTimeboardFromProgressionManager();
    // Refills the tier and event selectors for the career; the race
    // button's icon shows whether the event may be raced.
    void InitializeTierEventBoxes();
    // The selectors' callbacks (the item's text id and its index).
    void OnCareerItemChanged(const qx::String& item, int index);
    void OnTierItemChanged(const qx::String& item, int index);
    void OnEventItemChanged(const qx::String& item, int index);
    // A wall query beside the query chain, without its dialog: only when
    // the event differs from the wall's (or forced) and none runs.
    void InitializeTimeboardQuery(general::http::duelnet::DuelnetEventID eventID, bool force);
    // The background wall query's hand-over, once a frame.
    void UpdateTimeboardQuery();
    // The factory's cop or racer colour for the career.
    static qx::Color GetCareerColour(int career);
    int GetCareer() const { return m_Career; }
    int GetTierIndex() const { return m_TierIndex; }
    int GetEventIndex() const { return m_EventIndex; }
    const qx::String& GetTierName() const { return m_TierName; }
    const qx::String& GetEventName() const { return m_EventName; }
    general::http::duelnet::DuelnetEventID GetTimeboardEventID() const { return m_TimeboardEventID; }
    general::http::duelnet::DuelnetEventID GetSelectedEventID() const { return m_SelectedEventID; }
    bool IsTimeboardCop() const { return m_TimeboardCop; }
    const boost::shared_ptr<general::http::duelnet::TimeboardDetails>& GetTimeboardDetails() const
    {
        return m_TimeboardDetails;
    }
    void SetTimeboardDetails(const boost::shared_ptr<general::http::duelnet::TimeboardDetails>& details)
    {
        m_TimeboardDetails = details;
    }
    const boost::shared_ptr<ArrowBox>& GetCareerSelector() const { return m_CareerSelector; }
    const boost::shared_ptr<ArrowBox>& GetTierSelector() const { return m_TierSelector; }
    const boost::shared_ptr<ArrowBox>& GetEventSelector() const { return m_EventSelector; }
    // ------------------------------------------------------ end of the wall

    // The view stack, through this layer's bookkeeping: a view pushed here
    // is taken off by identity and only by this layer.
    bool PushOwnView(const boost::shared_ptr<qx::IView>& view);
    bool PopOwnView(const boost::shared_ptr<qx::IView>& view);
    void PopAllOwnViews();

    // The text of a string-table id in the current language (the id
    // without a table).
    static qx::String LookUpText(const wchar_t* id);

protected:
    // Whether a bound handler may run now: the layer is on its stack, the
    // screen is shown and no change is under way.
    bool InternalMayHandle() const;
    // The handler wrapped so that it runs only when InternalMayHandle.
    boost::function<bool()> InternalGuard(bool (DuelnetLayoutLayer::*handler)());
    // Drops the buttons' callbacks: nothing bound runs any more.
    void InternalUnbind();

private:
    // Wiring (DuelnetLayoutLayerWiring.cpp).
    void InternalAddLayoutButton(int screenId, const wchar_t* subLayout, const wchar_t* entity,
                                 bool (DuelnetLayoutLayer::*handler)(), bool backSound, bool tab,
                                 LayoutButton** member);
    boost::shared_ptr<Button> InternalCreateButton(int screenId, const wchar_t* subLayout, const wchar_t* label,
                                                   bool (DuelnetLayoutLayer::*handler)());
    boost::shared_ptr<qx::ITextInputView> InternalCreateField(int screenId, const wchar_t* subLayout, int style);
    bool InternalOpenWebPage(const qx::String& address);
    // Transitions.
    void InternalShowFields(bool login);
    void InternalRefreshSpin(const qx::Timestep& step);
    void InternalRebuildMenuStack(int mode);
    void InternalPlaySound(const qx::String& name) const;
    void InternalLogUsage(int32_t type, const qx::String& value) const;
    bool InternalIsLoggedIn() const;
    // Builds the query machine over this screen (DuelnetLayoutLayerQueries.cpp).
    void InternalMakeQueryMachine();
    void InternalSetFieldText(const boost::shared_ptr<qx::ITextInputView>& field, const qx::String& text);
    // Friends (DuelnetLayoutLayerFriends.cpp): a query or a move is under
    // way; the friends chain of a change, now or once idle; the waiting
    // one, run from the frame step when the friends screen is idle.
    bool InternalFriendsQueryBusy() const;
    void InternalStartFriendsChange(DuelnetQueryState state);
    void InternalRunQueuedFriendsChange();
    // The post-race offer applies; the wall of the event just raced, as 68
    // is entered (DuelnetLayoutLayerPostRace.cpp).
    bool InternalShouldOfferRestart() const;
    void InternalEnterResults();

    Services m_Services;
    boost::shared_ptr<Button> m_LoginButton;
    boost::shared_ptr<Button> m_RegisterButton;
    boost::shared_ptr<Button> m_ForgotPasswordButton;
    qx::String m_Email;
    qx::String m_Password;
    qx::String m_PersonaName;
    qx::String m_SearchName;
    boost::shared_ptr<qx::ITextInputView> m_EmailInput;
    boost::shared_ptr<qx::ITextInputView> m_PasswordInput;
    boost::shared_ptr<qx::ITextInputView> m_PersonaNameInput;
    boost::shared_ptr<qx::ITextInputView> m_SearchNameInput;
    boost::shared_ptr<List> m_List;
    boost::shared_ptr<DialogOptions> m_QueryDialog;
    bool m_TransitionPending = false;
    bool m_RestartChosen = false;
    boost::shared_ptr<ArrowBox> m_CareerSelector;
    boost::shared_ptr<ArrowBox> m_TierSelector;
    boost::shared_ptr<ArrowBox> m_EventSelector;
    // Owned by the base's button list.
    LayoutButton* m_RaceButton = nullptr;
    LayoutButton* m_AddFriendButton = nullptr;
    LayoutButton* m_CarButton = nullptr;
    boost::shared_ptr<qx::IViewWebView> m_WebView;
    bool m_TimeboardQueryRunning = false;
    bool m_RewardJustAwarded = false;
    bool m_TextInputsPending = false;
    Interpolator<float> m_RefreshIconSpin;
    // Friends and the comparison after a race.
    // The friends change waiting for the running query to end (QueryNone:
    // none).
    DuelnetQueryState m_QueuedFriendsChange = QueryNone;
    // The views pushed here and still on the stack.
    orvostl::vector<boost::shared_ptr<qx::IView>> m_PushedViews;
    bool m_HandlersBound = true;
    // The sub-layouts given their own copy while the buttons are bound.
    orvostl::vector<const qx::layout::SubLayout*> m_WiredSubLayouts;
    // The wall (DuelnetLayoutLayerWall.cpp).
    void InternalChooseFirstWall();
    bool InternalSelectEvent(const qx::String& eventName);
    void InternalApplyCareerColour();
    void InternalAskForPickedWall();
    // The wall received, or the no-wall text when the answer held none.
    void InternalShowWallOrNone();
    gamedata::GameDescriptionComponent* InternalGameDescription() const;
    gamedata::ProgressionManager* InternalProgression() const;
    int m_Career = 1;
    int m_TierIndex = 0;
    int m_EventIndex = 0;
    qx::String m_TierName;
    qx::String m_EventName;
    general::http::duelnet::DuelnetEventID m_TimeboardEventID = general::http::duelnet::DUELNET_EVENT_NONE;
    general::http::duelnet::DuelnetEventID m_SelectedEventID = general::http::duelnet::DUELNET_EVENT_NONE;
    bool m_TimeboardCop = false;
    boost::shared_ptr<general::http::duelnet::TimeboardDetails> m_TimeboardDetails;
    // The first wall has been chosen (a screen just made chooses it).
    bool m_WallChosen = false;
    // The queries: the machine and its side of this screen (last, so that
    // they go first).
    std::unique_ptr<IDuelnetQueryScreen> m_MachineScreen;
    std::unique_ptr<DuelnetQueryMachine> m_Machine;
};

}  // namespace ui
}  // namespace zarn
