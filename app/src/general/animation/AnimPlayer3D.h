#pragma once
// Plays the clips of one clip table (AnimData3D) on one 3D node tree: keeps
// the current clip and its time in milliseconds, advances it by the frame
// time, loops or stops at the clip's end, reports trigger frames and frame
// windows to listeners and animates the tree. A blended table gives every
// clip its own animation controller in the tree ("AC_" + clip id); the
// player cross-fades between clips by filtering the controllers' weights,
// while the table's blend excludes follow the current clip's own time.
//
// Game thread only. Listeners may choose another clip from inside their
// callbacks.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/Node.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

class AnimData3D;
class SignalFilter;

class AnimPlayer3D {
public:
    // Bits of the flags field.
    enum Flag : uint32_t {
        kAnimating = 2,
        kLooping = 8,
        kValidClip = 64,
    };
    // Play flags of SetAnim.
    enum PlayFlag : int {
        kPlayLoop = 8,
        kPlayRestart = 16,
        kPlaySnap = 32,
    };
    static constexpr float kFrameDuration = 40.0f;

    struct AnimChannel {
        midp::ReferenceCountedPointer<m3g::AnimationController> controller;
        // Its filtered value is the clip's weight before normalising.
        boost::shared_ptr<SignalFilter> weightFilter;
    };
    using ChannelMap = orvostl::hash_map<qx::String, boost::shared_ptr<AnimChannel>, qx::StringHash>;

    class TriggerListener {
    public:
        virtual void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) = 0;

    protected:
        ~TriggerListener() {}
    };
    class WindowListener {
    public:
        // Window start and end in milliseconds on the clip timeline.
        virtual void OnAnimWindowStart(const qx::String& name, int start, int end, AnimPlayer3D* player) = 0;
        virtual void OnAnimWindowUpdate(const qx::String& name, int start, int end, AnimPlayer3D* player,
                                        float fraction) = 0;
        virtual void OnAnimWindowEnd(const qx::String& name, int start, int end, AnimPlayer3D* player) = 0;

    protected:
        ~WindowListener() {}
    };

    AnimPlayer3D();
    virtual ~AnimPlayer3D();

    AnimPlayer3D(const AnimPlayer3D&) = delete;
    AnimPlayer3D& operator=(const AnimPlayer3D&) = delete;

    // Binds the player to a tree and a table; the current clip, its time
    // and the flags stay.
    void SetNode(midp::ReferenceCountedPointer<m3g::Node> node, const boost::shared_ptr<AnimData3D>& data);
    void SetAnim(const qx::String& id, int playFlags);
    void UpdateAnim(float milliseconds);

    void UpdateWeights(float milliseconds);
    void ApplyWeights(float sum);
    void UpdateAnimTime(float milliseconds);
    void UpdateNode();

    void SetAnimating(bool animating);
    bool IsAnimating() const { return (flags & kAnimating) != 0; }
    // Milliseconds since the clip's start, and the clip's length.
    int GetAnimTime() const;
    int GetAnimDuration() const;

    const boost::shared_ptr<AnimData3D>& GetAnimData() const { return animData; }
    const midp::ReferenceCountedPointer<m3g::Node>& GetNode() const { return node; }
    const ChannelMap& GetChannels() const { return channels; }
    const orvostl::vector<midp::ReferenceCountedPointer<m3g::Node>>& GetExcludedNodes() const
    {
        return excludedNodes;
    }

    // Owners read these directly (a cutscene derives its remaining time
    // from them) and set the listeners, which the player does not own.
    qx::String currentAnimId;
    const float frameDuration = kFrameDuration;
    float time = 0.0f;
    int start = 0;
    int end = 0;
    uint32_t flags = 0;
    // The sum of every step taken while animating: the blended
    // controllers' world time.
    float totalTime = 0.0f;
    TriggerListener* triggerListener = nullptr;
    WindowListener* windowListener = nullptr;

private:
    midp::ReferenceCountedPointer<m3g::Node> node;
    orvostl::vector<midp::ReferenceCountedPointer<m3g::Node>> excludedNodes;
    boost::shared_ptr<AnimData3D> animData;
    ChannelMap channels;
};
