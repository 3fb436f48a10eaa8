#pragma once
// Scene data for the physics components, written record by record from the
// scene format (SbObjectBuilder) rather than through our own writer, and a
// ".m3g" file of collision meshes written from the model format tables.
//
//   actor:      {"name", "children": [actor...], "components": [record...]}
//   transform:  "TransformComponent" {"LocalTranslation" {x,y,z},
//               "LocalRotation" {yaw,pitch,roll} in degrees, "LocalScale" {x,y,z}}
//   body:       "RigidBodyComponent" {"Mass", "CollisionGroup"}
//   box:        "BoxColliderComponent" {"HalfExtents" {"X","Y","Z"}}
//   mesh:       "MeshColliderComponent" {"MeshShapes" [{"path"}...]}
//   shape:      "MeshShapeComponent" {"VertexBuffer" {"asset","path"},
//               "IndexBuffers" [{"asset","path"}...], "MaterialNames" [{"Name"}...]}

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"
#include "vectormath/Vectormath.h"

namespace physicstest {

// Writes one component record and returns its object index.
using ComponentWriter = std::function<int(support::SbObjectBuilder&)>;

struct ActorData {
    std::string name;
    std::vector<ComponentWriter> components;
    std::vector<ActorData> children;
};

ComponentWriter Transform(const Vectormath::Aos::Vector3& position, float yawDegrees = 0.0f,
                          const Vectormath::Aos::Vector3& scale = Vectormath::Aos::Vector3(1.0f));
// Each key is left out when not given, as data without it would be.
ComponentWriter RigidBody(std::optional<float> mass, std::optional<int> collisionGroup);
ComponentWriter BoxCollider(std::optional<Vectormath::Aos::Vector3> halfExtents);
ComponentWriter MeshCollider(const std::vector<std::string>& meshShapePaths);
// A "MaterialNames" entry given as nullopt has no "Name" key; no list at
// all leaves the key out.
struct MeshShapeData {
    std::string asset;
    std::string vertexPath;
    std::vector<std::string> indexPaths;
    std::optional<std::vector<std::optional<std::string>>> materialNames;
};
ComponentWriter MeshShape(const MeshShapeData& data);
// A record with one text field, for a key stored with the wrong kind.
ComponentWriter StringField(const std::string& type, const std::string& key, const std::string& value);

std::string Scene(const std::vector<ActorData>& actors);

// A ".m3g" file whose root group "meshes" holds the mesh "ground": a
// square of side 20 at y = 0 centred on the origin, two triangles wound
// clockwise seen from above (paths "ground/vertices", "ground/indices_1"),
// and a second submesh with the same triangles ("ground/indices_2").
std::string GroundFile();
constexpr float kGroundHalfSide = 10.0f;

// The actor's first component of class T, or null (also without actor).
template <class T>
qx::componentsold::component_ptr<T> On(const boost::shared_ptr<qx::componentsold::Actor>& actor)
{
    return actor ? qx::componentsold::component_ptr_cast<T>(actor->GetComponent(T::Type()))
                 : qx::componentsold::component_ptr<T>();
}

// Buffers made in code: float positions, three a vertex (scale 1, no
// bias), and a triangle list.
midp::ReferenceCountedPointer<m3g::VertexBuffer> Positions(const std::vector<float>& xyz);
midp::ReferenceCountedPointer<m3g::IndexBuffer> TriangleList(const std::vector<int>& indices);

// Loads scene files from an in-memory file system mounted at "/".
class SceneLoader {
public:
    SceneLoader();
    ~SceneLoader();

    void AddFile(const qx::String& path, const std::string& bytes);
    boost::shared_ptr<qx::componentsold::Scene> Load(const std::vector<ActorData>& actors);
    // The root actor of that name in the last scene loaded.
    boost::shared_ptr<qx::componentsold::Actor> Root(const std::string& name) const;

private:
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
};

}  // namespace physicstest
