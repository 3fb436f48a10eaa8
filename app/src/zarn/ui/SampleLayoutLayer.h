#pragma once
// The sample screens of our own: screens 901 and 902 (outside the menus'
// ids), each a layout of the sample content (SAMPLE_SCREEN_1 and
// SAMPLE_SCREEN_2) over whatever is shown: a translucent backdrop, two
// panels and a NEXT button. Coming in, the upper panel slides in from the
// left (transition type 1) and the lower one from half a view to the right
// (type 9), both fading in over the transition time; going out they slide
// and fade away the same ways. BTN_NEXT, a layout button on UI_BUTTON,
// changes to the other sample screen, in place, once its press animation
// has played; the second screen's back bar (UI_BUTTON_BACK) and title
// (UI_TITLE) come and go with the common animations, and its BTN_BACK
// leads back to the first.
//
// The screens take the selected career's colour (the police's blue, else
// the racers' orange) on their buttons and bar, show a bounty as the
// language writes it, and a bar a quarter full: BTN_BAR fills it to three
// quarters, BTN_LANGUAGE switches the strings between English and French
// (and back), the texts and the bounty following.
//
// The second screen is the widget page: an arrow box, a slider box, a list
// of 20 rows, shown once the screen stands still, and a radial menu of six
// items that comes and goes with the screen; its items' actions name the
// item on the lower panel.
// The first screen's BTN_DIALOG asks the sample question, a confirmation
// dialog (53) with the string "SAMPLE_DIALOG_QUESTION": the screen goes out
// while the dialog comes in, and comes back once either of its buttons has
// closed it; the answer is kept (GetDialogAnswer).
//
// Only the hosts' ShowScreen builds it (Create): the screen table has no
// class for these ids. Game thread only.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace ui {

class ArrowBox;
class LayoutButton;
class List;
class RadialMenu;
class SliderArrowBox;

class SampleLayoutLayer : public LayoutLayer {
public:
    static constexpr int32_t kFirstScreen = 901;
    static constexpr int32_t kSecondScreen = 902;
    // The names the screens are made of, in the sample content.
    static const wchar_t* const kTexturePackPath;  // "/published/texturepacks_ui/sample_ui.m3g"
    static const wchar_t* const kFirstLayout;      // "SAMPLE_SCREEN_1"
    static const wchar_t* const kSecondLayout;     // "SAMPLE_SCREEN_2"
    static const wchar_t* const kUpperPanel;       // "PANEL_A"
    static const wchar_t* const kLowerPanel;       // "PANEL_B"
    static const wchar_t* const kNextButton;       // "BTN_NEXT"
    static const wchar_t* const kPanelTitle;       // "TITLE", in each panel
    static const wchar_t* const kButtonLabel;      // "LABEL", in the button
    static const wchar_t* const kArrowBox;         // "ARROW_BOX", on the second
    static const wchar_t* const kSliderBox;        // "SLIDER_BOX", on the second
    static const wchar_t* const kList;             // "LIST", on the second
    static const wchar_t* const kListClip;         // "LIST_CLIP", in the list
    static const wchar_t* const kListRow;          // "UI_LIST_BUTTON_1", in the list
    static constexpr int32_t kListRows = 20;
    static const wchar_t* const kBackButton;       // "BTN_BACK", in the second's back bar
    static const wchar_t* const kBar;              // "BAR"
    static const wchar_t* const kBarButton;        // "BTN_BAR"
    static const wchar_t* const kLanguageButton;   // "BTN_LANGUAGE"
    static const wchar_t* const kBountyText;       // "BOUNTY"
    // The second screen's radial menu: its icons' layout, the pack it draws
    // with and its items' labels ("SAMPLE_RADIAL_1" ...).
    static const wchar_t* const kRadialIcons;      // "SAMPLE_RADIAL_ICONS"
    static const wchar_t* const kRadialPackPath;   // "/published/texturepacks_ui/main_menu.m3g"
    static const wchar_t* const kRadialLabelPrefix;  // "SAMPLE_RADIAL_"
    static constexpr int32_t kRadialItems = 6;
    static const wchar_t* const kDialogButton;     // "BTN_DIALOG", on the first
    static const wchar_t* const kDialogQuestion;   // "SAMPLE_DIALOG_QUESTION"
    // The sample question's last answer.
    enum DialogAnswer {
        kNoAnswer = 0,
        kConfirmed = 1,
        kDeclined = 2,
    };
    // The bar as the screen comes, and once BTN_BAR is tapped.
    static constexpr float kInitialBarFraction = 0.25f;
    static constexpr float kTappedBarFraction = 0.75f;
    // The bounty the screens show.
    static constexpr int32_t kSampleBounty = 1234567;
    // The view: the 1024 x 768 screen.
    static constexpr int32_t kViewWidth = 1024;
    static constexpr int32_t kViewHeight = 768;

