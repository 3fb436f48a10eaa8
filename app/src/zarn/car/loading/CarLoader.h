#pragma once
// Turns a car prefab into a car ready to draw: finds its meshes and locators
// by fixed actor paths, joins meshes to cut draw calls (re-quantising the
// joined vertices into 16-bit values), paints it, dresses it in the locked
// look and gives it its environment map.
//
// The loader is stateless; callers make one on the stack. Every operation
// runs on the thread that loads the car (a loading worker for every load),
// on a car that is not yet in a scene, except ApplyColor from the menu,
// which repaints a car in the menu scene on the game thread. Nothing here
// takes a lock: the car's tree belongs to the calling thread until it is
// handed over.
//
// The operations split by concern across files: CarLoaderLayout.cpp (the
// path look-ups), CarLoaderMesh.cpp (joining and quantising), CarLoaderPaint.cpp
// (paint, locked look, environment map, nitro), and the loads and the mesh
// preparation for the device's tier in their own files.
//
// Car prefab layout, paths relative to the root actor (names compare in
// lower case; every mesh is the MeshComponent of an actor named "mesh"):
//   root                        RigidBody, Transform, RaycastCar
//     Chassis/MESH_metal        the painted body
//     Chassis/MESH_windows      glass, the first mesh of the body merge
//     Chassis/MESH_plastic, MESH_lights, MESH_badging, MESH_lightfx, MESH_cop
//     Chassis/Locator_brakelight_left|right  (and headlight) with a mesh
//                               under the locator's own name or MESH_brakelight
//     Chassis/RearAxle|FrontAxle/Locator_suspension_*/MESH_wheel_*/mesh
//     Chassis/Locator_wheel_*/…WheelLeft|RightMesh/mesh (the second layout)
//     Bonnet/mesh               the bonnet view's mesh

#include <boost/shared_ptr.hpp>

#include <atomic>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "vectormath/Vectormath.h"

namespace m3g {
class IndexBuffer;
class Mesh;
class Texture2D;
class VertexArray;
}  // namespace m3g

namespace qx {
namespace componentsold {
class Actor;
}
namespace m3g {
class ObjectCache;
}
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraControllerManager;
}

namespace car {

class CarLoader {
public:
    using ActorPtr = boost::shared_ptr<qx::componentsold::Actor>;
    using MeshPtr = midp::ReferenceCountedPointer<::m3g::Mesh>;
    using MeshList = orvostl::vector<MeshPtr>;
    using IndexBufferPtr = midp::ReferenceCountedPointer<::m3g::IndexBuffer>;
    using VertexArrayPtr = midp::ReferenceCountedPointer<::m3g::VertexArray>;
    using CameraManagerPtr = boost::shared_ptr<cameras::CameraControllerManager>;

    // Box-fitted values lie within +-kBoxFitHalfRange (half of kBoxFitRange),
    // clear of the ends of a 16-bit integer.
    static constexpr float kBoxFitRange = 65500.0f;
    static constexpr int kBoxFitHalfRange = 32750;
    // 16-bit indices reach 65,535: a joined mesh holds at most this many.
    static constexpr int kMaxJoinedVertices = 65536;
    // Texture units of an appearance; ApplyTexture puts submesh i on unit i.
    static constexpr int kTextureUnits = 2;
    // Colours darker than this value percent are lifted to value byte 25.
    static constexpr int kMinimumValuePercent = 10;

    static const wchar_t* const kLockedTexturePath;  // "/published/textures/cars/texture_car_locked.m3g"
    static const wchar_t* const kBlurredWheelTexturePath;  // "/published/textures/cars/texture_wheels_blurry.m3g"

