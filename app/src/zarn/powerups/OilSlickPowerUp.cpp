/*
 * Lays up to eight oil patches behind a car and tests the enabled drivers against them. The
 * constructor builds two equal patch meshes and loads the spray; OnActivate hangs them in the
 * World, empties the current mesh and registers the gadget; each OnUpdateActive step then advances
 * the fade, drops a patch when one is due and runs the hit tests. m_Corners and m_PatchCount are
 * the record of the live patches: AddOilSlick writes them and copies them to the current mesh, and
 * the hit tests read them through GetOilSlickPosition. StartFadeOut swaps the two mesh pointers,
 * so the old patches can stay in sight while a new set begins.
 */
#include "zarn/powerups/OilSlickPowerUp.h"

#include <algorithm>

#include "general/models/Model.h"
#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/powerups/RoadObjects.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace powerups {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

const wchar_t* const OilSlickPowerUp::kEffectFile = L"/published/models/cars/fx_oilslick.m3g";
const wchar_t* const OilSlickPowerUp::kSplatImage = L"fx/texture_fx_oilslick_splat.m3g";
const wchar_t* const OilSlickPowerUp::kNozzleLocator = L"Chassis/Locator_nitro_01";
const char* const OilSlickPowerUp::kTraceChannel = "OilSlickPowerUp/trace";
const char* const OilSlickPowerUp::kWarnChannel = "OilSlickPowerUp/warn";
const char* const OilSlickPowerUp::kFatalChannel = "OilSlickPowerUp/fatal";

namespace {

// The channel names above are constant-initialised pointers, so they are already set when these
// buffers are constructed at start-up.
qx::log::LogBuffer g_Trace(OilSlickPowerUp::kTraceChannel, &qx::log::trace, true, false);
qx::log::LogBuffer g_Warn(OilSlickPowerUp::kWarnChannel, &qx::log::warn, true, false);
qx::log::LogBuffer g_Fatal(OilSlickPowerUp::kFatalChannel, &qx::log::fatal, true, false);

// Patch p's corners 0 to 3 take the texture corners turned by p quarters.
const float kCornerUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

midp::ReferenceCountedPointer<m3g::Appearance> MakeSplatAppearance()
{
    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    // M3G draws layers in ascending order, so the patches come after the road and cars of lower
    // layers and blend over them.
    look->SetLayer(50);
    midp::ReferenceCountedPointer<m3g::CompositingMode> blend(new m3g::CompositingMode());
    blend->SetBlending(m3g::CompositingMode::ALPHA);
    blend->SetDepthOffset(0.0f, 0.0f);
    // Patches can overlap. With depth writes on, the one drawn first would cut holes into its
    // neighbours.
    blend->SetDepthWriteEnable(false);
    look->SetCompositingMode(blend.get());
    midp::ReferenceCountedPointer<m3g::PolygonMode> sides(new m3g::PolygonMode());
    // The corners run clockwise seen from above, which M3G's default winding takes for a back
    // face. With back-face culling on, the patches would vanish from above.
    sides->SetCulling(m3g::PolygonMode::CULL_NONE);
    look->SetPolygonMode(sides.get());
    // A missing image leaves the patches untextured, not the gadget broken.
    const midp::ReferenceCountedPointer<m3g::Image2D> image = Model::LoadImage2D(OilSlickPowerUp::kSplatImage);
    if (image) {
        midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image.get()));
        look->SetTexture(0, texture.get());
    }
    return look;
}

