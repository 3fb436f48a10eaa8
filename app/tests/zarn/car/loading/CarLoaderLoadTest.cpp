// The two loads of a car prefab, read from prefab and model files built by
// CarPrefabFiles.h: the tier-0 lower-detail meshes, the race car's
// collision and paint, the menu car standing on its wheels with the
// motion-blurred wheel texture, and what a broken file gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../SampleContentTool.h"
#include "CarMeshBuilder.h"
#include "CarPrefabFiles.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/loading/AssetFilter.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/lighting/AmbientLightingComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// The model goes by two spellings: kModelPath is where the VFS serves it, kModelFile, without the
// leading slash, is the name given to the prefab.
const wchar_t kModelPath[] = L"/published/cars/models/test_car.m3g";
const char kModelFile[] = "published/cars/models/test_car.m3g";
const wchar_t kPrefabPath[] = L"/published/cars/models/test_car.prefabs.sb";
const wchar_t kLeftWheel[] = L"Chassis/RearAxle/Locator_suspension_rear_left";
const wchar_t kRightWheel[] = L"Chassis/RearAxle/Locator_suspension_rear_right";

// Gives null for a null root. The pointer does not own the component, so the caller has to keep
// the car's ActorPtr alive while using it.
template <class T>
T* RootComponent(const ActorPtr& root)
{
    return root ? cs::component_ptr_cast<T>(root->GetComponent(T::Type())).get() : nullptr;
}

// Serves car files from memory through the global VFS. SetUp leaves a complete default car in
// place, and a test that needs another one calls Write again before it loads. The tier override
// and the VFS outlive a test, so TearDown resets both.
class CarLoaderLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cartest::RegisterCarPrefabTypes();
        // The car description test needs this type: its prefab record names the component by
        // string.
        cs::ComponentType::RegisterComponentType(CarDescriptionComponent::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
        m_Files->AddFile(CarLoader::kBlurredWheelTexturePath, cartest::TextureFile());
        Write(cartest::CarModel(), cartest::CarPrefab());
    }
    void TearDown() override
    {
        // Several tests end with a tier still forced; -1 releases it so that the next test starts
        // from the device's own tier.
        CarLoader::OverrideTier(-1);
        qx::VFS::GetVFS()->Clear();
    }

    // Replaces the model and the prefab together. The prefab is taken by value because the model's
    // file name is filled in on the copy, so callers need not set it. Tests that call this in a
    // loop also take a new ObjectCache each round, as the paths stay the same while the contents
    // change.
    void Write(const cartest::CarModel& model, cartest::CarPrefab prefab)
    {
        prefab.modelFile = kModelFile;
        m_Files->AddFile(kModelPath, cartest::CarModelFile(model));
        m_Files->AddFile(kPrefabPath, cartest::CarPrefabFile(prefab));
    }

    // Height relative to the parent actor; a null path means the root itself. A path that is given
    // must name an actor that exists.
    static float LocalY(const ActorPtr& root, const wchar_t* path)
    {
        const ActorPtr actor = path ? root->FindRelativeActor(path) : root;
        return actor->GetTransformComponent()->GetLocalPosition().getY();
    }

    // Goes from the wheel's locator to the first child of its first child, which carries the mesh,
    // and returns texture 0 of the mesh's appearance 0. The locator, both children and the mesh
    // must be there. Null means that the wheel shows no texture; the pointer is not owned.
    static ::m3g::Texture2D* WheelTexture(const ActorPtr& root, const wchar_t* wheel)
    {
        const ActorPtr locator = root->FindRelativeActor(wheel);
        const ActorPtr mesh = locator->GetChildren().front()->GetChildren().front();
        auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetMeshComponent()->GetMesh()->GetAppearance(0));
        return appearance ? appearance->GetTexture(0) : nullptr;
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    // Shared by the loads within one test. Each test gets its own fixture object, so nothing
    // cached passes from one test to another.
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(CarLoaderLoadTest, OnlyARaceCarOnTierZeroShowsTheLowerDetailBody)
{
    // The vertex count of the body tells which of the model's meshes was loaded. The menu row has
    // the same tier and the same meshes as the first row, so the front-end load alone accounts for
    // its full-detail body.
    const struct {
        const char* name;
        int tier;
        bool frontEnd;
        bool metalLod;
        bool lod;
        int bodyVertices;
    } cases[] = {
        {"tier 0, both lower-detail meshes", 0, false, true, true, cartest::kMetalLodVertices},
        {"tier 0, only MESH_lod", 0, false, false, true, cartest::kLodVertices},
        {"tier 0, neither", 0, false, false, false, cartest::kMetalVertices},
        {"tier 1", 1, false, true, true, cartest::kMetalVertices},
        {"tier 3", 3, false, true, true, cartest::kMetalVertices},
        {"menu car, tier 0", 0, true, true, true, cartest::kMetalVertices},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarLoader::OverrideTier(c.tier);
        cartest::CarModel model;
        model.metalLod = c.metalLod;
        model.lod = c.lod;
        Write(model, cartest::CarPrefab());
        // Write has just replaced the files under the same paths, so a cache from the round before
        // must not serve this load.
        qx::m3g::ObjectCache cache;
        CarLoader loader;
        const ActorPtr car = c.frontEnd ? loader.LoadFrontendPrefab(kPrefabPath, cache, false, qx::Color::WHITE)
                                        : loader.LoadPrefab(kPrefabPath, cache, qx::Color::WHITE);
        ASSERT_TRUE(car);
        // The path asked for is the same in every row: the redirection changes which geometry
        // fills the mesh component, not where the component sits in the actor tree.
        const CarLoader::MeshPtr body = CarLoader::GetMesh(car, CarLoader::kMetalMeshPath);
        ASSERT_TRUE(body);
        EXPECT_EQ(c.bodyVertices, body->GetVertexBuffer()->GetVertexCount());
        // The wheels hold no "MESH_metal": never redirected.
        const ActorPtr wheel = car->FindRelativeActor(kLeftWheel)->GetChildren().front()->GetChildren().front();
        EXPECT_EQ(cartest::kWheelVertices, wheel->GetMeshComponent()->GetMesh()->GetVertexBuffer()->GetVertexCount());
    }
}

