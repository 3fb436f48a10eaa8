/*
 * Puts two sample screens into one layer, with buttons that move between them; the second screen
 * also carries working widgets and a radial menu. Create loads both layouts into containers first,
 * because the widgets and the menu are then built from the second one, and calls OnConstruction
 * last. Each frame a single condition, second screen active and enabled, decides whether the
 * widgets are visible, updated and given events, while the menu is also updated and drawn as that
 * screen comes and goes. Callbacks hold a weak pointer to m_Self, a small shared cell with the
 * layer's address, so that one running late finds no layer and does nothing.
 */
#include "zarn/ui/SampleLayoutLayer.h"

#include <cwchar>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/TexturePack.h"
#include "qx/layout/Entity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/List.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/Slider.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const SampleLayoutLayer::kTexturePackPath = L"/published/texturepacks_ui/sample_ui.m3g";
const wchar_t* const SampleLayoutLayer::kFirstLayout = L"SAMPLE_SCREEN_1";
const wchar_t* const SampleLayoutLayer::kSecondLayout = L"SAMPLE_SCREEN_2";
const wchar_t* const SampleLayoutLayer::kUpperPanel = L"PANEL_A";
const wchar_t* const SampleLayoutLayer::kLowerPanel = L"PANEL_B";
const wchar_t* const SampleLayoutLayer::kNextButton = L"BTN_NEXT";
const wchar_t* const SampleLayoutLayer::kPanelTitle = L"TITLE";
const wchar_t* const SampleLayoutLayer::kButtonLabel = L"LABEL";
const wchar_t* const SampleLayoutLayer::kArrowBox = L"ARROW_BOX";
const wchar_t* const SampleLayoutLayer::kSliderBox = L"SLIDER_BOX";
const wchar_t* const SampleLayoutLayer::kList = L"LIST";
const wchar_t* const SampleLayoutLayer::kListClip = L"LIST_CLIP";
// Serves twice in InternalCreateWidgets: the entity is handed to the list items as their row, and
// its rectangle gives the place of the first row.
const wchar_t* const SampleLayoutLayer::kListRow = L"UI_LIST_BUTTON_1";
const wchar_t* const SampleLayoutLayer::kBackButton = L"BTN_BACK";
const wchar_t* const SampleLayoutLayer::kBar = L"BAR";
const wchar_t* const SampleLayoutLayer::kBarButton = L"BTN_BAR";
const wchar_t* const SampleLayoutLayer::kLanguageButton = L"BTN_LANGUAGE";
const wchar_t* const SampleLayoutLayer::kBountyText = L"BOUNTY";
const wchar_t* const SampleLayoutLayer::kRadialIcons = L"SAMPLE_RADIAL_ICONS";
const wchar_t* const SampleLayoutLayer::kRadialPackPath = L"/published/texturepacks_ui/main_menu.m3g";
// A one-based number is appended to make the string id, so item index 0 uses "SAMPLE_RADIAL_1".
// The icon names in InternalCreateRadialMenu count the same way, which keeps picture and label
// paired.
const wchar_t* const SampleLayoutLayer::kRadialLabelPrefix = L"SAMPLE_RADIAL_";
const wchar_t* const SampleLayoutLayer::kDialogButton = L"BTN_DIALOG";
const wchar_t* const SampleLayoutLayer::kDialogQuestion = L"SAMPLE_DIALOG_QUESTION";

namespace {

// How far right of its place the lower panel starts, in view widths.
constexpr float kLowerPanelStart = 0.5f;

// The text of a panel's title, by the panel's sub-layout.
void SetPanelTitle(const qx::layout::Layout& layout, const wchar_t* panel, const qx::String& text)
{
    // The title belongs to the layout that the panel's sub-layout refers to, not to the screen's
    // layout, hence the extra step. A panel that is absent, or refers to no layout, is passed over
    // silently.
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout.GetSubLayout(panel);
    if (sub && sub->referencedLayout())
        sub->referencedLayout()->SetMutableText(SampleLayoutLayer::kPanelTitle, text);
}

}  // namespace

bool SampleLayoutLayer::IsSampleScreen(int32_t screenId)
{
    return screenId == kFirstScreen || screenId == kSecondScreen;
}

// Gives null for an id that is neither sample screen, so callers must check the id first; Create
// loops over the two known ids and needs no test.
const wchar_t* SampleLayoutLayer::GetLayoutId(int32_t screenId)
{
    return screenId == kFirstScreen ? kFirstLayout : screenId == kSecondScreen ? kSecondLayout : nullptr;
}

