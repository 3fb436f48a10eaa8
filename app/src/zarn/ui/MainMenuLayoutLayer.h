#pragma once
// The main menu, screen 16 ("UI_MAIN_MENU" over the 3D main-menu scene):
// the six-item radial menu (career 17, quick race 35, statistics 21,
// options 28, help 30, multiplayer 38), the friends button "BTN_DUELNET"
// and the more-games button "BTN_ORVO", the news ticker ("TICKER" with its
// text "TXT_TICKER") and the promotion banner over "BANNER".
//
// Entering again puts the item of the screen left in front (29 gives
// options, 22 statistics, ...). While the menu is idle and the 3D camera
// neither moves nor loops, every frame posts the event 1093 that sends the
// scene's camera back on its main-menu loop.
//
// Friends: without a network the no-internet notice (51, "UI_NO_INTERNET")
// shows and nothing else changes; with one, the friends screens' return
// screen becomes 16 and the menu goes to 64 (logged out, or friends to
// compare with) or 66 (logged in without friends). The account service
// is reached through SetAccount; until it is set the player is logged out.
//
// Ticker and banner come from the promotion module (qx::pelio::PELIO):
// the screen copies the records it is answered with, so nothing points
// into the module's lists. An empty ticker list shows "TICKER_OFFLINE";
// each time the shown line has scrolled out of the box the next list is
// asked for and its next line shown. Taps log 30012 (ticker) or 30011
// (banner) with the item's id and open its link, only while the network is
// reachable. A banner without a picture (or with an empty one) is ignored.
//
// Game thread only; held by boost::shared_ptr like every screen.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/BaseRectangle.h"
#include "qx/pelio/PELIO.h"
#include "zarn/ui/FriendsEntrance.h"
#include "zarn/ui/LayoutLayer.h"

namespace m3g {
class Texture2D;
}  // namespace m3g
namespace qx {
namespace layout {
class AbstractText;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class RadialMenu;

class MainMenuLayoutLayer : public LayoutLayer {
public:
    // The friends service's account state, shared with the event maps.
    using Account = FriendsAccount;
    // Where the friends screens' return screen is stored (the application
    // installs its own); without one it is not kept.
    typedef FriendsReturnScreenSink ReturnScreenSink;
    static void SetReturnScreenSink(const ReturnScreenSink& sink);
    // Usage events of the ticker and banner taps: (event, code, id text).
    static constexpr int32_t kTickerTapEvent = 30012;
    static constexpr int32_t kTickerTapCode = 16;
    static constexpr int32_t kBannerTapEvent = 30011;
    static constexpr int32_t kBannerTapCode = 17;
    static constexpr int32_t kMaxTickers = 8;
    static constexpr int32_t kPromotionType = 1;
    static constexpr int kBannerSlideMilliseconds = 500;

    static const wchar_t* const kFriendsButton;     // "BTN_DUELNET"
    static const wchar_t* const kFriendsLabel;      // "STRING_DUELNET"
    static const wchar_t* const kMoreGamesButton;   // "BTN_ORVO"
    static const wchar_t* const kMoreGamesLabel;    // "STRING_ORVO"
    static const wchar_t* const kTicker;            // "TICKER"
    static const wchar_t* const kTickerText;        // "TXT_TICKER"
    static const wchar_t* const kBanner;            // "BANNER"
    static const wchar_t* const kOfflineTickerId;   // "TICKER_OFFLINE"
    static const wchar_t* const kNoInternetId;      // "UI_NO_INTERNET"

    // The radial items' icon, text id and screen, in menu order.
    struct Item {
        const wchar_t* icon;
        const wchar_t* textId;
        int32_t screen;
    };
    static const Item kItems[6];
    // The item in front after leaving the screen given; -1 keeps it.
    static int FrontItemAfter(int previousScreen);

    explicit MainMenuLayoutLayer(int screenId);
    ~MainMenuLayoutLayer() override;

    // Registers the creator of screen 16 with the factory.
    static void Register();
    // The account state the friends button reads; an empty one is logged
    // out.
    static void SetAccount(const Account& account);

    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    // The radial items' actions.
    bool OnCareerPressed();
    bool OnQuickRacePressed();
    bool OnStatsPressed();
    bool OnOptionsPressed();
    bool OnHelpPressed();
    bool OnMultiplayerPressed();
    bool OnDuelnetPressed();
    bool OnWifi3gConnectionNotFound();

    // Ticker and banner.
    void UpdateTickers(const qx::Timestep& step);
    void AnimateTicker(bool entering, float delay, bool noTickerYet);
    void OnGetTickers(const qx::pelio::TickerList& tickers);
    void OnGetBanner(const qx::pelio::BannerList& banners);
    void DrawBanner(qx::SpriteGraphics& graphics);
    bool OnTickerTapped();
    void OnBannerTapped();

    const boost::shared_ptr<RadialMenu>& GetRadialMenu() const { return m_RadialMenu; }
    // Null before the first answer.
    const qx::pelio::Ticker* GetCurrentTicker() const;
    int GetTickerIndex() const { return m_TickerIndex; }
    bool IsTickerRequestPending() const { return m_TickerRequestPending; }
    const boost::shared_ptr<qx::layout::AbstractText>& GetTickerText() const { return m_TickerText; }
    bool HasBanner() const { return m_HasBanner; }
    const qx::pelio::Banner& GetBanner() const { return m_Banner; }
    const qx::BaseRectangle<float>& GetBannerRect() const { return m_BannerRect; }
    const Interpolator<float>& GetBannerSlide() const { return m_BannerSlide; }
    m3g::Texture2D* GetBannerTexture() const { return m_BannerTexture.get(); }
    // The banner's texture coordinates (right, bottom), each 0 to 1.
    void GetBannerTexCoords(float& s1, float& t1) const;

private:
    void InternalRequestTickers();
    void InternalSlideBannerIn();
    void InternalSlideBannerOut();
    void InternalViewSize(float& width, float& height) const;

    boost::shared_ptr<RadialMenu> m_RadialMenu;
    // The last ticker list, copied; the offline ticker stands alone.
    qx::pelio::TickerList m_Tickers;
    qx::pelio::Ticker m_OfflineTicker;
    bool m_ShowsOffline = false;
    int m_TickerIndex = -1;
    bool m_TickerRequestPending = false;
    boost::shared_ptr<qx::layout::AbstractText> m_TickerText;
    // The first banner of the last list, copied.
    bool m_HasBanner = false;
    qx::pelio::Banner m_Banner;
    midp::ReferenceCountedPointer<m3g::Texture2D> m_BannerTexture;
    qx::BaseRectangle<float> m_BannerRect;
    Interpolator<float> m_BannerSlide;
    // Whether the service callbacks may still reach this screen.
    boost::shared_ptr<MainMenuLayoutLayer*> m_Self;
};

}  // namespace ui
}  // namespace zarn
