/*
 * Runs the main menu screen: a wheel of six items, two side buttons, and a ticker and a banner
 * filled by answers from a remote service. Construction builds the wheel and sends the first
 * requests; the answers come back through a weak handle that the destructor empties. The six item
 * handlers only start a move to another screen. The screen state steers the rest: it picks the
 * slides, decides whether the wheel and the banner take input, and makes answers that arrive while
 * leaving drop. A ticker index of -1 means that no ticker has come yet, and several methods depend
 * on that.
 */
#include "zarn/ui/MainMenuLayoutLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/wifi/Interface.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const MainMenuLayoutLayer::kFriendsButton = L"BTN_DUELNET";
const wchar_t* const MainMenuLayoutLayer::kFriendsLabel = L"STRING_DUELNET";
const wchar_t* const MainMenuLayoutLayer::kMoreGamesButton = L"BTN_ORVO";
const wchar_t* const MainMenuLayoutLayer::kMoreGamesLabel = L"STRING_ORVO";
const wchar_t* const MainMenuLayoutLayer::kTicker = L"TICKER";
const wchar_t* const MainMenuLayoutLayer::kTickerText = L"TXT_TICKER";
const wchar_t* const MainMenuLayoutLayer::kBanner = L"BANNER";
const wchar_t* const MainMenuLayoutLayer::kOfflineTickerId = L"TICKER_OFFLINE";
const wchar_t* const MainMenuLayoutLayer::kNoInternetId = L"UI_NO_INTERNET";

// The position here is the item's number on the wheel, and FrontItemAfter returns the same
// numbers, so a new order has to be made in both places. ICON_MULTIPLAYER, for example, is 5 in
// both.
const MainMenuLayoutLayer::Item MainMenuLayoutLayer::kItems[6] = {
    {L"ICON_CAREER", L"UI_PLAY", kCareerSelectScreen},        {L"ICON_QUICKRACE", L"UI_QUICKRACE", kQuickRaceScreen},
    {L"ICON_STATS", L"UI_STATS", kCopCareerStatsScreen},      {L"ICON_OPTIONS", L"UI_OPTIONS", kOptionsScreen},
    {L"ICON_HELP", L"UI_HELPABOUT", kInfoScreen},             {L"ICON_MULTIPLAYER", L"UI_MULTIPLAYER", kMultiplayerScreen},
};

namespace {

// The friends and more-games pairs' delays after the common delay, in
// transition units.
constexpr float kPairStagger = 0.6f;
constexpr float kPairIdleDelay = 0.3f;
// The ticker box drops from a tenth of the screen above its place.
constexpr float kTickerDrop = -0.1f;

qx::String LookUp(const wchar_t* id)
{
    // Without a text manager the id itself stands in for the text, so the dialog and the ticker
    // still have something to show.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(qx::String(id)) : qx::String(id);
}

qx::String IdText(int32_t id)
{
    return qx::String(std::to_wstring(id));
}

const qx::String& SelectSound()
{
    return sound::SoundLoader::GetUISoundSelect();
}

}  // namespace

// Gives the number of the item to turn to the front when the player comes back from
// previousScreen. Screens further in count as their item: the racer statistics and both
// achievements screens give 2, as the cop statistics do. -1 stands for a screen that belongs to no
// item, and the wheel is then left as it is.
int MainMenuLayoutLayer::FrontItemAfter(int previousScreen)
{
    switch (previousScreen) {
    case kCareerSelectScreen:
        return 0;
    case kQuickRaceScreen:
        return 1;
    case kCopCareerStatsScreen:
    case kCopAchievementsScreen:
    case kRacerCareerStatsScreen:
    case kRacerAchievementsScreen:
        return 2;
    case kOptionsScreen:
    case kOptionsSecondScreen:
        return 3;
    case kInfoScreen:
        return 4;
    case kMultiplayerScreen:
        return 5;
    default:
        return -1;
    }
}

// m_Self is a separate heap cell that holds this pointer. Service callbacks keep a weak pointer to
// the cell and not to the screen, so a pending request neither keeps the screen alive nor reaches
// it after the destructor has run.
MainMenuLayoutLayer::MainMenuLayoutLayer(int screenId)
    : LayoutLayer(screenId), m_Self(new MainMenuLayoutLayer*(this))
{
}

