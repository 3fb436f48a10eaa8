/*
 * Builds in memory the files that car effect tests load, namely a one-triangle model, its clip
 * table and scenes, and runs the fixture that reads them. SetUp mounts a memory file system as the
 * root, and AddEffectModel and the scene loaders put their files into it. LoadScene and
 * LoadNitroCar differ in how they make the scene's bytes, and both end in LoadSceneFile. The
 * mounts, the loader's default cache and the model caches are global state, so TearDown resets
 * them.
 */
#include "CarEffectFiles.h"

#include <boost/make_shared.hpp>

#include "general/animation/AnimData3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Transform.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/M3GBuilder.h"
#include "support/OldFormatTree.h"
#include "support/SbObjectBuilder.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/rendering/AnimatedMeshComponent.h"

namespace cartest {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using qx::testsupport::OldFormatTree;

namespace {

// Object types of the file format.
enum Type : uint8_t {
    kAppearance = 3,
    kGroup = 9,
    kStrips = 11,
    kMesh = 14,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kSubmesh = 100,
};

}  // namespace

std::vector<EffectClip> StandardEffectClips()
{
    // The clips share one timeline of 30 frames, each starting where the one before ends and
    // firing its trigger on its end frame. At the table's 25 frames per second a clip of 10 frames
    // lasts 0.4 s. None is marked as looping.
    return {{"ACTIVATE", 0, 10, false, {{"EndActivate", 10}}},
            {"ACTIVE", 10, 20, false, {{"EndLoop", 20}}},
            {"DEACTIVATE", 20, 30, false, {{"EndDeactivate", 30}}}};
}

std::string Ascii(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

support::ActorRecord FlameActor(const std::string& name, bool clips)
{
    support::ComponentRecord mesh;
    mesh.type = "AnimatedMeshComponent";
    mesh.strings = {{"MeshFile", "/published/models/cars/fx_nitro_flame.m3g"}};
    // The same name as the model with .bin in place of .m3g, which is how AddEffectModel names the
    // clip table.
    if (clips)
        mesh.strings.push_back({"AnimationFile", "/published/models/cars/fx_nitro_flame.bin"});
    return {name, "", {mesh}, {}};
}

std::unique_ptr<support::GLRendererTarget> IdentityCameraTarget()
{
    std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(64, 64);
    // Create can give null, which is passed on, so the caller has to check before drawing.
    if (target)
        target->GetRenderer()->SetCamera(nullptr, nullptr);
    return target;
}

void DrawWorld(support::GLRendererTarget& target, m3g::World* world)
{
    midp::ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
    // Opaque black, as the top byte is alpha. The cast is needed because the value does not fit a
    // signed int.
    black->SetColor(static_cast<int>(0xFF000000u));
    target.GetRenderer()->Clear(black.get());
    qx::componentsold::m3g::Render(*target.GetRenderer(), world, boost::shared_ptr<qx::componentsold::Scene>());
}

Vectormath::Aos::Vector3 NodeTranslation(const m3g::Node& node)
{
    m3g::Transform transform;
    node.GetCompositeTransform(&transform);
    float x = 0, y = 0, z = 0;
    transform.GetTranslate(&x, &y, &z);
    return Vectormath::Aos::Vector3(x, y, z);
}

std::string EffectModelFile()
{
    // Objects are added from the leaves up, since a reference is the index that Add returned for
    // an earlier object. The chain runs from positions and strip through submesh and mesh to the
    // group.
    M3GBuilder file;
    file.AddHeader();
    M3GRecord positions;
    // Four-byte components, three per vertex, for three vertices: the loop must therefore write 3
    // x 3 = 9 floats.
    positions.Object3D().U8(4).U8(3).U8(0).U16(3);
    for (float v : {-1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        positions.F32(v);
    const uint32_t array = file.Add(kVertexArray, positions);
    M3GRecord buffer;
    // Default colour white, the positions, no bias, scale 1, no normals,
    // no colours, no texture coordinates.
    buffer.Object3D().U8(255).U8(255).U8(255).U8(255).Ref(array).F32(0).F32(0).F32(0).F32(1).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, buffer);
    M3GRecord strip;
    // Three indices, one for each vertex, then one strip with a length of 3, which makes a single
    // triangle. The counts have to agree with the values after them.
    strip.Object3D().U8(130).U32(3).U16(0).U16(1).U16(2).U32(1).I32(3);
    const uint32_t indices = file.Add(kStrips, strip);
    const uint32_t appearance =
        file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(0).Ref(0).Ref(0).Ref(0).U32(0));
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(indices).Ref(appearance));
    M3GRecord mesh;
    mesh.Object3D(0, {}, {M3GRecord::Name("fx_mesh")}).NoTransform().NodeFields().Ref(vertices).U32(1).Ref(submesh);
    const uint32_t meshIndex = file.Add(kMesh, mesh);
    M3GRecord group;
    group.Object3D(0, {}, {M3GRecord::Name("fx")}).NoTransform().NodeFields().U32(1).Ref(meshIndex);
    // No other object refers to the group, so its index is not kept; it is the top of the model.
    file.Add(kGroup, group);
    return file.Build();
}

std::string EffectClipTable(const std::vector<EffectClip>& clips)
{
    std::vector<OldFormatTree> channels;
    for (const EffectClip& clip : clips) {
        OldFormatTree channel("channel");
        channel.Text("id", clip.id)
            .U16("startframe", clip.startFrame)
            .U16("endframe", clip.endFrame)
            .Bool("loop", clip.loop)
            .U16("blendTime", 0)
            .Bool("blendSnap", true);
        std::vector<OldFormatTree> triggers;
        for (const auto& trigger : clip.triggers)
            triggers.push_back(OldFormatTree("trigger").Text("id", trigger.first).U16("atframe", trigger.second));
        if (!triggers.empty())
            channel.Children("Children", triggers);
        channels.push_back(channel);
    }
    OldFormatTree model =
        OldFormatTree("model").F32("fps", 25.0f).Bool("blended", false).Children("Children", channels);
    const std::vector<uint8_t> bytes = OldFormatTree("root").Children("Children", {model}).BuildFile();
    // Built from a range, so zero bytes inside the table do not end the string early.
    return std::string(bytes.begin(), bytes.end());
}

void CarEffectTest::SetUp()
{
    m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
    qx::VFS::GetVFS()->Clear();
    qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    m3g::Loader::SetDefaultObjectCache(&m_Cache);
    m_Host = boost::make_shared<tracktest::SimulationHostDouble>();
    m_Host->tier = 0;
    m_Host->effectStage = &m_Stage;
}

void CarEffectTest::TearDown()
{
    // The scenes and the deserializer go first, while the host, the stage and the cache still
    // exist; only then are the pointers to those taken back.
    m_Scene.reset();
    m_Deserializer.reset();
    m_HostedScene.reset();
    m_Host->effectStage = nullptr;
    m3g::Loader::SetDefaultObjectCache(nullptr);
    // These caches outlive the test, and another test may use the same path with other clips, so a
    // kept entry could bring this test's model into it.
    AnimData3D::ClearCache();
    Model::s_CachedModels.clear();
    qx::VFS::GetVFS()->Clear();
}

void CarEffectTest::PutInHostedScene(const boost::shared_ptr<qx::componentsold::Actor>& actor)
{
    if (!m_HostedScene) {
        m_HostedScene = boost::make_shared<qx::componentsold::Scene>();
        // Only the first call makes the scene; later actors join the same one. The context is set
        // before the first actor is added, so the host is in place by then.
        m_HostedScene->SetContext(m_Host);
    }
    m_HostedScene->AddRootActor(actor);
}

void CarEffectTest::AddEffectModel(const qx::String& path, const std::vector<EffectClip>& clips)
{
    m_Files->AddFile(path, EffectModelFile());
    // The path must end in an extension of four characters, dot included: fx.m3g becomes fx.bin.
    const qx::String clipPath = path.substr(0, path.size() - 4) + L".bin";
    m_Files->AddFile(clipPath, EffectClipTable(clips));
}

}  // namespace cartest

