#pragma once
// The race HUD as the race modes and the driver actions see it: the two
// message banners (profile actions and event messages, each a timed
// queue), the warning line with its wrong-way check, the player's speed
// unit and the tutorial overlay. It draws nothing yet; besides running its
// queues it keeps every request in order (messages, warning texts) so that
// the race's trace and the modes' tests read what a player would have been
// shown.
//
// Game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Layer.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/common/SpeedUnits.h"
#include "zarn/driveractions/IActionMessageSink.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/layers/HUDMessageQueue.h"
#include "zarn/layers/TutorialHUD.h"
#include "zarn/ui/DiscBacking.h"

namespace qx {
class Event;
namespace componentsold {
class ComponentType;
}  // namespace componentsold
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace layers {

class IRaceComponent;
}  // namespace layers
namespace car {
class Driver;
}  // namespace car
namespace layers {

class HUDLayer : public qx::Layer, public event::IRaceHUD, public driveractions::IActionMessageSink {
public:
    // The string ids of the unit texts.
    static const wchar_t* const kKphStringID;  // "UI_KPH"
    static const wchar_t* const kMphStringID;  // "UI_MPH"
    static const wchar_t* const kWrongWayStringID;  // "PLAYER_NOTIFY_WRONGWAY"

    // Warning kinds: none, the HUD's own wrong-way warning, a race mode's.
    static constexpr int32_t kWarningNone = 0;
    static constexpr int32_t kWarningWrongWay = 1;
    static constexpr int32_t kWarningRaceMode = 2;

    // What the countdown layout shows: the numbers and discs, or nothing;
    // other values change nothing but the stored type.
    enum CountdownLayoutType {
        kCountdownFull = 0,
        kCountdownHidden = 1,
    };
    // The second marks the numbers swing in before, milliseconds.
    static constexpr int32_t kCountdownThreeMs = 3250;
    static constexpr int32_t kCountdownTwoMs = 2250;
    static constexpr int32_t kCountdownOneMs = 1250;
    static constexpr int32_t kCountdownGoMs = 250;
    // A quarter turn, radians, and the ease window's factor per millisecond.
    static constexpr float kQuarterTurn = 1.5707964f;
    static constexpr float kCountdownEasePerMs = 0.004f;
    // GO stays this long after the countdown, sliding up by kGoSlide of the
    // screen over its last kGoSlideSeconds.
    static constexpr float kGoShowSeconds = 2.0f;
    static constexpr float kGoSlideSeconds = 0.5f;
    static constexpr float kGoSlide = 0.4f;
    // Below this much time left the tutorial's prompt gives way, ms.
    static constexpr int32_t kTutorialTextCutOffMs = 500;
    // The race timer beeps from this many seconds down to 0.
    static constexpr int32_t kRaceTimerBeepSeconds = 10;
    static const wchar_t* const kCountdownSound;   // "ui/unique/countdown"
    static const wchar_t* const kGoSound;          // "ui/unique/go"
    static const wchar_t* const kTimerBeepSound;   // "ui/unique/racetimer_beep"

    HUDLayer();
    ~HUDLayer() override;

    // The start countdown. A mode HUD sets the layout (the cop's or the
    // racer's counter) during the race's intro and feeds it the intro's
    // time left every frame; every call does nothing while no layout is
    // set.
    void SetCountdownLayout(const boost::shared_ptr<qx::layout::Layout>& layout);
    void SetCountdownTimeLeftMillis(int32_t milliseconds, int32_t type);
    // The race has left its intro: GO shows for 2 s (a full countdown
    // only; after a hidden one the layout stays, hidden, with its vignette).
    void EndCountdown();
    // GO's time and slide; releases the layout once GO is over.
    virtual void OnUpdateCountdown(const qx::Timestep& step);
    const boost::shared_ptr<qx::layout::Layout>& GetCountdownLayout() const { return m_CountdownLayout; }
    const boost::shared_ptr<qx::layout::Layout>& GetVignetteLayout() const { return m_VignetteLayout; }
    const ui::DiscBacking& GetCountdownDisc() const { return m_CountdownDisc; }
    bool IsCountdownEnded() const { return m_CountdownEnded != 0.0f; }
    float GetGoTimeLeft() const { return m_GoTimeLeft; }
    int32_t GetCountdownLayoutType() const { return m_CountdownLayoutType; }
    // The disc's angle for a time left, radians: it rests a quarter turn
    // ahead until 250 ms before each second mark, then turns back.
    static float GetCountdownAngle(int32_t milliseconds);

    // The race timer's beeps: each whole second from 10 down to 0 that t
    // has reached since the last call beeps once.
    void UpdateRaceTimerSound(float seconds);
    // The speedometer's digits for the local driver's scaled speed (m/s):
    // its size in the option's unit.
    static int32_t GetSpeedometerValue(float scaledSpeed);
    // The speedometer's unit text: "UNIVERSAL_SPEEDOMETER_METRIC" or
    // "..._IMPERIAL" of the string table.
    static qx::String GetSpeedometerUnitsString();

    // 0 to 1: the alpha of the HUD layout; 0 after a reset.
    float GetFadeIn() const { return m_FadeIn; }