MainMenuLayoutLayer::~MainMenuLayoutLayer()
{
    // No late answer may reach this screen.
    *m_Self = nullptr;
    // The cell is emptied before these calls, so a callback running during either of them would
    // find a null screen.
    qx::pelio::PELIO& service = qx::pelio::PELIO::GetPELIO();
    service.ClearTickersCallback();
    service.ClearBannersCallback();
    m_TickerText.reset();
    m_BannerTexture.reset();
    m_RadialMenu.reset();
}

void MainMenuLayoutLayer::Register()
{
    // Without a factory nothing is registered. The creator captures nothing, so it depends on no
    // existing screen, and each call makes a new one.
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->RegisterLayoutLayerCreator(kMainMenuScreen, [](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<MainMenuLayoutLayer>(screenId);
        });
}

void MainMenuLayoutLayer::SetReturnScreenSink(const ReturnScreenSink& sink)
{
    SetFriendsReturnScreenSink(sink);
}

void MainMenuLayoutLayer::SetAccount(const Account& account)
{
    SetFriendsAccount(account);
}

// Null before the first answer and for an index past the list. The offline message has a slot of
// its own, because m_Tickers is empty while it is shown although the index is then 0. The pointer
// leads into a member, so it must not be kept across the next answer, which replaces the list.
const qx::pelio::Ticker* MainMenuLayoutLayer::GetCurrentTicker() const
{
    if (m_TickerIndex < 0)
        return nullptr;
    if (m_ShowsOffline)
        return &m_OfflineTicker;
    return m_TickerIndex < static_cast<int>(m_Tickers.size()) ? &m_Tickers[m_TickerIndex] : nullptr;
}

// Construction ------------------------------------------------------------------

void MainMenuLayoutLayer::OnConstruction()
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> buttonLayout =
        layouts ? layouts->GetLayout(RadialMenu::kButtonLayoutId) : boost::shared_ptr<qx::layout::Layout>();
    if (buttonLayout) {
        std::vector<RadialMenuItem> items;
        // Filled in table order, which makes an index on the wheel the same as an index in kItems;
        // SetCurrentIndex below relies on it.
        for (const Item& item : kItems)
            items.push_back(RadialMenuItem(buttonLayout->GetImageRegion(item.icon), item.textId, SelectSound()));
        boost::shared_ptr<qx::TexturePack> pack = GetCurrentTexturePack();
        const qx::Color colour = factory ? factory->GetCopUIEntityColour() : qx::Color::WHITE;
        m_RadialMenu = boost::make_shared<RadialMenu>(RadialMenu::kMenuLayoutId, pack, items, colour);
    } else {
        QX_LOG(g_UIWarn) << "main menu: the layout database has no " << RadialMenu::kButtonLayoutId
                         << "; no radial menu\n";
    }

    // The ticker, and with it the requests.
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> ticker =
        layout ? layout->GetSubLayout(kTicker) : boost::shared_ptr<qx::layout::SubLayout>();
    if (ticker) {
        // The clone comes before the text is looked up, so that the scroll mode and the messages
        // go to this screen's own copy and not to the layout it refers to.
        ticker->CloneReferencedLayout();
        // Hidden until AnimateTicker shows it for the first answer; otherwise the box would stand
        // there without a message during the wait.
        ticker->visible = false;
        if (ticker->referencedLayout())
            m_TickerText = ticker->referencedLayout()->GetTextEntity(kTickerText);
    }
    if (m_TickerText) {
        m_TickerText->SetScrollMode(qx::layout::AbstractText::kScrollAcross);
        AddButton(new LayoutButton(m_TickerText, [this] { return OnTickerTapped(); }, SelectSound(), true));
        const boost::weak_ptr<MainMenuLayoutLayer*> self = m_Self;
        qx::pelio::PELIO::GetPELIO().GetBanners(GetCurrentLocaleCode(), kPromotionType,
                                                [self](const qx::pelio::BannerList& banners) {
                                                    // Both tests are needed: the lock fails once the
                                                    // cell is gone, while a cell that something else
                                                    // still holds can already contain null.
                                                    const boost::shared_ptr<MainMenuLayoutLayer*> screen = self.lock();
                                                    if (screen && *screen)
                                                        (*screen)->OnGetBanner(banners);
                                                });
        InternalRequestTickers();
    } else {
        QX_LOG(g_UIWarn) << "main menu: no " << kTicker << "/" << kTickerText << "; no ticker and no banner\n";
    }

    // The screen on top before this one is recorded.
    const int previous = factory ? factory->GetCurrentScreenOnStack() : 0;
    LayoutLayer::OnConstruction();
    const int front = FrontItemAfter(previous);
    if (m_RadialMenu && front >= 0)
        m_RadialMenu->SetCurrentIndex(front);
}

