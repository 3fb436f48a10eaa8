/*
 * Plays a camera animation in the world as one cinematic step. LoadData fills the settings and
 * makes the player from them; OnActivate then puts the drivers into their states, starts the
 * player, hands it the cars and chooses the origin, in that order. On each fixed step
 * UpdateCutscene moves the origin and the spline cars if the cutscene glides along a path, then
 * advances the player. The animation's time left drives the glide, so position follows the
 * animation clock and not a distance summed up over steps. A non-empty m_SplinePath marks a
 * gliding cutscene.
 */
#include "zarn/event/state/AnimatedCutsceneComponent.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/CutsceneDriverCar.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

const wchar_t* const AnimatedCutsceneComponent::kDefaultModelFilename = L"/published/models/cameras/camera_events.m3g";
const wchar_t* const AnimatedCutsceneComponent::kDefaultAnimationFilename =
    L"/published/models/cameras/camera_events.bin";
const wchar_t* const AnimatedCutsceneComponent::kDefaultAnimationName = L"CAMERA_EVENTINTRO_INTERCEPTOR_COP";
const wchar_t* const AnimatedCutsceneComponent::kDefaultLookFromName = L"Look_from";
const wchar_t* const AnimatedCutsceneComponent::kDefaultLookAtName = L"Look_at";

namespace {

// The frame x, up, z at a translation.
Matrix4 Frame(const Vector3& x, const Vector3& z, const Vector3& at)
{
    // The matrix takes its columns in the order x, up, z, translation. Up is fixed at (0, 1, 0),
    // so the caller chooses the heading through x and z alone.
    return Matrix4(Vector4(x, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(z, 0.0f), Vector4(at, 1.0f));
}

// The horizontal part of a direction made unit; false for a vertical or
// zero one, which gives no heading.
bool Horizontal(const Vector3& direction, Vector3& out)
{
    const Vector3 flat(direction.getX(), 0.0f, direction.getZ());
    const float length = Vectormath::Aos::length(flat);
    // Written as a negated comparison so that a NaN length fails as well, and the division below
    // never sees a zero length. For example (3, 5, 4) flattens to (3, 0, 4), has length 5 and
    // gives (0.6, 0, 0.8).
    if (!(length > 1e-6f))
        return false;
    out = flat / length;
    return true;
}

}  // namespace

// These names hold for a component made in code. LoadData replaces each of them, with an empty
// string where the key is absent, so loaded data does not fall back to the defaults.
AnimatedCutsceneComponent::AnimatedCutsceneComponent()
    : m_ModelFilename(kDefaultModelFilename),
      m_AnimationFilename(kDefaultAnimationFilename),
      m_AnimationName(kDefaultAnimationName),
      m_LookFromName(kDefaultLookFromName),
      m_LookAtName(kDefaultLookAtName),
      m_PlayerState(kCutsceneState),
      m_NPCState(kCutsceneState),
      m_SplineOriginSnap(false),
      m_SplineSpeed(0.0f),
      m_DirectionSign(1),
      m_SplineBaseDistance(0.0f),
      m_NextCameraFade(false),
      m_NextCameraFadeTime(0.0f)
{
}

AnimatedCutsceneComponent::~AnimatedCutsceneComponent() = default;

const cs::ComponentType* AnimatedCutsceneComponent::Type()
{
    return cs::DefineComponentType<AnimatedCutsceneComponent>(L"AnimatedCutsceneComponent", CinematicComponent::Type(),
                                                              &Create, &Deserialize);
}

const cs::ComponentType* AnimatedCutsceneComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AnimatedCutsceneComponent::Create()
{
    return cs::component_ptr<cs::Component>(new AnimatedCutsceneComponent());
}

void AnimatedCutsceneComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                            const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    // A component of another type casts to null and is left as it is.
    if (const cs::component_ptr<AnimatedCutsceneComponent> cutscene =
            cs::component_ptr_cast<AnimatedCutsceneComponent>(component))
        cutscene->LoadData(deserializer, record);
}

