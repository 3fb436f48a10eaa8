/*
 * Builds a small actor scene in code and runs it by game time. The constructor makes the turning
 * blades and the update manager; LoadEffect and LoadBeacon add further root actors to the same
 * scene when their files load. OnUpdate turns the pivot, animates the effect, starts the
 * cross-fade when due and then ticks the update layers, and OnDraw renders the whole scene without
 * a camera. A null m_Effect or m_Beacon means that part is absent, and the rest carries on.
 */
#include "zarn/SceneLayer.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/log/LogBuffer.h"
#include "qx/particles/ParticleLoader.h"
#include "zarn/AnimatedModelComponent.h"

namespace zarn {

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Three vertices for each of the kQuadTriangles triangles; the two constants have to change
// together.
constexpr int kQuadVertices = 6;
constexpr int kQuadTriangles = 2;
// The landscape screen's height over its width.
constexpr float kScreenAspect = 768.0f / 1024.0f;
constexpr float kDegreesToRadians = 0.017453294f;

qx::log::LogBuffer g_Warn("SceneLayer/warn", &qx::log::warn, true, false);

float Channel(uint32_t argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

}  // namespace

const wchar_t* const SceneLayer::kEffectPath = L"/published/particles/fountain.bin";
const wchar_t* const SceneLayer::kBeaconPath = L"/published/models/beacon.m3g";
const wchar_t* const SceneLayer::kFirstClip = L"bob";
const wchar_t* const SceneLayer::kSecondClip = L"sweep";
const wchar_t* const SceneLayer::kLampNode = L"lamp";

SceneLayer::SceneLayer()
    : qx::Layer("Scene"), m_Scene(new cs::Scene()), m_Look(new m3g::Appearance()), m_Flat(new m3g::CompositingMode())
{
    // Drawn over the flat picture whatever its depth.
    m_Flat->SetDepthTestEnable(false);
    m_Flat->SetDepthWriteEnable(false);
    // Both blades are built with this one appearance, so a change to it shows on both.
    m_Look->SetCompositingMode(m_Flat.get());
    m_Look->SetColor(Channel(kBladeColour, 16), Channel(kBladeColour, 8), Channel(kBladeColour, 0),
                     Channel(kBladeColour, 24));

    boost::shared_ptr<cs::Actor> stage(new cs::Actor(L"Stage"));
    m_Pivot.reset(new cs::Actor(L"Pivot"));
    // The transforms come with the first component that needs one; the stage
    // and the pivot get theirs directly.
    stage->AddComponent(cs::transforms::TransformComponent::Create());
    m_Pivot->AddComponent(cs::transforms::TransformComponent::Create());
    stage->AddChild(m_Pivot);
    m_Pivot->AddChild(MakeBlade(L"BladeA", kBladeOffset));
    m_Pivot->AddChild(MakeBlade(L"BladeB", -kBladeOffset));

    cs::transforms::TransformComponent* place = stage->GetTransformComponent();
    place->SetLocalPosition(Vector3(kPivotX, kPivotY, 0.0f));
    // On a 1024 by 768 screen a blade's half size of 0.05 covers 0.05 * 0.75 * 512 = 19.2 pixels
    // across and 0.05 * 384 = 19.2 up. Scaling the parent of the pivot, not the blades, keeps this
    // true at every angle.
    place->SetLocalScale(Vector3(kScreenAspect, 1.0f, 1.0f));
    m_Scene->AddRootActor(stage);
    m_Updates.AddLayer(AnimatedModelComponent::kLayerName, kAnimationLayerOrder,
                       general::components::ComponentUpdateManager::kPerFrame);
    m_Updates.AddActor(stage);
    m_Updates.Activate();
}

SceneLayer::~SceneLayer() {}

void SceneLayer::LoadEffect(qx::m3g::ObjectCache& cache)
{
    m_Effect = particles::ParticleLoader::LoadParticleEffect(kEffectPath, 1.0f, &cache);
    if (!m_Effect)
        return;
    boost::shared_ptr<cs::Actor> fountain(new cs::Actor(L"Fountain"));
    // The component draws the same object that m_Effect points to, so the Animate call in OnUpdate
    // acts on what the scene shows.
    fountain->AddComponent(cs::component_ptr<cs::Component>(
        new cs::m3g::MeshComponent(midp::ReferenceCountedPointer<m3g::Mesh>(m_Effect.get()))));
    cs::transforms::TransformComponent* place = fountain->GetTransformComponent();
    place->SetLocalPosition(Vector3(kFountainX, kFountainY, 0.0f));
    place->SetLocalScale(Vector3(kScreenAspect, 1.0f, 1.0f));
    m_Scene->AddRootActor(fountain);
}

void SceneLayer::LoadBeacon()
{
    // A second call after success changes nothing; after a failure m_Beacon is still null, so a
    // later call tries again.
    if (m_Beacon)
        return;
    boost::shared_ptr<Model> model = boost::make_shared<Model>();
    model->Load(kBeaconPath, 0);
    // The result is null when the model has no root, when no node is found, and also when the node
    // found is not a mesh.
    m3g::Mesh* lamp = model->rootGroup ? dynamic_cast<m3g::Mesh*>(Model::FindLocatorNode(
                                             kLampNode, *model->rootGroup, true))
                                       : nullptr;
    if (!lamp || !model->animPlayer) {
        QX_LOG(g_Warn) << "SceneLayer: " << kBeaconPath << (lamp ? " has no clip table" : " has no lamp")
                       << "; the scene plays without the beacon\n";
        return;
    }
    boost::shared_ptr<cs::Actor> stage(new cs::Actor(L"BeaconStage"));
    stage->AddComponent(cs::transforms::TransformComponent::Create());
    stage->GetTransformComponent()->SetLocalPosition(Vector3(kBeaconX, kBeaconY, 0.0f));
    stage->GetTransformComponent()->SetLocalScale(Vector3(kScreenAspect, 1.0f, 1.0f));
    boost::shared_ptr<cs::Actor> actor(new cs::Actor(L"Lamp"));
    // The mesh is the model's own: the clips pose the actor, and the mesh
    // component draws it there.
    actor->AddComponent(
        cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(midp::ReferenceCountedPointer<m3g::Mesh>(lamp))));
    AnimatedModelComponent* beacon = new AnimatedModelComponent(model, kLampNode);
    actor->AddComponent(cs::component_ptr<cs::Component>(beacon));
    stage->AddChild(actor);
    // Started before the scene or the update manager knows the stage. If the clip does not play,
    // the actors are simply released with the local pointers and nothing has to be undone.
    if (!beacon->Play(kFirstClip))
        return;  // the component has said why; nothing was added
    m_Scene->AddRootActor(stage);
    m_Updates.AddActor(stage);
    // The scene's other components were activated with it; this one joins
    // a running scene.
    beacon->Activate();
    // Set last, so a non-null m_Beacon means that the first clip has started and the actor is in
    // the scene. The pointer does not own the component and is valid only while the actor keeps
    // it.
    m_Model = model;
    m_Beacon = beacon;
}