// Asks for at most kMaxTickers messages in the current language. OnConstruction calls it once, and
// UpdateTickers again whenever a message has run across, so the list is renewed at each step of
// the rotation. The pending flag is left to the caller.
void MainMenuLayoutLayer::InternalRequestTickers()
{
    const boost::weak_ptr<MainMenuLayoutLayer*> self = m_Self;
    qx::pelio::PELIO::GetPELIO().GetTickers(GetCurrentLocaleCode(), kPromotionType, kMaxTickers,
                                            [self](const qx::pelio::TickerList& tickers) {
                                                const boost::shared_ptr<MainMenuLayoutLayer*> screen = self.lock();
                                                if (screen && *screen)
                                                    (*screen)->OnGetTickers(tickers);
                                            });
}

void MainMenuLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kMainMenuScreen);
    // The labels stay as they are: a button's highlight entity would be
    // hidden whenever the button is not pressed.
    AddButton(new LayoutButton(layout, kMoreGamesButton, [this] { return OnMoreGamesPressed(); }, SelectSound(), true));
    if (layout)
        layout->SetEntityVisible(kFriendsButton, true);
    // Held in a local because the idle pulse and the icon colour are set after construction,
    // before AddButton gets the button.
    LayoutButton* friends =
        new LayoutButton(layout, kFriendsButton, [this] { return OnDuelnetPressed(); }, SelectSound(), true);
    friends->SetButtonIdleState(LayoutButton::kIdleIconPulse);
    if (const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        friends->SetIconColour(factory->GetNeutralUIEntityColour());
    AddButton(friends);

    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> buttonLayout =
        layouts ? layouts->GetLayout(RadialMenu::kButtonLayoutId) : boost::shared_ptr<qx::layout::Layout>();
    // The same condition as in OnConstruction: without the button layout no wheel was built, so
    // there are no item buttons to wire.
    if (!buttonLayout)
        return;
    // In the order the items' actions were first wired.
    const struct {
        // Each handler is tied to its picture by name, so this order need not follow the one in
        // kItems.
        const wchar_t* icon;
        bool (MainMenuLayoutLayer::*handler)();
    } kButtons[] = {
        {L"ICON_CAREER", &MainMenuLayoutLayer::OnCareerPressed},
        {L"ICON_QUICKRACE", &MainMenuLayoutLayer::OnQuickRacePressed},
        {L"ICON_MULTIPLAYER", &MainMenuLayoutLayer::OnMultiplayerPressed},
        {L"ICON_STATS", &MainMenuLayoutLayer::OnStatsPressed},
        {L"ICON_OPTIONS", &MainMenuLayoutLayer::OnOptionsPressed},
        {L"ICON_HELP", &MainMenuLayoutLayer::OnHelpPressed},
    };
    for (const auto& b : kButtons) {
        const boost::shared_ptr<qx::layout::Entity> icon = buttonLayout->GetImageRegion(b.icon);
        if (!icon) {
            QX_LOG(g_UIWarn) << "main menu: " << RadialMenu::kButtonLayoutId << " has no " << b.icon << "\n";
            // A missing picture costs only that item its action; the others are still wired.
            continue;
        }
        // Copied so that the lambda holds the member pointer itself. b refers into kButtons, a
        // local array that is gone by the time a button is pressed.
        const auto handler = b.handler;
        AddButton(new LayoutButton(icon, [this, handler] { return (this->*handler)(); }, qx::String(), true));
    }
}

// Items and buttons -------------------------------------------------------------

bool MainMenuLayoutLayer::OnCareerPressed()
{
    TransitionToScreen(kCareerSelectScreen);
    return true;
}

bool MainMenuLayoutLayer::OnQuickRacePressed()
{
    TransitionToScreen(kQuickRaceScreen);
    return true;
}

bool MainMenuLayoutLayer::OnStatsPressed()
{
    // Opens the cop page; FrontItemAfter leads back to this item from the racer and achievements
    // pages as well.
    TransitionToScreen(kCopCareerStatsScreen);
    return true;
}