// Builds a hidden mesh with room for all eight patches. Each call makes its own vertex and index
// buffers, so one mesh can keep its old patches while the other is rewritten; only the appearance
// is shared, which is why fading goes through the mesh's alpha factor.
midp::ReferenceCountedPointer<m3g::Mesh> MakePatchMesh(m3g::Appearance* look, const Vector3* corners)
{
    const int count = static_cast<int>(OilSlickPowerUp::kCornerCount);
    float uv[OilSlickPowerUp::kCornerCount * 2];
    float xyz[OilSlickPowerUp::kCornerCount * 3];
    midp::array<int> indices(static_cast<int32_t>(OilSlickPowerUp::kMaxPatches * 6));
    for (int p = 0; p < static_cast<int>(OilSlickPowerUp::kMaxPatches); ++p) {
        for (int c = 0; c < 4; ++c) {
            const int v = 4 * p + c;
            // Patch 1, corner 3 takes entry (3 + 1) % 4 = 0, that is (0, 0). Patch 4 is turned
            // like patch 0 again.
            uv[2 * v] = kCornerUV[(c + p) % 4][0];
            uv[2 * v + 1] = kCornerUV[(c + p) % 4][1];
        }
        const int first = 4 * p;
        // Two triangles share the diagonal from corner 0 to corner 2: patch 1 starts at vertex 4
        // and gives 4, 5, 6 and 4, 6, 7.
        const int triangles[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        for (int i = 0; i < 6; ++i)
            indices[6 * p + i] = triangles[i];
    }
    for (int v = 0; v < count; ++v) {
        xyz[3 * v] = corners[v].getX();
        xyz[3 * v + 1] = corners[v].getY();
        xyz[3 * v + 2] = corners[v].getZ();
    }
    midp::ReferenceCountedPointer<m3g::VertexArray> coords(new m3g::VertexArray(count, 2, m3g::VertexArray::kFloat));
    coords->Set(0, count, uv);
    midp::ReferenceCountedPointer<m3g::VertexArray> positions(
        new m3g::VertexArray(count, 3, m3g::VertexArray::kFloat));
    positions->Set(0, count, xyz);
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    // Scale 1 and no bias: the stored numbers are world coordinates, which holds as long as the
    // mesh hangs directly in the World with no transform of its own.
    vertices->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    vertices->SetTexCoords(0, coords.get(), 1.0f, static_cast<const float*>(nullptr));
    vertices->SetDefaultColor(static_cast<int>(0xFFFFFFFFu));
    midp::ReferenceCountedPointer<m3g::IndexBuffer> triangles(new m3g::IndexBuffer(
        m3g::IndexBuffer::kTriangles, static_cast<int>(OilSlickPowerUp::kMaxPatches * 2), indices));
    midp::ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(vertices.get(), triangles.get(), look));
    mesh->SetRenderingEnable(false);
    return mesh;
}

// The index buffer holds all 16 triangles from the start; the count alone decides how many leading
// ones are drawn. Patches therefore have to be filled in order, two triangles each.
void SetTriangleCount(m3g::Mesh& mesh, uint32_t triangles)
{
    if (m3g::IndexBuffer* indices = mesh.GetIndexBuffer(0))
        indices->SetPrimitiveCount(static_cast<int>(triangles));
}

// Into the world of the stage of the owner's host, if it sets one.
void AttachToWorld(const track::ISimulationHost* host, m3g::Node* node)
{
    // A node that already has a parent stays where it is, so repeated activations do not add it
    // twice.
    if (!node || node->GetParent())
        return;
    if (m3g::World* world = car::GetStageRaceWorld(host))
        world->AddChild(node);
}

}  // namespace

const void* OilSlickPowerUp::RoadObject::GetDriver() const
{
    // The pointer becomes void from a RaycastDriver*. Whoever compares it must start from the same
    // type, as a base class pointer to the same car may hold another address.
    return m_Gadget.PowerUp::GetDriver();
}

