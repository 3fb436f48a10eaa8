#include "SampleCarModels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "SampleCar.h"
#include "SampleSoundBank.h"

namespace samplecontent {

const char kSampleBoxCarModelPath[] = "published/models/cars/box_car.m3g";
const char kSampleWheelTexturePath[] = "published/textures/cars/texture_wheels_blurry.m3g";
const char kSampleLockedTexturePath[] = "published/textures/cars/texture_car_locked.m3g";
const wchar_t kSampleBoxCarModelAsset[] = L"/published/models/cars/box_car.m3g";

namespace {

using Ref = M3GWriter::Ref;

constexpr uint8_t kCullBack = 160;
// Quantised values stay within +-32,750, clear of the ends of 16 bits.
constexpr float kQuantRange = 32750.0f;
constexpr float kTexCoordScale = 1.0f / 32000.0f;
constexpr int kWheelSegments = 16;
constexpr float kWheelRadius = 0.33f;
constexpr float kWheelHalfWidth = 0.12f;
// The tyre sits this far outboard of its pivot (towards +x, which the
// left pivots mirror), so that its outer face stands proud of the body.
constexpr float kWheelOutboard = 0.05f;
constexpr int kTextureSize = 16;
// The wheel's texture: the tread in the left square, the rim (seen face
// on, centred) in the right one.
constexpr int kWheelTextureHeight = 64;
constexpr int kWheelTextureWidth = 2 * kWheelTextureHeight;

struct Vec {
    float x, y, z;
};

// Model-unit geometry before it is quantised.
struct Geometry {
    std::vector<Vec> positions;
    std::vector<Vec> normals;  // unit length
    std::vector<float> coords;  // s, t per vertex
    std::vector<uint32_t> indices;

