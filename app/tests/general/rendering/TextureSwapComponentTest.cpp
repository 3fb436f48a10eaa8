/*
 * Checks that a TextureSwapComponent puts the image of its named file on the first submesh of its
 * actor's mesh, and leaves the mesh alone when there is no image or no mesh. The fixture mounts
 * files held in memory under "/t" and installs its own object cache as the loader's default. Tests
 * build an actor with Car and hand it to Enter, and adding the actor to the scene is what sets off
 * the swap, so file, cache and components have to be in place before that call. A derived fixture
 * draws two such actors on a GL target and compares pixels.
 */
#include "general/rendering/TextureSwapComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/GLRendererTarget.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using general::rendering::TextureSwapComponent;
using midp::ReferenceCountedPointer;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;

// kGroup and kImage are the record types given to M3GBuilder::Add, while kRGB is the format byte
// written inside the image record.
constexpr uint8_t kGroup = 9;
constexpr uint8_t kImage = 10;
constexpr uint8_t kRGB = 99;

// These are paths as seen through the mount: "/t/paint/red.m3g" reaches the file stored as
// "/paint/red.m3g". The missing file lies under the same mount but is not added, so the lookup
// fails at the file and not at the mount point.
const wchar_t* const kRedFile = L"/t/paint/red.m3g";
const wchar_t* const kGroupFile = L"/t/paint/group.m3g";
const wchar_t* const kMissingFile = L"/t/paint/missing.m3g";

// A file whose one root is a 1 x 1 RGB image of the colour.
std::string ImageFile(uint8_t r, uint8_t g, uint8_t b)
{
    M3GBuilder file;
    std::string texel;
    texel += static_cast<char>(r);
    texel += static_cast<char>(g);
    texel += static_cast<char>(b);
    // The fields have to come in the order of the file format: format, a mutable flag, width 1,
    // height 1, a palette length of 0, then the length of the pixel data. That length is 3 because
    // one RGB texel takes three bytes, and it must match what texel holds.
    file.Add(kImage, M3GRecord().Object3D().U8(kRGB).Bool(false).U32(1).U32(1).U32(0).U32(3).Bytes(texel));
    return file.Build();
}

// A file whose first root is an empty group, not an image.
std::string GroupFile()
{
    M3GBuilder file;
    // The closing 0 is the number of children, so the record ends there with no child references
    // after it.
    file.Add(kGroup, M3GRecord().Object3D().NoTransform().NodeFields().U32(0));
    return file.Build();
}

// The files under "/t/paint", read through an object cache installed as
// the application's, as the game runs.
class TextureSwapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Files->AddFile(L"/paint/red.m3g", ImageFile(255, 0, 0));
        m_Files->AddFile(L"/paint/group.m3g", GroupFile());
        // The file system is shared by the whole process, so mounts left from elsewhere are
        // dropped before this one is added.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
        // The loader is given the address of a fixture member, so TearDown has to take it back
        // before the fixture is destroyed.
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    // An appearance holding a texture of its own in unit 0 (and unit 1).
    ReferenceCountedPointer<m3g::Appearance> TexturedLook()
    {
        ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
        // Both units are filled so that a test can tell a real copy from a fresh appearance: after
        // a swap unit 0 differs while unit 1 must still hold this same texture.
        look->SetTexture(0, new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1)));
        look->SetTexture(1, new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1)));
        return look;
    }

    // A mesh of two submeshes with the given appearances (either may be null).
    static ReferenceCountedPointer<m3g::Mesh> TwoSubmeshes(m3g::Appearance* first, m3g::Appearance* second)
    {
        ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(2, 0));
        mesh->SetAppearance(0, first);
        mesh->SetAppearance(1, second);
        return mesh;
    }

    // An actor with a mesh component over the mesh (none when null) and a
    // texture-swap component naming the file.
    static boost::shared_ptr<cs::Actor> Car(const wchar_t* name, const ReferenceCountedPointer<m3g::Mesh>& mesh,
                                            const qx::String& textureFile)
    {
        boost::shared_ptr<cs::Actor> car(new cs::Actor(name));
        // With a null mesh the actor gets no mesh component at all, which is a different case from
        // a mesh component that holds no mesh.
        if (mesh)
            car->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
        TextureSwapComponent* swap = new TextureSwapComponent();
        swap->SetTextureFilename(textureFile);
        car->AddComponent(cs::component_ptr<cs::Component>(swap));
        return car;
    }

    // The tests look at the mesh straight after this call, without updating the scene, so the swap
    // must be finished when it returns.
    void Enter(const boost::shared_ptr<cs::Actor>& actor) { m_Scene->AddRootActor(actor); }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    // Members are destroyed in reverse order, so the fixture lets go of its scene before the cache
    // and the files.
    boost::shared_ptr<cs::Scene> m_Scene{new cs::Scene()};
};