    // The speed units of the player's "UseKPH" option (through the screen
    // factory's options; km/h when there are none), for any caller: they
    // need no HUD.
    static bool IsUsingKph();
    // v × 3.6 in km/h, v × 2.23693 in mph, cut toward zero.
    static int32_t MetersPerSecToCurrentUnit(float metresPerSecond);
    // v × 1.609344 in km/h, v in mph, cut toward zero.
    static int32_t MphToCurrentUnit(float milesPerHour);
    // The string-table text of "UI_KPH" or "UI_MPH" (the id without a
    // table).
    static qx::String GetCurrentUnitsString();
    // event::IRaceHUD: the option's unit.
    bool IsMetric() const override { return IsUsingKph(); }

    // Queues a message on the event banner, behind the waiting ones.
    void PostEventMessage(const HUDMessageOptions& options) override;
    // The driver-action feat just scored (the race hands the HUD to the
    // driver-action manager): replaces whatever the profile banner shows,
    // at once.
    void PostProfileActionMessage(const qx::String& textID, int points) override;

    // The intensity events 1133 to 1141 (one minute left, health down to
    // half ...): each queues its banner of priority 1 for 2 s and is taken
    // (true); any other event is not (false).
    static constexpr int32_t kFirstIntensityEvent = event::kOneMinuteLeftEventId;
    static constexpr int32_t kLastIntensityEvent = event::kLastLapEventId;
    static constexpr float kIntensityMessageSeconds = 2.0f;
    static constexpr int32_t kIntensityMessagePriority = 1;
    bool ProcessIntensityEvent(const qx::Event& event);

    // The race the HUD shows (not owned): the side and the mode the
    // intensity banners name, the local driver whose events it hears (it
    // leaves the driver's listeners when it goes) and the wrong way. Set by
    // the race layer's HUD loading, before the race runs.
    void SetRaceComponent(const boost::shared_ptr<IRaceComponent>& race);

    // A race mode's warning text (kind 2).
    void SetWarningMessageString(const qx::String& text) override;
    // The same from the string table (the id itself without a table).
    void SetWarningMessageStringID(const qx::String& stringID) override;
    // Shown at once; hiding also clears the kind and restarts the wrong-way
    // delay.
    void SetWarningMessageVisible(bool visible) override;
    bool IsWarningMessageVisible() const override { return m_WarningShown; }
    bool IsWarningMessageOwnText() const override { return m_WarningKind == kWarningRaceMode; }
    int32_t GetWarningKind() const { return m_WarningKind; }
    const qx::String& GetWarningMessage() const { return m_WarningText; }
    // Seconds left before a shown warning appears.
    float GetWarningDelay() const { return m_WarningDelay; }
    // The warning entity is drawn: shown and its delay run out.
    bool IsWarningMessageDrawn() const { return m_WarningShown && m_WarningDelay <= 0.0f; }

    TutorialHUD& GetTutorialHUD() override { return m_Tutorial; }
    const TutorialHUD& GetTutorialHUD() const override { return m_Tutorial; }

    const HUDMessageQueue& GetProfileActionQueue() const { return m_ProfileActionQueue; }
    const HUDMessageQueue& GetEventMessageQueue() const { return m_EventMessageQueue; }

    // Every message posted since the last clear, in order.
    const orvostl::vector<HUDMessageOptions>& GetPostedMessages() const { return m_Messages; }
    // Every warning text set (own text or from an id), in order.
    const orvostl::vector<qx::String>& GetWarningHistory() const { return m_WarningHistory; }
    void ClearRecords();

    // Both queues cleared and the overlay's parts shown (a restart); the
    // warning survives.
    virtual void Reset();

    // The intensity events (taken, true); the layer's own handling of any
    // other.
    bool OnEvent(const qx::Event& event) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // The wrong-way check, the warning's delay, the overlay's animations
    // and both queues; false, so the layers below update too.
    bool OnUpdate(const qx::Timestep& step) override;

    // The HUD of the application's running race layer, or null.
    static HUDLayer* GetRaceHUD();

protected:
    // A one-shot interface sound by event name.
    virtual void PlayInterfaceSound(const qx::String& name);
    // What the wrong-way check asks of the race: whether the local driver
    // goes the wrong way, and whether the race is the tutorial (no check);
    // no and no without a race.
    virtual bool IsLocalDriverGoingWrongWay() const;
    virtual bool IsRaceInTutorial() const;
    // The local player's side and the mode's component type, from the race
    // component: a racer, and no type, without one.
    virtual bool IsLocalPlayerCop() const;
    virtual const qx::componentsold::ComponentType* GetRaceType() const;

private:
    void InternalCheckWrongWay();
    // Joins the local driver's listeners, leaving the last driver's.
    void InternalListenToLocalDriver();

    boost::weak_ptr<IRaceComponent> m_RaceComponent;
    boost::weak_ptr<car::Driver> m_LocalDriver;
    HUDMessageQueue m_ProfileActionQueue;
    HUDMessageQueue m_EventMessageQueue;
    orvostl::vector<HUDMessageOptions> m_Messages;
    qx::String m_WarningText;
    int32_t m_WarningKind;
    bool m_WarningShown;
    float m_WarningDelay;
    orvostl::vector<qx::String> m_WarningHistory;
    TutorialHUD m_Tutorial;
    boost::shared_ptr<qx::layout::Layout> m_CountdownLayout;
    ui::DiscBacking m_CountdownDisc;
    boost::shared_ptr<qx::layout::Layout> m_VignetteLayout;
    float m_FadeIn;
    // 0 or 1.
    float m_CountdownEnded;
    float m_GoTimeLeft;
    int32_t m_CountdownLayoutType;
    float m_PreviousCountdownTime;
    float m_PreviousRaceTimerValue;
};

}  // namespace layers
}  // namespace zarn
