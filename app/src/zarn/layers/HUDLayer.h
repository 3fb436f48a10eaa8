#pragma once
// The race HUD: a 2D layer drawn over the race from the shared in-game
// layout "HUD_MINIMAP" (speedometer, bounty, nitro gauge, pedal highlights,
// race timer, pause and camera buttons), with the two message banners
// (profile actions and event messages, each a timed queue), the warning
// line with its wrong-way check, the start countdown, the player's speed
// unit and the tutorial overlay. Each race mode draws it through a subclass
// (OnDraw(SpriteGraphics&) calls OnDraw(graphics, markers)). Besides running
// its queues it keeps every request in order (messages, warning texts) so
// that the race's trace and the modes' tests read what a player would have
// been shown.
//
// The constructor and Load run on the event loader's worker thread while
// the HUD is on no layer stack; the glyphs are prepared on the game thread
// through the loading task's render job. Everything else runs on the game
// thread.

#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/QXString.h"
#include "vectormath/Vector3.h"
#include "zarn/carmarkers/BehindCarMarkerHook.h"
#include "zarn/carmarkers/CarMarker.h"
#include "zarn/common/SpeedUnits.h"
#include "zarn/driveractions/IActionMessageSink.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/layers/HUDMessageQueue.h"
#include "zarn/layers/HealthBarState.h"
#include "zarn/layers/PowerUpButton.h"
#include "zarn/layers/SpikeStripGuide.h"
#include "zarn/layers/TutorialHUD.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/ui/DiscBacking.h"

