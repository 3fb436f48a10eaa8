/*
 * Makes the files of the car's visual effects and fits a car's actor tree with the nodes that use
 * them. Each effect model is one coloured quad with a clip table beside it, and the wheel smoke is
 * a small prefab around a particle effect. The two public functions do not call each other: they
 * meet through file paths and actor names, which have to match exactly. The tree must already hold
 * its wheels and meshes when the effects are added, since the code looks for them by name.
 */
#include "SampleCarEffects.h"

#include <cstdint>

#include "ClipTable.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "OldFormatFile.h"
#include "PrefabFile.h"

namespace samplecontent {

namespace {

// The flames sit at the box's rear face, the smoke a little above the
// road under each wheel (radius 0.33).
constexpr float kFlameX = 0.45f;
constexpr float kFlameY = 0.05f;
// The collision box ends at z 2.2, with the rear at positive z, so the flames stand 0.05 behind
// it.
constexpr float kFlameZ = 2.25f;
// Measured from the wheel's locator: a wheel of radius 0.33 centred there reaches down to -0.33,
// so the smoke starts 0.03 above its lowest point.
constexpr float kSmokeDrop = -0.3f;

const char kModelsFolder[] = "published/models/cars/";
const wchar_t kFountainEffect[] = L"/published/particles/fountain.bin";

using Object = M3GWriter::Object;
using Ref = M3GWriter::Ref;
using F = OldFormatFile;

// Half sizes, because the quad is laid out around the origin: 0.06 makes a flame 0.12 wide. The
// colour has its alpha in the top byte.
struct EffectModel {
    const char* name;
    float halfWidth;
    float halfHeight;
    uint32_t argb;
    bool flare;  // one clip only
};

// The name serves as the file name of both the model and its clip table and as the stem of the
// object names inside the model. Flame refers to the first entry by its full path.
const EffectModel kEffectModels[] = {
    {"fx_nitro_flame", 0.06f, 0.06f, 0xFF3070FFu, false},
    {"fx_nitro_bonnet_bumper", 0.4f, 0.1f, 0xFF3070FFu, false},
    {"fx_gearchange_flare", 0.1f, 0.1f, 0xFFFF9020u, true},
    {"fx_overdrive", 1.0f, 0.6f, 0xFF9040FFu, false},
    {"fx_overdrive_lights", 0.12f, 0.12f, 0xFFFF2020u, false},
    {"fx_overdrive_bonnet_bumper", 0.5f, 0.12f, 0xFF9040FFu, false},
    {"fx_radarjam", 1.5f, 1.5f, 0xFF30FF90u, false},
};

struct Quad {
    std::string group;
    std::string mesh;
    std::string appearance;
    float halfWidth;
    float halfHeight;
};

// One quad centred on the model's origin.
std::string QuadModel(const Quad& quad, uint32_t argb, int32_t blending, uint8_t culling)
{
    M3GWriter file;
    const float w = quad.halfWidth;
    const float h = quad.halfHeight;
    // One strip: lower left, lower right, upper left, upper right.
    const Ref positions = file.AddVertexArray({}, 3, {-w, -h, 0, w, -h, 0, -w, h, 0, w, h, 0});
    const Ref vertices = file.AddVertexBuffer({}, positions, 0xFFFFFFFFu);
    const Ref strip = file.AddTriangleStrips({}, 0, {4});
    // Seen through, so it writes no depth.
    const Ref compositing = file.AddCompositingMode({}, true, false, blending);
    const Ref polygon = file.AddPolygonMode({}, culling, kWindingCCW);
    const Ref look = file.AddAppearance(Object{quad.appearance, {}, {}}, compositing, polygon, argb);
    const Ref submesh = file.AddSubmesh({}, strip, look);
    // Stops at a refused part, so that no mesh is built on a zero ref; the empty string makes
    // MakeSampleCarEffects give up as a whole.
    if (!positions || !vertices || !strip || !look || !submesh)
        return std::string();
    const Ref mesh = file.AddMesh(Object{quad.mesh, {}, {}}, vertices, {submesh});
    file.AddGroup(Object{quad.group, {}, {}}, {mesh});
    return file.Build();
}

// The clips lie end to end on one timeline: frames 0 to 10 start the effect, 10 to 30 repeat while
// it lasts and 30 to 40 end it. A flare has a single run of 8 frames and nothing to hold or end.
// The quads carry no animation tracks, so the clips mark out time without moving anything.
std::string EffectClips(bool flare)
{
    OldFormatFile file;
    std::vector<uint32_t> clips;
    if (flare) {
        clips.push_back(AddClip(file, "ACTIVATE", 0, 8, false, "EndActivate"));
    } else {
        clips.push_back(AddClip(file, "ACTIVATE", 0, 10, false, "EndActivate"));
        clips.push_back(AddClip(file, "ACTIVE", 10, 30, true, "EndLoop"));
        clips.push_back(AddClip(file, "DEACTIVATE", 30, 40, false, "EndDeactivate"));
    }
    const uint32_t model = file.Add(
        "model", {{"fps", F::F32(kFramesPerSecond)}, {"blended", F::Bool(false)}, {"Children", F::Records(clips)}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({model})}}));
    return file.Build();
}

