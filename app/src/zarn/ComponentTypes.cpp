/*
 * Hands the component classes of the engine and the game to ComponentType, one static call per
 * class, in a single straight run with no branches and no results checked. Each call passes what
 * the class's static Type() returns, so no component object has to exist beforehand. The long
 * include list is there because each class must be declared before its Type() can be named. A new
 * component therefore needs two edits, its header above and its own call in the function below.
 */
#include "zarn/ComponentTypes.h"

#include "general/rendering/TextureSwapComponent.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ResettableComponent.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/effects/BrakelightComponent.h"
#include "zarn/car/effects/CameraCarComponent.h"
#include "zarn/car/effects/CarBonnetComponent.h"
#include "zarn/car/effects/GearChangeFlareComponent.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/LightsComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/effects/ShadowComponent.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/FreeDriveDescriptionComponent.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/RoadRaceDescriptionComponent.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/freedrive/FreeDriveComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/objectives/EventObjectivesComponent.h"
#include "zarn/event/objectives/ValueBasedObjectivesComponent.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/race/StartingGridComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/event/state/AnimatedIntroComponent.h"
#include "zarn/event/state/CinematicComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/EscapeCarCinematicComponent.h"
#include "zarn/event/state/ExplodeCarCinematicComponent.h"
#include "zarn/event/state/FixedUpdateTimedCallbackComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"
#include "zarn/event/state/SpawnOpponentCinematicComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/lighting/AmbientLightingComponent.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/MeshColliderComponent.h"
#include "zarn/physics/MeshShapeComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/rendering/AnimatedMeshComponent.h"
#include "zarn/rendering/AnimationComponent.h"
#include "zarn/rendering/ParticleInstanceComponent.h"
#include "zarn/sound/PositionalSoundComponent.h"
#include "zarn/sound/RepeatingSoundComponent.h"
#include "zarn/track/AmbientLightingNodeComponent.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/SkydomeComponent.h"
#include "zarn/track/SpecialObjectComponent.h"
#include "zarn/track/TrackCollidableComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackFollowingComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackWallShapeComponent.h"
#include "zarn/track/TrafficLaneComponent.h"
#include "zarn/traffic/TrafficDescriptionComponent.h"
#include "zarn/traffic/TrafficDriverWheelComponent.h"

