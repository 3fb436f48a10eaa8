#pragma once
// The random draws of a race's AI: the racers' nitro and gadget waits
// (AICarController) and the fleeing racers' roadblock decisions
// (InterceptorRacerAIController). They are race state: the race start
// reseeds them with the race's seed (RaceComponent::StartRace), so a seeded
// race draws the same each time.
//
// The one who builds a race hands a source in as one interface of its
// scene's context (qx::componentsold::Scene::SetContext; the game's
// simulation host holds the races' own); a controller draws from the source
// of its car's scene, the race start reseeds that of its own. Cars and races
// in a world built without one (a test, a bench) share the draws of no race.
//
// Each generator takes a seed from the engine's clock when it is first drawn
// from or reseeded (the waits' two together, the roadblocks' alone). The
// event loader's worker draws too (a controller given its car draws its
// first nitro wait), so every draw and reseed takes the holder's lock.

#include <cstdint>
#include <memory>
#include <mutex>

#include "qx/componentsold/ISceneContext.h"

namespace Orvo {
namespace StdC {
class RandomLinearCongruential;
}  // namespace StdC
}  // namespace Orvo

namespace qx {
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {

class AIDecisionRandom {
public:
    AIDecisionRandom();
    ~AIDecisionRandom();
    AIDecisionRandom(const AIDecisionRandom&) = delete;
    AIDecisionRandom& operator=(const AIDecisionRandom&) = delete;

    // The nitro and gadget waits from the seed.
    void ReseedDecisions(uint32_t seed);
    // The roadblock decisions from the seed.
    void ReseedRoadblocks(uint32_t seed);
    // Both, the waits first: what a race start does.
    void Reseed(uint32_t seed);

    // Uniform in [0, 1).
    float NextNitro();
    float NextPowerup();
    float NextRoadblock();

private:
    typedef Orvo::StdC::RandomLinearCongruential Generator;

    void InternalMakeDecisions();
    void InternalMakeRoadblocks();

    std::mutex m_Lock;
    std::unique_ptr<Generator> m_Nitro;
    std::unique_ptr<Generator> m_Powerup;
    std::unique_ptr<Generator> m_Roadblock;
};

// Virtually a scene context: one context object may answer for the AI's
// draws and for other interfaces of the race at once.
class IAIDecisionRandomSource : public virtual qx::componentsold::ISceneContext {
public:
    ~IAIDecisionRandomSource() override {}
    virtual AIDecisionRandom& GetAIDecisionRandom() = 0;
};

// The draws of cars and races in a world built without a source.
AIDecisionRandom& GetNoRaceAIDecisionRandom();
// The draws of the source the context is (or answers for), else those of no
// race.
AIDecisionRandom& GetAIDecisionRandom(qx::componentsold::ISceneContext* context);
// The draws of the source the scene carries as its context, else those of no
// race.
AIDecisionRandom& GetAIDecisionRandom(const qx::componentsold::Scene* scene);
// The draws of the scene the actor is in, else those of no race (no actor,
// an actor in no scene).
AIDecisionRandom& GetAIDecisionRandom(const qx::componentsold::Actor* actor);

}  // namespace car
}  // namespace zarn