// Makes a square centred on its own origin and places it x along the pivot's X axis, so opposite
// offsets put the two blades on either side of the centre. It uses m_Look, which therefore has to
// exist before the call.
boost::shared_ptr<cs::Actor> SceneLayer::MakeBlade(const wchar_t* name, float x)
{
    const float h = kBladeHalfSize;
    // Two triangles that share the diagonal from (-h, -h) to (h, h), both wound counter-clockwise.
    // The shared corners are written out twice.
    const float p[kQuadVertices * 3] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, -h, 0, h, h, 0, -h, h, 0};
    midp::ReferenceCountedPointer<m3g::VertexArray> positions(
        new m3g::VertexArray(kQuadVertices, 3, m3g::VertexArray::kFloat));
    positions->Set(0, kQuadVertices, p);
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    // Scale 1 and no bias leave the vertex values as they are.
    vertices->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    midp::ReferenceCountedPointer<m3g::IndexBuffer> triangles(
        new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, kQuadTriangles, 0));
    midp::ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(vertices.get(), triangles.get(), m_Look.get()));

    boost::shared_ptr<cs::Actor> blade(new cs::Actor(name));
    // The mesh component brings the blade's transform with it.
    blade->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
    blade->GetTransformComponent()->SetLocalPosition(Vector3(x, 0.0f, 0.0f));
    return blade;
}

bool SceneLayer::OnUpdate(const qx::Timestep& step)
{
    // The wrap keeps the angle small, so adding a short step does not lose float precision over a
    // long run. From 340 degrees, a step of 0.5 s adds 45 and gives 25.
    m_AngleDegrees = std::fmod(m_AngleDegrees + kTurnDegreesPerSecond * step.GetSeconds(), 360.0f);
    m_Pivot->GetTransformComponent()->SetLocalRotation(Quat::rotationZ(m_AngleDegrees * kDegreesToRadians));
    // The effect's animation pass: it updates its particles when drawn.
    m_Milliseconds += step.GetMilliseconds();
    if (m_Effect)
        m_Effect->Animate(m_Milliseconds);
    // The sample's one scripted change: the cross-fade starts in the frame
    // that reaches its time, before the layers are ticked with the step.
    if (m_Beacon && !m_CrossFaded && m_Milliseconds >= kCrossFadeAtMilliseconds) {
        // Set so that later frames do not start the second clip again. If the beacon loads after
        // the set time, the change comes in the next update.
        m_CrossFaded = true;
        m_Beacon->Play(kSecondClip);
    }
    // Like the menu scenes, both kinds of layer once a frame.
    m_Updates.FixedUpdate(step);
    m_Updates.FrameUpdate(step);
    return false;
}

void SceneLayer::OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer)
{
    // Clears any camera set on the renderer before; the scene's positions are already clip
    // coordinates, and a camera would move them.
    renderer->SetCamera(nullptr, nullptr);
    cs::m3g::Render(*renderer, m_Scene);
}

}  // namespace zarn
