// Optimize and MergeLights on car trees built in code (CarMeshBuilder.h):
// what joins the glass, which right-hand parts go into their left twins and
// where they land, which meshes leave the fog, and the one-mesh body of a
// car that drives on the slowest devices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarMeshBuilder.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/VertexArrayTextureUnit.h"
#include "support/Captured.h"
#include "zarn/car/loading/CarLoader.h"

namespace zarn {
namespace car {
namespace {

using cartest::CarActorPtr;
using cartest::MeshBuilder;
using cartest::MeshPtr;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The path runs through chassis, locator, pivot and mesh actor, and the tests climb from its end
// to reach the pivot or the locator. In this layout the pivot repeats the locator's name.
const wchar_t kBrakeLeft[] = L"Chassis/Locator_brakelight_left/Locator_brakelight_left/mesh";
const wchar_t kBrakeRight[] = L"Chassis/Locator_brakelight_right/Locator_brakelight_right/mesh";
// In the second layout the pivots of the lights have the same name on both sides, so the locator
// is what tells left from right.
const wchar_t kBrakeLeft2[] = L"Chassis/Locator_brakelight_left/MESH_brakelight/mesh";
const wchar_t kBrakeRight2[] = L"Chassis/Locator_brakelight_right/MESH_brakelight/mesh";
const wchar_t kHeadLeft2[] = L"Chassis/Locator_headlight_left/MESH_headlight/mesh";
const wchar_t kHeadRight2[] = L"Chassis/Locator_headlight_right/MESH_headlight/mesh";
const wchar_t kFrontLeft2[] = L"Chassis/Locator_wheel_front_left/FrontWheelLeftMesh/mesh";
const wchar_t kFrontRight2[] = L"Chassis/Locator_wheel_front_right/FrontWheelRightMesh/mesh";

// Each test pins the tier it runs on and hands the device's back.
class CarLoaderOptimizeTest : public ::testing::Test {
protected:
    // The override is static and would carry over into the next test. TearDown also runs after a
    // fatal assertion has ended a test early, which a reset at the end of the test body would not.
    void TearDown() override { CarLoader::OverrideTier(-1); }

    CarActorPtr NewCar() { return cartest::TransformedActor(L"root"); }

    // A mesh whose appearance 0 has a compositing mode with the threshold.
    static MeshPtr WithMode(const MeshPtr& mesh, float alphaThreshold)
    {
        midp::ReferenceCountedPointer<::m3g::CompositingMode> mode(new ::m3g::CompositingMode());
        mode->SetAlphaThreshold(alphaThreshold);
        mesh->GetAppearance(0)->SetCompositingMode(mode.get());
        return mesh;
    }

    static bool HasMeshComponent(const CarActorPtr& root, const wchar_t* path)
    {
        // Looks for the component and not for a mesh in it: a component whose mesh is null counts
        // as present, and a path without an actor counts as absent.
        const CarActorPtr actor = root->FindRelativeActor(path);
        return actor && actor->GetMeshComponent();
    }

    static ::m3g::Fog* FogOf(const MeshPtr& mesh, int submesh = 0)
    {
        // The cast of a null appearance gives null, so null means either no appearance or one
        // without a Fog of its own. A part taken out of the fog is known by having a Fog object,
        // not by lacking one.
        auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(submesh));
        return appearance ? appearance->GetFog() : nullptr;
    }

    static int Vertices(const MeshPtr& mesh) { return mesh->GetVertexBuffer()->GetVertexCount(); }

