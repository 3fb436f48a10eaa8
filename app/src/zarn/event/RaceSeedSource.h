#pragma once
// Where every race-time random generator takes its seed: the gadget states,
// the traffic manager and each traffic car, the AI. The clock by default, so
// races differ from one another; a headless run or a test installs a source
// of its own so that one seed fixes every spawn and every draw.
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

// The current source's next seed.
uint32_t NextRaceSeed();
// Not owned; null restores the clock.
void SetRaceSeedSource(IRaceSeedSource* source);

}  // namespace event
}  // namespace zarn
