#pragma once
// Where every race-time random generator takes its seed: the gadget states,
// the traffic manager and each traffic car, the AI. The engine's clock by
// default, so races differ from one another; a headless run or a test
// installs a source of its own so that one seed fixes every spawn and every
// draw, whichever thread draws it and whenever.
//
// Thread: the game thread and the event loader's task (which builds the
// traffic), never at once; the source is swapped only between races.

#include <cstdint>

namespace zarn {
namespace event {

class IRaceSeedSource {
public:
    virtual ~IRaceSeedSource() {}
    virtual uint32_t NextSeed() = 0;
};

// Seeds that follow from one master seed alone: the same master gives the
// same seeds in the same order, each different from the one before.
class RepeatableRaceSeedSource : public IRaceSeedSource {
public:
    explicit RepeatableRaceSeedSource(uint32_t master) : m_State(master) {}
    uint32_t NextSeed() override;

private:
    uint32_t m_State;
};

// The current source's next seed.
uint32_t NextRaceSeed();
// Not owned; null restores the clock.
void SetRaceSeedSource(IRaceSeedSource* source);

}  // namespace event
}  // namespace zarn
