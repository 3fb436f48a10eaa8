#pragma once
// The information screens: the tab screen 30 ("UI_INFO"), the paged about
// text 31 and help text 32 (each on its own copy of "UI_ABOUT"), the usage
// sharing switch 34 ("UI_USAGE"), and in a layer of its own the in-race
// help text 50 (the in-game "UI_ABOUT"), which takes every event and
// update while it is up.
//
// The texts are split into pages by a general::ui::TextPager and shown in
// two text entities, "ABOUT" (the current page) and "ABOUT_PAGE_2" (the
// next, directly below); the arrow buttons turn pages and a drag inside
// the text area scrolls them. The three legal tabs open the page for the
// player's language in a web view over screen 30, or the no-connection
// dialog without a network link; a page that fails to load (the view says
// so, or the probe of its address finds an error) is taken off by identity
// and the dialog shows.
//
// Game thread only, like every screen; the probe runs on a thread of its
// own and is only polled here.

#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/ui/TextPager.h"
#include "qx/BaseRectangle.h"
#include "qx/QXString.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
class IView;
class IViewWebView;
}  // namespace qx

namespace zarn {
namespace gamedata {
class ProgressionManager;
}  // namespace gamedata
namespace ui {

class Button;
class LayoutLayerFactory;
class LegalPageProbe;

class HelpLegalLayoutLayer : public LayoutLayer {
public:
    // What the screens reach outside the screen framework; an empty
    // function is the platform's own (no progression: the racer colour).
    struct Services {
        boost::function<gamedata::ProgressionManager*()> m_GetProgression;
        boost::function<boost::shared_ptr<qx::IViewWebView>()> m_CreateWebView;
        // Show the view over the game; take this view (by identity) off.
        boost::function<bool(const boost::shared_ptr<qx::IView>&)> m_PushView;
        boost::function<bool(const boost::shared_ptr<qx::IView>&)> m_PopView;
        // The view (by identity) is still on the view stack.
        boost::function<bool(const boost::shared_ptr<qx::IView>&)> m_IsShown;
        // The host reports a tablet.
        boost::function<bool()> m_IsTablet;
        // Probe a legal page's address on a thread of its own.
        bool m_ProbePages;
        Services() : m_ProbePages(true) {}
    };

    // The tabs and switch (Pt1/Pt2 make the text screens' buttons).
    static const wchar_t* const kTabSubLayouts[6];
    static const wchar_t* const kTabLabels[6];
    static const wchar_t* const kAboutTextIds[4];
    static const wchar_t* const kHelpTextId;
    static const wchar_t* const kTabletHelpTextId;
    static const wchar_t* const kNoInternetId;
    // Analytics event of opening the usage page.
    static constexpr int32_t kUsagePageEvent = 30024;
    // The text area reaches this far left of "ABOUT"'s own box, in pixels.
    static constexpr float kTextAreaLeftMargin = 4.0f;

    // Registers the layer for 30, 31, 32, 33, 34 and 50 with the factory.
    static void RegisterScreen(LayoutLayerFactory& factory, const Services& services);

    HelpLegalLayoutLayer(int screenId, const Services& services = Services());
    ~HelpLegalLayoutLayer() override;

    void OnDraw(qx::SpriteGraphics& graphics) override;
    using LayoutLayer::OnDraw;
    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    // Handlers (true when handled).
    bool OnAboutPressed();
    bool OnHelpPressed();
    bool OnLicensingPressed();
    bool OnPrivacyPressed();
    bool OnTermsPressed();
    bool OnUsagePressed();
    bool OnUsageSharingPressed();
    bool OnBackPressed();
    bool OnNextPagePressed();
    bool OnPrevPagePressed();

    void InitialiseCallbacksPt1(const qx::String& backSound, const qx::String& navigateSound);
    void InitialiseCallbacksPt2(const qx::String& backSound, const qx::String& navigateSound);
    void InitialiseAboutText();
    void ShowNoInternetDialog();
    void OnWifi3gConnectionNotFound();

    // The about text before paging: the four blocks, the version in the
    // first "{0}" of the fourth.
    static qx::String ComposeAboutText();

    // For the screens' owners and tests.
    const general::ui::TextPager& GetPager() const { return m_Pager; }
    const qx::BaseRectangle<float>& GetTextArea() const { return m_TextArea; }
    float GetSecondPageOffset() const { return m_SecondPageOffset; }
    float GetLastPageGap() const { return m_LastPageGap; }
    bool IsDragging() const { return m_IsDragging; }
    bool IsShowingLastPages() const { return m_ShowingLastPages; }
    bool IsScrolledPastStart() const { return m_ScrolledPastStart; }
    bool IsScrolledPastEnd() const { return m_ScrolledPastEnd; }
    const boost::shared_ptr<qx::IViewWebView>& GetWebView() const { return m_WebView; }
    const boost::shared_ptr<Button>& GetUsageSharingButton() const { return m_UsageSharingButton; }
    // The vertical anchor offset of "ABOUT" (0 without it).
    float GetTextOffset() const;

private:
    bool IsTextScreen(int screenId) const { return screenId == 31 || screenId == 32 || screenId == 50; }
    void InternalBindTab(const boost::shared_ptr<Button>& button, const boost::shared_ptr<qx::layout::Layout>& layout,
                         const wchar_t* subLayout, const wchar_t* label, bool (HelpLegalLayoutLayer::*handler)());
    void InternalSetUpTextArea();
    void InternalMakeTextButtons(int screenId, const qx::String& backSound, const qx::String& navigateSound);
    // The screen size of the current orientation.
    void InternalScreenSize(float& width, float& height) const;
    // "ABOUT_PAGE_2" shows the page after the current one.
    void InternalShowNextPageBelow();
    // Puts "ABOUT" at s and "ABOUT_PAGE_2" below it.
    void InternalApplyOffset(float s);
    // Places the pages after a page button: false with one page or none.
    bool InternalPlacePage(bool next);
    // The language option (0 without options).
    int InternalLocale() const;
    bool InternalOpenLegalPage(const qx::String& address);
    bool InternalIsShown() const;
    // Takes the open page off (by identity) and forgets it.
    void InternalDropWebView();
    bool InternalPushView(const boost::shared_ptr<qx::IView>& view);
    bool InternalPopView(const boost::shared_ptr<qx::IView>& view);

    Services m_Services;
    boost::shared_ptr<Button> m_AboutButton;
    boost::shared_ptr<Button> m_HelpButton;
    boost::shared_ptr<Button> m_PrivacyButton;
    boost::shared_ptr<Button> m_LicenseButton;
    boost::shared_ptr<Button> m_UsageButton;
    boost::shared_ptr<Button> m_UsageSharingButton;
    boost::shared_ptr<Button> m_TermsButton;
    bool m_IsDragging = false;
    float m_DragPointerId = 0.0f;
    float m_LastDragY = 0.0f;
    bool m_ShowingLastPages = false;
    bool m_ScrolledPastStart = false;
    bool m_ScrolledPastEnd = false;
    general::ui::TextPager m_Pager;
    qx::BaseRectangle<float> m_TextArea;
    float m_SecondPageOffset = 0.0f;
    float m_LastPageGap = 0.0f;
    boost::shared_ptr<qx::IViewWebView> m_WebView;
    boost::shared_ptr<LegalPageProbe> m_Probe;
    // Probes of pages already dropped, kept until their threads end so
    // that dropping a page never waits for one.
    std::vector<boost::shared_ptr<LegalPageProbe>> m_RetiredProbes;
};

}  // namespace ui
}  // namespace zarn