bool MainMenuLayoutLayer::OnOptionsPressed()
{
    TransitionToScreen(kOptionsScreen);
    return true;
}

bool MainMenuLayoutLayer::OnHelpPressed()
{
    TransitionToScreen(kInfoScreen);
    return true;
}

bool MainMenuLayoutLayer::OnMultiplayerPressed()
{
    TransitionToScreen(kMultiplayerScreen);
    return true;
}

bool MainMenuLayoutLayer::OnDuelnetPressed()
{
    // The connection is tested at the moment of the press. Without one a dialog comes up in place
    // of the friends screens, and the press still counts as used.
    if (!::multiplayer::wifi::Interface::TestWifi3g()) {
        const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(LookUp(kNoInternetId), false);
        options->confirmCallback = [this] { OnWifi3gConnectionNotFound(); };
        TransitionToDialog(options);
        return true;
    }
    // Passes on both the screen to return to and the friends screen wanted. The transition goes to
    // the result, not straight to kFriendsFeedScreen.
    TransitionToScreen(EnterFriendsScreens(kMainMenuScreen, kFriendsFeedScreen));
    return true;
}

bool MainMenuLayoutLayer::OnWifi3gConnectionNotFound()
{
    // There is nothing to undo: the move to the friends screens was never started, so confirming
    // the dialog needs no work here.
    return true;
}

// Layer hooks -------------------------------------------------------------------

void MainMenuLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (!IsEnabled())
        return;
    // The order is back to front: the layout, then the wheel, then the banner, which covers
    // whatever lies under it.
    LayoutLayer::OnDraw(graphics);
    if (m_RadialMenu)
        m_RadialMenu->Draw(graphics);
    DrawBanner(graphics);
}

bool MainMenuLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // The wheel gets events only while the screen is active, so a touch during a slide in or out
    // cannot turn it. Its own result is dropped, and this method returns false either way.
    if (m_RadialMenu && GetCurrentScreenState() == kScreenActive)
        m_RadialMenu->OnEvent(event);
    return false;
}

bool MainMenuLayoutLayer::OnLayoutUpdate(const qx::Timestep&)
{
    return false;
}

void MainMenuLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    if (m_RadialMenu)
        m_RadialMenu->InitTransitionIn();
    // A returning screen shows its message from the beginning. Before the first answer there is no
    // message to restart.
    if (m_TickerIndex != -1 && m_TickerText)
        m_TickerText->ResetScrolling();
    InternalSlideBannerIn();
}

void MainMenuLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
    if (m_RadialMenu)
        m_RadialMenu->InitTransitionOut();
    InternalSlideBannerOut();
}

void MainMenuLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kMainMenuScreen);
    if (!layout)
        return;
    float width = 0.0f, height = 0.0f;
    InternalViewSize(width, height);
    const qx::BaseRectangle<float> rect(0.0f, 0.0f, width, height);
    // Registers what the slides may move. A button and its label are separate entities, so both
    // are listed. Without kTicker here AnimateTicker would find no animated entity and return, and
    // the ticker would stay hidden.
    for (const wchar_t* name : {kMoreGamesButton, kMoreGamesLabel, kFriendsButton, kFriendsLabel, kTicker}) {
        if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
            CreateAnimatedEntity(entity, rect, kMainMenuScreen);
    }
}

void MainMenuLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const int32_t state = GetCurrentScreenState();
    InitializeCommonAnimations(true, static_cast<ScreenState>(state), 0.0f);
    const float d = GetCommonDelay();
    TransitionType type = kNoSlide;
    TransitionFlags flags = 0;
    // At rest both pairs wait d + 0.3. On the way in the friends pair leads at d and the
    // more-games pair follows at d + 0.6; on the way out the order is reversed, so the pair that
    // came last leaves first. With d = 1 that is 1 and 1.6 going in, 1.6 and 1 going out.
    float friendsDelay = d + kPairIdleDelay;
    float moreGamesDelay = d + kPairIdleDelay;
    if (state == kScreenTransitioningIn) {
        type = kSlideInFromRight;
        flags = kTransitionFadeIn;
        friendsDelay = d;
        moreGamesDelay = d + kPairStagger;
    } else if (state == kScreenTransitioningOut) {
        type = kSlideOutToRight;
        flags = kTransitionFadeOut;
        friendsDelay = d + kPairStagger;
        moreGamesDelay = d;
    }
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout()) {
        // Each label gets its button's delay, so that the two move as one.
        AnimateEntity(layout->GetEntity(kFriendsButton), type, flags, friendsDelay, 0.0f);
        AnimateEntity(layout->GetEntity(kFriendsLabel), type, flags, friendsDelay, 0.0f);
        AnimateEntity(layout->GetEntity(kMoreGamesButton), type, flags, moreGamesDelay, 0.0f);
        AnimateEntity(layout->GetEntity(kMoreGamesLabel), type, flags, moreGamesDelay, 0.0f);
    }
    AnimateTicker(state == kScreenTransitioningIn, d, m_TickerIndex == -1);
}

void MainMenuLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    LayoutLayer::UpdateCurrentScreen(step);
    UpdateTickers(step);
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Posted in each update in which the active screen finds the camera neither animating nor
    // looping, so the posts stop as soon as the camera is busy. During a transition nothing is
    // posted.
    if (factory && GetCurrentScreenState() == kScreenActive && !factory->IsUICameraAnimating() &&
        !factory->IsUICameraLooping())
        factory->PostEvent(TransitionToMainMenuEvent());
    if (m_RadialMenu)
        m_RadialMenu->Update(step);
    // The time is added by hand and capped, so elapsed equals duration once the slide is over,
    // which OnPointerRelease tests. With a duration of 300, a step of 33 at 290 gives 300 and not
    // 323.
    m_BannerSlide.elapsed = std::min(m_BannerSlide.elapsed + step.GetMilliseconds(), m_BannerSlide.duration);
    UpdateFade();
}

// Press and move are left empty because the banner acts on the release.
void MainMenuLayoutLayer::OnPointerPress(const qx::Event&) {}

void MainMenuLayoutLayer::OnPointerMove(const qx::Event&) {}

void MainMenuLayoutLayer::OnPointerRelease(const qx::Event& event)
{
    // A sliding banner takes no tap: it is drawn with an offset then, while m_BannerRect is its
    // resting place.
    if (!m_HasBanner || GetCurrentScreenState() != kScreenActive || m_BannerSlide.elapsed < m_BannerSlide.duration)
        return;
    const auto* pointer = dynamic_cast<const qx::PointerReleaseEvent*>(&event);
    if (!pointer)
        return;
    const float dx = static_cast<float>(pointer->GetX()) - m_BannerRect.x;
    const float dy = static_cast<float>(pointer->GetY()) - m_BannerRect.y;
    // The left and top edges belong to the banner, the right and bottom ones do not: with x 100
    // and width 50, 100 and 149 hit and 150 misses. An empty rectangle can never be hit.
    if (dx >= 0.0f && dx < m_BannerRect.width && dy >= 0.0f && dy < m_BannerRect.height)
        OnBannerTapped();
}

void MainMenuLayoutLayer::InternalViewSize(float& width, float& height) const
{
    // The fallback is written first and replaced only when both sides of the view are above zero,
    // so callers never get one side from each source.
    width = static_cast<float>(LayoutLayerFactory::kFallbackViewWidth);
    height = static_cast<float>(LayoutLayerFactory::kFallbackViewHeight);
    const boost::shared_ptr<qx::Orientation> view = qx::Platform::GetPlatform().GetViewOrientation();
    if (view && view->GetWidth() > 0 && view->GetHeight() > 0) {
        width = static_cast<float>(view->GetWidth());
        height = static_cast<float>(view->GetHeight());
    }
}

// Ticker --------------------------------------------------------------------------

void MainMenuLayoutLayer::UpdateTickers(const qx::Timestep&)
{
    // Waits while there has been no first answer, while a request is out, without a text, and
    // until the message has run across. The index test also covers the request made in
    // OnConstruction, which does not set the pending flag.
    if (m_TickerIndex < 0 || m_TickerRequestPending || !m_TickerText ||
        m_TickerText->GetScrollMode() != qx::layout::AbstractText::kScrollAcrossDone)
        return;
    // Before the request: the answer may come inside it.
    m_TickerRequestPending = true;
    InternalRequestTickers();
}

