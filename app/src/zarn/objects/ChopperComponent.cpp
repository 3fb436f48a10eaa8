/*
 * Flies a helicopter along the track's path as a state machine of patrol, descend, hover, approach
 * and lead. A normal Update picks the state, derives a desired path coordinate, height and yaw
 * from it, turns the gap into target speeds, smooths those through the filters and moves the
 * transform by the filtered result. The order matters, since the later steps read what the earlier
 * ones stored in members. Entering the scene finds the track position, searchlight and rotors; the
 * drivers may be set before or after that. A reset skips the smoothing for one update and places
 * the helicopter directly.
 */
#include "zarn/objects/ChopperComponent.h"

#include <algorithm>
#include <cmath>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/math/math.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector4.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/objects/IChopperRace.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/IRaceRules.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace objects {

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("Objects/ChopperComponent/warn", &qx::log::warn, true, false);

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 2.0 * kPi;
constexpr double kMaximumClipMilliseconds = 2147483647.0;
// The update layer of the race scene that ticks the helicopter.
const wchar_t* const kChopperLayerName = L"ChopperComponent";

struct StateSettings {
    float flightHeight;
    float wanderAmplitude;
};

// Descend and approach have no wander, so a random height or offset does not disturb the arrival
// tests in UpdateAIState. Patrol flies at the same height that is used over no-chopper pieces, and
// an unknown state is flown like patrol.
StateSettings SettingsOf(ChopperComponent::State state)
{
    switch (state) {
    case ChopperComponent::kDescend:
        return StateSettings{5.0f, 0.0f};
    case ChopperComponent::kHover:
        return StateSettings{5.0f, 1.0f};
    case ChopperComponent::kApproach:
        return StateSettings{8.0f, 0.0f};
    case ChopperComponent::kLead:
        return StateSettings{8.0f, 1.0f};
    case ChopperComponent::kPatrol:
    default:
        return StateSettings{ChopperComponent::kNoChopperHeight, 1.0f};
    }
}

// The race rules of the race being played are always its race component,
// which answers the helicopter too.
IChopperRace* HostRaceComponent(const track::ISimulationHost* host)
{
    // Null when the host's rules do not implement IChopperRace; Update then asks again at its next
    // call.
    return host ? dynamic_cast<IChopperRace*>(host->GetRaceRules()) : nullptr;
}

boost::shared_ptr<cameras::CameraControllerManager> HostCameraManager(const track::ISimulationHost* host)
{
    const boost::shared_ptr<track::IRaceScene> scene =
        host ? host->GetRaceScene() : boost::shared_ptr<track::IRaceScene>();
    return scene ? scene->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
}

// Within [-range, range].
float Clamp(float value, float range)
{
    return std::min(range, std::max(-range, value));
}

// A driver counts as on the track when its track position has a track and
// has found a piece under it.
bool OnTrack(const cs::component_ptr<track::TrackPositionComponent>& position)
{
    return position && position->track && position->currentPiece;
}

cs::component_ptr<track::TrackPositionComponent> PositionOf(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    return driver ? driver->GetTrackPositionComponent() : cs::component_ptr<track::TrackPositionComponent>();
}

// Reads through the pointer without a test, so the caller must have made sure it is set, by
// OnTrack or by a test of its own.
bool Forwards(const cs::component_ptr<track::TrackPositionComponent>& position)
{
    return position->GetDirection() == track::TrackCarDirection::Forwards;
}

}  // namespace

const wchar_t* const ChopperComponent::kSearchlightPath = L"chopper/MESH_searchlight_add/mesh";
const wchar_t* const ChopperComponent::kMainRotorPath = L"chopper/MESH_main_rotor";
const wchar_t* const ChopperComponent::kRearRotorPath = L"chopper/MESH_rear_rotor";
const wchar_t* const ChopperComponent::kMainRotorMeshPath = L"chopper/MESH_main_rotor/mesh";
const wchar_t* const ChopperComponent::kRearRotorMeshPath = L"chopper/MESH_rear_rotor/mesh";

ChopperComponent::ChopperComponent() : ChopperComponent(kChopperLayerName) {}