// The first screen gives the second; any other id, not just the second, gives the first.
int32_t SampleLayoutLayer::InternalOther(int32_t screenId)
{
    return screenId == kFirstScreen ? kSecondScreen : kFirstScreen;
}

// Returns an empty pointer when the id is no sample screen, when there is no layout store, or when
// either of the two layouts is missing: both are needed whichever screen opens, as the layer moves
// between them. A missing factory or texture pack does not stop it; the screens then go without
// the pack, and without a factory also without its colours and button copies.
boost::shared_ptr<SampleLayoutLayer> SampleLayoutLayer::Create(int32_t screenId, int career)
{
    QX_FAIL_COND_V(!IsSampleScreen(screenId), g_UIWarn, boost::shared_ptr<SampleLayoutLayer>(),
                   "screens: " << screenId << " is no sample screen");
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    QX_FAIL_COND_V(!layouts, g_UIWarn, boost::shared_ptr<SampleLayoutLayer>(),
                   "screens: no layout store for the sample screens");
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Without its pack the screen still shows its panels and texts.
    const boost::shared_ptr<qx::TexturePack> pack =
        factory ? factory->GetTexturePack(kTexturePackPath) : boost::shared_ptr<qx::TexturePack>();
    if (!pack)
        QX_LOG(g_UIWarn) << "screens: the sample screens have no pack " << qx::String(kTexturePackPath) << "\n";
    const boost::shared_ptr<SampleLayoutLayer> layer = boost::make_shared<SampleLayoutLayer>(screenId);
    // Career 1 takes the cop colour and every other value the racer colour. White stands in when
    // there is no factory to ask.
    const qx::Color colour = !factory     ? qx::Color::WHITE
                             : career == 1 ? factory->GetCopUIEntityColour()
                                           : factory->GetRacerUIEntityColour();
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<qx::layout::Layout> layout = layouts->GetLayout(GetLayoutId(id));
        QX_FAIL_COND_V(!layout, g_UIWarn, boost::shared_ptr<SampleLayoutLayer>(),
                       "screens: the layout database has no " << qx::String(GetLayoutId(id)) << " for screen " << id);
        // Each button its own copy of its button layout, as the menus'
        // screens have them: the label set below stays this screen's.
        if (factory)
            factory->InitButtonSublayouts(layout);
        qx::String title = L"Sample screen ";
        title += std::to_wstring(id).c_str();
        SetPanelTitle(*layout, kUpperPanel, title);
        SetPanelTitle(*layout, kLowerPanel, id == kFirstScreen ? L"In from the left and the right" : L"And back again");
        layout->SetMutableText(kButtonLabel, L"Next");
        if (const boost::shared_ptr<qx::layout::SubLayout> bar = layout->GetSubLayout(L"UI_TITLE")) {
            if (bar->referencedLayout())
                bar->referencedLayout()->SetMutableText(L"UI_TITLE", L"Sample screens");
        }
        layer->AddLayout(id, boost::make_shared<LayoutContainer>(pack, layout, 0, 0, kViewWidth, kViewHeight, colour));
    }
    layer->InternalCreateWidgets();
    layer->InternalCreateRadialMenu(colour);
    layer->InternalUpdateBarsAndBounty();
    layer->OnConstruction();
    return layer;
}

