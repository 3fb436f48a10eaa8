/*
 * Runs a timed lock-on against another car and, if the car is still in range and in front when the
 * last step ends, plays a blast on it. OnActivate picks the target and resets the step counters;
 * OnUpdateActive tests the lock, advances the steps and returns true once the outcome is decided.
 * OnUpdateInactive then keeps the blast on the target until an animation trigger hides it.
 * Meanwhile a single mesh of three camera-facing quads shows the progress, with its colours and
 * vertices rewritten on each locking update that does not decide.
 */
#include "zarn/powerups/EMPPowerUp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "general/models/Model.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/layout/LayoutData.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace powerups {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Warn("PowerUps/EMPPowerUp/warn", &qx::log::warn, true, false);

constexpr int kFrameLayer = 50;
// Play flags of the blast's clips: snap and restart, and looping for "ACTIVE".
constexpr int kPlayOnce = AnimPlayer3D::kPlaySnap | AnimPlayer3D::kPlayRestart;
constexpr int kPlayLooping = kPlayOnce | AnimPlayer3D::kPlayLoop;
// Alpha runs from 0 to 255, so the marker's 128 makes it about half transparent while the other
// two quads are opaque apart from their texture.
constexpr uint32_t kCursorAndFrameAlpha = 255;
constexpr uint32_t kMarkerAlpha = 128;
// A frame's height over its width: the texture's proportions.
constexpr float kFrameAspect = 0.5458333f;

// Two floats per vertex. The last four vertices share one point of the image, so the marker quad
// takes a single flat texture colour.
const float kTexCoords[EMPPowerUp::kFrameVertexCount * 2] = {
    0.0f,  0.0f,  1.0f,  0.0f,  0.0f,  1.0f,  1.0f,  0.0f,  0.0f,  0.0f,  1.0f,  0.0f,
    0.0f,  1.0f,  1.0f,  1.0f,  0.02f, 0.04f, 0.02f, 0.04f, 0.02f, 0.04f, 0.02f, 0.04f,
};
// Three quads, two triangles each: cursor, target frame, marker.
const int kIndices[18] = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7, 8, 9, 10, 9, 10, 11};

// The main-path distance of a driver on a path; false without one.
bool MainPathDistance(const car::Driver* driver, float& distance)
{
    // A driver between paths has no distance, and callers treat that as no lock.
    if (!driver || !driver->GetTrackPositionComponent() || !driver->GetTrackPositionComponent()->currentPath)
        return false;
    const track::TrackPositionComponent& position = *driver->GetTrackPositionComponent();
    distance = position.currentPath->MapCurrentPathToMainPath(position.GetLocalPathDistance());
    // The distance has already been written at this point, so after false the caller must not use
    // it.
    return qx::IsFinite(distance);
}

// The rotation of the race camera, so that the frame's quads face it; the
// identity without a race camera. Only its rotation acts on directions.
Matrix4 RaceCameraRotation(const track::ISimulationHost* host)
{
    const boost::shared_ptr<track::IRaceScene> scene =
        host ? host->GetRaceScene() : boost::shared_ptr<track::IRaceScene>();
    if (!scene || !scene->GetCameraControllerManager())
        return Matrix4::identity();
    const auto& camera = scene->GetCameraControllerManager()->GetCameraComponent();
    qx::componentsold::Actor* actor = camera ? camera->GetActorPointer() : nullptr;
    if (!actor || !actor->GetTransformComponent())
        return Matrix4::identity();
    return actor->GetTransformComponent()->GetWorldTransform();
}

car::CarSoundComponent* OwnerSound(const car::RaycastDriver* owner)
{
    return owner ? owner->GetSoundComponent().get() : nullptr;
}

}  // namespace

const wchar_t* const EMPPowerUp::kBlastModelFile = L"/published/models/cars/fx_emp.m3g";
const wchar_t* const EMPPowerUp::kFrameImage = L"fx/texture_hud_emp_frame.m3g";
const wchar_t* const EMPPowerUp::kLockColour = L"UI_GREEN";
const wchar_t* const EMPPowerUp::kOutOfLockColour = L"UI_RED";

