#pragma once
// What the tests of the input layers share: a listener that writes down
// every event it hears, and touch scripts played into a layer or a stack.
//
// The record reads "1004 1001 1020:-30" for driving events (the steering
// value after the colon) and "1118@0(510,515)" for swipes (pointer index
// and position).

#include <sstream>
#include <string>
#include <vector>

#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/ui/SwipeEvent.h"

namespace inputtest {

class InputRecorder : public qx::IEventListener {
public:
    // answer is what OnEvent returns: the layers must deliver to every
    // listener whatever each answers.
    explicit InputRecorder(bool answer = true) : m_Answer(answer) {}

    bool OnEvent(const qx::Event& event) override
    {
        std::ostringstream out;
        out << event.GetEventId();
        if (const auto* steering = dynamic_cast<const zarn::car::SteeringEvent*>(&event))
            out << ":" << steering->GetValue();
        const int id = event.GetEventId();
        if (id >= zarn::ui::kSwipeStartedFirstEventId && id < zarn::ui::kSwipeFinishedFirstEventId + 4)
            AppendSwipe(out, event);
        m_Heard.push_back(out.str());
        return m_Answer;
    }

    // Everything heard since the last Take, separated by spaces.
    std::string Take()
    {
        std::string all;
        for (const std::string& one : m_Heard)
            all += (all.empty() ? "" : " ") + one;
        m_Heard.clear();
        return all;
    }

private:
    template <class SwipeT>
    static bool AppendIf(std::ostringstream& out, const qx::Event& event)
    {
        const auto* swipe = dynamic_cast<const SwipeT*>(&event);
        if (swipe)
            out << "@" << swipe->GetPointer() << "(" << swipe->GetX() << "," << swipe->GetY() << ")";
        return swipe != nullptr;
    }

    static void AppendSwipe(std::ostringstream& out, const qx::Event& event)
    {
        using namespace zarn::ui;
        const bool known = AppendIf<SwipeLeftStartedEvent>(out, event) ||
                           AppendIf<SwipeRightStartedEvent>(out, event) ||
                           AppendIf<SwipeUpStartedEvent>(out, event) || AppendIf<SwipeDownStartedEvent>(out, event) ||
                           AppendIf<SwipeLeftFinishedEvent>(out, event) ||
                           AppendIf<SwipeRightFinishedEvent>(out, event) ||
                           AppendIf<SwipeUpFinishedEvent>(out, event) || AppendIf<SwipeDownFinishedEvent>(out, event);
        if (!known)
            out << "?";
    }

    bool m_Answer;
    std::vector<std::string> m_Heard;
};

// One step of a script: 'p' press, 'm' move, 'r' release, 'c' cancel at
// (x, y) with the pointer index; 'u' an update of x milliseconds.
struct Step {
    char kind;
    int x;
    int y;
    int pointer;
};

// Plays the steps into a layer or a layer stack (anything with OnEvent and
// OnUpdate).
template <class Target>
void Play(Target& target, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        switch (s.kind) {
        case 'p':
            target.OnEvent(qx::PointerPressEvent(s.x, s.y, s.pointer));
            break;
        case 'm':
            target.OnEvent(qx::PointerMoveEvent(s.x, s.y, s.pointer));
            break;
        case 'r':
            target.OnEvent(qx::PointerReleaseEvent(s.x, s.y, s.pointer));
            break;
        case 'c':
            target.OnEvent(qx::PointerCancelEvent(s.x, s.y, s.pointer));
            break;
        default:
            target.OnUpdate(qx::Timestep(s.x));
            break;
        }
    }
}

}  // namespace inputtest
