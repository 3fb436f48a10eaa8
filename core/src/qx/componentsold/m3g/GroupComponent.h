#pragma once
// An empty group that carries the placement and the keyframe animation of a
// named node of a ".m3g" file, so that the animator component can play that
// animation for the actor and copy the pose back into its transform. The
// group has no children: only its transform and tracks matter.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "qx/componentsold/m3g/NodeComponent.h"

namespace qx {
namespace componentsold {

class AssetCollection;

namespace m3g {

class GroupComponent : public NodeComponent {
public:
    GroupComponent();
    ~GroupComponent() override;

    static const ComponentType* Type();
    const ComponentType* GetType() const override;
    static component_ptr<Component> Create();
    // Reads the group record through the deserializer's asset collection.
    static void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                            SceneDeserializer& deserializer);

    // The group record: "GroupName" names the node inside the file
    // "/" + "FileName". An empty name, a missing object or one that cannot be
    // placed leaves the component without a group.
    void LoadGroup(AssetCollection& assets, const serialization::Object& record);

    // Copies the actor's local pose into the group. The node binding of the
    // base is not wanted here: the group is not drawn.
    void OnActorAddedToScene(Scene* scene) override;

    const midp::ReferenceCountedPointer<::m3g::Group>& GetGroup() const { return m_Group; }

private:
    midp::ReferenceCountedPointer<::m3g::Group> m_Group;
};

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