namespace cartest {

bool CarEffectTest::LoadScene(std::initializer_list<const qx::componentsold::ComponentType*> types,
                              const std::vector<support::ActorRecord>& actors)
{
    return LoadSceneFile(types, support::SceneFileBuilder::Scene(actors));
}

bool CarEffectTest::LoadNitroCar(const std::vector<std::string>& paths,
                                 const std::vector<support::ActorRecord>& children)
{
    // Laid out as SceneFileBuilder lays a scene, with the array of
    // reference records its component records do not make.
    support::SbObjectBuilder db;
    const int asset = db.Record("Asset");
    db.Ref(support::SbObjectBuilder::kRoot, "asset", asset);
    const int data = db.Bag();
    db.Ref(asset, "data", data);
    const int car = db.Record("Actor");
    db.String(car, "name", "car");
    std::vector<int> records;
    for (const support::ActorRecord& child : children)
        records.push_back(support::SceneFileBuilder::WriteActor(db, child));
    db.Ref(car, "children", db.Array(records));
    std::vector<int> entries;
    for (const std::string& path : paths) {
        // One bag per path, in the order given, so a path listed twice makes two entries.
        entries.push_back(db.Bag());
        db.String(entries.back(), "path", path);
    }
    const int nitro = db.Record("NitroComponent");
    db.Ref(nitro, "NitroMeshArray", db.Array(entries));
    db.Ref(car, "components", db.Array({nitro}));
    db.Ref(data, "actors", db.Array({car}));
    return LoadSceneFile({zarn::car::NitroComponent::Type(), zarn::rendering::AnimatedMeshComponent::Type(),
                          qx::componentsold::transforms::TransformComponent::Type()},
                         db.BuildString());
}

bool CarEffectTest::LoadSceneFile(std::initializer_list<const qx::componentsold::ComponentType*> types,
                                  const std::string& bytes)
{
    for (const qx::componentsold::ComponentType* type : types)
        qx::componentsold::ComponentType::RegisterComponentType(type);
    m_Files->AddFile(L"/tracks/test.scene.sb", bytes);
    m_Deserializer.reset(qx::componentsold::SceneDeserializer::NewInstance(L"/tracks/test.scene.sb", m_Cache));
    // When the file cannot be opened, m_Scene is left as it was, so callers must go by the result.
    if (!m_Deserializer)
        return false;
    // Set before Deserialize, so the host is already in place while the components are read.
    m_Deserializer->GetScene()->SetContext(m_Host);
    m_Scene = m_Deserializer->Deserialize();
    return m_Scene != nullptr;
}

}  // namespace cartest