ChopperComponent::ChopperComponent(const qx::String& layerName)
    : UpdateComponent(layerName.empty() ? qx::String(kChopperLayerName) : layerName),
      m_Random(event::GetClockSeedSource().NextSeed()),
      m_DesiredCoordinate(0.0f, 0.0f),
      m_ForwardSpeed(SignalFilter::kSmoothstepAverage, static_cast<float>(kSpeedFilterMilliseconds), 0.0f),
      m_LateralSpeed(SignalFilter::kSmoothstepAverage, static_cast<float>(kSpeedFilterMilliseconds), 0.0f),
      m_VerticalSpeed(SignalFilter::kSmoothstepAverage, static_cast<float>(kSpeedFilterMilliseconds), 0.0f),
      m_Yaw(SignalFilter::kSmoothstepAverage, static_cast<float>(kYawFilterMilliseconds), 0.0f)
{
}

ChopperComponent::~ChopperComponent() = default;

const cs::ComponentType* ChopperComponent::Type()
{
    return cs::DefineComponentType<ChopperComponent>(L"ChopperComponent", UpdateComponent::Type(), &Create,
                                                     &Deserialize);
}

const cs::ComponentType* ChopperComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> ChopperComponent::Create()
{
    return cs::component_ptr<cs::Component>(new ChopperComponent());
}

void ChopperComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                   const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    UpdateComponent::Deserialize(component, record, deserializer);
}

void ChopperComponent::OnActorAddedToScene(cs::Scene* scene)
{
    UpdateComponent::OnActorAddedToScene(scene);
    cs::Actor* actor = GetActorPointer();
    if (!actor)
        return;
    m_TrackPosition = cs::component_ptr_cast<track::TrackPositionComponent>(
        actor->GetComponent(track::TrackPositionComponent::Type()));
    if (!m_TrackPosition || !actor->GetTransformComponent())
        QX_LOG(g_Warn) << "OnActorAddedToScene: " << GetDebugID()
                       << " has no track position or no transform; the helicopter stays where it is\n";

    m_Searchlight = actor->FindRelativeActor(kSearchlightPath);
    if (m_Searchlight) {
        m_Searchlight->SetEnabled(m_SearchlightEnabled);
        const cs::component_ptr<cs::m3g::MeshComponent> mesh = cs::component_ptr_cast<cs::m3g::MeshComponent>(
            m_Searchlight->GetComponent(cs::m3g::MeshComponent::Type()));
        if (!m_SearchlightEnabled && mesh && mesh->GetMesh()) {
            // A searchlight that is off must not be fogged like the scenery
            // either: its own fog has no density.
            const midp::ReferenceCountedPointer<::m3g::Fog> fog(new ::m3g::Fog());
            fog->SetDensity(0.0f);
            fog->SetMode(-1);
            ::m3g::Mesh& m = *mesh->GetMesh();
            for (int i = 0; i < m.GetSubmeshCount(); ++i)
                if (::m3g::Appearance* appearance = dynamic_cast<::m3g::Appearance*>(m.GetAppearance(i)))
                    appearance->SetFog(fog.get());
        }
    }

    const auto groupAt = [actor](const wchar_t* path) {
        const boost::shared_ptr<cs::Actor> found = actor->FindRelativeActor(path);
        return found ? cs::component_ptr_cast<cs::m3g::GroupComponent>(
                           found->GetComponent(cs::m3g::GroupComponent::Type()))
                     : cs::component_ptr<cs::m3g::GroupComponent>();
    };
    const auto meshAt = [actor](const wchar_t* path) {
        const boost::shared_ptr<cs::Actor> found = actor->FindRelativeActor(path);
        return found ? cs::component_ptr_cast<cs::m3g::MeshComponent>(
                           found->GetComponent(cs::m3g::MeshComponent::Type()))
                     : cs::component_ptr<cs::m3g::MeshComponent>();
    };
    // Drivers handed over before the actor joined lend their track now.
    InternalUseDriverTrack(m_Cop.lock());
    InternalUseDriverTrack(m_Target.lock());

    m_MainRotorGroup = groupAt(kMainRotorPath);
    m_RearRotorGroup = groupAt(kRearRotorPath);
    m_MainRotorMesh = meshAt(kMainRotorMeshPath);
    m_RearRotorMesh = meshAt(kRearRotorMeshPath);
}

// Lends the helicopter the track of the first driver that has one; once a track is set, later
// calls change nothing. m_Track holds the component while the track position gets a bare pointer
// to it, so the two have to be changed together. The path starts as the first of the track's
// paths, and without any the position's current path is left as it was.
void ChopperComponent::InternalUseDriverTrack(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    if (!driver || !m_TrackPosition || m_TrackPosition->track || !driver->GetTrackComponent())
        return;
    m_Track = driver->GetTrackComponent();
    m_TrackPosition->track = m_Track.get();
    if (!m_Track->paths.empty())
        m_TrackPosition->currentPath = m_Track->paths.front();
}