EMPPowerUp::EMPPowerUp() : PowerUp(EMP), m_BlastModel(new Model())
{
    // Loaded once here and reused by every activation, so firing needs no file access.
    m_BlastModel->Load(qx::String(kBlastModelFile), 0);
    if (m_BlastModel->animPlayer)
        m_BlastModel->animPlayer->triggerListener = this;
    // Visibility doubles as the blast's state: GetPhase and OnUpdateInactive both read it, so the
    // model has to start hidden.
    m_BlastModel->SetHidden(true);
    InternalBuildFrameMesh();
}

EMPPowerUp::~EMPPowerUp()
{
    // The player was given a plain pointer to this object; a trigger arriving after destruction
    // would otherwise call into freed memory.
    if (m_BlastModel && m_BlastModel->animPlayer)
        m_BlastModel->animPlayer->triggerListener = nullptr;
    // The race world may outlive the gadget: take the gadget's nodes out.
    if (m_BlastModel && m_BlastModel->rootGroup && m_BlastModel->rootGroup->GetParent())
        if (m3g::Group* parent = dynamic_cast<m3g::Group*>(m_BlastModel->rootGroup->GetParent()))
            parent->RemoveChild(m_BlastModel->rootGroup.get());
    if (m_FrameMesh && m_FrameMesh->GetParent())
        if (m3g::Group* parent = dynamic_cast<m3g::Group*>(m_FrameMesh->GetParent()))
            parent->RemoveChild(m_FrameMesh.get());
}

void EMPPowerUp::InternalBuildFrameMesh()
{
    // The image name is relative, so the roots must be set before LoadImage2D below. They are
    // static members of Model and keep these values for later loads as well.
    Model::s_TextureRoots[0] = L"/published/textures/";
    Model::s_TextureRoots[1] = L"/published/uncompressed/";
    midp::ReferenceCountedPointer<m3g::Appearance> appearance(new m3g::Appearance());
    appearance->SetLayer(kFrameLayer);
    midp::ReferenceCountedPointer<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    compositing->SetBlending(m3g::CompositingMode::ALPHA);
    compositing->SetDepthOffset(0.0f, 0.0f);
    // With depth writing and testing both off, the frame is drawn over cars and scenery that stand
    // in front of it and does not hide anything drawn later.
    compositing->SetDepthWriteEnable(false);
    compositing->SetDepthTestEnable(false);
    appearance->SetCompositingMode(compositing.get());
    midp::ReferenceCountedPointer<m3g::PolygonMode> polygons(new m3g::PolygonMode());
    // The two triangles of a quad wind in opposite directions (0, 1, 2 and 1, 2, 3), so culling
    // either face would remove half of each quad.
    polygons->SetCulling(m3g::PolygonMode::CULL_NONE);
    appearance->SetPolygonMode(polygons.get());
    // A missing image leaves the frame untextured (white quads in the
    // frame's colours); the loader has logged it.
    const midp::ReferenceCountedPointer<m3g::Image2D> image = Model::LoadImage2D(qx::String(kFrameImage));
    if (image) {
        midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image.get()));
        appearance->SetTexture(0, texture.get());
    }

    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    midp::ReferenceCountedPointer<m3g::VertexArray> positions(
        new m3g::VertexArray(kFrameVertexCount, 3, m3g::VertexArray::kFloat));
    // These positions are not yet meaningful; UpdateLockOnMeshVertices overwrites them in place,
    // and rendering stays off until a target is found.
    positions->Set(0, kFrameVertexCount, m_FramePositions);
    vertices->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    midp::ReferenceCountedPointer<m3g::VertexArray> coords(
        new m3g::VertexArray(kFrameVertexCount, 2, m3g::VertexArray::kFloat));
    coords->Set(0, kFrameVertexCount, kTexCoords);
    vertices->SetTexCoords(0, coords.get(), 1.0f, static_cast<const float*>(nullptr));
    midp::ReferenceCountedPointer<m3g::VertexArray> colours(
        new m3g::VertexArray(kFrameVertexCount, 4, m3g::VertexArray::kByte));
    // Attached without contents; the UpdateLockOnMeshColours call at the end of this method fills
    // it.
    vertices->SetColors(colours.get());
    vertices->SetDefaultColor(static_cast<int>(0xFFFFFFFFu));

    midp::array<int> indices(18);
    for (int i = 0; i < 18; ++i)
        indices[i] = kIndices[i];
    // Six triangles of three indices each account for the 18 entries.
    midp::ReferenceCountedPointer<m3g::IndexBuffer> triangles(
        new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 6, indices));
    m_FrameMesh = midp::ReferenceCountedPointer<m3g::Mesh>(
        new m3g::Mesh(vertices.get(), triangles.get(), appearance.get()));
    m_FrameMesh->SetRenderingEnable(false);
    // Must follow the creation of m_FrameMesh, since the colours are uploaded through that mesh's
    // vertex buffer.
    UpdateLockOnMeshColours();
}