TEST_F(TextureSwapTest, TheTypeIsNamedForSceneFilesAndMadeWithoutAFile)
{
    const cs::ComponentType* type = TextureSwapComponent::Type();
    EXPECT_EQ(type->GetName(), L"TextureSwapComponent");
    EXPECT_EQ(type->GetParent(), cs::Component::Type());
    // Asking again must give the same object, since types are compared by address here and in the
    // checks on GetParent and GetType.
    EXPECT_EQ(TextureSwapComponent::Type(), type);

    const cs::component_ptr<cs::Component> made = type->Create();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetType(), type);
    EXPECT_TRUE(static_cast<TextureSwapComponent*>(made.get())->GetTextureFilename().empty());
    // No actor has taken this component over, so the test has to free it by hand.
    delete made.get();  // never attached
}

TEST_F(TextureSwapTest, DeserializeReadsTheFileNameWithAnEmptyDefault)
{
    sb::Database database;
    cs::SceneDeserializer deserializer(boost::make_shared<sb::Database>(), m_Cache);
    struct Case {
        const char* what;
        const wchar_t* value;  // null: the key is left out
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"a file", L"/published/textures/police_livery.m3g", L"/published/textures/police_livery.m3g"},
        {"no key", nullptr, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a record of its own, so the key set in the first case cannot show up in
        // the one that leaves it out.
        sb::Object record = database.CreateObject();
        if (c.value)
            record.Set(L"TextureFilename", qx::String(c.value));
        const cs::component_ptr<cs::Component> made = TextureSwapComponent::Create();
        // Starting from a different name proves that a missing key overwrites the old value with
        // the empty default; without this the second case would pass even if Deserialize did
        // nothing.
        static_cast<TextureSwapComponent*>(made.get())->SetTextureFilename(L"stale");
        TextureSwapComponent::Deserialize(made, record, deserializer);
        EXPECT_EQ(static_cast<TextureSwapComponent*>(made.get())->GetTextureFilename(), c.expected);
        delete made.get();
    }
}

TEST_F(TextureSwapTest, TheImagePutsANewLinearTextureInUnitZeroOfACopiedAppearance)
{
    const ReferenceCountedPointer<m3g::Appearance> look = TexturedLook();
    const ReferenceCountedPointer<m3g::Appearance> other = TexturedLook();
    // Noted before the swap, so that later checks can show both that the copy has a new texture
    // and that the source appearance still has this one.
    m3g::Texture2D* const oldTexture = look->GetTexture(0);
    const ReferenceCountedPointer<m3g::Mesh> mesh = TwoSubmeshes(look.get(), other.get());
    Enter(Car(L"car", mesh, kRedFile));

    const qx::m3g::ObjectCache::ObjectList roots = m_Cache.GetObjects(kRedFile);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(m_Cache.GetFileCount(), 1u) << "read through the application's cache";
    // GetAppearance returns a more general type, and the cast gives null for anything that is not
    // an Appearance, which the assertion below then catches.
    const m3g::Appearance* swapped = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
    ASSERT_NE(swapped, nullptr);
    EXPECT_NE(swapped, look.get());
    const m3g::Texture2D* texture = swapped->GetTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture, oldTexture);
    // Compares addresses, not colours: a separate read of the file would give an equal image in
    // another object and fail here.
    EXPECT_EQ(texture->GetImage(), roots[0].get());
    EXPECT_EQ(texture->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    // Asked for linear levels too, which a single-level image such as this
    // one turns into its base level.
    EXPECT_EQ(texture->GetLevelFilter(), m3g::Texture2D::FILTER_BASE_LEVEL);
    // The rest of the copy is the appearance it replaced.
    EXPECT_EQ(swapped->GetTexture(1), look->GetTexture(1));
    // The source and the other submesh are untouched.
    EXPECT_EQ(look->GetTexture(0), oldTexture);
    EXPECT_EQ(mesh->GetAppearance(1), other.get());
}

