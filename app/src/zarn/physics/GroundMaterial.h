#pragma once
// The ground under a wheel: its class (road or off-road) and its surface.
// Values are stored per part of the ground mesh and read by the wheels.

namespace zarn {
namespace physics {

typedef int GroundMaterialType;
typedef int GroundMaterial;

constexpr GroundMaterialType kGroundRoad = 0;
constexpr GroundMaterialType kGroundOffroad = 1;

constexpr GroundMaterial kGroundAsphalt = 0;
constexpr GroundMaterial kGroundCement = 1;
constexpr GroundMaterial kGroundGravel = 2;
constexpr GroundMaterial kGroundDirt = 3;
constexpr GroundMaterial kGroundSand = 4;
constexpr GroundMaterial kGroundGrass = 5;
constexpr GroundMaterial kGroundNoMaterial = 7;

struct GroundMaterialDefinition {
    GroundMaterialType type;
    GroundMaterial material;
};

}  // namespace physics
}  // namespace zarn
