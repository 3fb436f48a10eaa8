/*
 * Checks the static helpers of CarLoader without loading a prefab: finding a mesh or a local
 * transform by actor path, and choosing the tier. The fixture builds a small actor tree by hand,
 * and the lookups run against it. The tier override is shared by the whole process, so the tier
 * test ends on a call that releases it.
 */
#include <gtest/gtest.h>

#include "CarMeshBuilder.h"
#include "qx/componentsold/Actor.h"
#include "support/VectormathNear.h"
#include "zarn/car/loading/CarLoader.h"

namespace {

using cartest::CarActorPtr;
using cartest::MeshBuilder;
using cartest::MeshPtr;
using Vectormath::Aos::Vector3;
using zarn::car::CarLoader;

class CarLoaderLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = cartest::TransformedActor(L"root");
        body = MeshBuilder::Strip(3).Build();
        cartest::PlaceMesh(root, L"Chassis/MESH_metal/mesh", body);
        // A mesh component with no mesh in it: the path leads to a component, yet GetMesh has to
        // give an empty pointer.
        cartest::PlaceMesh(root, L"Chassis/MESH_plastic/mesh", MeshPtr());
        cartest::EnsurePath(root, L"Chassis/Locator_headlight_left")
            ->GetTransformComponent()
            ->SetLocalPosition(Vector3(-0.7f, 0.4f, -2.0f));
    }

    CarActorPtr root;
    MeshPtr body;
};

TEST_F(CarLoaderLayoutTest, GetMeshFindsTheMeshAtAPathInAnyCase)
{
    const wchar_t* const paths[] = {L"Chassis/MESH_metal/mesh", L"chassis/mesh_metal/mesh", L"CHASSIS/Mesh_Metal/MESH"};
    for (const wchar_t* path : paths)
        EXPECT_EQ(body.get(), CarLoader::GetMesh(root, path).get()) << qx::String(path);
    EXPECT_EQ(body.get(), CarLoader::GetMesh(root, qx::String(CarLoader::kMetalMeshPath)).get());
}

TEST_F(CarLoaderLayoutTest, GetMeshIsEmptyWithoutAnActorOrItsMesh)
{
    struct Case {
        const char* name;
        const wchar_t* path;
    };
    const Case cases[] = {
        {"no such actor", L"Chassis/MESH_windows/mesh"},
        {"no such parent", L"Body/MESH_metal/mesh"},
        {"actor without a mesh component", L"Chassis/MESH_metal"},
        {"mesh component without a mesh", L"Chassis/MESH_plastic/mesh"},
        {"empty path", L""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CarLoader::GetMesh(root, c.path)) << c.name;
    EXPECT_FALSE(CarLoader::GetMesh(CarActorPtr(), CarLoader::kMetalMeshPath));
}

TEST_F(CarLoaderLayoutTest, GetTransformIsTheLocalTransformOfTheActor)
{
    using Vectormath::Aos::Matrix4;
    qx::testsupport::ExpectNear(CarLoader::GetTransform(root, L"chassis/locator_headlight_left"),
                                Matrix4::translation(Vector3(-0.7f, 0.4f, -2.0f)));
    // The tree has no right headlight, and a missing actor gives the identity.
    qx::testsupport::ExpectNear(CarLoader::GetTransform(root, L"Chassis/Locator_headlight_right"), Matrix4::identity());
}

TEST(CarLoaderTierTest, AnOverriddenTierHoldsUntilReleased)
{
    // Read before the first override, so this is the value that must return after each release.
    const int device = CarLoader::GetTier();
    for (int tier = 0; tier <= 3; ++tier) {
        CarLoader::OverrideTier(tier);
        EXPECT_EQ(tier, CarLoader::GetTier());
    }
    CarLoader::OverrideTier(-1);
    EXPECT_EQ(device, CarLoader::GetTier());
    // Tier 2 is held first so that 7, outside 0 to 3, has to release it; if 7 were merely ignored,
    // 2 would stay in force.
    CarLoader::OverrideTier(2);
    CarLoader::OverrideTier(7);
    EXPECT_EQ(device, CarLoader::GetTier());
}

}  // namespace
