/*
 * Runs the info screen with its tabs, and the about, help, in-game help and usage sharing screens.
 * OnConstruction binds the tabs and measures the text area, and OnTransitionIn fills the screen
 * being entered. Long texts use two stacked entities: arrow taps and drags move both through
 * InternalApplyOffset, in fractions of the screen height, and the pager's currentPage has to stay
 * in step with what they show. The legal tabs open one web view at a time, which OnLayoutUpdate
 * watches until it fails or is closed.
 */
#include "zarn/ui/HelpLegalLayoutLayer.h"

#include <cstddef>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "general/views/IViewWebView.h"
#include "qx/ClipRectangle.h"
#include "qx/Platform.h"
#include "qx/TextAlignment.h"
#include "qx/WebAddressProbe.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/multiplayer/wifi/Interface.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

// The probe of an open legal page: the engine's web address probe.
class LegalPageProbe : public qx::WebAddressProbe {
public:
    explicit LegalPageProbe(const std::string& address) : qx::WebAddressProbe(address) {}
};

// One index ties this table, kTabLabels and the button and handler arrays in OnConstruction
// together: index 2 is BTN_LICENSE, labelled UI_EULA, on m_LicenseButton with OnLicensingPressed.
// A tab that is added or moved has to change at the same place in all four.
const wchar_t* const HelpLegalLayoutLayer::kTabSubLayouts[6] = {L"BTN_ABOUT",   L"BTN_HELP",  L"BTN_LICENSE",
                                                                L"BTN_PRIVACY", L"BTN_TERMS", L"BTN_USAGE"};
const wchar_t* const HelpLegalLayoutLayer::kTabLabels[6] = {L"UI_ABOUT",   L"UI_HELP",           L"UI_EULA",
                                                            L"UI_PRIVACY", L"UI_TERMSOFSERVICE", L"UI_USAGESHARING"};
const wchar_t* const HelpLegalLayoutLayer::kAboutTextIds[4] = {L"UI_ABOUTTEXT_1", L"UI_ABOUTTEXT_2", L"UI_ABOUTTEXT_3",
                                                               L"UI_ABOUTTEXT_4"};
const wchar_t* const HelpLegalLayoutLayer::kHelpTextId = L"UI_HELPTEXT";
const wchar_t* const HelpLegalLayoutLayer::kTabletHelpTextId = L"UI_HELPTEXT_IPAD";
const wchar_t* const HelpLegalLayoutLayer::kNoInternetId = L"UI_NO_INTERNET";

namespace {

// kHelp and kInGameHelp show the same help text with the same paging. kInGameHelp also takes the
// colour of the selected career, falls back to the pause screen on back, and makes OnLayoutEvent
// and OnLayoutUpdate return true early.
constexpr int kInfo = 30, kAbout = 31, kHelp = 32, kUsage = 34, kInGameHelp = 50;

const wchar_t kText[] = L"ABOUT";
const wchar_t kSecondText[] = L"ABOUT_PAGE_2";
const wchar_t kButtonText[] = L"BTN_TEXT";
// The info screen's last tab has this name too, but here it is looked up in the usage screen's
// layout, where it is the switch that toggles logging.
const wchar_t kUsageSwitch[] = L"BTN_USAGE";

// Gives an empty string while there is no text manager, so callers write a blank text.
qx::String LookUp(const wchar_t* id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(qx::String(id)) : qx::String();
}

// The first "token" in text becomes value; nothing changes without one.
void ReplaceFirst(qx::String& text, const wchar_t* token, const qx::String& value)
{
    // With text "v{0}" and value "1.2" the key is found at 1 and its 3 characters are replaced,
    // which gives "v1.2".
    const qx::String key(token);
    const size_t at = text.find(key);
    if (at != qx::String::npos)
        text.replace(at, key.size(), value);
}

// The cast also gives null for an entity that is not a MutableText, and SetEntityText then changes
// nothing.
boost::shared_ptr<qx::layout::MutableText> TextEntity(const boost::shared_ptr<qx::layout::Layout>& layout,
                                                      const wchar_t* name)
{
    return layout ? boost::dynamic_pointer_cast<qx::layout::MutableText>(layout->GetEntity(name))
                  : boost::shared_ptr<qx::layout::MutableText>();
}

void SetEntityText(const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* name, const qx::String& text)
{
    if (const boost::shared_ptr<qx::layout::MutableText> entity = TextEntity(layout, name))
        entity->SetText(text);
}

void SetEntityVisible(const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* name, bool visible)
{
    if (const boost::shared_ptr<qx::layout::Entity> entity = layout ? layout->GetEntity(name)
                                                                    : boost::shared_ptr<qx::layout::Entity>())
        entity->visible = visible;
}

}  // namespace

void HelpLegalLayoutLayer::RegisterScreen(LayoutLayerFactory& factory, const Services& services)
{
    for (int id : {kInfo, kAbout, kHelp, 33, kUsage, kInGameHelp}) {
        // The creator keeps its own copy of services, since it runs when the factory builds a
        // layer, after this call has returned. The layer has to be made as a shared_ptr, because
        // ShowNoInternetDialog calls shared_from_this.
        factory.RegisterLayoutLayerCreator(id, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<HelpLegalLayoutLayer>(screenId, services);
        });
    }
}