bool AnimatedCutsceneComponent::StateForValue(int32_t value, RaceComponent::DriverStateMod& state)
{
    // The value is the index into this table, so the order of the entries is part of the data
    // format. Value 1 gives 0x1994; 4 or -1 returns false and leaves the caller's state untouched.
    static const RaceComponent::DriverStateMod kStates[] = {0x1991, 0x1994, 0, 0x2002};
    if (value < 0 || value > 3)
        return false;
    state = kStates[value];
    return true;
}

namespace {

float ReadFinite(const qx::serialization::Object& record, const wchar_t* key)
{
    const float value = record.Get<float>(key, 0.0f);
    // A NaN or an infinity would pass through the spline distance into the transforms, so it is
    // stopped where it is read.
    if (qx::IsFinite(value))
        return value;
    QX_LOG(warn) << "AnimatedCutsceneComponent: " << qx::String(key) << " is " << value << "; read as 0\n";
    return 0.0f;
}

void ReadState(const qx::serialization::Object& record, const wchar_t* key, RaceComponent::DriverStateMod& state)
{
    // An absent key and an unusable value differ: the first sets the cutscene state, the second
    // keeps what the field held before.
    if (!record.HasField(key)) {
        state = AnimatedCutsceneComponent::kCutsceneState;
        return;
    }
    // A value that stands for no state keeps the one there is.
    AnimatedCutsceneComponent::StateForValue(record.Get<int32_t>(key, 0), state);
}

}  // namespace

void AnimatedCutsceneComponent::LoadData(cs::ISceneLookup&, const qx::serialization::Object& record)
{
    m_ModelFilename = record.Get<qx::String>(L"ModelFilename", qx::String());
    m_AnimationFilename = record.Get<qx::String>(L"AnimationFilename", qx::String());
    m_LookAtName = record.Get<qx::String>(L"LookAt", qx::String());
    m_LookFromName = record.Get<qx::String>(L"LookFrom", qx::String());
    ReadState(record, L"PlayerState", m_PlayerState);
    ReadState(record, L"NPCState", m_NPCState);
    m_RacerLocator = record.Get<qx::String>(L"RacerLocator", qx::String());
    m_CopLocator = record.Get<qx::String>(L"CopLocator", qx::String());
    m_AnimationName = record.Get<qx::String>(L"AnimationName", qx::String());
    m_SplineOriginSnap = record.Get<bool>(L"SplineOriginSnap", false);
    // Converted once here; the member and SetSplineSpeed are in metres per second. 90 km/h is
    // stored as about 25 m/s.
    m_SplineSpeed = ReadFinite(record, L"SplineSpeed") * kKphToMetresPerSecond;
    m_NextCameraFade = record.Get<bool>(L"NextCameraFade", false);
    m_NextCameraFadeTime = ReadFinite(record, L"NextCameraFadeTimeSecs");
    // Comes last because the player is built from the four names read above. Changing the
    // animation name later needs no new player, since the name is passed when the cutscene starts.
    m_Player =
        rendering::CutscenePlayer::CreateCutscenePlayer(m_ModelFilename, m_AnimationFilename, m_LookAtName, m_LookFromName);
}

void AnimatedCutsceneComponent::SetSplineSpeed(float metresPerSecond)
{
    QX_FAIL_COND(!qx::IsFinite(metresPerSecond), warn,
                 "AnimatedCutsceneComponent: spline speed " << metresPerSecond << " refused");
    m_SplineSpeed = metresPerSecond;
}

void AnimatedCutsceneComponent::SetNextCameraFade(bool fade, float seconds)
{
    // Checked before either field is written, so a refused call changes neither the flag nor the
    // time.
    QX_FAIL_COND(!qx::IsFinite(seconds), warn, "AnimatedCutsceneComponent: camera fade " << seconds << " refused");
    m_NextCameraFade = fade;
    m_NextCameraFadeTime = seconds;
}

void AnimatedCutsceneComponent::AddSplineOffsetCar(const boost::shared_ptr<car::RaycastDriver>& driver,
                                                   float distanceOffset, float lateralOffset)
{
    QX_FAIL_COND(!driver, warn, "AnimatedCutsceneComponent: no car to add");
    QX_FAIL_COND(!qx::IsFinite(distanceOffset, lateralOffset), warn,
                 "AnimatedCutsceneComponent: offsets " << distanceOffset << ", " << lateralOffset << " refused");
    if (m_SplineCars.empty())
        m_SplineCars.reserve(kReservedSplineCars);
    // Taken once, so later changes to the car's rest height do not reach the slot. A driver that
    // has no car yet gets 0 and is placed right at the spline point's height.
    const float height = driver->GetCar() ? driver->GetCar()->GetChassisRestHeight() : 0.0f;
    m_SplineCars.push_back(StartGridSlot{driver, distanceOffset, lateralOffset, height});
}