void ChopperComponent::SetCopDriver(const boost::shared_ptr<car::RaycastDriver>& cop)
{
    m_Cop = cop;
    InternalUseDriverTrack(cop);
}

void ChopperComponent::SetTargetDriver(const boost::shared_ptr<car::RaycastDriver>& target)
{
    m_Target = target;
    InternalUseDriverTrack(target);
}

// Only marks the reset. The jump itself waits for the next Update, which first works out where
// patrol wants the helicopter to be.
void ChopperComponent::ResetChopper()
{
    m_ResetPending = true;
    InternalSetState(kPatrol);
}

void ChopperComponent::InternalSetState(State state)
{
    const StateSettings settings = SettingsOf(state);
    m_State = state;
    m_StateTime = 0.0f;
    m_FlightHeight = settings.flightHeight;
    m_WanderAmplitude = settings.wanderAmplitude;
    // A negative timer makes the next UpdateAIDesiredPosition draw a new wander at once instead of
    // running out the old state's timer.
    m_WanderTimer = -1;
}

const track::TrackComponent* ChopperComponent::InternalTrack() const
{
    return m_TrackPosition ? dynamic_cast<const track::TrackComponent*>(m_TrackPosition->track) : nullptr;
}

bool ChopperComponent::InternalOnTrack() const
{
    return OnTrack(m_TrackPosition);
}

float ChopperComponent::InternalWorldHeight() const
{
    cs::Actor* actor = GetActorPointer();
    return actor && actor->GetTransformComponent() ? actor->GetTransformComponent()->GetWorldPosition().getY()
                                                   : 0.0f;
}

// Callers read a positive result as "to" lying further along the path. Without a current path this
// is the plain difference, so from 120 to 100 gives -20.
float ChopperComponent::InternalSignedPathDistance(float from, float to) const
{
    return m_TrackPosition && m_TrackPosition->currentPath ? m_TrackPosition->currentPath->GetSignedDistance(from, to)
                                                           : to - from;
}

void ChopperComponent::Update(const qx::Timestep& step)
{
    cs::Actor* actor = GetActorPointer();
    if (!m_TrackPosition || !actor || !actor->GetTransformComponent())
        return;
    const int32_t dt = step.GetMilliseconds();
    QX_FAIL_COND(dt < 0, g_Warn, "step " << dt << " ms");

    // The race is asked for at each update until one is found. Functions set in m_Services take
    // the place of the scene's host; with only the camera function set, neither branch runs.
    // m_Interceptor is the same object as m_Race but stays null outside a chase, which keeps
    // UpdateAIState from leaving patrol.
    if (!m_Race && m_Services.m_GetRaceComponent) {
        m_Race = m_Services.m_GetRaceComponent();
        m_Interceptor = m_Race && m_Race->IsChase() ? m_Race : nullptr;
        if (m_Services.m_GetCameraControllerManager)
            m_CameraManager = m_Services.m_GetCameraControllerManager();
    } else if (!m_Race && !m_Services.m_GetCameraControllerManager) {
        const track::ISimulationHost* host = track::GetSimulationHost(actor);
        m_Race = HostRaceComponent(host);
        m_Interceptor = m_Race && m_Race->IsChase() ? m_Race : nullptr;
        m_CameraManager = HostCameraManager(host);
    }
    m_StateTime += static_cast<float>(dt) * 0.001f;

    if (m_ResetPending) {
        // The desired coordinate and the yaw target have to be fresh before the snap, which copies
        // both. The snap itself writes only the height to the transform;
        // UpdatePositionAndOrientation below then puts x and z on the track point.
        UpdateAIDesiredPosition(dt);
        m_NoChopperZone = true;
        SnapToDesiredPosition();
        m_ResetPending = false;
    } else {
        // Comes first because both the choice of state and the desired height read
        // m_NoChopperZone.
        UpdateOverhang();
        UpdateAIState();
        UpdateAIDesiredPosition(dt);
        UpdateControlsTarget();
        // Slowing down and climbing catch up twice as fast.
        m_ForwardSpeed.Update(std::fabs(m_ForwardSpeed.GetTargetValue()) < std::fabs(m_ForwardSpeed.GetFilteredValue())
                                  ? 2 * dt
                                  : dt);
        m_LateralSpeed.Update(dt);
        // A filter fed 2 * dt gets through its averaging time in half the real time: a 16 ms step
        // counts as 32 ms. The forward speed above compares magnitudes, so going from -20 to -10
        // counts as slowing down as well.
        m_VerticalSpeed.Update(m_VerticalSpeed.GetFilteredValue() < m_VerticalSpeed.GetTargetValue() ? 2 * dt : dt);
        m_Yaw.Update(dt);
    }
    UpdatePositionAndOrientation(dt);
    if (m_SearchlightEnabled)
        UpdateSpotlight();

    // The remainder is taken before the cast below because converting a double outside int's range
    // is undefined. A rotor time of 2.5 s gives a clip time of 2500.
    m_RotorTime += static_cast<float>(dt) * 0.001f;
    // Kept inside an int however long the race runs.
    const int t = static_cast<int>(std::fmod(static_cast<double>(m_RotorTime) * 1000.0, kMaximumClipMilliseconds));
    UpdateGroup(m_MainRotorGroup, m_MainRotorMesh, t);
    UpdateGroup(m_RearRotorGroup, m_RearRotorMesh, t);
}