TEST_F(CarLoaderLoadTest, ARaceCarCollidesAsACarAndCarriesItsPaint)
{
    const qx::Color paint(200, 100, 50, 7);
    // The loader is handed the unscaled paint and has to scale it itself; the car's colours below
    // are compared with this scaled value.
    const qx::Color scaled = CarLoader::ScaleCarColour(paint);
    for (const int tier : {0, 2}) {
        SCOPED_TRACE(tier);
        CarLoader::OverrideTier(tier);
        // The loader is a temporary, gone at the end of this statement, so the car has to stand
        // without it.
        const ActorPtr car = CarLoader().LoadPrefab(kPrefabPath, m_Cache, paint);
        ASSERT_TRUE(car);
        const physics::RigidBodyComponent* body = RootComponent<physics::RigidBodyComponent>(car);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(2, body->GetCollisionGroup());
        EXPECT_EQ(63, body->GetCollisionMask());
        EXPECT_EQ(scaled.GetARGB(), RootComponent<RaycastCarComponent>(car)->GetPaintColor().GetARGB());
        // Tier 0 paints vertex colours; the others tint the mesh and keep
        // the vertex colours as loaded (none here).
        const CarLoader::MeshPtr mesh = CarLoader::GetMesh(car, CarLoader::kMetalMeshPath);
        // One comparison covers both ways: on tier 0 the colours must be there, on tier 2 they
        // must be absent.
        EXPECT_EQ(tier == 0, mesh->GetVertexBuffer()->GetColors() != nullptr);
        if (tier != 0) {
            // The mesh colour keeps channel / 255 as a float: each channel
            // reads back within one step.
            const uint32_t tint = static_cast<uint32_t>(mesh->GetColor());
            const uint32_t want = scaled.GetARGB();
            // The shifts pick blue, green and red out of the ARGB value; alpha, at shift 24, is
            // not compared. With a tolerance of 1, a channel of 200 may read back as 199, 200 or
            // 201.
            for (const int shift : {0, 8, 16}) {
                SCOPED_TRACE(shift);
                EXPECT_NEAR(static_cast<int>((want >> shift) & 0xFF), static_cast<int>((tint >> shift) & 0xFF), 1);
            }
        }
        const Vectormath::Aos::Vector3 scale = car->GetTransformComponent()->GetLocalScale();
        EXPECT_EQ(1.0f, scale.getX());
        EXPECT_EQ(1.0f, scale.getY());
        EXPECT_EQ(1.0f, scale.getZ());
        // A car that drives keeps the place its prefab gave it.
        EXPECT_FLOAT_EQ(2.0f, LocalY(car, nullptr));
    }
}

