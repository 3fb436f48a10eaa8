#pragma once
// What a player saw on the HUD, for the tests of the HUD and of the modes
// that post to it.
//
// BannerWatch, what a player saw on a HUD banner: a test looks at the banner's queue
// (HUDMessageQueue: the message on screen and those waiting) after each
// step, and the watch keeps every message that stood there, once each, in
// the order it first appeared. A message the queue dropped (under a higher
// one on screen) or replaced before any look never showed, and is not kept.

#include <string>
#include <vector>

#include "qx/QXString.h"
#include "zarn/layers/HUDMessageQueue.h"
#include "zarn/layers/TutorialHUD.h"

namespace zarntest {

class BannerWatch {
public:
    // Notes the messages of the queue that were not there at the last look.
    void Look(const zarn::layers::HUDMessageQueue& queue)
    {
        std::vector<Key> now;
        for (const zarn::layers::HUDMessage& message : queue.GetMessages()) {
            const Key key{message.m_StartTime, message.m_Text, message.m_MessageType, message.m_Priority};
            now.push_back(key);
            bool before = false;
            for (const Key& old : m_Last)
                before |= old == key;
            if (!before)
                m_Seen.push_back(message);
        }
        m_Last = now;
    }
    const std::vector<zarn::layers::HUDMessageOptions>& Seen() const { return m_Seen; }
    void Clear()
    {
        m_Seen.clear();
        m_Last.clear();
    }

private:
    struct Key {
        float startTime;
        qx::String text;
        int32_t type;
        int32_t priority;
        bool operator==(const Key& o) const
        {
            return startTime == o.startTime && text == o.text && type == o.type && priority == o.priority;
        }
    };
    std::vector<zarn::layers::HUDMessageOptions> m_Seen;
    std::vector<Key> m_Last;
};

// The warning line as a player saw it: each look notes the warning's text
// when it is drawn and was not drawn, or drew another text, at the last
// look.
class WarningWatch {
public:
    void Look(bool drawn, const qx::String& text)
    {
        if (drawn && (!m_Drawn || text != m_Text))
            m_Seen.push_back(text);
        m_Drawn = drawn;
        m_Text = text;
    }
    const std::vector<qx::String>& Seen() const { return m_Seen; }

private:
    std::vector<qx::String> m_Seen;
    bool m_Drawn = false;
    qx::String m_Text;
};

// The tutorial overlay as a player saw it, as lines in order: the bounty
// total coming back ("EnableBountyTotalDuringTutorial"), a new prompt
// ("ShowTutorialText " and its id) and a gesture animation starting
// ("ShowTutorialSteeringAnimation" and the like), in that order within one
// look; what came and went between two looks is not seen.
class OverlayWatch {
public:
    void Look(const zarn::layers::TutorialHUD& overlay)
    {
        const bool bounty = overlay.IsBountyVisible();
        const std::wstring text(overlay.GetTutorialText().begin(), overlay.GetTutorialText().end());
        const zarn::layers::TutorialHUD::Animation animation = overlay.GetAnimation();
        if (m_Looked && bounty && !m_Bounty)
            m_Seen.push_back("EnableBountyTotalDuringTutorial");
        if (!text.empty() && text != m_Text)
            m_Seen.push_back("ShowTutorialText " + std::string(text.begin(), text.end()));
        if (animation != m_Animation && animation != zarn::layers::TutorialHUD::kNoAnimation)
            m_Seen.push_back(AnimationName(animation));
        m_Looked = true;
        m_Bounty = bounty;
        m_Text = text;
        m_Animation = animation;
    }
    const std::vector<std::string>& Seen() const { return m_Seen; }

private:
    static std::string AnimationName(zarn::layers::TutorialHUD::Animation animation)
    {
        switch (animation) {
        case zarn::layers::TutorialHUD::kSteeringAnimation:
            return "ShowTutorialSteeringAnimation";
        case zarn::layers::TutorialHUD::kBrakeAnimation:
            return "ShowTutorialBrakeAnimation";
        case zarn::layers::TutorialHUD::kNitroAnimation:
            return "ShowTutorialNitroAnimation";
        case zarn::layers::TutorialHUD::kHandBrakeAnimation:
            return "ShowTutorialHandBrakeAnimation";
        default:
            return std::string();
        }
    }

    std::vector<std::string> m_Seen;
    bool m_Looked = false;
    bool m_Bounty = false;
    std::wstring m_Text;
    zarn::layers::TutorialHUD::Animation m_Animation = zarn::layers::TutorialHUD::kNoAnimation;
};

}  // namespace zarntest
