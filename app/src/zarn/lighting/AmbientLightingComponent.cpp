/*
 * Works out one light colour per update for an actor and writes it, multiplied by each mesh's own
 * base colour, into the actor's meshes. LoadData fills the mesh list and asks for new base
 * colours; Update then gets the light from CalculateColour, which joins the light at the track
 * position with the environment tint, and writes it through SetMeshColour. The lists meshes and
 * baseColours run in parallel: entry i of one belongs to entry i of the other. The debug options
 * are read anew at each calculation and can replace the tint, the track's light or both.
 */
#include "zarn/lighting/AmbientLightingComponent.h"

#include <cmath>
#include <cstdint>

#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace lighting {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// A channel as the mesh's tint, chosen so that the mesh reads the same byte
// back (it truncates channel x 255).
float TintChannel(uint8_t channel)
{
    // The division may round down, so that the product with 255 falls just short of the channel
    // and truncation gives the byte below; one float step upwards corrects that. Channel 255 gives
    // exactly 1.0, whose product is not below 255, and is returned unchanged.
    const float tint = static_cast<float>(channel) / 255.0f;
    return static_cast<double>(tint) * 255.0 < static_cast<double>(channel) ? std::nextafter(tint, 2.0f) : tint;
}

qx::Color FromARGB(uint32_t argb)
{
    // Each cast keeps the low byte after its shift: 0xFF804020 gives red 0x80, green 0x40, blue
    // 0x20 and alpha 0xFF.
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

// A debug colour: the low 8 bits of each channel, opaque.
qx::Color OverrideColour(int32_t red, int32_t green, int32_t blue)
{
    // The mask wraps and does not clamp: 256 becomes 0 and -1 becomes 255.
    return qx::Color(static_cast<uint8_t>(red & 0xFF), static_cast<uint8_t>(green & 0xFF),
                     static_cast<uint8_t>(blue & 0xFF), 255);
}

void SetMeshColour(m3g::Mesh& mesh, const qx::Color& colour)
{
    unsigned char alpha = 0;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    // GetARGB hands out alpha first, while SetColor takes it last.
    colour.GetARGB(alpha, red, green, blue);
    mesh.SetColor(TintChannel(red), TintChannel(green), TintChannel(blue), TintChannel(alpha));
}

}  // namespace

AmbientLightingComponent::AmbientLightingComponent()
    : UpdateComponent(kDefaultLayerName), useTrackPosition(true), captureBaseColours(true), lightingEnabled(true)
{
}

AmbientLightingComponent::~AmbientLightingComponent() {}

const cs::ComponentType* AmbientLightingComponent::Type()
{
    return cs::DefineComponentType<AmbientLightingComponent>(
        L"AmbientLightingComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* AmbientLightingComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AmbientLightingComponent::Create()
{
    return cs::component_ptr<cs::Component>(new AmbientLightingComponent());
}

void AmbientLightingComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                           const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // A component of another type casts to an empty pointer, and its record is then ignored.
    if (const cs::component_ptr<AmbientLightingComponent> self =
            cs::component_ptr_cast<AmbientLightingComponent>(component))
        self->LoadData(deserializer, record);
}

void AmbientLightingComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    const sb::Array references = record.Get<sb::Array>(L"Meshes");
    const int count = references.Size();
    for (int i = 0; i < count; ++i) {
        const cs::component_ptr<cs::m3g::MeshComponent> mesh =
            lookup.FindComponent<cs::m3g::MeshComponent>(references.Get<sb::Object>(i));
        if (mesh && mesh->GetMesh())
            meshes.push_back(mesh->GetMesh());
    }
    useTrackPosition = record.Get<bool>(L"UseTrackPosition", true);
    baseColours.clear();
    captureBaseColours = true;
}

qx::Color AmbientLightingComponent::CalculateEnvironmentTint() const
{
    const debug::DebugOptions& options = *debug::DebugOptions::GetInstance();
    if (options.OverrideEnvironmentTint)
        return OverrideColour(options.EnvironmentTintRed, options.EnvironmentTintGreen, options.EnvironmentTintBlue);
    return environmentVariant ? environmentVariant->ambientLightColour : qx::Color::WHITE;
}

AmbientLightingPointInfo AmbientLightingComponent::CalculateLightingPointInfo() const
{
    const AmbientLightingPointInfo offTrack(qx::Color::WHITE, 1.0f);
    if (!trackPosition) {
        trackPosition = GetComponent<track::TrackPositionComponent>();
        if (!trackPosition) {
            // This call still answers with white at full weight; from the next one on,
            // CalculateColour sees the cleared flag and takes the environment tint alone, which
            // also saves repeating the failed lookup every frame.
            useTrackPosition = false;
            return offTrack;
        }
    }
    // The component can exist before it has been placed on a track, and currentPath is
    // dereferenced below.
    if (!trackPosition->track || !trackPosition->currentPiece || !trackPosition->currentPath)
        return offTrack;
    return trackPosition->currentPath->CalculateLightingPointInfo(trackPosition->GetMainPathDistance(), false);
}

qx::Color AmbientLightingComponent::CalculateColour() const
{
    if (!useTrackPosition)
        return CalculateEnvironmentTint();
    AmbientLightingPointInfo point = CalculateLightingPointInfo();
    const debug::DebugOptions& options = *debug::DebugOptions::GetInstance();
    // The override replaces the colour but keeps the point's own tint weight, so the environment
    // tint still applies as strongly as it would without it.
    if (options.OverrideLightingColour)
        point.colour =
            OverrideColour(options.LightingColourRed, options.LightingColourGreen, options.LightingColourBlue);
    return point.ApplyEnvironmentTint(CalculateEnvironmentTint());
}

void AmbientLightingComponent::Update(const qx::Timestep&)
{
    // With lighting off nothing is captured either: the base colours are those the meshes have at
    // the first update with lighting on.
    if (!lightingEnabled)
        return;
    const qx::Color colour = CalculateColour();
    if (captureBaseColours)
        baseColours.clear();
    for (size_t i = 0; i < meshes.size(); ++i) {
        m3g::Mesh* mesh = meshes[i].get();
        // A mesh added after the first update takes its colour then as its
        // base, not an index past the list.
        if (i >= baseColours.size())
            baseColours.push_back(mesh ? FromARGB(static_cast<uint32_t>(mesh->GetColor())) : qx::Color::WHITE);
        // The base was read above, before this first write to the mesh. An empty mesh has a white
        // entry there, which keeps the later indices in step.
        if (mesh)
            SetMeshColour(*mesh, qx::Color::Modulate(colour, baseColours[i]));
    }
    captureBaseColours = false;
}

}  // namespace lighting
}  // namespace zarn
