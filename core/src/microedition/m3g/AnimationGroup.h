#pragma once
// A node's list of (object, property, sequence) animation targets and a map
// of named clips shared by every copy of the group. Filled by the model
// loader and copied with the node; it is data only, and no operation plays it.

#include <cstdint>
#include <functional>

#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Animation.h"
#include "microedition/m3g/Object3D.h"
#include "qx/OrvoSTL.h"
#include "qx/Symbol.h"

namespace m3g {

class KeyframeSequence;

class AnimationGroup {
public:
    using AnimationMap = orvostl::hash_map<qx::Symbol, Animation>;

    struct Target {
        Target() : m_Object(nullptr), m_Property(0), m_Sequence(nullptr) {}
        Target(Object3D* object, int32_t property, KeyframeSequence* sequence)
            : m_Object(object), m_Property(property), m_Sequence(sequence)
        {
        }
        // Not counted: the object lives in the node's own subtree.
        Object3D* m_Object;
        int32_t m_Property;
        // Counted by the group that holds the record.
        KeyframeSequence* m_Sequence;
    };

    AnimationGroup();
    ~AnimationGroup();
    AnimationGroup(const AnimationGroup&) = delete;
    AnimationGroup& operator=(const AnimationGroup&) = delete;

    void SetAnimationMap(const boost::shared_ptr<AnimationMap>& map) { m_AnimationMap = map; }
    const boost::shared_ptr<AnimationMap>& GetAnimationMap() const { return m_AnimationMap; }

    void Reserve(int n);
    // Appends a copy of the record; its sequence gets one more reference.
    void AddTarget(const Target& target);
    int GetTargetCount() const { return static_cast<int>(m_Targets.size()); }
    // Null for an index outside the targets.
    const Target* GetTarget(int index) const;
    // Drops the targets whose object the test picks (their sequences lose
    // the group's reference) and returns how many went.
    int RemoveTargetsIf(const std::function<bool(const Object3D*)>& drop);

    // Gives copy this group's targets and map, and registers each copied
    // target's object pointer as a fix-up slot of the context so that it
    // follows its object into the copied subtree.
    void DuplicateTo(AnimationGroup* copy, Object3D::DuplicateContext* context) const;

private:
    void ReleaseTargets();

    boost::shared_ptr<AnimationMap> m_AnimationMap;
    std::vector<Target, qx::StdAllocator<Target>> m_Targets;
};

}  // namespace m3g
