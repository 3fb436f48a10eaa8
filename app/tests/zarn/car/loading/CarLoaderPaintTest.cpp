/*
 * Checks how CarLoader changes the look of a car: its paint, the locked texture, the environment
 * map and the nitro effect. The cars are built by hand, with strip meshes placed under the node
 * paths that the loader searches, and after a call the tests read the result back from meshes,
 * appearances and components. The tier override and the mounted file systems are shared by the
 * whole process, so the fixtures that change them put them back in TearDown. Some tests call SetUp
 * again inside a loop, because one case would otherwise see the colours or hidden meshes left by
 * the one before.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "CarMeshBuilder.h"
#include "general/rendering/TextureSwapComponent.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastCarComponent.h"

namespace {

namespace cs = qx::componentsold;
using cartest::CarActorPtr;
using cartest::MeshBuilder;
using cartest::MeshPtr;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using zarn::car::CarLoader;

// Turns the four channels into text in the order red, green, blue, alpha, so that a failed
// comparison shows readable numbers. The unsigned chars are promoted to int by to_string and print
// as numbers, not characters. Two names are equal exactly when all four channels are.
std::string ColourName(const qx::Color& c)
{
    unsigned char a, r, g, b;
    c.GetARGB(a, r, g, b);
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " + std::to_string(a) + ")";
}

// ---- ScaleCarColour ---------------------------------------------------------

TEST(CarLoaderScaleCarColourTest, PaintPassesThroughWholePercentStepsWithAMinimumBrightness)
{
    // The table follows a colour through whole percent steps of brightness. For 200, 100, 50 the
    // brightest channel is 78.4 percent of 255; cut to 78 percent it gives 198.9, stored as 198,
    // and the other channels keep their proportion at 99 and 49. Black is lifted to 10 percent,
    // 25.5, stored as 25. Very dark colours also lose saturation: 20, 10, 0 has no blue, yet comes
    // out as 25, 16, 7.
    struct Case {
        qx::Color in;
        qx::Color out;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, {25, 25, 25, 255}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{255, 0, 0, 255}, {255, 0, 0, 255}},
        {{200, 100, 50, 255}, {198, 99, 49, 255}},
        {{128, 128, 128, 255}, {127, 127, 127, 255}},
        {{20, 10, 0, 255}, {25, 16, 7, 255}},
        {{1, 2, 3, 255}, {23, 24, 25, 255}},
        // Each sector of the hue circle, and the alpha dropped.
        {{0, 255, 0, 0}, {0, 255, 0, 255}},
        {{0, 0, 255, 17}, {0, 0, 255, 255}},
        {{255, 255, 0, 128}, {255, 255, 0, 255}},
        {{0, 255, 255, 255}, {0, 255, 255, 255}},
        {{255, 0, 255, 255}, {255, 0, 255, 255}},
        {{100, 200, 50, 255}, {99, 198, 49, 255}},
        {{50, 100, 200, 255}, {49, 99, 198, 255}},
        {{200, 50, 100, 255}, {198, 49, 99, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourName(c.out), ColourName(CarLoader::ScaleCarColour(c.in))) << "from " << ColourName(c.in);
}

// ---- ColourMesh and ApplyColor ---------------------------------------------------

std::vector<signed char> Repeated(const qx::Color& c, int count)
{
    // Builds the expected vertex colour array: the bytes red, green, blue, alpha, repeated once
    // per vertex. GetARGB hands out alpha first, so the order changes here. The elements are
    // signed, so a channel of 200 is stored as -56; the bit pattern is what has to match.
    unsigned char a, r, g, b;
    c.GetARGB(a, r, g, b);
    std::vector<signed char> out;
    for (int i = 0; i < count; ++i) {
        out.insert(out.end(), {static_cast<signed char>(r), static_cast<signed char>(g), static_cast<signed char>(b),
                               static_cast<signed char>(a)});
    }
    return out;
}

TEST(CarLoaderColourMeshTest, EveryVertexGetsTheColourBytesInOrder)
{
    // The mesh starts with a vertex colour array of its own, so this covers overwriting existing
    // colours. The fixture below covers meshes that have none.
    const MeshPtr mesh = MeshBuilder::Strip(5).WithColour(1, 1, 1, 1).Build();
    const qx::Color colour(200, 10, 128, 255);
    CarLoader::ColourMesh(mesh.get(), colour);
    const m3g::VertexArray* colours = mesh->GetVertexBuffer()->GetColors();
    ASSERT_NE(nullptr, colours);
    EXPECT_EQ(4, colours->GetComponentCount());
    EXPECT_EQ(Repeated(colour, 5), cartest::BytesOf(colours));
    // A null mesh must be accepted. Nothing is asserted afterwards: the test passes if the call
    // returns.
    CarLoader::ColourMesh(nullptr, colour);
}

// A car with a body and glass in place and a RaycastCarComponent on its root, which is where
// ApplyColor records the paint. The bonnet is built but not attached, so a test decides whether
// the car has one.
class CarLoaderApplyColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = cartest::TransformedActor(L"root");
        root->AddComponent(zarn::car::RaycastCarComponent::Create());
        body = MeshBuilder::Strip(4).Build();
        bonnet = MeshBuilder::Strip(3).Build();
        glass = MeshBuilder::Strip(3).Build();
        cartest::PlaceMesh(root, L"Chassis/MESH_metal/mesh", body);
        cartest::PlaceMesh(root, L"Chassis/MESH_windows/mesh", glass);
    }
    // The override is set on the class, not on an object, so a tier forced by one test would still
    // hold in the next one without this call.
    void TearDown() override { CarLoader::OverrideTier(-1); }

    // Reads the paint recorded on the car component, which is separate from the colour written to
    // the meshes. ApplyColor has to update both, and the tests compare them independently.
    qx::Color Paint() const
    {
        const auto car = cs::component_ptr_cast<zarn::car::RaycastCarComponent>(
            root->GetComponent(zarn::car::RaycastCarComponent::Type()));
        return car->GetPaintColor();
    }

    CarActorPtr root;
    MeshPtr body;
    MeshPtr bonnet;
    MeshPtr glass;
};

// The paint goes into the mesh colour when the flag is set and the tier is above 0; otherwise it
// is written to each vertex. Either way the car component receives the same scaled paint.
TEST_F(CarLoaderApplyColorTest, RaceCarsAboveTierZeroUseTheMeshColourAndTheRestVertexColours)
{
    struct Case {
        const char* name;
        int tier;
        bool tierFlag;
        bool meshColour;
    };
    const Case cases[] = {
        {"race car, tier 0", 0, true, false}, {"race car, tier 1", 1, true, true},
        {"race car, tier 3", 3, true, true},  {"menu car, tier 3", 3, false, false},
        {"menu car, tier 0", 0, false, false},
    };
    // The alpha of 9 shows that the input alpha is dropped: the expected paint below has 255.
    const qx::Color colour(200, 100, 50, 9);
    const qx::Color paint(198, 99, 49, 255);
    for (const Case& c : cases) {
        // Fresh meshes are needed for each case. The tier 0 case gives the meshes vertex colours,
        // and the tier 1 case right after it expects none. As SetUp also makes a new root, the
        // bonnet has to be attached again.
        SetUp();
        cartest::PlaceMesh(root, L"Bonnet/mesh", bonnet);
        CarLoader::OverrideTier(c.tier);
        CarLoader::ApplyColor(root, colour, c.tierFlag);
        EXPECT_EQ(ColourName(paint), ColourName(Paint())) << c.name;
        for (const MeshPtr& mesh : {body, bonnet}) {
            const m3g::VertexArray* colours = mesh->GetVertexBuffer()->GetColors();
            if (c.meshColour) {
                // GetColor is compared as a signed int, hence the cast. The paint 198, 99, 49 with
                // full alpha is 0xFFC66331, which is negative when read as an int.
                EXPECT_EQ(static_cast<int>(paint.GetARGB()), mesh->GetColor()) << c.name;
                EXPECT_EQ(nullptr, colours) << c.name << ": vertex colours stay as loaded";
            } else {
                // Stops the test here if the array is absent, since the next check reads its
                // bytes.
                ASSERT_NE(nullptr, colours) << c.name;
                EXPECT_EQ(Repeated(paint, mesh->GetVertexBuffer()->GetVertexCount()), cartest::BytesOf(colours))
                    << c.name;
            }
        }
        EXPECT_EQ(nullptr, glass->GetVertexBuffer()->GetColors()) << c.name << ": the glass is never painted";
    }
}

// A missing bonnet must shorten the list, not leave a null entry in it, because ApplyColor is
// expected to work on the body alone. White is 100 percent bright already, so scaling leaves it at
// 255 in every channel.
TEST_F(CarLoaderApplyColorTest, ACarWithoutBonnetIsPaintedOnItsBodyAlone)
{
    CarLoader::MeshList meshes;
    CarLoader::GetColorableMeshes(root, meshes);
    ASSERT_EQ(1u, meshes.size());
    EXPECT_EQ(body.get(), meshes[0].get());
    CarLoader::OverrideTier(0);
    CarLoader::ApplyColor(root, qx::Color::WHITE, true);
    EXPECT_EQ(Repeated(qx::Color::WHITE, 4), cartest::BytesOf(body->GetVertexBuffer()->GetColors()));
    EXPECT_EQ(ColourName(qx::Color::WHITE), ColourName(Paint())) << "a white traffic car stays pure white";
}

// The lists differ by the glass: it reflects the surroundings but is not painted. The order is
// checked too, so code that indexes these lists can rely on the body coming first.
TEST_F(CarLoaderApplyColorTest, MeshListsNameBodyGlassAndBonnetInOrder)
{
    cartest::PlaceMesh(root, L"Bonnet/mesh", bonnet);
    CarLoader::MeshList colourable;
    CarLoader::GetColorableMeshes(root, colourable);
    ASSERT_EQ(2u, colourable.size());
    EXPECT_EQ(body.get(), colourable[0].get());
    EXPECT_EQ(bonnet.get(), colourable[1].get());
    CarLoader::MeshList mapped;
    CarLoader::GetHemisphereMappedMeshes(root, mapped);
    ASSERT_EQ(3u, mapped.size());
    EXPECT_EQ(body.get(), mapped[0].get());
    EXPECT_EQ(glass.get(), mapped[1].get());
    EXPECT_EQ(bonnet.get(), mapped[2].get());
}

// ---- ApplyTexture -------------------------------------------------------------

midp::ReferenceCountedPointer<m3g::Texture2D> OnePixelTexture()
{
    // The smallest image that a texture can be built on. The tests compare texture pointers and
    // never look at the pixel. The caller's counted pointer keeps the texture alive for the length
    // of its test.
    midp::ReferenceCountedPointer<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1));
    return midp::ReferenceCountedPointer<m3g::Texture2D>(new m3g::Texture2D(image.get()));
}

// Submesh 0 gets the texture in unit 0 and submesh 1 in unit 1, while submesh 2 is left alone. The
// three submeshes start out differently, so that keeping an appearance, creating one and leaving
// one untouched are all covered by a single call.
TEST(CarLoaderApplyTextureTest, SubmeshesTakeTheUnitOfTheirIndexAndNoneBeyondTheSecond)
{
    MeshBuilder builder = MeshBuilder::Strip(4);
    builder.submeshes = 3;
    const MeshPtr mesh = builder.Build();
    // A tinted mesh colour and, below, a dark appearance colour: both must be white after the
    // call, so neither can tint the texture. Starting from white would prove nothing.
    mesh->SetColor(0.5f, 0.2f, 0.1f, 1.0f);
    mesh->SetAppearance(1, nullptr);
    m3g::Appearance* first = dynamic_cast<m3g::Appearance*>(mesh->GetAppearance(0));
    first->SetColor(0.1f, 0.1f, 0.1f, 1.0f);
    m3g::Appearance* third = dynamic_cast<m3g::Appearance*>(mesh->GetAppearance(2));
    const auto texture = OnePixelTexture();

    CarLoader::ApplyTexture(mesh.get(), texture.get());
    EXPECT_EQ(static_cast<int>(0xFFFFFFFFu), mesh->GetColor());
    // The existing appearance is changed in place, not replaced, so its other settings survive.
    EXPECT_EQ(first, mesh->GetAppearance(0));
    EXPECT_EQ(texture.get(), first->GetTexture(0));
    EXPECT_EQ(nullptr, first->GetTexture(1));
    float rgba[4];
    first->GetColor(rgba);
    EXPECT_EQ(1.0f, rgba[0]);
    EXPECT_EQ(1.0f, rgba[3]);
    auto* second = dynamic_cast<m3g::Appearance*>(mesh->GetAppearance(1));
    ASSERT_NE(nullptr, second) << "a submesh without appearance gets a new one";
    EXPECT_EQ(nullptr, second->GetTexture(0));
    EXPECT_EQ(texture.get(), second->GetTexture(1));
    EXPECT_EQ(third, mesh->GetAppearance(2));
    EXPECT_EQ(nullptr, third->GetTexture(0));
    EXPECT_EQ(nullptr, third->GetTexture(1));

    // With either argument null the call must simply return.
    CarLoader::ApplyTexture(mesh.get(), nullptr);
    CarLoader::ApplyTexture(nullptr, texture.get());
}

// ---- ApplyLocked --------------------------------------------------------------

std::string ImageFile()
{
    // A complete file held in a string, so the locked look can be loaded without anything on disk.
    M3GBuilder file;
    file.AddHeader();
    // A 1x1 alpha image (format 96) with one pixel byte.
    file.Add(10, M3GRecord().Object3D().U8(96).Bool(false).U32(1).U32(1).U32(0).U32(1).U8(200));
    return file.Build();
}

std::string GroupFile()
{
    // A file whose one object is a group, not an image. It stands for a path that opens but yields
    // no texture, as opposed to a path that does not exist.
    M3GBuilder file;
    file.AddHeader();
    file.Add(9, M3GRecord().Object3D().Bool(false).Bool(false).Bool(true).Bool(true).U8(255).U32(1).U8(0).U32(0));
    return file.Build();
}

// Builds a car with nine meshes that take the locked texture, two that must be hidden and one
// wheel that must stay as it is. Three nodes also carry a TextureSwapComponent: the root, the
// front left wheel locator and MESH_cop.
class CarLoaderApplyLockedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        files->AddFile(L"/locked.m3g", ImageFile());
        files->AddFile(L"/group.m3g", GroupFile());
        // Mounts from earlier tests are removed first, since the VFS is shared. The memory root
        // appears under /t, so the file added as /locked.m3g is opened as /t/locked.m3g.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(files, L"/", L"/t", qx::VFS::ReadOnly);

        root = cartest::TransformedActor(L"root");
        root->AddComponent(general::rendering::TextureSwapComponent::Create());
        for (const wchar_t* path : kTextured) {
            MeshBuilder builder = MeshBuilder::Strip(3);
            // The third submesh is there to show that the texture stops after the first two.
            builder.submeshes = 3;
            meshes.push_back(builder.Build());
            cartest::PlaceMesh(root, path, meshes.back());
        }
        lightfx = MeshBuilder::Strip(3).Build();
        badges = MeshBuilder::Strip(3).Build();
        secondLayoutWheel = MeshBuilder::Strip(3).Build();
        cartest::PlaceMesh(root, L"Chassis/MESH_lightfx/mesh", lightfx);
        cartest::PlaceMesh(root, L"Chassis/MESH_badging/mesh", badges);
        cartest::PlaceMesh(root, L"Chassis/Locator_wheel_front_left/FrontWheelLeftMesh/mesh", secondLayoutWheel);
        cartest::EnsurePath(root, L"Chassis/Locator_wheel_front_left")
            ->AddComponent(general::rendering::TextureSwapComponent::Create());
        cartest::EnsurePath(root, L"Chassis/MESH_cop")->AddComponent(general::rendering::TextureSwapComponent::Create());
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // The order matters: SetUp places meshes[i] at kTextured[i], and the test for missing meshes
    // picks the windows by index 0 and the rear-most entry, a front right wheel, by index 8.
    static constexpr const wchar_t* kTextured[] = {
        L"Chassis/MESH_windows/mesh",
        L"Chassis/MESH_metal/mesh",
        L"Chassis/MESH_cop/mesh",
        L"Chassis/MESH_lights/mesh",
        L"Chassis/MESH_plastic/mesh",
        L"Chassis/RearAxle/Locator_suspension_rear_left/MESH_wheel_rear_left/mesh",
        L"Chassis/RearAxle/Locator_suspension_rear_right/MESH_wheel_rear_right/mesh",
        L"Chassis/FrontAxle/Locator_suspension_front_left/MESH_wheel_front_left/mesh",
        L"Chassis/FrontAxle/Locator_suspension_front_right/MESH_wheel_front_right/mesh",
    };

    // Looks in the unit where ApplyTexture would put the texture: unit 0 for submesh 0, unit 1 for
    // submesh 1. For a higher submesh it looks in unit 0. A submesh without an appearance counts
    // as having no texture.
    static m3g::Texture2D* TextureOn(const MeshPtr& mesh, int submesh)
    {
        auto* appearance = dynamic_cast<m3g::Appearance*>(mesh->GetAppearance(submesh));
        return appearance ? appearance->GetTexture(submesh < 2 ? submesh : 0) : nullptr;
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> files;
    qx::m3g::ObjectCache cache;
    CarActorPtr root;
    std::vector<MeshPtr> meshes;
    MeshPtr lightfx;
    MeshPtr badges;
    MeshPtr secondLayoutWheel;
};

TEST_F(CarLoaderApplyLockedTest, TheLockedLookHidesEffectsAndBadgesAndTexturesTheRest)
{
    CarLoader::ApplyLocked(root, cache, L"/t/locked.m3g");
    EXPECT_FALSE(lightfx->IsRenderingEnabled());
    EXPECT_FALSE(badges->IsRenderingEnabled());

    // The search includes the root itself, which makes three components. Each must carry the new
    // file name, even the one on the wheel locator whose mesh keeps its look.
    orvostl::vector<cs::component_ptr<general::rendering::TextureSwapComponent>> swaps;
    root->GetComponentsInChildren<general::rendering::TextureSwapComponent>(root, swaps);
    ASSERT_EQ(3u, swaps.size());
    for (const auto& swap : swaps)
        EXPECT_EQ(qx::String(L"/t/locked.m3g"), swap->GetTextureFilename());

    // The texture found on the windows becomes the reference. The loop compares pointers, so it
    // also proves that one texture object is shared by all the meshes instead of being loaded once
    // per mesh.
    m3g::Texture2D* locked = TextureOn(meshes[0], 0);
    ASSERT_NE(nullptr, locked);
    ASSERT_NE(nullptr, locked->GetImage());
    for (size_t i = 0; i < meshes.size(); ++i) {
        const MeshPtr& mesh = meshes[i];
        EXPECT_TRUE(mesh->IsRenderingEnabled()) << qx::String(kTextured[i]);
        EXPECT_EQ(locked, TextureOn(mesh, 0)) << qx::String(kTextured[i]);
        EXPECT_EQ(locked, TextureOn(mesh, 1)) << qx::String(kTextured[i]);
        EXPECT_EQ(nullptr, TextureOn(mesh, 2)) << qx::String(kTextured[i]) << ": only units 0 and 1";
    }
    EXPECT_EQ(nullptr, TextureOn(secondLayoutWheel, 0)) << "the second layout's wheels keep their look";
}

// Hiding meshes and renaming swap textures must not depend on the image being loaded. The first
// path opens but holds no image; the second does not exist.
TEST_F(CarLoaderApplyLockedTest, AFileWithoutAnImageStillHidesAndRenamesButTexturesNothing)
{
    const wchar_t* const paths[] = {L"/t/group.m3g", L"/t/missing.m3g"};
    for (const wchar_t* path : paths) {
        // Makes the effects and badges visible again for the second path. SetUp appends to meshes
        // without clearing it, so the loop below also visits the meshes of earlier cars, which
        // have no texture either.
        SetUp();
        CarLoader::ApplyLocked(root, cache, path);
        EXPECT_FALSE(lightfx->IsRenderingEnabled()) << qx::String(path);
        EXPECT_FALSE(badges->IsRenderingEnabled()) << qx::String(path);
        orvostl::vector<cs::component_ptr<general::rendering::TextureSwapComponent>> swaps;
        root->GetComponentsInChildren<general::rendering::TextureSwapComponent>(root, swaps);
        for (const auto& swap : swaps)
            EXPECT_EQ(qx::String(path), swap->GetTextureFilename());
        for (const MeshPtr& mesh : meshes)
            EXPECT_EQ(nullptr, TextureOn(mesh, 0)) << qx::String(path);
    }
}

TEST_F(CarLoaderApplyLockedTest, MissingMeshesAreSkipped)
{
    // A car with only its windows and one wheel: those two take the locked
    // look, and no node is made for the meshes it lacks.
    const CarActorPtr sparse = cartest::TransformedActor(L"root");
    MeshBuilder builder = MeshBuilder::Strip(3);
    builder.submeshes = 2;
    const MeshPtr windows = builder.Build();
    const MeshPtr wheel = builder.Build();
    cartest::PlaceMesh(sparse, kTextured[0], windows);
    cartest::PlaceMesh(sparse, kTextured[8], wheel);
    // The count taken before the call is compared afterwards, to show that looking for absent
    // parts adds no nodes. The node was placed as Chassis, and the lookup is expected to find it
    // in lower case.
    const size_t children = sparse->FindChild(L"chassis")->GetChildren().size();
    CarLoader::ApplyLocked(sparse, cache, L"/t/locked.m3g");
    m3g::Texture2D* locked = TextureOn(windows, 0);
    ASSERT_NE(nullptr, locked);
    EXPECT_EQ(locked, TextureOn(wheel, 0));
    EXPECT_EQ(locked, TextureOn(wheel, 1));
    EXPECT_EQ(children, sparse->FindChild(L"chassis")->GetChildren().size());

    // No meshes at all, or no car: nothing made, nothing touched.
    const CarActorPtr bare = cartest::TransformedActor(L"root");
    const size_t components = bare->GetComponents().size();
    CarLoader::ApplyLocked(bare, cache, L"/t/locked.m3g");
    EXPECT_TRUE(bare->GetChildren().empty());
    EXPECT_EQ(components, bare->GetComponents().size());
    CarLoader::ApplyLocked(CarActorPtr(), cache, L"/t/locked.m3g");
}

// ---- Environment map and nitro ------------------------------------------------

TEST(CarLoaderHemisphereMapTest, AddedOnlyWhenBodyGlassOrBonnetExists)
{
    // A car whose one mesh is plastic has nothing to map, so no component may be added. The second
    // car has glass alone, which is enough.
    const auto texture = OnePixelTexture();
    const CarActorPtr bare = cartest::TransformedActor(L"root");
    cartest::PlaceMesh(bare, L"Chassis/MESH_plastic/mesh", MeshBuilder::Strip(3).Build());
    CarLoader::AddHemisphereMap(bare, texture.get(), nullptr);
    EXPECT_FALSE(bare->GetComponent(zarn::car::HemisphereMapComponent::Type()));
    CarLoader::AddHemisphereMap(CarActorPtr(), texture.get(), nullptr);

    const CarActorPtr car = cartest::TransformedActor(L"root");
    const MeshPtr glass = MeshBuilder::Strip(3).Build();
    cartest::PlaceMesh(car, L"Chassis/MESH_windows/mesh", glass);
    CarLoader::AddHemisphereMap(car, texture.get(), nullptr);
    const auto map = cs::component_ptr_cast<zarn::car::HemisphereMapComponent>(
        car->GetComponent(zarn::car::HemisphereMapComponent::Type()));
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->GetTexture());
}

TEST(CarLoaderNitroTest, ACarWithoutNitroGetsNoEffectAndNoError)
{
    // A car without a NitroComponent, and no car at all, must both be accepted quietly. The last
    // car does have the component, but its model cannot be loaded, so the effect has to stay
    // empty.
    const CarActorPtr car = cartest::TransformedActor(L"root");
    cartest::EnsurePath(car, L"Chassis");
    CarLoader::CreateNitroCameraSpaceEffect(car);
    CarLoader::CreateNitroCameraSpaceEffect(CarActorPtr());

    // The first nitro component in the tree is asked; without its model
    // file it makes no effect.
    const CarActorPtr fast = cartest::TransformedActor(L"root");
    cartest::EnsurePath(fast, L"Chassis/Nitro")->AddComponent(zarn::car::NitroComponent::Create());
    CarLoader::CreateNitroCameraSpaceEffect(fast);
    orvostl::vector<cs::component_ptr<zarn::car::NitroComponent>> nitros;
    fast->GetComponentsInChildren<zarn::car::NitroComponent>(fast, nitros);
    ASSERT_EQ(1u, nitros.size());
    EXPECT_FALSE(nitros[0]->GetCameraSpaceEffect());
}

}  // namespace
