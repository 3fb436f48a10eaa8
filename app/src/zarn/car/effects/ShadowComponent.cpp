/*
 * Lays a shadow on the track under a car by rewriting the five vertices of a small mesh at every
 * update. The mesh is loaded and copied in AddRequiredComponents, gets its buffers when the actor
 * enters a scene, and the track is looked up on activation. Update fits a rectangle around the
 * car's turned bounding box, in one way on the ground and another in the air, and keeps it in
 * m_Footprint relative to the car. WritePositions then adds the car's position and asks the track
 * for each vertex's height.
 */
#include "zarn/car/effects/ShadowComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "general/math/MathUtilities.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/LineGraphics.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/effects/CarEffectsLog.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/TrackComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

const wchar_t* const ShadowComponent::kShadowModelPath = L"/published/models/cars/car_shadow.m3g";
// The largest float serves twice: as the mark for no previous angle, and as the start value of the
// minimum and maximum searches.
const float ShadowComponent::kNoAngle = std::numeric_limits<float>::max();

namespace {

// The shadow draws after the opaque scenery it lies on.
constexpr int kShadowLayer = 2;
// Fog mode the renderer reads as "no fog": a shadow under fog would turn
// into a grey patch.
constexpr int kFogOff = -1;
// Negative, so the shadow's depth moves towards the viewer and it wins the depth test against the
// road just below it.
constexpr float kDepthOffset = -0.1f;
// Turning the rectangle's axes by a quarter turn only swaps its two sides, so angles from 0 to 90
// degrees cover every rectangle.
constexpr float kQuarterTurn = 1.5707964f;
// An in-air angle this far from the previous one (and not yet a quarter
// turn away, which is the same rectangle) is a flip of the search between
// two near-equal rectangles: the previous angle is held.
constexpr float kHoldFrom = 0.2617994f;
// In degrees the held range is 15 to 75, ends excluded. After a previous angle of 10, a result of
// 50 is 40 away and is dropped; 12 is kept as ordinary turning, and 88 is kept because, 78 away,
// it is nearly the same rectangle again.
constexpr float kHoldTo = 1.3089969f;
constexpr int kDebugLineCapacity = 16;

// Texture coordinates of the centre and the four corners: the corners share
// the two bottom texels of the blob, which fades towards the rim.
const float kTexCoords[2 * ShadowComponent::kVertexCount] = {
    0.25f, 0.8203125f, 0.490234375f, 0.990234375f, 0.009765625f, 0.990234375f, 0.009765625f, 0.990234375f,
    0.490234375f, 0.990234375f,
};
// A fan around the centre whose rim runs P0, P1, P3, P2.
const int kFanIndices[12] = {0, 2, 1, 0, 4, 2, 0, 3, 4, 0, 1, 3};

ShadowComponent::TrackPtr HostTrack(const track::ISimulationHost* host)
{
    const boost::shared_ptr<track::IRaceScene> scene =
        host ? host->GetRaceScene() : boost::shared_ptr<track::IRaceScene>();
    return scene ? scene->GetTrackComponent() : ShadowComponent::TrackPtr();
}

ShadowComponent::TrackSource& TrackSourceSlot()
{
    static ShadowComponent::TrackSource source;
    return source;
}

// The first node of the model that is not a group, following first children.
m3g::Mesh* FindShadowMesh(m3g::Object3D* root)
{
    // Only first children are followed. An empty group, a leaf that is not a mesh and a null root
    // all give null.
    m3g::Node* node = dynamic_cast<m3g::Node*>(root);
    while (m3g::Group* group = dynamic_cast<m3g::Group*>(node))
        node = group->GetChildCount() > 0 ? group->GetChild(0) : nullptr;
    return dynamic_cast<m3g::Mesh*>(node);
}

}  // namespace

ShadowComponent::ShadowComponent()
    : m_PreviousInAirAngle(kNoAngle), m_Tweaks(nullptr), m_ShadowLoaded(false)
{
    for (Vector3& corner : m_Corners)
        corner = Vector3(0.0f);
    for (Vector3& corner : m_Footprint)
        corner = Vector3(0.0f);
}

ShadowComponent::~ShadowComponent() {}

const cs::ComponentType* ShadowComponent::Type()
{
    return cs::DefineComponentType<ShadowComponent>(L"ShadowComponent", UpdateComponent::Type(), &Create,
                                                     &Deserialize);
}

const cs::ComponentType* ShadowComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> ShadowComponent::Create()
{
    return cs::component_ptr<cs::Component>(new ShadowComponent());
}

void ShadowComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                  cs::SceneDeserializer& deserializer)
{
    ShadowComponent* self = dynamic_cast<ShadowComponent*>(component.get());
    if (!self)
        return;
    self->SetBounds(general::math::MathUtilities::DeserializeVector(record.Get<sb::Object>(L"Min")),
                    general::math::MathUtilities::DeserializeVector(record.Get<sb::Object>(L"Max")));
    UpdateComponent::Deserialize(component, record, deserializer);
}

void ShadowComponent::SetTrackSource(const TrackSource& source)
{
    TrackSourceSlot() = source;
}

// Stores all eight corners of the box. Their order does not matter, since both fits only take
// extremes over the whole set; for the same reason min and max may be swapped on an axis.
void ShadowComponent::SetBounds(const Vector3& min, const Vector3& max)
{
    QX_FAIL_NOT_FINITE(g_ShadowWarn, min.getX(), min.getY(), min.getZ(), max.getX(), max.getY(), max.getZ());
    m_Corners[0] = Vector3(min.getX(), min.getY(), min.getZ());
    m_Corners[1] = Vector3(min.getX(), max.getY(), min.getZ());
    m_Corners[2] = Vector3(max.getX(), min.getY(), min.getZ());
    m_Corners[3] = Vector3(max.getX(), max.getY(), min.getZ());
    m_Corners[4] = Vector3(max.getX(), max.getY(), max.getZ());
    m_Corners[5] = Vector3(max.getX(), min.getY(), max.getZ());
    m_Corners[6] = Vector3(min.getX(), max.getY(), max.getZ());
    m_Corners[7] = Vector3(min.getX(), min.getY(), max.getZ());
}

void ShadowComponent::AddRequiredComponents(cs::Actor* actor)
{
    UpdateComponent::AddRequiredComponents(actor);
    if (!actor)
        return;
    if (!actor->GetTransformComponent())
        actor->AddComponent(cs::transforms::TransformComponent::Create());
    if (!m_ShadowLoaded)
        LoadShadow(actor);
}

bool ShadowComponent::LoadShadow(cs::Actor* actor)
{
    // Set before anything can fail, so AddRequiredComponents does not try a missing model again.
    m_ShadowLoaded = true;
    QX_FAIL_COND_V(!actor, g_ShadowWarn, false);
    const m3g::Loader::ObjectList objects = m3g::Loader::Load(kShadowModelPath);
    QX_FAIL_COND_V(objects.empty(), g_ShadowWarn, false,
                   qx::StringToStdString(kShadowModelPath) << " gives no model; the car has no shadow");
    const m3g::Mesh* model = FindShadowMesh(objects.front().get());
    QX_FAIL_COND_V(!model, g_ShadowWarn, false,
                   qx::StringToStdString(kShadowModelPath) << " holds no mesh; the car has no shadow");
    // The loaded mesh lives in the object cache and is shared by every
    // car: each shadow rewrites its own copy.
    m_ShadowMesh = ReferenceCountedPointer<m3g::Mesh>(static_cast<m3g::Mesh*>(model->Duplicate()));
    // The vertices are written in world coordinates, so a transform left over from the model file
    // would shift the shadow off the car.
    m_ShadowMesh->SetTransform(nullptr);
    m_ShadowMesh->SetTranslation(0.0f, 0.0f, 0.0f);
    m_ShadowMesh->SetOrientationQuat(0.0f, 0.0f, 0.0f, 1.0f);
    m_ShadowMesh->SetScale(1.0f, 1.0f, 1.0f);
    if (m3g::Appearance* appearance = dynamic_cast<m3g::Appearance*>(m_ShadowMesh->GetAppearance(0))) {
        // The copied appearance still shares its modes with the cached
        // model: give it modes of its own.
        ReferenceCountedPointer<m3g::PolygonMode> polygons(new m3g::PolygonMode());
        if (const m3g::PolygonMode* old = appearance->GetPolygonMode())
            polygons = ReferenceCountedPointer<m3g::PolygonMode>(static_cast<m3g::PolygonMode*>(old->Duplicate()));
        polygons->SetCulling(m3g::PolygonMode::CULL_NONE);
        appearance->SetPolygonMode(polygons.get());
        appearance->SetLayer(kShadowLayer);
        ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
        fog->SetMode(kFogOff);
        appearance->SetFog(fog.get());
        ReferenceCountedPointer<m3g::CompositingMode> compositing(new m3g::CompositingMode());
        if (const m3g::CompositingMode* old = appearance->GetCompositingMode())
            compositing = ReferenceCountedPointer<m3g::CompositingMode>(
                static_cast<m3g::CompositingMode*>(old->Duplicate()));
        // Depth is tested but not written: things in front still hide the shadow, while what is
        // drawn later is not cut away by it.
        compositing->SetDepthTestEnable(true);
        compositing->SetDepthOffset(kDepthOffset, kDepthOffset);
        compositing->SetDepthWriteEnable(false);
        appearance->SetCompositingMode(compositing.get());
    }
    const cs::component_ptr<cs::m3g::MeshComponent> component(new cs::m3g::MeshComponent(m_ShadowMesh));
    actor->AddComponent(component);
    m_MeshComponent = cs::component_ptr_cast<cs::m3g::MeshComponent>(
        actor->GetComponent(cs::m3g::MeshComponent::Type()));
    return true;
}

