/*
 * Holds a light colour and tint flag for a scene actor and finds where that actor lies along the
 * main path. The registered type hands scene records to Deserialize, which casts and forwards to
 * LoadData, and LoadData fills the fields and clears the cached distance. Reading the distance
 * later maps the actor's fixed position once and keeps the result. Switching variant gathers
 * candidate nodes around the actor and copies the winner's values over this node's own, so it
 * belongs after those nodes have loaded.
 */
#include "zarn/track/AmbientLightingNodeComponent.h"

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace lighting {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("AmbientLightingNodeComponent/warn", &qx::log::warn, true, false);

}  // namespace

AmbientLightingNodeComponent::AmbientLightingNodeComponent()
    : colour(255, 255, 255, 255), noEnvironmentTint(false), mainPathDistanceKnown(false), mainPathDistance(0.0f)
{
}

AmbientLightingNodeComponent::~AmbientLightingNodeComponent() {}

const cs::ComponentType* AmbientLightingNodeComponent::Type()
{
    return cs::DefineComponentType<AmbientLightingNodeComponent>(L"AmbientLightNodeComponent", Component::Type(),
                                                                 &Create, &Deserialize);
}

const cs::ComponentType* AmbientLightingNodeComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AmbientLightingNodeComponent::Create()
{
    return cs::component_ptr<cs::Component>(new AmbientLightingNodeComponent());
}

void AmbientLightingNodeComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                               const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // A component of another type casts to null and its record is skipped.
    if (const cs::component_ptr<AmbientLightingNodeComponent> node =
            cs::component_ptr_cast<AmbientLightingNodeComponent>(component))
        node->LoadData(deserializer, record);
}

void AmbientLightingNodeComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    // May be null here; GetMainPathDistance then asks the actor again.
    fixedPosition = GetComponent<track::TrackFixedPositionComponent>();
    colour = track::ReadTrackColour(record.Get<sb::Object>(L"Colour"));
    noEnvironmentTint = record.Get<bool>(L"NoEnvironmentTint", false);
    environmentVariantFilename = record.Get<qx::String>(L"EnvironmentVariantFilename", qx::String());
    mainPathDistanceKnown = false;
}

float AmbientLightingNodeComponent::GetMainPathDistance() const
{
    // Only a success is cached: while the position or its path is missing the result is 0 and the
    // next call tries again.
    if (!mainPathDistanceKnown) {
        const cs::component_ptr<track::TrackFixedPositionComponent> fixed =
            fixedPosition ? fixedPosition : GetComponent<track::TrackFixedPositionComponent>();
        if (fixed && fixed->path) {
            mainPathDistance = fixed->path->MapCurrentPathToMainPath(fixed->GetDistance());
            mainPathDistanceKnown = true;
        }
    }
    return mainPathDistanceKnown ? mainPathDistance : 0.0f;
}

void AmbientLightingNodeComponent::SetMainPathDistance(float distance)
{
    // A NaN kept here would stay, since the known flag stops any recalculation until the next
    // LoadData.
    QX_FAIL_NOT_FINITE(g_Warn, distance);
    mainPathDistance = distance;
    mainPathDistanceKnown = true;
}

void AmbientLightingNodeComponent::ApplyEnvironmentVariant(const qx::String& variant)
{
    // A list of its own per call, not one shared static list: variants may
    // be applied by more than one loader thread.
    orvostl::vector<cs::component_ptr<AmbientLightingNodeComponent>> candidates;
    cs::Actor* actor = GetActorPointer();
    if (actor) {
        // The actor's own components go in before the children's, which decides between equal
        // names below.
        for (const cs::owner_component_ptr& entry : actor->GetComponents()) {
            if (const cs::component_ptr<AmbientLightingNodeComponent> node =
                    entry.Handle<AmbientLightingNodeComponent>())
                candidates.push_back(node);
        }
        for (const boost::shared_ptr<cs::Actor>& child : actor->GetChildren())
            actor->GetComponentsInChildren<AmbientLightingNodeComponent>(child, candidates);
    } else {
        candidates.push_back(cs::component_ptr<AmbientLightingNodeComponent>(this));
    }
    const AmbientLightingNodeComponent* chosen = nullptr;
    // No early exit, so the last match wins: with names A, B, B and variant B the third node is
    // chosen.
    for (const cs::component_ptr<AmbientLightingNodeComponent>& candidate : candidates) {
        if (candidate->environmentVariantFilename == variant)
            chosen = candidate.get();
    }
    if (!chosen)
        return;
    // Copied before assigning: the chosen node may be this one.
    const qx::Color chosenColour = chosen->colour;
    const bool chosenNoTint = chosen->noEnvironmentTint;
    // The variant name is left as it was while the values change, so applying this node's own name
    // afterwards can find the overwritten colour, not the loaded one.
    colour = chosenColour;
    noEnvironmentTint = chosenNoTint;
}

}  // namespace lighting
}  // namespace zarn