// Every car loaded from one model shares the file's appearances: the swap
// on one must not repaint the others.
TEST_F(TextureSwapTest, AnotherMeshSharingTheAppearanceKeepsItsTexture)
{
    const ReferenceCountedPointer<m3g::Appearance> shared = TexturedLook();
    m3g::Texture2D* const oldTexture = shared->GetTexture(0);
    const ReferenceCountedPointer<m3g::Mesh> police = TwoSubmeshes(shared.get(), nullptr);
    const ReferenceCountedPointer<m3g::Mesh> racer = TwoSubmeshes(shared.get(), nullptr);
    Enter(Car(L"police", police, kRedFile));
    // The racer carries a swap component too, but with an empty file name, so its appearance must
    // stay the very object both meshes were given.
    Enter(Car(L"racer", racer, L""));

    EXPECT_EQ(racer->GetAppearance(0), shared.get());
    EXPECT_EQ(shared->GetTexture(0), oldTexture);
    const m3g::Appearance* swapped = dynamic_cast<const m3g::Appearance*>(police->GetAppearance(0));
    ASSERT_NE(swapped, nullptr);
    // If the swap had written into the shared appearance this pointer would be unchanged and the
    // racer would be repainted with it.
    EXPECT_NE(swapped, shared.get());
    ASSERT_NE(swapped->GetTexture(0), nullptr);
    EXPECT_NE(swapped->GetTexture(0)->GetImage(), nullptr);
}

TEST_F(TextureSwapTest, ASubmeshWithoutAppearanceGetsANewOneWithTheTexture)
{
    const ReferenceCountedPointer<m3g::Mesh> mesh = TwoSubmeshes(nullptr, nullptr);
    Enter(Car(L"car", mesh, kRedFile));

    const m3g::Appearance* made = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetTexture(0), nullptr);
    EXPECT_EQ(made->GetTexture(0)->GetImage(), m_Cache.GetObjects(kRedFile)[0].get());
    // There was no appearance to copy from, so only unit 0 is filled.
    EXPECT_EQ(made->GetTexture(1), nullptr);
    // Only submesh 0 is given an appearance; the second one stays null even though it had none
    // either.
    EXPECT_EQ(mesh->GetAppearance(1), nullptr);
}