// Builds the second screen's arrow box, slider and list from the sub-layouts it finds. Each one is
// optional: where a piece is missing its pointer stays empty, and the event, update and draw
// methods test the pointers for that reason. The widgets end up hidden, and OnLayoutUpdate shows
// them once the screen is active.
void SampleLayoutLayer::InternalCreateWidgets()
{
    const boost::shared_ptr<LayoutContainer> container = GetContainer(kSecondScreen);
    const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
    if (!layout)
        return;
    // The container's rectangle as floats. Every widget below resolves its place against this same
    // parent area, so they line up with the layout they came from.
    const qx::BaseRectangle<float> area(static_cast<float>(container->GetX()), static_cast<float>(container->GetY()),
                                        static_cast<float>(container->GetWidth()),
                                        static_cast<float>(container->GetHeight()));
    if (const boost::shared_ptr<qx::layout::SubLayout> arrows = layout->GetSubLayout(kArrowBox)) {
        m_ArrowBox = ArrowBox::Create(arrows, qx::Color::WHITE, area, ArrowBox::ChangeCallback());
        for (const wchar_t* level : {L"Easy", L"Medium", L"Hard"})
            m_ArrowBox->AddItem(ArrowBoxItem(level, level));
    }
    if (const boost::shared_ptr<qx::layout::SubLayout> slider = layout->GetSubLayout(kSliderBox)) {
        // Its own copy, as the arrow box takes: its bar's clip stays its own.
        slider->CloneReferencedLayout();
        m_SliderBox = boost::make_shared<SliderArrowBox>();
        m_SliderBox->SetLayout(slider->referencedLayout());
        m_SliderBox->SetParentLayoutRect(area);
        m_SliderBox->SetUpUIEntityColour(qx::Color::WHITE);
        m_SliderBox->SetNormalisedSliderPosition(0.5f, false);
    }
    const boost::shared_ptr<qx::layout::SubLayout> list = layout->GetSubLayout(kList);
    const boost::shared_ptr<qx::layout::Layout> listLayout = list ? list->referencedLayout() : nullptr;
    const boost::shared_ptr<qx::layout::Entity> row =
        listLayout ? listLayout->GetEntity(kListRow) : boost::shared_ptr<qx::layout::Entity>();
    // A row that was found implies a listLayout, so the second test can use it without a check of
    // its own. Both pieces are required: the clip's rectangle becomes the list's view and the
    // row's rectangle the place of the first item.
    if (row && listLayout->GetEntity(kListClip)) {
        const qx::BaseRectangle<float> view = listLayout->GetEntityRect(kListClip, area.x, area.y, area.width, area.height);
        const qx::BaseRectangle<float> first = listLayout->GetEntityRect(kListRow, area.x, area.y, area.width, area.height);
        m_List = boost::make_shared<List>(List::kVertical, view, GetContainer(kSecondScreen)->GetTexturePack(), first);
        for (int32_t k = 0; k < kListRows; ++k) {
            // The items share one row entity and one starting rectangle, and differ only in the
            // position, name and time set below. No action is attached to them, as the tap
            // callback is empty.
            const boost::shared_ptr<TimeboardListItem> item = boost::make_shared<TimeboardListItem>(
                row, first, view, L"NAME", L"", L"TIME", L"", L"POS", TimeboardListItem::TapCallback());
            item->SetPositionText(std::to_wstring(k + 1).c_str());
            qx::String name = L"Driver ";
            name += std::to_wstring(k + 1).c_str();
            item->SetHeadingText(name);
            // Made-up lap times, a little slower down the board.
            const int32_t hundredths = 6234 + 137 * k;
            wchar_t time[16];
            // Splits hundredths of a second into minutes, seconds and hundredths. Row 0 has 6234:
            // 6234 / 6000 is 1, 62 % 60 is 2 and 6234 % 100 is 34, giving "1:02.34"; row 1 has
            // 6371 and gives "1:03.71". The zero padding keeps the columns the same width.
            swprintf(time, 16, L"%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
            item->SetValueText(time);
            m_List->AddItem(item);
        }
    }
    InternalShowWidgets(false);
}

// Needs m_Self, which the constructor sets, for the items' callbacks. Without the icon layout
// m_RadialMenu stays empty, and each method that uses the menu tests for that.
void SampleLayoutLayer::InternalCreateRadialMenu(const qx::Color& colour)
{
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> icons = layouts ? layouts->GetLayout(kRadialIcons) : nullptr;
    if (!icons) {
        QX_LOG(g_UIWarn) << "screens: the sample screens have no " << qx::String(kRadialIcons)
                         << "; the widget page goes without its radial menu\n";
        return;
    }
    // The menu tints and scales the icons: a copy of our own.
    m_RadialIcons = icons->Duplicate();
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Not const like its neighbours, because the RadialMenu constructor takes the pack pointer by
    // non-const reference.
    boost::shared_ptr<qx::TexturePack> pack =
        factory ? factory->GetTexturePack(kRadialPackPath) : boost::shared_ptr<qx::TexturePack>();
    const boost::weak_ptr<SampleLayoutLayer*> self = m_Self;
    std::vector<RadialMenuItem> items;
    for (int32_t k = 0; k < kRadialItems; ++k) {
        qx::String icon = L"ICON_";
        icon += std::to_wstring(k + 1).c_str();
        // An icon missing from the layout leaves its item out of the ring, and the rest close up.
        const boost::shared_ptr<qx::layout::ImageRegion> region = m_RadialIcons->GetImageRegion(icon);
        if (!region)
            continue;
        // The item's action is the tap callback its button leaves on the
        // icon; the menu calls it once its selection has played.
        const int index = k;
        // The index captured here is the icon's number less one, not the item's position in the
        // ring. If "ICON_2" were missing, "ICON_3" would be second in the ring but still report
        // index 2, so InternalRadialChosen would still find its label, "SAMPLE_RADIAL_3". The
        // buttons are kept in m_RadialButtons because they supply the action that the menu runs.
        m_RadialButtons.push_back(boost::make_shared<LayoutButton>(
            region,
            [self, index] {
                const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
                if (!layer || !*layer)
                    return false;
                (*layer)->InternalRadialChosen(index);
                return true;
            },
            qx::String(), true));
        qx::String label = kRadialLabelPrefix;
        label += std::to_wstring(k + 1).c_str();
        items.push_back(RadialMenuItem(region, label, sound::SoundLoader::GetUISoundSelect()));
    }
    m_RadialMenu = boost::make_shared<RadialMenu>(RadialMenu::kMenuLayoutId, pack, items, colour);
}

// Runs from the icon's callback after the selection animation. The choice is stored before the
// checks, so it is recorded even when there is no layout or text manager to show it. Otherwise the
// item's translated label becomes the lower panel's title.
void SampleLayoutLayer::InternalRadialChosen(int index)
{
    m_RadialChoice = index;
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kSecondScreen);
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    if (!layout || !texts)
        return;
    qx::String label = kRadialLabelPrefix;
    label += std::to_wstring(index + 1).c_str();
    SetPanelTitle(*layout, kLowerPanel, texts->GetString(label));
}