void ShadowComponent::OnActorAddedToScene(cs::Scene* scene)
{
    UpdateComponent::OnActorAddedToScene(scene);
    cs::Actor* actor = GetActorPointer();
    if (!actor)
        return;
    cs::Actor* parent = actor->GetParent();
    // The box is turned and placed by the direct parent's transform, while the simulation
    // component is searched for from the top of the tree. Without a parent m_CarTransform stays
    // empty and Update does nothing.
    m_CarTransform = parent ? cs::component_ptr_cast<cs::transforms::TransformComponent>(
                                  parent->GetComponent(cs::transforms::TransformComponent::Type()))
                            : cs::component_ptr<cs::transforms::TransformComponent>();
    cs::Actor* root = actor;
    while (root->GetParent())
        root = root->GetParent();
    // The root's own components first, then its descendants', depth first.
    m_Car = root->FindComponent<RaycastCarComponent>();

    // The actor sits below the car and would add the car's movement to vertices that already
    // contain it; world space at the origin leaves them as written.
    if (cs::transforms::TransformComponent* own = actor->GetTransformComponent()) {
        own->SetWorldSpace(true, false);
        own->SetLocalPosition(Vector3(0.0f));
        own->SetLocalRotation(Quat::identity());
    }
    if (!m_ShadowMesh)
        return;
    ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    m_Positions = ReferenceCountedPointer<m3g::VertexArray>(
        new m3g::VertexArray(kVertexCount, 3, m3g::VertexArray::kFloat));
    vertices->SetPositions(m_Positions.get(), 1.0f, static_cast<const float*>(nullptr));
    m3g::VertexArray* coords = new m3g::VertexArray(kVertexCount, 2, m3g::VertexArray::kFloat);
    coords->Set(0, kVertexCount, kTexCoords);
    vertices->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
    m_ShadowMesh->SetVertexBuffer(vertices.get());
    midp::array<int> indices(12);
    for (int i = 0; i < 12; ++i)
        indices[i] = kFanIndices[i];
    if (m_ShadowMesh->GetSubmeshCount() < 1)
        m_ShadowMesh->SetSubmeshCount(1);
    m_ShadowMesh->SetIndexBuffer(0, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 4, indices));
}

void ShadowComponent::OnActivated()
{
    // A source given to SetTrackSource goes before the simulation host. The track found is kept,
    // so a source set later counts only from the next activation.
    const TrackSource& source = TrackSourceSlot();
    m_Track = source ? source() : HostTrack(track::GetSimulationHost(GetActorPointer()));
}

void ShadowComponent::Update(const qx::Timestep& /*step*/)
{
    if (!m_CarTransform || !m_Positions)
        return;
    // Without a simulation component the car is treated as standing on the ground.
    if (!m_Car || m_Car->IsOnGround())
        CalculatePositionsOnGround();
    else
        CalculatePositionsInAir();
    float buffer[kPositionFloats];
    WritePositions(buffer);
    m_Positions->Set(0, kVertexCount, buffer);
}

void ShadowComponent::InternalRotatedCorners(Vector3 (&out)[kCornerCount])
{
    const Matrix4& world = m_CarTransform->GetWorldTransform();
    // Multiplying by a Vector3 applies the rotation and leaves out the translation, so the corners
    // stay relative to the car until WritePositions adds its position.
    for (int i = 0; i < kCornerCount; ++i)
        out[i] = world * (m_Corners[i] * kBoxScale);
}