    // Paths of the layout above, relative to the root actor.
    static const wchar_t* const kMetalMeshPath;         // "Chassis/MESH_metal/mesh"
    static const wchar_t* const kWindowsMeshPath;       // "Chassis/MESH_windows/mesh"
    static const wchar_t* const kPlasticMeshPath;       // "Chassis/MESH_plastic/mesh"
    static const wchar_t* const kLightsMeshPath;        // "Chassis/MESH_lights/mesh"
    static const wchar_t* const kBadgingMeshPath;       // "Chassis/MESH_badging/mesh"
    static const wchar_t* const kLightFxMeshPath;       // "Chassis/MESH_lightfx/mesh"
    static const wchar_t* const kCopMeshPath;           // "Chassis/MESH_cop/mesh"
    static const wchar_t* const kBonnetMeshPath;        // "Bonnet/mesh"
    static const wchar_t* const kRearLeftWheelMeshPath;    // "Chassis/RearAxle/Locator_suspension_rear_left/MESH_wheel_rear_left/mesh"
    static const wchar_t* const kRearRightWheelMeshPath;   // "Chassis/RearAxle/Locator_suspension_rear_right/MESH_wheel_rear_right/mesh"
    static const wchar_t* const kFrontLeftWheelMeshPath;   // "Chassis/FrontAxle/Locator_suspension_front_left/MESH_wheel_front_left/mesh"
    static const wchar_t* const kFrontRightWheelMeshPath;  // "Chassis/FrontAxle/Locator_suspension_front_right/MESH_wheel_front_right/mesh"

    CarLoader() = default;

    // ---- Loads and preparation for the device's tier -------------------

    // A car that will drive, painted and prepared for the device's tier;
    // empty when the file holds no "root" prefab.
    ActorPtr LoadPrefab(const qx::String& prefabPath, qx::m3g::ObjectCache& cache, const qx::Color& colour);
    // A car for the menus and the showroom.
    ActorPtr LoadFrontendPrefab(const qx::String& prefabPath, qx::m3g::ObjectCache& cache, bool blurredWheels,
                                const qx::Color& colour);
    void ProcessPrefabActor(const ActorPtr& root);
    void ProcessFrontendPrefabActor(const ActorPtr& root, qx::m3g::ObjectCache& cache, bool blurredWheels);
    // Joins the glass with the plastic parts and lamps (and the badges on
    // tier 0), runs MergeLights and, with bodyMerge on tier 0, makes the body
    // one mesh.
    static void Optimize(const ActorPtr& root, bool bodyMerge);
    // Appends the right lights and wheels into their left twins and takes
    // the lights out of the fog.
    static void MergeLights(const ActorPtr& root);

    // The device's performance tier, 0 (slowest) to 3: the application's,
    // unless OverrideTier pinned another.
    static int GetTier();
    // Pins the tier GetTier answers (tests and benchmarks run every tier on
    // one machine); a value outside 0 to 3 returns to the device's tier.
    static void OverrideTier(int tier);

    // ---- Layout look-ups ------------------------------------------------

    // The mesh of the MeshComponent of the actor at path below actor; empty
    // when the actor, the path's actor or its mesh component is missing.
    static MeshPtr GetMesh(const ActorPtr& actor, const qx::String& path);
    static MeshPtr GetMesh(const ActorPtr& actor, const wchar_t* path);
    // The local transform (in its parent) of the actor at path below actor;
    // identity, with a log line, when that actor or its transform is
    // missing (callers ask only for actors that exist).
    static Vectormath::Aos::Matrix4 GetTransform(const ActorPtr& actor, const qx::String& path);
    static Vectormath::Aos::Matrix4 GetTransform(const ActorPtr& actor, const wchar_t* path);

    // ---- Mesh joining and quantisation -----------------------------------

