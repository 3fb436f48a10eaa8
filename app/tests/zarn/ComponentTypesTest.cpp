/*
 * Registers the component types and then checks how the names used in data resolve to type
 * objects. Each row of a table pairs a wide-character name with the type object the lookup must
 * return, or with null when the name must stay unknown. Registration has to come first, because
 * the lookup goes through a static function and reads state shared across the process, not an
 * object the test owns. After the table, the camera and collider types are reached directly
 * through their classes, which shows that a type object can exist and carry a name that the lookup
 * does not know. The last checks cover type ancestry and a type that creates no instance.
 */
#include "zarn/ComponentTypes.h"

#include <gtest/gtest.h>

#include "general/rendering/TextureSwapComponent.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ResettableComponent.h"
#include "qx/componentsold/cameras/CameraComponent.h"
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
#include "zarn/physics/ColliderComponent.h"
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

namespace {

namespace cs = qx::componentsold;

// The three parts of this test build on each other: the table shows which names resolve, the
// camera check shows that a type left out of the lookup still has its name, and the collider
// checks show that such a type still works as a base for others. The names form a contract with
// data that spells them out as text, so renaming a C++ class must not change the string in its
// row.
TEST(ComponentTypes, SceneFilesCanNameEveryDataTypeButNotCameras)
{
    // Must run before the first lookup, since the rows below expect registered types. What it
    // registers is found later through a static function, so nothing is passed from here to the
    // loop, and the registration is not undone at the end of the test.
    zarn::RegisterComponentTypes();
    // One expectation: a name as data would spell it, and the type object it must lead to. It is
    // filled by position in the table, so the two fields have to keep this order.
    struct Case {
        // Points at a wide string literal, which lives as long as the program, so the row owns
        // nothing and needs no copy. The spelling counts exactly, including upper and lower case.
        const wchar_t* name;
        // The very object that the class's own Type() returns, not a copy or an equal one. Null
        // means that the lookup must find nothing under this name.
        const cs::ComponentType* type;
    };
    // Most names equal the class name, but three rows differ on purpose and must not be tidied up:
    // AmbientLightNodeComponent leads to AmbientLightingNodeComponent, WallShapeComponent to
    // TrackWallShapeComponent, and RaceState to RaceStateComponent. The last three rows expect
    // null. Collider and Camera are the names their own types report further down, yet the lookup
    // must not know them; transformcomponent is the first row's name in lower case, so a lookup
    // that ignored case would fail there. The array takes its size from its rows, so a newly
    // registered type is covered by adding one line.
    const Case cases[] = {
        {L"TransformComponent", cs::transforms::TransformComponent::Type()},
        {L"ResettableComponent", cs::ResettableComponent::Type()},
        {L"NodeComponent", cs::m3g::NodeComponent::Type()},
        {L"GroupComponent", cs::m3g::GroupComponent::Type()},
        {L"MeshComponent", cs::m3g::MeshComponent::Type()},
        {L"M3GAnimatorComponent", cs::m3g::M3GAnimatorComponent::Type()},
        {L"TextureSwapComponent", general::rendering::TextureSwapComponent::Type()},
        {L"TrackSplineComponent", zarn::track::TrackSplineComponent::Type()},
        {L"TrafficLaneComponent", zarn::track::TrafficLaneComponent::Type()},
        {L"PathComponent", zarn::track::PathComponent::Type()},
        {L"PathNodeComponent", zarn::track::PathNodeComponent::Type()},
        {L"AmbientLightNodeComponent", zarn::lighting::AmbientLightingNodeComponent::Type()},
        {L"RigidBodyComponent", zarn::physics::RigidBodyComponent::Type()},
        {L"BoxColliderComponent", zarn::physics::BoxColliderComponent::Type()},
        {L"MeshColliderComponent", zarn::physics::MeshColliderComponent::Type()},
        {L"MeshShapeComponent", zarn::physics::MeshShapeComponent::Type()},
        {L"GameDescriptionComponent", zarn::gamedata::GameDescriptionComponent::Type()},
        {L"CareerDescriptionComponent", zarn::gamedata::CareerDescriptionComponent::Type()},
        {L"RankDescriptionComponent", zarn::gamedata::RankDescriptionComponent::Type()},
        {L"TierDescriptionComponent", zarn::gamedata::TierDescriptionComponent::Type()},
        {L"QuickRaceEventsDescriptionComponent", zarn::gamedata::QuickRaceEventsDescriptionComponent::Type()},
        {L"MultiplayerEventsDescriptionComponent", zarn::gamedata::MultiplayerEventsDescriptionComponent::Type()},
        {L"CarDescriptionComponent", zarn::car::CarDescriptionComponent::Type()},
        {L"RaceDescriptionComponent", zarn::event::description::RaceDescriptionComponent::Type()},
        {L"PositionalSoundComponent", zarn::sound::PositionalSoundComponent::Type()},
        {L"RepeatingSoundComponent", zarn::sound::RepeatingSoundComponent::Type()},
        {L"TrackPositionComponent", zarn::track::TrackPositionComponent::Type()},
        {L"TrackFixedPositionComponent", zarn::track::TrackFixedPositionComponent::Type()},
        {L"TrackFollowingComponent", zarn::track::TrackFollowingComponent::Type()},
        {L"CheckLineComponent", zarn::track::CheckLineComponent::Type()},
        {L"CheckLineListComponent", zarn::track::CheckLineListComponent::Type()},
        {L"HeightMapComponent", zarn::track::HeightMapComponent::Type()},
        {L"TrackPieceComponent", zarn::track::TrackPieceComponent::Type()},
        {L"StartTrackPieceComponent", zarn::track::StartTrackPieceComponent::Type()},
        {L"GroundColliderComponent", zarn::physics::GroundColliderComponent::Type()},
        {L"TrackComponent", zarn::track::TrackComponent::Type()},
        {L"SpecialObjectComponent", zarn::track::SpecialObjectComponent::Type()},
        {L"TrackCollidableComponent", zarn::physics::TrackCollidableComponent::Type()},
        {L"WallShapeComponent", zarn::track::TrackWallShapeComponent::Type()},
        {L"ParticleInstanceComponent", zarn::rendering::ParticleInstanceComponent::Type()},
        {L"AnimationComponent", zarn::rendering::AnimationComponent::Type()},
        {L"AnimatedMeshComponent", zarn::rendering::AnimatedMeshComponent::Type()},
        {L"AmbientLightingComponent", zarn::lighting::AmbientLightingComponent::Type()},
        {L"SkydomeComponent", zarn::track::SkydomeComponent::Type()},
        {L"FogComponent", zarn::track::FogComponent::Type()},
        {L"EnvironmentVariantComponent", zarn::track::EnvironmentVariantComponent::Type()},
        {L"HemisphereMapComponent", zarn::car::HemisphereMapComponent::Type()},
        {L"VehicleInputStateComponent", zarn::car::VehicleInputStateComponent::Type()},
        {L"EngineComponent", zarn::car::EngineComponent::Type()},
        {L"RaycastWheelComponent", zarn::car::RaycastWheelComponent::Type()},
        {L"RaycastAxleComponent", zarn::car::RaycastAxleComponent::Type()},
        {L"RaycastCarComponent", zarn::car::RaycastCarComponent::Type()},
        {L"CameraCarComponent", zarn::car::CameraCarComponent::Type()},
        {L"NitroComponent", zarn::car::NitroComponent::Type()},
        {L"CarBonnetComponent", zarn::car::CarBonnetComponent::Type()},
        {L"WheelEffectsComponent", zarn::car::WheelEffectsComponent::Type()},
        {L"GearChangeFlareComponent", zarn::car::GearChangeFlareComponent::Type()},
        {L"OverdriveComponent", zarn::car::OverdriveComponent::Type()},
        {L"ShadowComponent", zarn::car::ShadowComponent::Type()},
        {L"LightsComponent", zarn::car::LightsComponent::Type()},
        {L"BrakelightComponent", zarn::car::BrakelightComponent::Type()},
        {L"HealthComponent", zarn::car::HealthComponent::Type()},
        {L"StartLineNameComponent", zarn::event::description::StartLineNameComponent::Type()},
        {L"FinishLineNameComponent", zarn::event::description::FinishLineNameComponent::Type()},
        {L"FreeDriveDescriptionComponent", zarn::event::description::FreeDriveDescriptionComponent::Type()},
        {L"InterceptorDescriptionComponent", zarn::event::description::InterceptorDescriptionComponent::Type()},
        {L"CheckpointRaceDescriptionComponent", zarn::event::description::CheckpointRaceDescriptionComponent::Type()},
        {L"StartingGridComponent", zarn::event::StartingGridComponent::Type()},
        {L"OpponentsComponent", zarn::event::OpponentsComponent::Type()},
        {L"TimerComponent", zarn::event::TimerComponent::Type()},
        {L"RaceComponent", zarn::event::RaceComponent::Type()},
        {L"RaceState", zarn::event::RaceStateComponent::Type()},
        {L"InRaceStateComponent", zarn::event::state::InRaceStateComponent::Type()},
        {L"ResultStateComponent", zarn::event::state::ResultStateComponent::Type()},
        {L"TrafficDriverWheelComponent", zarn::traffic::TrafficDriverWheelComponent::Type()},
        {L"TrafficDescriptionComponent", zarn::traffic::TrafficDescriptionComponent::Type()},
        {L"ChopperComponent", zarn::objects::ChopperComponent::Type()},
        {L"InterceptorBaseComponent", zarn::event::InterceptorBaseComponent::Type()},
        {L"CinematicStateComponent", zarn::event::state::CinematicStateComponent::Type()},
        {L"CinematicComponent", zarn::event::state::CinematicComponent::Type()},
        {L"TimedCallbackComponent", zarn::event::state::TimedCallbackComponent::Type()},
        {L"FixedUpdateTimedCallbackComponent", zarn::event::state::FixedUpdateTimedCallbackComponent::Type()},
        {L"ExplodeCarCinematicComponent", zarn::event::state::ExplodeCarCinematicComponent::Type()},
        {L"EscapeCarCinematicComponent", zarn::event::state::EscapeCarCinematicComponent::Type()},
        {L"AnimatedCutsceneComponent", zarn::event::state::AnimatedCutsceneComponent::Type()},
        {L"AnimatedIntroComponent", zarn::event::state::AnimatedIntroComponent::Type()},
        {L"RoadRaceDescriptionComponent", zarn::event::description::RoadRaceDescriptionComponent::Type()},
        {L"TimeAttackDescriptionComponent", zarn::event::description::TimeAttackDescriptionComponent::Type()},
        {L"SpeedTrapDescriptionComponent", zarn::event::description::SpeedTrapDescriptionComponent::Type()},
        {L"CrackdownDescriptionComponent", zarn::event::description::CrackdownDescriptionComponent::Type()},
        {L"SirenrunDescriptionComponent", zarn::event::description::SirenrunDescriptionComponent::Type()},
        {L"EventObjectivesComponent", zarn::event::objectives::EventObjectivesComponent::Type()},
        {L"ValueBasedObjectivesComponent", zarn::event::objectives::ValueBasedObjectivesComponent::Type()},
        {L"CheckpointRaceComponent", zarn::event::CheckpointRaceComponent::Type()},
        {L"TimeAttackComponent", zarn::event::TimeAttackComponent::Type()},
        {L"TutorialStateComponent", zarn::event::state::TutorialStateComponent::Type()},
        {L"FreeDriveComponent", zarn::event::FreeDriveComponent::Type()},
        {L"SpawnOpponentCinematicComponent", zarn::event::state::SpawnOpponentCinematicComponent::Type()},
        {L"SpawnCrackdownOpponentCinematicComponent", zarn::event::state::SpawnCrackdownOpponentCinematicComponent::Type()},
        {L"InterceptorComponent", zarn::event::InterceptorComponent::Type()},
        {L"CrackdownComponent", zarn::event::CrackdownComponent::Type()},
        {L"RoadRaceComponent", zarn::event::RoadRaceComponent::Type()},
        {L"EliminatorComponent", zarn::event::EliminatorComponent::Type()},
        {L"SpeedTrapComponent", zarn::event::SpeedTrapComponent::Type()},
        {L"SirenrunComponent", zarn::event::SirenrunComponent::Type()},
        {L"Collider", nullptr},
        {L"Camera", nullptr},
        {L"transformcomponent", nullptr},
    };
    // Visits the rows by reference and takes the count from the array itself, so rows can be added
    // or moved without touching the loop. No row depends on an earlier one, since each makes its
    // own lookup.
    for (const Case& c : cases) {
        // Adds the row's name to any failure reported in this pass of the loop. The check below
        // compares pointers, so a failure would otherwise print little more than two addresses.
        // The name is converted from wide to narrow characters because the trace message is narrow
        // text. The trace ends with each pass, so a name never sticks to the next row.
        SCOPED_TRACE(qx::StringToStdString(c.name));
        // Compares addresses, so a second type object with the same name would not pass. For
        // example, L"RaceState" must give exactly what RaceStateComponent::Type() gives, and
        // L"Collider" must give null. Being an EXPECT and not an ASSERT, a failed row does not
        // stop the loop, and one run lists every name that is wrong.
        EXPECT_EQ(cs::ComponentType::GetComponentType(c.name), c.type);
    }
    // Complements the null row for Camera: the type exists and bears exactly that name, so the
    // lookup returns null because the type is not known there, and not because the name in the row
    // is misspelt.
    EXPECT_EQ(cs::cameras::CameraComponent::Type()->GetName(), L"Camera");
    // The colliders derive from the abstract collider type, which makes nothing.
    const cs::ComponentType* collider = zarn::physics::ColliderComponent::Type();
    // The same pairing as for the camera: this is the name whose row expects null. Data therefore
    // cannot ask for a plain collider by name, only for concrete ones such as
    // BoxColliderComponent, which has a row of its own.
    EXPECT_EQ(collider->GetName(), L"Collider");
    // IsOfType has to look beyond the type itself to its ancestors: the box collider has its own
    // type object, found under its own name, and still counts as a collider.
    EXPECT_TRUE(zarn::physics::BoxColliderComponent::Type()->IsOfType(collider));
    // A second concrete collider, so that the ancestry holds for more than one derived type.
    EXPECT_TRUE(zarn::physics::MeshColliderComponent::Type()->IsOfType(collider));
    // The counterexample that keeps the two checks above meaningful, as an IsOfType that always
    // answered true would fail here. Despite the similar name, the mesh shape is not a collider,
    // so code that selects components by the collider type will not pick it up.
    EXPECT_FALSE(zarn::physics::MeshShapeComponent::Type()->IsOfType(collider));
    // Create can be called on such a type without harm to the test, but its result is empty.
    // Callers that hold a type object of unknown kind must therefore check what they get before
    // using it.
    EXPECT_FALSE(collider->Create());
}

}  // namespace