// Fits the rectangle along the car's own x and z axes, so on the ground it turns with the car.
// Each corner is projected with a dot product and the extremes are multiplied back onto the axes,
// which relies on axes of unit length. With scaled corners from -1 to 1 along x and -2 to 2 along
// z, the first footprint corner is -1 * x - 2 * z whatever the heading.
void ShadowComponent::CalculatePositionsOnGround()
{
    const Matrix4& world = m_CarTransform->GetWorldTransform();
    const Vector3 x = world.getCol(0).getXYZ();
    const Vector3 z = world.getCol(2).getXYZ();
    Vector3 rotated[kCornerCount];
    InternalRotatedCorners(rotated);
    float minX = kNoAngle, maxX = -kNoAngle, minZ = kNoAngle, maxZ = -kNoAngle;
    for (const Vector3& p : rotated) {
        const float alongX = Vectormath::Aos::dot(p, x);
        const float alongZ = Vectormath::Aos::dot(p, z);
        minX = std::min(minX, alongX);
        maxX = std::max(maxX, alongX);
        minZ = std::min(minZ, alongZ);
        maxZ = std::max(maxZ, alongZ);
    }
    m_Footprint[0] = minX * x + minZ * z;
    m_Footprint[1] = maxX * x + minZ * z;
    m_Footprint[2] = minX * x + maxZ * z;
    m_Footprint[3] = maxX * x + maxZ * z;
    // Forgets the angle, so the first fit of the next jump is taken as found and not held to an
    // old one.
    m_PreviousInAirAngle = kNoAngle;
}

// Looks for the angle about the vertical at which the box's outline, seen from above, has its
// narrowest side. A sampled search narrows the range level by level, a halving search refines it,
// and the result is checked against the previous update's angle. With both searches switched off
// by the tweaks the new angle is 0, a rectangle along the world's axes.
void ShadowComponent::CalculatePositionsInAir()
{
    const debug::Tweaks& tweaks = InternalTweaks();
    Vector3 rotated[kCornerCount];
    InternalRotatedCorners(rotated);

    const int levels = static_cast<int>(tweaks.m_ShadowLinearSearchDepth);
    const int samples = static_cast<int>(tweaks.m_ShadowLinearSearchIterations);
    float bestAngle = 0.0f, bestValue = kNoAngle;
    float neighbourAngle = 0.0f, neighbourValue = kNoAngle;
    if (samples >= 1) {
        float lo = 0.0f;
        float hi = kQuarterTurn;
        // Each level tries samples + 1 angles and passes on the span between the best and its
        // lower neighbour. With 9 samples the first step is 10 degrees; if 20, 30 and 40 degrees
        // give 2.4, 2.0 and 2.2, the next level runs from 30 to 40 in steps of about 1.1. When the
        // neighbour lies below the best angle, the step is negative and the samples run downwards.
        for (int level = 0; level < levels; ++level) {
            bestValue = kNoAngle;
            neighbourValue = kNoAngle;
            const float step = (hi - lo) / static_cast<float>(samples);
            float previousAngle = 0.0f, previousValue = kNoAngle;
            for (int k = 0; k <= samples; ++k) {
                const float angle = lo + static_cast<float>(k) * step;
                const float value = CalculateOBB(angle, rotated, false);
                if (value < bestValue) {
                    bestValue = value;
                    bestAngle = angle;
                    // The first sample of a level has no neighbour before it.
                    neighbourValue = k == 0 ? kNoAngle : previousValue;
                    neighbourAngle = k == 0 ? neighbourAngle : previousAngle;
                } else if (k > 0 && previousValue == bestValue && value < neighbourValue) {
                    // The best sample was the one just before, so this is its neighbour on the
                    // other side.
                    neighbourValue = value;
                    neighbourAngle = angle;
                }
                previousAngle = angle;
                previousValue = value;
            }
            lo = bestAngle;
            hi = neighbourAngle;
        }
    }
    float result = bestAngle;
    const int iterations = static_cast<int>(tweaks.m_ShadowBinarySearchIterations);
    if (iterations >= 1) {
        float a = neighbourAngle;
        float va = CalculateOBB(a, rotated, false);
        float b = bestAngle;
        float vb = CalculateOBB(b, rotated, false);
        for (int i = 0; i < iterations; ++i) {
            result = 0.5f * (a + b);
            const float value = CalculateOBB(result, rotated, false);
            // The end with the larger value moves to the midpoint; on a tie it is b. From a = 40
            // degrees at 2.2 and b = 30 degrees at 2.0, the first midpoint, 35, replaces a, and
            // the next one is 32.5.
            if (!(va > vb)) {
                b = result;
                vb = value;
            } else {
                a = result;
                va = value;
            }
        }
    }
    if (m_PreviousInAirAngle != kNoAngle) {
        const float difference = std::fabs(result - m_PreviousInAirAngle);
        if (difference > kHoldFrom && difference < kHoldTo)
            result = m_PreviousInAirAngle;
    }
    // After a held step this stores the old angle again, so later results are compared with the
    // angle in use, not with the rejected one.
    m_PreviousInAirAngle = result;
    CalculateOBB(result, rotated, true);
    if (tweaks.m_ShadowShowLines)
        InternalDrawLines();
}

