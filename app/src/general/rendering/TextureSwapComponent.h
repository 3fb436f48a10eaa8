#pragma once
// Shows another look on an actor's mesh: when the actor enters a scene, the
// image of a ".m3g" image file becomes the texture of unit 0 of the mesh's
// first submesh. Scene and prefab files name the file under
// "TextureFilename"; the car loader sets it in code before the car enters
// its scene.
//
// The appearance is copied before the texture goes in, so the other meshes
// that share it (every car loaded from one model shares the file's
// appearances through the object cache) keep their own look. A file that
// cannot be read, or whose first object is not an image, leaves the mesh as
// it was.
//
// Game thread, like the scene the actor enters.

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
namespace serialization {
class Object;
}
}  // namespace qx

namespace general {
namespace rendering {

class TextureSwapComponent : public qx::componentsold::Component {
public:
    TextureSwapComponent();
    ~TextureSwapComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "TextureFilename", empty when the record lacks it.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Puts the file's image on the actor's mesh (see above). The file comes
    // through the application's 3D object cache.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    // The virtual path of the ".m3g" file whose first root object is the
    // image; takes effect the next time the actor enters a scene.
    const qx::String& GetTextureFilename() const { return m_TextureFilename; }
    void SetTextureFilename(const qx::String& path) { m_TextureFilename = path; }

private:
    qx::String m_TextureFilename;
};

}  // namespace rendering
}  // namespace general
