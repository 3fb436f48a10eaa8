#pragma once
// An actor's 3D model with its clips, played in the scene's update layer
// "AnimationComponent". Each tick advances the model's animation player by
// the step and poses the actor as the model's followed node now stands
// (its translation, orientation and scale become the actor's local
// transform), so that a mesh component on the actor draws the animated
// node where the clips put it. The renderer never sees the model's own
// tree: it gets the mesh and the actor's world matrix.
//
// Made in code, on the thread that builds the scene; afterwards game thread
// only, like the update manager that ticks it.
//
//     auto model = boost::make_shared<Model>();
//     model->Load(L"/published/models/beacon.m3g", 0);
//     lamp->AddComponent(component_ptr<Component>(new AnimatedModelComponent(model, L"lamp")));
//     ...
//     animated->Play(L"bob");

#include <boost/shared_ptr.hpp>

#include "general/components/UpdateComponent.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transformable.h"
#include "qx/QXString.h"

class Model;

namespace zarn {

class AnimatedModelComponent : public general::components::UpdateComponent {
public:
    static const wchar_t* const kLayerName;  // "AnimationComponent"

    // Without a model, or with a model that has no player, the component
    // ticks without effect. A node name the model's tree lacks leaves the
    // actor where it is while the clips play.
    AnimatedModelComponent();
    AnimatedModelComponent(const boost::shared_ptr<Model>& model, const qx::String& followedNode);
    ~AnimatedModelComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Only the base's "LayerName": the model comes from code.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Starts the clip, looping, cross-faded from the one playing as its
    // table says. False, nothing changed, for a clip the model's table does
    // not hold or a model without a player: the player would otherwise
    // take its fallback clip and weigh every controller to nothing.
    bool Play(const qx::String& clip);

    void Update(const qx::Timestep& step) override;

    const boost::shared_ptr<Model>& GetModel() const { return m_Model; }
    const midp::ReferenceCountedPointer<m3g::Transformable>& GetFollowedNode() const { return m_Followed; }

private:
    // The followed node's pose into the actor's transform.
    void InternalPose();

    boost::shared_ptr<Model> m_Model;
    midp::ReferenceCountedPointer<m3g::Transformable> m_Followed;
};

}  // namespace zarn
