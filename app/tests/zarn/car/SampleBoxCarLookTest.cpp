// The box car's model, textures and descriptions that make-sample-content
// writes, loaded as the car loader finds them, and the painted car drawn
// from above into a headless frame buffer.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../SampleContentTool.h"
#include "CarMeshBuilder.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/HemisphereMapDatabase.h"
#include "zarn/rendering/AnimationComponent.h"

namespace {

namespace cs = qx::componentsold;
using cartest::CarActorPtr;
using zarn::car::CarLoader;

// Generates the sample content with the content tool, mounts it read-only and checks that the box
// cars in it have the meshes, textures, colours and animation that CarLoader works on. The fixture
// generates and mounts before a test body runs; the tests then load prefabs through one object
// cache and either inspect the actors or draw the car into a 64 x 64 target and read its pixels.
// The mounted file system, the registered component types and the loader's tier are process-wide
// state, so set-up has to precede any load, and tear-down resets the mounts and the tier.
constexpr const wchar_t* kBoxCarPath = L"/published/cars/models/box_car.prefabs.sb";
constexpr const wchar_t* kCopCarPath = L"/published/cars/models/box_cop_car.prefabs.sb";

// gtest builds a new fixture object for each test, so the content directory and the object cache
// start fresh and nothing cached by one test carries over to the next.
class SampleBoxCarLook : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body but still run TearDown, so a tool
    // that fails to write the content shows up as this failure and not as missing meshes later on.
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
        zarn::RegisterComponentTypes();
        // The car's own types are registered on top of the general ones, before any prefab is
        // read, so that the records in the car prefabs can be turned into components.
        for (const cs::ComponentType* type :
             {zarn::car::VehicleInputStateComponent::Type(), zarn::car::EngineComponent::Type(),
              zarn::car::RaycastCarComponent::Type(), zarn::car::RaycastAxleComponent::Type(),
              zarn::car::RaycastWheelComponent::Type(), zarn::car::CarDescriptionComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        // The VFS is a process-wide singleton: mounts left by an earlier test would otherwise be
        // searched along with this one.
        qx::VFS::GetVFS()->Clear();
        // The directory on disk becomes /published, so kBoxCarPath is read from
        // content/published/cars/models/box_car.prefabs.sb under m_Dir.
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        // Some tests set tier 2 or 3 through this static call, which would outlast the fixture and
        // change what the loader does in later tests.
        CarLoader::OverrideTier(-1);
        // TearDown runs before the fixture's members are destroyed, so the mount is gone by the
        // time m_Dir is.
        qx::VFS::GetVFS()->Clear();
    }

    // Goes straight to the deserializer and not through CarLoader::LoadPrefab, so the tests see
    // the prefab as it was written, before the loader paints it or joins its parts. The result is
    // null when the prefab does not load, which callers check first.
    CarActorPtr LoadCar(const wchar_t* path = kBoxCarPath)
    {
        return cs::SceneDeserializer::DeserializePrefab(path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
    }

    // The racer painted (200, 0, 0) on tier 3, drawn alone over black into
    // 64 x 64 pixels through a parallel camera 5 m across at cameraToWorld.
    std::unique_ptr<support::GLRendererTarget> DrawPaintedCar(const m3g::Transform& cameraToWorld)
    {
        // Null comes back both here and when no GL target can be created; the callers report the
        // two cases with one message.
        CarActorPtr car = LoadCar();
        if (!car)
            return nullptr;
        // The tier is set before ApplyColor so that the paint is applied with tier 3 in force. It
        // stays set after the drawing; TearDown resets it.
        CarLoader::OverrideTier(3);
        CarLoader::ApplyColor(car, qx::Color(200, 0, 0, 255), true);
        const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
        scene->AddRootActor(car);
        std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(64, 64);
        if (target) {
            midp::ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
            // A parallel view 5 m high with aspect 1 maps 5 m onto 64 pixels whatever the
            // distance, so a pixel is about 0.078 m. The depth range of 1 to 20 m takes in a car
            // 10 m from the camera, the distance both callers use.
            camera->SetParallel(5.0f, 1.0f, 1.0f, 20.0f);
            target->GetRenderer()->SetCamera(camera.get(), &cameraToWorld);
            midp::ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
            // Opaque black, written as ARGB. It reads back as 0x000000FF, because the pixels in
            // the tests are RGBA with alpha in the lowest byte.
            black->SetColor(static_cast<int>(0xFF000000u));
            target->GetRenderer()->Clear(black.get());
            cs::m3g::Render(*target->GetRenderer(), scene);
        }
        // The scene is local to this function while the pixels stay in the target, so the car can
        // leave the scene as soon as it has been drawn.
        scene->RemoveRootActor(car);
        return target;
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

// Checks the meshes by path for the layout the car code builds on: short positions,
// three-component byte normals, one set of short texture coordinates and explicit triangles.
// Pointers are asserted because the next lines dereference them; plain values are only expected,
// so one run reports as many mismatches as it can.
TEST_F(SampleBoxCarLook, EveryMeshTheLoaderTouchesIsThereInTheModelsFormat)
{
    const CarActorPtr car = LoadCar();
    ASSERT_TRUE(car);
    const wchar_t* const paths[] = {
        L"Chassis/MESH_metal/mesh",
        L"Chassis/MESH_windows/mesh",
        L"Chassis/MESH_plastic/mesh",
        L"Chassis/MESH_lights/mesh",
        L"Chassis/MESH_badging/mesh",
        L"Chassis/MESH_lightfx/mesh",
        L"Chassis/Locator_brakelight_left/Locator_brakelight_left/mesh",
        L"Chassis/Locator_brakelight_right/Locator_brakelight_right/mesh",
        L"Chassis/Locator_headlight_left/Locator_headlight_left/mesh",
        L"Chassis/Locator_headlight_right/Locator_headlight_right/mesh",
        CarLoader::kRearLeftWheelMeshPath,
        CarLoader::kRearRightWheelMeshPath,
        CarLoader::kFrontLeftWheelMeshPath,
        CarLoader::kFrontRightWheelMeshPath,
        L"Bonnet/mesh",
    };
    for (const wchar_t* path : paths) {
        const qx::String name(path);
        const CarLoader::MeshPtr mesh = CarLoader::GetMesh(car, path);
        ASSERT_TRUE(mesh) << name;
        const m3g::VertexBuffer* vertices = mesh->GetVertexBuffer();
        ASSERT_NE(nullptr, vertices) << name;
        const m3g::VertexArray* positions = vertices->GetPositions(nullptr);
        ASSERT_NE(nullptr, positions) << name;
        EXPECT_EQ(m3g::VertexArray::kShort, positions->GetComponentType()) << name;
        ASSERT_NE(nullptr, vertices->GetNormals()) << name;
        EXPECT_EQ(m3g::VertexArray::kByte, vertices->GetNormals()->GetComponentType()) << name;
        EXPECT_EQ(3, vertices->GetNormals()->GetComponentCount()) << name;
        const m3g::VertexArray* coords = vertices->GetTexCoords(0, nullptr);
        ASSERT_NE(nullptr, coords) << name;
        EXPECT_EQ(m3g::VertexArray::kShort, coords->GetComponentType()) << name;
        // Unit 1 has to be free in the prefab: AddHemisphereMap puts coordinates there later, and
        // the hemisphere map test takes their presence as the sign that it did.
        EXPECT_EQ(nullptr, vertices->GetTexCoords(1, nullptr)) << name;
        const m3g::IndexBuffer* indices = mesh->GetIndexBuffer(0);
        ASSERT_NE(nullptr, indices) << name;
        EXPECT_TRUE(indices->IsExplicit()) << name;
        EXPECT_EQ(m3g::IndexBuffer::kTriangles, indices->GetPrimitiveType()) << name;
        // Explicit triangles list three indices per face, so there are no strip lengths to store.
        EXPECT_EQ(0, indices->GetStripLengths().length()) << name;
        ASSERT_NE(nullptr, mesh->GetAppearance(0)) << name;
        EXPECT_NE(nullptr, mesh->GetAppearance(0)->GetCompositingMode()) << name;
    }
    // Badges are cut out by their alpha, which the glass takes when it
    // absorbs them.
    EXPECT_FLOAT_EQ(0.5f, CarLoader::GetMesh(car, CarLoader::kBadgingMeshPath)
                              ->GetAppearance(0)
                              ->GetCompositingMode()
                              ->GetAlphaThreshold());
}

// One wheel mesh serves both sides, and the pivot above it flips it for the left. A scale of -1 in
// x takes a point at x = 0.1 to x = -0.1, so the outer face of the wheel points outwards on both
// sides.
TEST_F(SampleBoxCarLook, LeftWheelPivotsMirrorTheOneWheelMesh)
{
    const CarActorPtr car = LoadCar();
    ASSERT_TRUE(car);
    struct Case {
        const wchar_t* pivot;
        float scaleX;
    };
    const Case cases[] = {
        {L"Chassis/FrontAxle/Locator_suspension_front_left/MESH_wheel_front_left", -1.0f},
        {L"Chassis/FrontAxle/Locator_suspension_front_right/MESH_wheel_front_right", 1.0f},
        {L"Chassis/RearAxle/Locator_suspension_rear_left/MESH_wheel_rear_left", -1.0f},
        {L"Chassis/RearAxle/Locator_suspension_rear_right/MESH_wheel_rear_right", 1.0f},
    };
    // Element (0, 0) of the matrix is the x scale as long as the pivot is not turned; a pivot
    // rotated about y or z would fail here too.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.scaleX, CarLoader::GetTransform(car, c.pivot).getElem(0, 0)) << qx::String(c.pivot);
}

// Checks the data and not the switch: no tier is set, and both vertex buffers are looked up by
// name in the model file itself. The comparison is strict, so a lower-detail body that is merely a
// copy of the full one fails.
TEST_F(SampleBoxCarLook, TierZeroFindsTheLowerDetailBody)
{
    const CarActorPtr car = LoadCar();
    ASSERT_TRUE(car);
    // The cache returns the root objects of the m3g file, and the first one is searched for both
    // bodies, so the two must hang under the same root.
    const cs::AssetCollection::ObjectList roots = m_Cache.GetObjects(L"/published/models/cars/box_car.m3g");
    ASSERT_FALSE(roots.empty());
    const auto body = cs::AssetCollection::FindM3GObject(roots.front(), L"MESH_metal/vertices");
    const auto lower = cs::AssetCollection::FindM3GObject(roots.front(), L"MESH_metal_lod/vertices");
    ASSERT_TRUE(body);
    ASSERT_TRUE(lower);
    EXPECT_LT(dynamic_cast<m3g::VertexBuffer*>(lower.get())->GetVertexCount(),
              dynamic_cast<m3g::VertexBuffer*>(body.get())->GetVertexCount());
}

// The first object in a texture file has to be an Image2D, since that is the type looked for at
// the front of the list. The second half applies the locked look and follows its image through to
// the meshes.
TEST_F(SampleBoxCarLook, TexturesAreImagesFirstAndTheLockedLookUsesThem)
{
    for (const wchar_t* path : {CarLoader::kLockedTexturePath, CarLoader::kBlurredWheelTexturePath}) {
        const qx::m3g::ObjectCache::ObjectList objects = m_Cache.GetObjects(path);
        ASSERT_FALSE(objects.empty()) << qx::String(path);
        EXPECT_NE(nullptr, dynamic_cast<m3g::Image2D*>(objects.front().get())) << qx::String(path);
    }
    const CarActorPtr car = LoadCar();
    ASSERT_TRUE(car);
    CarLoader::ApplyLocked(car, m_Cache, CarLoader::kLockedTexturePath);
    // The locked look hides the light effects and the badges and puts its texture on the remaining
    // parts, of which the body, the glass and one wheel are sampled below.
    EXPECT_FALSE(CarLoader::GetMesh(car, CarLoader::kLightFxMeshPath)->IsRenderingEnabled());
    EXPECT_FALSE(CarLoader::GetMesh(car, CarLoader::kBadgingMeshPath)->IsRenderingEnabled());
    for (const wchar_t* path : {CarLoader::kMetalMeshPath, CarLoader::kWindowsMeshPath, CarLoader::kRearLeftWheelMeshPath}) {
        auto* look = dynamic_cast<m3g::Appearance*>(CarLoader::GetMesh(car, path)->GetAppearance(0));
        ASSERT_NE(nullptr, look) << qx::String(path);
        ASSERT_NE(nullptr, look->GetTexture(0)) << qx::String(path);
        EXPECT_NE(nullptr, look->GetTexture(0)->GetImage()) << qx::String(path);
    }
}

// A description is a small prefab of its own that names the car prefab to load and its default
// colour. Comparing with kCopCarPath and kBoxCarPath ties the descriptions to the same prefabs the
// other tests load.
TEST_F(SampleBoxCarLook, TheDescriptionsDriveTheBoxCarInTheirColours)
{
    struct Case {
        const wchar_t* path;
        qx::Color colour;
        const wchar_t* prefab;
    };
    const Case cases[] = {
        {L"/published/cars/cop_a.prefabs.sb", {235, 235, 240, 255}, kCopCarPath},
        {L"/published/cars/racer_a.prefabs.sb", {200, 100, 50, 255}, kBoxCarPath},
        {L"/published/cars/racer_b.prefabs.sb", {30, 90, 200, 255}, kBoxCarPath},
    };
    for (const Case& c : cases) {
        const CarActorPtr root =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(root) << qx::String(c.path);
        const auto description = cs::component_ptr_cast<zarn::car::CarDescriptionComponent>(
            root->GetComponent(zarn::car::CarDescriptionComponent::Type()));
        ASSERT_TRUE(description) << qx::String(c.path);
        EXPECT_EQ(qx::String(c.prefab), description->m_PrefabFilename) << qx::String(c.path);
        // The packed values are compared, so a wrong alpha fails as well as a wrong colour.
        EXPECT_EQ(c.colour.GetARGB(), description->m_DefaultColor.GetARGB()) << qx::String(c.path);
        EXPECT_FALSE(description->m_Manufacturer.empty()) << qx::String(c.path);
        EXPECT_FALSE(description->m_Model.empty()) << qx::String(c.path);
    }
}

// Drawn from 10 m above with a parallel camera 5 m across, its image's up
// along the car's nose (-Z). No material: what shows is each appearance's
// colour times the paint.
TEST_F(SampleBoxCarLook, ThePaintedCarDrawsInItsPaintAroundItsGlass)
{
    // Turning the camera by -90 degrees about x points its view direction, -Z, down along -Y and
    // its up direction, +Y, along -Z, the car's nose. Image rows therefore run from the nose at
    // the top to the tail at the bottom.
    m3g::Transform cameraToWorld;
    cameraToWorld.PostTranslate(0.0f, 10.0f, 0.0f);
    cameraToWorld.PostRotate(-90.0f, 1.0f, 0.0f, 0.0f);
    // With the origin in the middle of the image, row 52 lies (52.5 - 32) * 5 / 64 = 1.6 m behind
    // it and row 14 about 1.37 m ahead of it. Column 56 is 1.9 m to the side and row 63 is 2.46 m
    // behind, both clear of the car.
    const std::unique_ptr<support::GLRendererTarget> target = DrawPaintedCar(cameraToWorld);
    ASSERT_TRUE(target) << "no car or no headless GL context";

    // Paint (200, 0, 0) is used as (198, 0, 0). A pixel is 5/64 m.
    support::ExpectPixels(*target, {
                                       {"rear deck: paint", 32, 52, 0xC60000FFu},
                                       {"bonnet: paint", 32, 14, 0xC60000FFu},
                                       {"rear window: glass", 32, 42, 0x2A3848FFu},
                                       {"beside the car", 56, 52, 0x000000FFu},
                                       {"behind the car", 32, 63, 0x000000FFu},
                                   });
}

// The racer must lack the light bar mesh and the police car must have it as two submeshes, the red
// half first. The animation is found on the actor that holds the mesh and must drive that very
// mesh object, or the colours read below would not change.
TEST_F(SampleBoxCarLook, OnlyThePoliceCarCarriesTheLightBarAndItFlashesRedThenBlue)
{
    const CarActorPtr racer = LoadCar();
    ASSERT_TRUE(racer);
    EXPECT_FALSE(CarLoader::GetMesh(racer, CarLoader::kCopMeshPath));

    const CarActorPtr cop = LoadCar(kCopCarPath);
    ASSERT_TRUE(cop);
    const CarLoader::MeshPtr bar = CarLoader::GetMesh(cop, CarLoader::kCopMeshPath);
    ASSERT_TRUE(bar);
    ASSERT_EQ(2, bar->GetSubmeshCount());
    const auto holder = cop->FindChild(L"Chassis")->FindChild(L"MESH_cop");
    ASSERT_TRUE(holder);
    const auto animation = holder->FindComponent<zarn::rendering::AnimationComponent>();
    ASSERT_TRUE(animation);
    EXPECT_EQ(bar.get(), animation->GetAnimatedNode().get());
    EXPECT_EQ(qx::String(L"AnimationComponent"), animation->GetLayerName());

    // Red of each half, blue of each half, as the loop plays.
    const auto half = [&bar](int submesh) {
        float c[4];
        dynamic_cast<m3g::Appearance*>(bar->GetAppearance(submesh))->GetColor(c);
        return std::pair<float, float>(c[0], c[2]);
    };
    struct Case {
        int atMilliseconds;
        bool redLit;
        bool blueLit;
    };
    // Two red flashes come in the first half second and two blue ones in the second. The sample
    // times fall inside the lit and dark stretches and not on their edges.
    const Case cases[] = {
        {50, true, false},  {150, false, false}, {250, true, false},  {400, false, false},
        {550, false, true}, {650, false, false}, {800, false, true},  {950, false, false},
    };
    int clock = 0;
    for (const Case& c : cases) {
        // Update takes the time passed since the last call, not the time of day in the loop: for
        // the samples at 50, 150 and 250 ms it gets 50, 100 and 100.
        animation->Update(qx::Timestep(c.atMilliseconds - clock));
        clock = c.atMilliseconds;
        const auto red = half(0);
        const auto blue = half(1);
        EXPECT_EQ(c.redLit, red.first > 0.9f) << c.atMilliseconds << " ms";
        EXPECT_LT(red.second, 0.2f) << c.atMilliseconds << " ms: red stays red";
        EXPECT_EQ(c.blueLit, blue.second > 0.9f) << c.atMilliseconds << " ms";
        EXPECT_LT(blue.first, 0.2f) << c.atMilliseconds << " ms: blue stays blue";
    }
}

// Loads the seven traffic prefabs directly, without the loader's paint, so the colours read are
// those written in the content. Body and bonnet must not be white, no car may carry the light bar,
// and no two shapes may share a body paint.
TEST_F(SampleBoxCarLook, TrafficCarsWearPaintsOfTheirOwn)
{
    const wchar_t* const shapes[] = {L"hatch", L"sedan", L"suv", L"truck", L"van", L"wagon", L"taxi"};
    std::vector<uint32_t> seen;
    for (const wchar_t* shape : shapes) {
        const qx::String path = qx::String(L"/published/cars/traffic/traffic_") + shape + L".prefabs.sb";
        const CarActorPtr car =
            cs::SceneDeserializer::DeserializePrefab(path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(car) << path;
        for (const wchar_t* mesh : {CarLoader::kMetalMeshPath, L"Bonnet/mesh"}) {
            const CarLoader::MeshPtr body = CarLoader::GetMesh(car, mesh);
            ASSERT_TRUE(body) << path;
            float c[4];
            dynamic_cast<m3g::Appearance*>(body->GetAppearance(0))->GetColor(c);
            // Packs the colour as 0xRRGGBB. Adding 0.5 before the cast rounds to the nearest step,
            // so a channel stored as 200 / 255 comes back as 200 even if the float falls slightly
            // short.
            const uint32_t rgb = (static_cast<uint32_t>(c[0] * 255.0f + 0.5f) << 16) |
                                 (static_cast<uint32_t>(c[1] * 255.0f + 0.5f) << 8) |
                                 static_cast<uint32_t>(c[2] * 255.0f + 0.5f);
            EXPECT_NE(0xFFFFFFu, rgb) << path << ": painted, not left white for the loader";
            // This compares pointers, not text, which works because the list above holds this same
            // constant. Only the body's paint is collected; a bonnet in the same colour as its
            // body would otherwise count as a duplicate.
            if (mesh == CarLoader::kMetalMeshPath)
                seen.push_back(rgb);
        }
        EXPECT_FALSE(CarLoader::GetMesh(car, CarLoader::kCopMeshPath)) << path;
    }
    // Sorting brings equal paints next to each other, which is what adjacent_find needs to detect
    // a repeat.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end())) << "every shape its own paint";
}

// Covers both race maps: the texture must load at 64 x 64, and adding it to a car must leave a
// component on the root as well as coordinates and a texture in unit 1 of the body, glass and
// bonnet.
TEST_F(SampleBoxCarLook, TheRaceHemisphereMapsLightTheBodyFromAbove)
{
    for (const wchar_t* path :
         {L"/published/textures/envmaps/texture_race_cop.m3g", L"/published/textures/envmaps/texture_race_racer.m3g"}) {
        const midp::ReferenceCountedPointer<m3g::Texture2D> map =
            zarn::car::HemisphereMapDatabase::LoadTexture(path);
        ASSERT_TRUE(map) << qx::String(path);
        ASSERT_TRUE(map->GetImage()) << qx::String(path);
        EXPECT_EQ(64, map->GetImage()->GetWidth()) << qx::String(path);
        EXPECT_EQ(64, map->GetImage()->GetHeight()) << qx::String(path);

        const CarActorPtr car = LoadCar();
        ASSERT_TRUE(car);
        // An empty camera manager is passed, as no camera is needed to check what gets attached to
        // the car.
        CarLoader::AddHemisphereMap(car, map.get(), zarn::car::CarLoader::CameraManagerPtr());
        ASSERT_TRUE(car->FindComponent<zarn::car::HemisphereMapComponent>()) << qx::String(path);
        for (const wchar_t* mesh : {CarLoader::kMetalMeshPath, CarLoader::kWindowsMeshPath, L"Bonnet/mesh"}) {
            const CarLoader::MeshPtr m = CarLoader::GetMesh(car, mesh);
            ASSERT_TRUE(m) << qx::String(mesh);
            // The byte normals read the map in unit 1.
            EXPECT_NE(nullptr, m->GetVertexBuffer()->GetTexCoords(1, nullptr)) << qx::String(mesh);
            EXPECT_NE(nullptr, dynamic_cast<m3g::Appearance*>(m->GetAppearance(0))->GetTexture(1)) << qx::String(mesh);
        }
    }
}

// The racer seen from its right with a parallel camera 5 m across (a pixel
// is 5/64 m), the car's nose to the image's right, unsimulated: the wheels
// hang at their locators, centres on the chassis origin.
TEST_F(SampleBoxCarLook, FromTheSideTheTyresShowUnderTheBodyAndTheSidesAreShaded)
{
    // Turning by 90 degrees about y makes the camera at x = 10 look along -X, with the image's
    // right along -Z, the car's nose.
    m3g::Transform cameraToWorld;
    cameraToWorld.PostTranslate(10.0f, 0.0f, 0.0f);
    cameraToWorld.PostRotate(90.0f, 0.0f, 1.0f, 0.0f);
    const std::unique_ptr<support::GLRendererTarget> target = DrawPaintedCar(cameraToWorld);
    ASSERT_TRUE(target) << "no car or no headless GL context";

    // Compares red, green and blue separately and skips alpha, the lowest byte, by starting at
    // shift 8. For a limit of 14 around 0x222224, red may run from 20 to 48.
    const auto near = [](uint32_t rgba, uint32_t expected, int within) {
        for (int shift = 8; shift < 32; shift += 8) {
            const int a = static_cast<int>((rgba >> shift) & 0xFFu);
            const int b = static_cast<int>((expected >> shift) & 0xFFu);
            if (std::abs(a - b) > within)
                return false;
        }
        return true;
    };
    // The side of the shell takes 215/255 of the paint that the deck shows
    // full (198, 0, 0) seen from above.
    const uint32_t side = target->PixelAt(32, 30);
    // 198 * 215 / 255 is 166.9, which rounds to 167 or 0xA7; the margin of 2 leaves room for
    // rounding in the renderer.
    EXPECT_TRUE(near(side, 0xA70000FFu, 2)) << std::hex << side;
    // Under the sill at the axles the tyre walls show, dark grey; between
    // the axles the road would show under the car.
    for (const int x : {15, 49}) {
        const uint32_t tyre = target->PixelAt(x, 35);
        EXPECT_TRUE(near(tyre, 0x222224FFu, 14)) << x << ": " << std::hex << tyre;
    }
    // Row 36 is 0.35 m below the origin at mid-car, where the black background must show through.
    EXPECT_EQ(0x000000FFu, target->PixelAt(32, 36)) << "under the car, between the wheels";
}

// Above tier 0 the loader joins the plastic and the lamps into the glass,
// which then draws them all with its appearance: their colours are in
// their vertices, under white appearances.
TEST_F(SampleBoxCarLook, TheGlassKeepsThePartsJoinedIntoItInTheirOwnColours)
{
    // The tier has to be set before LoadPrefab, because the joining happens while the loader
    // prepares the car. This test needs the full loader; LoadCar would return the parts still
    // separate.
    CarLoader::OverrideTier(2);
    const CarActorPtr car = CarLoader().LoadPrefab(kBoxCarPath, m_Cache, qx::Color(200, 0, 0, 255));
    ASSERT_TRUE(car);
    const CarLoader::MeshPtr glass = CarLoader::GetMesh(car, CarLoader::kWindowsMeshPath);
    ASSERT_TRUE(glass);
    float look[4];
    dynamic_cast<m3g::Appearance*>(glass->GetAppearance(0))->GetColor(look);
    // White leaves the vertex colours unchanged when the two are multiplied; a tinted appearance
    // would colour the joined bumpers and lamps too.
    EXPECT_EQ(std::vector<float>({1.0f, 1.0f, 1.0f, 1.0f}), std::vector<float>(look, look + 4));
    const m3g::VertexArray* colours = glass->GetVertexBuffer()->GetColors();
    ASSERT_NE(nullptr, colours);
    ASSERT_EQ(glass->GetVertexBuffer()->GetVertexCount(), colours->GetVertexCount());
    // Four bytes per vertex, red, green, blue and alpha, in the order the search below steps
    // through them.
    std::vector<signed char> rgba(static_cast<size_t>(colours->GetVertexCount()) * 4);
    colours->Get(0, colours->GetVertexCount(), rgba.data());
    const auto has = [&rgba](int r, int g, int b) {
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // The bytes are signed, so 0xDD is held as -35; masking with 0xFF turns it back into
            // 221 before the comparison.
            if ((rgba[i] & 0xFF) == r && (rgba[i + 1] & 0xFF) == g && (rgba[i + 2] & 0xFF) == b)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(0x2A, 0x38, 0x48)) << "the glass, seen from above";
    EXPECT_TRUE(has(0x1E, 0x1E, 0x1E)) << "the bumpers' tops";
    EXPECT_TRUE(has(0xDD, 0xDD, 0xD0)) << "the lamps' tops";
    // The paint is the body's mesh colour; its vertices are the sky's light.
    const CarLoader::MeshPtr body = CarLoader::GetMesh(car, CarLoader::kMetalMeshPath);
    ASSERT_TRUE(body);
    ASSERT_NE(nullptr, body->GetVertexBuffer()->GetColors());
}

}  // namespace