// The buttons exist from the start but have no layout or callback until InternalBindTab, so
// OnLayoutEvent needs no null check on them.
HelpLegalLayoutLayer::HelpLegalLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId),
      m_Services(services),
      m_AboutButton(boost::make_shared<Button>()),
      m_HelpButton(boost::make_shared<Button>()),
      m_PrivacyButton(boost::make_shared<Button>()),
      m_LicenseButton(boost::make_shared<Button>()),
      m_UsageButton(boost::make_shared<Button>()),
      m_UsageSharingButton(boost::make_shared<Button>()),
      m_TermsButton(boost::make_shared<Button>())
{
}

HelpLegalLayoutLayer::~HelpLegalLayoutLayer()
{
    // A legal page that is still up is popped with the layer, as no OnLayoutUpdate would watch it
    // afterwards.
    InternalDropWebView();
}

// Construction --------------------------------------------------------------

void HelpLegalLayoutLayer::InternalBindTab(const boost::shared_ptr<Button>& button,
                                           const boost::shared_ptr<qx::layout::Layout>& layout,
                                           const wchar_t* subLayoutName, const wchar_t* label,
                                           bool (HelpLegalLayoutLayer::*handler)())
{
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout ? layout->GetSubLayout(subLayoutName)
                                                                : boost::shared_ptr<qx::layout::SubLayout>();
    // A layout without this tab leaves the button unbound; the other tabs are still set up.
    if (!sub)
        return;
    // Cloned before the button and the label use it, so that they work on this tab's own copy of
    // the referenced layout.
    sub->CloneReferencedLayout();
    button->SetSubLayout(sub);
    button->SetupDefaultEntities();
    button->SetDownEntity(qx::String(kButtonText));
    button->SetSelected(false);
    button->SetParentLayoutRect(GetFullViewRect());
    // The handler is a member pointer, which lets one function bind the six tabs and the usage
    // switch. Its bool result is dropped here.
    button->SetCallback([this, handler] { (this->*handler)(); });
    button->SetSoundName(sound::SoundLoader::GetUISoundSelect());
    SetEntityText(sub->referencedLayout(), kButtonText, LookUp(label));
}

// Callers divide pixels by this height to get anchor offsets: 40 pixels on a view 800 high are
// 0.05. Each of them checks for a height of 0 before it divides.
void HelpLegalLayoutLayer::InternalScreenSize(float& width, float& height) const
{
    const qx::BaseRectangle<float> view = GetFullViewRect();
    width = view.width;
    height = view.height;
}

void HelpLegalLayoutLayer::InternalSetUpTextArea()
{
    // The area is measured on the about layout when the layer contains that screen, otherwise on
    // the in-game help. With neither, m_TextArea is not set here.
    const int textScreen = ContainsScreen(kAbout) ? kAbout : ContainsScreen(kInGameHelp) ? kInGameHelp : 0;
    const boost::shared_ptr<qx::layout::Layout> layout = textScreen ? GetLayout(textScreen)
                                                                    : boost::shared_ptr<qx::layout::Layout>();
    if (!layout)
        return;
    const boost::shared_ptr<qx::layout::Entity> text = layout->GetEntity(kText);
    const boost::shared_ptr<qx::layout::Entity> second = layout->GetEntity(kSecondText);
    if (!text || !second) {
        // Nothing to clip or to place below: the area stays empty, so no
        // drag starts.
        QX_LOG(g_UIWarn) << "help: layout " << textScreen << " lacks " << (text ? "ABOUT_PAGE_2" : "ABOUT")
                         << "; its text is not clipped\n";
        return;
    }
    float width = 0.0f, height = 0.0f;
    InternalScreenSize(width, height);
    m_TextArea = layout->GetEntityRect(kText, 0.0f, 0.0f, width, height);
    // The left edge moves out while the right edge stays: with a margin of 10, an area at x 100
    // and 600 wide becomes x 90 and 610 wide, and still ends at 700.
    m_TextArea.x -= kTextAreaLeftMargin;
    m_TextArea.width += kTextAreaLeftMargin;
    text->SetClipRegion(boost::make_shared<qx::ClipRectangle>(m_TextArea));
    second->SetClipRegion(boost::make_shared<qx::ClipRectangle>(m_TextArea));
    const qx::BaseRectangle<float> below = layout->GetEntityRect(kSecondText, 0.0f, 0.0f, width, height);
    // The offset that moves the second entity's top to the bottom edge of the area. With the area
    // at y 100 and 400 high, the entity at y 300 and a view of 800, it is (500 - 300) / 800 =
    // 0.25.
    m_SecondPageOffset = height > 0.0f ? (m_TextArea.y + m_TextArea.height - below.y) / height : 0.0f;
}