// The phase is derived, not stored. Locking takes precedence, so activating again while an earlier
// blast is still visible reports kLocking.
EMPPowerUp::Phase EMPPowerUp::GetPhase() const
{
    if (IsActive())
        return Phase::kLocking;
    if (m_BlastModel && !m_BlastModel->IsHidden())
        return Phase::kBlast;
    return Phase::kIdle;
}

// A range that is zero, negative or not finite is refused with a log line, and the previous range
// stays in force.
void EMPPowerUp::SetLockRange(float metres)
{
    QX_FAIL_NOT_FINITE(g_Warn, metres);
    QX_FAIL_COND(!(metres > 0.0f), g_Warn, metres);
    m_LockRange = metres;
}

// Both values are read only in OnActivate, so a lock already running keeps its timing. Zero steps
// are accepted here and raised to one there.
void EMPPowerUp::SetLockTiming(uint32_t totalMs, uint32_t steps)
{
    m_TotalLockTime = totalMs;
    m_LockSteps = steps;
}

void EMPPowerUp::PrepareUpdate(multiplayer::PowerupUpdate& update) const
{
    // The slots written below must match those ApplyUpdate reads: 1 holds the blast time as a
    // float, 2 the finished steps, 3 the milliseconds within the current step.
    PowerUp::PrepareUpdate(update);
    update.SetFloat(1, m_BlastTime);
    update.words[2] = m_StepsDone;
    update.words[3] = m_TimeInStep;
}

void EMPPowerUp::ApplyUpdate(const multiplayer::PowerupUpdate& update)
{
    const float blastTime = update.GetFloat(1);
    if (qx::IsFinite(blastTime) && blastTime >= 0.0f)
        m_BlastTime = blastTime;
    else
        QX_LOG(g_Warn) << "ApplyUpdate: blast time " << blastTime << " refused\n";
    // Once all steps are done the lock part of a record is ignored, so a late record cannot rewind
    // a decided lock. Before that the values are clamped: with 3 steps, a received 9 becomes 3.
    if (m_StepsDone < m_StepCount) {
        // A record may come from a damaged or hostile peer: the lock stays
        // inside its own steps.
        m_StepsDone = std::min(update.words[2], m_StepCount);
        m_TimeInStep = std::min(update.words[3], m_StepTime);
    }
    PowerUp::ApplyUpdate(update);
}

// The line must not be null, since its length is measured. The name gets the "emp/" prefix, so
// "charged" is played as "emp/charged". Without a driver or a sound component nothing happens.
void EMPPowerUp::PlayVO(const char* line, int priority)
{
    if (car::CarSoundComponent* sound = OwnerSound(GetDriver()))
        sound->PlayVOCareer(qx::String(L"emp/") + qx::String(line, line + std::strlen(line)), priority);
}

void EMPPowerUp::PlayChargedVO()
{
    PlayVO("charged", 2);
}

void EMPPowerUp::PlayActivatedVO()
{
    PlayVO("activated", 1);
}

