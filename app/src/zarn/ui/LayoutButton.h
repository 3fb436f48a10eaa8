#pragma once
// One named entity of a screen layout made a tappable button. The screen
// that owns it (LayoutLayer::AddButton) forwards every frame and every
// event to it, resets it when pointer input is cancelled, and recolours its
// icon with the screen's interface colour.
//
// It hit-tests pointer events against its entity and keeps a small press
// state; a tap calls the screen's callback and plays the tap sound. When
// the entity is a sub-layout of one of the known button layouts
// ("UI_BUTTON", "UI_BUTTON_DUELNET_FRIENDS", "UI_RADIAL_BUTTON",
// "SR_BUTTON") the button is animated: a tap starts the 480 ms press
// animation (swell to 1.1 at 80 ms, held to 400 ms, back at 480 ms, with a
// blink, a fill flash and an expanding ring) and the callback runs when it
// ends; the sound plays at the tap. An unanimated button calls at once and
// plays the sound only when the callback answers true.
//
//     LayoutButton* back = new LayoutButton(layout, L"BTN_BACK", [] { return true; },
//                                           SoundLoader::GetUISoundBack(), true);
//     screen->AddButton(back);
//
// Layouts are the layout database's shared objects and outlive screens:
// the tap callback the button leaves on a layout entity reaches the button
// only through a liveness token, and the button takes it off again when it
// is destroyed (unless another has replaced it meanwhile), so a tap on a
// layout whose button is gone calls nothing.
//
// Owned by its screen through a shared pointer; no virtual functions. Game
// thread only.

#include <array>
#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/animation/KeyframeTrack.h"
#include "qx/Color.h"
#include "qx/QXString.h"

