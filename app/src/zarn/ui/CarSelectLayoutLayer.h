#pragma once
// The car select screens: police car select (25), racer car select (26),
// free look at the chosen car (36) and the racer car's colour picker (37),
// all in one layer so that moving between them keeps the car shown and the
// colour being edited.
//
// The car is drawn by the 3D menu scene behind the layer. The layer tells
// it what to show only through the factory's PostEvent (1098-1101 camera
// moves, 1106/1107 car changes, 1110 colour changes) and waits for its
// car-loaded answer (1108/1109) before it announces another car or leaves.
// One car change is in flight at a time; steps made meanwhile update the
// name, bars and lock text at once, and the car stopped on is announced
// when the answer comes. A scene that never answers is given up on after
// kCarLoadTimeoutMilliseconds of the services' clock.
//
// The colour is edited as integer hue (0-360), saturation and value
// (0-100) on three sliders drawn as gradient bands; each slider keeps the
// integer it was last set to beside its position, so a set position always
// reads back as that integer.
//
// Game thread only, like every screen.

#include <cstdint>
#include <random>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
class SpriteGraphics;
namespace componentsold {
template <class T>
class component_ptr;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata
namespace ui {

class LayoutButton;
class Slider;

// What the screens use of the rest of the game; the application fills it
// over GetDefaultServices, tests fill their own.
struct CarSelectServices {
    gamedata::ProgressionManager* progression = nullptr;
    gamedata::GameDescriptionComponent* game = nullptr;
    // Writes the save file; false when it could not.
    boost::function<bool()> save;
    // Milliseconds of a steady clock: the load watchdog and the seed.
    boost::function<int64_t()> clock;
    // A string-table text (the text manager when unset).
    boost::function<qx::String(const qx::String&)> text;
    // An amount of bounty as shown (LocaleUtilities::GetBountyString when
    // unset).
    boost::function<qx::String(int)> bounty;
    // Queues a pop-up tip unless it was queued or shown before.
    boost::function<void(const qx::String&)> queueTip;
    // Records an analytics event by its id.
    boost::function<void(int)> analytics;
    // Tablets measure the speed label against a wider limit.
    bool tablet = false;
};

// The whole-number colour model of the picker: hue 0-360 (360 is 0 again),
// saturation and value 0-100, to opaque red, green and blue 0-255. Values
// outside are held to their ranges.
qx::Color CarSelectHSVToColour(int hue, int saturation, int value);

// One rectangle of a gradient band with its corner colours in FillRect's
// order (top left, bottom left, bottom right, top right).
struct GradientRect {
    qx::BaseRectangle<int> rect;
    std::vector<qx::Color> colours;
};
// The bands as the painters fill them; type 2 is vertical, any other
// horizontal. The hue band is six rectangles of ceil(length / 6), the last
// reaching up to 5 units past the band.
std::vector<GradientRect> HueBandRects(float x, float y, float width, float height, int type);
GradientRect SaturationBandRect(float x, float y, float width, float height, int type, int hue);
GradientRect ValueBandRect(float x, float y, float width, float height, int type);

class CarSelectLayoutLayer : public LayoutLayer {
public:
    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> CarPtr;

    static constexpr int64_t kCarLoadTimeoutMilliseconds = 10000;
    static constexpr int kBarMilliseconds = 500;
    static constexpr float kPhoneSpeedLabelWidth = 40.0f;
    static constexpr float kTabletSpeedLabelWidth = 50.0f;
    // The unlock kinds the layer clears when it is built: event, tier,
    // rank and car.
    static constexpr int kAllUnlockKinds = 15;

    // The engine's clock, the usage service and the device kind; no
    // progression, game or save file (the application adds them).
    static CarSelectServices GetDefaultServices();

    CarSelectLayoutLayer(int screenId, const CarSelectServices& services);
    ~CarSelectLayoutLayer() override;

    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void ReturnFromDialog() override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event&) override {}
    void OnPointerMove(const qx::Event&) override {}
    void OnPointerRelease(const qx::Event&) override {}

    // Buttons: true when the press was taken.
    bool OnPreviousCarPressed();
    bool OnNextCarPressed();
    bool OnAcceptPressed();
    bool OnBackPressed();
    bool OnFreelookPressed();
    bool OnCarColourPressed();
    bool OnRandomColourPressed();
    // The prompts' actions.
    void OnCarBackConfirm();
    void OnCarColorBackConfirm();
    void OnBackDecline() {}

    void PlayerCarChanged(int index, bool force);
    void UpdateLockedState(int index);
    void UpdateCarStats(int index);
    void UpdateCarStatBars();

    void DrawHueSlider(qx::SpriteGraphics& graphics, float x, float y, float width, float height, int type);
    void DrawSatSlider(qx::SpriteGraphics& graphics, float x, float y, float width, float height, int type);
    void DrawValueSlider(qx::SpriteGraphics& graphics, float x, float y, float width, float height, int type);

