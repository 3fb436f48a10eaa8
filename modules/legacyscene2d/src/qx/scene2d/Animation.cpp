#include "qx/scene2d/Animation.h"

#include "qx/log/Guard.h"
#include "qx/scene2d/Keyframe.h"
#include "qx/scene2d/Scene2DLog.h"

namespace qx::scene2d {

Animation::Animation() : m_Loop(false), m_Paused(false) {}

Animation::~Animation() {}

void Animation::Update(float dt)
{
    if (m_Paused)
        return;
    QX_FAIL_NOT_FINITE(g_Scene2DWarn, dt);
    // Finishing a keyframe that takes no time leaves dt as it was (a
    // duration of 0, or one too small to change dt in floating point). A
    // looping list of only such keyframes would go round for ever, so the
    // step ends once a whole pass over the list has finished every keyframe
    // without spending any time. A list that does not loop shrinks with
    // every finish and ends by itself.
    std::size_t finishedWithoutTime = 0;
    while (!m_KeyframeList.empty() && dt > 0) {
        // Held for the step: onFinish may edit the list.
        const boost::shared_ptr<Keyframe> keyframe = m_KeyframeList.front();
        const float t = dt + keyframe->GetCurrentTime();
        if (t < keyframe->GetDuration()) {
            keyframe->SetCurrentTime(t);
            return;
        }
        keyframe->Finish();
        // An onFinish that took the keyframe off the list itself (a widget
        // that empties its animation to stop it) has the last word: the
        // keyframe is not put back, even in a loop.
        if (!m_KeyframeList.empty() && m_KeyframeList.front() == keyframe) {
            m_KeyframeList.pop_front();
            if (m_Loop)
                m_KeyframeList.push_back(keyframe);
        }
        if (!m_KeyframeList.empty())
            m_KeyframeList.front()->Begin();
        const float left = t - keyframe->GetDuration();
        if (left < dt) {
            finishedWithoutTime = 0;
        } else if (m_Loop && ++finishedWithoutTime >= m_KeyframeList.size()) {
            return;
        }
        dt = left;
    }
}

}  // namespace qx::scene2d