// No file name, no file, or a file that holds no image: the mesh keeps the
// look it has (a texture without image would draw it untextured).
TEST_F(TextureSwapTest, WithoutAnImageTheMeshIsLeftAsItWas)
{
    struct Case {
        const char* what;
        const wchar_t* file;
    };
    // The three cases stop at different points: no file to ask for, a file that cannot be found,
    // and a file that exists but whose first root is a group.
    const Case cases[] = {
        {"empty file name", L""},
        {"missing file", kMissingFile},
        {"first object not an image", kGroupFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReferenceCountedPointer<m3g::Appearance> look = TexturedLook();
        m3g::Texture2D* const oldTexture = look->GetTexture(0);
        const ReferenceCountedPointer<m3g::Mesh> mesh = TwoSubmeshes(look.get(), nullptr);
        Enter(Car(L"car", mesh, c.file));
        // The same pointer means that the appearance was not even copied, and the texture check
        // after it rules out a change made in place.
        EXPECT_EQ(mesh->GetAppearance(0), look.get());
        EXPECT_EQ(look->GetTexture(0), oldTexture);
    }
}

TEST_F(TextureSwapTest, AnActorWithoutAMeshIsLeftAlone)
{
    // No mesh component at all, and a mesh component that holds no mesh.
    const boost::shared_ptr<cs::Actor> bare = Car(L"bare", ReferenceCountedPointer<m3g::Mesh>(), kRedFile);
    const boost::shared_ptr<cs::Actor> empty = Car(L"empty", ReferenceCountedPointer<m3g::Mesh>(), kRedFile);
    // Here the mesh component exists but holds no mesh, so finding the component is not enough for
    // the swap; its mesh has to be tested as well.
    empty->AddComponent(cs::m3g::MeshComponent::Create());
    Enter(bare);
    Enter(empty);
    EXPECT_EQ(bare->GetMeshComponent(), nullptr);
    ASSERT_NE(empty->GetMeshComponent(), nullptr);
    EXPECT_FALSE(empty->GetMeshComponent()->GetMesh());
    EXPECT_EQ(m_Cache.GetFileCount(), 0u) << "nothing to put the image on, so nothing is read";
}

// Without an application cache (a tool, say) the file is read on its own.
TEST_F(TextureSwapTest, WithoutTheApplicationsCacheTheFileIsReadDirectly)
{
    // Undoes what SetUp installed, and must come before Enter because the swap reads the file
    // during that call.
    m3g::Loader::SetDefaultObjectCache(nullptr);
    const ReferenceCountedPointer<m3g::Mesh> mesh = TwoSubmeshes(nullptr, nullptr);
    Enter(Car(L"car", mesh, kRedFile));
    const m3g::Appearance* made = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetTexture(0), nullptr);
    // The image did not come from m_Cache, so there is no cached object to compare it with and
    // only its type is checked.
    EXPECT_NE(dynamic_cast<const m3g::Image2D*>(made->GetTexture(0)->GetImage()), nullptr);
    EXPECT_EQ(m_Cache.GetFileCount(), 0u);
}

// A prefab names the component and its file; the car loader's mesh then
// shows the file's image once the car enters the scene.
TEST_F(TextureSwapTest, APrefabCarriesTheFileNameIntoTheSwap)
{
    // The prefab names the component by its type name, so the type is registered before the prefab
    // is read.
    cs::ComponentType::RegisterComponentType(TextureSwapComponent::Type());
    support::ComponentRecord swap;
    swap.type = "TextureSwapComponent";
    swap.strings = {{"TextureFilename", "/t/paint/red.m3g"}};
    support::PrefabRecord prefab;
    prefab.name = "car";
    prefab.data.name = "car";
    prefab.data.components = {swap};
    // The file is added after SetUp mounted the file system, and is still reached through the
    // mount as "/t/car.prefabs.sb".
    m_Files->AddFile(L"/car.prefabs.sb", support::SceneFileBuilder::Prefabs({prefab}));

    const boost::shared_ptr<cs::Actor> car =
        cs::SceneDeserializer::DeserializePrefab(L"/t/car.prefabs.sb", L"car", m_Cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(car);
    const cs::component_ptr<TextureSwapComponent> component = car->FindComponent<TextureSwapComponent>();
    ASSERT_TRUE(component);
    EXPECT_EQ(component->GetTextureFilename(), kRedFile);

    const ReferenceCountedPointer<m3g::Mesh> mesh = TwoSubmeshes(nullptr, nullptr);
    // The prefab brings only the swap component, so the mesh is added afterwards. This is the
    // reverse of the order in Car, and the swap has to work either way as long as both are there
    // before Enter.
    car->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
    Enter(car);
    const m3g::Appearance* made = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetTexture(0), nullptr);
    EXPECT_EQ(made->GetTexture(0)->GetImage(), m_Cache.GetObjects(kRedFile)[0].get());
}

