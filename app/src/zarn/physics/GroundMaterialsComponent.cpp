/*
 * Holds the ground class and surface of mesh parts in a list indexed by part, and turns material
 * names into such entries. Parsing is static and leaves the table alone: the caller parses a name
 * and then appends the result. Lookups and parsing share one fallback, road without material.
 */
#include "zarn/physics/GroundMaterialsComponent.h"

namespace zarn {
namespace physics {

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;

namespace {

const GroundMaterialDefinition kNoGround = {kGroundRoad, kGroundNoMaterial};

struct MaterialWord {
    const wchar_t* word;
    GroundMaterial material;
};

// Matched against the whole material word, case included. Cobblestone has no surface of its own
// and counts as dirt.
const MaterialWord kMaterialWords[] = {
    {L"asphalt", kGroundAsphalt}, {L"cement", kGroundCement},      {L"gravel", kGroundGravel}, {L"dirt", kGroundDirt},
    {L"cobblestone", kGroundDirt}, {L"sand", kGroundSand},         {L"grass", kGroundGrass},
};

}  // namespace

const ComponentType* GroundMaterialsComponent::Type()
{
    return qx::componentsold::DefineComponentType<GroundMaterialsComponent>(L"GroundMaterialsComponent",
                                                                             Component::Type(), &Create, &Deserialize);
}

const ComponentType* GroundMaterialsComponent::GetType() const
{
    return Type();
}

component_ptr<Component> GroundMaterialsComponent::Create()
{
    return component_ptr<Component>(new GroundMaterialsComponent());
}

void GroundMaterialsComponent::Deserialize(const component_ptr<Component>&, const qx::serialization::Object&,
                                           qx::componentsold::SceneDeserializer&)
{
    // Each ground collider fills its own table; scene data carry none.
}

void GroundMaterialsComponent::AddMaterial(int /*partIndex*/, GroundMaterialType type, GroundMaterial material)
{
    m_Definitions.push_back(GroundMaterialDefinition{type, material});
}

GroundMaterialDefinition GroundMaterialsComponent::GetMaterialForPart(int partIndex) const
{
    if (partIndex < 0 || static_cast<size_t>(partIndex) >= m_Definitions.size())
        return kNoGround;
    return m_Definitions[static_cast<size_t>(partIndex)];
}

// For "track_offroad_sand" the underscores are at 5 and 13, so the class is the seven characters
// from 6 and the material is "sand", giving off-road sand. Anything after the second underscore
// belongs to the material: "track_road_sand_2" looks up "sand_2", finds no match and stays road
// without material.
GroundMaterialDefinition GroundMaterialsComponent::ParseMaterialName(const qx::String& name)
{
    const size_t first = name.find(L'_');
    if (first == qx::String::npos)
        return kNoGround;
    const size_t second = name.find(L'_', first + 1);
    if (second == qx::String::npos)
        return kNoGround;
    // Starting from the fallback lets class and material fail separately: an unknown surface can
    // still be off-road.
    GroundMaterialDefinition ground = kNoGround;
    if (name.compare(first + 1, second - first - 1, L"offroad") == 0)
        ground.type = kGroundOffroad;
    const qx::String material = name.substr(second + 1);
    for (const MaterialWord& word : kMaterialWords) {
        if (material == word.word)
            ground.material = word.material;
    }
    return ground;
}

}  // namespace physics
}  // namespace zarn