OilSlickPowerUp::OilSlickPowerUp(track::SpecialObjectManager* objects, event::IRaceSeedSource& seeds)
    : PowerUp(OilSlick), m_Random(seeds.NextSeed()), m_Objects(objects), m_RoadObject(*this)
{
    // Vectormath's default constructor leaves the components unset, and both meshes below copy
    // these corners as their first positions.
    for (Vector3& corner : m_Corners)
        corner = Vector3(0.0f);
    // The texture roots are static in Model, so setting them here affects its other users too.
    // They are set ahead of the image and spray loads below.
    Model::s_TextureRoots[0] = L"/published/textures/";
    Model::s_TextureRoots[1] = L"/published/uncompressed/";
    const midp::ReferenceCountedPointer<m3g::Appearance> look = MakeSplatAppearance();
    m_CurrentMesh = MakePatchMesh(look.get(), m_Corners);
    m_FadingMesh = MakePatchMesh(look.get(), m_Corners);
    // m_Effect itself is set from here on, so later code uses it without a test. Its animPlayer
    // and rootGroup can be missing after a failed load and are tested one by one.
    m_Effect.reset(new Model());
    m_Effect->Load(kEffectFile, 0);
}

OilSlickPowerUp::~OilSlickPowerUp()
{
    // The manager outlives every race: it must not keep this gadget listed.
    InternalUnregister();
    // GetEffectModel hands out the shared model, so its player may outlive this gadget and would
    // then call a dead listener. Another listener set meanwhile is left alone.
    if (m_Effect && m_Effect->animPlayer && m_Effect->animPlayer->triggerListener == this)
        m_Effect->animPlayer->triggerListener = nullptr;
    // The World keeps its children alive by reference, so the nodes would go on being part of it
    // after the gadget is gone.
    for (m3g::Node* node : {static_cast<m3g::Node*>(m_CurrentMesh.get()), static_cast<m3g::Node*>(m_FadingMesh.get()),
                            static_cast<m3g::Node*>(m_Effect ? m_Effect->rootGroup.get() : nullptr)}) {
        if (node && node->GetParent())
            if (m3g::Group* parent = dynamic_cast<m3g::Group*>(node->GetParent()))
                parent->RemoveChild(node);
    }
}

track::SpecialObjectManager* OilSlickPowerUp::InternalObjects() const
{
    return GetRoadObjects(m_Objects, InternalSimulationHost());
}

void OilSlickPowerUp::InternalUnregister()
{
    if (!m_Registered)
        return;
    // Cleared before the call, so the destructor after OnDeactivate, or any second call, does
    // nothing.
    m_Registered = false;
    // The record that took the slick, not the car's race: the gadget may be
    // going with its car, which it must not ask then.
    if (track::SpecialObjectManager* objects = m_HeldBy ? m_HeldBy : InternalObjects())
        objects->EndOilSlick(&m_RoadObject);
}

// Takes hold only while m_Shown is set, so it has to come before OnDeactivate, which clears that
// flag and then spares the current mesh because of m_Kept.
void OilSlickPowerUp::OnKeepGraphicAfterDeactivated()
{
    if (!m_Shown)
        return;
    m_Kept = true;
    m_CurrentMesh->SetRenderingEnable(true);
}

// Ends the keeping. Patches of a slick that is still running stay visible; the fading set goes in
// either case.
void OilSlickPowerUp::OnKillGraphicAfterDeactivated()
{
    m_Kept = false;
    if (!m_Shown)
        m_CurrentMesh->SetRenderingEnable(false);
    m_FadingMesh->SetRenderingEnable(false);
}

// Links the spray's clips: the end of ACTIVATE starts the looping ACTIVE clip, OnUpdateActive
// later switches to DEACTIVATE, and the end of that hides the spray.
void OilSlickPowerUp::OnAnimTrigger(const qx::String& name, AnimPlayer3D* player)
{
    if (name == car::effectclips::kEndActivate) {
        if (player)
            player->SetAnim(car::effectclips::kActive, car::effectclips::kRestartLoopingFlags);
    } else if (name == car::effectclips::kEndDeactivate) {
        if (m_Effect && m_Effect->rootGroup)
            m_Effect->rootGroup->SetRenderingEnable(false);
    }
}