// Sets m_NoChopperZone when the piece underneath, the one kNoChopperLookAhead in front or the one
// as far behind is flagged. Looking ahead starts the climb before the flagged piece is reached,
// and looking behind holds the height until it is well past. Having no track or no piece
// underneath counts as a no-chopper zone too.
void ChopperComponent::UpdateOverhang()
{
    if (!m_TrackPosition->track || !m_TrackPosition->currentPiece) {
        m_NoChopperZone = true;
        return;
    }
    m_NoChopperZone = m_TrackPosition->currentPiece->noChopper;
    if (m_NoChopperZone)
        return;
    const Vector3 at = GetActorPointer()->GetTransformComponent()->GetLocalPosition();
    const Vector3 reach = kNoChopperLookAhead * m_TrackPosition->pointInfo.tangent;
    const track::TrackPieceComponent* ahead = m_TrackPosition->track->GetTrackPieceComponent(at + reach);
    if (ahead && ahead->noChopper) {
        m_NoChopperZone = true;
        return;
    }
    const track::TrackPieceComponent* behind = m_TrackPosition->track->GetTrackPieceComponent(at - reach);
    m_NoChopperZone = behind && behind->noChopper;
}

// The world height to aim for. The ground is the higher of the height here and the height
// kGroundLookAhead along the direction of travel, so a rise is climbed before it is reached while
// a drop is followed only once it is underneath. With ground at 2 here and 6 ahead, and no wander,
// hover aims for 6 + 5 = 11. In a no-chopper zone kNoChopperHeight replaces the state's flight
// height and is not added to it.
float ChopperComponent::GetDesiredPositionY() const
{
    float ground = 0.0f;
    const track::TrackComponent* track = InternalTrack();
    cs::Actor* actor = GetActorPointer();
    if (track && actor && actor->GetTransformComponent()) {
        const Vector3 at = actor->GetTransformComponent()->GetWorldPosition();
        track->GetHeight(at, ground);
        if (InternalOnTrack()) {
            const float along = Forwards(m_TrackPosition) ? kGroundLookAhead : -kGroundLookAhead;
            float ahead = 0.0f;
            if (track->GetHeight(at + along * m_TrackPosition->pointInfo.tangent, ahead))
                ground = std::max(ground, ahead);
        }
    }
    return ground + m_WanderHeight * m_WanderAmplitude + (m_NoChopperZone ? kNoChopperHeight : m_FlightHeight);
}

// Runs before UpdateAIDesiredPosition, so the approach test compares against the coordinate stored
// by the update before.
void ChopperComponent::UpdateAIState()
{
    const boost::shared_ptr<car::RaycastDriver> target = m_Target.lock();
    // A disabled target is dropped as well as abandoned: patrol cannot be left again until
    // SetTargetDriver supplies another.
    if (m_State != kPatrol && target && !target->IsEnabled()) {
        InternalSetState(kPatrol);
        m_Target.reset();
        return;
    }
    switch (m_State) {
    case kPatrol:
        if (target && m_Interceptor && m_Interceptor->ChopperShouldLeavePatrol())
            InternalSetState(kDescend);
        break;
    case kDescend: {
        // A quarter of a unit either way counts as arrived, so aiming for 11 from 11.2 starts the
        // hover. Arrival is tested before the zone and wins when both hold.
        const float d = GetDesiredPositionY() - InternalWorldHeight();
        if (d >= -0.25f && d <= 0.25f)
            InternalSetState(kHover);
        else if (m_NoChopperZone)
            InternalSetState(kPatrol);
        break;
    }
    case kHover:
        if (m_StateTime >= kHoverSeconds)
            InternalSetState(kApproach);
        else if (m_NoChopperZone)
            InternalSetState(kPatrol);
        break;
    case kApproach: {
        const float s =
            InternalSignedPathDistance(m_DesiredCoordinate.distance, m_TrackPosition->pathCoordinate.distance);
        const float l = m_DesiredCoordinate.offset - m_TrackPosition->pathCoordinate.offset;
        const float v = GetDesiredPositionY() - InternalWorldHeight();
        // The squares save a root: the helicopter must be less than 2 units away along and across
        // the path. Gaps of 1.5 and 1 give 3.25 and pass, while a gap of 2 alone gives 4 and does
        // not.
        if (s * s + l * l < 4.0f && v >= -1.0f && v <= 1.0f)
            InternalSetState(kLead);
        break;
    }
    case kLead:
        // The end of the chase is tested first and leads back to patrol. A no-chopper zone only
        // interrupts the lead, and the helicopter closes in again through approach.
        if (m_Interceptor && !m_Interceptor->IsInChaseRaceState())
            InternalSetState(kPatrol);
        else if (m_NoChopperZone)
            InternalSetState(kApproach);
        break;
    }
}