TEST_F(CarLoaderLoadTest, AMenuCarStandsOnItsWheels)
{
    // The root goes to the rest height and each wheel to its radius minus the rest height, so the
    // two add up to the radius. With rest height 0.2 and radius 0.4 the root is at 0.2 and the
    // wheel at 0.4 - 0.2 = 0.2, together 0.4. Without a rest height it counts as 0: the root is at
    // 0 and the wheel at 0.33.
    const struct {
        const char* name;
        float restHeight;  // negative: no key
        float radius;
        float rootY;
        float wheelY;
    } cases[] = {
        {"rest height 0.55", 0.55f, 0.33f, 0.55f, 0.33f - 0.55f},
        {"rest height 0.2, radius 0.4", 0.2f, 0.4f, 0.2f, 0.2f},
        {"no rest height", -1.0f, 0.33f, 0.0f, 0.33f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cartest::CarPrefab prefab;
        prefab.restHeight = c.restHeight;
        prefab.wheelRadius = c.radius;
        Write(cartest::CarModel(), prefab);
        // Each row writes another prefab under the same path, hence a new cache for each.
        qx::m3g::ObjectCache cache;
        const ActorPtr car = CarLoader().LoadFrontendPrefab(kPrefabPath, cache, false, qx::Color::RED);
        ASSERT_TRUE(car);
        EXPECT_FLOAT_EQ(c.rootY, LocalY(car, nullptr));
        EXPECT_FLOAT_EQ(c.wheelY, LocalY(car, kLeftWheel));
        EXPECT_FLOAT_EQ(c.wheelY, LocalY(car, kRightWheel));
        // x and z stay.
        const ActorPtr right = car->FindRelativeActor(kRightWheel);
        EXPECT_FLOAT_EQ(0.8f, right->GetTransformComponent()->GetLocalPosition().getX());
        EXPECT_FLOAT_EQ(1.3f, right->GetTransformComponent()->GetLocalPosition().getZ());
        // The menus light the car themselves: the track's tint stops.
        EXPECT_FALSE(RootComponent<lighting::AmbientLightingComponent>(car)->lightingEnabled);
        // Menu cars always paint vertex colours.
        EXPECT_NE(nullptr, CarLoader::GetMesh(car, CarLoader::kMetalMeshPath)->GetVertexBuffer()->GetColors());
    }
}

TEST_F(CarLoaderLoadTest, OnlyAskedForAreTheWheelsMotionBlurred)
{
    const ActorPtr still = CarLoader().LoadFrontendPrefab(kPrefabPath, m_Cache, false, qx::Color::WHITE);
    ASSERT_TRUE(still);
    // The open count shows more than the missing texture does: a car that did not ask for blur
    // must not even read the file.
    EXPECT_EQ(0, m_Files->GetOpenCount(CarLoader::kBlurredWheelTexturePath));
    EXPECT_EQ(nullptr, WheelTexture(still, kLeftWheel));

    const ActorPtr blurred = CarLoader().LoadFrontendPrefab(kPrefabPath, m_Cache, true, qx::Color::WHITE);
    ASSERT_TRUE(blurred);
    // The count covers both loads. The first added nothing, so 1 means that the second opened the
    // file once for all its wheels.
    EXPECT_EQ(1, m_Files->GetOpenCount(CarLoader::kBlurredWheelTexturePath));
    ::m3g::Texture2D* texture = WheelTexture(blurred, kLeftWheel);
    // Fatal, because the next check goes through the pointer.
    ASSERT_NE(nullptr, texture);
    EXPECT_NE(nullptr, texture->GetImage());
    // One texture for every wheel.
    EXPECT_EQ(texture, WheelTexture(blurred, kRightWheel));
}

TEST_F(CarLoaderLoadTest, WhatAPrefabLacksIsLoggedAndTheCarStillLoads)
{
    // Removed after SetUp, so the texture is the one thing the load cannot find. The car must
    // still come back, its wheels as the model has them, here without a texture.
    m_Files->RemoveFile(CarLoader::kBlurredWheelTexturePath);
    ActorPtr menuCar;
    std::string log = qx::testsupport::CapturedStderr(
        [&] { menuCar = CarLoader().LoadFrontendPrefab(kPrefabPath, m_Cache, true, qx::Color::WHITE); });
    ASSERT_TRUE(menuCar);
    EXPECT_EQ(nullptr, WheelTexture(menuCar, kLeftWheel));
    EXPECT_NE(log.find("texture_wheels_blurry.m3g\"; the wheels keep their own texture"), std::string::npos) << log;

    // The car components add a rigid body to every prefab that lacks one;
    // a tree made in code can still come without.
    const ActorPtr bare = boost::make_shared<cs::Actor>(L"bare");
    // Called directly on the bare actor, with no prefab load before it. One call has to log both
    // lines, so the missing rigid body must not keep the missing transform from being reported.
    log = qx::testsupport::CapturedStderr([&] { CarLoader().ProcessPrefabActor(bare); });
    EXPECT_NE(log.find("car \"bare\" has no rigid body"), std::string::npos) << log;
    EXPECT_NE(log.find("car \"bare\" has no transform"), std::string::npos) << log;
}

// Cars of one model loaded one after another, through one cache: each
// keeps its own paint and wheel texture.
TEST_F(CarLoaderLoadTest, CarsOfOneModelArePreparedApart)
{
    // On tier 0 race cars carry their paint as vertex colours, as menu cars do, so one helper can
    // read the paint of all the cars compared here.
    CarLoader::OverrideTier(0);
    // The order matters. Blue after red would show a vertex buffer shared through the cache, and a
    // race car after the menu car would show a blurred texture left on the shared wheel model.
    const ActorPtr red = CarLoader().LoadPrefab(kPrefabPath, m_Cache, qx::Color::RED);
    const ActorPtr blue = CarLoader().LoadPrefab(kPrefabPath, m_Cache, qx::Color::BLUE);
    const ActorPtr menu = CarLoader().LoadFrontendPrefab(kPrefabPath, m_Cache, true, qx::Color::GREEN);
    const ActorPtr race = CarLoader().LoadPrefab(kPrefabPath, m_Cache, qx::Color::WHITE);
    ASSERT_TRUE(red && blue && menu && race);
    // Red, green and blue of the first vertex. The bytes are signed, so & 0xFF turns -1 back into
    // 255. With fewer than three bytes the result is empty, which fails the comparison instead of
    // reading past the end.
    const auto firstColour = [](const ActorPtr& car) {
        const std::vector<signed char> bytes =
            cartest::BytesOf(CarLoader::GetMesh(car, CarLoader::kMetalMeshPath)->GetVertexBuffer()->GetColors());
        return bytes.size() < 3 ? std::vector<int>() : std::vector<int>{bytes[0] & 0xFF, bytes[1] & 0xFF, bytes[2] & 0xFF};
    };
    // Checked only once all four cars are loaded, so that a later load repainting an earlier car
    // would be caught. These pure colours are expected to come through the loader's scaling
    // unchanged.
    EXPECT_EQ((std::vector<int>{255, 0, 0}), firstColour(red));
    EXPECT_EQ((std::vector<int>{0, 0, 255}), firstColour(blue));
    EXPECT_EQ((std::vector<int>{0, 255, 0}), firstColour(menu));
    EXPECT_NE(nullptr, WheelTexture(menu, kLeftWheel));
    EXPECT_EQ(nullptr, WheelTexture(race, kLeftWheel));
}

TEST_F(CarLoaderLoadTest, APrefabFileWithoutRootGivesNoCar)
{
    // The actor in this file is called "root" but the prefab is called "car". The loader goes by
    // the prefab's name, so it finds no car here.
    m_Files->AddFile(L"/published/cars/models/other.prefabs.sb",
                     support::TrackSceneBuilder::Prefab(support::SceneActor{"root", {cartest::TransformRecord(0, 0, 0)}, {}}, "car"));
    m_Files->AddFile(L"/published/cars/models/garbage.prefabs.sb", "not a database");
    // Three causes, one outcome: a file with another prefab, a file that is no database, and no
    // file at all. Both loaders must give a null car and not throw or crash.
    for (const wchar_t* path : {L"/published/cars/models/other.prefabs.sb",
                                L"/published/cars/models/garbage.prefabs.sb", L"/published/cars/models/none.prefabs.sb"}) {
        SCOPED_TRACE(qx::StringToStdString(path));
        ActorPtr race, menu;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            race = CarLoader().LoadPrefab(path, m_Cache, qx::Color::WHITE);
            menu = CarLoader().LoadFrontendPrefab(path, m_Cache, true, qx::Color::WHITE);
        });
        EXPECT_FALSE(race);
        EXPECT_FALSE(menu);
        EXPECT_NE(log.find("no car prefab \"root\""), std::string::npos) << log;
    }
}

