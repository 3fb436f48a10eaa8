/*
 * Holds one reference on the sequence of every record in the target list, and none on the target
 * object. AddTarget takes that reference; RemoveTargetsIf and ReleaseTargets give it back, the
 * latter also from the destructor. Copying builds the new list through AddTarget as well, so
 * source and copy hold their sequences independently while sharing one clip map.
 */
#include "microedition/m3g/AnimationGroup.h"

#include "microedition/m3g/KeyframeSequence.h"

namespace m3g {

AnimationGroup::AnimationGroup() : m_Targets(qx::StdAllocator<Target>("m3g", qx::labels::Vector::kGroup)) {}

AnimationGroup::~AnimationGroup()
{
    ReleaseTargets();
}

void AnimationGroup::ReleaseTargets()
{
    for (Target& target : m_Targets) {
        midp::intrusive_ptr_release(target.m_Sequence);
    }
    m_Targets.clear();
}

void AnimationGroup::Reserve(int n)
{
    if (n > 0) {
        m_Targets.reserve(static_cast<size_t>(n));
    }
}

void AnimationGroup::AddTarget(const Target& target)
{
    midp::intrusive_ptr_add_ref(target.m_Sequence);
    m_Targets.push_back(target);
}

int AnimationGroup::RemoveTargetsIf(const std::function<bool(const Object3D*)>& drop)
{
    int removed = 0;
    for (auto i = m_Targets.begin(); i != m_Targets.end();) {
        if (drop(i->m_Object)) {
            // Released before erase destroys the record that holds the pointer. Erase then returns
            // the next record, so i must not advance here.
            midp::intrusive_ptr_release(i->m_Sequence);
            i = m_Targets.erase(i);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

const AnimationGroup::Target* AnimationGroup::GetTarget(int index) const
{
    if (index < 0 || index >= GetTargetCount()) {
        return nullptr;
    }
    return &m_Targets[static_cast<size_t>(index)];
}

void AnimationGroup::DuplicateTo(AnimationGroup* copy, Object3D::DuplicateContext* context) const
{
    // A self-copy would empty the very list it is about to read.
    if (copy == this) {
        return;
    }
    copy->ReleaseTargets();
    copy->m_Targets.reserve(m_Targets.size());
    for (const Target& target : m_Targets) {
        copy->AddTarget(target);
    }
    copy->m_AnimationMap = m_AnimationMap;
    // Registered only once the vector no longer grows, so the slots stay
    // valid for the rest of the run.
    if (context) {
        // Without a context the copied records keep pointing at the source's objects.
        for (Target& target : copy->m_Targets) {
            context->AddFixup(&target.m_Object);
        }
    }
}

}  // namespace m3g