// Chooses the path coordinate and yaw target for the current state: patrol stays with the cop on
// the centre line, descend and hover keep in front of the cop, approach goes to the target and
// lead flies ahead of it. When that driver is gone or off the track, the last path distance stays
// in use.
void ChopperComponent::UpdateAIDesiredPosition(int32_t milliseconds)
{
    const boost::shared_ptr<car::RaycastDriver> cop = m_Cop.lock();
    const boost::shared_ptr<car::RaycastDriver> target = m_Target.lock();
    const cs::component_ptr<track::TrackPositionComponent> copPosition = PositionOf(cop);
    const cs::component_ptr<track::TrackPositionComponent> targetPosition = PositionOf(target);
    switch (m_State) {
    case kPatrol:
        if (OnTrack(copPosition))
            m_DesiredCoordinate = copPosition->pathCoordinate;
        // Zeroed on each patrol update, even with no cop on the track, so that the wander added at
        // the end starts from the centre line every time.
        m_DesiredCoordinate.offset = 0.0f;
        UpdateAIDesiredRotationSpline(cop);
        break;
    case kDescend:
    case kHover:
        if (OnTrack(copPosition)) {
            m_DesiredCoordinate = copPosition->pathCoordinate;
            // Path distance grows in the forwards direction, so in front of a driver going
            // backwards means a smaller distance.
            m_DesiredCoordinate.distance += Forwards(copPosition) ? kAheadOfCop : -kAheadOfCop;
        }
        UpdateAIDesiredRotationSpline(cop);
        break;
    case kApproach:
        if (OnTrack(targetPosition))
            m_DesiredCoordinate = targetPosition->pathCoordinate;
        UpdateAIDesiredRotationSpline(target);
        break;
    case kLead:
        UpdateAIDesiredPositionAhead(target);
        UpdateAIDesiredRotationSplineAngled(target);
        break;
    }

    m_WanderTimer -= milliseconds;
    if (m_WanderTimer < 0) {
        m_WanderTimer = kWanderMilliseconds;
        const float u = m_Random.NextFloat();
        const float v = m_Random.NextFloat();
        // A draw of 0.25 gives minus half the range and 0.5 gives 0. The amplitude is applied only
        // where the wander is used, so a state without wander still draws values but is not moved
        // by them.
        m_WanderOffset = Clamp(-kWanderOffsetRange + 2.0f * kWanderOffsetRange * u, kWanderOffsetRange);
        m_WanderHeight = Clamp(2.0f * kWanderHeightRange * v - kWanderHeightRange, kWanderHeightRange);
    }
    m_DesiredCoordinate.offset += m_WanderOffset * m_WanderAmplitude;
}

void ChopperComponent::UpdateAIDesiredPositionAhead(const boost::shared_ptr<car::RaycastDriver>& target)
{
    const cs::component_ptr<track::TrackPositionComponent> position = PositionOf(target);
    if (!OnTrack(position))
        return;
    m_DesiredCoordinate = position->pathCoordinate;
    const float a = m_DesiredCoordinate.offset;
    // With the track's edge at -10 and the road's at -6, a target at -5 gives 6 * -5 / -10 = 3, on
    // the other side of the centre line. A side with practically no track width leaves the offset
    // as it is, which avoids dividing by zero.
    const track::TrackSplinePointInfo& widths = position->pointInfo;
    // Mirrored across the centre line, scaled from the track's edge to the
    // road's edge on the other side.
    if (a < 0.0f && widths.minimumTrackWidth < -0.0001f)
        m_DesiredCoordinate.offset = -widths.minimumRoadWidth * a / widths.minimumTrackWidth;
    else if (a >= 0.0f && widths.maximumTrackWidth > 0.0001f)
        m_DesiredCoordinate.offset = -widths.maximumRoadWidth * a / widths.maximumTrackWidth;
    const float ahead = target->IsPlayer() ? kAheadOfPlayer : kAheadOfTarget;
    m_DesiredCoordinate.distance += Forwards(position) ? ahead : -ahead;
}