    // Appends source into target: the target gets a new vertex buffer
    // (16-bit box-fitted positions and unit-0 coordinates, joined normals,
    // joined colours when both have them, no unit 1) and submesh 0 gets its
    // own indices followed by the source's shifted past the target's
    // vertices. With a matrix the source's positions are carried into the
    // target's space first, and a mirroring matrix reverses the source's
    // winding. Joins outside what the meshes can hold (a null or committed
    // buffer, no positions or normals, no unit-0 coordinates, submesh 0
    // without an explicit triangle list, more than kMaxJoinedVertices) are
    // refused with a log line and a false result; the target is unchanged.
    static bool CombineMesh(::m3g::Mesh* target, ::m3g::Mesh* source, const Vectormath::Aos::Matrix4* matrix);
    // Transforms count points (x, y, z triples) in place as points (w = 1).
    static void TransformArray(float* points, const Vectormath::Aos::Matrix4& matrix, int count);
    // Quantises vertexCount interleaved vectors of componentCount (1 to 3)
    // floats into 16-bit values with one scale and a bias per component:
    // scaleAndBias gets {scale, bias 1, bias 2, bias 3} (biases past the
    // components 0), and scale x output + bias gives the input back. A zero
    // extent (one vertex, or all equal) gives scale 1 and outputs 0; no
    // vectors writes nothing. Non-finite input is refused with a log line
    // and a false result, nothing written.
    static bool BoxFit(const float* input, short* output, float* scaleAndBias, int componentCount, int vertexCount);
    // A new triangle list with every triangle (i0, i1, i2) as (i0, i2, i1);
    // a trailing partial triangle is dropped. Empty for a null buffer.
    static IndexBufferPtr ReverseWinding(const ::m3g::IndexBuffer* indices);
    // A new byte array: first's vertices, then second's, each vertex taking
    // first's component count of bytes. Empty (with a log line) unless both
    // are byte arrays of one component count.
    static VertexArrayPtr CombineByteVertexArray(const ::m3g::VertexArray* first, const ::m3g::VertexArray* second);
    // Every normal byte becomes factor x value, truncated toward zero and
    // clamped to -128..127.
    static void ScaleNormals(::m3g::Mesh* mesh, float factor);
    // The mesh's byte normals also serve as its unit-1 texture coordinates,
    // with this scale and no bias.
    static void ConvertNormalsToTexCoords(::m3g::Mesh* mesh, float scale);

    // ---- Paint, locked look, environment map ------------------------------

    // The paint colour used for colour: lifted to a minimum brightness
    // through whole percent steps of value and saturation; alpha 255.
    static qx::Color ScaleCarColour(const qx::Color& colour);
    // Every vertex of the mesh gets the colour as its vertex colour.
    static void ColourMesh(::m3g::Mesh* mesh, const qx::Color& colour);
    // Appends the body and bonnet meshes that exist.
    static void GetColorableMeshes(const ActorPtr& root, MeshList& meshes);
    // Appends the body, glass and bonnet meshes that exist.
    static void GetHemisphereMappedMeshes(const ActorPtr& root, MeshList& meshes);
    // Paints the colourable meshes with ScaleCarColour(colour): vertex
    // colours unless tierFlag is set on a tier above 0, which uses the mesh
    // colour; the root's RaycastCarComponent keeps the paint.
    static void ApplyColor(const ActorPtr& root, const qx::Color& colour, bool tierFlag);
    // Puts the texture on unit i of submesh i's appearance (made when
    // missing), the mesh and appearance colours white. Units 0 and 1 only:
    // submeshes past them are left alone with a log line.
    static void ApplyTexture(::m3g::Mesh* mesh, ::m3g::Texture2D* texture);
    // The locked look: light effects and badges hidden, every texture-swap
    // component and the body, glass, lamps, plastic and wheels on the
    // locked texture. A locked texture file that gives no image is logged
    // and only the hiding and the texture-swap names are applied.
    static void ApplyLocked(const ActorPtr& root, qx::m3g::ObjectCache& cache, const qx::String& lockedTexturePath);
    // Adds a HemisphereMapComponent over the hemisphere-mapped meshes when
    // there is at least one.
    static void AddHemisphereMap(const ActorPtr& root, ::m3g::Texture2D* texture, const CameraManagerPtr& cameras);
    // Asks the tree's first nitro component for its camera-space effect.
    static void CreateNitroCameraSpaceEffect(const ActorPtr& root);

private:
    // -1: the device's tier.
    static std::atomic<int> s_TierOverride;
};

}  // namespace car
}  // namespace zarn