std::string WheelSmoke(float scale)
{
    const PrefabRecord effect = PrefabRecord(L"ParticleInstanceComponent")
                                    .Text(L"Filename", kFountainEffect)
                                    .Float(L"Scale", scale)
                                    .Int(L"SetOwnerToWorldspace", 1);
    // The particle effect sits on a child actor; the root itself gets just a transform.
    PrefabActor root{L"root", {TransformRecord(0.0f, 0.0f, 0.0f)}, {}};
    root.children.push_back(PrefabActor{L"smoke", {TransformRecord(0.0f, 0.0f, 0.0f), effect}, {}});
    return WritePrefabFile(root);
}

PrefabActor Flame(const std::wstring& side, float x)
{
    const PrefabRecord mesh = PrefabRecord(L"AnimatedMeshComponent")
                                  .Text(L"MeshFile", L"/published/models/cars/fx_nitro_flame.m3g")
                                  .Text(L"AnimationFile", L"/published/models/cars/fx_nitro_flame.bin");
    // The side completes the actor's name, as in "Nitro_flame_l", by which the NitroComponent's
    // list finds it; the two spellings must change together.
    return PrefabActor{L"Nitro_flame_" + side, {TransformRecord(x, kFlameY, kFlameZ), mesh}, {}};
}

bool IsWheel(const PrefabActor& actor)
{
    static const std::wstring kWheelPrefix = L"Locator_suspension_";
    // Compares at most the prefix's length, so a shorter name such as "Chassis" simply fails to
    // match, while "Locator_suspension_front_left" passes.
    return actor.name.compare(0, kWheelPrefix.size(), kWheelPrefix) == 0;
}

void AddWheelSmoke(PrefabActor& actor)
{
    // The children are visited before the new one is appended: appending can move the vector's
    // elements, which must not happen while the loop runs over them.
    for (PrefabActor& child : actor.children)
        AddWheelSmoke(child);
    if (IsWheel(actor))
        actor.children.push_back(PrefabActor{L"wheelsmoke", {TransformRecord(0.0f, kSmokeDrop, 0.0f)}, {}});
}

}  // namespace

// All or nothing: seven models with their clip tables and two smoke prefabs make 16 files, and a
// model or prefab that comes out empty makes the whole result empty.
std::vector<SampleContentFile> MakeSampleCarEffects()
{
    std::vector<SampleContentFile> files;
    for (const EffectModel& model : kEffectModels) {
        const std::string path = std::string(kModelsFolder) + model.name;
        const std::string name(model.name);
        const Quad quad{name, name + "_mesh", name + "_look", model.halfWidth, model.halfHeight};
        // Additive blending lets the quad brighten what is behind it, and without culling it shows
        // from both sides.
        const std::string bytes = QuadModel(quad, model.argb, kBlendAlphaAdd, kCullNone);
        if (bytes.empty())
            return {};
        files.push_back({path + ".m3g", bytes});
        files.push_back({path + ".bin", EffectClips(model.flare)});
    }
    // The same effect twice, the enemies' at three quarters of the size.
    const std::string local = WheelSmoke(1.0f);
    const std::string enemy = WheelSmoke(0.75f);
    if (local.empty() || enemy.empty())
        return {};
    files.push_back({"published/cars/effects/local_wheel_smoke.prefabs.sb", local});
    files.push_back({"published/cars/effects/enemy_wheel_smoke.prefabs.sb", enemy});
    return files;
}

// Call it once for a tree, after the axles and meshes are in place: a second call would add the
// flames and smoke nodes again, and wheels or a bonnet added later would get nothing.
void AddSampleBoxCarEffects(PrefabActor& root)
{
    root.components.push_back(PrefabRecord(L"NitroComponent")
                                   .List(L"NitroMeshArray", {PrefabRecord().Text(L"path", L"Nitro_flame_l"),
                                                             PrefabRecord().Text(L"path", L"Nitro_flame_r")}));
    root.children.push_back(Flame(L"l", -kFlameX));
    root.children.push_back(Flame(L"r", kFlameX));

    // The car's "Bonnet" group, when its meshes gave it one: the group gets
    // a node for the bonnet view to show and hide, its mesh the rocking.
    for (PrefabActor& group : root.children) {
        // Looks at the root's direct children alone; a "Bonnet" deeper in the tree is not found.
        if (group.name != L"Bonnet")
            continue;
        group.components.push_back(PrefabRecord(L"NodeComponent"));
        for (PrefabActor& mesh : group.children)
            mesh.components.push_back(PrefabRecord(L"CarBonnetComponent"));
    }
    // Walks the whole tree from the root, as the wheels lie below the chassis and its axles.
    AddWheelSmoke(root);
}

}  // namespace samplecontent