// Shifts the target by whole turns until it lies within half a turn of the filtered yaw, so that
// the filter takes the short way round. For a target of 3.0 and a filtered yaw of -3.0 the
// difference of 6.0 becomes -0.283, and out is -3.283. Values that are not finite or lie beyond
// kMaximumYawRadians return false and leave out untouched.
bool ChopperComponent::WrapYawTarget(double target, double filtered, float& out)
{
    if (!std::isfinite(target) || !std::isfinite(filtered) || std::fabs(target) > kMaximumYawRadians ||
        std::fabs(filtered) > kMaximumYawRadians)
        return false;
    const double wrapped = filtered + std::remainder(target - filtered, kTurn);
    if (!std::isfinite(wrapped))
        return false;
    out = static_cast<float>(wrapped);
    return true;
}

// A refused target leaves the filter heading for its previous one. The next accepted target clears
// m_YawRefused, so a later run of refusals is logged again.
void ChopperComponent::InternalSetYawTarget(double target)
{
    float wrapped = 0.0f;
    if (!WrapYawTarget(target, m_Yaw.GetFilteredValue(), wrapped)) {
        // Once per run of refusals: a broken yaw would repeat every frame.
        if (!m_YawRefused)
            QX_LOG(g_Warn) << "Update: " << GetDebugID() << " yaw target " << target << " from a filtered yaw of "
                           << m_Yaw.GetFilteredValue() << "; keeping " << m_Yaw.GetTargetValue() << "\n";
        m_YawRefused = true;
        return;
    }
    m_YawRefused = false;
    m_Yaw.SetTargetValue(wrapped);
}

// The yaw follows the tangent at the helicopter's own place on the track; the driver decides only
// which way along it to face. Without a driver position it faces forwards.
void ChopperComponent::UpdateAIDesiredRotationSpline(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    if (!InternalOnTrack())
        return;
    const cs::component_ptr<track::TrackPositionComponent> position = PositionOf(driver);
    const bool backwards = position && !Forwards(position);
    const Vector3& tangent = m_TrackPosition->pointInfo.tangent;
    const double x = backwards ? -tangent.getX() : tangent.getX();
    const double z = backwards ? -tangent.getZ() : tangent.getZ();
    // A tangent along +Z gives a yaw of 0 and one along +X gives -pi/2.
    // UpdatePositionAndOrientation negates the yaw when it builds the rotation.
    InternalSetYawTarget(std::atan2(z, x) - kPi / 2.0);
}

void ChopperComponent::UpdateAIDesiredRotationSplineAngled(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    if (!InternalOnTrack())
        return;
    const cs::component_ptr<track::TrackPositionComponent> position = PositionOf(driver);
    const bool backwards = position && !Forwards(position);
    const track::TrackSplinePointInfo& own = m_TrackPosition->pointInfo;
    const float offset = m_TrackPosition->pathCoordinate.offset;
    // How far the helicopter is towards the track's edge on its own side, from -1 to 1. An offset
    // of 5 with the edge at 10 gives 0.5, which turns the yaw by 22.5 degrees; a side without
    // width gives no turn.
    double k = 0.0;
    if (offset >= 0.0f && own.maximumTrackWidth > 0.0001f)
        k = offset / own.maximumTrackWidth;
    else if (offset < 0.0f && own.minimumTrackWidth < -0.0001f)
        k = offset / -own.minimumTrackWidth;
    k = std::min(1.0, std::max(-1.0, k));
    // Facing the other way swaps left and right, so the turn has to change sign together with the
    // tangent.
    if (backwards)
        k = -k;
    const double x = backwards ? -own.tangent.getX() : own.tangent.getX();
    const double z = backwards ? -own.tangent.getZ() : own.tangent.getZ();
    // Up to 45 degrees back towards the road.
    InternalSetYawTarget(std::atan2(z, x) - kPi / 2.0 - k * kPi / 4.0);
}