// Wider than InternalWidgetsLive: the states in which the screen comes in or goes out count too,
// since the menu animates itself through them. Only the off and closed states are ruled out.
bool SampleLayoutLayer::InternalRadialShown() const
{
    const int32_t state = GetCurrentScreenState();
    return m_RadialMenu && GetCurrentScreen() == kSecondScreen && IsEnabled() && state != kScreenOff &&
           state != kScreenClosed;
}

// The base class goes first, so the current screen is read as it stands after the base has done
// its part. The menu belongs to the second screen and must not start its own way in when the first
// one appears. OnTransitionOut mirrors this.
void SampleLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    if (m_RadialMenu && GetCurrentScreen() == kSecondScreen)
        m_RadialMenu->InitTransitionIn();
}

void SampleLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
    if (m_RadialMenu && GetCurrentScreen() == kSecondScreen)
        m_RadialMenu->InitTransitionOut();
}

// The one gate for widget visibility, events, updates and the list's drawing. Requiring the active
// state excludes both transitions, when the panels under the widgets are moving.
bool SampleLayoutLayer::InternalWidgetsLive() const
{
    return GetCurrentScreen() == kSecondScreen && GetCurrentScreenState() == kScreenActive && IsEnabled();
}

void SampleLayoutLayer::InternalShowWidgets(bool shown)
{
    // Over the panels only while they stand still.
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kSecondScreen);
    if (!layout)
        return;
    for (const wchar_t* name : {kArrowBox, kSliderBox, kList})
        layout->SetEntityVisible(name, shown);
}

// Only the radial menu can stop an event here. The arrow box, slider and list each see it and
// their results are ignored, so the layout's own buttons still get it from the base class. While
// the widgets are not live, the event goes straight to the base.
bool SampleLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    if (!InternalWidgetsLive())
        return LayoutLayer::OnLayoutEvent(event);
    // What the menu takes (a touch on its ring) goes no further.
    if (m_RadialMenu && m_RadialMenu->OnEvent(event))
        return true;
    if (m_ArrowBox)
        m_ArrowBox->OnEvent(event);
    if (m_SliderBox)
        m_SliderBox->OnEvent(event);
    if (m_List)
        m_List->OnEvent(event);
    return LayoutLayer::OnLayoutEvent(event);
}

bool SampleLayoutLayer::OnLayoutUpdate(const qx::Timestep& step)
{
    // Read once, so that visibility and updates agree within a frame. The base update runs last,
    // which means a state change made there reaches the widgets on the next call.
    const bool live = InternalWidgetsLive();
    InternalShowWidgets(live);
    // The menu runs its own ways in and out with the screen's.
    if (InternalRadialShown())
        m_RadialMenu->Update(step);
    if (live) {
        if (m_SliderBox)
            m_SliderBox->OnUpdate(step);
        if (m_List)
            m_List->OnUpdate(step);
    }
    return LayoutLayer::OnLayoutUpdate(step);
}

void SampleLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    // The base draws the panels first, so that the menu and then the list come out on top of them.
    LayoutLayer::OnDraw(graphics);
    if (InternalRadialShown())
        m_RadialMenu->Draw(graphics);
    if (m_List && InternalWidgetsLive())
        m_List->OnDraw(graphics);
}

// The cell is allocated separately from the layer and holds a plain pointer back to it. Callbacks
// take weak pointers to the cell, so they neither keep the layer alive nor need to be unregistered
// before it goes.
SampleLayoutLayer::SampleLayoutLayer(int32_t screenId) : LayoutLayer(screenId), m_Self(new SampleLayoutLayer*(this))
{
}

// Clearing the cell matters even though it is released just afterwards: a callback that has
// already locked it keeps the cell alive, and sees from the null that the layer is gone. That is
// why callbacks test both the lock and the pointer inside.
SampleLayoutLayer::~SampleLayoutLayer()
{
    *m_Self = nullptr;
}

void SampleLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // The buttons are the layer's for its life; a layer handed out again
    // keeps the ones it made.
    if (!GetButtons().empty())
        return;
    // On a repeated call nothing from here on runs, so the bar and language taps registered
    // further down are not set twice either.
    const boost::weak_ptr<SampleLayoutLayer*> self = m_Self;
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(id);
        if (!layout)
            continue;
        // Makes a button action for a given target screen. The layer cell and the target are
        // captured by value, because the action outlives this loop. It returns false, having done
        // nothing, when the layer no longer exists.
        const auto goTo = [self](int32_t target) {
            return [self, target] {
                const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
                if (!layer || !*layer)
                    return false;
                (*layer)->TransitionToScreen(target);
                return true;
            };
        };
        // Through the layout's taps: the layout decides which entity a
        // touch is on, the button animates and calls when it has.
        AddButton(new LayoutButton(layout, kNextButton, goTo(InternalOther(id)), sound::SoundLoader::GetUISoundSelect(),
                                   true));
        // On the second screen the next button leads to the first screen as well, since
        // InternalOther maps second to first. The back button goes to the same place with a
        // different sound.
        if (id == kSecondScreen && layout->GetEntity(kBackButton))
            AddButton(new LayoutButton(layout, kBackButton, goTo(kFirstScreen), sound::SoundLoader::GetUISoundBack(),
                                       true));
        if (id == kFirstScreen && layout->GetEntity(kDialogButton))
            AddButton(new LayoutButton(
                layout, kDialogButton,
                [self] {
                    const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
                    if (!layer || !*layer)
                        return false;
                    (*layer)->AskQuestion();
                    return true;
                },
                sound::SoundLoader::GetUISoundPopup(), true));
        // These two taps are registered directly on the layout, on both screens, with no
        // LayoutButton in between. The layout is shared and can hold them longer than the layer
        // lives, hence the weak pointer.
        layout->RegisterOnTapCallback(kBarButton, [self] {
            const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
            if (layer && *layer)
                (*layer)->FillBar();
        });
        layout->RegisterOnTapCallback(kLanguageButton, [self] {
            const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
            if (layer && *layer)
                (*layer)->SwitchLanguage();
        });
    }
}

void SampleLayoutLayer::AskQuestion()
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    // Without a text manager the dialog shows the string id itself in place of the question.
    const boost::shared_ptr<DialogOptions> options =
        boost::make_shared<DialogOptions>(texts ? texts->GetString(kDialogQuestion) : qx::String(kDialogQuestion), false);
    // The dialog outlives nothing of the layer it answers.
    const boost::weak_ptr<SampleLayoutLayer*> self = m_Self;
    // Builds the confirm and the decline callback from one lambda, each with its own answer copied
    // in. Both must be set on the options before TransitionToDialog hands them over. The answer
    // lands in m_DialogAnswer, which keeps its earlier value until a button is chosen.
    const auto answer = [self](DialogAnswer given) {
        return [self, given] {
            const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
            if (layer && *layer)
                (*layer)->m_DialogAnswer = given;
        };
    };
    options->confirmCallback = answer(kConfirmed);
    options->declineCallback = answer(kDeclined);
    TransitionToDialog(options);
}

// The fraction is shared by both screens, so a tap on either one fills both bars. Further taps set
// the same value again and change nothing.
void SampleLayoutLayer::FillBar()
{
    m_BarFraction = kTappedBarFraction;
    InternalUpdateBarsAndBounty();
}