// The race and menu loaders load a car from its description: the prefab
// it names, in the paint it starts with.
TEST_F(CarLoaderLoadTest, ACarDescriptionNamesThePrefabAndThePaintOfItsCar)
{
    // The colour record leaves out blue and alpha. The expected (20, 10, 0, 255) shows what they
    // default to: no blue, and full alpha.
    m_Files->AddFile(L"/published/cars/racer_x.prefabs.sb",
                     support::ContentPrefabBuilder::Prefab(
                         {support::SceneRecord("CarDescriptionComponent")
                              .String("PrefabFilename", "/published/cars/models/test_car.prefabs.sb")
                              .Object("DefaultCarColor", support::SceneRecord().Int("Red", 20).Int("Green", 10))}));
    // A description is an ordinary prefab and not a car, so the deserializer reads it directly;
    // CarLoader comes in only for the car file that it names.
    const ActorPtr descriptionRoot = cs::SceneDeserializer::DeserializePrefab(
        L"/published/cars/racer_x.prefabs.sb", L"root", m_Cache, cs::AssetCollection::AssetFilter());
    // Points into descriptionRoot, which has to stay alive until the car has been loaded from the
    // name and colour below.
    const CarDescriptionComponent* description = RootComponent<CarDescriptionComponent>(descriptionRoot);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(qx::Color(20, 10, 0, 255).GetARGB(), description->m_DefaultColor.GetARGB());

    const ActorPtr car =
        CarLoader().LoadFrontendPrefab(description->m_PrefabFilename, m_Cache, true, description->m_DefaultColor);
    ASSERT_TRUE(car);
    // (20, 10, 0) is darker than the minimum: it is lifted to (25, 16, 7).
    EXPECT_EQ(qx::Color(25, 16, 7, 255).GetARGB(), RootComponent<RaycastCarComponent>(car)->GetPaintColor().GetARGB());
}

}  // namespace
}  // namespace car
}  // namespace zarn