// Uses the remaining gap directly as the speed: 20 units to go ask for 20 units per second, and
// the speed fades as the gap closes. Only the filters' targets are set here; Update advances the
// filters afterwards.
void ChopperComponent::UpdateControlsTarget()
{
    // Measured from the desired point to the helicopter and then negated, so f is positive when
    // the desired point lies further along: at 100 and wanting 120 it is 20.
    double f = -InternalSignedPathDistance(m_DesiredCoordinate.distance, m_TrackPosition->pathCoordinate.distance);
    double l = m_DesiredCoordinate.offset - m_TrackPosition->pathCoordinate.offset;
    float v = GetDesiredPositionY() - InternalWorldHeight();

    const boost::shared_ptr<car::RaycastDriver> target = m_Target.lock();
    if (target && target->GetRigidBody()) {
        // Keeps pace with the target.
        const cs::component_ptr<track::TrackPositionComponent> position = PositionOf(target);
        if (position)
            f += Vectormath::Aos::dot(target->GetRigidBody()->GetLinearVelocity(), position->pointInfo.tangent);
    }

    // Climbing uses up part of this limit: at 5 units per second the factor 1 - 0.1 * 5 leaves
    // half of it. Descending keeps all of it.
    double limit = kMaximumHorizontalSpeed;
    if (v < 0.0f) {
        v = std::max(v, MINIMUM_VERTICAL_VELOCITY);
    } else if (v > 0.0f) {
        v = std::min(v, MAXIMUM_VERTICAL_VELOCITY);
        // No horizontal speed left at a full climb.
        limit = (1.0 - 0.1 * v) * kMaximumHorizontalSpeed;
    }
    const double length = std::sqrt(f * f + l * l);
    if (length > limit) {
        // One factor for both parts keeps the direction: 30 and 40 under a limit of 25 become 15
        // and 20.
        const double scale = length > 0.0 ? limit / length : 0.0;
        f *= scale;
        l *= scale;
    }
    m_ForwardSpeed.SetTargetValue(static_cast<float>(f));
    m_LateralSpeed.SetTargetValue(static_cast<float>(l));
    m_VerticalSpeed.SetTargetValue(v);
}

// The filtered speeds run along and across the path, so they advance the path coordinate first,
// and x and z are then read from the track point it gives. The height is advanced on its own, and
// off the track it is the only part of the position that changes.
void ChopperComponent::UpdatePositionAndOrientation(int32_t milliseconds)
{
    cs::transforms::TransformComponent& transform = *GetActorPointer()->GetTransformComponent();
    const float s = static_cast<float>(milliseconds) * 0.001f;
    const float F = m_ForwardSpeed.GetFilteredValue();
    const float L = m_LateralSpeed.GetFilteredValue();
    const float V = m_VerticalSpeed.GetFilteredValue();
    const float Y = m_Yaw.GetFilteredValue();

    m_TrackPosition->UpdateFromSplineCoordinate(track::TrackSplineCoordinate(
        m_TrackPosition->pathCoordinate.distance + F * s, m_TrackPosition->pathCoordinate.offset + L * s));
    Vector3 at = transform.GetLocalPosition();
    at.setY(transform.GetWorldPosition().getY() + V * s);
    if (InternalOnTrack()) {
        at.setX(m_TrackPosition->pointInfo.position.getX());
        at.setZ(m_TrackPosition->pointInfo.position.getZ());
    }
    transform.SetLocalPosition(at);

    const Vector3 w = F * m_TrackPosition->pointInfo.tangent + L * m_TrackPosition->pointInfo.normal;
    const float wx = w.getX();
    const float wz = w.getZ();
    const float o = std::sqrt(wx * wx + wz * wz);
    // Motion this slow gives no usable axis for the bank, so the whole rotation, yaw included,
    // stays as it was. The negated test catches a NaN speed as well.
    if (!(o >= kMinimumTiltSpeed))
        return;
    // Yaw first, then the bank about the horizontal axis across the motion,
    // in world axes.
    const Quat tilt = Quat::rotation(o * kTiltRadiansPerSpeed, Vector3(wz / o, 0.0f, -wx / o));
    transform.SetLocalRotation(tilt * Quat::rotationY(-Y));
}

