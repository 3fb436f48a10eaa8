#pragma once
// Base of the components that need a regular tick. Each names an update
// layer of its scene's ComponentUpdateManager ("Default" unless the class or
// the scene data gives another) and is ticked there, per frame or per fixed
// step, while its active flag is set. The flag follows the enabled state of
// the actor: it is set by Activate() and when the actor becomes enabled,
// and cleared when the actor becomes disabled.
//
// A component registered in a manager's layers leaves them when it is
// destroyed, so a layer never calls into a freed component.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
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
namespace components {

class ComponentUpdateManager;

class UpdateComponent : public qx::componentsold::Component {
public:
    static const wchar_t* const kDefaultLayerName;  // "Default"

    UpdateComponent();
    explicit UpdateComponent(const qx::String& layerName);
    ~UpdateComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "LayerName"; a record without the key keeps the component's layer.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Sets the flag and calls OnActivated, also when it was set already.
    void Activate();
    void OnActorEnabled() override;
    void OnActorDisabled() override;

    virtual void Update(const qx::Timestep& step);
    virtual void OnActivated();
    virtual void OnDeactivated();

    bool IsActive() const { return m_Active; }
    const qx::String& GetLayerName() const { return m_LayerName; }
    void SetLayerName(const qx::String& name) { m_LayerName = name; }

private:
    friend class ComponentUpdateManager;

    bool m_Active = false;
    qx::String m_LayerName;
    // The managers whose layers list this component, once per entry; told
    // when the component goes.
    orvostl::vector<ComponentUpdateManager*> m_Managers;
};

}  // namespace components
}  // namespace general
