/*
 * Turns a deserialized scene into one ready to race on or to show in the front end. Load first
 * goes through the root actors to find the track and the check lines, then through the track's
 * pieces to load height maps, find the start piece and adjust blending, and last sets up the two
 * static colliders. The order matters, as the later steps work from the track found in the first.
 * LoadFrontEndScene skips all of that and only scales the roots and adds a camera.
 */
#include "zarn/track/TrackLoaderSB.h"

#include <boost/make_shared.hpp>

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"
#include "vectormath/Quat.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using MeshList = orvostl::vector<cs::component_ptr<cs::m3g::MeshComponent>>;

qx::log::LogBuffer g_Warn("TrackLoaderSB/warn", &qx::log::warn, true, false);

// The track actor is grown a little, and every root a little more, so that
// the seams between neighbouring pieces and props overlap instead of
// showing hairline gaps.
const float kTrackScale = 1.001f;
// The track's own root gets both factors, 1.001 * 1.0001 = 1.0011001, while the other roots get
// 1.0001 alone.
const float kRootScale = 1.0001f;
const float kFrontEndScale = 1.001f;
const float kFrontEndFarClipMetres = 300.0f;
const float kFrontEndFieldOfViewDegrees = 90.0f;

void Scale(cs::transforms::TransformComponent& transform, float factor)
{
    // Multiplies the loaded scale, so a scale authored in the scene is kept and repeated calls add
    // up.
    transform.SetLocalScale(transform.GetLocalScale() * factor);
}

// Alpha-tested surfaces of the track keep their colour whole when they are
// blended: alpha blending becomes replace and alpha-add becomes add.
void UnweightAlphaTestedBlending(const MeshList& meshes)
{
    for (const cs::component_ptr<cs::m3g::MeshComponent>& component : meshes) {
        ::m3g::Mesh* mesh = component ? component->GetMesh().get() : nullptr;
        if (!mesh)
            continue;
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            ::m3g::AppearanceBase* appearance = mesh->GetAppearance(i);
            ::m3g::CompositingMode* mode = appearance ? appearance->GetCompositingMode() : nullptr;
            // A threshold of 0 means no alpha test, and such surfaces keep their soft blending.
            // Submeshes may share one mode object; a second visit finds REPLACE or ADD, which
            // matches neither case below, so the change is applied only once.
            if (!mode || !(mode->GetAlphaThreshold() > 0.0f))
                continue;
            if (mode->GetBlending() == ::m3g::CompositingMode::ALPHA)
                mode->SetBlending(::m3g::CompositingMode::REPLACE);
            else if (mode->GetBlending() == ::m3g::CompositingMode::ALPHA_ADD)
                mode->SetBlending(::m3g::CompositingMode::ADD);
        }
    }
}

}  // namespace

TrackLoaderSB::TrackLoaderSB() {}

