#pragma once
// A camera animation made in a 3D tool, played as one cinematic step: the
// cutscene player takes the camera, animates the racer's and the cop's cars
// at named locators, and the whole animation is placed in the world at the
// state's target or on the track spline (gliding along it at a speed when
// one is set, so that it reaches the start line as the animation ends).
// Further cars (a mode's starting grid) are driven along the spline beside
// it. The step finishes when the animation has played out.
//
// The player comes from LoadData (or SetCutscenePlayer). A component made
// in code without one has nothing to play: its duration is 0 and it
// finishes on its first fixed step, so that a state built around it still
// ends.
//
// Game thread only. Scene data: "ModelFilename", "AnimationFilename",
// "LookAt", "LookFrom", "RacerLocator", "CopLocator", "AnimationName"
// (strings, empty when absent); "PlayerState", "NPCState" (integers 0 to 3:
// 0x1991, 0x1994, 0, 0x2002; any other value keeps the field; absent
// 0x1991); "SplineOriginSnap", "NextCameraFade" (bools, false);
// "SplineSpeed" (km/h, 0); "NextCameraFadeTimeSecs" (seconds, 0).

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/state/CinematicComponent.h"

namespace zarn {
namespace cameras {
class CameraController;
}  // namespace cameras
namespace rendering {
class CutscenePlayer;
}  // namespace rendering
namespace track {
class PathComponent;
}  // namespace track

namespace event {
namespace state {

class CutsceneDriverCar;

class AnimatedCutsceneComponent : public CinematicComponent {
public:
    struct StartGridSlot {
        boost::shared_ptr<car::RaycastDriver> driver;
        // Metres behind the cutscene's spline distance.
        float distanceOffset;
        float lateralOffset;
        // The car's chassis rest height, taken when it was added.
        float height;
    };

    static const wchar_t* const kDefaultModelFilename;      // "/published/models/cameras/camera_events.m3g"
    static const wchar_t* const kDefaultAnimationFilename;  // "/published/models/cameras/camera_events.bin"
    static const wchar_t* const kDefaultAnimationName;      // "CAMERA_EVENTINTRO_INTERCEPTOR_COP"
    static const wchar_t* const kDefaultLookFromName;       // "Look_from"
    static const wchar_t* const kDefaultLookAtName;         // "Look_at"
    // Under the cutscene controller, active, dynamic, collision group 2.
    static constexpr RaceComponent::DriverStateMod kCutsceneState = 0x1991;
    // An animated car: enabled, cutscene controller inactive, kinematic
    // body, collision group 0.
    static constexpr RaceComponent::DriverStateMod kAnimatedState = 0x1A52;
    static constexpr RaceComponent::TrafficState kTrafficOff = 4;
    static constexpr float kKphToMetresPerSecond = 0.27778f;
    // Below this a spline speed counts as none, m/s.
    static constexpr float kMinimumSplineSpeed = 0.0001f;
    static constexpr size_t kReservedSplineCars = 8;

    AnimatedCutsceneComponent();
    ~AnimatedCutsceneComponent() override;

    // "AnimatedCutsceneComponent", parent "CinematicComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Reads the keys, then makes the player from the model, the animation,
    // the look-at and the look-from names.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    virtual qx::String GetAnimationName() const { return m_AnimationName; }
    virtual void SetAnimationName(const qx::String& name) { m_AnimationName = name; }
    virtual void SetCutsceneOrigin();

    void OnActivate() override;
    void OnDeactivate() override {}
    void OnReset() override;
    void OnFixedUpdate(const qx::Timestep& step) override;
    // The animation's time left; 0 without a player.
    float GetDurationSecs() const override;

    // A car driven along the spline beside the cutscene; an empty driver
    // is refused with a log line.
    void AddSplineOffsetCar(const boost::shared_ptr<car::RaycastDriver>& driver, float distanceOffset,
                            float lateralOffset);
    // Hands the racer and the cop to the player at their locators.
    void StartCutscene();
    void UpdateCutscene(const qx::Timestep& step);

    // A player made elsewhere (a race mode's, a test's) in place of one
    // from LoadData.
    void SetCutscenePlayer(const boost::shared_ptr<rendering::CutscenePlayer>& player) { m_Player = player; }
    const boost::shared_ptr<rendering::CutscenePlayer>& GetCutscenePlayer() const { return m_Player; }
    const qx::String& GetModelFilename() const { return m_ModelFilename; }
    const qx::String& GetAnimationFilename() const { return m_AnimationFilename; }
    const qx::String& GetLookFromName() const { return m_LookFromName; }
    const qx::String& GetLookAtName() const { return m_LookAtName; }
    RaceComponent::DriverStateMod GetPlayerState() const { return m_PlayerState; }
    RaceComponent::DriverStateMod GetNPCState() const { return m_NPCState; }
    void SetRacerLocator(const qx::String& name) { m_RacerLocator = name; }
    void SetCopLocator(const qx::String& name) { m_CopLocator = name; }
    void SetSplineOriginSnap(bool snap) { m_SplineOriginSnap = snap; }
    // m/s; a speed that is not a finite number is refused with a log line.
    void SetSplineSpeed(float metresPerSecond);
    float GetSplineSpeed() const { return m_SplineSpeed; }
    void SetNextCameraFade(bool fade, float seconds);
    int8_t GetDirectionSign() const { return m_DirectionSign; }
    const orvostl::vector<StartGridSlot>& GetSplineCars() const { return m_SplineCars; }

    // The state a "PlayerState" or "NPCState" value stands for; false for a
    // value that stands for none.
    static bool StateForValue(int32_t value, RaceComponent::DriverStateMod& state);

protected:
    const boost::shared_ptr<cameras::CameraController>& GetSavedInGameCamera() const { return m_InGameCamera; }
    void DropSavedInGameCamera() { m_InGameCamera.reset(); }
    bool GetNextCameraFade() const { return m_NextCameraFade; }
    float GetNextCameraFadeTime() const { return m_NextCameraFadeTime; }
    bool IsPlaying() const;

private:
    void InternalAnimate(const boost::shared_ptr<car::RaycastDriver>& car, const qx::String& locator);

    boost::shared_ptr<rendering::CutscenePlayer> m_Player;
    qx::String m_ModelFilename;
    qx::String m_AnimationFilename;
    qx::String m_AnimationName;
    qx::String m_LookFromName;
    qx::String m_LookAtName;
    RaceComponent::DriverStateMod m_PlayerState;
    RaceComponent::DriverStateMod m_NPCState;
    qx::String m_RacerLocator;
    qx::String m_CopLocator;
    bool m_SplineOriginSnap;
    float m_SplineSpeed;
    int8_t m_DirectionSign;
    qx::componentsold::component_ptr<track::PathComponent> m_SplinePath;
    float m_SplineBaseDistance;
    boost::shared_ptr<cameras::CameraController> m_InGameCamera;
    bool m_NextCameraFade;
    float m_NextCameraFadeTime;
    orvostl::vector<StartGridSlot> m_SplineCars;
    // The player holds its cars weakly; these are they.
    orvostl::vector<boost::shared_ptr<CutsceneDriverCar>> m_AnimatedCars;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