float AnimatedCutsceneComponent::GetDurationSecs() const
{
    // This is the time left, not the full length. The owning state reads it just after activation
    // to size itself, while UpdateCutscene reads it on each step as a countdown.
    return m_Player ? m_Player->GetAnimationTimeRemaining() : 0.0f;
}

bool AnimatedCutsceneComponent::IsPlaying() const
{
    return m_Player && m_Player->GetAnimPlayer() && m_Player->GetAnimPlayer()->IsAnimating();
}

void AnimatedCutsceneComponent::OnActivate()
{
    CinematicStateComponent* owner = GetOwner();
    RaceComponent* race = owner ? owner->GetRaceComponent() : nullptr;
    // The general states go in first; StartCutscene below then gives the animated cars
    // kAnimatedState. In the other order this call would come after that more specific state.
    if (race)
        race->SetDriverStates(m_PlayerState, m_NPCState, kTrafficOff);
    // Must be set before SetCutsceneOrigin, which uses the sign to turn the frame. Without a race
    // component the track counts as driven forwards.
    m_DirectionSign = race && race->IsPathBackwards() ? -1 : 1;
    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        owner ? owner->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    if (m_Player) {
        m_Player->StartCutscene(m_AnimationName);
        if (cameras && m_Player->GetCameraController())
            cameras->SnapTo(m_Player->GetCameraController());
        StartCutscene();
        SetCutsceneOrigin();
    }
    // Kept for a derived step that brings the in-game view back when the cutscene ends. It is read
    // even without a player and is empty without a camera manager.
    m_InGameCamera = cameras ? cameras->GetCurrentInGameCamera() : boost::shared_ptr<cameras::CameraController>();
}

void AnimatedCutsceneComponent::InternalAnimate(const boost::shared_ptr<car::RaycastDriver>& car,
                                                const qx::String& locator)
{
    // An empty locator is the way to leave a car out of the animation; it then keeps the state
    // OnActivate gave it. The code below relies on StartCutscene having checked the owner and the
    // player.
    if (!car || locator.empty())
        return;
    CinematicStateComponent* owner = GetOwner();
    if (owner->GetCinematicServices().m_SetStateForRaycastDriver)
        owner->GetCinematicServices().m_SetStateForRaycastDriver(*car, kAnimatedState);
    const boost::shared_ptr<CutsceneDriverCar> animated = boost::make_shared<CutsceneDriverCar>(car);
    // Without this reference the wrapper would be destroyed on return, as the local pointer is its
    // only other known owner. It stays until OnReset.
    m_AnimatedCars.push_back(animated);
    m_Player->AddAnimatingCar(animated, locator);
}

void AnimatedCutsceneComponent::StartCutscene()
{
    CinematicStateComponent* owner = GetOwner();
    if (!owner || !m_Player)
        return;
    InternalAnimate(owner->GetRacer(), m_RacerLocator);
    InternalAnimate(owner->GetCop(), m_CopLocator);
}