void MainMenuLayoutLayer::OnGetTickers(const qx::pelio::TickerList& tickers)
{
    if (GetCurrentScreenState() == kScreenTransitioningOut) {
        // Dropped; the flag goes so that the rotation goes on when the
        // screen comes back.
        m_TickerRequestPending = false;
        return;
    }
    if (tickers.empty()) {
        // An empty list is shown as being offline, with a local text in place of the service's.
        // Index 0 then marks the box as shown, so it slides in only if this is the first answer; a
        // further empty answer just sets the text again.
        m_OfflineTicker = qx::pelio::Ticker();
        m_OfflineTicker.message = LookUp(kOfflineTickerId);
        m_ShowsOffline = true;
        m_Tickers.clear();
        if (m_TickerIndex == -1)
            AnimateTicker(true, 0.0f, false);
        m_TickerIndex = 0;
    } else {
        // Has to be tested before the index moves on, because -1 is the only sign that the box has
        // not been shown yet.
        if (m_TickerIndex == -1)
            AnimateTicker(true, 0.0f, false);
        m_Tickers = tickers;
        m_ShowsOffline = false;
        // Steps through whatever list has just arrived, and the first answer goes from -1 to 0.
        // The check uses the new list's size: from index 2 a list of three gives 3, which wraps to
        // 0, and a list that has become shorter cannot leave the index past its end.
        ++m_TickerIndex;
        if (m_TickerIndex >= static_cast<int>(m_Tickers.size()))
            m_TickerIndex = 0;
    }
    const qx::pelio::Ticker* current = GetCurrentTicker();
    // Only a mutable text can take a new message; for another kind, or no text, the cast gives
    // null and nothing is set.
    if (auto* text = dynamic_cast<qx::layout::MutableText*>(m_TickerText.get())) {
        if (current)
            text->SetText(current->message);
    }
    m_TickerRequestPending = false;
}

void MainMenuLayoutLayer::AnimateTicker(bool entering, float delay, bool noTickerYet)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::Entity> ticker =
        layout ? layout->GetEntity(kTicker) : boost::shared_ptr<qx::layout::Entity>();
    const boost::shared_ptr<LayoutContainer> container = GetContainer(kMainMenuScreen);
    const boost::shared_ptr<AnimatedEntity> animated =
        ticker && container ? container->GetAnimatedEntity(ticker) : boost::shared_ptr<AnimatedEntity>();
    // Without the layout, the container or the registration made in CreateAnimations there is
    // nothing to move, and the visibility stays as it was.
    if (!animated)
        return;
    // With no message to show, no slide is started. The box is hidden only when its earlier
    // animation has ended, so a running one is not cut off.
    if (noTickerYet) {
        if (animated->IsDone())
            ticker->visible = false;
        return;
    }
    ticker->visible = true;
    // The path is given as start and end: entering, y runs from -0.1 to 0, and leaving, from 0 to
    // -0.1. It is set before AnimateEntity, because the kCustomSlide started there follows this
    // path.
    if (entering)
        animated->SetTargetPosition(0.0f, kTickerDrop, 0.0f, 0.0f, kSmoothstep);
    else
        animated->SetTargetPosition(0.0f, 0.0f, 0.0f, kTickerDrop, kSmoothstep);
    AnimateEntity(ticker, kCustomSlide, entering ? kTransitionFadeIn : kTransitionFadeOut, delay, 0.0f);
}

bool MainMenuLayoutLayer::OnTickerTapped()
{
    const qx::pelio::Ticker* ticker = GetCurrentTicker();
    // Without a connection the tap is neither logged nor opened.
    if (!ticker || m_TickerIndex == -1 || !::multiplayer::wifi::Interface::TestWifi3g())
        return false;
    qx::pelio::PELIO& service = qx::pelio::PELIO::GetPELIO();
    // Logged before the address is looked at, so a tap on a message without a link is counted too.
    // The result is true only when an address was opened.
    service.LogOrvoServer(kTickerTapEvent, kTickerTapCode, IdText(ticker->id));
    if (ticker->url.empty())
        return false;
    qx::pelio::PELIO::OpenURL(ticker->url);
    return true;
}

// Banner --------------------------------------------------------------------------

