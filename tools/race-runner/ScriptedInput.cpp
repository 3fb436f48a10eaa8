#include "ScriptedInput.h"

#include "qx/Event.h"
#include "zarn/layers/RaceLayer.h"

namespace racerunner {

int ScriptedInput::PostDue(int frame, zarn::layers::RaceLayer& race) const
{
    int posted = 0;
    for (const Step& step : m_Steps) {
        if (step.frame != frame)
            continue;
        race.OnEvent(qx::Event(step.eventId));
        ++posted;
    }
    return posted;
}

ScriptedInput ScriptedInput::TutorialInput()
{
    return ScriptedInput();
}

}  // namespace racerunner