// Hides the blast at once, without the closing clip; after that GetPhase can no longer report
// kBlast.
void EMPPowerUp::Cancel()
{
    PowerUp::Cancel();
    InternalShowBlast(false);
}

void EMPPowerUp::OnTargetEliminated(car::Driver* driver)
{
    if (!driver || driver != m_Target)
        return;
    // Cancelling goes through the state when there is one, and directly otherwise. The target is
    // cleared only afterwards, so it is still set while the cancel runs and is not used again once
    // the driver is out.
    if (PowerUpState* state = GetState())
        state->Cancel();
    else
        Cancel();
    m_Target = nullptr;
}

// Links the blast's clips: the end of "ACTIVATE" starts the looping "ACTIVE", OnUpdateInactive
// later switches to "DEACTIVATE", and the end of that hides the model, which finishes the blast
// phase.
void EMPPowerUp::OnAnimTrigger(const qx::String& name, AnimPlayer3D* player)
{
    if (name == L"EndActivate") {
        if (player)
            player->SetAnim(L"ACTIVE", kPlayLooping);
    } else if (name == L"EndDeactivate") {
        InternalShowBlast(false);
    }
}

void EMPPowerUp::OnActivate()
{
    car::RaycastDriver* owner = GetDriver();
    if (car::CarSoundComponent* sound = OwnerSound(owner))
        sound->StartEMPLockOnSound();
    // The nearest car ahead, else behind; traffic can be locked onto too.
    m_Target = GetClosestOpponent(false, true);
    // With nobody to lock onto, the frame stays hidden and the counters stay as they were; the
    // next OnUpdateActive sees the null target and reports the failure.
    if (!m_Target)
        return;
    m_Target->OnBecameTargetForPowerUp(EMP);
    // The node joins the race world once and stays there, hidden between blasts. If no world is
    // available yet, the next activation tries again.
    if (!m_BlastAdded && m_BlastModel && m_BlastModel->rootGroup)
        if (m3g::World* world = car::GetStageRaceWorld(InternalSimulationHost())) {
            world->AddChild(m_BlastModel->rootGroup.get());
            m_BlastAdded = true;
        }
    m_OutOfLock = false;
    m_StepsDone = 0;
    m_TimeInStep = 0;
    // At least one step, so that the step time is defined.
    m_StepCount = std::max<uint32_t>(m_LockSteps, 1u);
    // Whole milliseconds: 1000 ms over 3 steps gives 333 each, and the remaining 1 ms is dropped.
    m_StepTime = m_TotalLockTime / m_StepCount;
    if (m_FrameMesh)
        m_FrameMesh->SetRenderingEnable(true);
}

// Only the frame is switched off. m_Target stays set because OnUpdateInactive still needs it to
// place the blast.
void EMPPowerUp::OnDeactivate()
{
    if (m_FrameMesh)
        m_FrameMesh->SetRenderingEnable(false);
}

void EMPPowerUp::InternalTestLock()
{
    // Starts from the failing answer, so each early return below means out of lock, and only
    // passing every test clears it.
    m_OutOfLock = true;
    car::RaycastDriver* owner = GetDriver();
    float ownDistance = 0.0f, targetDistance = 0.0f;
    // Success for the owner also proves that its track position and current path exist, which the
    // dereference below relies on.
    if (!owner || !MainPathDistance(owner, ownDistance) || !MainPathDistance(m_Target, targetDistance))
        return;
    // Measured on the main path so that a target just across the lap seam
    // counts as close.
    const track::PathComponent& path = *owner->GetTrackPositionComponent()->currentPath;
    const qx::componentsold::component_ptr<track::PathComponent> main = path.GetMainPath();
    const float d = (main ? *main : path).GetAbsoluteDistance(ownDistance, targetDistance);
    // Written as a negated range test so that NaN fails too. A distance of exactly 0 or exactly
    // m_LockRange is out of lock.
    if (!(d > 0.0f && d < m_LockRange))
        return;
    const Matrix4 own = GetOpponentTransform(owner);
    // A car faces along its negative z axis, so for an unrotated car forward is (0, 0, -1).
    const Vector3 forward = -own.getCol(2).getXYZ();
    const Vector3 offset = GetOpponentTransform(m_Target).getTranslation() - own.getTranslation();
    const float length = Vectormath::Aos::length(offset);
    // Cars at almost the same spot give no usable direction, and the division below would blow up.
    if (!(length > kMinFrameDistance))
        return;
    // Both vectors have unit length, so the dot product is the cosine of the angle between them: 1
    // straight ahead, 0 at right angles. A larger kLockConeCosine therefore narrows the cone.
    if (Vectormath::Aos::dot(forward, offset / length) > kLockConeCosine)
        m_OutOfLock = false;
}