void MainMenuLayoutLayer::OnGetBanner(const qx::pelio::BannerList& banners)
{
    // A banner that arrives while the screen is leaving is not asked for again here, since only
    // OnConstruction requests banners.
    if (banners.empty() || GetCurrentScreenState() == kScreenTransitioningOut)
        return;
    const qx::pelio::Banner& banner = banners.front();
    m3g::Image2D* image = banner.image.get();
    // A missing or empty picture is refused before any member changes, so the banner state stays
    // as it was.
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        QX_LOG(g_UIWarn) << "main menu: banner " << banner.id << " has no picture; not shown\n";
        return;
    }
    float width = 0.0f, height = 0.0f;
    InternalViewSize(width, height);
    m_Banner = banner;
    m_HasBanner = true;
    m_BannerTexture.reset(new m3g::Texture2D(image));
    // Clamping keeps linear filtering from mixing the opposite edge of the picture into its
    // border, and the base level filter means that no mipmaps are needed.
    m_BannerTexture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    m_BannerTexture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_LINEAR);
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    // Has to be known before the slide starts, because InternalSlideBannerIn takes its distance
    // from this width. Without a layout the rectangle is empty, and the banner then covers no area
    // and takes no tap.
    m_BannerRect = layout ? layout->GetEntityRect(kBanner, 0.0f, 0.0f, width, height) : qx::BaseRectangle<float>();
    InternalSlideBannerIn();
}

void MainMenuLayoutLayer::InternalSlideBannerIn()
{
    if (!m_HasBanner)
        return;
    // The slide value is an offset to the right that DrawBanner adds to x. It starts one banner
    // width away and ends at 0: with x 300 and width 180 the left edge travels from 480 to 300. A
    // width of 0 has no distance to cover, so no slide is started.
    m_BannerSlide = Interpolator<float>(m_BannerRect.width);
    if (m_BannerRect.width != 0.0f)
        m_BannerSlide.SetTargetValue(0.0f, kBannerSlideMilliseconds, kSmoothstep);
}

void MainMenuLayoutLayer::InternalSlideBannerOut()
{
    if (!m_HasBanner)
        return;
    // Starts from the resting place, offset 0, even when the slide in was not finished, and grows
    // to the right.
    m_BannerSlide = Interpolator<float>(0.0f);
    if (static_cast<float>(m_Banner.width) != 0.0f)
        m_BannerSlide.SetTargetValue(static_cast<float>(m_Banner.width), kBannerSlideMilliseconds, kSmoothstep);
}

void MainMenuLayoutLayer::GetBannerTexCoords(float& s1, float& t1) const
{
    s1 = t1 = 0.0f;
    const m3g::Image2D* image = m_BannerTexture ? m_BannerTexture->GetImage() : nullptr;
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    // The banner may fill only part of its image, so the far corner is the share it uses: 320 of
    // 512 pixels gives 0.625, and 48 of 64 gives 0.75. A banner said to be larger than its image
    // is held at 1, the image's edge. Without a usable image both stay 0.
    s1 = std::max(0.0f, std::min(1.0f, static_cast<float>(m_Banner.width) / static_cast<float>(image->GetWidth())));
    t1 = std::max(0.0f, std::min(1.0f, static_cast<float>(m_Banner.height) / static_cast<float>(image->GetHeight())));
}

void MainMenuLayoutLayer::DrawBanner(qx::SpriteGraphics& graphics)
{
    if (!m_HasBanner || !m_BannerTexture)
        return;
    // Drops the transform left by whatever was drawn before, since the rectangle was worked out
    // for the whole view.
    graphics.SetIdentity();
    const float offset = m_BannerSlide.GetValue();
    float s1 = 0.0f, t1 = 0.0f;
    GetBannerTexCoords(s1, t1);
    // The offset goes to both x values, so the banner moves without being stretched, and
    // m_BannerRect itself never changes during a slide.
    graphics.DrawTextureRegion(m_BannerRect.x + offset, m_BannerRect.y, m_BannerRect.x + m_BannerRect.width + offset,
                               m_BannerRect.y + m_BannerRect.height, m_BannerTexture.get(), 0.0f, 0.0f, s1, t1);
}

void MainMenuLayoutLayer::OnBannerTapped()
{
    if (!m_HasBanner || !::multiplayer::wifi::Interface::TestWifi3g())
        return;
    qx::pelio::PELIO& service = qx::pelio::PELIO::GetPELIO();
    // As with the ticker, the tap is logged whether or not the banner has an address; only the
    // opening depends on one.
    service.LogOrvoServer(kBannerTapEvent, kBannerTapCode, IdText(m_Banner.id));
    if (!m_Banner.url.empty())
        qx::pelio::PELIO::OpenURL(m_Banner.url);
}

}  // namespace ui
}  // namespace zarn