namespace qx {
class Event;
class Task;
class TexturePack;
namespace componentsold {
class Actor;
class ComponentType;
}  // namespace componentsold
class ClipPolygon;
class TextureImage;
namespace layout {
class AbstractColoredEntity;
class Entity;
class ImageRegion;
class Layout;
class MutableText;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace layers {

class DrivingPointerInputLayer;
class IRaceComponent;
class ZARNScene;
}  // namespace layers
namespace car {
class Driver;
class HealthComponent;
}  // namespace car
namespace driveractions {
class DriverActionManager;
}  // namespace driveractions
namespace minimap {
class Minimap;
}  // namespace minimap
namespace layers {

class HUDLayer : public qx::SpriteGraphicsLayer,
                 public event::IRaceHUD,
                 public driveractions::IActionMessageSink,
                 public carmarkers::IBehindCarMarkerHook {
public:
    // The shared in-game layout the HUD is drawn from.
    static const wchar_t* const kLayoutName;  // "HUD_MINIMAP"
    // How long a mode HUD shows each of its alternating infos, seconds.
    static constexpr float POS_LAP_COUNT_SWITCH_TIME = 4.0f;
    // The pause screens: of a one-player race and of a local two-player one.
    static constexpr int32_t kPauseScreenId = 43;
    static constexpr int32_t kMultiplayerPauseScreenId = 42;
    // The usage record of a camera change: code, key, and the view's name.
    static constexpr int32_t kCameraUsageCode = 1094;
    static constexpr int32_t kCameraUsageKey = 15;
    static const wchar_t* GetCameraTypeName(int32_t type);  // "Bumper", "Bonnet", "Chase", "Unknown"
    static const wchar_t* const kNitroFullSound;   // "effects/powerups/nitro_full"
    static const wchar_t* const kNitroReadySound;  // "effects/powerups/nitro_ready"
    // The nitro gauge's sound state: none, charging, ready, full.
    static constexpr int32_t kNitroSoundNone = 0;
    static constexpr int32_t kNitroSoundCharging = 1;
    static constexpr int32_t kNitroSoundReady = 2;
    static constexpr int32_t kNitroSoundFull = 3;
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

    // The HUD of a race: the scene is held weakly, the race component
    // shared; either may be empty (a HUD of no race draws and hears
    // nothing of one). Joins the screen factory's event listeners.
    explicit HUDLayer(const boost::shared_ptr<ZARNScene>& scene = boost::shared_ptr<ZARNScene>(),
                      const boost::shared_ptr<IRaceComponent>& race = boost::shared_ptr<IRaceComponent>());
    // Leaves the listeners of the screen factory, the driving input layer
    // and the local driver.
    ~HUDLayer() override;

    // The race layer's parts the HUD works with: the driving input (which
    // it tells of the pointers its buttons took, and whose pedal and swipe
    // events it hears once loaded) and the driver actions (bounty and
    // combo). Set before Load.
    void SetInputLayer(const boost::shared_ptr<DrivingPointerInputLayer>& input);
    void SetDriverActions(const boost::shared_ptr<driveractions::DriverActionManager>& actions);

    // On the event loader's worker thread, before the HUD is inserted:
    // joins the driving input's listeners, resets, and prepares the glyphs
    // of the changing texts on the game thread through the task's render
    // job. False (with a log line) when the HUD is already on a layer stack,
    // whose drawing the shared layout must not change under.
    bool Load(qx::Task& task);
    // The glyphs every changing text of the HUD will need.
    void PrepareGlyphs(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    // The layout's texts back to their start.
    virtual void ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout);
    // The second half of Reset: binds the entities, the local driver, the
    // camera and the time-of-day tint.
    void Reset2();
    // The modulation colour of the layout for the race's time of day.
    void ApplyTimeOfDayColor();

    // The pause button: pushes the pause screen (of a two-player race when
    // one runs) and clicks. Nothing when the screen cannot be made.
    void OnPauseTapped();
    // The camera button: chase -> bonnet -> bumper -> chase, stored, with
    // a click and a usage record.
    void OnCameraIconTapped();
    // Stored in the options and the HUD; switches the race scene's camera
    // while the scene lives.
    void SetCurrentCameraType(int32_t type);
    int32_t GetCurrentCameraType() const { return m_CameraType; }

    // The minimap's render-to-texture pass, before the HUD draws.
    void RenderMinimapTexture(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    minimap::Minimap* GetMinimap() const { return m_Minimap.get(); }
    // One marker for every driver's car but the player's, in the race's
    // driver order.
    const orvostl::vector<boost::shared_ptr<carmarkers::CarMarker>>& GetCarMarkers() const { return m_CarMarkers; }
    // The driver of a marker (by its index), and the marker of a car.
    boost::shared_ptr<car::Driver> GetCarMarkerDriver(size_t index) const;
    boost::shared_ptr<carmarkers::CarMarker> FindCarMarker(const qx::componentsold::Actor* car) const;
    // Whether the HUD drew the marker in its latest marker drawing.
    bool IsCarMarkerDrawnThisFrame(size_t index) const;
    // A new frame of markers: none drawn in it yet.
    void BeginCarMarkerFrame();

    // The HUD's own visibility (the race layer's pause hides it); the
    // layer's stays as it is.
    void SetVisible(bool visible) override;
    bool IsHUDVisible() const { return m_Visible; }
    // The pedal highlights, 0 to 1.
    float GetAcceleratorHighlight() const { return m_AcceleratorHighlight; }
    float GetBrakeHighlight() const { return m_BrakeHighlight; }
    float GetHandBrakeHighlight() const { return m_HandBrakeHighlight; }
    int32_t GetNitroSoundState() const { return m_NitroSoundState; }
    float GetInfoCycleTimer() const { return m_InfoCycleTimer; }
    float GetProfileActionReveal() const { return m_ProfileActionReveal; }
    float GetEventBannerY() const { return m_EventBannerY; }
    // The combo's share of its timeout left, 0 to 1 (0 without driver
    // actions).
    float GetComboFraction() const;
    // Above this width of its text (tablet pixels) the profile action takes
    // the narrower localisation font.
    static constexpr float kProfileActionWideText = 215.0f;
    // False once the layout was found lacking an entity this HUD names
    // (logged once; the missing pieces are skipped).
    bool IsLayoutComplete() const { return m_LayoutComplete; }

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
    // What a full countdown shows at its tick: "3", "2", "1" or "GO" (GO
    // too from its end until the layout goes); empty without a countdown
    // layout, for a hidden countdown and above 3250 ms.
    const wchar_t* GetCountdownShown() const;
    // The counter layouts a mode HUD chooses from by the player's side.
    static const wchar_t* const kCopCounterLayout;    // "HUD_COUNTER_COP"
    static const wchar_t* const kRacerCounterLayout;  // "HUD_COUNTER_RACER"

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

    // Binds the layout and returns every piece to its start (load and
    // every restart): both queues cleared, fade-in 0, the overlay's parts
    // shown; the warning survives.
    void Reset() override;

    // Insertion, resume, swipes, touches on the buttons, the intensity
    // events and the pedals, from the layer stack and from the driving
    // input and the local driver whose listener the HUD is; true when the
    // HUD used the event.
    bool OnEvent(const qx::Event& event) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // Each mode draws its own pieces and calls OnDraw(graphics, markers).
    void OnDraw(qx::SpriteGraphics& graphics) override = 0;
    // The countdown, the overlay and, while the race shows its HUD, the
    // minimap, the speedometer and the rest of the HUD; the markers only
    // when asked.
    virtual void OnDraw(qx::SpriteGraphics& graphics, bool markers);
    // The in-race part of the draw.
    void OnDraw2(qx::SpriteGraphics& graphics, boost::shared_ptr<qx::layout::Layout>& layout, bool markers);
    // The race timer's text "TIMER_GETAWAY".
    virtual void DrawTimer(boost::shared_ptr<qx::layout::Layout> layout);
    // A mode's alternating infos; nothing in the base.
    virtual void DrawInfo(boost::shared_ptr<qx::layout::Layout> layout);
    // When the layer is inserted; nothing in the base.
    virtual void OnInsert();
    // What a mode's HUD shows of its own, for the race's trace: each text
    // by a name of the piece that shows it ("position", "lap", "timer",
    // ...), as it would be drawn now; none in the base.
    struct ModeText {
        std::string name;
        qx::String text;
    };
    virtual void GetModeTexts(orvostl::vector<ModeText>& texts) const;
    // The banners and the bounty total.
    void DrawMessages(qx::SpriteGraphics& graphics);
    // The fade-in, the wrong-way check, the warning's delay, the overlay's
    // animations, both queues, the highlights and the countdown; false, so
    // the layers below update too.
    bool OnUpdate(const qx::Timestep& step) override;

    // ---- Gadget buttons, the jam effect and the health bars ----
    // The buttons of the local driver's gadgets (besides nitro), rebuilt by
    // every reset: 1 on "PU_3"; 2 on "PU_2", "PU_4"; 3 on "PU_1", "PU_3",
    // "PU_5", each with its "HLP_PU_n". A place the layout lacks (or whose
    // button layout lacks a region) is a data error: logged once, no button.
    void InitPowerupHUD();
    // The minimap layer a jammer's hit blanks out.
    static constexpr int32_t kMinimapJammedLayer = 4;
    // The nitro gesture: toggles nitro in the race's in-race state or in a
    // tutorial, and restarts the nitro blink.
    void OnNitroTapped();
    // The gadget events of the local driver (1124 to 1132): their texts and
    // the jam effect; true when the event was one the HUD handles.
    bool ProcessPowerUpEvent(const qx::Event& event);
    // The failure text of the player's own gadget; nothing for another's.
    void PowerupFailure(const powerups::PowerUpFailureEvent& event);
    // The shake and red tint of the jam, fading in and out over 0.3 s.
    void UpdateJammerOrEMPEffect(const qx::Timestep& step);
    const orvostl::vector<boost::shared_ptr<PowerUpButton>>& GetPowerUpButtons() const { return m_PowerUpButtons; }
    // The place (1 to 5, "PU_N" of the layout) of the index-th of count
    // gadget buttons from the left; 0 outside 1 to 3 buttons.
    static int GetGadgetPlace(int count, int index);
    bool IsJamEffectOn() const { return m_JamEffect; }
    float GetJamEffectIntensity() const { return m_JamIntensity; }
    const orvostl::vector<boost::shared_ptr<qx::layout::Entity>>& GetShakeList() const { return m_ShakeList; }
    const orvostl::vector<boost::shared_ptr<qx::layout::AbstractColoredEntity>>& GetTintList() const { return m_TintList; }
    bool IsMinimapJamPending() const { return m_MinimapJamPending; }
    float GetMinimapJamDelay() const { return m_MinimapJamDelay; }
    float GetMinimapJamDuration() const { return m_MinimapJamDuration; }
    // The player's health: the state over the component (null drops it),
    // shown as the arc of "HUD_HEALTH_BAR" around the minimap.
    void SetPlayerHealthBar(const qx::componentsold::component_ptr<car::HealthComponent>& health);
    // After the HUD layout's passes: the arc's colour, clip and flash.
    void UpdatePlayerHealthBar(const boost::shared_ptr<qx::layout::Layout>& healthBarLayout);
    // The polygon made the wedge from the minimap centre that covers the
    // arc from one fraction to another (nothing for a null polygon).
    void GetHealthBarClip(const boost::shared_ptr<qx::ClipPolygon>& polygon, float from, float to);
    // An opponent's straight bar over its car marker, at an alpha (0 to 1)
    // and a scale; nothing when the marker's lifted point is off screen.
    // The marker's point is its top point (pixels), turned with its tilt
    // (radians).
    void DrawOpponentHealthBar(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::TextureImage>& frame,
                               const boost::shared_ptr<qx::TextureImage>& bar, float alpha, float scale,
                               float markerX, float markerY, float tilt, const HealthBarState& state);
    const HealthBarState* GetPlayerHealthBar() const { return m_PlayerHealthBar.get(); }
    qx::Color GetPlayerHealthColour() const { return m_PlayerHealthColour; }
    const boost::shared_ptr<qx::ClipPolygon>& GetBarClip() const { return m_BarClip; }
    const boost::shared_ptr<qx::ClipPolygon>& GetFlashClip() const { return m_FlashClip; }

    // The race camera as the bars over the cars see it: its world position
    // and what a world direction is in the camera's own axes (the camera
    // looks along its negative z).
    struct CameraView {
        Vectormath::Aos::Vector3 position{0.0f, 0.0f, 0.0f};
        // The camera-axes images of the world's x, y and z directions.
        Vectormath::Aos::Vector3 worldX{1.0f, 0.0f, 0.0f};
        Vectormath::Aos::Vector3 worldY{0.0f, 1.0f, 0.0f};
        Vectormath::Aos::Vector3 worldZ{0.0f, 0.0f, 1.0f};
        Vectormath::Aos::Vector3 ToCamera(const Vectormath::Aos::Vector3& direction) const
        {
            return worldX * direction.getX() + worldY * direction.getY() + worldZ * direction.getZ();
        }
        // The camera's view-projection when known; else the markers use
        // one made from the axes and the default lens.
        bool hasViewProjection = false;
        Vectormath::Aos::Matrix4 viewProjection = Vectormath::Aos::Matrix4::identity();
    };
    // False without a scene or a scene camera.
    virtual bool GetCameraView(CameraView& view) const;
    // What the car markers read of the race each drawing: the camera view,
    // the HUD's size, the race's state, the horizon tilt and this HUD as
    // their behind hook. False without a camera view.
    virtual bool GetCarMarkerFrame(carmarkers::CarMarker::Frame& frame);

    // The HUD of the application's running race layer, or null.
    static HUDLayer* GetRaceHUD();
    // The string-table text of an id; the id itself without a table or
    // when the table lacks it.
    static qx::String LookUpString(const qx::String& id);

    // --- The car markers and the spike-strip guide ---
    // Draws the car markers; in road races and eliminators only those of
    // the cars directly ahead of and behind the player (while the player is
    // in the first four places), labelled with their race positions.
    void OnDrawMarkers(qx::SpriteGraphics& graphics);
    // A marker of a car behind the player draws: the guide follows it.
    void OnBehindCarMarkerDrawn(const Vectormath::Aos::Vector3& position, qx::Color& colour, float& angle,
                                float& alpha, bool& hold) override;
    // The frame's step of the marker selection's hold and of the guide.
    void StepMarkersAndSpikeStrip(int32_t milliseconds);
    // The guide's colour, green flag and the strip's drop request.
    void UpdateSpikeStripHUD();
    // The guide's panel at the HUD layout's "HUD_SPIKE_STRIP".
    void DrawSpikeStripHUD(qx::SpriteGraphics& graphics);
    // The player's oil slick was laid: when it caught the car directly
    // behind, that car's marker spins. True either way.
    bool OnLocalOilSlick();
    const SpikeStripGuide& GetSpikeStripGuide() const { return m_SpikeStrip; }
    static constexpr float kAheadHoldSeconds = 0.5f;
    const boost::shared_ptr<car::Driver>& GetAheadDriver() const { return m_AheadDriver; }
    int32_t GetAheadPosition() const { return m_AheadPosition; }
    float GetAheadHoldTime() const { return m_AheadHoldTime; }
    const boost::shared_ptr<car::Driver>& GetBehindDriver() const { return m_BehindDriver; }
    int32_t GetBehindPosition() const { return m_BehindPosition; }

protected:
    // What the player's spike strip reads (nothing armed without one), and
    // the drop request handed back to it.
    virtual SpikeStripReading ReadSpikeStrip() const;
    virtual void SetSpikeStripDropRequested(bool requested);
    // The race position of a driver, 0 first; -1 without a race.
    virtual int32_t GetDriverRanking(const boost::shared_ptr<car::Driver>& driver) const;
    // A road race or an eliminator, by the race's component type.
    bool IsRoadRaceOrEliminator() const;

    // A one-shot interface sound by event name.
    virtual void PlayInterfaceSound(const qx::String& name);
    // A usage record (the analytics service's).
    virtual void LogUsage(int32_t code, int32_t key, const qx::String& value);
    // The screen layer of an id, through the screen factory; null when it
    // has none.
    virtual boost::shared_ptr<qx::Layer> CreateScreenLayer(int32_t screenId);
    // Whether a local two-player game runs (its pause screen is another).
    virtual bool IsTwoPlayerGame() const;
    // Whether the race layer is paused (swipes give no nitro then).
    virtual bool IsRacePaused() const;
    // The race, as the HUD holds it (may be empty).
    boost::shared_ptr<IRaceComponent> GetRace() const { return m_RaceComponent.lock(); }
    // The in-game interface pack the HUD draws from (may be empty).
    const boost::shared_ptr<qx::TexturePack>& GetInGamePack() const { return m_Pack; }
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
    // The shared layout, or null (logged once).
    boost::shared_ptr<qx::layout::Layout> InternalGetLayout();
    // Logs, once per HUD, every entity the layout lacks.
    void InternalCheckLayout(const qx::layout::Layout& layout);
    void InternalDrawNitro(qx::layout::Layout& layout);
    void InternalDrawPedals(qx::layout::Layout& layout);
    void InternalDrawWarning(qx::layout::Layout& layout);
    void InternalDrawProfileAction(qx::SpriteGraphics& graphics, qx::layout::Layout& layout, float comboFraction);
    void InternalDrawEventBanner(qx::SpriteGraphics& graphics);
    bool InternalOnPointer(const qx::Event& event);
    void InternalOnPedal(int32_t id);


    // ---- Gadget buttons, the jam effect and the health bars ----
    void InternalUpdatePowerUpButtons(const qx::Timestep& step);
    void InternalPostGadgetText(const wchar_t* textID);
    void InternalResetGadgetsAndHealth(qx::layout::Layout& layout);
    orvostl::vector<boost::shared_ptr<PowerUpButton>> m_PowerUpButtons;
    bool m_GadgetLayoutMissingLogged = false;
    bool m_JamEffect = false;
    float m_JamIntensity = 0.0f;
    float m_ShakeClock = 0.0f;
    orvostl::vector<boost::shared_ptr<qx::layout::Entity>> m_ShakeList;
    orvostl::vector<boost::shared_ptr<qx::layout::AbstractColoredEntity>> m_TintList;
    bool m_MinimapJamPending = true;
    float m_MinimapJamDelay = 0.0f;
    float m_MinimapJamDuration = 0.0f;
    std::unique_ptr<HealthBarState> m_PlayerHealthBar;
    qx::Color m_PlayerHealthColour = qx::Color::WHITE;
    boost::shared_ptr<qx::ClipPolygon> m_BarClip;
    boost::shared_ptr<qx::ClipPolygon> m_FlashClip;
    boost::shared_ptr<qx::layout::SubLayout> m_HealthBarSubLayout;

    boost::weak_ptr<IRaceComponent> m_RaceComponent;
    boost::weak_ptr<car::Driver> m_LocalDriver;
    HUDMessageQueue m_ProfileActionQueue;
    HUDMessageQueue m_EventMessageQueue;
    qx::String m_WarningText;
    int32_t m_WarningKind;
    bool m_WarningShown;
    float m_WarningDelay;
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
    boost::weak_ptr<ZARNScene> m_Scene;
    boost::weak_ptr<DrivingPointerInputLayer> m_InputLayer;
    bool m_ListensToInput;
    boost::weak_ptr<driveractions::DriverActionManager> m_DriverActions;
    // The tap callbacks on the shared layout hold this weakly: the next
    // race's HUD takes the same layout over.
    boost::shared_ptr<int> m_Liveness;
    boost::shared_ptr<qx::TexturePack> m_Pack;
    qx::Color m_SideColour;
    qx::Color m_SpeedColour;
    qx::Color m_NitroColour;
    qx::Color m_GadgetTitleColour;
    int32_t m_CameraType;
    boost::shared_ptr<minimap::Minimap> m_Minimap;
    orvostl::vector<boost::shared_ptr<carmarkers::CarMarker>> m_CarMarkers;
    orvostl::vector<boost::weak_ptr<car::Driver>> m_CarMarkerDrivers;
    orvostl::vector<bool> m_CarMarkersDrawn;
    bool m_Visible;
    bool m_LayoutComplete;
    bool m_LayoutMissingLogged;
    bool m_PauseScreenMissingLogged;
    float m_InfoCycleTimer;
    float m_NitroIdleClock;
    float m_PulseClock;
    float m_BrakeHighlight;
    float m_AcceleratorHighlight;
    float m_HandBrakeHighlight;
    int32_t m_NitroSoundState;
    qx::String m_TextBuffer;
    boost::shared_ptr<qx::layout::MutableText> m_SpeedText;
    boost::shared_ptr<qx::layout::MutableText> m_SpeedUnitsText;
    boost::shared_ptr<qx::layout::MutableText> m_BountyText;
    boost::shared_ptr<qx::layout::MutableText> m_RaceTimerText;
    boost::shared_ptr<qx::layout::MutableText> m_WarningEntity;
    boost::shared_ptr<qx::layout::ImageRegion> m_NitroIcon;
    boost::shared_ptr<qx::layout::ImageRegion> m_NitroFill;
    boost::shared_ptr<qx::layout::AbstractColoredEntity> m_Accelerator;
    boost::shared_ptr<qx::layout::AbstractColoredEntity> m_HandBrake;
    boost::shared_ptr<qx::layout::AbstractColoredEntity> m_Brake;
    // The banners: the event banner's y, in pixels, and the three
    // sub-layouts; the profile-action banner's wipe, 0 to 1.
    float m_EventBannerY;
    boost::shared_ptr<qx::layout::SubLayout> m_EventBanner;
    boost::shared_ptr<qx::layout::SubLayout> m_ProfileActionBanner;
    boost::shared_ptr<qx::layout::SubLayout> m_ComboBanner;
    float m_ProfileActionReveal;
    // The marker selection and the spike-strip guide.
    boost::shared_ptr<car::Driver> m_AheadDriver;
    int32_t m_AheadPosition = -1;
    float m_AheadHoldTime = 0.0f;
    boost::shared_ptr<car::Driver> m_BehindDriver;
    int32_t m_BehindPosition = -1;
    SpikeStripGuide m_SpikeStrip;
};

}  // namespace layers
}  // namespace zarn