void ChopperComponent::SnapToDesiredPosition()
{
    m_TrackPosition->UpdateFromSplineCoordinate(m_DesiredCoordinate);
    cs::transforms::TransformComponent& transform = *GetActorPointer()->GetTransformComponent();
    Vector3 at = transform.GetLocalPosition();
    at.setY(GetDesiredPositionY());
    transform.SetLocalPosition(at);
    // Puts the filters at rest, so that no speed from before the reset carries the helicopter away
    // from its new place.
    m_ForwardSpeed.SetSteadyState(0.0f);
    m_LateralSpeed.SetSteadyState(0.0f);
    m_VerticalSpeed.SetSteadyState(0.0f);
    float yaw = 0.0f;
    // Wrapping around 0 brings the yaw within half a turn of it, so turns piled up earlier are
    // dropped: 7.0 becomes about 0.717.
    if (WrapYawTarget(m_Yaw.GetTargetValue(), 0.0, yaw))
        m_Yaw.SetSteadyState(yaw);
    else
        QX_LOG(g_Warn) << "ResetChopper: " << GetDebugID() << " yaw target " << m_Yaw.GetTargetValue()
                       << "; keeping the filter as it is\n";
}

// Points the searchlight at the target's vehicle, or ahead and down when there is none. It runs
// after the helicopter has moved, so the light is aimed from this update's place and rotation.
void ChopperComponent::UpdateSpotlight()
{
    if (!m_Searchlight || !m_Searchlight->GetTransformComponent())
        return;
    cs::transforms::TransformComponent& own = *GetActorPointer()->GetTransformComponent();
    const Matrix4& world = own.GetWorldTransform();
    const Vector3 from = world.getTranslation();

    Vector3 aim;
    const boost::shared_ptr<car::RaycastDriver> target = m_Target.lock();
    if (target && target->GetVehicle() && target->GetVehicle()->GetTransformComponent()) {
        aim = target->GetVehicle()->GetTransformComponent()->GetWorldPosition();
    } else {
        // 45 degrees down ahead of the nose.
        const Vector3 localZ = own.GetLocalTransform().getCol(2).getXYZ();
        const Vector3 localY = own.GetLocalTransform().getCol(1).getXYZ();
        aim = from + 0.7071f * (localZ - localY);
    }
    Vector3 up(0.0f, 1.0f, 0.0f);
    // The direction to the camera serves as the up hint, so the light's roll about its beam
    // follows the viewer; world up is used when there is no camera manager.
    if (const boost::shared_ptr<cameras::CameraControllerManager> cameras = m_CameraManager.lock())
        up = cameras->GetCompositeTransform().GetWorldTransform().getTranslation() - from;

    Matrix4 look = qx::math::lookAt(Point3(from), Point3(aim), up);
    look.setTranslation(Vector3(0.0f, 0.0f, 0.0f));
    cs::transforms::TransformComponent& light = *m_Searchlight->GetTransformComponent();
    // The searchlight hangs below the helicopter: its own rotation is what
    // is left of the look-at frame once the helicopter's is taken out.
    Matrix4 local = Matrix4::rotation(conj(normalize(own.GetLocalRotation()))) * look;
    // Only the rotation is replaced; the light keeps its own mounting point on the helicopter.
    local.setTranslation(light.GetLocalPosition());
    // A look-at frame can come out without finite values, for example when the aim and the
    // helicopter coincide. The light then keeps its last transform.
    for (int c = 0; c < 4; ++c) {
        const Vectormath::Aos::Vector4 column = local.getCol(c);
        if (!qx::IsFinite(column.getX(), column.getY(), column.getZ(), column.getW()))
            return;
    }
    light.SetLocalTransform(local);
}

// Runs the group's animation to the given time and copies the resulting orientation onto the actor
// that carries the rotor's mesh. A rotor whose group, mesh or transform was not found is left
// alone.
void ChopperComponent::UpdateGroup(const cs::component_ptr<cs::m3g::GroupComponent>& group,
                                   const cs::component_ptr<cs::m3g::MeshComponent>& mesh, int time)
{
    if (!group || !group->GetGroup() || !mesh)
        return;
    cs::Actor* meshActor = mesh->GetActorPointer();
    if (!meshActor || !meshActor->GetTransformComponent())
        return;
    group->GetGroup()->Animate(time);
    float xyzw[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    group->GetGroup()->GetOrientationQuat(xyzw);
    const Quat rotation(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
    // In this library norm is the squared length. A zero quaternion cannot be normalised, so the
    // mesh keeps its last rotation.
    if (!qx::IsFinite(xyzw, 4) || !(Vectormath::Aos::norm(rotation) > 0.0f))
        return;
    meshActor->GetTransformComponent()->SetLocalRotation(normalize(rotation));
}

}  // namespace objects
}  // namespace zarn
