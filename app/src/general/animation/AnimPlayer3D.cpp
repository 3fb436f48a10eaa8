#include "general/animation/AnimPlayer3D.h"

#include <climits>
#include <cmath>

#include "general/animation/AnimData3D.h"
#include "general/math/SignalFilter.h"
#include "general/nodetree/NodeFinders.h"
#include "qx/log/Guard.h"

namespace {

qx::log::LogBuffer g_Warn("animation/AnimPlayer3D/warn", &qx::log::warn, true, false);

// Clock values become the integer milliseconds the scene graph and the
// filters take. Owners write time and totalTime directly, so a value past
// the int range (or a NaN) is pinned instead of converted out of range.
int Milliseconds(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// The lower bound of a window's begin in one step: open (previous < t),
// except in a step that leaves the clip's first frame, which takes every
// window up to the new time, so that a window on the start frame begins once,
// by the first step that moves away from it. A step that does not move
// leaves that to the next one that does. Fields are read at each test: a
// listener may have chosen another clip.
bool PassedFrom(const AnimPlayer3D& player, float previous, float at)
{
    return previous < at || (previous == static_cast<float>(player.start) && player.time > previous);
}

// A trigger fires in the step that passes it: previous < t <= time. One on
// the clip's start frame is never passed in forward play and does not fire.
void ReportTriggers(AnimPlayer3D& player, const AnimData3D::AnimChannel& channel, float previous)
{
    for (const boost::shared_ptr<AnimData3D::AnimTrigger>& trigger : channel.triggers) {
        // A listener may take itself off from inside its callback.
        if (!player.triggerListener)
            return;
        const float at = static_cast<float>(trigger->frame) * player.frameDuration;
        if (previous < at && at <= player.time)
            player.triggerListener->OnAnimTrigger(trigger->name, &player);
    }
}

void ReportWindows(AnimPlayer3D& player, const AnimData3D::AnimChannel& channel, float previous)
{
    for (const boost::shared_ptr<AnimData3D::AnimWindow>& window : channel.windows) {
        const float ws = static_cast<float>(window->startFrame) * player.frameDuration;
        const float we = static_cast<float>(window->endFrame) * player.frameDuration;
        const int startMs = static_cast<int>(ws);
        const int endMs = static_cast<int>(we);
        bool reported = false;
        if (player.windowListener && PassedFrom(player, previous, ws) && ws <= player.time) {
            player.windowListener->OnAnimWindowStart(window->name, startMs, endMs, &player);
            reported = true;
        }
        if (player.windowListener && previous < we && we <= player.time) {
            player.windowListener->OnAnimWindowEnd(window->name, startMs, endMs, &player);
            reported = true;
        }
        if (!reported && player.windowListener && ws < previous && previous < we && player.time < we) {
            const int span = static_cast<int>(we - ws);
            const float fraction = span == 0 ? 0.0f : (player.time - ws) / static_cast<float>(span);
            player.windowListener->OnAnimWindowUpdate(window->name, startMs, endMs, &player, fraction);
        }
    }
}

// The table's events passed from previous to the player's time. Each walk
// looks the current clip up again: a trigger callback may have chosen
// another one.
void ReportEvents(AnimPlayer3D& player, const AnimData3D& data, float previous)
{
    if (player.triggerListener)
        ReportTriggers(player, data.GetChannel(player.currentAnimId), previous);
    if (player.windowListener)
        ReportWindows(player, data.GetChannel(player.currentAnimId), previous);
}

}  // namespace

AnimPlayer3D::AnimPlayer3D() {}

AnimPlayer3D::~AnimPlayer3D() {}

void AnimPlayer3D::SetNode(midp::ReferenceCountedPointer<m3g::Node> newNode, const boost::shared_ptr<AnimData3D>& data)
{
    node = std::move(newNode);
    animData = data;
    channels.clear();
    excludedNodes.clear();
    if (!animData || !animData->IsBlended())
        return;
    // A model whose file could not be read still gets its player and table;
    // without a tree there is nothing to blend, and the player then plays
    // the clip times alone.
    QX_FAIL_COND(!node, g_Warn, "a blended clip table and no node tree");

    for (const boost::shared_ptr<AnimData3D::BlendExclude>& exclude : animData->GetBlendExcludes()) {
        m3g::Node* found = dynamic_cast<m3g::Node*>(general::nodetree::FindLocatorNode(exclude->nodeName, *node, true));
        if (found)
            excludedNodes.push_back(midp::ReferenceCountedPointer<m3g::Node>(found));
        else
            QX_LOG(g_Warn) << "WARNING: exclude node not found: " << exclude->nodeName << "\n";
    }

    const int count = animData->GetChannelCount();
    for (int i = 0; i < count; ++i) {
        const qx::String id = animData->GetChannelAnimId(i);
        const AnimData3D::AnimChannel& clip = animData->GetChannel(id);
        boost::shared_ptr<AnimChannel> channel(new AnimChannel());
        channel->controller = general::nodetree::FindAnimationController(clip.controllerName, *node, true);
        // Before any clip is chosen the first one alone has weight.
        const float blendTime = static_cast<float>(clip.blendTime < 1 ? 1 : clip.blendTime);
        channel->weightFilter.reset(new SignalFilter(SignalFilter::kLowPass, blendTime, i == 0 ? 1.0f : 0.0f));
        channels[id] = channel;
    }
}

void AnimPlayer3D::SetAnim(const qx::String& id, int playFlags)
{
    if (!animData)
        return;
    const AnimData3D::AnimChannel& clip = animData->GetChannel(id);
    bool snap = (playFlags & kPlaySnap) != 0 || clip.blendSnap;
    const bool loop = (playFlags & kPlayLoop) != 0 || clip.loop;
    const bool valid = animData->GetChannelIsValid(id);
    // The fallback range still plays, at no weight; callers test the valid
    // flag.
    if (!valid)
        QX_LOG(g_Warn) << "SetAnim: no clip " << id << " in the table\n";

    if ((playFlags & kPlayRestart) == 0 && id == currentAnimId && IsAnimating()) {
        if (time > static_cast<float>(end))
            time = static_cast<float>(end);
        else if (time < static_cast<float>(start))
            time = static_cast<float>(start);
    } else {
        if (currentAnimId.empty())
            snap = true;
        currentAnimId = id;
        start = static_cast<int>(static_cast<float>(clip.startFrame) * frameDuration);
        end = static_cast<int>(static_cast<float>(clip.endFrame) * frameDuration);
        if (end < start) {
            // A clip ending before it starts would run time backwards.
            QX_LOG(g_Warn) << "SetAnim: clip " << id << " ends at frame " << clip.endFrame
                           << " before its start frame " << clip.startFrame << "; it holds its start\n";
            end = start;
        }
        time = static_cast<float>(start);
        for (ChannelMap::value_type& entry : channels) {
            AnimChannel& channel = *entry.second;
            const bool chosen = entry.first == currentAnimId;
            const float target = chosen ? 1.0f : 0.0f;
            // The new clip's sequence starts from its beginning now.
            if (chosen && channel.controller)
                channel.controller->SetPosition(0.0f, Milliseconds(totalTime));
            if (snap)
                channel.weightFilter->SetSteadyState(target);
            else
                channel.weightFilter->SetTargetValue(target);
        }
    }

    flags = kAnimating | (loop ? kLooping : 0u) | (valid ? kValidClip : 0u);
    UpdateWeights(0.0f);
    UpdateNode();
}

void AnimPlayer3D::UpdateAnim(float milliseconds)
{
    QX_FAIL_NOT_FINITE(g_Warn, milliseconds);
    QX_FAIL_COND(milliseconds < 0.0f, g_Warn, "step " << milliseconds << " ms");
    UpdateWeights(milliseconds);
    UpdateAnimTime(milliseconds);
    UpdateNode();
}

void AnimPlayer3D::UpdateWeights(float milliseconds)
{
    QX_FAIL_NOT_FINITE(g_Warn, milliseconds);
    QX_FAIL_COND(milliseconds < 0.0f, g_Warn, "step " << milliseconds << " ms");
    if (channels.empty())
        return;
    const int step = Milliseconds(milliseconds);
    float sum = 0.0f;
    for (ChannelMap::value_type& entry : channels) {
        SignalFilter& filter = *entry.second->weightFilter;
        filter.Update(step);
        sum += filter.GetFilteredValue();
    }
    ApplyWeights(sum);
}

void AnimPlayer3D::ApplyWeights(float sum)
{
    QX_FAIL_NOT_FINITE(g_Warn, sum);
    const bool weighted = sum != 0.0f && (flags & kValidClip) != 0;
    for (ChannelMap::value_type& entry : channels) {
        AnimChannel& channel = *entry.second;
        if (!channel.controller)
            continue;
        channel.controller->m_Weight = weighted ? channel.weightFilter->GetFilteredValue() / sum : 0.0f;
    }
}

void AnimPlayer3D::UpdateAnimTime(float milliseconds)
{
    QX_FAIL_NOT_FINITE(g_Warn, milliseconds);
    QX_FAIL_COND(milliseconds < 0.0f, g_Warn, "step " << milliseconds << " ms");
    if (!IsAnimating())
        return;
    totalTime += milliseconds;
    const float previous = time;
    time = previous + milliseconds;

    // Held for the walks: a listener may rebind the player to another table
    // while the walk still reads this one's lists.
    const boost::shared_ptr<AnimData3D> data = animData;
    if (data)
        ReportEvents(*this, *data, previous);

    if (time > static_cast<float>(end)) {
        if ((flags & kLooping) == 0) {
            time = static_cast<float>(end);
            flags &= ~static_cast<uint32_t>(kAnimating);
        } else if (milliseconds < static_cast<float>(end - start)) {
            time = static_cast<float>(start) + (time - static_cast<float>(end));
            // The part of the step after the wrap runs from the first frame:
            // its events are reported as the first step of the clip reports
            // them.
            if (data)
                ReportEvents(*this, *data, static_cast<float>(start));
        } else {
            time = static_cast<float>(end);
        }
    }
}

void AnimPlayer3D::UpdateNode()
{
    if (!node)
        return;
    if (channels.empty()) {
        node->Animate(Milliseconds(time));
        return;
    }
    const int worldTime = Milliseconds(totalTime);
    if (excludedNodes.empty()) {
        node->Animate(worldTime);
        return;
    }
    // The excludes follow the clip's own timeline, not the blend.
    for (const midp::ReferenceCountedPointer<m3g::Node>& excluded : excludedNodes)
        excluded->m_AnimationEnabled = false;
    node->Animate(worldTime);
    const int clipTime = Milliseconds(time);
    for (const midp::ReferenceCountedPointer<m3g::Node>& excluded : excludedNodes) {
        excluded->m_AnimationEnabled = true;
        excluded->Animate(clipTime);
    }
}

void AnimPlayer3D::SetAnimating(bool animating)
{
    if (animating)
        flags |= kAnimating;
    else
        flags &= ~static_cast<uint32_t>(kAnimating);
}

int AnimPlayer3D::GetAnimTime() const
{
    return Milliseconds(time - static_cast<float>(start));
}

int AnimPlayer3D::GetAnimDuration() const
{
    return end - start;
}