    static bool IsSampleScreen(int32_t screenId);
    // The layout of a sample screen id; null for any other id.
    static const wchar_t* GetLayoutId(int32_t screenId);
    // The layer with both screens, showing the id, in the colour of the
    // career (zarn::gamedata::CareerType: 1 police, else the racers), its
    // OnConstruction run (recorded on the screen stack, transitioning in);
    // null, with a log line, for another id or when the layout database
    // lacks a layout.
    static boost::shared_ptr<SampleLayoutLayer> Create(int32_t screenId, int career = 0);

    explicit SampleLayoutLayer(int32_t screenId);
    ~SampleLayoutLayer() override;

    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void OnTransitionOut() override;
    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    // The widgets of the second screen; null when its layout lacks them.
    const boost::shared_ptr<ArrowBox>& GetArrowBox() const { return m_ArrowBox; }
    const boost::shared_ptr<SliderArrowBox>& GetSliderBox() const { return m_SliderBox; }
    const boost::shared_ptr<List>& GetList() const { return m_List; }
    const boost::shared_ptr<RadialMenu>& GetRadialMenu() const { return m_RadialMenu; }
    // The radial item last chosen (its action ran); -1 before any.
    int GetRadialChoice() const { return m_RadialChoice; }

    float GetBarFraction() const { return m_BarFraction; }
    // The language the screens switched to: English until BTN_LANGUAGE.
    int GetLanguage() const { return m_Language; }
    // What BTN_BAR and BTN_LANGUAGE do.
    void FillBar();
    void SwitchLanguage();
    // What BTN_DIALOG does: the question, as TransitionToDialog asks it.
    void AskQuestion();
    DialogAnswer GetDialogAnswer() const { return m_DialogAnswer; }

private:
    // Builds the widgets on the second screen's layout.
    void InternalCreateWidgets();
    // The radial menu of the second screen, in the screen's colour; none
    // when the content lacks its icons.
    void InternalCreateRadialMenu(const qx::Color& colour);
    // What a radial item's action does: the lower panel names it.
    void InternalRadialChosen(int index);
    bool InternalRadialShown() const;
    bool InternalWidgetsLive() const;
    void InternalShowWidgets(bool shown);
    // The bar and the bounty of both screens, as they stand.
    void InternalUpdateBarsAndBounty();

    // The other sample screen: where BTN_NEXT leads.
    static int32_t InternalOther(int32_t screenId);

    // The tap callbacks sit on the layout database's shared layouts, which
    // outlive the layer: they reach it through this, emptied when it goes.
    boost::shared_ptr<SampleLayoutLayer*> m_Self;
    boost::shared_ptr<ArrowBox> m_ArrowBox;
    boost::shared_ptr<SliderArrowBox> m_SliderBox;
    boost::shared_ptr<List> m_List;
    boost::shared_ptr<RadialMenu> m_RadialMenu;
    // The icons' own copy, and the buttons that carry the items' actions.
    boost::shared_ptr<qx::layout::Layout> m_RadialIcons;
    std::vector<boost::shared_ptr<LayoutButton>> m_RadialButtons;
    int m_RadialChoice = -1;
    float m_BarFraction = kInitialBarFraction;
    int m_Language = 1;
    DialogAnswer m_DialogAnswer = kNoAnswer;
};

}  // namespace ui
}  // namespace zarn
