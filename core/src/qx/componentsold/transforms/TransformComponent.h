#pragma once
// An actor's place in space: local position, rotation and scale (or a local
// matrix set directly, "manual mode"), the local matrix built from them and a
// world matrix cached until something it depends on changes. A transform's
// parent is the transform of the nearest ancestor actor that has one.
//
// World matrices are computed lazily; invalidation is eager but stops at the
// first descendant that is already stale, so repeated changes between reads
// cost one walk. Getters that refresh the caches write to the object: one
// thread at a time per tree.

#include <cstdint>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ResettableComponent.h"
#include "vectormath/Vectormath.h"

namespace m3g {
class Node;
}

namespace qx {
namespace componentsold {
namespace transforms {

class TransformComponent : public Component {
public:
    TransformComponent();
    ~TransformComponent() override;

    static const ComponentType* Type();
    const ComponentType* GetType() const override;
    static component_ptr<Component> Create();
    static void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                            SceneDeserializer& deserializer);

    void AddRequiredComponents(Actor* actor) override;
    void OnActorAddedToScene(Scene* scene) override;
    void OnActorParentChanged() override;
    int32_t GetDeserializePriority() const override;
    void LoadData(ISceneLookup& lookup, const serialization::Object& record) override;

    void SetLocalPosition(const Vectormath::Aos::Vector3& position);
    void SetLocalRotation(const Vectormath::Aos::Quat& rotation);
    void SetLocalScale(const Vectormath::Aos::Vector3& scale);
    void SetLocalTransform(const Vectormath::Aos::Matrix4& transform);
    void ResetManualTransform();

    // In manual mode the translation column of the manual matrix.
    Vectormath::Aos::Vector3 GetLocalPosition() const;
    // The stored rotation, in manual mode too.
    const Vectormath::Aos::Quat& GetLocalRotation() const;
    // In manual mode a shared zero vector.
    const Vectormath::Aos::Vector3& GetLocalScale() const;
    const Vectormath::Aos::Matrix4& GetLocalTransform();

    const Vectormath::Aos::Matrix4& GetWorldTransform();
    Vectormath::Aos::Vector3 GetWorldPosition() const;
    Vectormath::Aos::Vector3 TransformPoint(const Vectormath::Aos::Vector3& point) const;
    Vectormath::Aos::Vector3 TransformDirection(const Vectormath::Aos::Vector3& direction) const;
    Vectormath::Aos::Vector3 InverseTransformDirection(const Vectormath::Aos::Vector3& direction) const;
    Vectormath::Aos::Matrix4 CalculateRelativeTransformTo(const Vectormath::Aos::Matrix4& m) const;

    void SetWorldSpace(bool worldSpace, bool keepWorldPose);
    bool IsWorldSpace() const { return m_WorldSpace; }
    bool IsManual() const { return m_Manual; }
    void OverrideNode(const midp::ReferenceCountedPointer<::m3g::Node>& node);
    const midp::ReferenceCountedPointer<::m3g::Node>& GetOverrideNode() const { return m_OverrideNode; }
    void ResetFromResettableComponent(const ResettableComponent::TransformComponentDataStore& store);

    TransformComponent* GetCachedParent() const { return m_CachedParent; }
    const orvostl::vector<TransformComponent*>& GetChildTransforms() const { return m_Children; }
    bool IsWorldTransformStale() const { return m_WorldStale; }

private:
    void UpdateLocalTransform() const;
    void UpdateWorldTransform() const;
    void UpdateCachedParentTransform();
    void InvalidateChildrenWorldTransforms();
    // Marks the world matrix stale and, if it was clean, the descendants.
    void InvalidateWorldTransform();

    TransformComponent* m_CachedParent;
    orvostl::vector<TransformComponent*> m_Children;
    bool m_WorldSpace;
    midp::ReferenceCountedPointer<::m3g::Node> m_OverrideNode;
    // The caches are refreshed from const getters.
    mutable bool m_WorldStale;
    // Every child's world matrix is stale (and so its descendants'): set by
    // an invalidation, cleared when a child is refreshed or one is added.
    mutable bool m_ChildrenStale;
    mutable bool m_LocalStale;
    bool m_Manual;
    Vectormath::Aos::Vector3 m_LocalPosition;
    Vectormath::Aos::Vector3 m_LocalScale;
    Vectormath::Aos::Quat m_LocalRotation;
    mutable Vectormath::Aos::Matrix4 m_LocalMatrix;
    mutable Vectormath::Aos::Matrix4 m_WorldMatrix;
};

}  // namespace transforms
}  // namespace componentsold
}  // namespace qx