    // Four corners c + su u + sv v, counter-clockwise seen from n = u x v.
    void Quad(const Vec& c, const Vec& u, const Vec& v, const Vec& n)
    {
        const uint32_t first = static_cast<uint32_t>(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            positions.push_back({c.x + k[0] * u.x + k[1] * v.x, c.y + k[0] * u.y + k[1] * v.y,
                                 c.z + k[0] * u.z + k[1] * v.z});
            normals.push_back(n);
            coords.push_back((k[0] + 1.0f) * 0.5f);
            coords.push_back((k[1] + 1.0f) * 0.5f);
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }

    // An axis-aligned box, every face outward.
    void Box(const Vec& low, const Vec& high)
    {
        const Vec c{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
        const Vec h{(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2};
        Quad({c.x + h.x, c.y, c.z}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0});
        Quad({c.x - h.x, c.y, c.z}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
        Quad({c.x, c.y + h.y, c.z}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0});
        Quad({c.x, c.y - h.y, c.z}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
        Quad({c.x, c.y, c.z + h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
        Quad({c.x, c.y, c.z - h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
    }

    // A wheel turning about x: the tread, the hub face at +x (outward on a
    // right wheel) and the inner face. The tread takes the left half of the
    // wheel texture, one tile a segment; both faces the rim in the right
    // half, read face on.
    void Wheel()
    {
        const float step = 6.2831853f / kWheelSegments;
        const float x0 = kWheelOutboard;
        for (int i = 0; i < kWheelSegments; ++i) {
            const float a0 = step * i;
            const float a1 = step * (i + 1);
            const uint32_t tread = static_cast<uint32_t>(positions.size());
            for (int k = 0; k < 4; ++k) {
                const float a = (k == 1 || k == 2) ? a1 : a0;
                const float side = k < 2 ? -1.0f : 1.0f;
                positions.push_back({x0 + side * kWheelHalfWidth, kWheelRadius * std::sin(a), kWheelRadius * std::cos(a)});
                normals.push_back({0, std::sin(a), std::cos(a)});
                coords.push_back(side < 0 ? 0.02f : 0.48f);
                coords.push_back((k == 1 || k == 2) ? 1.0f : 0.0f);
            }
            // Counter-clockwise seen from outside the tread.
            indices.insert(indices.end(), {tread, tread + 3, tread + 2, tread, tread + 2, tread + 1});
            for (const float side : {1.0f, -1.0f}) {
                const uint32_t first = static_cast<uint32_t>(positions.size());
                // Counter-clockwise seen from outside the face.
                const float angles[3] = {0.0f, side > 0 ? a1 : a0, side > 0 ? a0 : a1};
                for (int k = 0; k < 3; ++k) {
                    const float r = k == 0 ? 0.0f : kWheelRadius;
                    positions.push_back({x0 + side * kWheelHalfWidth, r * std::sin(angles[k]), r * std::cos(angles[k])});
                    normals.push_back({side, 0, 0});
                    coords.push_back(0.75f + 0.24f * (r / kWheelRadius) * std::cos(angles[k]));
                    coords.push_back(0.5f + 0.48f * (r / kWheelRadius) * std::sin(angles[k]));
                }
                indices.insert(indices.end(), {first, first + 1, first + 2});
            }
        }
    }
};

struct MeshLook {
    uint32_t argb;
    int32_t blending;
    float alphaThreshold;
    // The colour goes into vertex colours, shaded as a sky would light the
    // mesh: full on the faces that look up, less on the sides and ends,
    // least underneath; the appearance stays white. The car loader joins
    // the plastic and the lamps into the glass, whose appearance then draws
    // them all: their colours live on in their vertices.
    bool shaded = false;
    Ref texture = 0;
};

// The sky light a face of normal n takes, 0 to 255.
int32_t SkyShade(const Vec& n)
{
    if (n.y > 0.5f)
        return 255;
    if (n.y < -0.5f)
        return 110;
    return std::fabs(n.z) > 0.5f ? 190 : 215;
}

// A byte as the writer's signed components carry it.
int32_t AsSignedByte(int32_t value)
{
    return value > 127 ? value - 256 : value;
}

// A submesh: the geometry's triangles up to index end (from the previous
// part's end), its names' suffix, its colour (0: the look's) and the
// tracks that animate its appearance.
struct SubmeshPart {
    size_t end;
    std::string suffix;
    uint32_t argb;
    std::vector<Ref> tracks;
};

// One named mesh of the model: quantised positions and coordinates, byte
// normals, and for each part its triangles "indices<suffix>" and its
// appearance "look<suffix>".
Ref AddMesh(M3GWriter& file, const std::string& name, const Geometry& g, const MeshLook& look, Ref polygon,
            const std::vector<SubmeshPart>& pieces)
{
    Vec low = g.positions.front();
    Vec high = low;
    for (const Vec& p : g.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 1e-3f});
    M3GWriter::VertexBufferParts parts;
    parts.positionScale = extent / (2.0f * kQuantRange);
    parts.positionBias[0] = (low.x + high.x) / 2;
    parts.positionBias[1] = (low.y + high.y) / 2;
    parts.positionBias[2] = (low.z + high.z) / 2;
    std::vector<int32_t> positions;
    std::vector<int32_t> normals;
    std::vector<int32_t> coords;
    for (size_t i = 0; i < g.positions.size(); ++i) {
        const Vec& p = g.positions[i];
        const float values[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
            positions.push_back(static_cast<int32_t>(std::lround((values[k] - parts.positionBias[k]) / parts.positionScale)));
        const Vec& n = g.normals[i];
        for (const float c : {n.x, n.y, n.z})
            normals.push_back(static_cast<int32_t>(std::lround(c * 127.0f)));
    }
    for (float c : g.coords)
        coords.push_back(static_cast<int32_t>(std::lround(c / kTexCoordScale)));
    parts.positions = file.AddIntegerVertexArray({}, 2, 3, positions);
    parts.normals = file.AddIntegerVertexArray({}, 1, 3, normals);
    parts.texCoords = file.AddIntegerVertexArray({}, 2, 2, coords);
    parts.texCoordScale = kTexCoordScale;
    if (look.shaded) {
        std::vector<int32_t> colours;
        for (const Vec& n : g.normals) {
            const int32_t shade = SkyShade(n);
            const auto lit = [shade](uint32_t channel) {
                return AsSignedByte(static_cast<int32_t>((channel & 0xFFu) * shade + 127) / 255);
            };
            colours.insert(colours.end(), {lit(look.argb >> 16), lit(look.argb >> 8), lit(look.argb),
                                           AsSignedByte(static_cast<int32_t>(look.argb >> 24))});
        }
        parts.colours = file.AddIntegerVertexArray({}, 1, 4, colours);
        if (!parts.colours)
            return 0;
    }
    if (!parts.positions || !parts.normals || !parts.texCoords)
        return 0;
    const Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
    std::vector<Ref> submeshes;
    size_t begin = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SubmeshPart& part = pieces[i];
        const std::vector<uint32_t> indices(g.indices.begin() + static_cast<std::ptrdiff_t>(begin),
                                            g.indices.begin() + static_cast<std::ptrdiff_t>(part.end));
        begin = part.end;
        const std::string suffix = part.suffix;
        const Ref triangles = file.AddTriangleList({"indices" + suffix, {}, {}}, indices);
        const Ref compositing = file.AddCompositingMode({}, true, look.blending != kBlendAlpha, look.blending,
                                                        look.alphaThreshold);
        const uint32_t argb = part.argb ? part.argb : look.shaded ? kOpaqueWhite : look.argb;
        const Ref appearance =
            file.AddAppearance({"look" + suffix, part.tracks, {}}, compositing, polygon, argb,
                               look.texture ? std::vector<Ref>{look.texture} : std::vector<Ref>{});
        if (!triangles || !appearance)
            return 0;
        submeshes.push_back(file.AddSubmesh({}, triangles, appearance));
    }
    return file.AddMesh({name, {}, {}}, vertices, submeshes);
}

Ref AddMesh(M3GWriter& file, const std::string& name, const Geometry& g, const MeshLook& look, Ref polygon)
{
    return AddMesh(file, name, g, look, polygon, {SubmeshPart{g.indices.size(), "", 0, {}}});
}

Geometry Boxes(std::initializer_list<std::pair<Vec, Vec>> boxes)
{
    Geometry g;
    for (const auto& b : boxes)
        g.Box(b.first, b.second);
    return g;
}

// Body from the waist down, 1.8 m wide and 4.4 m long around the chassis
// origin, as the box collider is: the shell above the wheel tops, and
// below it the sills between and beyond the arches over the axles
// (z = -+1.3), so that the tyres show under the body.
const std::pair<Vec, Vec> kShell = {{-0.9f, 0.0f, -2.2f}, {0.9f, 0.25f, 2.2f}};
const std::pair<Vec, Vec> kSills[] = {
    {{-0.9f, -0.16f, -2.2f}, {0.9f, 0.0f, -1.75f}},
    {{-0.9f, -0.16f, -0.85f}, {0.9f, 0.0f, 0.85f}},
    {{-0.9f, -0.16f, 1.75f}, {0.9f, 0.0f, 2.2f}},
};
const std::pair<Vec, Vec> kBonnetBulge = {{-0.7f, 0.25f, -2.0f}, {0.7f, 0.3f, -0.7f}};
// The roof over the cabin's glass, leaving the windscreen and the rear
// window to show from above.
const std::pair<Vec, Vec> kRoof = {{-0.77f, 0.65f, -0.35f}, {0.77f, 0.69f, 0.6f}};
const std::pair<Vec, Vec> kCabin = {{-0.75f, 0.25f, -0.6f}, {0.75f, 0.65f, 1.0f}};

// The police light bar on the roof: the red half on the left, the blue on
// the right, each flashing twice a second, the blue half a second after
// the red.
const std::pair<Vec, Vec> kBarLeft = {{-0.55f, 0.69f, 0.0f}, {-0.02f, 0.8f, 0.22f}};
const std::pair<Vec, Vec> kBarRight = {{0.02f, 0.69f, 0.0f}, {0.55f, 0.8f, 0.22f}};
constexpr int32_t kBarCycleMilliseconds = 1000;
constexpr int32_t kAppearanceColour = 258;
constexpr uint8_t kStep = 180;

// The light bar's colour track: lit at the two flash times, dimmed after
// each, over one second.
Ref BarTrack(M3GWriter& file, const std::string& name, int32_t firstFlash, const float lit[3])
{
    const float dim[3] = {lit[0] * 0.2f, lit[1] * 0.2f, lit[2] * 0.2f};
    std::vector<M3GWriter::Keyframe> keys;
    const auto key = [&keys](int32_t time, const float* c) { keys.push_back({time, {c[0], c[1], c[2], 1.0f}}); };
    if (firstFlash > 0)
        key(0, dim);
    key(firstFlash, lit);
    key(firstFlash + 120, dim);
    key(firstFlash + 240, lit);
    key(firstFlash + 360, dim);
    const Ref sequence = file.AddKeyframeSequence({name + "_flash", {}, {}}, kStep, kLoop, kBarCycleMilliseconds, 4, keys);
    const Ref controller = file.AddAnimationController({}, 1.0f, 1.0f);
    return sequence && controller ? file.AddAnimationTrack({}, sequence, controller, kAppearanceColour) : 0;
}

// A pseudo-random byte of a texel, the same on every run.
int Grain(int x, int y, int salt)
{
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h & 0xFFu);
}

// The wheel texture, kWheelTextureWidth x kWheelTextureHeight, bottom row
// first. Left square: rubber with a chevron tread between two shoulders.
// Right square: the wheel face on: tyre wall, a bright rim lip, five
// spokes, the hub and its nut. Blurred, as the menus show a turning wheel:
// the tread without its grooves and the spokes smeared round into grey.
std::vector<uint8_t> WheelPixels(bool blurred)
{
    std::vector<uint8_t> rgba;
    const int size = kWheelTextureHeight;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < kWheelTextureWidth; ++x) {
            int r = 0, g = 0, b = 0;
            if (x < size) {
                const bool shoulder = x < 6 || x >= size - 6;
                const bool groove = !blurred && !shoulder && (y + std::abs(2 * x - size + 1) / 4) % 16 < 4;
                const int rubber = shoulder ? 46 : groove ? 14 : 34;
                r = g = b = rubber + (blurred ? 0 : (Grain(x, y, 1) % 9) - 4);
            } else {
                const float dx = (x - size) - (size - 1) * 0.5f;
                const float dy = y - (size - 1) * 0.5f;
                const float radius = std::sqrt(dx * dx + dy * dy) / (size * 0.5f);
                const float turn = std::atan2(dy, dx) / 6.2831853f + 0.5f;
                const bool spoke = std::fmod(turn * 5.0f, 1.0f) < 0.28f;
                struct Rgb {
                    int r, g, b;
                };
                Rgb c{26, 26, 26};
                if (radius > 0.95f)
                    c = {26, 26, 26};
                else if (radius > 0.62f)
                    c = {34, 34, 36};
                else if (radius > 0.55f)
                    c = {200, 200, 208};
                else if (radius > 0.2f)
                    c = blurred ? Rgb{80, 80, 86} : spoke ? Rgb{170, 172, 180} : Rgb{40, 40, 44};
                else if (radius > 0.1f)
                    c = {190, 190, 198};
                else
                    c = {90, 90, 96};
                r = c.r;
                g = c.g;
                b = c.b;
            }
            rgba.insert(rgba.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255});
        }
    }
    return rgba;
}

PrefabRecord CarAsset(const std::wstring& path)
{
    return PrefabRecord().Text(L"asset", kSampleBoxCarModelAsset).Text(L"path", path);
}

PrefabRecord LocalTransform(float x, float y, float z, float scaleX)
{
    return PrefabRecord(L"TransformComponent")
        .Object(L"LocalTranslation", PrefabRecord().Float(L"x", x).Float(L"y", y).Float(L"z", z))
        .Object(L"LocalRotation", PrefabRecord().Float(L"yaw", 0.0f).Float(L"pitch", 0.0f).Float(L"roll", 0.0f))
        .Object(L"LocalScale", PrefabRecord().Float(L"x", scaleX).Float(L"y", 1.0f).Float(L"z", 1.0f));
}

// The mesh's vertices and its submeshes, each drawn with the appearance
// of the same suffix below the look mesh (the mesh itself unless named).
PrefabRecord MeshComponent(const std::wstring& mesh, const std::wstring& lookMesh = std::wstring(),
                           const std::vector<std::wstring>& suffixes = {L""})
{
    std::vector<PrefabRecord> indices;
    std::vector<PrefabRecord> looks;
    for (const std::wstring& suffix : suffixes) {
        indices.push_back(CarAsset(mesh + L"/indices" + suffix));
        looks.push_back(CarAsset((lookMesh.empty() ? mesh : lookMesh) + L"/look" + suffix));
    }
    return PrefabRecord(L"MeshComponent")
        .Object(L"VertexBuffer", CarAsset(mesh + L"/vertices"))
        .List(L"IndexBuffers", indices)
        .List(L"Appearances", looks);
}

PrefabActor MeshActor(const std::wstring& mesh, const std::wstring& lookMesh = std::wstring())
{
    return PrefabActor{L"mesh", {LocalTransform(0, 0, 0, 1.0f), MeshComponent(mesh, lookMesh)}, {}};
}

// A lamp locator with the lamp under a child of the locator's own name.
PrefabActor Lamp(const std::wstring& locator, const std::wstring& mesh, float x, float y, float z)
{
    PrefabActor inner{locator, {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(mesh)}};
    return PrefabActor{locator, {LocalTransform(x, y, z, 1.0f)}, {inner}};
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string ImageFile(uint32_t light, uint32_t dark, int stripes)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const uint32_t c = ((x * stripes / kTextureSize) + (y * stripes / kTextureSize)) % 2 ? dark : light;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
        }
    }
    M3GWriter file;
    if (!file.AddImage(kTextureSize, kTextureSize, rgba, {}))
        return std::string();
    return file.Build();
}

struct Description {
    const char* path;
    const wchar_t* prefab;
    const wchar_t* maker;
    const wchar_t* model;
    float acceleration, handling, nitro, speed;
    int32_t red, green, blue;
    // The colour as top-level channels instead of "DefaultCarColor".
    bool topLevelColour;
};

const Description kDescriptions[] = {
    {"published/cars/cop_a.prefabs.sb", kSampleBoxCopCarAsset, L"CAR_MAKER_HALBERD", L"CAR_MODEL_SENTINEL", 5.5f, 6.0f, 4.5f, 6.0f, 235, 235,
     240, false},
    {"published/cars/racer_a.prefabs.sb", kSampleBoxCarAsset, L"CAR_MAKER_CORVANE", L"CAR_MODEL_SPARROW", 6.5f, 5.5f, 6.0f, 6.5f, 200,
     100, 50, false},
    {"published/cars/racer_b.prefabs.sb", kSampleBoxCarAsset, L"CAR_MAKER_CORVANE", L"CAR_MODEL_MISTRAL", 7.0f, 6.5f, 5.0f, 7.5f, 30, 90,
     200, true},
};

}  // namespace

const std::vector<SamplePaint>& SampleTrafficPaints()
{
    static const std::vector<SamplePaint> paints = {
        {"red", 0xFFB01818u},   {"silver", 0xFFA8ACB0u}, {"green", 0xFF1E5A32u}, {"white", 0xFFE8E8E4u},
        {"blue", 0xFF2A4C8Cu},  {"maroon", 0xFF5A1A24u}, {"yellow", 0xFFE8C020u},
    };
    return paints;
}

std::wstring SamplePaintLook(const SamplePaint& paint)
{
    const std::string name = std::string("paint_") + paint.name;
    return std::wstring(name.begin(), name.end());
}

std::string MakeSampleBoxCarModel()
{
    M3GWriter file;
    const Ref polygon = file.AddPolygonMode({}, kCullBack, kWindingCCW);
    const Ref wheelImage = file.AddImageRef(kWheelTextureWidth, kWheelTextureHeight, WheelPixels(false), {});
    const Ref wheelTexture = wheelImage ? file.AddTexture({"wheel_texture", {}, {}}, wheelImage) : 0;
    if (!wheelTexture)
        return std::string();
    MeshLook paint{0xFFFFFFFFu, kBlendReplace, 0.0f};
    paint.shaded = true;
    MeshLook glass{0xFF2A3848u, kBlendReplace, 0.0f};
    glass.shaded = true;
    MeshLook plastic{0xFF1E1E1Eu, kBlendReplace, 0.0f};
    plastic.shaded = true;
    MeshLook lamps{0xFFDDDDD0u, kBlendReplace, 0.0f};
    lamps.shaded = true;
    MeshLook badges{0xFFC8A040u, kBlendReplace, 0.5f};
    badges.shaded = true;
    MeshLook tyre{0xFFFFFFFFu, kBlendReplace, 0.0f};
    tyre.texture = wheelTexture;
    Geometry wheel;
    wheel.Wheel();
    const Geometry body = Boxes({kShell, kSills[0], kSills[1], kSills[2], kBonnetBulge, kRoof});
    const Geometry lowerBody = Boxes({{kSills[0].first, kShell.second}});
    const struct {
        const char* name;
        Geometry geometry;
        MeshLook look;
    } meshes[] = {
        {"MESH_metal", body, paint},
        {"MESH_metal_lod", lowerBody, paint},
        {"MESH_windows", Boxes({kCabin}), glass},
        {"MESH_plastic",
         Boxes({{{-0.92f, -0.2f, -2.3f}, {0.92f, 0.02f, -2.15f}}, {{-0.92f, -0.2f, 2.15f}, {0.92f, 0.02f, 2.3f}}}),
         plastic},
        {"MESH_lights",
         Boxes({{{-0.75f, 0.05f, -2.24f}, {-0.45f, 0.2f, -2.2f}}, {{0.45f, 0.05f, -2.24f}, {0.75f, 0.2f, -2.2f}}}),
         lamps},
        {"MESH_badging", Boxes({{{-0.2f, 0.08f, 2.2f}, {0.2f, 0.18f, 2.22f}}}), badges},
        {"MESH_lightfx", Boxes({{{-0.8f, 0.02f, -2.4f}, {0.8f, 0.22f, -2.36f}}}), {0x80FFFFE0u, kBlendAlpha, 0.0f}},
        {"brakelight", Boxes({{{-0.15f, -0.05f, -0.01f}, {0.15f, 0.05f, 0.01f}}}), {0xFFFF2020u, kBlendReplace, 0.0f}},
        {"headlight", Boxes({{{-0.15f, -0.05f, -0.01f}, {0.15f, 0.05f, 0.01f}}}), {0xFFFFFFF0u, kBlendReplace, 0.0f}},
        {"wheel", wheel, tyre},
        {"bonnet", Boxes({kBonnetBulge}), paint},
    };
    std::vector<Ref> children;
    for (const auto& m : meshes) {
        const Ref mesh = AddMesh(file, m.name, m.geometry, m.look, polygon);
        if (!mesh)
            return std::string();
        children.push_back(mesh);
    }
    // The light bar: one mesh, a submesh a half, each half's colour
    // animated by its own track.
    const float red[3] = {1.0f, 0.12f, 0.08f};
    const float blue[3] = {0.15f, 0.3f, 1.0f};
    const Ref redTrack = BarTrack(file, "bar_red", 0, red);
    const Ref blueTrack = BarTrack(file, "bar_blue", kBarCycleMilliseconds / 2, blue);
    Geometry bar;
    bar.Box(kBarLeft.first, kBarLeft.second);
    const size_t leftEnd = bar.indices.size();
    bar.Box(kBarRight.first, kBarRight.second);
    const Ref lightBar =
        redTrack && blueTrack
            ? AddMesh(file, "MESH_cop", bar, {0xFFFFFFFFu, kBlendReplace, 0.0f}, polygon,
                      {SubmeshPart{leftEnd, "_red", 0xFFFF1F14u, {redTrack}},
                       SubmeshPart{bar.indices.size(), "_blue", 0xFF264DFFu, {blueTrack}}})
            : 0;
    if (!lightBar)
        return std::string();
    children.push_back(lightBar);
    // The traffic cars' other bodies: a long roof over glass to the tail, a
    // tall van behind its cab, a pickup's cab and bed.
    const struct {
        const char* name;
        Geometry metal;
        Geometry glass;
    } bodies[] = {
        {"hatch", Boxes({kShell, kSills[0], kSills[1], kSills[2], kBonnetBulge, {{-0.77f, 0.65f, -0.35f}, {0.77f, 0.69f, 1.7f}}}),
         Boxes({{{-0.75f, 0.25f, -0.6f}, {0.75f, 0.65f, 1.95f}}})},
        {"van", Boxes({kShell, kSills[0], kSills[1], kSills[2], {{-0.88f, 0.25f, -0.5f}, {0.88f, 0.98f, 2.2f}}}),
         Boxes({{{-0.8f, 0.25f, -1.35f}, {0.8f, 0.9f, -0.5f}}})},
        {"pickup",
         Boxes({kShell, kSills[0], kSills[1], kSills[2], kBonnetBulge, {{-0.77f, 0.85f, -0.7f}, {0.77f, 0.9f, 0.25f}},
                {{-0.9f, 0.25f, 0.4f}, {-0.8f, 0.55f, 2.2f}}, {{0.8f, 0.25f, 0.4f}, {0.9f, 0.55f, 2.2f}},
                {{-0.8f, 0.25f, 2.1f}, {0.8f, 0.55f, 2.2f}}}),
         Boxes({{{-0.75f, 0.25f, -0.85f}, {0.75f, 0.85f, 0.35f}}})},
    };
    for (const auto& b : bodies) {
        const Ref metal = AddMesh(file, std::string(b.name) + "_metal", b.metal, paint, polygon);
        const Ref windows = AddMesh(file, std::string(b.name) + "_windows", b.glass, glass, polygon);
        if (!metal || !windows)
            return std::string();
        children.push_back(metal);
        children.push_back(windows);
    }
    // The traffic cars' paints: an appearance each, on a mesh of its own
    // that nothing draws.
    for (const SamplePaint& traffic : SampleTrafficPaints()) {
        MeshLook coat{traffic.argb, kBlendReplace, 0.0f};
        const Ref mesh = AddMesh(file, std::string("paint_") + traffic.name, Boxes({kBonnetBulge}), coat, polygon);
        if (!mesh)
            return std::string();
        children.push_back(mesh);
    }
    file.AddGroup({"box_car", {}, {}}, children);
    return file.Build();
}

std::string MakeSampleWheelTexture()
{
    M3GWriter file;
    if (!file.AddImage(kWheelTextureWidth, kWheelTextureHeight, WheelPixels(true), {}))
        return std::string();
    return file.Build();
}

std::string MakeSampleLockedTexture()
{
    return ImageFile(0xFF505058u, 0xFF202024u, 2);
}

void AddSampleBoxCarMeshes(PrefabActor& root, const BoxCarLook& look)
{
    for (PrefabActor& chassis : root.children) {
        if (chassis.name != L"Chassis")
            continue;
        for (PrefabActor& axle : chassis.children) {
            for (PrefabActor& locator : axle.children) {
                if (locator.children.empty())
                    continue;
                PrefabActor& pivot = locator.children.front();
                // One wheel mesh serves all four: the left pivots mirror it
                // so that its hub faces outward.
                if (EndsWith(pivot.name, L"_left") && !pivot.components.empty())
                    pivot.components.front() = LocalTransform(0, 0, 0, -1.0f);
                for (PrefabActor& mesh : pivot.children)
                    mesh.components.push_back(MeshComponent(L"wheel"));
            }
        }
        const std::wstring metal = look.body.empty() ? L"MESH_metal" : look.body + L"_metal";
        const std::wstring windows = look.body.empty() ? L"MESH_windows" : look.body + L"_windows";
        chassis.children.push_back(
            PrefabActor{L"MESH_metal", {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(metal, look.paint)}});
        chassis.children.push_back(
            PrefabActor{L"MESH_windows", {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(windows)}});
        for (const wchar_t* mesh : {L"MESH_plastic", L"MESH_lights", L"MESH_badging", L"MESH_lightfx"})
            chassis.children.push_back(PrefabActor{mesh, {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(mesh)}});
        if (look.lightBar) {
            // The bar's two halves flash by their appearances' colour
            // tracks, which the animation plays on a one-second loop.
            PrefabActor bar{L"mesh",
                            {LocalTransform(0, 0, 0, 1.0f), MeshComponent(L"MESH_cop", L"", {L"_red", L"_blue"})},
                            {}};
            chassis.children.push_back(
                PrefabActor{L"MESH_cop",
                            {LocalTransform(0, 0, 0, 1.0f),
                             PrefabRecord(L"AnimationComponent")
                                 .Object(L"AnimatedNode", PrefabRecord().Text(L"path", L"mesh"))
                                 .Text(L"LayerName", L"AnimationComponent")},
                            {bar}});
        }
        chassis.children.push_back(Lamp(L"Locator_brakelight_left", L"brakelight", -0.6f, 0.14f, 2.21f));
        chassis.children.push_back(Lamp(L"Locator_brakelight_right", L"brakelight", 0.6f, 0.14f, 2.21f));
        chassis.children.push_back(Lamp(L"Locator_headlight_left", L"headlight", -0.6f, 0.13f, -2.25f));
        chassis.children.push_back(Lamp(L"Locator_headlight_right", L"headlight", 0.6f, 0.13f, -2.25f));
    }
    root.children.push_back(PrefabActor{L"Bonnet", {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(L"bonnet", look.paint)}});
}

bool AddSampleCarModels(std::vector<SampleContentFile>& files)
{
    const std::string model = MakeSampleBoxCarModel();
    const std::string wheels = MakeSampleWheelTexture();
    const std::string locked = MakeSampleLockedTexture();
    if (model.empty() || wheels.empty() || locked.empty())
        return false;
    const std::string copCar = MakeSampleBoxCopCar();
    const std::string tutorialCopCar = MakeSampleTutorialCopCar();
    if (copCar.empty() || tutorialCopCar.empty())
        return false;
    files.push_back({kSampleBoxCarModelPath, model});
    files.push_back({kSampleBoxCopCarPath, copCar});
    files.push_back({kSampleTutorialCopCarPath, tutorialCopCar});
    files.push_back({kSampleWheelTexturePath, wheels});
    files.push_back({kSampleLockedTexturePath, locked});
    const std::string engine(kSampleEngineName);
    for (const Description& d : kDescriptions) {
        PrefabRecord car(L"CarDescriptionComponent");
        car.Text(L"Manufacturer", d.maker)
            .Text(L"Model", d.model)
            .Text(L"PrefabFilename", d.prefab)
            .Text(L"SoundBaseName", std::wstring(engine.begin(), engine.end()))
            .Float(L"Acceleration", d.acceleration)
            .Float(L"Handling", d.handling)
            .Float(L"Nitro", d.nitro)
            .Float(L"Speed", d.speed);
        if (d.topLevelColour) {
            car.Int(L"Red", d.red).Int(L"Green", d.green).Int(L"Blue", d.blue);
        } else {
            car.Object(L"DefaultCarColor", PrefabRecord().Int(L"Red", d.red).Int(L"Green", d.green).Int(L"Blue", d.blue));
        }
        const std::string bytes = WritePrefabFile(std::vector<PrefabRecord>{car});
        if (bytes.empty())
            return false;
        files.push_back({d.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