namespace zarn {

// Run this before anything looks these types up through ComponentType, since a type is not
// registered here until its own line has run. The function keeps no record of having run, so a
// second call hands every type over again.
void RegisterComponentTypes()
{
    using qx::componentsold::ComponentType;
    namespace cs = qx::componentsold;
    // Cameras are made only by code and are not named here, nor is the
    // abstract "Collider".
    ComponentType::RegisterComponentType(cs::transforms::TransformComponent::Type());
    // This class sits directly in qx::componentsold, unlike its engine neighbours in the nested
    // transforms and m3g namespaces.
    ComponentType::RegisterComponentType(cs::ResettableComponent::Type());
    // The four m3g types are the engine's own scene classes. The game's animation and animated
    // mesh types are different classes and are registered separately further down.
    ComponentType::RegisterComponentType(cs::m3g::NodeComponent::Type());
    ComponentType::RegisterComponentType(cs::m3g::GroupComponent::Type());
    ComponentType::RegisterComponentType(cs::m3g::MeshComponent::Type());
    ComponentType::RegisterComponentType(cs::m3g::M3GAnimatorComponent::Type());
    // The one type from the general namespace, which belongs to neither the qx engine code nor the
    // zarn game code.
    ComponentType::RegisterComponentType(general::rendering::TextureSwapComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrackSplineComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrafficLaneComponent::Type());
    // A path and its nodes are two types. Each call passes just one type, so registering the path
    // does not register its nodes.
    ComponentType::RegisterComponentType(zarn::track::PathComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::PathNodeComponent::Type());
    // The header lies under zarn/track but the class is in zarn::lighting, so the namespace cannot
    // be read off the include path. It is also a different class from AmbientLightingComponent,
    // which has its own call below.
    ComponentType::RegisterComponentType(zarn::lighting::AmbientLightingNodeComponent::Type());
    ComponentType::RegisterComponentType(zarn::physics::RigidBodyComponent::Type());
    // The concrete colliders are registered one by one, the box and mesh kinds here and the ground
    // kind later among the track types. A new collider class needs its own line too, as no call
    // for a common base stands in for it.
    ComponentType::RegisterComponentType(zarn::physics::BoxColliderComponent::Type());
    ComponentType::RegisterComponentType(zarn::physics::MeshColliderComponent::Type());
    // The shape is a separate type from the mesh collider above, so both lines are needed.
    ComponentType::RegisterComponentType(zarn::physics::MeshShapeComponent::Type());
    // From here come the game data descriptions: game, career, rank, tier and the two event lists.
    // Quick-race and multiplayer events are described by different classes, so a change to one
    // list's type leaves the other's registration alone.
    ComponentType::RegisterComponentType(zarn::gamedata::GameDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::gamedata::CareerDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::gamedata::RankDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::gamedata::TierDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::gamedata::QuickRaceEventsDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::gamedata::MultiplayerEventsDescriptionComponent::Type());
    // The car description is in zarn::car even though its header is in a description folder, while
    // the race description on the next line really is in a nested description namespace.
    ComponentType::RegisterComponentType(zarn::car::CarDescriptionComponent::Type());
    // The race description without a mode in its name. Those named for a mode follow in two
    // separate groups, free drive, interceptor and checkpoint first and the other five later, so
    // look in both before adding one.
    ComponentType::RegisterComponentType(zarn::event::description::RaceDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::sound::PositionalSoundComponent::Type());
    ComponentType::RegisterComponentType(zarn::sound::RepeatingSoundComponent::Type());
    // Three distinct track position types, plain, fixed and following, and each is registered
    // under its own Type().
    ComponentType::RegisterComponentType(zarn::track::TrackPositionComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrackFixedPositionComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrackFollowingComponent::Type());
    // As with paths, a single check line and the list of them are two types with a call each.
    ComponentType::RegisterComponentType(zarn::track::CheckLineComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::CheckLineListComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::HeightMapComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrackPieceComponent::Type());
    // No header of this name is in the include list; the declaration arrives through another of
    // the included headers. Removing an include that seems unused can therefore break this line.
    ComponentType::RegisterComponentType(zarn::track::StartTrackPieceComponent::Type());
    ComponentType::RegisterComponentType(zarn::physics::GroundColliderComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrackComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::SpecialObjectComponent::Type());
    // Another class whose folder and namespace differ: the header is under zarn/track, the class
    // in zarn::physics. The wall shape on the next line is the reverse of what one might expect, a
    // shape that stays in zarn::track.
    ComponentType::RegisterComponentType(zarn::physics::TrackCollidableComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::TrackWallShapeComponent::Type());
    ComponentType::RegisterComponentType(zarn::rendering::ParticleInstanceComponent::Type());
    // AnimationComponent and AnimatedMeshComponent are easily confused, but they are separate
    // classes and neither call covers the other.
    ComponentType::RegisterComponentType(zarn::rendering::AnimationComponent::Type());
    ComponentType::RegisterComponentType(zarn::rendering::AnimatedMeshComponent::Type());
    ComponentType::RegisterComponentType(zarn::lighting::AmbientLightingComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::SkydomeComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::FogComponent::Type());
    ComponentType::RegisterComponentType(zarn::track::EnvironmentVariantComponent::Type());
    // The car types start here. Their headers are spread over the effects, input, simulation and
    // damage folders, yet all the classes are directly in zarn::car, so a new line for a car
    // component takes no folder name in its qualifier.
    ComponentType::RegisterComponentType(zarn::car::HemisphereMapComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::VehicleInputStateComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::EngineComponent::Type());
    // Wheel, axle and car are registered as three independent types.
    ComponentType::RegisterComponentType(zarn::car::RaycastWheelComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::RaycastAxleComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::RaycastCarComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::CameraCarComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::NitroComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::CarBonnetComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::WheelEffectsComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::GearChangeFlareComponent::Type());
    // This component is not what the contact rules consult for overdrive; DriverOverdriveOf reads
    // that from the driver's power-up manager.
    ComponentType::RegisterComponentType(zarn::car::OverdriveComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::ShadowComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::LightsComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::BrakelightComponent::Type());
    ComponentType::RegisterComponentType(zarn::car::HealthComponent::Type());
    // The start line and finish line names are held by two classes, so an event that uses both
    // depends on both calls.
    ComponentType::RegisterComponentType(zarn::event::description::StartLineNameComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::FinishLineNameComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::FreeDriveDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::InterceptorDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::CheckpointRaceDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::StartingGridComponent::Type());
    // The header is in the event description folder but the class is in zarn::event, so adding
    // description to the qualifier would not compile.
    ComponentType::RegisterComponentType(zarn::event::OpponentsComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::TimerComponent::Type());
    // The general race class, the one RaceOf returns to the simulation host. The classes for the
    // single modes have their own calls near the end of the function.
    ComponentType::RegisterComponentType(zarn::event::RaceComponent::Type());
    // RaceStateComponent is in zarn::event itself, while the in-race and result states after it
    // are in the nested state namespace.
    ComponentType::RegisterComponentType(zarn::event::RaceStateComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::InRaceStateComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::ResultStateComponent::Type());
    ComponentType::RegisterComponentType(zarn::traffic::TrafficDriverWheelComponent::Type());
    ComponentType::RegisterComponentType(zarn::traffic::TrafficDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::objects::ChopperComponent::Type());
    // The base is registered in its own right, besides InterceptorComponent further down. Its
    // header is under event/chase, and that folder too is absent from the namespace.
    ComponentType::RegisterComponentType(zarn::event::InterceptorBaseComponent::Type());
    // The state and the cinematic have nearly the same name but are two classes; dropping one as a
    // duplicate would leave that type unregistered here.
    ComponentType::RegisterComponentType(zarn::event::state::CinematicStateComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::CinematicComponent::Type());
    // The timed callback and its fixed-update variant are separate types, and each one is
    // registered by its own call.
    ComponentType::RegisterComponentType(zarn::event::state::TimedCallbackComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::FixedUpdateTimedCallbackComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::ExplodeCarCinematicComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::EscapeCarCinematicComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::AnimatedCutsceneComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::AnimatedIntroComponent::Type());
    // The second group of mode descriptions, five of them. With the three above that makes eight,
    // against nine mode classes below: there is no description class named for the eliminator.
    ComponentType::RegisterComponentType(zarn::event::description::RoadRaceDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::TimeAttackDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::SpeedTrapDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::CrackdownDescriptionComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::description::SirenrunDescriptionComponent::Type());
    // The general and the value-based objectives are two types in the nested objectives namespace.
    ComponentType::RegisterComponentType(zarn::event::objectives::EventObjectivesComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::objectives::ValueBasedObjectivesComponent::Type());
    // The nine mode classes start here and run to the end, with the tutorial state and two
    // opponent-spawning cinematics in between.
    ComponentType::RegisterComponentType(zarn::event::CheckpointRaceComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::TimeAttackComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::TutorialStateComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::FreeDriveComponent::Type());
    // Crackdown has a spawning cinematic class of its own, so both variants are listed.
    ComponentType::RegisterComponentType(zarn::event::state::SpawnOpponentCinematicComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::state::SpawnCrackdownOpponentCinematicComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::InterceptorComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::CrackdownComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::RoadRaceComponent::Type());
    // The eliminator is built on the road-race mode, and the simulation host's IsRoadRace counts
    // it as one, but it still has a Type() of its own to register.
    ComponentType::RegisterComponentType(zarn::event::EliminatorComponent::Type());
    ComponentType::RegisterComponentType(zarn::event::SpeedTrapComponent::Type());
    // From TransformComponent to this line there are 105 calls for 105 different types, a quick
    // count to check after moving or merging lines.
    ComponentType::RegisterComponentType(zarn::event::SirenrunComponent::Type());
}

}  // namespace zarn
