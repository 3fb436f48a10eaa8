/*
 * Hands out the random draws behind AI waits and roadblock decisions from generators made on first
 * use, under one lock. The free functions at the end find which holder to draw from, going from
 * actor to scene to context and ending at a process-wide holder when a link is missing.
 */
#include "zarn/car/ai/AIDecisionRandom.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "zarn/common/RandomLinearCongruential.h"

namespace zarn {
namespace car {

AIDecisionRandom::AIDecisionRandom() = default;

// Defined here because destroying the unique pointers needs the complete generator type, which the
// header only forward declares.
AIDecisionRandom::~AIDecisionRandom() = default;

void AIDecisionRandom::InternalMakeDecisions()
{
    // Both generators are made together, so testing one answers for both.
    if (m_Nitro)
        return;
    m_Nitro.reset(new Generator());
    m_Powerup.reset(new Generator());
}

void AIDecisionRandom::InternalMakeRoadblocks()
{
    if (!m_Roadblock)
        m_Roadblock.reset(new Generator());
}

void AIDecisionRandom::ReseedDecisions(uint32_t seed)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    InternalMakeDecisions();
    m_Nitro->Seed(seed);
    m_Powerup->Seed(seed);
}

void AIDecisionRandom::ReseedRoadblocks(uint32_t seed)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    InternalMakeRoadblocks();
    m_Roadblock->Seed(seed);
}

void AIDecisionRandom::Reseed(uint32_t seed)
{
    // Each call locks for itself; the mutex is not recursive, so holding it here would deadlock.
    ReseedDecisions(seed);
    ReseedRoadblocks(seed);
}

float AIDecisionRandom::NextNitro()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    InternalMakeDecisions();
    return m_Nitro->NextFloat();
}

float AIDecisionRandom::NextPowerup()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    InternalMakeDecisions();
    return m_Powerup->NextFloat();
}

float AIDecisionRandom::NextRoadblock()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    InternalMakeRoadblocks();
    return m_Roadblock->NextFloat();
}

AIDecisionRandom& GetNoRaceAIDecisionRandom()
{
    static AIDecisionRandom random;
    return random;
}

AIDecisionRandom& GetAIDecisionRandom(qx::componentsold::ISceneContext* context)
{
    // A null context also casts to null and so gets the shared holder.
    IAIDecisionRandomSource* source = dynamic_cast<IAIDecisionRandomSource*>(context);
    return source ? source->GetAIDecisionRandom() : GetNoRaceAIDecisionRandom();
}

AIDecisionRandom& GetAIDecisionRandom(const qx::componentsold::Scene* scene)
{
    return GetAIDecisionRandom(scene ? scene->GetContext().get() : nullptr);
}

AIDecisionRandom& GetAIDecisionRandom(const qx::componentsold::Actor* actor)
{
    return GetAIDecisionRandom(actor ? actor->GetScene() : nullptr);
}

}  // namespace car
}  // namespace zarn
