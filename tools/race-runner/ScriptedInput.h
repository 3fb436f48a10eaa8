#pragma once
// Input for a headless race that a player would give: engine events posted
// to the race layer at set frames, in the order they were added. The
// tutorial waits for the player at its prompts; its run gets the sequence
// that answers them (TutorialInput), every other race none.

#include <cstdint>
#include <vector>

namespace zarn {
namespace layers {
class RaceLayer;
}  // namespace layers
}  // namespace zarn

namespace racerunner {

class ScriptedInput {
public:
    struct Step {
        int frame;        // from 1, the frame before whose update it is posted
        int32_t eventId;  // a qx::Event id
    };

    void Add(int frame, int32_t eventId) { m_Steps.push_back(Step{frame, eventId}); }
    bool IsEmpty() const { return m_Steps.empty(); }
    const std::vector<Step>& GetSteps() const { return m_Steps; }
    // Posts every step of the frame to the race layer; the number posted.
    int PostDue(int frame, zarn::layers::RaceLayer& race) const;

    // The tutorial's answers to its prompts. Empty until the tutorial race
    // state exists: the run then ends at the frame limit, reported as such.
    static ScriptedInput TutorialInput();

private:
    std::vector<Step> m_Steps;
};

}  // namespace racerunner
