#pragma once
// A list of keyframes played front to back; a looping animation appends
// each finished keyframe at the back again.

#include <list>

#include <boost/shared_ptr.hpp>

namespace qx::scene2d {

class Keyframe;

class Animation {
public:
    using KeyframeList = std::list<boost::shared_ptr<Keyframe>>;

    Animation();
    ~Animation();

    // Spends dt seconds on the front keyframe, finishing keyframes (a time
    // equal to the duration finishes) and carrying the time left over into
    // the next. Nothing while paused. Whoever starts an animation calls
    // Begin on its first keyframe.
    void Update(float dt);

    KeyframeList& GetKeyframeList() { return m_KeyframeList; }
    const KeyframeList& GetKeyframeList() const { return m_KeyframeList; }

    bool IsLooping() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool IsPaused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }

private:
    KeyframeList m_KeyframeList;
    bool m_Loop;
    bool m_Paused;
};

}  // namespace qx::scene2d