void HelpLegalLayoutLayer::OnConstruction()
{
    if (ContainsScreen(kInfo)) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kInfo);
        const boost::shared_ptr<Button> buttons[6] = {m_AboutButton,   m_HelpButton,  m_LicenseButton,
                                                      m_PrivacyButton, m_TermsButton, m_UsageButton};
        bool (HelpLegalLayoutLayer::*const handlers[6])() = {
            &HelpLegalLayoutLayer::OnAboutPressed,   &HelpLegalLayoutLayer::OnHelpPressed,
            &HelpLegalLayoutLayer::OnLicensingPressed, &HelpLegalLayoutLayer::OnPrivacyPressed,
            &HelpLegalLayoutLayer::OnTermsPressed,   &HelpLegalLayoutLayer::OnUsagePressed};
        for (int k = 0; k < 6; ++k)
            InternalBindTab(buttons[k], layout, kTabSubLayouts[k], kTabLabels[k], handlers[k]);
    }
    // This label is a first value: OnTransitionIn rewrites it as enable or disable from the
    // current logging state.
    if (ContainsScreen(kUsage))
        InternalBindTab(m_UsageSharingButton, GetLayout(kUsage), kUsageSwitch, L"UI_DISABLEUSAGESHARING",
                        &HelpLegalLayoutLayer::OnUsageSharingPressed);
    InternalSetUpTextArea();
    LayoutLayer::OnConstruction();
}

void HelpLegalLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const qx::String back = sound::SoundLoader::GetUISoundBack();
    const qx::String navigate = sound::SoundLoader::GetUISoundNavigate();
    if (ContainsScreen(kInfo)) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kInfo);
        // On the info screen BTN_BACK sits inside a sub layout, while the other screens look it up
        // directly in their own layout.
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout ? layout->GetSubLayout(L"UI_BUTTON_BACK")
                                                                        : boost::shared_ptr<qx::layout::SubLayout>()) {
            sub->CloneReferencedLayout();
            AddButton(new LayoutButton(sub->referencedLayout(), L"BTN_BACK", [this] { return OnBackPressed(); }, back,
                                       true));
        }
    }
    InitialiseCallbacksPt1(back, navigate);
    InitialiseCallbacksPt2(back, navigate);
}

// A screen that the layer does not contain adds no buttons, so the two InitialiseCallbacks methods
// can name the text screens without checking.
void HelpLegalLayoutLayer::InternalMakeTextButtons(int screenId, const qx::String& backSound,
                                                   const qx::String& navigateSound)
{
    if (!ContainsScreen(screenId))
        return;
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(screenId);
    AddButton(new LayoutButton(layout, L"BTN_BACK", [this] { return OnBackPressed(); }, backSound, true));
    AddButton(new LayoutButton(layout, L"HLP_UP", [this] { return OnPrevPagePressed(); }, navigateSound, true));
    AddButton(new LayoutButton(layout, L"HLP_DOWN", [this] { return OnNextPagePressed(); }, navigateSound, true));
}

void HelpLegalLayoutLayer::InitialiseCallbacksPt1(const qx::String& backSound, const qx::String& navigateSound)
{
    InternalMakeTextButtons(kAbout, backSound, navigateSound);
    InternalMakeTextButtons(kInGameHelp, backSound, navigateSound);
}

void HelpLegalLayoutLayer::InitialiseCallbacksPt2(const qx::String& backSound, const qx::String& navigateSound)
{
    InternalMakeTextButtons(kHelp, backSound, navigateSound);
    if (ContainsScreen(kUsage))
        AddButton(new LayoutButton(GetLayout(kUsage), L"BTN_BACK", [this] { return OnBackPressed(); }, backSound,
                                   true));
}

// Animations ----------------------------------------------------------------

void HelpLegalLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    static const std::vector<const wchar_t*> info = {
        L"TXT_HELP",  L"TXT_ABOUT", L"BTN_ABOUT", L"BTN_HELP", L"BTN_LICENSE", L"BTN_PRIVACY", L"BTN_TERMS",
        L"BTN_USAGE", L"BG_BTN_1",  L"BG_BTN_2",  L"BG_BTN_3", L"BG_BTN_4",    L"BG_BTN_5"};
    // Both page entities have to be listed: InitializeAnimations asks the container for their
    // animators and leaves out a page that has none.
    static const std::vector<const wchar_t*> text = {kText, L"BG_TEXT", L"BTN_BACK", kSecondText};
    static const std::vector<const wchar_t*> usage = {kText, L"BG_TEXT", L"BTN_BACK", kUsageSwitch, L"BG_BTN"};
    const qx::BaseRectangle<float> view = GetFullViewRect();
    for (int id : {kInfo, kAbout, kHelp, kUsage, kInGameHelp}) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(id);
        if (!layout)
            continue;
        const std::vector<const wchar_t*>& names = id == kInfo ? info : id == kUsage ? usage : text;
        for (const wchar_t* name : names) {
            // The text list serves three layouts, so a name that one of them lacks is passed over.
            if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
                CreateAnimatedEntity(entity, view, id);
        }
    }
}

void HelpLegalLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const int state = GetCurrentScreenState();
    InitializeCommonAnimations(true, static_cast<ScreenState>(state), 0.0f);
    const float d = GetCommonDelay();
    // Any state other than transitioning out gets the fade in, not just transitioning in.
    const TransitionFlags fade = state == kScreenTransitioningOut ? kTransitionFadeOut : kTransitionFadeIn;
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    auto animate = [&](const wchar_t* name, TransitionType type, float delay) {
        if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
            AnimateEntity(entity, type, fade, delay, 0.0f);
    };
    const int screen = GetCurrentScreen();
    if (screen == kInfo) {
        const TransitionType type = state == kScreenTransitioningOut ? kSlideOutToRight : kSlideInFromLeft;
        // A button and its background share a delay so that they move as one, and the rows follow
        // 0.1 apart. With a common delay d of 0.5, BTN_TERMS and BG_BTN_4 both start at 0.8.
        const struct {
            const wchar_t* name;
            float delay;
        } rows[] = {{L"TXT_HELP", 0.0f},    {L"TXT_ABOUT", 0.0f},   {L"BTN_ABOUT", 0.0f}, {L"BTN_HELP", 0.0f},
                    {L"BG_BTN_1", 0.0f},    {L"BTN_LICENSE", 0.1f}, {L"BG_BTN_2", 0.1f},  {L"BTN_PRIVACY", 0.2f},
                    {L"BG_BTN_3", 0.2f},    {L"BTN_TERMS", 0.3f},   {L"BG_BTN_4", 0.3f},  {L"BTN_USAGE", 0.4f},
                    {L"BG_BTN_5", 0.4f}};
        for (const auto& row : rows)
            animate(row.name, type, d + row.delay);
    } else if (IsTextScreen(screen)) {
        animate(L"BG_TEXT", kNoSlide, d);
        animate(L"BTN_BACK", kNoSlide, d);
        const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
        for (const wchar_t* name : {kText, kSecondText}) {
            const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name);
            // The animator itself is needed here, because the positions are set on it and
            // AnimateEntity takes none.
            const boost::shared_ptr<AnimatedEntity> animated =
                entity && container ? container->GetAnimatedEntity(entity) : boost::shared_ptr<AnimatedEntity>();
            if (!animated)
                continue;
            // The pages fade where the paging left them, without sliding.
            const float y = entity->GetAnchorOffsetY();
            // Start and end are the same point, so the custom slide keeps the page's offset y for
            // the whole fade.
            animated->SetTargetPosition(0.0f, y, 0.0f, y, kSmoothstep);
            AnimateEntity(entity, kCustomSlide, fade, d, 0.0f);
        }
    } else if (screen == kUsage) {
        for (const wchar_t* name : {L"BG_TEXT", L"BTN_BACK", kUsageSwitch, L"BG_BTN", kText})
            animate(name, kNoSlide, d);
    }
}

// Entering a screen ---------------------------------------------------------

float HelpLegalLayoutLayer::GetTextOffset() const
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::Entity> text = layout ? layout->GetEntity(kText)
                                                              : boost::shared_ptr<qx::layout::Entity>();
    return text ? text->GetAnchorOffsetY() : 0.0f;
}

// Fills the lower entity with the page after currentPage. OnTransitionIn also calls this for a
// text of a single page, so GetPage has to accept an index past the last page.
void HelpLegalLayoutLayer::InternalShowNextPageBelow()
{
    SetEntityText(GetCurrentLayout(), kSecondText, m_Pager.GetPage(m_Pager.currentPage + 1));
}

// Moves both pages together, where s is the upper page's offset. Paging and dragging both go
// through here, so the distance between the two pages stays the same.
void HelpLegalLayoutLayer::InternalApplyOffset(float s)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::Entity> text = layout ? layout->GetEntity(kText)
                                                              : boost::shared_ptr<qx::layout::Entity>();
    const boost::shared_ptr<qx::layout::Entity> second = layout ? layout->GetEntity(kSecondText)
                                                                : boost::shared_ptr<qx::layout::Entity>();
    float width = 0.0f, height = 0.0f;
    InternalScreenSize(width, height);
    const float gap = height > 0.0f ? m_Pager.spareHeight / height : 0.0f;
    if (text)
        text->SetAnchorOffset(text->GetAnchorOffsetX(), s);
    // The gap pulls the lower page up by the pager's spare height, so it follows the upper page's
    // text and not the bottom of the area. With m_SecondPageOffset 0.25, a spare height of 40 on
    // 800 (0.05) and s = -0.1, the lower page goes to 0.1.
    if (second)
        second->SetAnchorOffset(0.0f, m_SecondPageOffset - gap + s);
}

