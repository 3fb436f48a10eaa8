/*
 * Drives a cutscene's camera, cars and flash from one animated node tree. Each update advances the
 * clip first, with the cue callbacks leaving the field of view and the snap state behind; a
 * snapped tree is posed again, and only then are the locator and camera nodes read. Cars get
 * origin times locator, while the camera controller gets its two nodes and the origin separately.
 * The track is fetched when a clip starts, so SetRace has to come before the start, and the start
 * before SetOrigin, for the origin to be set on the road.
 */
#include "zarn/rendering/CutscenePlayer.h"

#include <climits>
#include <cmath>

#include "general/animation/AnimData3D.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Transform.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/rendering/CutsceneCar.h"
#include "zarn/rendering/CutsceneRace.h"

namespace zarn {
namespace rendering {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

qx::log::LogBuffer g_Warn("rendering/CutscenePlayer/warn", &qx::log::warn, true, false);

const wchar_t* const kFovCue = L"fov:";
const wchar_t* const kSnapCue = L"snap";
const wchar_t* const kFlashCue = L"flash:";

bool StartsWith(const qx::String& text, const wchar_t* prefix)
{
    return text.compare(0, qx::String(prefix).size(), prefix) == 0;
}

// Base-10 digits from position on, after an optional sign, up to the first
// other character; no digits give 0. Cue names are authored text: a run of
// digits past the int range is pinned rather than overflowing.
int ParseInteger(const qx::String& text, size_t position)
{
    bool negative = false;
    if (position < text.size() && (text[position] == L'-' || text[position] == L'+')) {
        negative = text[position] == L'-';
        ++position;
    }
    // The pin is applied after each digit, so the next step is at most ten times INT_MAX plus 9,
    // which fits a long long. "2147483650" becomes 2147483647, and with a minus sign -2147483647.
    long long value = 0;
    for (; position < text.size() && text[position] >= L'0' && text[position] <= L'9'; ++position) {
        value = value * 10 + (text[position] - L'0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// The field of view a "fov:" window opens with: the number after the first
// ":".
float GetStartFOV(const qx::String& name)
{
    // "fov:60:30" is parsed from index 4 and stops at the second colon, giving 60; GetEndFOV takes
    // the 30 behind the last colon. With "fov:45" both give 45.
    const size_t colon = name.find(L':');
    return static_cast<float>(ParseInteger(name, colon == qx::String::npos ? 0 : colon + 1));
}

Matrix4 CompositeTransform(const m3g::Transformable& node)
{
    m3g::Transform transform;
    // In M3G this is the node's own translation, rotation, scale and matrix, without its parents'
    // transforms, so the callers treat the result as relative to the cutscene's origin.
    node.GetCompositeTransform(&transform);
    return transform.GetMatrix4();
}

bool IsFinite(const Matrix4& matrix)
{
    return qx::IsFinite(matrix.data(), 16);
}

m3g::Transformable* FindTransformable(const midp::ReferenceCountedPointer<m3g::Node>& root, const qx::String& name)
{
    if (!root)
        return nullptr;
    return dynamic_cast<m3g::Transformable*>(root->Find(name));
}

// Rotation by angle about axis, as Rodrigues' formula gives it; the axis is
// taken as it comes, unnormalised, as the car placement always has.
Vector3 Rotate(const Vector3& v, const Vector3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + Vectormath::Aos::cross(axis, v) * s + axis * (Vectormath::Aos::dot(axis, v) * (1.0f - c));
}

}  // namespace

boost::shared_ptr<CutscenePlayer> CutscenePlayer::CreateCutscenePlayer(const qx::String& modelFile,
                                                                       const qx::String& animationFile,
                                                                       const qx::String& lookAtName,
                                                                       const qx::String& lookFromName)
{
    const boost::shared_ptr<AnimData3D> animData = AnimData3D::GetAnimData3D(animationFile);
    const m3g::Loader::ObjectList objects = m3g::Loader::Load(modelFile);
    m3g::Node* root = objects.empty() ? nullptr : dynamic_cast<m3g::Node*>(objects.front().get());
    QX_FAIL_COND_V(!root, g_Warn, boost::shared_ptr<CutscenePlayer>(), "no scene node in " << modelFile);
    return boost::shared_ptr<CutscenePlayer>(
        new CutscenePlayer(midp::ReferenceCountedPointer<m3g::Node>(root), animData, lookAtName, lookFromName));
}

CutscenePlayer::CutscenePlayer(const midp::ReferenceCountedPointer<m3g::Node>& root,
                               const boost::shared_ptr<AnimData3D>& animData, const qx::String& lookAtName,
                               const qx::String& lookFromName)
    : m_Root(root),
      m_LookFrom(FindTransformable(root, lookFromName)),
      m_LookAt(FindTransformable(root, lookAtName)),
      m_AnimPlayer(new AnimPlayer3D()),
      m_Origin(Matrix4::identity()),
      m_Snap(false),
      m_SnapTime(0),
      m_CameraController(new cameras::Anim3dCameraController()),
      m_ApplyCarsSpeed(false),
      m_CarsSpeed(0.0f)
{
    // The camera step needs both nodes; without one the camera stays put.
    if (!m_LookFrom)
        QX_LOG(g_Warn) << "CutscenePlayer: no look-from node " << lookFromName << "; the camera will not move\n";
    if (!m_LookAt)
        QX_LOG(g_Warn) << "CutscenePlayer: no look-at node " << lookAtName << "; the camera will not move\n";
    m_AnimPlayer->SetNode(m_Root, animData);
    m_AnimPlayer->triggerListener = this;
    m_AnimPlayer->windowListener = this;
}

CutscenePlayer::~CutscenePlayer()
{
    // The animation player is shared through GetAnimPlayer and may outlive this object, while its
    // listeners are raw pointers; left set, they would dangle.
    m_AnimPlayer->triggerListener = nullptr;
    m_AnimPlayer->windowListener = nullptr;
}

void CutscenePlayer::SetRace(const boost::weak_ptr<CutsceneRace>& race)
{
    m_Race = race;
}

void CutscenePlayer::StartCutscene(const qx::String& name)
{
    ActualStartCutscene(name, AnimPlayer3D::kPlayRestart);
}

void CutscenePlayer::StartLoopingCutscene(const qx::String& name)
{
    ActualStartCutscene(name, AnimPlayer3D::kPlayLoop);
}

void CutscenePlayer::SnapCutsceneToEnd(const qx::String& name)
{
    // After a refusal the old clip is still set, and the step below would run that one to its end
    // instead.
    if (!ActualStartCutscene(name, AnimPlayer3D::kPlayRestart))
        return;
    m_AnimPlayer->UpdateAnim(static_cast<float>(m_AnimPlayer->GetAnimDuration()));
}

bool CutscenePlayer::ActualStartCutscene(const qx::String& name, int flags)
{
    // The animation player would play a clip it lacks as a long stretch of
    // nothing; a cutscene refuses it instead.
    const boost::shared_ptr<AnimData3D>& data = m_AnimPlayer->GetAnimData();
    QX_FAIL_COND_V(!data || !data->GetChannelIsValid(name), g_Warn, false, "no clip " << name << " in the cutscene");
    m_AnimPlayer->SetAnimating(true);
    m_AnimPlayer->SetAnim(name, flags);

    const boost::shared_ptr<CutsceneRace> race = m_Race.lock();
    // Fetched anew at each start and held until the next one. Without a race the old track is
    // dropped, so nothing is stood on an earlier race's road.
    m_Track = race ? race->GetTrack() : boost::shared_ptr<const CutsceneTrack>();
    return true;
}

void CutscenePlayer::Update(const qx::Timestep& step)
{
    if (!m_AnimPlayer->IsAnimating())
        return;
    QX_FAIL_COND(step.GetMilliseconds() < 0, g_Warn, "step " << step.GetMilliseconds() << " ms");
    m_AnimPlayer->UpdateAnim(static_cast<float>(step.GetMilliseconds()));
    // Overrides the pose the clip advance has just set. It has to come before the cars and the
    // camera, which read the tree's nodes.
    if (m_Snap && m_Root)
        m_Root->Animate(m_SnapTime);

    for (const AnimatingCar& car : m_AnimatingCars)
        UpdateAnimatingCar(step, car);

    if (m_LookFrom && m_LookAt)
        m_CameraController->SetTransform(CompositeTransform(*m_LookFrom), CompositeTransform(*m_LookAt), m_Origin);

    // A clip that ended in this step has still placed its cars on the last frame above. Releasing
    // them afterwards lets the launch speed replace the velocity that placement gave.
    if (!m_AnimPlayer->IsAnimating())
        ClearAnimatingCars();
}

void CutscenePlayer::SetOrigin(const Matrix4& origin)
{
    QX_FAIL_COND(!IsFinite(origin), g_Warn, "a non-finite origin");
    m_Origin = origin;
    InternalStandOnTrack(m_Origin);
}

void CutscenePlayer::SetOrigin(const Vector3& position, const Quat& rotation)
{
    QX_FAIL_NOT_FINITE(g_Warn, position.getX(), position.getY(), position.getZ(), rotation.getX(), rotation.getY(),
                       rotation.getZ(), rotation.getW());
    m_Origin = Matrix4(rotation, position);
    InternalStandOnTrack(m_Origin);
}

void CutscenePlayer::InternalStandOnTrack(Matrix4& origin) const
{
    if (!m_Track)
        return;
    Vector3 position = origin.getTranslation();
    float height = 0.0f;
    // Only the y coordinate changes; the rotation stays as given, so the cutscene does not tilt
    // with the road. A position off the track keeps its own height.
    if (m_Track->GetHeight(position, height)) {
        position.setY(height);
        origin.setTranslation(position);
    }
}

m3g::Transformable* CutscenePlayer::GetLocatorNode(const qx::String& name) const
{
    return FindTransformable(m_Root, name);
}

void CutscenePlayer::AddAnimatingCar(const boost::shared_ptr<CutsceneCar>& driver, const qx::String& locatorName)
{
    QX_FAIL_COND(!driver, g_Warn, "no driver for locator " << locatorName);
    AnimatingCar car;
    car.driver = driver;
    car.locator = GetLocatorNode(locatorName);
    // The car is still held and released with the others; it is only not
    // moved.
    if (!car.locator)
        QX_LOG(g_Warn) << "AddAnimatingCar: no locator " << locatorName << "; the car stays where it is\n";
    driver->SetAutoOrientationReset(false);
    m_AnimatingCars.push_back(car);
}

void CutscenePlayer::SetAnimatingCarsSpeed(float speed)
{
    QX_FAIL_NOT_FINITE(g_Warn, speed);
    // A flag of its own, so that a speed of 0 also counts as set and stops the cars on release.
    m_ApplyCarsSpeed = true;
    m_CarsSpeed = speed;
}

float CutscenePlayer::GetAnimationTimeRemaining() const
{
    if (!m_AnimPlayer->IsAnimating())
        return 0.0f;
    return static_cast<float>(m_AnimPlayer->GetAnimDuration() - m_AnimPlayer->GetAnimTime()) * 0.001f;
}

void CutscenePlayer::OnFinished()
{
    // Releases the cars but does not stop the clip. A second call finds no cars left to release.
    ClearAnimatingCars();
}

void CutscenePlayer::ClearAnimatingCars()
{
    for (const AnimatingCar& car : m_AnimatingCars) {
        if (const boost::shared_ptr<CutsceneCar> driver = car.driver.lock())
            driver->SetAutoOrientationReset(true);
    }
    // Needs the list, so it runs before the clear. The flag is dropped with the cars, so a speed
    // set for one cutscene does not launch those of the next.
    ApplyAnimatingCarsSpeed();
    m_ApplyCarsSpeed = false;
    m_AnimatingCars.clear();
}

void CutscenePlayer::ApplyAnimatingCarsSpeed()
{
    if (!m_ApplyCarsSpeed)
        return;
    for (const AnimatingCar& car : m_AnimatingCars) {
        const boost::shared_ptr<CutsceneCar> driver = car.driver.lock();
        Matrix4 world;
        if (!driver || !driver->GetLaunchTransform(world))
            continue;
        // A car faces along its -z axis.
        driver->SetBodyVelocities(-world.getCol(2).getXYZ() * m_CarsSpeed, Vector3(0.0f));
    }
}

void CutscenePlayer::UpdateAnimatingCar(const qx::Timestep& step, const AnimatingCar& car)
{
    const boost::shared_ptr<CutsceneCar> driver = car.driver.lock();
    if (!driver || !car.locator)
        return;
    MoveCar(step, m_Track, *driver, m_Origin * CompositeTransform(*car.locator));
}

void CutscenePlayer::MoveCar(const boost::shared_ptr<const CutsceneTrack>& track, CutsceneCar& driver,
                             const Matrix4& target)
{
    QX_FAIL_COND(!IsFinite(target), g_Warn, "a non-finite car target");
    Vector3 position = target.getTranslation();
    Vector3 axisX = target.getCol(0).getXYZ();
    Vector3 axisY = target.getCol(1).getXYZ();
    Vector3 axisZ = target.getCol(2).getXYZ();

    Vector3 tangent(0.0f);
    Vector3 normal(0.0f);
    if (track && driver.GetTrackFrame(tangent, normal)) {
        float height = 0.0f;
        if (track->GetHeight(position, height))
            position.setY(height);
        // Added even when the track gives no height here, then on top of the target's own. A road
        // at 2.0 and a rest height of 0.4 put the body at 2.4.
        position.setY(position.getY() + driver.GetChassisRestHeight());

        const Vector3 n = Vectormath::Aos::normalize(normal);
        // The frame is right-handed with x along the normal and -z along the tangent, matching a
        // car that faces along its -z axis. Normal (1,0,0) and tangent (0,0,-1) give up (0,1,0).
        const Vector3 up = Vectormath::Aos::cross(n, tangent);
        // Only the heading comes from the cutscene: the difference of the
        // target's and the road's yaw, turned about the road's up.
        const float yaw = std::atan2(axisZ.getX(), axisZ.getZ()) - std::atan2(-tangent.getX(), -tangent.getZ());
        // With that frame the road's yaw is 0. A target whose z axis is (1,0,0) has a yaw of 90
        // degrees, so -tangent (0,0,1) turns into (1,0,0) and x becomes (0,0,-1): the car takes
        // the target's heading while its up stays the road's.
        axisX = Rotate(n, up, yaw);
        axisY = up;
        axisZ = Rotate(-tangent, up, yaw);
    }
    // A zero-length normal, for one, normalises to NaN; the check below then leaves the car where
    // it was.
    const Matrix4 placed(Vector4(axisX, 0.0f), Vector4(axisY, 0.0f), Vector4(axisZ, 0.0f), Vector4(position, 1.0f));
    QX_FAIL_COND(!IsFinite(placed), g_Warn, "the track frame gives a non-finite car transform");
    driver.SetCarTransform(placed);
}

void CutscenePlayer::MoveCar(const qx::Timestep& step, const boost::shared_ptr<const CutsceneTrack>& track,
                             CutsceneCar& driver, const Matrix4& target)
{
    // Read before the placement moves the car. The velocity comes from the position the driver
    // reports afterwards, so height put on by the road counts too: 0.5 m over a 20 ms step gives
    // 25 m/s.
    const Vector3 before = driver.GetCarPosition();
    MoveCar(track, driver, target);
    // No time passed: the car keeps the velocity of its last step instead
    // of dividing by zero.
    if (step.GetMilliseconds() <= 0)
        return;
    driver.SetCarVelocity((driver.GetCarPosition() - before) / step.GetSeconds());
}

float CutscenePlayer::GetEndFOV(const qx::String& name)
{
    const size_t colon = name.rfind(L':');
    return static_cast<float>(ParseInteger(name, colon == qx::String::npos ? 0 : colon + 1));
}

void CutscenePlayer::OnAnimWindowStart(const qx::String& name, int start, int, AnimPlayer3D*)
{
    if (StartsWith(name, kFovCue)) {
        m_CameraController->fovy = GetStartFOV(name);
    } else if (name == kSnapCue) {
        // The time is set together with the flag, so that the tree is not posed at an earlier
        // window's time before the first window update.
        m_Snap = true;
        m_SnapTime = start;
    }
}

void CutscenePlayer::OnAnimWindowUpdate(const qx::String& name, int start, int end, AnimPlayer3D*, float fraction)
{
    QX_FAIL_NOT_FINITE(g_Warn, fraction);
    // A linear blend: "fov:60:30" at fraction 0.25 gives 52.5. For a snap window from 1000 to 1400
    // ms, fraction 0.49 holds 1000 and 0.5 holds 1400.
    if (StartsWith(name, kFovCue))
        m_CameraController->fovy = GetStartFOV(name) * (1.0f - fraction) + GetEndFOV(name) * fraction;
    else if (name == kSnapCue)
        m_SnapTime = fraction < 0.5f ? start : end;
}

void CutscenePlayer::OnAnimWindowEnd(const qx::String& name, int, int, AnimPlayer3D*)
{
    // Sets the end value exactly, as the last update may have fallen short of fraction 1. It then
    // stays, since this class does not restore the earlier view.
    if (StartsWith(name, kFovCue))
        m_CameraController->fovy = GetEndFOV(name);
    else if (name == kSnapCue)
        m_Snap = false;
}

void CutscenePlayer::OnAnimTrigger(const qx::String& name, AnimPlayer3D*)
{
    if (!StartsWith(name, kFlashCue))
        return;
    // The menu backdrop has no race to flash over.
    const boost::shared_ptr<CutsceneRace> race = m_Race.lock();
    if (!race)
        return;
    // "flash:250" is parsed from index 6, behind the prefix, and gives 0.25 seconds.
    race->PlayWhiteFlash(static_cast<float>(ParseInteger(name, qx::String(kFlashCue).size())) * 0.001f);
}

}  // namespace rendering
}  // namespace zarn
