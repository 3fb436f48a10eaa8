#pragma once
// Where every race-time random generator takes its seed: the gadget states,
// the traffic manager and each traffic car, the helicopter, the AI. The one
// who builds a race hands a source in as its scene's context
// (qx::componentsold::Scene::SetContext), alone or as one interface of the
// race's context (the game's simulation host answers with the source the
// application was given); a generator made for the race takes its seed from
// there, through its actor's scene or from whoever builds it. A scene
// without a source, or no scene, gives the engine's clock, so races differ
// from one another; a headless run or a test hands in a source of its own so
// that one seed fixes every spawn and every draw, whichever thread draws it
// and whenever.
//
// Thread: the game thread and the event loader's task (which builds the
// traffic), never at once; a race's source is swapped only between races.

#include <cstdint>

#include "qx/componentsold/ISceneContext.h"

namespace qx {
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace event {

// Virtually a scene context: one context object may answer for the seeds
// and for other interfaces of the race at once.
class IRaceSeedSource : public virtual qx::componentsold::ISceneContext {
public:
    ~IRaceSeedSource() override {}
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

// The engine's clock (and seed), with a count of the seeds given so that two
// draws within one millisecond differ: the source of a race that was given
// none.
IRaceSeedSource& GetClockSeedSource();
// The source the scene carries as its context, else the clock.
IRaceSeedSource& GetRaceSeedSource(const qx::componentsold::Scene* scene);
// The source of the scene the actor is in, else the clock (no actor, an
// actor in no scene).
IRaceSeedSource& GetRaceSeedSource(const qx::componentsold::Actor* actor);
// The source given, else the clock.
IRaceSeedSource& SeedSourceOrClock(IRaceSeedSource* source);

}  // namespace event
}  // namespace zarn