void HelpLegalLayoutLayer::OnTransitionIn()
{
    const int screen = GetCurrentScreen();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    float width = 0.0f, height = 0.0f;
    InternalScreenSize(width, height);
    bool arrows = true;
    if (IsTextScreen(screen)) {
        // Each entry starts the text at the top of page 0 again.
        m_IsDragging = false;
        m_ShowingLastPages = m_ScrolledPastStart = m_ScrolledPastEnd = false;
        const boost::shared_ptr<qx::layout::MutableText> text = TextEntity(layout, kText);
        const boost::shared_ptr<qx::layout::MutableText> second = TextEntity(layout, kSecondText);
        const bool both = text && second;
        const qx::TextAlignment::HorizontalAlignment across =
            screen == kAbout ? qx::TextAlignment::CENTER : qx::TextAlignment::LEFT;
        if (both) {
            text->SetAlignment(across, qx::TextAlignment::TOP);
            second->SetAlignment(across, qx::TextAlignment::TOP);
        }
        if (screen == kAbout) {
            if (both)
                InternalApplyOffset(0.0f);
            InitialiseAboutText();
        } else {
            if (screen == kInGameHelp) {
                // Without the service, or when it returns null, 2 is used as the career.
                gamedata::ProgressionManager* progression =
                    m_Services.m_GetProgression ? m_Services.m_GetProgression() : nullptr;
                UpdateColourForCareer(progression ? static_cast<int>(progression->GetSelectedCareer()) : 2);
            }
            UpdateTitle(L"UI_HELP");
            m_Pager.SetTextEntity(layout, qx::String(kText), 0.0f, 0.0f, width, height);
            // An installed m_IsTablet overrides the platform's own device check.
            const bool tablet =
                m_Services.m_IsTablet ? m_Services.m_IsTablet() : qx::Platform::GetPlatform().IsDeviceiPad();
            m_Pager.SetText(LookUp(tablet ? kTabletHelpTextId : kHelpTextId));
        }
        // Applied after the pager has its text, so that the gap comes from the spareHeight the
        // pager holds now.
        if (both)
            InternalApplyOffset(0.0f);
        // The last page's spare height as a fraction of the screen. InternalPlacePage and
        // OnPointerMove use it to find where scrolling ends, so it has to be renewed whenever the
        // text is set.
        m_LastPageGap = height > 0.0f ? m_Pager.lastPageSpareHeight / height : 0.0f;
        InternalShowNextPageBelow();
        // A text of one page has nowhere to go, so its arrows are hidden.
        arrows = screen == kAbout ? m_Pager.pages.size() != 1 : m_Pager.pages.size() >= 2;
    } else if (screen == kInfo) {
        UpdateTitle(L"UI_HELPABOUT");
    } else if (screen == kUsage) {
        UpdateTitle(L"UI_USAGESHARING");
        // The texts name what a tap would do, not the present state: with logging disabled they
        // offer to enable it.
        const bool disabled = qx::pelio::PELIO::GetPELIO().GetLoggingDisabled();
        SetEntityText(layout, kText,
                      LookUp(disabled ? L"UI_ENABLEUSAGESHARINGTEXT" : L"UI_DISABLEUSAGESHARINGTEXT"));
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout ? layout->GetSubLayout(kUsageSwitch)
                                                                        : boost::shared_ptr<qx::layout::SubLayout>())
            SetEntityText(sub->referencedLayout(), kButtonText,
                          LookUp(disabled ? L"UI_ENABLEUSAGESHARING" : L"UI_DISABLEUSAGESHARING"));
        arrows = false;
    }
    LayoutLayer::OnTransitionIn();
    SetEntityVisible(layout, L"ARROW_UP", arrows);
    SetEntityVisible(layout, L"ARROW_DOWN", arrows);
}

void HelpLegalLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
}

void HelpLegalLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

qx::String HelpLegalLayoutLayer::ComposeAboutText()
{
    // The version text has a {0} of its own, which is filled while it is still a separate string.
    qx::String version = LookUp(kAboutTextIds[3]);
    ReplaceFirst(version, L"{0}", qx::Platform::GetPlatform().GetApplicationVersion());
    // The tokens are filled in order, and every search starts at the front, so an inserted text
    // must not contain a later token such as {2}: it would take that token's value.
    qx::String text = L"{0}\n{1}\n{2}\n{3}";
    ReplaceFirst(text, L"{0}", LookUp(kAboutTextIds[0]));
    ReplaceFirst(text, L"{1}", LookUp(kAboutTextIds[1]));
    ReplaceFirst(text, L"{2}", LookUp(kAboutTextIds[2]));
    ReplaceFirst(text, L"{3}", version);
    return text;
}

void HelpLegalLayoutLayer::InitialiseAboutText()
{
    UpdateTitle(L"UI_ABOUT");
    float width = 0.0f, height = 0.0f;
    InternalScreenSize(width, height);
    // The pager gets its entity and the screen size before the text that it has to split into
    // pages.
    m_Pager.SetTextEntity(GetCurrentLayout(), qx::String(kText), 0.0f, 0.0f, width, height);
    m_Pager.SetText(ComposeAboutText());
}

// Events and frames ---------------------------------------------------------

bool HelpLegalLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // The in-game help returns before the state check. On the other screens the result is false
    // even when a button reacted, and the buttons get events just while the screen is active, so a
    // tap during a transition does nothing.
    const int screen = GetCurrentScreen();
    if (screen == kInGameHelp)
        return true;
    if (GetCurrentScreenState() != kScreenActive)
        return false;
    if (screen == kInfo) {
        for (const boost::shared_ptr<Button>* button :
             {&m_AboutButton, &m_HelpButton, &m_LicenseButton, &m_PrivacyButton, &m_UsageButton, &m_TermsButton})
            (*button)->OnEvent(event);
    } else if (screen == kUsage) {
        m_UsageSharingButton->OnEvent(event);
    }
    return false;
}

