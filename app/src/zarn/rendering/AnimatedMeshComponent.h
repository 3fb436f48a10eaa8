#pragma once
// A mesh of its own for an actor, played from a clip table and kept at the
// actor's place: loading copies the root object of the mesh file (with its
// own animation tracks, so that its clips move no other user of the file)
// into a group of the component's, and the group joins the race world of
// its actor's scene once (IRaceWorldSource, the scene's context), on
// entering a scene or on the first update after that race has a world. Each update while the actor is
// enabled places the group at the actor's world transform and advances the
// clips; while it is not, the group's rendering is switched off and the
// group still follows the actor. Nothing here switches rendering back on:
// whoever enables the actor again (the car's nitro effect) switches the
// mesh back on through GetMesh.
// Placed by scene data under the type name "AnimatedMeshComponent":
//   "MeshFile": the ".m3g" file; "AnimationFile": its clip table, or empty
//   for a mesh without clips. The update layer is always
//   "AnimationComponent": the data's "LayerName" is not read.
//
// Loading may run on a loader task; afterwards game thread only, like the
// update manager that ticks it and the race world it adds to.

#include <boost/shared_ptr.hpp>

#include "general/components/UpdateComponent.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "qx/QXString.h"

class AnimPlayer3D;

namespace zarn {
namespace rendering {

class AnimatedMeshComponent : public general::components::UpdateComponent {
public:
    static const wchar_t* const kLayerName;  // "AnimationComponent"

    AnimatedMeshComponent();
    ~AnimatedMeshComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // LoadData alone.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Adds a transform when the actor has none.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // Joins the race world when there is one; otherwise the updates retry.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "MeshFile" and "AnimationFile". Always makes a new group (a group
    // from an earlier load leaves the world it joined, and the new one
    // joins in its place); a file without a root object leaves it empty,
    // and a clip table that does not read leaves the player unbound, each
    // with a log line.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;
    // A negative step is refused with a log line; a world transform that is
    // not finite leaves the group where it was, with a log line.
    void Update(const qx::Timestep& step) override;

    // Null before LoadData.
    const midp::ReferenceCountedPointer<m3g::Group>& GetMesh() const { return m_Mesh; }
    // Chooses the clips of the copy (unbound without a clip table).
    const boost::shared_ptr<AnimPlayer3D>& GetAnimPlayer() const { return m_Player; }
    const qx::String& GetMeshFile() const { return m_MeshFile; }
    const qx::String& GetAnimationFile() const { return m_AnimationFile; }
    bool IsAddedToWorld() const { return m_AddedToWorld; }

private:
    // Adds the group to the race world of the actor's scene when there is
    // one and it has not joined yet.
    void InternalJoinRaceWorld();
    // The group at the actor's world transform.
    void InternalPlace();

    qx::String m_AnimationFile;
    qx::String m_MeshFile;
    boost::shared_ptr<AnimPlayer3D> m_Player;
    midp::ReferenceCountedPointer<m3g::Group> m_Mesh;
    bool m_AddedToWorld = false;
};

}  // namespace rendering
}  // namespace zarn
