#pragma once
// A node of the scene tree: placement (a transformable), a rendering
// switch, an alpha factor, a scope mask and an optional animation group.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Transformable.h"
#include "qx/OrvoSTL.h"
#include "qx/ThreadLock.h"
#include "vectormath/Matrix4.h"

namespace m3g {

class KeyframeSequence;

class Node : public Transformable {
public:
    // 1.0 in the 16.16 fixed point of the alpha factor.
    static constexpr int32_t kAlphaOne = 65536;

    Node();
    ~Node() override;

    // The group (or skinned mesh) that holds this node; set by them only.
    void SetParent(Node* parent) { m_Parent = parent; }
    Node* GetParent() const { return m_Parent; }

    // Stored as 16.16 fixed point, rounded half up and held at the ends of
    // the 32-bit range; NaN and the infinities are refused with a log line.
    void SetAlphaFactor(float alpha);
    float GetAlphaFactor() const;
    int32_t GetAlphaFactorFixed() const { return m_AlphaFactor; }
    void SetRenderingEnable(bool enable) { m_RenderingEnabled = enable; }
    bool IsRenderingEnabled() const { return m_RenderingEnabled; }
    void SetScope(int scope) { m_Scope = scope; }
    int GetScope() const { return m_Scope; }
    // Accepted and ignored: nodes have no picking state.
    void SetPickingEnable(bool) {}

    // The transform from this node's coordinates into target's. Defined
    // only when one is an ancestor of the other (or they are the same
    // node); false otherwise, with out unchanged.
    bool GetTransformTo(const Node* target, Transform* out) const;

    void CreateAnimationGroup();
    void SetAnimationMap(const boost::shared_ptr<AnimationGroup::AnimationMap>& map);
    void ReserveAnimationTargets(int n);
    // The sequence is counted, the target object is not.
    void AddAnimationTarget(Object3D* target, int property, KeyframeSequence* sequence);
    AnimationGroup* GetAnimationGroup() const { return m_AnimationGroup; }

    // Hooks run by the renderer before it draws the node: the camera
    // transform and the view transform. Empty here; the particle mesh of
    // the game builds its geometry in them.
    virtual void PreRender(const Transform* camera, const Transform* view);
    virtual void PreRender(const Transform* camera, const Transform* view, const Vectormath::Aos::Matrix4& matrix);

    void UpdateAnimationProperty(int property, const float* values) override;
    void UpdateAnimationProperty(int property, const midp::array<int>& values) override;
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;

    // Scratch list of GetTransformTo and the lock that guards it: the list
    // is one for the whole process, while each thread works on a scene of
    // its own (see GetTransformTo).
    static orvostl::vector<const Node*> s_NodeList;
    static qx::ThreadLock s_NodeListLock;

private:
    Node* m_Parent;
    bool m_RenderingEnabled;
    int32_t m_AlphaFactor;
    int32_t m_Scope;
    AnimationGroup* m_AnimationGroup;
};

}  // namespace m3g