// On the device: two quads share a green-textured appearance; the left car
// swaps to the file's image, the right one does not.
class TextureSwapPixels : public TextureSwapTest {
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        // The base set-up comes first, since the cars drawn later need its files and cache.
        TextureSwapTest::SetUp();
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        // An identity camera: positions are clip coordinates.
        m_Target->GetRenderer()->SetCamera(nullptr, nullptr);
        // Black is neither the red of the file nor the green of the shared texture, so a quad that
        // was not drawn cannot pass for either look.
        ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
        black->SetColor(static_cast<int>(0xFF000000u));
        m_Target->GetRenderer()->Clear(black.get());

        const unsigned char green[] = {0, 255, 0, 255};
        m3g::Image2D* image = new m3g::Image2D(m3g::Image2D::RGBA, 1, 1);
        image->Commit(green, false);
        m_Shared = new m3g::Appearance();
        m_Shared->SetTexture(0, new m3g::Texture2D(image));
    }
    void TearDown() override
    {
        // Taken down in the reverse of the set-up: the scene with its cars, then the render
        // target, then the cache and files of the base fixture.
        m_Scene.reset();
        m_Target.reset();
        TextureSwapTest::TearDown();
    }

    // Two triangles over [x0, x1] x [-1, 1] with texture coordinates.
    ReferenceCountedPointer<m3g::Mesh> Quad(float x0, float x1)
    {
        // Six corners, three for each triangle, with the two on the diagonal written twice; the
        // texture coordinates below follow the same order. Quad(-1, 0) covers the left half of
        // clip space, which is pixel columns 0 to 15 of the 32.
        const float p[] = {x0, -1, 0, x1, -1, 0, x1, 1, 0, x0, -1, 0, x1, 1, 0, x0, 1, 0};
        const float uv[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        m3g::VertexArray* positions = new m3g::VertexArray(6, 3, m3g::VertexArray::kFloat);
        positions->Set(0, 6, p);
        m3g::VertexArray* coords = new m3g::VertexArray(6, 2, m3g::VertexArray::kFloat);
        coords->Set(0, 6, uv);
        m3g::VertexBuffer* vertices = new m3g::VertexBuffer();
        vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
        vertices->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
        // Every quad is given the same m_Shared appearance, so a swap that changed it in place
        // would recolour both cars.
        return ReferenceCountedPointer<m3g::Mesh>(
            new m3g::Mesh(vertices, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, 0), m_Shared.get()));
    }

    // Both cars enter the scene before the single render, so the picture shows the state after the
    // left car's swap.
    void DrawCars(const qx::String& leftFile)
    {
        Enter(Car(L"left", Quad(-1, 0), leftFile));
        Enter(Car(L"right", Quad(0, 1), L""));
        cs::m3g::Render(*m_Target->GetRenderer(), m_Scene);
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
    ReferenceCountedPointer<m3g::Appearance> m_Shared;
};

TEST_F(TextureSwapPixels, OnlyTheSwappedCarShowsTheNewImage)
{
    DrawCars(kRedFile);
    // Column 8 is the middle of the left quad and column 24 the middle of the right one, both well
    // away from the shared edge at 16. The values are packed as RGBA, so 0xFF0000FF is opaque red.
    support::ExpectPixels(*m_Target, {
                                         {"left car, swapped", 8, 16, 0xFF0000FFu},
                                         {"right car, shared look", 24, 16, 0x00FF00FFu},
                                     });
}

TEST_F(TextureSwapPixels, AFileWithoutImageKeepsTheOldTextureOnScreen)
{
    DrawCars(kGroupFile);
    // Green on the left shows that the old texture is still in use: black would mean no quad was
    // drawn, and another colour that the texture had been lost or replaced.
    support::ExpectPixels(*m_Target, {
                                         {"left car, kept", 8, 16, 0x00FF00FFu},
                                         {"right car", 24, 16, 0x00FF00FFu},
                                     });
}

}  // namespace
