/*
 * Gives a loaded car its look: paint colour, the locked-car texture, the hemisphere map and the
 * nitro effect. Paint passes through ScaleCarColour, which works in whole-percent HSV and lifts
 * dark colours, and then reaches the meshes either as a mesh colour or as vertex colours. Textures
 * are set per submesh by ApplyTexture, which ApplyLocked runs over the car's parts with one shared
 * texture. Meshes are looked up by path under the root actor, and parts that a car lacks are
 * skipped.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "general/rendering/TextureSwapComponent.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/loading/CarLoaderLog.h"
#include "zarn/car/simulation/RaycastCarComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

namespace {

// Value and saturation of a colour in whole percent, hue in whole degrees,
// as the paint colours were chosen on.
struct PercentHsv {
    int hue;
    int saturation;
    int valuePercent;
};

// Integer conversion whose truncation is part of the result. For (200, 100, 50) the value is 20000
// / 255 = 78, the hue 50 * 60 / 150 = 20 and the saturation 100 - 25 = 75.
PercentHsv ToPercentHsv(int r, int g, int b)
{
    const int high = std::max(r, std::max(g, b));
    const int low = std::min(r, std::min(g, b));
    PercentHsv hsv{0, 0, (100 * high) / 255};
    // Greys leave here with hue and saturation 0. This also keeps the divisions below away from
    // zero: past this point d and high are both at least 1.
    if (high == low)
        return hsv;
    const int d = high - low;
    // Each numerator is kept non-negative (the offsets 256, 85 and 170
    // turns of 360 degrees), so that the divisions truncate alike; red wins
    // a tie for the maximum, then green.
    int hue;
    // The modulo below strips the whole turns and leaves the sector's base: 0 for red, 120 for
    // green (30720 = 85 * 360 + 120) and 240 for blue (61440 = 170 * 360 + 240). For (50, 200,
    // 100) the sum is 30720 + 20 = 30740, which gives hue 140.
    if (r == high)
        hue = ((g - b) * 60 + (g < b ? 92160 * d : 0)) / d;
    else if (g == high)
        hue = (30720 * d + (b - r) * 60) / d;
    else
        hue = (61440 * d + (r - g) * 60) / d;
    hsv.hue = hue % 360;
    // The quotient is truncated before the subtraction, so a fractional saturation rounds up: low
    // 1 and high 3 give 67.
    hsv.saturation = 100 - (100 * low) / high;
    return hsv;
}

void ColourMeshes(const CarLoader::MeshList& meshes, const qx::Color& colour, bool asMeshColour)
{
    unsigned char a, r, g, b;
    colour.GetARGB(a, r, g, b);
    for (const CarLoader::MeshPtr& mesh : meshes) {
        if (asMeshColour)
            mesh->SetColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        else
            CarLoader::ColourMesh(mesh.get(), colour);
    }
}

// Paths without a mesh add nothing, so the lists hold no null pointers. ColourMeshes depends on
// that when it calls SetColor on each entry.
void AppendMesh(const CarLoader::ActorPtr& root, const wchar_t* path, CarLoader::MeshList& meshes)
{
    CarLoader::MeshPtr mesh = CarLoader::GetMesh(root, path);
    if (mesh)
        meshes.push_back(mesh);
}

void HideMesh(const CarLoader::ActorPtr& root, const wchar_t* path)
{
    if (const CarLoader::MeshPtr mesh = CarLoader::GetMesh(root, path))
        mesh->SetRenderingEnable(false);
}

// The first object of the file as a texture; null, with a log line, when
// the file gives no image.
midp::ReferenceCountedPointer<::m3g::Texture2D> LoadTexture(qx::m3g::ObjectCache& cache, const qx::String& path)
{
    const qx::m3g::ObjectCache::ObjectList objects = cache.GetObjects(path);
    ::m3g::Image2D* image = objects.empty() ? nullptr : dynamic_cast<::m3g::Image2D*>(objects.front().get());
    // Covers both an empty object list and a first object of another type, for which the cast
    // gives null.
    if (!image) {
        QX_LOG(g_CarLoaderWarn) << "ApplyLocked: \"" << path << "\" holds no image first; the car keeps its textures\n";
        return nullptr;
    }
    return midp::ReferenceCountedPointer<::m3g::Texture2D>(new ::m3g::Texture2D(image));
}

}  // namespace

// Turns a chosen colour into the paint that is shown. The incoming alpha is dropped and the result
// is opaque. Colours that are not dark still shift a little through the whole-percent steps: (200,
// 100, 50) comes back as (198, 99, 49) when its value of 78 percent is not below the minimum.
qx::Color CarLoader::ScaleCarColour(const qx::Color& colour)
{
    unsigned char alpha, red, green, blue;
    colour.GetARGB(alpha, red, green, blue);
    PercentHsv hsv = ToPercentHsv(red, green, blue);

    int scaledValue;  // value percent x 255
    int valueByte;
    // In the dark branch a value of 5 percent with saturation 80 gives saturation 5 * 80 * 0.1 =
    // 40. The constants 2550 and 25 are what the other branch would compute for a value of 10
    // percent.
    if (static_cast<float>(hsv.valuePercent) < static_cast<float>(kMinimumValuePercent)) {
        // Dark paint comes up to value byte 25 and loses saturation in
        // proportion; the product is taken in single precision.
        hsv.saturation = static_cast<int>(std::trunc(
            (static_cast<float>(hsv.valuePercent) * static_cast<float>(hsv.saturation)) * 0.1f));
        scaledValue = 2550;
        valueByte = 25;
    } else {
        scaledValue = 255 * hsv.valuePercent;
        valueByte = scaledValue / 100;
    }
    const auto byte = [](int value) { return static_cast<uint8_t>(value); };
    if (hsv.saturation == 0)
        return qx::Color(byte(valueByte), byte(valueByte), byte(valueByte), 255);

    // Standard HSV to RGB in integers: v is the highest channel, p the lowest, q falls and t rises
    // across the 60-degree sector. Dividing last keeps the precision; the largest product, 25500 *
    // 6000, still fits an int. With scaledValue 19890, s 75 and f 20, p is 49 and t is 99.
    const int s = hsv.saturation;
    const int sector = hsv.hue / 60;
    const int f = hsv.hue % 60;
    const int p = scaledValue * (100 - s) / 10000;
    const int q = scaledValue * (6000 - s * f) / 600000;
    const int t = scaledValue * (6000 - s * (60 - f)) / 600000;
    const int v = valueByte;
    switch (sector) {
    case 0:
        return qx::Color(byte(v), byte(t), byte(p), 255);
    case 1:
        return qx::Color(byte(q), byte(v), byte(p), 255);
    case 2:
        return qx::Color(byte(p), byte(v), byte(t), 255);
    case 3:
        return qx::Color(byte(p), byte(q), byte(v), 255);
    case 4:
        return qx::Color(byte(t), byte(p), byte(v), 255);
    // Sector 5: the hue lies between 0 and 359, so no larger sector occurs.
    default:
        return qx::Color(byte(v), byte(p), byte(q), 255);
    }
}

// Replaces the vertex colours of the whole mesh with one colour, in RGBA order although GetARGB
// delivers alpha first. All submeshes share the vertex buffer and so change together.
void CarLoader::ColourMesh(::m3g::Mesh* mesh, const qx::Color& colour)
{
    ::m3g::VertexBuffer* vertices = mesh ? mesh->GetVertexBuffer() : nullptr;
    if (!vertices)
        return;
    // A buffer that is no longer editable keeps its colours, so painting by vertex has to happen
    // before the vertices are committed.
    QX_FAIL_COND(!vertices->IsEditable(), g_CarLoaderWarn, "vertices already committed");
    const int count = vertices->GetVertexCount();
    unsigned char a, r, g, b;
    colour.GetARGB(a, r, g, b);
    std::vector<signed char> bytes(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        // The array type is signed, but the bit pattern is kept: 200 is stored as -56.
        bytes[4 * i] = static_cast<signed char>(r);
        bytes[4 * i + 1] = static_cast<signed char>(g);
        bytes[4 * i + 2] = static_cast<signed char>(b);
        bytes[4 * i + 3] = static_cast<signed char>(a);
    }
    midp::ReferenceCountedPointer<::m3g::VertexArray> colours(new ::m3g::VertexArray(count, 4, ::m3g::VertexArray::kByte));
    if (count > 0)
        colours->Set(0, count, bytes.data());
    vertices->SetColors(colours.get());
}

void CarLoader::GetColorableMeshes(const ActorPtr& root, MeshList& meshes)
{
    AppendMesh(root, kMetalMeshPath, meshes);
    AppendMesh(root, kBonnetMeshPath, meshes);
}

// Adds the windows to the two paintable meshes. Like GetColorableMeshes, it appends to the list
// without clearing it.
void CarLoader::GetHemisphereMappedMeshes(const ActorPtr& root, MeshList& meshes)
{
    AppendMesh(root, kMetalMeshPath, meshes);
    AppendMesh(root, kWindowsMeshPath, meshes);
    AppendMesh(root, kBonnetMeshPath, meshes);
}

void CarLoader::ApplyColor(const ActorPtr& root, const qx::Color& colour, bool tierFlag)
{
    if (!root)
        return;
    MeshList meshes;
    GetColorableMeshes(root, meshes);
    // Scaled once, so the meshes and the car component receive the same colour.
    const qx::Color paint = ScaleCarColour(colour);
    // The slowest devices draw the body in one merged mesh whose parts keep
    // their own colours, so their paint must live in the vertices; menu
    // cars repaint often and are few, so they take vertex colours too.
    ColourMeshes(meshes, paint, tierFlag && GetTier() != 0);
    const cs::component_ptr<RaycastCarComponent> car =
        cs::component_ptr_cast<RaycastCarComponent>(root->GetComponent(RaycastCarComponent::Type()));
    if (car)
        car->SetPaintColor(paint);
}

void CarLoader::ApplyTexture(::m3g::Mesh* mesh, ::m3g::Texture2D* texture)
{
    if (!mesh || !texture)
        return;
    const int submeshes = mesh->GetSubmeshCount();
    for (int i = 0; i < submeshes; ++i) {
        // Submesh i takes unit i; an appearance has no unit past the second.
        if (i >= kTextureUnits) {
            QX_LOG(g_CarLoaderWarn) << "ApplyTexture: submeshes " << i << " to " << submeshes - 1
                                    << " left untextured, an appearance has " << kTextureUnits << " units\n";
            break;
        }
        ::m3g::Appearance* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(i));
        // A submesh with no appearance, or with one of another type, gets a fresh one. The raw
        // pointer is used after made goes out of scope, which relies on the mesh keeping hold of
        // the new appearance.
        if (!appearance) {
            midp::ReferenceCountedPointer<::m3g::Appearance> made(new ::m3g::Appearance());
            mesh->SetAppearance(i, made.get());
            appearance = made.get();
        }
        // White on both the mesh and the appearance removes an earlier tint, such as the mesh
        // colour ColourMeshes may have set.
        mesh->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        appearance->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        appearance->SetTexture(i, texture);
    }
    // Also reached when the loop stops early, because the submeshes before the stop have changed.
    mesh->InvalidateDrawCache();
}

void CarLoader::ApplyLocked(const ActorPtr& root, qx::m3g::ObjectCache& cache, const qx::String& lockedTexturePath)
{
    if (!root)
        return;
    HideMesh(root, kLightFxMeshPath);

    orvostl::vector<cs::component_ptr<general::rendering::TextureSwapComponent>> swaps;
    root->GetComponentsInChildren<general::rendering::TextureSwapComponent>(root, swaps);
    // The swap components get the path whether or not the texture can be loaded below.
    for (const auto& swap : swaps)
        swap->SetTextureFilename(lockedTexturePath);

    const midp::ReferenceCountedPointer<::m3g::Texture2D> texture = LoadTexture(cache, lockedTexturePath);
    // One texture object serves all parts. Without it this does nothing, while the light effects
    // and badges are hidden all the same. A part that the car lacks gives a null mesh, which
    // ApplyTexture ignores.
    const auto retexture = [&](const wchar_t* path) {
        if (texture)
            ApplyTexture(GetMesh(root, path).get(), texture.get());
    };
    retexture(kWindowsMeshPath);
    retexture(kMetalMeshPath);
    HideMesh(root, kBadgingMeshPath);
    const wchar_t* const rest[] = {kCopMeshPath,           kLightsMeshPath,         kPlasticMeshPath,
                                   kRearLeftWheelMeshPath, kRearRightWheelMeshPath, kFrontLeftWheelMeshPath,
                                   kFrontRightWheelMeshPath};
    for (const wchar_t* path : rest)
        retexture(path);
}

// The mesh list is gathered once, at the time of the call, and handed to the component. Steps that
// replace or remove meshes, such as Optimize, should therefore come first. A car with none of the
// three meshes gets no component.
void CarLoader::AddHemisphereMap(const ActorPtr& root, ::m3g::Texture2D* texture, const CameraManagerPtr& cameras)
{
    if (!root)
        return;
    MeshList meshes;
    GetHemisphereMappedMeshes(root, meshes);
    if (meshes.empty())
        return;
    root->AddComponent(cs::component_ptr<cs::Component>(
        new HemisphereMapComponent(meshes, midp::ReferenceCountedPointer<::m3g::Texture2D>(texture), cameras)));
}

void CarLoader::CreateNitroCameraSpaceEffect(const ActorPtr& root)
{
    if (!root)
        return;
    orvostl::vector<cs::component_ptr<NitroComponent>> nitros;
    root->GetComponentsInChildren<NitroComponent>(root, nitros);
    // Just the first nitro component found creates the effect, even when the car has several.
    if (!nitros.empty())
        nitros.front()->CreateCameraSpaceEffect();
}

}  // namespace car
}  // namespace zarn
