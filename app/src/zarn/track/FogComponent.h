#pragma once
// The linear fog of a track's scene: a colour with a near and a far
// distance, kept in a fog object of the scene graph made with the
// component and owned for its life. An environment variant may name
// another fog component whose settings are copied in with CopyFrom.
//
// LoadData and CopyFrom run on the race loader's worker thread while the
// track's scene is being built; nothing changes the fog afterwards.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Fog.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class FogComponent : public qx::componentsold::Component {
public:
    FogComponent();
    ~FogComponent() override;

    // "FogComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "Near", "Far" (0 each; a value that is not finite is logged and read
    // as 0), then the colour from top-level "Red", "Green", "Blue" when the
    // record has "Red", else from its "Colour" object; opaque.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Takes over the other fog's colour and distances; mode and density
    // stay. A null source is refused with a log line.
    void CopyFrom(const qx::componentsold::component_ptr<FogComponent>& other);

    // Never null.
    const midp::ReferenceCountedPointer<m3g::Fog>& GetFog() const { return fog; }

    midp::ReferenceCountedPointer<m3g::Fog> fog;
};

}  // namespace track
}  // namespace zarn