    // The full car of the first layout, every part a small strip of its
    // own size so that the joined counts tell which parts went where.
    CarActorPtr FullCar()
    {
        // The parts add up to 25 vertices. Glass, plastic and lamps make 12, the badges bring that
        // to 18 and the metal to 25. The metal alone has colours, and the thresholds of glass and
        // badges differ, 0 against 0.5, so that a handover can be seen.
        const CarActorPtr root = NewCar();
        cartest::PlaceMesh(root, CarLoader::kWindowsMeshPath, WithMode(MeshBuilder::Strip(4).Build(), 0.0f));
        cartest::PlaceMesh(root, CarLoader::kPlasticMeshPath, MeshBuilder::Strip(3).Build());
        cartest::PlaceMesh(root, CarLoader::kLightsMeshPath, MeshBuilder::Strip(5).Build());
        cartest::PlaceMesh(root, CarLoader::kBadgingMeshPath, WithMode(MeshBuilder::Strip(6).Build(), 0.5f));
        cartest::PlaceMesh(root, CarLoader::kMetalMeshPath,
                           MeshBuilder::Strip(7).WithColour(10, 20, 30, -1).Build());
        return root;
    }
};

TEST_F(CarLoaderOptimizeTest, TheGlassTakesThePlasticAndTheLampsWithTheirNormalsPrepared)
{
    // On tier 2 the badges and the metal stay apart, so the glass shows the effect of plastic and
    // lamps alone.
    CarLoader::OverrideTier(2);
    const CarActorPtr car = FullCar();
    // Held from before the call to show that the glass mesh is extended in place and stays under
    // its path.
    const MeshPtr glass = CarLoader::GetMesh(car, CarLoader::kWindowsMeshPath);
    CarLoader::Optimize(car, true);

    ASSERT_EQ(glass, CarLoader::GetMesh(car, CarLoader::kWindowsMeshPath));
    EXPECT_EQ(4 + 3 + 5, Vertices(glass));
    // A part's component has to go once its vertices are in the glass, or the part would be drawn
    // twice.
    EXPECT_FALSE(HasMeshComponent(car, CarLoader::kPlasticMeshPath));
    EXPECT_FALSE(HasMeshComponent(car, CarLoader::kLightsMeshPath));
    // Glass and lamps halved, plastic all -128.
    const std::vector<signed char> normals = cartest::BytesOf(glass->GetVertexBuffer()->GetNormals());
    ASSERT_EQ(size_t(12 * 3), normals.size());
    for (int v = 0; v < 12; ++v) {
        SCOPED_TRACE(v);
        // Glass takes vertices 0 to 3, plastic 4 to 6 and lamps 7 to 11. ScaleNormals has one
        // factor for a whole mesh, so parts that need different normals must be prepared before
        // they are joined. 63 is what 127 * 0.5 truncates to.
        const bool plastic = v >= 4 && v < 7;
        EXPECT_EQ(plastic ? -128 : 0, normals[v * 3]);
        EXPECT_EQ(plastic ? -128 : 63, normals[v * 3 + 1]);
    }
    // The normals double as unit-1 coordinates at 4/255: the plastic's land
    // near -2, off the environment map.
    const ::m3g::VertexArrayTextureUnit* unit = glass->GetVertexBuffer()->GetTextureUnit(1);
    // CombineMesh drops unit 1, so finding it here means that it was set after the joins. A halved
    // normal of 63 decodes to 63 * 4 / 255, about 0.99, far from the plastic's -2.
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetArray(), glass->GetVertexBuffer()->GetNormals());
    EXPECT_FLOAT_EQ(4.0f / 255.0f, unit->GetScale());
    EXPECT_NEAR(-2.0f, unit->GetScale() * -128.0f, 0.01f);
    EXPECT_EQ(0.0f, unit->GetBiasS());
}

// In these cases the badges go into the glass on tier 0 and stay apart on the higher tiers, and
// the glass joins the metal on tier 0 when the car drives. The menu car on tier 0 therefore has 4
// + 3 + 6 + 5 = 18 vertices of glass and 7 of metal.
TEST_F(CarLoaderOptimizeTest, WhatJoinsWhatFollowsTheTierAndWhetherTheCarDrives)
{
    const struct {
        const char* name;
        int tier;
        bool drives;
        bool glassLeft;
        bool badgesApart;
        // Read just when the glass is left, so the 0 of the first case is a filler.
        int glassVertices;
        int bodyVertices;
    } cases[] = {
        {"drives, tier 0: one body mesh", 0, true, false, false, 0, 4 + 3 + 6 + 5 + 7},
        {"drives, tier 1", 1, true, true, true, 4 + 3 + 5, 7},
        {"drives, tier 3", 3, true, true, true, 4 + 3 + 5, 7},
        {"menu car, tier 0: badges in the glass", 0, false, true, false, 4 + 3 + 6 + 5, 7},
        {"menu car, tier 2", 2, false, true, true, 4 + 3 + 5, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarLoader::OverrideTier(c.tier);
        // Each case needs a fresh car, because Optimize removes components and grows meshes.
        const CarActorPtr car = FullCar();
        CarLoader::Optimize(car, c.drives);
        EXPECT_EQ(c.glassLeft, HasMeshComponent(car, CarLoader::kWindowsMeshPath));
        if (c.glassLeft) {
            EXPECT_EQ(c.glassVertices, Vertices(CarLoader::GetMesh(car, CarLoader::kWindowsMeshPath)));
        }
        // The one-mesh body is found under the metal's path, not the glass's, so this lookup
        // serves each case.
        EXPECT_EQ(c.bodyVertices, Vertices(CarLoader::GetMesh(car, CarLoader::kMetalMeshPath)));
        EXPECT_EQ(c.badgesApart, HasMeshComponent(car, CarLoader::kBadgingMeshPath));
        if (c.badgesApart) {
            const MeshPtr badges = CarLoader::GetMesh(car, CarLoader::kBadgingMeshPath);
            // Badges that stay apart get a Fog of their own. Those joined into the glass have no
            // appearance left to carry one.
            ASSERT_NE(FogOf(badges), nullptr);
            EXPECT_EQ(-1, FogOf(badges)->GetMode());
        }
    }
}

TEST_F(CarLoaderOptimizeTest, OnTierZeroACarThatDrivesIsOneMeshWithAWhiteGlassAndAPaintedBody)
{
    CarLoader::OverrideTier(0);
    const CarActorPtr car = FullCar();
    // Fetched first, because the glass's component is gone after the call. The comparison below
    // shows that the metal was appended to this mesh and the result put under the metal's path.
    const MeshPtr glass = CarLoader::GetMesh(car, CarLoader::kWindowsMeshPath);
    CarLoader::Optimize(car, true);

    const MeshPtr body = CarLoader::GetMesh(car, CarLoader::kMetalMeshPath);
    ASSERT_EQ(glass, body);
    // The join drops unit 1: the whole-body mesh has no environment
    // coordinates.
    EXPECT_EQ(nullptr, body->GetVertexBuffer()->GetTextureUnit(1));
    // CombineMesh keeps colours when both sides have them, so the colourless glass must be given
    // white, -1 in each signed byte, before the metal joins. Without that step the car's paint
    // would be lost.
    const std::vector<signed char> colours = cartest::BytesOf(body->GetVertexBuffer()->GetColors());
    ASSERT_EQ(size_t(25 * 4), colours.size());
    for (int v = 0; v < 25; ++v) {
        SCOPED_TRACE(v);
        // 4 + 3 + 6 + 5 is 18, so the metal starts there. Its bytes are 10, 20, 30 and -1, so
        // bytes 0 and 2 tell paint from white, while byte 3 is -1 in both.
        const bool painted = v >= 18;
        EXPECT_EQ(painted ? 10 : -1, colours[v * 4]);
        EXPECT_EQ(painted ? 30 : -1, colours[v * 4 + 2]);
        EXPECT_EQ(-1, colours[v * 4 + 3]);
    }
    // The badges gave the glass their cut-out threshold; joined before the
    // fog step, their part is drawn with the glass's appearance, in fog.
    EXPECT_FLOAT_EQ(0.5f, body->GetAppearance(0)->GetCompositingMode()->GetAlphaThreshold());
    // Null is wanted here: a fog-free setting meant for the badges would take the whole car out of
    // the scene's fog.
    EXPECT_EQ(nullptr, FogOf(body));
    EXPECT_FALSE(HasMeshComponent(car, CarLoader::kBadgingMeshPath));
}

TEST_F(CarLoaderOptimizeTest, PartComponentsWithoutAMeshAreStillRemoved)
{
    CarLoader::OverrideTier(3);
    const CarActorPtr car = NewCar();
    const MeshPtr glass = WithMode(MeshBuilder::Strip(4).Build(), 0.0f);
    cartest::PlaceMesh(car, CarLoader::kWindowsMeshPath, glass);
    // These components exist but hold no mesh, so there is nothing to append. They must still go,
    // and the glass must still get its unit 1 with its vertex count unchanged.
    cartest::PlaceMesh(car, CarLoader::kPlasticMeshPath, MeshPtr());
    cartest::PlaceMesh(car, CarLoader::kLightsMeshPath, MeshPtr());
    CarLoader::Optimize(car, true);
    EXPECT_FALSE(HasMeshComponent(car, CarLoader::kPlasticMeshPath));
    EXPECT_FALSE(HasMeshComponent(car, CarLoader::kLightsMeshPath));
    EXPECT_EQ(4, Vertices(glass));
    EXPECT_NE(nullptr, glass->GetVertexBuffer()->GetTextureUnit(1));
}

TEST_F(CarLoaderOptimizeTest, WithoutGlassOnlyTheLightsMerge)
{
    // Tier 0 and a car that drives would call for the one-mesh body, but without glass there is no
    // mesh to gather the parts in. Plastic and metal stay as they are, and the merge of the lights
    // must run all the same.
    CarLoader::OverrideTier(0);
    const CarActorPtr car = NewCar();
    cartest::PlaceMesh(car, CarLoader::kPlasticMeshPath, MeshBuilder::Strip(3).Build());
    cartest::PlaceMesh(car, CarLoader::kMetalMeshPath, MeshBuilder::Strip(7).Build());
    // The merge extends the left mesh itself, so this pointer later shows 3 + 3 = 6 vertices.
    const MeshPtr left = MeshBuilder::Strip(3).Build();
    cartest::PlaceMesh(car, kBrakeLeft, left);
    cartest::PlaceMesh(car, kBrakeRight, MeshBuilder::Strip(3).Build());
    CarLoader::Optimize(car, true);
    EXPECT_TRUE(HasMeshComponent(car, CarLoader::kPlasticMeshPath));
    EXPECT_EQ(7, Vertices(CarLoader::GetMesh(car, CarLoader::kMetalMeshPath)));
    EXPECT_EQ(6, Vertices(left));
    EXPECT_FALSE(HasMeshComponent(car, kBrakeRight));
}

// Faults of the data that the joins cannot take: the part is kept as it
// was, drawn apart, with a log line, rather than lost.
TEST_F(CarLoaderOptimizeTest, APartThatCannotJoinTheGlassIsKeptApartWithALogLine)
{
    // Tier 0 is the tier on which badges try to join the glass, so one run reaches both refusals.
    CarLoader::OverrideTier(0);
    const CarActorPtr car = NewCar();
    const MeshPtr glass = WithMode(MeshBuilder::Strip(4).Build(), 0.0f);
    cartest::PlaceMesh(car, CarLoader::kWindowsMeshPath, glass);
    MeshBuilder plastic = MeshBuilder::Strip(3);
    // Without unit 0 coordinates CombineMesh refuses the plastic and leaves the glass at its 4
    // vertices.
    plastic.texCoords.clear();
    cartest::PlaceMesh(car, CarLoader::kPlasticMeshPath, plastic.Build());
    // Badges without a compositing mode cannot hand over their threshold.
    cartest::PlaceMesh(car, CarLoader::kBadgingMeshPath, MeshBuilder::Strip(6).Build());
    const std::string log = qx::testsupport::CapturedStderr([&] { CarLoader::Optimize(car, false); });
    EXPECT_TRUE(HasMeshComponent(car, CarLoader::kPlasticMeshPath));
    EXPECT_TRUE(HasMeshComponent(car, CarLoader::kBadgingMeshPath));
    EXPECT_EQ(4, Vertices(glass));
    EXPECT_NE(log.find("plastic mesh could not join the glass"), std::string::npos) << log;
    EXPECT_NE(log.find("the badges stay apart"), std::string::npos) << log;
    // Kept apart, the badges are drawn fog-free like the other lights.
    EXPECT_NE(nullptr, FogOf(CarLoader::GetMesh(car, CarLoader::kBadgingMeshPath)));
}

// Where each appended vertex lands, in the chassis's space: the left
// mesh is drawn at its locator times every transform down to its "mesh"
// actor.
std::vector<Point3> InChassis(const CarActorPtr& car, const wchar_t* meshPath, const MeshPtr& mesh, int first)
{
    // The path must begin with the chassis, whose own transform is left out so that points on both
    // sides can be compared in its space. The argument first skips vertices at the front: 3
    // returns what was appended to a mesh of 3.
    std::wstring path(meshPath);
    Matrix4 placed = Matrix4::identity();
    // Chassis/locator/pivot/mesh: every actor below the chassis.
    const size_t chassisEnd = path.find(L'/') + 1;
    // For Chassis/A/B/mesh the search starts behind the first slash, so the loop multiplies the
    // transforms of Chassis/A and Chassis/A/B. The parent stands on the left, so a point passes
    // through the innermost transform first.
    for (size_t at = path.find(L'/', chassisEnd); at != std::wstring::npos; at = path.find(L'/', at + 1))
        placed = placed * CarLoader::GetTransform(car, qx::String(path.substr(0, at).c_str()));
    // No slash follows the last part of the path, so the loop ends before the mesh actor and its
    // transform is applied here.
    placed = placed * CarLoader::GetTransform(car, qx::String(path.c_str()));
    const std::vector<float> values = cartest::DecodedPositions(*mesh);
    std::vector<Point3> points;
    for (size_t v = static_cast<size_t>(first); v * 3 < values.size(); ++v)
        points.push_back(Point3((placed * Point3(values[v * 3], values[v * 3 + 1], values[v * 3 + 2])).getXYZ()));
    return points;
}

TEST_F(CarLoaderOptimizeTest, TheMergedRightPartsLieWhereTheyStood)
{
    // A merged vertex is drawn through the left side's transforms, so it must be stored to suit
    // them. With the other transforms at identity, a right wheel vertex at local x 0.5 stands at
    // 0.8 + 0.5 = 1.3; behind the mirrored left pivot it has to be -2.1, as -0.8 + 2.1 is 1.3. A
    // brake light vertex at 0.5 stands at 1.1 and is stored as 1.7.
    const struct {
        const char* name;
        const wchar_t* left;
        const wchar_t* right;
        Vector3 leftLocator;
        Vector3 rightLocator;
        bool mirroredLeftPivot;
    } cases[] = {
        {"rear wheels", CarLoader::kRearLeftWheelMeshPath, CarLoader::kRearRightWheelMeshPath,
         Vector3(-0.8f, 0.33f, 1.3f), Vector3(0.8f, 0.33f, 1.3f), true},
        {"brake lights", kBrakeLeft, kBrakeRight, Vector3(-0.6f, 0.7f, 2.1f), Vector3(0.6f, 0.7f, 2.1f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CarActorPtr car = NewCar();
        const MeshPtr left = MeshBuilder::Strip(3).Build();
        const MeshPtr right = MeshBuilder::Strip(4, 10.0f).Build();
        cartest::PlaceMesh(car, c.left, left);
        cartest::PlaceMesh(car, c.right, right);
        const std::wstring leftPath(c.left), rightPath(c.right);
        // Cuts parts off the end of a path: 1 leads from the mesh actor to its pivot, 2 to the
        // locator.
        const auto parentOf = [](const std::wstring& p, int up) {
            std::wstring out = p;
            for (int i = 0; i < up; ++i)
                out = out.substr(0, out.rfind(L'/'));
            return out;
        };
        const int toLocator = 2;
        car->FindRelativeActor(qx::String(parentOf(leftPath, toLocator).c_str()))
            ->GetTransformComponent()
            ->SetLocalPosition(c.leftLocator);
        car->FindRelativeActor(qx::String(parentOf(rightPath, toLocator).c_str()))
            ->GetTransformComponent()
            ->SetLocalPosition(c.rightLocator);
        // The left wheel's pivot mirrors the wheel model, so that one model
        // serves both sides.
        if (c.mirroredLeftPivot)
            car->FindRelativeActor(qx::String(parentOf(leftPath, 1).c_str()))
                ->GetTransformComponent()
                ->SetLocalScale(Vector3(-1.0f, 1.0f, 1.0f));
        // Taken before the merge, while the right part is still in the tree, as the reference for
        // where its vertices belong.
        const std::vector<Point3> stood = InChassis(car, c.right, right, 0);

        CarLoader::MergeLights(car);

        EXPECT_FALSE(HasMeshComponent(car, c.right));
        ASSERT_EQ(7, Vertices(left));
        // The left mesh's own 3 vertices come first, so the appended ones start at 3. They are now
        // seen through the left side's transforms, mirror included.
        const std::vector<Point3> now = InChassis(car, c.left, left, 3);
        ASSERT_EQ(stood.size(), now.size());
        for (size_t v = 0; v < now.size(); ++v) {
            SCOPED_TRACE(v);
            EXPECT_NEAR(stood[v].getX(), now[v].getX(), 2e-3f);
            EXPECT_NEAR(stood[v].getY(), now[v].getY(), 2e-3f);
            EXPECT_NEAR(stood[v].getZ(), now[v].getZ(), 2e-3f);
        }
        // The mirror turns the appended wheel's triangles round; the lights
        // keep theirs. The left part's own triangle stays first.
        const std::vector<int> indices = cartest::IndicesOf(left->GetIndexBuffer(0));
        // The right strip's triangles (0, 1, 2) and (1, 2, 3) move up by 3 to (3, 4, 5) and (4, 5,
        // 6). With two corners swapped they become (3, 5, 4) and (4, 6, 5).
        const std::vector<int> mirrored = {0, 1, 2, 3, 5, 4, 4, 6, 5};
        const std::vector<int> straight = {0, 1, 2, 3, 4, 5, 4, 5, 6};
        EXPECT_EQ(c.mirroredLeftPivot ? mirrored : straight, indices);
        // Lights leave the fog; wheels stay in it.
        EXPECT_EQ(!c.mirroredLeftPivot, FogOf(left) != nullptr);
    }
}

TEST_F(CarLoaderOptimizeTest, ARightComponentWithoutAMeshIsRemovedAndALoneLeftLightStaysFogFree)
{
    // The empty right component adds no vertices, but it is removed and the left light still
    // leaves the fog.
    const CarActorPtr withEmptyRight = NewCar();
    const MeshPtr left = MeshBuilder::Strip(3).Build();
    cartest::PlaceMesh(withEmptyRight, kBrakeLeft, left);
    cartest::PlaceMesh(withEmptyRight, kBrakeRight, MeshPtr());
    CarLoader::MergeLights(withEmptyRight);
    EXPECT_FALSE(HasMeshComponent(withEmptyRight, kBrakeRight));
    EXPECT_EQ(3, Vertices(left));
    ASSERT_NE(nullptr, FogOf(left));

    // Here the right side has no actor at all. In this layout the left light leaves the fog even
    // so, while the second layout's left brake light then keeps the scene's fog.
    const CarActorPtr lone = NewCar();
    const MeshPtr loneLeft = MeshBuilder::Strip(3).Build();
    cartest::PlaceMesh(lone, kBrakeLeft, loneLeft);
    CarLoader::MergeLights(lone);
    EXPECT_EQ(loneLeft, CarLoader::GetMesh(lone, kBrakeLeft));
    EXPECT_EQ(3, Vertices(loneLeft));
    ASSERT_NE(nullptr, FogOf(loneLeft));
    EXPECT_EQ(-1, FogOf(loneLeft)->GetMode());
}

// The wheel merge of this layout hangs on the left brake light: without it both wheels stay apart.
// The right brake light merely decides whether the left one leaves the fog. Moving the wheel step
// within MergeLights could change which cars get merged wheels.
TEST_F(CarLoaderOptimizeTest, TheSecondLayoutMergesItsWheelsOnlyBehindItsBrakeLight)
{
    const struct {
        const char* name;
        bool leftBrake;
        bool rightBrake;
        bool wheelsMerged;
        bool leftBrakeFogFree;
    } cases[] = {
        {"both brake lights", true, true, true, true},
        {"no right brake light: the left keeps the scene's fog", true, false, true, false},
        {"no left brake light: the wheels are never reached", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CarActorPtr car = NewCar();
        const MeshPtr leftBrake = MeshBuilder::Strip(3).Build();
        if (c.leftBrake)
            cartest::PlaceMesh(car, kBrakeLeft2, leftBrake);
        if (c.rightBrake)
            cartest::PlaceMesh(car, kBrakeRight2, MeshBuilder::Strip(3).Build());
        const MeshPtr leftWheel = MeshBuilder::Strip(4).Build();
        cartest::PlaceMesh(car, kFrontLeft2, leftWheel);
        cartest::PlaceMesh(car, kFrontRight2, MeshBuilder::Strip(4).Build());
        // The headlights of this layout sit under "MESH_headlight".
        const MeshPtr leftHead = MeshBuilder::Strip(3).Build();
        cartest::PlaceMesh(car, kHeadLeft2, leftHead);
        cartest::PlaceMesh(car, kHeadRight2, MeshBuilder::Strip(5).Build());

        CarLoader::MergeLights(car);

        // 3 + 5 is 8 in each case, as the headlights do not depend on a brake light.
        EXPECT_EQ(8, Vertices(leftHead));
        EXPECT_NE(nullptr, FogOf(leftHead));
        // Merged, the left wheel holds 4 + 4 vertices; otherwise it keeps its 4 and the right
        // wheel its component.
        EXPECT_EQ(c.wheelsMerged ? 8 : 4, Vertices(leftWheel));
        EXPECT_EQ(!c.wheelsMerged, HasMeshComponent(car, kFrontRight2));
        // Without this condition the last case would examine a mesh that was never placed in the
        // car.
        if (c.leftBrake) {
            EXPECT_EQ(c.leftBrakeFogFree, FogOf(leftBrake) != nullptr);
        }
    }
}

TEST_F(CarLoaderOptimizeTest, LightEffectsPoliceAndBadgePartsShareOneFogFreeFog)
{
    const CarActorPtr car = NewCar();
    MeshBuilder twoParts = MeshBuilder::Strip(3);
    twoParts.submeshes = 2;
    const MeshPtr lightfx = twoParts.Build();
    // A submesh without an appearance is passed over.
    lightfx->SetAppearance(1, nullptr);
    const MeshPtr cop = MeshBuilder::Strip(3).Build();
    const MeshPtr badges = MeshBuilder::Strip(3).Build();
    cartest::PlaceMesh(car, CarLoader::kLightFxMeshPath, lightfx);
    cartest::PlaceMesh(car, CarLoader::kCopMeshPath, cop);
    cartest::PlaceMesh(car, CarLoader::kBadgingMeshPath, badges);
    CarLoader::MergeLights(car);
    ASSERT_NE(nullptr, FogOf(lightfx));
    EXPECT_EQ(-1, FogOf(lightfx)->GetMode());
    // The fog step must not create an appearance just to have somewhere to put the Fog.
    EXPECT_EQ(nullptr, lightfx->GetAppearance(1));
    // The pointers are compared, so the parts must share one object; a change to it reaches all
    // three together.
    EXPECT_EQ(FogOf(lightfx), FogOf(cop));
    EXPECT_EQ(FogOf(lightfx), FogOf(badges));
}

}  // namespace
}  // namespace car
}  // namespace zarn