TrackLoader::Result TrackLoaderSB::Load(cs::SceneDeserializer& deserializer)
{
    const boost::shared_ptr<cs::Scene> scene = deserializer.Deserialize();
    if (!scene) {
        QX_LOG(g_Warn) << "Load: the track scene did not deserialize";
        return Result();
    }

    Result result;
    for (const ActorPtr& root : scene->GetRootActors()) {
        // The first root with a TrackComponent wins; a later one is treated as an ordinary root.
        // Its position is set to the origin, whatever the scene data say.
        if (!result.track) {
            result.track = cs::component_ptr_cast<TrackComponent>(root->GetComponent(TrackComponent::Type()));
            if (result.track && root->GetTransformComponent()) {
                root->GetTransformComponent()->SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
                Scale(*root->GetTransformComponent(), kTrackScale);
            }
        }
        // Only components on the root itself are found, not those of its children. One root may
        // supply both a line and a list, and the results keep the order of the roots.
        if (const cs::component_ptr<CheckLineComponent> line =
                cs::component_ptr_cast<CheckLineComponent>(root->GetComponent(CheckLineComponent::Type())))
            result.checkLines.push_back(line);
        if (const cs::component_ptr<CheckLineListComponent> list =
                cs::component_ptr_cast<CheckLineListComponent>(root->GetComponent(CheckLineListComponent::Type())))
            result.checkLineLists.push_back(list);
        if (root->GetTransformComponent())
            Scale(*root->GetTransformComponent(), kRootScale);
    }
    if (!result.track) {
        QX_LOG(g_Warn) << "Load: none of the " << scene->GetRootActors().size()
                       << " root actors of the track scene carries a TrackComponent";
        // The check lines gathered so far are dropped along with the scene, so a caller sees
        // either a full result or an empty one.
        return Result();
    }

    // One loader for the whole track: pieces naming the same height-map
    // file share one reading of it. It and the mesh list live in this call
    // only, so loads on different worker threads share nothing.
    HeightMapLoader heightMaps;
    MeshList meshes;
    for (const cs::component_ptr<TrackPieceComponent>& piece : result.track->pieces) {
        cs::Actor* actor = piece ? piece->GetActorPointer() : nullptr;
        if (!actor)
            continue;
        // Height maps are optional, and a piece without one goes through the other steps
        // unchanged.
        if (const cs::component_ptr<HeightMapComponent> heightMap = piece->GetComponent<HeightMapComponent>())
            heightMap->Load(heightMaps);
        // With several marked pieces the last in the track's order wins; with none, startPiece
        // stays null.
        if (actor->GetComponent(StartTrackPieceComponent::Type()))
            result.startPiece = piece;
        // Emptied for each piece, so that only the meshes under the current actor are handled.
        meshes.clear();
        actor->GetComponentsInChildren(piece->GetActor(), meshes);
        UnweightAlphaTestedBlending(meshes);
    }

    const ActorPtr trackActor = result.track->GetActor();
    SetupRigidBody(trackActor, L"ground_collider", CollisionGroup::TrackGround);
    SetupRigidBody(trackActor, L"wall_collider", CollisionGroup::TrackWalls);

    // Set only once everything has succeeded, so a non-null scene from Load comes with a track.
    result.scene = scene;
    return result;
}

// Fills in nothing but the scene. A null track is therefore normal here, and success has to be
// judged by the scene.
TrackLoader::Result TrackLoaderSB::LoadFrontEndScene(cs::SceneDeserializer& deserializer)
{
    const boost::shared_ptr<cs::Scene> scene = deserializer.Deserialize();
    if (!scene) {
        QX_LOG(g_Warn) << "LoadFrontEndScene: the scene did not deserialize";
        return Result();
    }
    for (const ActorPtr& root : scene->GetRootActors())
        if (root->GetTransformComponent())
            Scale(*root->GetTransformComponent(), kFrontEndScale);

    const ActorPtr camera = boost::make_shared<cs::Actor>(L"camera");
    cs::cameras::CameraComponent* lens = new cs::cameras::CameraComponent();
    // Takes ownership at once; the raw lens pointer stays valid through the setup because this
    // reference holds the component.
    const cs::component_ptr<cs::Component> component(lens);
    lens->GetCamera()->SetFarClip(kFrontEndFarClipMetres);
    lens->GetCamera()->SetFovy(kFrontEndFieldOfViewDegrees);
    camera->AddComponent(component);
    // Added after the scaling loop, so the camera's own transform is not scaled.
    scene->AddRootActor(camera);

    Result result;
    result.scene = scene;
    return result;
}

void TrackLoaderSB::SetupRigidBody(const ActorPtr& trackActor, const qx::String& path,
                                   CollisionGroup::CollisionGroup group)
{
    const ActorPtr actor = trackActor ? trackActor->FindRelativeActor(path) : ActorPtr();
    // A track may lack either collider, in which case there is nothing to set up.
    if (!actor)
        return;
    if (const cs::component_ptr<physics::RigidBodyComponent> body =
            cs::component_ptr_cast<physics::RigidBodyComponent>(
                actor->GetComponent(physics::RigidBodyComponent::Type()))) {
        body->EnableCustomMaterialCallback();
        body->SetCollisionGroup(static_cast<int16_t>(group));
        // The mask accepts every group, so the ground and the walls do not themselves rule out
        // contact with anything.
        body->SetCollisionMask(static_cast<int16_t>(CollisionGroup::kAllGroups));
        body->EnableDeactivation();
    }
    // Runs even when the actor has no rigid body. Zero position and the identity rotation put the
    // collider exactly on its parent's frame, whatever placement was loaded; its local scale is
    // left as it was.
    if (cs::transforms::TransformComponent* transform = actor->GetTransformComponent()) {
        transform->SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
        transform->SetLocalRotation(Vectormath::Aos::Quat(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

}  // namespace track
}  // namespace zarn