bool HelpLegalLayoutLayer::OnLayoutUpdate(const qx::Timestep& step)
{
    (void)step;
    // Goes from the back so that an erase does not move the entries still to be checked; an empty
    // list ends at once. It stands before the early return, so finished probes are released on the
    // in-game help as well.
    for (size_t k = m_RetiredProbes.size(); k-- > 0;) {
        if (m_RetiredProbes[k]->GetState() != qx::WebAddressProbe::kPending)
            m_RetiredProbes.erase(m_RetiredProbes.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (GetCurrentScreen() == kInGameHelp)
        return true;
    if (GetCurrentScreen() == kInfo && m_WebView) {
        // Either source is enough: the web view's own failure or a failed probe of the same
        // address.
        const bool failed =
            m_WebView->DidFailToLoad() || (m_Probe && m_Probe->GetState() == qx::WebAddressProbe::kFailed);
        if (failed) {
            QX_LOG(g_UIWarn) << "help: the legal page did not load\n";
            // Dropped before the dialog opens. With m_WebView null the next frame does not report
            // the same failure again, and a new tap can open a page.
            InternalDropWebView();
            ShowNoInternetDialog();
        } else if (!InternalIsShown()) {
            // Closed by the player: forgotten, so a late failure reaches
            // nothing.
            InternalDropWebView();
        }
    }
    return false;
}

// Handlers ------------------------------------------------------------------

bool HelpLegalLayoutLayer::OnAboutPressed()
{
    TransitionToScreen(kAbout);
    return true;
}

bool HelpLegalLayoutLayer::OnHelpPressed()
{
    TransitionToScreen(kHelp);
    return true;
}

bool HelpLegalLayoutLayer::OnBackPressed()
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // A missing factory counts as an empty stack, which gives 0 and leads to the fixed targets
    // below.
    int target = factory ? factory->GetPreviousScreenOnStack() : 0;
    if (target <= 0) {
        // Nothing below on the stack: the screen this one is reached from.
        const int screen = GetCurrentScreen();
        // The info screen leads to the main menu, the in-game help to the pause screen, and the
        // about, help and usage screens to the info screen.
        target = screen == kInfo ? kMainMenuScreen : screen == kInGameHelp ? kPauseScreen : kInfo;
    }
    TransitionToScreen(target);
    return true;
}

bool HelpLegalLayoutLayer::OnUsagePressed()
{
    qx::pelio::PELIO& service = qx::pelio::PELIO::GetPELIO();
    // The page event respects the player's choice: it is not logged while logging is disabled.
    if (!service.GetLoggingDisabled())
        service.LogOrvoServer(kUsagePageEvent);
    TransitionToScreen(kUsage);
    return true;
}

bool HelpLegalLayoutLayer::OnUsageSharingPressed()
{
    qx::pelio::PELIO& service = qx::pelio::PELIO::GetPELIO();
    // The texts on the screen are not changed here, because the method leaves the screen at once;
    // OnTransitionIn reads the new state on the next entry.
    service.SetLoggingDisabled(!service.GetLoggingDisabled());
    return OnBackPressed();
}

bool HelpLegalLayoutLayer::OnTermsPressed()
{
    return InternalOpenLegalPage(LocaleUtilities::GetTermsOfServiceURL(InternalLocale()));
}

bool HelpLegalLayoutLayer::OnPrivacyPressed()
{
    return InternalOpenLegalPage(LocaleUtilities::GetPrivacyPolicyURL(InternalLocale()));
}

bool HelpLegalLayoutLayer::OnLicensingPressed()
{
    return InternalOpenLegalPage(LocaleUtilities::GetEULAURL(InternalLocale()));
}

bool HelpLegalLayoutLayer::OnNextPagePressed()
{
    if (!IsTextScreen(GetCurrentScreen()))
        return false;
    m_Pager.NextPage();
    // A drag that reached the end already shows the last page below while currentPage is still
    // count - 2. The first step only catches up with that page, so a second one is made.
    if (m_ScrolledPastEnd)
        m_Pager.NextPage();
    return InternalPlacePage(true);
}

bool HelpLegalLayoutLayer::OnPrevPagePressed()
{
    if (!IsTextScreen(GetCurrentScreen()))
        return false;
    // After a drag into a page, the first tap returns to the top of that page: on page 2 at offset
    // -0.2 it goes to page 2 at 0. InternalPlacePage clears the flag, so the next tap goes to page
    // 1.
    if (m_ScrolledPastStart)
        SetEntityText(GetCurrentLayout(), kText, m_Pager.GetPage(m_Pager.currentPage));
    else
        m_Pager.PreviousPage();
    return InternalPlacePage(false);
}

// Puts the entities where the pager's currentPage wants them after an arrow tap, with next telling
// the direction. It returns false, and moves nothing, for a text of one page or a view without
// height.
bool HelpLegalLayoutLayer::InternalPlacePage(bool next)
{
    m_ScrolledPastEnd = false;
    m_ScrolledPastStart = false;
    const int count = static_cast<int>(m_Pager.pages.size());
    if (count <= 1)
        return false;
    float width = 0.0f, height = 0.0f;
    InternalScreenSize(width, height);
    if (height <= 0.0f)
        return false;
    float s = 0.0f;
    // The last page is shown in the lower entity with the page before it above, so that its text
    // can end at the bottom of the area. From here currentPage is count - 1 while the upper entity
    // holds count - 2; m_ShowingLastPages records this for OnPointerMove.
    if (m_Pager.currentPage == count - 1) {
        SetEntityText(GetCurrentLayout(), kText, m_Pager.GetPage(count - 2));
        SetEntityText(GetCurrentLayout(), kSecondText, m_Pager.GetPage(count - 1));
        m_ShowingLastPages = true;
        const double a = m_TextArea.height;
        // With an area of 400, a spare height of 40, a view of 800 and m_LastPageGap 0.2, going
        // forward lifts by 0.45 and gives s = -0.249; coming back lifts by 0.5 and gives -0.299.
        // The extra 0.001 keeps the second value just above the drag's end limit, 0.2 - 0.5 =
        // -0.3.
        const double lift = next ? (a - m_Pager.spareHeight) / height : a / height;
        s = static_cast<float>(static_cast<double>(m_LastPageGap) + 0.001 - lift);
    } else {
        InternalShowNextPageBelow();
        m_ShowingLastPages = false;
    }
    InternalApplyOffset(s);
    return true;
}

// Dragging ------------------------------------------------------------------

void HelpLegalLayoutLayer::OnPointerPress(const qx::Event& event)
{
    LayoutLayer::OnPointerPress(event);
    WidgetPointer pointer;
    const bool isPointer = GetWidgetPointer(event, pointer);
    // A text of one page does not scroll, so no drag starts on it.
    if (!isPointer || !IsTextScreen(GetCurrentScreen()) || m_Pager.pages.size() <= 1)
        return;
    // From here the position is relative to the text area. The left and top edges count as inside,
    // the right and bottom edges as outside; an area left empty by InternalSetUpTextArea therefore
    // accepts no press.
    const float x = static_cast<float>(pointer.x) - m_TextArea.x;
    const float y = static_cast<float>(pointer.y) - m_TextArea.y;
    if (x < 0.0f || x >= m_TextArea.width || y < 0.0f || y >= m_TextArea.height)
        return;
    m_LastDragY = static_cast<float>(pointer.y);
    m_IsDragging = true;
    // A second finger pressed inside the area takes the drag over, and moves of the first are then
    // ignored. The id is kept as a float, so the move and release handlers cast theirs in the same
    // way before comparing.
    m_DragPointerId = static_cast<float>(pointer.pointer);
}

void HelpLegalLayoutLayer::OnPointerRelease(const qx::Event& event)
{
    LayoutLayer::OnPointerRelease(event);
    WidgetPointer pointer;
    const bool isPointer = GetWidgetPointer(event, pointer);
    // Another pointer's release leaves the drag running.
    if (isPointer && static_cast<float>(pointer.pointer) == m_DragPointerId)
        m_IsDragging = false;
}

void HelpLegalLayoutLayer::OnPointerMove(const qx::Event& event)
{
    LayoutLayer::OnPointerMove(event);
    WidgetPointer pointer;
    const bool isPointer = GetWidgetPointer(event, pointer);
    const int count = static_cast<int>(m_Pager.pages.size());
    if (!isPointer || !m_IsDragging || count <= 1 || static_cast<float>(pointer.pointer) != m_DragPointerId)
        return;
    // Worked out anew on each move: it is set again at the end if the page is still scrolled.
    m_ScrolledPastStart = false;
    const float y = static_cast<float>(pointer.y);
    const float d = y - m_LastDragY;
    // Stored on every accepted move, so d is the step since the last event and not the distance
    // from the press.
    m_LastDragY = y;
    if (!IsTextScreen(GetCurrentScreen()))
        return;
    float width = 0.0f, height = 0.0f;
    InternalScreenSize(width, height);
    if (height <= 0.0f)
        return;
    // b is the area's height as a fraction of the screen, the distance that one page step is
    // worth: 400 on 800 gives 0.5.
    const float b = m_TextArea.height / height;
    float s = GetTextOffset() + d / height;
    // InternalPlacePage left currentPage on the last page while the upper entity shows the one
    // before. Stepping back once makes currentPage name the upper page again, which the checks
    // below rely on.
    if (m_ShowingLastPages) {
        m_Pager.PreviousPage();
        InternalShowNextPageBelow();
        m_ShowingLastPages = false;
    }
    // Dragged down past the top of the page. Page 0 stops there; on a later page the previous one
    // takes over a page height higher: on page 1, s = 0.01 with b = 0.5 becomes page 0 at -0.49,
    // so the text does not jump.
    if (s >= 0.0f) {
        if (m_Pager.currentPage == 0) {
            s = 0.0f;
        } else {
            m_Pager.PreviousPage();
            InternalShowNextPageBelow();
            s -= b;
        }
    }
    // Dragged up by a whole page: on page 0, s = -0.51 with b = 0.5 becomes page 1 at -0.01. The
    // step stops at count - 2, since the last page is shown in the lower entity. It also undoes
    // the step above when s was exactly 0 on a later page.
    if (s <= -b && m_Pager.currentPage < count - 2) {
        s += b;
        m_Pager.NextPage();
        InternalShowNextPageBelow();
    } else if (s <= m_LastPageGap - b && m_Pager.currentPage >= count - 2) {
        // The end of the text: with m_LastPageGap 0.2 and b = 0.5 the offset stops at -0.3. The
        // flag tells OnNextPagePressed that the last page is already in view.
        s = m_LastPageGap - b;
        m_ScrolledPastEnd = true;
    }
    // Set for any offset below the top, on page 0 too, so that the up arrow first returns to the
    // start of the page.
    if (s < 0.0f)
        m_ScrolledPastStart = true;
    InternalApplyOffset(s);
}

// Legal pages ---------------------------------------------------------------

int HelpLegalLayoutLayer::InternalLocale() const
{
    // Without a factory or options the locale is kUndefined, and the address is then looked up for
    // that value.
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    const boost::shared_ptr<gamedata::Options> options = factory ? factory->GetOptions()
                                                                 : boost::shared_ptr<gamedata::Options>();
    return options ? options->m_Locale.GetValue() : LocaleUtilities::kUndefined;
}

// Shared by the terms, privacy and licence tabs. Every path returns true, so a failure reaches the
// player through the dialog and not through the result. The checks run from the connection to the
// address to the view, and m_WebView stays null until the page is really up.
bool HelpLegalLayoutLayer::InternalOpenLegalPage(const qx::String& address)
{
    if (m_WebView) {
        // One page at a time: a tap that reaches the tabs while it is up
        // opens nothing more.
        QX_LOG(g_UIWarn) << "help: a legal page is open; the tap is ignored\n";
        return true;
    }
    if (!::multiplayer::wifi::Interface::TestWifi3g()) {
        ShowNoInternetDialog();
        return true;
    }
    const std::string bytes = qx::StringToStdString(address);
    bool secure = false;
    std::string host, path;
    int32_t port = 0;
    // An address that cannot be split into its parts is refused before a view is made. The log
    // line takes at most its first 80 bytes.
    if (!qx::WebAddressProbe::SplitAddress(bytes, secure, host, port, path)) {
        QX_LOG(g_UIWarn) << "help: no web address for the legal page (\"" << bytes.substr(0, 80)
                         << "\"): nothing is opened\n";
        ShowNoInternetDialog();
        return true;
    }
    const boost::shared_ptr<qx::IViewWebView> view =
        m_Services.m_CreateWebView ? m_Services.m_CreateWebView() : qx::IViewWebView::CreateViewWebView();
    if (!view) {
        QX_LOG(g_UIWarn) << "help: no web view for the legal page\n";
        ShowNoInternetDialog();
        return true;
    }
    // Loading and orientation are set before the push, so the view is already prepared when it
    // appears.
    view->LoadURL(address);
    view->SetOrientation(qx::Platform::GetPlatform().GetViewOrientation());
    if (!InternalPushView(view)) {
        QX_LOG(g_UIWarn) << "help: the legal page could not be shown\n";
        ShowNoInternetDialog();
        return true;
    }
    // Stored after the push has succeeded; set earlier, a failed push would leave a page counted
    // as open and the next tap would be ignored.
    m_WebView = view;
    // The probe checks the same address beside the web view, and without it failures come from
    // DidFailToLoad alone.
    if (m_Services.m_ProbePages)
        m_Probe = boost::make_shared<LegalPageProbe>(bytes);
    return true;
}

bool HelpLegalLayoutLayer::InternalPushView(const boost::shared_ptr<qx::IView>& view)
{
    // An installed service replaces the platform here, in InternalPopView and in InternalIsShown.
    // The three belong together: with just m_PushView set, the platform would be asked about a
    // view that was never pushed to it.
    return m_Services.m_PushView ? m_Services.m_PushView(view) : qx::Platform::GetPlatform().PushView(view);
}

bool HelpLegalLayoutLayer::InternalPopView(const boost::shared_ptr<qx::IView>& view)
{
    return m_Services.m_PopView ? m_Services.m_PopView(view) : qx::Platform::GetPlatform().PopView(view);
}

// Asks about m_WebView, so both callers check that it is set first.
bool HelpLegalLayoutLayer::InternalIsShown() const
{
    return m_Services.m_IsShown ? m_Services.m_IsShown(m_WebView) : qx::Platform::GetPlatform().IsViewShown(m_WebView);
}

void HelpLegalLayoutLayer::InternalDropWebView()
{
    // The view is popped while it is still shown; one that the player has closed is just released.
    // This has to come before the reset, as both calls need m_WebView.
    if (m_WebView && InternalIsShown())
        InternalPopView(m_WebView);
    m_WebView.reset();
    // A probe still waiting for its answer is moved to m_RetiredProbes, where OnLayoutUpdate
    // releases it once its state is no longer pending. Its late result no longer reaches m_Probe,
    // so it cannot raise the dialog.
    if (m_Probe && m_Probe->GetState() == qx::WebAddressProbe::kPending)
        m_RetiredProbes.push_back(m_Probe);
    m_Probe.reset();
}

void HelpLegalLayoutLayer::ShowNoInternetDialog()
{
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(LookUp(kNoInternetId), false);
    // The dialog can outlive this layer, so its callback holds a weak pointer and does nothing
    // once the layer is gone. The cast back is valid because the pointer was made from this
    // object.
    const boost::weak_ptr<LayoutLayer> self = shared_from_this();
    options->confirmCallback = [self] {
        if (const boost::shared_ptr<LayoutLayer> layer = self.lock())
            static_cast<HelpLegalLayoutLayer&>(*layer).OnWifi3gConnectionNotFound();
    };
    TransitionToDialog(options);
}

void HelpLegalLayoutLayer::OnWifi3gConnectionNotFound() {}

}  // namespace ui
}  // namespace zarn
