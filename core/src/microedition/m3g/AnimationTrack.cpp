#include "microedition/m3g/AnimationTrack.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/KeyframeSequence.h"

namespace m3g {

AnimationTrack::AnimationTrack() : m_KeyframeSequence(nullptr), m_Controller(nullptr), m_Property(0) {}

AnimationTrack::AnimationTrack(KeyframeSequence* sequence, int property) : AnimationTrack()
{
    SetKeyframeSequence(sequence);
    m_Property = property;
}

AnimationTrack::~AnimationTrack()
{
    midp::intrusive_ptr_release(m_KeyframeSequence);
    midp::intrusive_ptr_release(m_Controller);
}

void AnimationTrack::SetKeyframeSequence(KeyframeSequence* sequence)
{
    midp::AssignCounted(m_KeyframeSequence, sequence);
    m_Sample = midp::array<float>(sequence ? sequence->GetComponentCount() : 0);
}

void AnimationTrack::SetController(AnimationController* controller)
{
    midp::AssignCounted(m_Controller, controller);
}

const midp::array<float>& AnimationTrack::GetSampleValue(int worldTime) const
{
    if (!m_Controller || !m_KeyframeSequence) {
        return m_EmptySample;
    }
    // The sequence may have been resized since it was set: keep the buffer
    // as long as the sequence writes.
    const int components = m_KeyframeSequence->GetComponentCount();
    if (m_Sample.length() != components) {
        m_Sample = midp::array<float>(components);
    }
    // Cleared first: a sequence that writes nothing (an interpolation the
    // sampler does not know) must not hand back the last pass's values
    // scaled by the weight once more.
    for (int i = 0; i < m_Sample.length(); ++i) {
        m_Sample[i] = 0.0f;
    }
    m_KeyframeSequence->Sample(m_Controller->GetPosition(worldTime), 0, m_Sample);
    const float weight = m_Controller->m_Weight;
    for (int i = 0; i < m_Sample.length(); ++i) {
        m_Sample[i] *= weight;
    }
    return m_Sample;
}

void AnimationTrack::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    AnimationTrack* target = static_cast<AnimationTrack*>(copy);
    target->m_Property = m_Property;
    target->SetController(m_Controller);
    target->SetKeyframeSequence(m_KeyframeSequence);
}

void AnimationTrack::FindReferences(Object3DFinder& finder) const
{
    Object3D::FindReferences(finder);
    FindIn(m_KeyframeSequence, finder);
    FindIn(m_Controller, finder);
}

int AnimationTrack::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Object3D::GetReferences(references);
    if (m_KeyframeSequence) {
        PutReference(references, count++, m_KeyframeSequence);
    }
    if (m_Controller) {
        PutReference(references, count++, m_Controller);
    }
    return count;
}

}  // namespace m3g
