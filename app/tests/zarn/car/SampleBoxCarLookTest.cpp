// The box car's model, textures and descriptions that make-sample-content
// writes, loaded as the car loader finds them, and the painted car drawn
// from above into a headless frame buffer.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>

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

namespace {

namespace cs = qx::componentsold;
using cartest::CarActorPtr;
using zarn::car::CarLoader;

constexpr const wchar_t* kBoxCarPath = L"/published/cars/models/box_car.prefabs.sb";

class SampleBoxCarLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
        zarn::RegisterComponentTypes();
        for (const cs::ComponentType* type :
             {zarn::car::VehicleInputStateComponent::Type(), zarn::car::EngineComponent::Type(),
              zarn::car::RaycastCarComponent::Type(), zarn::car::RaycastAxleComponent::Type(),
              zarn::car::RaycastWheelComponent::Type(), zarn::car::CarDescriptionComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        CarLoader::OverrideTier(-1);
        qx::VFS::GetVFS()->Clear();
    }

    CarActorPtr LoadCar()
    {
        return cs::SceneDeserializer::DeserializePrefab(kBoxCarPath, L"root", m_Cache, cs::AssetCollection::AssetFilter());
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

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
        L"Chassis/MESH_cop/mesh",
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
        EXPECT_EQ(nullptr, vertices->GetTexCoords(1, nullptr)) << name;
        const m3g::IndexBuffer* indices = mesh->GetIndexBuffer(0);
        ASSERT_NE(nullptr, indices) << name;
        EXPECT_TRUE(indices->IsExplicit()) << name;
        EXPECT_EQ(m3g::IndexBuffer::kTriangles, indices->GetPrimitiveType()) << name;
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
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.scaleX, CarLoader::GetTransform(car, c.pivot).getElem(0, 0)) << qx::String(c.pivot);
}

TEST_F(SampleBoxCarLook, TierZeroFindsTheLowerDetailBody)
{
    const CarActorPtr car = LoadCar();
    ASSERT_TRUE(car);
    const cs::AssetCollection::ObjectList roots = m_Cache.GetObjects(L"/published/models/cars/box_car.m3g");
    ASSERT_FALSE(roots.empty());
    const auto body = cs::AssetCollection::FindM3GObject(roots.front(), L"MESH_metal/vertices");
    const auto lower = cs::AssetCollection::FindM3GObject(roots.front(), L"MESH_metal_lod/vertices");
    ASSERT_TRUE(body);
    ASSERT_TRUE(lower);
    EXPECT_LT(dynamic_cast<m3g::VertexBuffer*>(lower.get())->GetVertexCount(),
              dynamic_cast<m3g::VertexBuffer*>(body.get())->GetVertexCount());
}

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
    EXPECT_FALSE(CarLoader::GetMesh(car, CarLoader::kLightFxMeshPath)->IsRenderingEnabled());
    EXPECT_FALSE(CarLoader::GetMesh(car, CarLoader::kBadgingMeshPath)->IsRenderingEnabled());
    for (const wchar_t* path : {CarLoader::kMetalMeshPath, CarLoader::kWindowsMeshPath, CarLoader::kRearLeftWheelMeshPath}) {
        auto* look = dynamic_cast<m3g::Appearance*>(CarLoader::GetMesh(car, path)->GetAppearance(0));
        ASSERT_NE(nullptr, look) << qx::String(path);
        ASSERT_NE(nullptr, look->GetTexture(0)) << qx::String(path);
        EXPECT_NE(nullptr, look->GetTexture(0)->GetImage()) << qx::String(path);
    }
}

TEST_F(SampleBoxCarLook, TheDescriptionsDriveTheBoxCarInTheirColours)
{
    struct Case {
        const wchar_t* path;
        qx::Color colour;
    };
    const Case cases[] = {
        {L"/published/cars/cop_a.prefabs.sb", {235, 235, 240, 255}},
        {L"/published/cars/racer_a.prefabs.sb", {200, 100, 50, 255}},
        {L"/published/cars/racer_b.prefabs.sb", {30, 90, 200, 255}},
    };
    for (const Case& c : cases) {
        const CarActorPtr root =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(root) << qx::String(c.path);
        const auto description = cs::component_ptr_cast<zarn::car::CarDescriptionComponent>(
            root->GetComponent(zarn::car::CarDescriptionComponent::Type()));
        ASSERT_TRUE(description) << qx::String(c.path);
        EXPECT_EQ(qx::String(kBoxCarPath), description->m_PrefabFilename) << qx::String(c.path);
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
    CarActorPtr car = LoadCar();
    ASSERT_TRUE(car);
    CarLoader::OverrideTier(3);
    CarLoader::ApplyColor(car, qx::Color(200, 0, 0, 255), true);
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    scene->AddRootActor(car);

    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(64, 64);
    ASSERT_TRUE(target) << "no headless GL context";
    midp::ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    camera->SetParallel(5.0f, 1.0f, 1.0f, 20.0f);
    m3g::Transform cameraToWorld;
    cameraToWorld.PostTranslate(0.0f, 10.0f, 0.0f);
    cameraToWorld.PostRotate(-90.0f, 1.0f, 0.0f, 0.0f);
    target->GetRenderer()->SetCamera(camera.get(), &cameraToWorld);
    midp::ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
    black->SetColor(static_cast<int>(0xFF000000u));
    target->GetRenderer()->Clear(black.get());
    cs::m3g::Render(*target->GetRenderer(), scene);

    // Paint (200, 0, 0) is used as (198, 0, 0). A pixel is 5/64 m.
    support::ExpectPixels(*target, {
                                       {"rear deck: paint", 32, 52, 0xC60000FFu},
                                       {"bonnet: paint", 32, 14, 0xC60000FFu},
                                       {"rear window: glass", 32, 42, 0x2A3848FFu},
                                       {"beside the car", 56, 52, 0x000000FFu},
                                       {"behind the car", 32, 63, 0x000000FFu},
                                   });
    scene->RemoveRootActor(car);
}

}  // namespace