void EMPPowerUp::InternalUpdateFrame(const qx::Timestep& step)
{
    // The colour depends on m_OutOfLock, so InternalTestLock has to run earlier in the same
    // update, as OnUpdateActive does.
    UpdateLockOnMeshColours();
    UpdateLockOnMeshVertices(step);
}

// Returns false while the lock is running and true in the update that decides it, after telling
// the owner the outcome.
bool EMPPowerUp::OnUpdateActive(const qx::Timestep& step)
{
    car::RaycastDriver* owner = GetDriver();
    if (!m_Target) {
        if (owner)
            owner->OnPowerUpFailure(EMP);
        PlayVO("failed", 2);
        return true;
    }
    // Tested on every update to colour the frame, but only the result from the update that ends
    // the last step counts. A target may leave the lock earlier and still be hit if it is back in
    // by then.
    InternalTestLock();
    // A negative time step would wrap to a huge unsigned number and finish the step at once, so it
    // counts as 0.
    m_TimeInStep += static_cast<uint32_t>(std::max(step.GetMilliseconds(), 0));
    // Reaching the step time exactly still belongs to the current step: with 1000 ms steps, 1000
    // waits and 1001 moves on with 1 ms carried over.
    if (m_TimeInStep <= m_StepTime) {
        InternalUpdateFrame(step);
        return false;
    }
    // One step at most per update; the remainder carries into the next. A
    // received record may already have completed the steps: then this
    // update decides.
    m_TimeInStep -= m_StepTime;
    // A received record may already have set the count to its maximum; the guard keeps it from
    // going past m_StepCount.
    if (m_StepsDone < m_StepCount)
        ++m_StepsDone;
    if (m_StepsDone < m_StepCount) {
        InternalUpdateFrame(step);
        return false;
    }
    if (!m_OutOfLock) {
        if (owner)
            owner->OnPowerUpSuccessful(EMP);
        if (car::CarSoundComponent* sound = OwnerSound(owner))
            sound->StartEMPHitSound();
        PlayVO("succeeded", 0);
        m_Target->OnHitByPowerUp(EMP);
        if (m_BlastModel && m_BlastModel->animPlayer)
            m_BlastModel->animPlayer->SetAnim(L"ACTIVATE", kPlayOnce);
        // Showing the model is what moves GetPhase to kBlast and lets OnUpdateInactive do its
        // work.
        InternalShowBlast(true);
        m_BlastTime = 0.0f;
        return true;
    }
    if (owner)
        owner->OnPowerUpFailure(EMP);
    m_Target->OnEvadedPowerUp(EMP);
    PlayVO("failed", 2);
    return true;
}