void AnimatedCutsceneComponent::SetCutsceneOrigin()
{
    // Cleared first so that a path from an earlier activation cannot keep UpdateCutscene gliding
    // when the settings now ask for a fixed origin.
    m_SplinePath.reset();
    CinematicStateComponent* owner = GetOwner();
    if (!owner || !m_Player)
        return;
    if (!m_SplineOriginSnap) {
        m_Player->SetOrigin(owner->GetTargetPosition(kCinematicTargetOwn),
                            owner->GetTargetOrientation(kCinematicTargetOwn));
        return;
    }
    // The magnitude is tested, so a negative speed glides too, in the opposite direction. No
    // origin is set here: UpdateCutscene does it on each step, measured from the start line
    // whatever the state's target is.
    if (std::fabs(m_SplineSpeed) > kMinimumSplineSpeed) {
        m_SplinePath = owner->GetTargetPath(kCinematicTargetStartLine);
        m_SplineBaseDistance = owner->GetTargetSplineDistance(kCinematicTargetStartLine);
        return;
    }
    // With snapping but no speed the origin is set once, from the target car's place on the track.
    // A target that is a line has no driver, so it ends in the warning below and the origin stays
    // as it was.
    const boost::shared_ptr<car::RaycastDriver> car = owner->GetTargetDriver(kCinematicTargetOwn);
    const car::Driver::TrackPositionPtr position = car ? car->GetTrackPositionComponent() : car::Driver::TrackPositionPtr();
    QX_FAIL_COND(!position, warn, "AnimatedCutsceneComponent: no target car on the track to snap to");
    const float sign = static_cast<float>(m_DirectionSign);
    const track::TrackSplinePointInfo& point = position->pointInfo;
    m_Player->SetOrigin(Frame(-sign * point.normal, sign * point.tangent, point.splinePosition));
}

void AnimatedCutsceneComponent::UpdateCutscene(const qx::Timestep& step)
{
    CinematicStateComponent* owner = GetOwner();
    if (!m_Player || !owner)
        return;
    if (m_SplinePath) {
        const float sign = static_cast<float>(m_DirectionSign);
        // Counts back from the start line by the distance still to be covered. With a base of 100
        // m, 20 m/s and 3 s left, d is 40 on a forward track and 160 on a backward one; both reach
        // 100 when no time is left.
        const float d = m_SplineBaseDistance - sign * m_SplineSpeed * GetDurationSecs();
        for (const StartGridSlot& slot : m_SplineCars) {
            if (!slot.driver)
                continue;
            const track::TrackSplinePointInfo point =
                m_SplinePath->GetSplinePointInfo(track::TrackSplineCoordinate(d - slot.distanceOffset, slot.lateralOffset));
            Vector3 forward;
            // A spline point without a heading is skipped, so the car keeps its last transform.
            if (!Horizontal(point.tangent, forward))
                continue;
            // At a positive speed the car's z axis points against the travel, while the cutscene
            // frame further down has its z axis along it. The two differ by half a turn, so their
            // signs must not be made alike.
            slot.driver->SetCarTransform(Frame(sign * point.normal, -sign * forward,
                                               point.position + Vector3(0.0f, slot.height, 0.0f)));
        }
        // For another target the spline moves just the extra cars, and the animation follows the
        // target itself, read anew on each step.
        if (owner->GetTarget() != kCinematicTargetStartLine) {
            m_Player->SetOrigin(owner->GetTargetPosition(kCinematicTargetOwn),
                                owner->GetTargetOrientation(kCinematicTargetOwn));
        } else {
            const track::TrackSplinePointInfo point =
                m_SplinePath->GetSplinePointInfo(track::TrackSplineCoordinate(d, 0.0f));
            Vector3 forward;
            if (Horizontal(point.tangent, forward)) {
                const Vector3& centre = point.splinePosition;
                // The height comes from the track's ground and not from the spline.
                // CalcGroundHeight gives 0 where it finds none.
                const Vector3 at(centre.getX(), owner->CalcGroundHeight(centre.getX(), centre.getZ()), centre.getZ());
                m_Player->SetOrigin(Frame(-sign * point.normal, sign * forward, at));
            }
        }
    }
    // Runs after the placing, so the player advances with this step's origin. The distance above
    // was therefore worked out from the time left before this advance.
    m_Player->Update(step);
}

void AnimatedCutsceneComponent::OnFixedUpdate(const qx::Timestep& step)
{
    // Advances first and tests afterwards, so the step in which the animation runs out still shows
    // its last pose before Finish is called.
    UpdateCutscene(step);
    // Without a player there is nothing to wait for.
    if (!IsPlaying())
        Finish();
}

void AnimatedCutsceneComponent::OnReset()
{
    // Clears the finished flag, without which the owner would pass over this step on its next run.
    // The spline cars are kept; the animated ones are handed over again by the next activation.
    CinematicComponent::OnReset();
    if (m_Player)
        m_Player->ClearAnimatingCars();
    m_AnimatedCars.clear();
}

}  // namespace state
}  // namespace event
}  // namespace zarn
