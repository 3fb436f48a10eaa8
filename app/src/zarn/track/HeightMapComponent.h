#pragma once
// The height map of one track piece: names its grid in a collection file,
// takes the grid from the track load's HeightMapLoader and answers road
// heights under world positions. The piece's inverse world matrix is fixed
// when the actor enters the scene (track pieces do not move); the height
// follows the actor's current Y translation. Loaded on the loader thread,
// queried on the game thread afterwards; nothing changes between, no lock.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {

class HeightMapLoader;
class HeightMapResource;

class HeightMapComponent : public qx::componentsold::Component {
public:
    HeightMapComponent();
    ~HeightMapComponent() override;

    // "HeightMapComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "Asset", "SectionPath".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Takes this piece's grid from the loader, replacing any earlier one
    // (null when the file or the section is not there).
    void Load(HeightMapLoader& loader);

    // World position; true with the height written when the piece has data
    // under it, false (height untouched) otherwise, and false without a
    // grid or without a transform.
    bool get(const Vectormath::Aos::Vector3& worldPosition, float& height) const;

    const boost::shared_ptr<HeightMapResource>& GetResource() const { return m_Resource; }

    // Virtual path of the collection file.
    qx::String asset;
    // This piece's "TrackPieceName" in that file.
    qx::String sectionPath;

private:
    boost::shared_ptr<HeightMapResource> m_Resource;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Transform;
    Vectormath::Aos::Matrix4 m_InverseWorld;
};

}  // namespace track
}  // namespace zarn