namespace qx {
class Event;
class Timestep;
namespace layout {
class Entity;
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class LayoutButton {
public:
    enum ButtonState : int32_t {
        kButtonIdle = 0,
        kButtonPressed = 1,     // pointer down on the button
        kButtonSlidOff = 2,     // pressed, the pointer has slid off
        kButtonReleased = 3,
        kButtonCancelled = 4,
    };
    enum ButtonIdleState : int32_t {
        kIdleNone = 0,
        kIdleGlow = 1,        // "BTN_WHITE_GLOW" pulses over 1 s
        kIdleIconPulse = 2,   // the icon pulses to "HUD_YELLOW" over 2 s
    };
    // The screen's answer: true when the tap was taken (an unanimated
    // button then plays its sound).
    typedef boost::function<bool()> TapCallback;

    // Length of the press animation; the callback of an animated button
    // runs once it has passed.
    static constexpr int kPressMilliseconds = 480;

    // On the entity of that name in the layout (null when absent: the
    // button ignores every event). With tapViaLayout the layout's own tap
    // dispatch calls the button, which then only tracks the pressed look.
    LayoutButton(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName,
                 const TapCallback& onTap, const boost::shared_ptr<qx::layout::Entity>& highlight,
                 const qx::String& soundName, bool tapViaLayout);
    LayoutButton(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName,
                 const TapCallback& onTap, const qx::String& soundName, bool tapViaLayout);
    LayoutButton(const boost::shared_ptr<qx::layout::Entity>& entity, const TapCallback& onTap,
                 const qx::String& soundName, bool tapViaLayout);
    // A coloured icon gets the base colour back; the tap callback left on
    // the entity goes.
    ~LayoutButton();
    LayoutButton(const LayoutButton&) = delete;
    LayoutButton& operator=(const LayoutButton&) = delete;

    // True when the button used a pointer event.
    bool OnEvent(const qx::Event& event);
    void OnUpdate(const qx::Timestep& step);
    // Stops a running press animation and shows the resting look.
    void Reset();

    void SetDisabled(bool disabled);
    void SetUseDisabledColor(bool use);
    // Ignored while the icon keeps its authored colour (layout flags 0).
    void SetIconColour(qx::Color colour);
    void SetIcon(const boost::shared_ptr<qx::layout::Entity>& icon);
    void SetButtonIdleState(ButtonIdleState state);
    // The entity whose look is animated (and tried second in hit tests).
    void SetButtonEntity(const boost::shared_ptr<qx::layout::Entity>& entity);

    const boost::shared_ptr<qx::layout::Entity>& GetButtonEntity() const { return m_ButtonEntity; }
    const boost::shared_ptr<qx::layout::Layout>& GetButtonLayout() const { return m_ButtonLayout; }
    const boost::shared_ptr<qx::layout::Entity>& GetIcon() const { return m_Icon; }
    bool IsAnimated() const { return m_Animated; }
    bool IsPressed() const { return m_Pressed; }
    bool IsDisabled() const { return m_Disabled; }
    ButtonState GetButtonState() const { return m_ButtonState; }
    ButtonIdleState GetButtonIdleState() const { return m_IdleState; }
    qx::Color GetIconColour() const { return m_IconColour; }
    // The disabled colour when disabled or asked for, else the icon colour.
    qx::Color GetBaseColour() const;
    const KeyframeTrack& GetScaleTrack() const { return m_Scale; }

    // Written directly by screens: taps are ignored while false.
    bool enabled = true;
    // Added to the entity's position in hit tests (a scrolled list row's
    // shift).
    float hitOffsetX = 0.0f;
    float hitOffsetY = 0.0f;

private:
    // What the entity's tap callback holds: the button while it lives.
    struct TapForwarder {
        boost::weak_ptr<LayoutButton*> button;
        void operator()() const;
    };

    void InternalConstruct(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName);
    void InternalRegisterOn(const boost::shared_ptr<qx::layout::Entity>& entity);
    void InternalUnregister();
    // Every track of the press animation.
    typedef std::array<KeyframeTrack*, 5> PressTracks;
    PressTracks InternalPressTracks();
    void InternalBuildPressTracks();
    bool InternalHit(float x, float y) const;
    void InitAnimations();
    void UpdateEntities();
    void TransitionButtonState(ButtonState state);
    void ButtonFillVisible(bool visible);
    void Tapped();
    void InternalPlaySound() const;

    boost::shared_ptr<qx::layout::Entity> m_ButtonEntity;
    boost::shared_ptr<qx::layout::Entity> m_OverrideEntity;
    boost::shared_ptr<qx::layout::Layout> m_ButtonLayout;
    bool m_Disabled = false;
    bool m_Animated = false;
    bool m_Pressed = false;
    KeyframeTrack m_Scale{1.0f};
    KeyframeTrack m_Blink{1.0f};
    KeyframeTrack m_Fill{0.0f};
    KeyframeTrack m_RingOutScale{1.0f};
    KeyframeTrack m_RingOutAlpha{0.0f};
    KeyframeTrack m_Idle{0.0f};
    boost::shared_ptr<qx::layout::Entity> m_Base;
    boost::shared_ptr<qx::layout::Entity> m_FillEntity;
    boost::shared_ptr<qx::layout::Entity> m_Ring;
    boost::shared_ptr<qx::layout::Entity> m_RingOut;
    boost::shared_ptr<qx::layout::Entity> m_Icon;
    qx::Color m_IconColour = qx::Color::WHITE;
    bool m_UseDisabledColour = false;
    qx::Color m_DisabledColour = qx::Color::GRAY;
    ButtonState m_ButtonState = kButtonIdle;
    TapCallback m_OnTap;
    qx::String m_SoundName;
    bool m_TapViaLayout;
    ButtonIdleState m_IdleState = kIdleNone;
    boost::shared_ptr<qx::layout::Entity> m_Highlight;
    // The liveness token of the tap callbacks, and the entities they sit on.
    boost::shared_ptr<LayoutButton*> m_Self;
    boost::shared_ptr<qx::layout::Entity> m_TapEntities[2];
};

}  // namespace ui
}  // namespace zarn