// Measures the points along two level axes turned by angle. Without write it returns the shorter
// of the two extents, the value the search minimises, and leaves m_Footprint alone; with write it
// stores the rectangle and the result means nothing.
float ShadowComponent::CalculateOBB(float angle, const Vector3 (&points)[kCornerCount], bool write)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float minU = kNoAngle, maxU = -kNoAngle, minV = kNoAngle, maxV = -kNoAngle;
    for (const Vector3& p : points) {
        const float u = c * p.getX() - s * p.getZ();
        const float v = -(s * p.getX() + c * p.getZ());
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    if (!write)
        return std::min(maxU - minU, maxV - minV);
    // These are the axes u and v were measured along, so u * a + v * b gives the level position
    // back: at angle 0, x = 1 and z = 2 give u = 1 and v = -2, and 1 * a - 2 * b is (1, 0, 2).
    const Vector3 a(c, 0.0f, -s);
    const Vector3 b(-s, 0.0f, -c);
    m_Footprint[0] = minU * a + minV * b;
    m_Footprint[1] = minU * a + maxV * b;
    m_Footprint[2] = maxU * a + minV * b;
    m_Footprint[3] = maxU * a + maxV * b;
    return 0.0f;
}

float ShadowComponent::InternalGroundHeight(float x, float z) const
{
    if (!m_Track)
        return kNoTrackHeight;
    float height = 0.0f;
    // Where no piece answers (off the end of the track, over a gap) the
    // shadow lies at the height of the track's origin rather than taking an
    // unset value.
    if (!m_Track->GetHeight(Vector3(x, 0.0f, z), height))
        height = 0.0f;
    return height + kTrackClearance;
}

void ShadowComponent::WritePositions(float (&buffer)[kPositionFloats]) const
{
    const Vector3 t = m_CarTransform ? m_CarTransform->GetWorldTransform().getTranslation() : Vector3(0.0f);
    float sumX = 0.0f, sumZ = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // Only x and z are taken from the footprint. On a slope the car's axes tilt and give it a
        // height too, but the height used is the track's at that spot.
        const float x = m_Footprint[i].getX() + t.getX();
        const float z = m_Footprint[i].getZ() + t.getZ();
        float* vertex = buffer + 3 * (i + 1);
        vertex[0] = x;
        vertex[1] = InternalGroundHeight(x, z);
        vertex[2] = z;
        sumX += x;
        sumZ += z;
    }
    // The centre is the mean of the corners, so it comes after them. It asks for a height of its
    // own, which lets the fan bend over a crest or into a dip.
    buffer[0] = 0.25f * sumX;
    buffer[2] = 0.25f * sumZ;
    buffer[1] = InternalGroundHeight(buffer[0], buffer[2]);
}

void ShadowComponent::InternalDrawLines() const
{
    qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(kDebugLineCapacity);
    if (!lines)
        return;
    // m_CarTransform needs no test here: the call comes from the in-air fit, which Update reaches
    // only with a transform. The arrows lie at the car's height, not on the track.
    const Vector3 t = m_CarTransform->GetWorldTransform().getTranslation();
    lines->DrawArrow(t + m_Footprint[0], t + m_Footprint[1], qx::Color(0, 255, 0, 255));
    lines->DrawArrow(t + m_Footprint[0], t + m_Footprint[2], qx::Color(255, 0, 0, 255));
    lines->DrawArrow(t + m_Footprint[1], t + m_Footprint[3], qx::Color(0, 255, 255, 255));
    lines->DrawArrow(t + m_Footprint[2], t + m_Footprint[3], qx::Color(0, 0, 255, 255));
}

const debug::Tweaks& ShadowComponent::InternalTweaks() const
{
    return m_Tweaks ? *m_Tweaks : *debug::Tweaks::GetInstance();
}

}  // namespace car
}  // namespace zarn
