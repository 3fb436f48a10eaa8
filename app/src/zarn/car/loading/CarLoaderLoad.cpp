// The two loads of a car prefab: instancing, paint and the preparation for
// a car that drives or for one that stands in the menus.

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/loading/AssetFilter.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/loading/CarLoaderLog.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/lighting/AmbientLightingComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace car {

namespace {

using qx::componentsold::Actor;
using qx::componentsold::AssetCollection;
using qx::componentsold::component_ptr;
using qx::componentsold::component_ptr_cast;
using TexturePtr = midp::ReferenceCountedPointer<::m3g::Texture2D>;

// The name of the prefab looked up inside the file; the warning in Instantiate spells it out
// again, so change both together.
const wchar_t kPrefabName[] = L"root";
// A car that drives collides as a car (group 2) with everything the race
// has (mask 63).
constexpr int16_t kRaceCarCollisionGroup = 2;
// 63 has the six lowest bits set, and the car's own group value 2 is one of those bits.
constexpr int16_t kRaceCarCollisionMask = 63;
// Wheel actors carry their visuals in children named "mesh...".
const wchar_t kWheelMeshPrefix[] = L"mesh";
// The length of kWheelMeshPrefix without its terminator; compare() is given both, so they have to
// change together.
const qx::String::size_type kWheelMeshPrefixLength = 4;

// Finds a component on the root actor itself, not on its children. The root is dereferenced
// untested, so callers rule out null first; they also test the result, as a prefab may lack the
// component.
template <class T>
component_ptr<T> RootComponent(const CarLoader::ActorPtr& root)
{
    return component_ptr_cast<T>(root->GetComponent(T::Type()));
}

// The step both loads share. A failure is logged here, so the loads simply pass the null root on
// to their caller.
CarLoader::ActorPtr Instantiate(const qx::String& prefabPath, qx::m3g::ObjectCache& cache,
                                const AssetCollection::AssetFilter& filter)
{
    CarLoader::ActorPtr root =
        qx::componentsold::SceneDeserializer::DeserializePrefab(prefabPath, kPrefabName, cache, filter);
    if (!root)
        QX_LOG(g_CarLoaderWarn) << "no car prefab \"root\" in \"" << prefabPath << "\"; no car\n";
    return root;
}

void SetRootScale(const CarLoader::ActorPtr& root)
{
    // Overwrites whatever scale the prefab carried with 1 on all three axes.
    if (qx::componentsold::transforms::TransformComponent* transform = root->GetTransformComponent())
        transform->SetLocalScale(Vectormath::Aos::Vector3(1.0f));
    else
        QX_LOG(g_CarLoaderWarn) << "car \"" << root->GetName() << "\" has no transform; left unscaled\n";
}

void SetLocalY(Actor& actor, float y)
{
    qx::componentsold::transforms::TransformComponent* transform = actor.GetTransformComponent();
    if (!transform) {
        QX_LOG(g_CarLoaderWarn) << "\"" << actor.GetPath() << "\" has no transform; not placed\n";
        return;
    }
    // The position is read back first so that x and z survive; only the height changes.
    Vectormath::Aos::Vector3 position = transform->GetLocalPosition();
    position.setY(y);
    transform->SetLocalPosition(position);
}

// The one motion-blurred wheel texture, or null (logged) when its file gives
// no image.
TexturePtr BlurredWheelTexture(qx::m3g::ObjectCache& cache)
{
    // Only the file's first object is considered. An empty file and a first object of another type
    // both end as a null image and take the same logged path.
    const qx::m3g::ObjectCache::ObjectList objects = cache.GetObjects(CarLoader::kBlurredWheelTexturePath);
    ::m3g::Image2D* image = objects.empty() ? nullptr : dynamic_cast<::m3g::Image2D*>(objects.front().get());
    if (!image) {
        QX_LOG(g_CarLoaderWarn) << "no image in \"" << qx::String(CarLoader::kBlurredWheelTexturePath)
                                << "\"; the wheels keep their own texture\n";
        return TexturePtr();
    }
    // Made once for each car that asks for it; the caller then puts this one texture on all the
    // wheels.
    return TexturePtr(new ::m3g::Texture2D(image));
}

// Works two levels down: a child of the wheel whose name starts with the prefix, then that child's
// first child, which carries the mesh component. This is the "MESH_wheel_.../mesh" shape of the
// prefab layout.
void SetWheelTexture(Actor& wheel, ::m3g::Texture2D* texture)
{
    for (const CarLoader::ActorPtr& child : wheel.GetChildren()) {
        // Actor names are stored in lower case, so the lower-case prefix matches
        // "mesh_wheel_rear_left". A name shorter than four characters simply compares unequal. The
        // test for children has to stay ahead of the front() call below.
        if (child->GetName().compare(0, kWheelMeshPrefixLength, kWheelMeshPrefix) != 0 ||
            child->GetChildren().empty())
            continue;
        qx::componentsold::m3g::MeshComponent* component = child->GetChildren().front()->GetMeshComponent();
        ::m3g::Mesh* mesh = component ? component->GetMesh().get() : nullptr;
        // A child without a mesh is passed over silently; a mesh without an appearance is logged,
        // since a visible wheel then stays sharp.
        if (!mesh)
            continue;
        ::m3g::Appearance* appearance =
            mesh->GetSubmeshCount() > 0 ? dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(0)) : nullptr;
        if (!appearance) {
            QX_LOG(g_CarLoaderWarn) << "wheel mesh \"" << child->GetChildren().front()->GetPath()
                                    << "\" has no appearance; not blurred\n";
            continue;
        }
        // Replaces texture unit 0 of the first submesh only; other units and submeshes keep what
        // they had.
        appearance->SetTexture(0, texture);
    }
}

}  // namespace

