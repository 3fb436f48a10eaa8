/*
 * Turns the fixed actor paths of a car tree into meshes and local transforms, and answers which
 * device tier the loader works for. The wide-character overloads convert their path and hand over
 * to the qx::String ones, where the work is done. A missing mesh is an ordinary, silent result
 * that callers can use to probe for optional parts, while a missing transform is logged and
 * replaced by identity.
 */
#include "zarn/car/loading/CarLoader.h"

#include "qx/Platform.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/loading/CarLoaderLog.h"
#include "zarn/common/DeviceTier.h"

namespace zarn {
namespace car {

// Defined outside any anonymous namespace because CarLoaderLog.h declares it extern: the loader's
// files share this one buffer.
qx::log::LogBuffer g_CarLoaderWarn("Car/CarLoader/warn", &qx::log::warn, true, false);

using qx::componentsold::Actor;

const wchar_t* const CarLoader::kLockedTexturePath = L"/published/textures/cars/texture_car_locked.m3g";
const wchar_t* const CarLoader::kBlurredWheelTexturePath = L"/published/textures/cars/texture_wheels_blurry.m3g";

const wchar_t* const CarLoader::kMetalMeshPath = L"Chassis/MESH_metal/mesh";
const wchar_t* const CarLoader::kWindowsMeshPath = L"Chassis/MESH_windows/mesh";
const wchar_t* const CarLoader::kPlasticMeshPath = L"Chassis/MESH_plastic/mesh";
const wchar_t* const CarLoader::kLightsMeshPath = L"Chassis/MESH_lights/mesh";
const wchar_t* const CarLoader::kBadgingMeshPath = L"Chassis/MESH_badging/mesh";
const wchar_t* const CarLoader::kLightFxMeshPath = L"Chassis/MESH_lightfx/mesh";
const wchar_t* const CarLoader::kCopMeshPath = L"Chassis/MESH_cop/mesh";
const wchar_t* const CarLoader::kBonnetMeshPath = L"Bonnet/mesh";
const wchar_t* const CarLoader::kRearLeftWheelMeshPath =
    L"Chassis/RearAxle/Locator_suspension_rear_left/MESH_wheel_rear_left/mesh";
const wchar_t* const CarLoader::kRearRightWheelMeshPath =
    L"Chassis/RearAxle/Locator_suspension_rear_right/MESH_wheel_rear_right/mesh";
const wchar_t* const CarLoader::kFrontLeftWheelMeshPath =
    L"Chassis/FrontAxle/Locator_suspension_front_left/MESH_wheel_front_left/mesh";
const wchar_t* const CarLoader::kFrontRightWheelMeshPath =
    L"Chassis/FrontAxle/Locator_suspension_front_right/MESH_wheel_front_right/mesh";

std::atomic<int> CarLoader::s_TierOverride{-1};

int CarLoader::GetTier()
{
    // Read once into a local, so the value tested is the value returned even if OverrideTier runs
    // in between. Relaxed order is enough because no other data is published along with the
    // number.
    const int pinned = s_TierOverride.load(std::memory_order_relaxed);
    // Tier 0 is a valid pin, so the test is for negative, not for zero.
    if (pinned >= 0)
        return pinned;
    return zarn::GetTierForDeviceType(qx::Platform::GetPlatform().GetDeviceType());
}

void CarLoader::OverrideTier(int tier)
{
    // Anything outside the range collapses to -1: a call with 2 pins tier 2, a later call with 4
    // removes the pin.
    s_TierOverride.store(tier >= 0 && tier <= 3 ? tier : -1, std::memory_order_relaxed);
}

CarLoader::MeshPtr CarLoader::GetMesh(const ActorPtr& actor, const qx::String& path)
{
    if (!actor)
        return MeshPtr();
    // FindRelativeActor lower-cases every name along the path, as the
    // prefab's actor names are stored.
    const ActorPtr found = actor->FindRelativeActor(path);
    // An actor that exists but carries no mesh component is treated like an absent one, so callers
    // need a single test for empty.
    if (!found || !found->GetMeshComponent())
        return MeshPtr();
    return found->GetMeshComponent()->GetMesh();
}

CarLoader::MeshPtr CarLoader::GetMesh(const ActorPtr& actor, const wchar_t* path)
{
    // A null path becomes the empty string here, so qx::String is not constructed from a null
    // pointer.
    return GetMesh(actor, qx::String(path ? path : L""));
}

Vectormath::Aos::Matrix4 CarLoader::GetTransform(const ActorPtr& actor, const qx::String& path)
{
    // A null actor is folded into the not-found case and gets the same log line and identity.
    const ActorPtr found = actor ? actor->FindRelativeActor(path) : ActorPtr();
    if (!found || !found->GetTransformComponent()) {
        QX_LOG(g_CarLoaderWarn) << "GetTransform: no transform at \"" << qx::String(path) << "\"; identity\n";
        return Vectormath::Aos::Matrix4::identity();
    }
    // This is the found actor's own transform only. Those of the actors between it and the
    // starting actor are not multiplied in, so for a wheel mesh the offsets of its suspension
    // locator and axle are absent.
    return found->GetTransformComponent()->GetLocalTransform();
}

Vectormath::Aos::Matrix4 CarLoader::GetTransform(const ActorPtr& actor, const wchar_t* path)
{
    return GetTransform(actor, qx::String(path ? path : L""));
}

}  // namespace car
}  // namespace zarn