namespace zarn {
namespace car {
namespace {

// The sample box car as make-sample-content writes it, loaded as the race
// and the menus load it.
class SampleBoxCarLoad : public ::testing::Test {
protected:
    static constexpr const wchar_t* kBoxCarPath = L"/published/cars/models/box_car.prefabs.sb";

    void SetUp() override
    {
        // Each step needs the one before it: a directory to write to, content written there, then
        // the mount. A failed ASSERT ends SetUp and gtest skips the test body, while TearDown
        // still runs.
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
        cartest::RegisterCarPrefabTypes();
        qx::VFS::GetVFS()->Clear();
        // Real files this time: the content/published directory appears as /published, so
        // kBoxCarPath is read from content/published/cars/models/box_car.prefabs.sb in the
        // temporary directory.
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        CarLoader::OverrideTier(-1);
        qx::VFS::GetVFS()->Clear();
    }

    // Vertices of the mesh at path, 0 without one.
    static int Vertices(const ActorPtr& car, const wchar_t* path)
    {
        const CarLoader::MeshPtr mesh = CarLoader::GetMesh(car, path);
        return mesh ? mesh->GetVertexBuffer()->GetVertexCount() : 0;
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleBoxCarLoad, ARaceCarDrawsOneBodyMeshOnTierZeroAndItsGlassApartAbove)
{
    // The parts as the prefab holds them, before any preparation.
    const ActorPtr raw = cs::SceneDeserializer::DeserializePrefab(kBoxCarPath, L"root", m_Cache,
                                                                  cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(raw);
    // The same prefab read through the lower-detail redirection but without the loader's other
    // steps, so the low body can be counted before anything is joined to it.
    const ActorPtr lowRaw =
        cs::SceneDeserializer::DeserializePrefab(kBoxCarPath, L"root", m_Cache, &zarn::car::AssetFilter);
    ASSERT_TRUE(lowRaw);
    // The counts are measured and not written down, so the sample's shapes may change without
    // breaking the test; only the sums further down have to hold.
    const int glass = Vertices(raw, CarLoader::kWindowsMeshPath);
    const int plastic = Vertices(raw, CarLoader::kPlasticMeshPath);
    const int lamps = Vertices(raw, CarLoader::kLightsMeshPath);
    const int badges = Vertices(raw, CarLoader::kBadgingMeshPath);
    const int body = Vertices(raw, CarLoader::kMetalMeshPath);
    const int lowBody = Vertices(lowRaw, CarLoader::kMetalMeshPath);
    const wchar_t kBrakeLeft[] = L"Chassis/Locator_brakelight_left/Locator_brakelight_left/mesh";
    const wchar_t kBrakeRight[] = L"Chassis/Locator_brakelight_right/Locator_brakelight_right/mesh";
    // Only the left light is measured. The later check for 2 * brake relies on the right one
    // having as many vertices.
    const int brake = Vertices(raw, kBrakeLeft);
    // A part that was missing from the sample would count 0 and slip through the sums unnoticed,
    // so each must have vertices first.
    for (const int vertices : {glass, plastic, lamps, badges, body, brake})
        ASSERT_GT(vertices, 0);
    // The lower-detail body is a mesh of its own.
    ASSERT_NE(body, lowBody);

    // On tier 0 the parts join the low body, and the window and badge paths hold nothing. Higher
    // up, plastic and lamps join the glass, while body and badges stay apart. Say glass 10,
    // plastic 20, lamps 5, badges 4, body 100 and low body 40: tier 0 gives a body of 10 + 20 + 4
    // + 5 + 40 = 79, tiers 1 and 3 give glass 35, body 100 and badges 4.
    const struct {
        int tier;
        int glassVertices;
        int bodyVertices;
        int badgeVertices;
    } cases[] = {
        {0, 0, glass + plastic + badges + lamps + lowBody, 0},
        {1, glass + plastic + lamps, body, badges},
        {3, glass + plastic + lamps, body, badges},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tier);
        CarLoader::OverrideTier(c.tier);
        // Every load goes through the same cache, the unprepared ones first. Joining meshes for
        // one car must therefore leave the cached model as it was, or the next tier's counts would
        // be off.
        const ActorPtr car = CarLoader().LoadPrefab(kBoxCarPath, m_Cache, qx::Color::RED);
        ASSERT_TRUE(car);
        EXPECT_EQ(c.glassVertices, Vertices(car, CarLoader::kWindowsMeshPath));
        EXPECT_EQ(c.bodyVertices, Vertices(car, CarLoader::kMetalMeshPath));
        EXPECT_EQ(c.badgeVertices, Vertices(car, CarLoader::kBadgingMeshPath));
        // The right brake light joined the left one.
        EXPECT_EQ(2 * brake, Vertices(car, kBrakeLeft));
        EXPECT_EQ(0, Vertices(car, kBrakeRight));
        const physics::RigidBodyComponent* rigid = RootComponent<physics::RigidBodyComponent>(car);
        ASSERT_NE(nullptr, rigid);
        EXPECT_EQ(63, rigid->GetCollisionMask());
    }
}

TEST_F(SampleBoxCarLoad, AMenuCarStandsOnItsBlurredWheels)
{
    const ActorPtr car = CarLoader().LoadFrontendPrefab(kBoxCarPath, m_Cache, true, qx::Color::WHITE);
    ASSERT_TRUE(car);
    const RaycastCarComponent* raycast = RootComponent<RaycastCarComponent>(car);
    ASSERT_NE(nullptr, raycast);
    // Taken from the loaded car, so that the expected heights follow whatever the sample's prefab
    // says.
    const float restHeight = raycast->GetChassisRestHeight();
    EXPECT_FLOAT_EQ(restHeight, car->GetTransformComponent()->GetLocalPosition().getY());
    orvostl::vector<cs::component_ptr<RaycastWheelComponent>> found;
    car->GetComponentsInChildren<RaycastWheelComponent>(car, found);
    int wheels = 0;
    int textured = 0;
    for (const auto& wheel : found) {
        const ActorPtr actor = wheel->GetActor();
        ASSERT_TRUE(actor);
        ++wheels;
        // Checked before the mesh is looked at, because a wheel whose mesh has joined another one
        // must still stand at the right height.
        EXPECT_FLOAT_EQ(wheel->GetRadius() - restHeight, actor->GetTransformComponent()->GetLocalPosition().getY());
        // The right rear wheel's mesh has joined the left one's.
        const ActorPtr mesh = actor->GetChildren().front()->GetChildren().front();
        // A wheel without a mesh component has no texture to check. It still counts as a wheel but
        // not as a textured one.
        if (!mesh->GetMeshComponent())
            continue;
        auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetMeshComponent()->GetMesh()->GetAppearance(0));
        ASSERT_NE(nullptr, appearance);
        EXPECT_NE(nullptr, appearance->GetTexture(0));
        ++textured;
    }
    // The totals guard the loop: had no wheels been found, none of its checks would have run. Four
    // wheels with one mesh joined to another leave three with a texture.
    EXPECT_EQ(4, wheels);
    EXPECT_EQ(3, textured);
}

}  // namespace
}  // namespace car
}  // namespace zarn