void SampleLayoutLayer::SwitchLanguage()
{
    // French goes to English, and any other language goes to French.
    m_Language = m_Language == LocaleUtilities::kFrench ? LocaleUtilities::kEnglish : LocaleUtilities::kFrench;
    // The order matters: the new strings must be loaded before the layouts drop their cached ones,
    // or they could look up the old language again. The bounty comes last because it is a composed
    // text set by this layer, not one that a layout looks up by id. If loading fails, the texts on
    // show are left alone.
    if (!LocaleUtilities::ReloadStrings(m_Language))
        return;
    // Every layout looks its texts up again in the new language.
    if (qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance())
        layouts->ClearCachedStrings();
    InternalUpdateBarsAndBounty();
}

// Writes the bounty text and the bar fraction to both screens, not just the current one, so that
// they match after a change of screen. Called at creation and after each change to the fraction or
// the language. A layout without a bar still gets its bounty text.
void SampleLayoutLayer::InternalUpdateBarsAndBounty()
{
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<LayoutContainer> container = GetContainer(id);
        const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
        if (!layout)
            continue;
        layout->SetMutableText(kBountyText, LocaleUtilities::GetBountyString(kSampleBounty));
        if (const boost::shared_ptr<qx::layout::SubLayout> bar = layout->GetSubLayout(kBar))
            UpdateSubLayoutBar(bar, m_BarFraction,
                               qx::BaseRectangle<float>(static_cast<float>(container->GetX()),
                                                        static_cast<float>(container->GetY()),
                                                        static_cast<float>(container->GetWidth()),
                                                        static_cast<float>(container->GetHeight())));
    }
}

// Registers both panels of each screen with their containers, along with the rectangle where they
// rest. InitializeAnimations later looks them up by the same entity, so this has to run first.
void SampleLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<LayoutContainer> container = GetContainer(id);
        const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
        if (!layout)
            continue;
        for (const wchar_t* panel : {kUpperPanel, kLowerPanel}) {
            const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntityRef<qx::layout::Entity>(panel);
            if (!entity)
                continue;
            const qx::BaseRectangle<float> rect =
                entity->GetRect(static_cast<float>(container->GetX()), static_cast<float>(container->GetY()),
                                static_cast<float>(container->GetWidth()), static_cast<float>(container->GetHeight()));
            container->AddAnimatedEntity(boost::make_shared<AnimatedEntity>(entity, rect));
        }
    }
}

// Sets up the current screen's panels for the way in or the way out: the upper slides at the left
// edge, the lower moves from or to the right, and both fade. Only the current container is
// touched.
void SampleLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    InitializeCommonAnimations(true, static_cast<ScreenState>(GetCurrentScreenState()), 0.0f);
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
    if (!layout)
        return;
    // Every state other than transitioning out is set up as a way in.
    const bool in = GetCurrentScreenState() != kScreenTransitioningOut;
    const boost::shared_ptr<AnimatedEntity> upper =
        container->GetAnimatedEntity(layout->GetEntityRef<qx::layout::Entity>(kUpperPanel));
    if (upper) {
        // The same animated entity serves both directions, so it is reset before the settings for
        // this run are put on it.
        upper->Reset();
        upper->SetInitialDelay(0.0f);
        upper->SetTransitionType(in ? kSlideInFromLeft : kSlideOutToLeft);
        upper->SetTransitionFlags(in ? kTransitionFadeIn : kTransitionFadeOut, kLinear);
    }
    const boost::shared_ptr<AnimatedEntity> lower =
        container->GetAnimatedEntity(layout->GetEntityRef<qx::layout::Entity>(kLowerPanel));
    if (lower) {
        lower->Reset();
        lower->SetInitialDelay(0.0f);
        lower->SetTransitionType(kCustomSlide);
        // The arguments are start x, y and end x, y as offsets from the resting place. With
        // kLowerPanelStart at 0.5 and a view 1000 units wide, the panel comes in from 500 units to
        // the right and ends at offset 0; the way out swaps the two ends.
        if (in)
            lower->SetTargetPosition(kLowerPanelStart, 0.0f, 0.0f, 0.0f, kSmoothstep);
        else
            lower->SetTargetPosition(0.0f, 0.0f, kLowerPanelStart, 0.0f, kSmoothstep);
        lower->SetTransitionFlags(in ? kTransitionFadeIn : kTransitionFadeOut, kLinear);
    }
}

}  // namespace ui
}  // namespace zarn