void EMPPowerUp::OnUpdateInactive(const qx::Timestep& step)
{
    // A hidden model means no blast is running, so neither the placement nor the animation is
    // touched.
    if (!m_BlastModel || m_BlastModel->IsHidden())
        return;
    car::RaycastDriver* owner = GetDriver();
    AnimPlayer3D* player = m_BlastModel->animPlayer.get();
    // Time is counted only during "ACTIVE", so the opening clip does not shorten the blast.
    if (player && player->currentAnimId == L"ACTIVE") {
        m_BlastTime += step.GetSeconds();
        if (m_BlastTime > kBlastActiveSeconds) {
            // Although this clip is set to loop, its "EndDeactivate" trigger hides the model, and
            // a hidden model is no longer animated.
            player->SetAnim(L"DEACTIVATE", kPlayLooping);
            if (car::CarSoundComponent* sound = OwnerSound(owner))
                sound->StopEMPHitSound();
        }
    }
    if (m_Target && m_BlastModel->rootGroup) {
        const Matrix4 target = GetOpponentTransform(m_Target);
        float scale = 1.0f;
        const car::Driver* playerDriver = InternalRace().GetPlayerDriver();
        // The size grows with distance only when the local player fired, which keeps a far blast
        // visible to that player; otherwise the scale stays 1.
        if (owner && owner == playerDriver) {
            const Vector3 gap = target.getTranslation() - GetOpponentTransform(owner).getTranslation();
            scale = 1.0f + Vectormath::Aos::length(gap) * kBlastGrowthPerMetre;
        }
        Matrix4 placed = target;
        // Only the three axis columns are scaled. Scaling the translation column as well would
        // move the blast: at scale 1.5, a target at x = 100 would get its blast at 150.
        for (int c = 0; c < 3; ++c)
            placed.setCol(c, target.getCol(c) * scale);
        m_BlastModel->rootGroup->SetTransformTo(placed);
    }
    // Runs last because a trigger can hide the model. It takes milliseconds, whereas m_BlastTime
    // counts seconds.
    if (player)
        player->UpdateAnim(static_cast<float>(step.GetMilliseconds()));
}

void EMPPowerUp::UpdateLockOnMeshColours()
{
    // Without layout data the frame falls back to white. The mask clears the layout colour's own
    // alpha, leaving the top byte free for the alpha set below.
    const qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    const uint32_t rgb =
        layouts ? layouts->GetColorByID(m_OutOfLock ? kOutOfLockColour : kLockColour).GetARGB() & 0x00FFFFFFu
                : 0x00FFFFFFu;
    // The first eight vertices are the cursor and the target frame, the rest the marker. Green
    // 0x0000FF00 with alpha 128 becomes 0x8000FF00.
    for (int i = 0; i < kFrameVertexCount; ++i)
        m_FrameColours[i] = rgb | ((i < 8 ? kCursorAndFrameAlpha : kMarkerAlpha) << 24);
    if (!m_FrameMesh || !m_FrameMesh->GetVertexBuffer() || !m_FrameMesh->GetVertexBuffer()->GetColors())
        return;
    // The packed value is ARGB but the vertex array takes red, green, blue, alpha. A channel of
    // 255 is stored as the signed byte -1, which has the same bits.
    signed char bytes[kFrameVertexCount * 4];
    for (int i = 0; i < kFrameVertexCount; ++i) {
        const uint32_t argb = m_FrameColours[i];
        bytes[i * 4 + 0] = static_cast<signed char>((argb >> 16) & 0xFF);
        bytes[i * 4 + 1] = static_cast<signed char>((argb >> 8) & 0xFF);
        bytes[i * 4 + 2] = static_cast<signed char>(argb & 0xFF);
        bytes[i * 4 + 3] = static_cast<signed char>((argb >> 24) & 0xFF);
    }
    m_FrameMesh->GetVertexBuffer()->GetColors()->Set(0, kFrameVertexCount, bytes);
}