void OilSlickPowerUp::OnActivate()
{
    car::RaycastDriver* owner = PowerUp::GetDriver();
    const track::ISimulationHost* host = InternalSimulationHost();
    AttachToWorld(host, m_CurrentMesh.get());
    AttachToWorld(host, m_FadingMesh.get());
    AttachToWorld(host, m_Effect->rootGroup.get());
    // Looked up until found, also when the spray did not load: the patches
    // fall from the nozzle either way.
    if (!m_Nozzle && owner && owner->GetCarActor()) {
        const cs::Actor::ActorPtr locator = owner->GetCarActor()->FindRelativeActor(kNozzleLocator);
        if (locator)
            m_Nozzle = cs::component_ptr_cast<cs::transforms::TransformComponent>(
                locator->GetComponent(cs::transforms::TransformComponent::Type()));
    }
    if (m_Effect->animPlayer) {
        m_Effect->animPlayer->SetAnim(car::effectclips::kActivate, car::effectclips::kRestartFlags);
        m_Effect->animPlayer->triggerListener = this;
    }
    if (m_Effect->rootGroup)
        m_Effect->rootGroup->SetRenderingEnable(true);

    // After a swap this mesh is the former fading one, with old triangles and a lowered alpha;
    // after a kept slick it still holds the kept patches. Emptying it and restoring the alpha
    // keeps either from showing up in the new slick.
    SetTriangleCount(*m_CurrentMesh, 0);
    m_PatchCount = 0;
    m_DropTimer = 0;
    m_CurrentMesh->SetAlphaFactor(1.0f);
    m_Succeeded = false;

    // Taken once per use: the placement given to the manager stays where the slick was started and
    // does not follow the car. Without a track position the previous values remain.
    if (owner && owner->GetTrackPositionComponent()) {
        m_WorldPosition = owner->GetTrackPositionComponent()->pointInfo.position;
        m_WorldFacing = owner->GetTrackPositionComponent()->pointInfo.tangent;
    }
    if (owner && owner->GetSoundComponent())
        owner->GetSoundComponent()->StartOilSlickSound();
    // Registration comes last, when the placement that the manager can ask for is already set. If
    // the manager declines, the slick still runs, but there is nothing to unregister.
    if (track::SpecialObjectManager* objects = InternalObjects()) {
        if (objects->TriggerOilSlick(&m_RoadObject)) {
            m_Registered = true;
            m_HeldBy = objects;
        }
    }
}

void OilSlickPowerUp::AddOilSlick()
{
    if (m_PatchCount >= kMaxPatches)
        return;
    Vector3 p(0.0f);
    Vector3 side(1.0f, 0.0f, 0.0f);
    if (m_Nozzle) {
        const Matrix4 world = m_Nozzle->GetWorldTransform();
        p = world.getTranslation();
        side = world.getCol(0).getXYZ();
    }
    // Drawn after the limit check, so a refused patch uses up no number and the sequence stays
    // tied to the patches laid. A draw of 0.75 moves the patch by 0.25 of the nozzle's x axis.
    const float r = m_Random.NextFloat();
    p += (r - 0.5f) * side;

    // Every corner starts level with the nozzle: over no height map the
    // patch lies at the nozzle's height, where cars still meet it.
    const float h = kPatchHalfSize;
    Vector3* corners = &m_Corners[4 * m_PatchCount];
    // The square lies along the world's x and z axes, whatever way the car points. Around p = (10,
    // 2, 5) it reaches from (8.5, 2, 3.5) to (11.5, 2, 6.5).
    corners[0] = Vector3(p.getX() - h, p.getY(), p.getZ() - h);
    corners[1] = Vector3(p.getX() + h, p.getY(), p.getZ() - h);
    corners[2] = Vector3(p.getX() + h, p.getY(), p.getZ() + h);
    corners[3] = Vector3(p.getX() - h, p.getY(), p.getZ() + h);
    const car::RaycastDriver* owner = PowerUp::GetDriver();
    const track::TrackComponent* trackComponent = owner ? owner->GetTrackComponent().get() : nullptr;
    for (int c = 0; c < 4; ++c) {
        float height = 0.0f;
        // Each corner takes its own ground height, so the patch tilts with the slope. Ground at
        // 2.0 puts the corner at 2.1, clear of the road surface.
        if (trackComponent && trackComponent->GetHeight(corners[c], height))
            corners[c].setY(height + kPatchLift);
    }

    // The whole corner array is sent each time. Entries past the dropped patches may be zero or
    // left from an earlier use; the triangle count keeps them out of sight.
    float xyz[kCornerCount * 3];
    for (uint32_t v = 0; v < kCornerCount; ++v) {
        xyz[3 * v] = m_Corners[v].getX();
        xyz[3 * v + 1] = m_Corners[v].getY();
        xyz[3 * v + 2] = m_Corners[v].getZ();
    }
    if (m3g::VertexBuffer* vertices = m_CurrentMesh->GetVertexBuffer())
        if (m3g::VertexArray* positions = vertices->GetPositions(nullptr))
            positions->Set(0, static_cast<int>(kCornerCount), xyz);
    // Raised only after the corners are written, since the hit tests and the drawing both trust
    // this count.
    ++m_PatchCount;
    SetTriangleCount(*m_CurrentMesh, 2 * m_PatchCount);
    m_Shown = true;
    m_CurrentMesh->SetRenderingEnable(true);
}