CarLoader::ActorPtr CarLoader::LoadPrefab(const qx::String& prefabPath, qx::m3g::ObjectCache& cache,
                                          const qx::Color& colour)
{
    // Only the slowest devices swap in the lower-detail body meshes.
    AssetCollection::AssetFilter filter;
    // On the other tiers the filter stays empty and the paths are loaded as asked for.
    if (GetTier() == 0)
        filter = &AssetFilter;
    const ActorPtr root = Instantiate(prefabPath, cache, filter);
    if (!root)
        return root;
    // Paint before the meshes are merged, so that the body's colour survives
    // the tier-0 body merge.
    ApplyColor(root, colour, true);
    ProcessPrefabActor(root);
    return root;
}

CarLoader::ActorPtr CarLoader::LoadFrontendPrefab(const qx::String& prefabPath, qx::m3g::ObjectCache& cache,
                                                  bool blurredWheels, const qx::Color& colour)
{
    // The filter is empty on every tier, so even the slowest devices request the full-detail body
    // in the menus.
    const ActorPtr root = Instantiate(prefabPath, cache, AssetCollection::AssetFilter());
    if (!root)
        return root;
    // With false the paint goes into the vertex colours on every tier, whereas the true in
    // LoadPrefab selects the mesh colour above tier 0.
    ApplyColor(root, colour, false);
    ProcessFrontendPrefabActor(root, cache, blurredWheels);
    return root;
}

void CarLoader::ProcessPrefabActor(const ActorPtr& root)
{
    if (!root)
        return;
    // A car without a rigid body is still optimised and scaled; only the collision setup is
    // skipped.
    if (const component_ptr<physics::RigidBodyComponent> body = RootComponent<physics::RigidBodyComponent>(root)) {
        body->SetCollisionGroup(kRaceCarCollisionGroup);
        body->SetCollisionMask(kRaceCarCollisionMask);
    } else {
        QX_LOG(g_CarLoaderWarn) << "car \"" << root->GetName() << "\" has no rigid body; collision left as loaded\n";
    }
    // True permits the body to be joined into one mesh, which happens on tier 0. The paint must
    // already be on by now.
    Optimize(root, true);
    SetRootScale(root);
}

void CarLoader::ProcessFrontendPrefabActor(const ActorPtr& root, qx::m3g::ObjectCache& cache, bool blurredWheels)
{
    if (!root)
        return;
    SetRootScale(root);

    orvostl::vector<component_ptr<RaycastAxleComponent>> axles;
    root->GetComponentsInChildren<RaycastAxleComponent>(root, axles);

    const component_ptr<RaycastCarComponent> car = RootComponent<RaycastCarComponent>(root);
    if (!car)
        QX_LOG(g_CarLoaderWarn) << "car \"" << root->GetName() << "\" has no raycast car; rest height 0\n";
    // Falling back to 0 keeps the loop below usable: each wheel is then placed at its own radius
    // and the root at height 0.
    const float restHeight = car ? car->GetChassisRestHeight() : 0.0f;

    // Read only when asked for: the menus that show still wheels never
    // touch the file.
    const TexturePtr blurred = blurredWheels ? BlurredWheelTexture(cache) : TexturePtr();

    for (const component_ptr<RaycastAxleComponent>& axle : axles) {
        // The search runs before the attachment list is read, so the loop works on what the axle
        // holds afterwards.
        axle->FindRaycastWheelComponents();
        for (const RaycastAxleComponent::WheelAttachment& attachment : axle->GetWheelAttachments()) {
            // An attachment may have no wheel, and a wheel no actor; either is skipped without
            // stopping the others.
            Actor* wheel = attachment.wheel ? attachment.wheel->GetActorPointer() : nullptr;
            if (!wheel)
                continue;
            // A standing car rests on its wheels: the wheel hangs its radius
            // below the body's rest height, and the root is lifted by it.
            SetLocalY(*wheel, attachment.wheel->GetRadius() - restHeight);
            // Null both when still wheels were asked for and when the texture file gave no image;
            // the wheel has been placed in either case.
            if (blurred)
                SetWheelTexture(*wheel, blurred.get());
        }
    }

    // Only menu cars have this switched off; LoadPrefab leaves the component as loaded.
    if (const component_ptr<lighting::AmbientLightingComponent> lighting =
            RootComponent<lighting::AmbientLightingComponent>(root))
        lighting->lightingEnabled = false;

    // Example: with rest height 0.5 and radius 0.35 a wheel gets local y 0.35 - 0.5 = -0.15.
    // Lifting the root to 0.5 brings the wheel's centre to 0.35, so it touches height 0, provided
    // the actors between add no height of their own.
    SetLocalY(*root, restHeight);
    // Comes last because Optimize appends the right wheels' meshes into their left twins, after
    // which a right wheel could no longer be textured by itself. False keeps the painted body a
    // separate mesh on tier 0 too, so a later repaint from the menu can still reach it alone.
    Optimize(root, false);
}

}  // namespace car
}  // namespace zarn
