#pragma once
// Binds one keyframe sequence and one controller to one animation property
// of the object that holds the track.

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"

namespace m3g {

class AnimationController;
class KeyframeSequence;

class AnimationTrack : public Object3D {
public:
    AnimationTrack();
    AnimationTrack(KeyframeSequence* sequence, int property);
    ~AnimationTrack() override;

    // Counted; the sample buffer is resized to the sequence's components.
    // Null clears the sequence.
    void SetKeyframeSequence(KeyframeSequence* sequence);
    KeyframeSequence* GetKeyframeSequence() const { return m_KeyframeSequence; }
    void SetController(AnimationController* controller);
    AnimationController* GetController() const { return m_Controller; }
    void SetProperty(int property) { m_Property = property; }
    int GetProperty() const { return m_Property; }

    // The sequence sampled at the controller's position for worldTime, each
    // value multiplied by the controller's weight; an empty array without a
    // controller or a sequence. The buffer is reused by the next call.
    const midp::array<float>& GetSampleValue(int worldTime) const;

    Object3D* NewInstance() const override { return new AnimationTrack(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    void FindReferences(Object3DFinder& finder) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override { return kClassAnimationTrack; }

private:
    KeyframeSequence* m_KeyframeSequence;
    AnimationController* m_Controller;
    int32_t m_Property;
    mutable midp::array<float> m_Sample;
    midp::array<float> m_EmptySample;
};

}  // namespace m3g