Vector3 OilSlickPowerUp::GetOilSlickPosition(uint32_t index) const
{
    if (index >= m_PatchCount)
        return Vector3(0.0f);
    const Vector3* corners = &m_Corners[4 * index];
    // The height is averaged too, so on a slope the centre lies midway between the corner heights,
    // and the hit distance is measured from there.
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

// Called only from OnUpdateActive, so the fade advances only while the gadget is active;
// OnDeactivate hides the fading mesh whatever the timer says. With the defaults alpha is 0.5 at
// 250 ms and 0 from 500 ms, and the mesh is switched off once 5000 ms are exceeded.
void OilSlickPowerUp::InternalUpdateFade(const qx::Timestep& step)
{
    if (!m_Fading)
        return;
    // A negative step would turn into a huge unsigned value and end the fade at once, so it counts
    // as zero.
    m_FadeTimer += static_cast<uint32_t>(std::max(0, step.GetMilliseconds()));
    if (m_FadeTimer > m_Tuning.keptMs) {
        if (!m_Shown && !m_Kept)
            m_CurrentMesh->SetRenderingEnable(false);
        m_FadingMesh->SetRenderingEnable(false);
        m_Fading = false;
        return;
    }
    // Transparent from the fade time on, and at once with no fade time.
    const float alpha = m_Tuning.fadeMs == 0
                            ? 0.0f
                            : 1.0f - static_cast<float>(m_FadeTimer) / static_cast<float>(m_Tuning.fadeMs);
    m_FadingMesh->SetAlphaFactor(std::max(0.0f, alpha));
}

// Returns true when the slick is over. The order matters: a patch dropped in this step is already
// part of this step's hit tests.
bool OilSlickPowerUp::OnUpdateActive(const qx::Timestep& step)
{
    InternalUpdateFade(step);

    if (m_Effect->animPlayer)
        m_Effect->animPlayer->UpdateAnim(static_cast<float>(step.GetMilliseconds()));
    // The spray hangs in the World and not on the car, so it has to be moved to the nozzle on each
    // step.
    if (m_Effect->rootGroup && m_Nozzle)
        m_Effect->rootGroup->SetTransformTo(m_Nozzle->GetWorldTransform());

    m_DropTimer += static_cast<uint32_t>(std::max(0, step.GetMilliseconds()));
    // With 16 ms steps the timer reads 64 on the fourth step, so a patch falls every fourth step;
    // with 50 ms steps, every second one. The reset to zero drops the excess. After the eighth
    // patch there is no reset, and the timer then measures the time since the last drop.
    if (m_DropTimer > kDropIntervalMs) {
        if (m_PatchCount < kMaxPatches) {
            AddOilSlick();
            m_DropTimer = 0;
        } else if (m_Effect->animPlayer && m_Effect->animPlayer->currentAnimId == car::effectclips::kActive) {
            // Asked for only while ACTIVE is the current clip, so the closing clip is not
            // restarted on each later step.
            m_Effect->animPlayer->SetAnim(car::effectclips::kDeactivate, car::effectclips::kRestartFlags);
        }
    }
    if (m_PatchCount == 0)
        return false;

    bool running = m_PatchCount < kMaxPatches;
    const car::RaycastDriver* owner = PowerUp::GetDriver();
    // The loop must not stop at the first car that keeps the slick running, because
    // InternalTestDriver also deals out the hits.
    for (const DriverPtr& driver : GetAllDrivers()) {
        if (!driver || !driver->IsEnabled())
            continue;
        // While patches are still falling the timer is at most 50 here, so the owner is exempt for
        // the whole laying phase and for one second after it.
        if (driver.get() == owner && m_DropTimer < kOwnerGraceMs) {
            running = true;
            continue;
        }
        if (InternalTestDriver(*driver))
            running = true;
    }
    return !running;
}

// Hits the driver if it is on a patch and returns whether it keeps the slick alive. A driver
// without a current track piece or with a disabled actor does neither.
bool OilSlickPowerUp::InternalTestDriver(car::Driver& driver)
{
    const car::Driver::TrackPositionPtr& position = driver.GetTrackPositionComponent();
    if (!position || !position->currentPiece || !driver.GetActor() || !driver.GetActor()->IsEnabled())
        return false;
    const Vector3 p = position->pointInfo.position;
    const bool traffic = driver.IsTraffic();
    bool keeps = false;
    for (uint32_t i = 0; i < m_PatchCount; ++i) {
        // Squared distance in all three axes, compared with squared limits. With no height
        // difference, 1 m off in x and 1 m in z gives exactly 2 and misses the default limit of 2,
        // about 1.41 m.
        const float d2 = Vectormath::Aos::lengthSqr(p - GetOilSlickPosition(i));
        if (d2 < m_Tuning.hitThreshold) {
            driver.OnHitByPowerUp(OilSlick);
            car::RaycastDriver* owner = PowerUp::GetDriver();
            // Credit is given once per use, as OnActivate resets the flag. The owner and traffic
            // are still hit but earn nothing.
            if (!m_Succeeded && &driver != owner && !traffic) {
                if (owner)
                    owner->OnPowerUpSuccessful(OilSlick);
                m_Succeeded = true;
            }
            // Leaving at the first patch limits a car to one hit per step where patches overlap.
            // Traffic can be hit but never prolongs the slick.
            return !traffic;
        }
        // No early return here: a later patch may still be close enough for a hit.
        if (d2 < m_Tuning.nearThreshold && !traffic)
            keeps = true;
    }
    return keeps;
}

// Reports a failure if no opponent was hit, leaves the manager's list and hides the patches,
// except a current set that OnKeepGraphicAfterDeactivated has claimed.
void OilSlickPowerUp::OnDeactivate()
{
    if (!m_Succeeded) {
        if (car::RaycastDriver* owner = PowerUp::GetDriver())
            owner->OnPowerUpFailure(OilSlick);
    }
    InternalUnregister();
    m_Shown = false;
    if (!m_Kept)
        m_CurrentMesh->SetRenderingEnable(false);
    m_FadingMesh->SetRenderingEnable(false);
}

void OilSlickPowerUp::StartFadeOut()
{
    if (!m_Shown) {
        m_Fading = false;
        return;
    }
    // Only the pointers change places, so the old patches keep their own vertex data while
    // m_Corners is reused. A set that was still fading becomes the current mesh and is emptied by
    // OnActivate, so at most two sets are seen at once.
    std::swap(m_CurrentMesh, m_FadingMesh);
    m_FadeTimer = 0;
    m_Fading = true;
}

}  // namespace powerups
}  // namespace zarn