    // State, for the hosts and tests.
    int GetSavedCarIndex() const { return m_SavedCarIndex; }
    int GetLoadingCarIndex() const { return m_LoadingCarIndex; }
    int GetCurrentCarIndex() const { return m_CurrentCarIndex; }
    int GetCarCount() const { return m_CarCount; }
    int GetCarLoadState() const { return m_CarLoadState; }
    bool IsCarLocked() const { return m_IsCarLocked; }
    bool IsCopCareer() const { return m_IsCopCareer; }
    bool IsLeavePending() const { return m_LeavePending; }
    bool IsMovedToPreviousCar() const { return m_MovedToPreviousCar; }
    bool IsPlayTransition() const { return m_PlayTransition; }
    int GetHue() const { return m_Hue; }
    int GetSaturation() const { return m_Saturation; }
    int GetValue() const { return m_Value; }
    qx::Color GetCarColour() const { return m_CarColour; }
    qx::Color GetSavedCarColour() const { return m_SavedCarColour; }
    const boost::shared_ptr<Slider>& GetHueSlider() const { return m_HueSlider; }
    const boost::shared_ptr<Slider>& GetSaturationSlider() const { return m_SaturationSlider; }
    const boost::shared_ptr<Slider>& GetValueSlider() const { return m_ValueSlider; }
    LayoutButton* GetAcceptButton() const { return m_AcceptButton; }
    LayoutButton* GetCarColourButton() const { return m_CarColourButton; }
    const Interpolator<float>& GetSpeedBar() const { return m_SpeedBar; }
    const Interpolator<float>& GetHandlingBar() const { return m_HandlingBar; }
    const Interpolator<float>& GetAccelerationBar() const { return m_AccelerationBar; }
    const orvostl::vector<CarPtr>& GetCarDescriptions() const { return m_CarDescriptions; }

    // The speed label's font for its width in "FONT_SMALL_ITALIC_WHITE":
    // the narrow one past 50 on a tablet, past 40 elsewhere.
    static const wchar_t* SpeedLabelFont(float width, bool tablet);

    // A slider set to the integer n of the range (360 or 100), and the
    // integer it reads: the one set while the position is still the one
    // set, else the position times the range, truncated.
    struct SliderInteger {
        float position = -1.0f;
        int value = 0;
    };
    static void SetSliderInteger(Slider& slider, SliderInteger& kept, int value, int range);
    static int ReadSliderInteger(const Slider& slider, const SliderInteger& kept, int range);

private:
    bool InternalIsCarSelectScreen() const;
    // Locked, and the ignore-locked cheat off: not to be chosen.
    bool InternalCarRefused() const;
    bool InternalCarLocked(int index) const;
    qx::String InternalText(const qx::String& id) const;
    void InternalStep(bool previous);
    void InternalAnnounce(int index);
    void InternalSetUpColourScreen();
    void InternalSetColourFromHSV();
    void InternalPostColour(const qx::Color& colour);
    void InternalPrompt(const wchar_t* key, void (CarSelectLayoutLayer::*confirm)());
    void InternalSave();
    void InternalBindButton(const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* entity,
                            bool (CarSelectLayoutLayer::*handler)(), const wchar_t* sound, LayoutButton** stored);
    void InternalTurnDisc(const wchar_t* disc, const wchar_t* turned, float angle);
    void InternalSetLockAlpha(float alpha);
    void InternalAnimateLockOverlay(TransitionFlags flags);

    CarSelectServices m_Services;
    int m_SavedCarIndex = 0;
    int m_LoadingCarIndex = 0;
    int m_CurrentCarIndex = 0;
    int m_CarCount = 0;
    int m_CarLoadState = 0;
    bool m_PlayTransition = false;
    bool m_IsCarLocked = false;
    bool m_WasCarLocked = false;
    bool m_IsCopCareer = false;
    int m_Hue = 0;
    int m_Saturation = 0;
    int m_Value = 0;
    int m_Red = 0;
    int m_Green = 0;
    int m_Blue = 0;
    bool m_MovedToPreviousCar = false;
    bool m_LeavePending = false;
    boost::shared_ptr<Slider> m_HueSlider;
    boost::shared_ptr<Slider> m_SaturationSlider;
    boost::shared_ptr<Slider> m_ValueSlider;
    SliderInteger m_HueKept;
    SliderInteger m_SaturationKept;
    SliderInteger m_ValueKept;
    qx::Color m_SavedCarColour;
    qx::Color m_CarColour;
    std::minstd_rand m_Random;
    orvostl::vector<CarPtr> m_CarDescriptions;
    Interpolator<float> m_AccelerationBar;
    Interpolator<float> m_HandlingBar;
    Interpolator<float> m_SpeedBar;
    Interpolator<float> m_DiscAngle;
    float m_DiscStarsSpeed = 5.0f;
    float m_DiscNumbersSpeed = 3.0f;
    bool m_ShowNewestCar = false;
    LayoutButton* m_AcceptButton = nullptr;
    LayoutButton* m_CarColourButton = nullptr;
    boost::shared_ptr<qx::layout::Entity> m_AcceptIcon;
    // When the car change in flight was announced (the watchdog).
    int64_t m_LoadStartedAt = 0;
};

}  // namespace ui
}  // namespace zarn
