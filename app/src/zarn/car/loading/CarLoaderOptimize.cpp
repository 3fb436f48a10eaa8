// The mesh preparation of a loaded car: the glass absorbs the small parts,
// right-hand lights and wheels are appended into their left twins, the
// lights leave the scene fog, and on the slowest devices a car that drives
// becomes one body mesh.

#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/loading/CarLoaderLog.h"

namespace zarn {
namespace car {

namespace {

using qx::componentsold::Actor;
using qx::componentsold::m3g::MeshComponent;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector4;

// Glass, badge and lamp normals are halved before they join the glass, so
// that the glass's normal-derived environment coordinates stay in range.
constexpr float kJoinedNormalFactor = 0.5f;
// Plastic parts point every normal the same way: their environment
// coordinates land off the map and they show no reflection.
constexpr signed char kPlasticNormal = -128;
// The glass's unit-1 coordinates are its byte normals at this scale.
constexpr float kGlassEnvironmentScale = 4.0f / 255.0f;
// Neither the linear nor the exponential mode: the renderer draws the
// appearances that carry it without fog.
constexpr int kLightFogMode = -1;

MeshComponent* FindMeshComponent(const CarLoader::ActorPtr& root, const wchar_t* path)
{
    const CarLoader::ActorPtr actor = root->FindRelativeActor(path);
    return actor ? actor->GetMeshComponent() : nullptr;
}

// The component that holds a mesh, the first of the paths that has one.
MeshComponent* FindFirstMesh(const CarLoader::ActorPtr& root, const wchar_t* const* paths)
{
    for (; *paths; ++paths) {
        MeshComponent* component = FindMeshComponent(root, *paths);
        if (component && component->GetMesh())
            return component;
    }
    return nullptr;
}

MeshComponent* FindFirstComponent(const CarLoader::ActorPtr& root, const wchar_t* const* paths)
{
    for (; *paths; ++paths) {
        if (MeshComponent* component = FindMeshComponent(root, *paths))
            return component;
    }
    return nullptr;
}

void RemoveMeshComponent(MeshComponent* component)
{
    if (Actor* actor = component->GetActorPointer())
        actor->RemoveComponent(component);
}

void SetEveryNormal(::m3g::Mesh& mesh, signed char value)
{
    ::m3g::VertexBuffer* vertices = mesh.GetVertexBuffer();
    ::m3g::VertexArray* normals = vertices ? vertices->GetNormals() : nullptr;
    if (!normals || normals->GetComponentType() != ::m3g::VertexArray::kByte) {
        QX_LOG(g_CarLoaderWarn) << "Optimize: plastic mesh without byte normals; its normals are kept\n";
        return;
    }
    const int count = normals->GetVertexCount() * normals->GetComponentCount();
    midp::array<signed char> bytes(count);
    for (int i = 0; i < count; ++i)
        bytes[i] = value;
    normals->Set(0, normals->GetVertexCount(), bytes);
}

void SetFogOnAppearances(::m3g::Mesh& mesh, ::m3g::Fog* fog)
{
    for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
        if (::m3g::Appearance* appearance = dynamic_cast<::m3g::Appearance*>(mesh.GetAppearance(i)))
            appearance->SetFog(fog);
    }
}

::m3g::CompositingMode* CompositingModeOf(::m3g::Mesh& mesh)
{
    ::m3g::AppearanceBase* appearance = mesh.GetSubmeshCount() > 0 ? mesh.GetAppearance(0) : nullptr;
    return appearance ? appearance->GetCompositingMode() : nullptr;
}

// Appends the mesh of the component into the glass and takes the component
// out of the car. A join that is refused keeps the part as it was, drawn on
// its own, instead of losing it.
void JoinIntoGlass(::m3g::Mesh& glass, MeshComponent* part, const char* what, bool halveNormals)
{
    const CarLoader::MeshPtr mesh = part->GetMesh();
    if (mesh) {
        if (halveNormals)
            CarLoader::ScaleNormals(mesh.get(), kJoinedNormalFactor);
        if (!CarLoader::CombineMesh(&glass, mesh.get(), nullptr)) {
            QX_LOG(g_CarLoaderWarn) << "Optimize: the " << what << " could not join the glass; kept apart\n";
            return;
        }
    }
    RemoveMeshComponent(part);
}

enum class PairMatrix { kLight, kMirroredWheel };
enum class PairFog { kAlways, kNever, kWhenRightFound };

struct PairStep {
    const wchar_t* leftMeshes[3];
    const wchar_t* leftLocator;
    const wchar_t* rightMeshes[3];
    const wchar_t* rightLocator;
    PairMatrix matrix;
    PairFog fog;
    // A missing left mesh ends MergeLights: cars of the first layout stop
    // here before the second layout's wheels.
    bool endsWithoutLeft;
};

const PairStep kPairSteps[] = {
    {{L"Chassis/Locator_brakelight_left/Locator_brakelight_left/mesh", nullptr},
     L"Chassis/Locator_brakelight_left",
     {L"Chassis/Locator_brakelight_right/Locator_brakelight_right/mesh", nullptr},
     L"Chassis/Locator_brakelight_right",
     PairMatrix::kLight,
     PairFog::kAlways,
     false},
    {{L"Chassis/Locator_headlight_left/Locator_headlight_left/mesh", L"Chassis/Locator_headlight_left/MESH_headlight/mesh",
      nullptr},
     L"Chassis/Locator_headlight_left",
     {L"Chassis/Locator_headlight_right/Locator_headlight_right/mesh",
      L"Chassis/Locator_headlight_right/MESH_headlight/mesh", nullptr},
     L"Chassis/Locator_headlight_right",
     PairMatrix::kLight,
     PairFog::kAlways,
     false},
    {{L"Chassis/RearAxle/Locator_suspension_rear_left/MESH_wheel_rear_left/mesh", nullptr},
     L"Chassis/RearAxle/Locator_suspension_rear_left",
     {L"Chassis/RearAxle/Locator_suspension_rear_right/MESH_wheel_rear_right/mesh", nullptr},
     L"Chassis/RearAxle/Locator_suspension_rear_right",
     PairMatrix::kMirroredWheel,
     PairFog::kNever,
     false},
    {{L"Chassis/Locator_brakelight_left/MESH_brakelight/mesh", nullptr},
     L"Chassis/Locator_brakelight_left",
     {L"Chassis/Locator_brakelight_right/MESH_brakelight/mesh", nullptr},
     L"Chassis/Locator_brakelight_right",
     PairMatrix::kLight,
     PairFog::kWhenRightFound,
     true},
    {{L"Chassis/Locator_wheel_front_left/FrontWheelLeftMesh/mesh", nullptr},
     L"Chassis/Locator_wheel_front_left",
     {L"Chassis/Locator_wheel_front_right/FrontWheelRightMesh/mesh", nullptr},
     L"Chassis/Locator_wheel_front_right",
     PairMatrix::kMirroredWheel,
     PairFog::kNever,
     false},
    {{L"Chassis/Locator_wheel_rear_left/RearWheelLeftMesh/mesh", nullptr},
     L"Chassis/Locator_wheel_rear_left",
     {L"Chassis/Locator_wheel_rear_right/RearWheelRightMesh/mesh", nullptr},
     L"Chassis/Locator_wheel_rear_right",
     PairMatrix::kMirroredWheel,
     PairFog::kNever,
     false},
};

// The left side's factor of the pair matrix: L for lights, L·S for wheels,
// where S mirrors x so that a left wheel's mesh serves the right side too.
Matrix4 LeftFactor(const Matrix4& left, PairMatrix kind)
{
    if (kind == PairMatrix::kLight)
        return left;
    const Matrix4 mirror(Vector4(-1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                         Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    return left * mirror;
}

// False when the step's missing left mesh ends MergeLights.
bool RunPairStep(const CarLoader::ActorPtr& root, const PairStep& step, ::m3g::Fog* fog)
{
    MeshComponent* left = FindFirstMesh(root, step.leftMeshes);
    if (!left)
        return !step.endsWithoutLeft;
    const Matrix4 leftFactor = LeftFactor(CarLoader::GetTransform(root, step.leftLocator), step.matrix);
    MeshComponent* right = FindFirstComponent(root, step.rightMeshes);
    if (right) {
        bool joined = true;
        if (const CarLoader::MeshPtr rightMesh = right->GetMesh()) {
            const Matrix4 matrix = Vectormath::Aos::inverse(leftFactor) * CarLoader::GetTransform(root, step.rightLocator);
            joined = CarLoader::CombineMesh(left->GetMesh().get(), rightMesh.get(), &matrix);
            if (!joined)
                QX_LOG(g_CarLoaderWarn) << "MergeLights: \"" << qx::String(step.rightLocator)
                                        << "\" could not join its left twin; kept apart\n";
        }
        if (joined)
            RemoveMeshComponent(right);
    }
    const bool fogFree = step.fog == PairFog::kAlways || (step.fog == PairFog::kWhenRightFound && right);
    if (fogFree)
        SetFogOnAppearances(*left->GetMesh(), fog);
    return true;
}

}  // namespace

void CarLoader::Optimize(const ActorPtr& root, bool bodyMerge)
{
    if (!root)
        return;
    const bool slowest = GetTier() == 0;
    MeshComponent* glassComponent = FindMeshComponent(root, kWindowsMeshPath);
    const MeshPtr glass = glassComponent ? glassComponent->GetMesh() : MeshPtr();
    if (glass) {
        ScaleNormals(glass.get(), kJoinedNormalFactor);

        if (MeshComponent* plastic = FindMeshComponent(root, kPlasticMeshPath)) {
            if (const MeshPtr mesh = plastic->GetMesh())
                SetEveryNormal(*mesh, kPlasticNormal);
            JoinIntoGlass(*glass, plastic, "plastic mesh", false);
        }

        if (slowest) {
            if (MeshComponent* badges = FindMeshComponent(root, kBadgingMeshPath)) {
                // The badges are cut out by their alpha threshold, which the
                // glass's compositing mode takes over once they are joined;
                // without both modes they stay a mesh of their own.
                ::m3g::CompositingMode* glassMode = CompositingModeOf(*glass);
                ::m3g::CompositingMode* badgeMode = badges->GetMesh() ? CompositingModeOf(*badges->GetMesh()) : nullptr;
                if (glassMode && badgeMode) {
                    glassMode->SetAlphaThreshold(badgeMode->GetAlphaThreshold());
                    JoinIntoGlass(*glass, badges, "badge mesh", true);
                } else {
                    QX_LOG(g_CarLoaderWarn) << "Optimize: the glass or the badges have no compositing mode; "
                                               "the badges stay apart\n";
                }
            }
        }

        if (MeshComponent* lamps = FindMeshComponent(root, kLightsMeshPath))
            JoinIntoGlass(*glass, lamps, "lamp mesh", true);

        ConvertNormalsToTexCoords(glass.get(), kGlassEnvironmentScale);
    }

    MergeLights(root);

    if (!bodyMerge || !slowest || !glass)
        return;
    MeshComponent* bodyComponent = FindMeshComponent(root, kMetalMeshPath);
    const MeshPtr body = bodyComponent ? bodyComponent->GetMesh() : MeshPtr();
    if (!body)
        return;
    // The glass part turns white so that the joined mesh, drawn with the
    // glass's appearance, keeps the body's paint in the body's vertex
    // colours and shows the glass as it was.
    ColourMesh(glass.get(), qx::Color::WHITE);
    if (!CombineMesh(glass.get(), body.get(), nullptr)) {
        QX_LOG(g_CarLoaderWarn) << "Optimize: the body could not join the glass; both are kept\n";
        return;
    }
    bodyComponent->TakeMesh(*glassComponent);
    RemoveMeshComponent(glassComponent);
}

void CarLoader::MergeLights(const ActorPtr& root)
{
    if (!root)
        return;
    const midp::ReferenceCountedPointer<::m3g::Fog> fog(new ::m3g::Fog());
    fog->SetMode(kLightFogMode);

    for (const wchar_t* path : {kLightFxMeshPath, kCopMeshPath, kBadgingMeshPath}) {
        if (const MeshPtr mesh = GetMesh(root, path))
            SetFogOnAppearances(*mesh, fog.get());
    }
    for (const PairStep& step : kPairSteps) {
        if (!RunPairStep(root, step, fog.get()))
            return;
    }
}

}  // namespace car
}  // namespace zarn