void EMPPowerUp::UpdateLockOnMeshVertices(const qx::Timestep& /*step*/)
{
    car::RaycastDriver* owner = GetDriver();
    if (!owner || !m_Target)
        return;
    const Matrix4 camera = RaceCameraRotation(InternalSimulationHost());
    const Vector3 origin = GetOpponentTransform(owner).getTranslation() + Vector3(0.0f, kStartHeight, 0.0f);
    const Vector3 target = GetOpponentTransform(m_Target).getTranslation();
    const float distance = Vectormath::Aos::length(target - origin);
    // Cars on top of each other give the line no direction: keep the last
    // placement rather than divide by nothing.
    if (!(distance >= kMinFrameDistance) || !qx::IsFinite(distance))
        return;
    const Vector3 direction = (target - origin) / distance;

    // Length of one cursor step along the line to the target. If the share were 0.5, a distance of
    // 60 over 3 steps would give steps of 10. OnActivate guarantees at least one step, so the
    // divisor is not zero.
    const float step = distance * kCursorTravelShare / static_cast<float>(m_StepCount);
    const Vector3 p0 = origin + direction * (static_cast<float>(m_StepsDone) * step);
    // Share of the current step that has passed; a step time of 0 counts as finished instead of
    // dividing by zero.
    const float t = m_StepTime ? static_cast<float>(m_TimeInStep) / static_cast<float>(m_StepTime) : 1.0f;
    // The marker runs from the cursor's resting point to the target during each step, then starts
    // over from the next resting point.
    const Vector3 marker = p0 + (target - p0) * t;
    Vector3 cursor = p0;
    // The cursor waits at p0 and covers the way to p1 only in the last part of the step. Were the
    // share 0.8, t = 0.9 would put it halfway. As p1 is the next step's p0, the cursor continues
    // from there without a jump.
    if (t > kCursorMoveOnShare) {
        const float moved = (t - kCursorMoveOnShare) / (1.0f - kCursorMoveOnShare);
        const Vector3 p1 = origin + direction * (static_cast<float>(m_StepsDone + 1) * step);
        cursor = p0 + (p1 - p0) * moved;
    }

    const float w = kFrameSize * 0.5f;
    const float h = w * kFrameAspect;
    // Top left, top right, bottom left, bottom right: the order that kIndices relies on to form
    // each quad's two triangles.
    const float corners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    struct Quad {
        Vector3 centre;
        float halfWidth;
        float halfHeight;
        float scale;
    };
    // The order of cursor, target, marker must agree with kIndices, kTexCoords and the vertex
    // split in UpdateLockOnMeshColours. Each scale grows with distance from the owner, which
    // offsets the shrinking of far quads on screen.
    const Quad quads[3] = {
        {cursor, w, h, 1.0f + Vectormath::Aos::length(cursor - origin) * kCursorGrowthPerMetre},
        {target, w, h, 1.0f + distance * kTargetFrameGrowthPerMetre},
        {marker, w * kMarkerSizeFactor, kMarkerSizeFactor * 0.9f * h,
         1.0f + Vectormath::Aos::length(marker - origin) * kMarkerGrowthPerMetre},
    };
    for (int q = 0; q < 3; ++q)
        for (int c = 0; c < 4; ++c) {
            const Vector3 corner(corners[c][0] * quads[q].halfWidth, corners[c][1] * quads[q].halfHeight, 0.0f);
            // The corner is a direction, so the camera matrix only turns it towards the viewer;
            // the quad's position comes from its centre alone.
            const Vector3 vertex = quads[q].centre + camera * corner * quads[q].scale;
            // Three floats per vertex and four vertices per quad: quad 2, corner 1 starts at float
            // 27.
            float* out = &m_FramePositions[(q * 4 + c) * 3];
            out[0] = vertex.getX();
            out[1] = vertex.getY();
            out[2] = vertex.getZ();
        }
    if (!m_FrameMesh)
        return;
    if (m3g::VertexBuffer* vertices = m_FrameMesh->GetVertexBuffer())
        if (m3g::VertexArray* positions = vertices->GetPositions(nullptr))
            positions->Set(0, kFrameVertexCount, m_FramePositions);
    // The mesh joins the race world on its first placement and stays there, with OnDeactivate
    // merely switching its rendering off. Its vertices are world positions, so it hangs directly
    // under the world.
    if (!m_FrameMesh->GetParent())
        if (m3g::World* world = car::GetStageRaceWorld(InternalSimulationHost()))
            world->AddChild(m_FrameMesh.get());
}

void EMPPowerUp::InternalShowBlast(bool shown)
{
    if (m_BlastModel)
        m_BlastModel->SetHidden(!shown);
}

}  // namespace powerups
}  // namespace zarn
