/*
 * Drives the mesh component that plays a particle effect: its type and the transform it brings
 * along, its clock and its emission rate. OnUpdate takes time steps, adds them up and animates the
 * effect to the total, while SetRate works on both an emitter's own switch and the emission mode
 * it shares with other duplicates of the file. Because of that sharing, a rate set through one
 * component shows in another.
 */
#include "zarn/rendering/ParticleSystemComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/particles/EmissionMode.h"
#include "support/Captured.h"

#include "EffectFiles.h"

namespace zarn {
namespace rendering {
namespace {

using namespace testfiles;
namespace cs = qx::componentsold;
using EffectPtr = ParticleSystemComponent::EffectPtr;

class ParticleSystemComponentTest : public EffectFilesTest {};

TEST_F(ParticleSystemComponentTest, ItIsAMeshComponentThatOnlyCodeCanMake)
{
    const cs::ComponentType* type = ParticleSystemComponent::Type();
    EXPECT_EQ(qx::String(L"ParticleSystemComponent"), type->GetName());
    EXPECT_EQ(cs::m3g::MeshComponent::Type(), type->GetParent());
    EXPECT_TRUE(type->IsOfType(cs::m3g::MeshComponent::Type()));
    EXPECT_FALSE(type->Create()) << "scene data cannot name it";

    const EffectPtr effect = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    const boost::shared_ptr<cs::Actor> actor(new cs::Actor(L"Wheel"));
    // The actor takes over the raw pointer, so the test does not delete it.
    auto* system = new ParticleSystemComponent(effect);
    actor->AddComponent(cs::component_ptr<cs::Component>(system));
    EXPECT_EQ(type, system->GetType());
    EXPECT_NE(nullptr, actor->GetTransformComponent()) << "a mesh needs a transform";
    EXPECT_EQ(system, actor->GetMeshComponent());
    // The effect is itself the mesh: no copy or wrapper is made.
    EXPECT_EQ(effect.get(), system->GetMesh().get());
    EXPECT_EQ(cs::m3g::MeshComponent::kDeserializePriority, system->GetDeserializePriority());
}

TEST_F(ParticleSystemComponentTest, UpdatesRunTheEffectsClock)
{
    const EffectPtr effect = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    ParticleSystemComponent system(effect);
    EXPECT_EQ(0, system.GetElapsedTime());
    system.OnUpdate(33);
    system.OnUpdate(17);
    EXPECT_EQ(50, system.GetElapsedTime());
    EXPECT_EQ(50, effect->GetTime()) << "animated to the elapsed time";

    // With no effect the clock still runs, and SetRate has nothing to switch; that call passes by
    // returning without a crash.
    ParticleSystemComponent empty(nullptr);
    EXPECT_FALSE(empty.GetMesh());
    empty.OnUpdate(40);
    EXPECT_EQ(40, empty.GetElapsedTime());
    empty.SetRate(3.0f);
}

// Two duplicates of one file: the rate is shared through the emission
// modes, the switch is each one's own.
struct RateCase {
    const char* name;
    float rate;
    bool emitting;
    float sharedRate;  // the rate both duplicates have afterwards
};

TEST_F(ParticleSystemComponentTest, SetRateSwitchesEmissionAndSetsTheSharedRate)
{
    const RateCase cases[] = {
        {"zero stops, rate kept", 0.0f, false, 10.0f},
        {"negative stops, rate kept", -1.0f, false, 10.0f},
        {"positive restarts at that rate", 3.0f, true, 3.0f},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetRate writes to modes that the cached master shares, so without this the rate 3 of one
        // case could be carried into the next, and the expected 10 would depend on the order of
        // the cases.
        ParticleSystemLoader::Shutdown();
        ParticleSystemComponent first(ParticleSystemLoader::LoadSystem(kTwin, 1.0f));
        ParticleSystemComponent second(ParticleSystemLoader::LoadSystem(kTwin, 1.0f));
        // Both start switched off at the file's rate of 10, so a switch that is on afterwards can
        // only come from the call under test.
        first.SetRate(0.0f);
        second.SetRate(0.0f);
        second.SetRate(c.rate);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(first.GetEffect()->GetEmitter(i)->m_Emitting) << "the other's switch is untouched";
            EXPECT_EQ(c.emitting, second.GetEffect()->GetEmitter(i)->m_Emitting);
            EXPECT_EQ(c.sharedRate, first.GetEffect()->GetEmitter(i)->GetEmissionMode()->m_EmissionRate);
            EXPECT_EQ(c.sharedRate, second.GetEffect()->GetEmitter(i)->GetEmissionMode()->m_EmissionRate);
        }
    }
}

TEST_F(ParticleSystemComponentTest, ARateThatIsNotANumberIsRefused)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    ParticleSystemComponent system(ParticleSystemLoader::LoadSystem(kSpark, 1.0f));
    // Switched off first, so that infinity taken as a positive rate would show as emission
    // restarting. For minus infinity only the log line tells a refusal from a plain stop, as a
    // negative rate also leaves the switch off and the rate at 10.
    system.SetRate(0.0f);
    for (float rate : bad) {
        SCOPED_TRACE(rate);
        const std::string log = qx::testsupport::CapturedStderr([&] { system.SetRate(rate); });
        EXPECT_NE(std::string::npos, log.find("refused")) << log;
        EXPECT_FALSE(system.GetEffect()->GetEmitter(0)->m_Emitting);
        EXPECT_EQ(10.0f, system.GetEffect()->GetEmitter(0)->GetEmissionMode()->m_EmissionRate);
    }
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
