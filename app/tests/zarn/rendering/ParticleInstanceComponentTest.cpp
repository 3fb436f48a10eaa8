/*
 * Checks how a particle instance record becomes a particle system on an actor. Load attaches a
 * fresh component to a new actor and deserializes a hand-made record into it; the tests then read
 * the values from m_Instance and follow the returned system to its effect, its emitter and the
 * emission mode. The expected speeds rest on the loader's cache not holding the file yet when a
 * test starts, because the first load of a file fixes its scale.
 */
#include "zarn/rendering/ParticleInstanceComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <limits>
#include <string>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/particles/EmissionMode.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/Captured.h"
#include "zarn/rendering/ParticleSystemComponent.h"

#include "EffectFiles.h"

namespace zarn {
namespace rendering {
namespace {

using namespace testfiles;
namespace cs = qx::componentsold;
namespace sb = qx::serialization;

class ParticleInstanceComponentTest : public EffectFilesTest {
protected:
    // The deserializer gets a database of its own; the records come from m_Database. m_Cache must
    // stay declared above m_Deserializer, since members are built in declaration order and the
    // constructor is handed the cache.
    ParticleInstanceComponentTest() : m_Deserializer(boost::make_shared<sb::Database>(), m_Cache) {}

    // An actor with the component, deserialized from the record as a scene
    // load does it; the particle system it added, or null.
    ParticleSystemComponent* Load(const sb::Object& record)
    {
        // Replacing the actor lets go of the previous one, so pointers from an earlier Load must
        // not be used after this.
        m_Actor.reset(new cs::Actor(L"Lamp"));
        const cs::component_ptr<cs::Component> made = ParticleInstanceComponent::Type()->Create();
        // Attached before it is deserialized, because deserializing adds the particle system to
        // the component's actor.
        m_Actor->AddComponent(made);
        m_Instance = static_cast<ParticleInstanceComponent*>(made.get());
        ParticleInstanceComponent::Type()->Deserialize(made, record, m_Deserializer);
        // Null both when the actor has no mesh component and when it has one of another type.
        return dynamic_cast<ParticleSystemComponent*>(m_Actor->GetMeshComponent());
    }

    qx::m3g::ObjectCache m_Cache;
    sb::Database m_Database;
    cs::SceneDeserializer m_Deserializer;
    boost::shared_ptr<cs::Actor> m_Actor;
    // Not an owner: it points to a component of m_Actor and is null until Load has run.
    ParticleInstanceComponent* m_Instance = nullptr;
};

TEST_F(ParticleInstanceComponentTest, ItIsAPlainComponentThatSceneDataCanName)
{
    const cs::ComponentType* type = ParticleInstanceComponent::Type();
    EXPECT_EQ(qx::String(L"ParticleInstanceComponent"), type->GetName());
    EXPECT_EQ(cs::Component::Type(), type->GetParent());
    const cs::component_ptr<cs::Component> made = type->Create();
    ASSERT_TRUE(made);
    const auto* instance = static_cast<ParticleInstanceComponent*>(made.get());
    EXPECT_EQ(type, instance->GetType());
    EXPECT_TRUE(instance->GetFilename().empty());
    EXPECT_FALSE(instance->IsSetOwnerToWorldSpace());
    EXPECT_EQ(1.0f, instance->GetScale());
    EXPECT_EQ(-5, instance->GetDeserializePriority());
    delete made.get();  // never attached
}

TEST_F(ParticleInstanceComponentTest, LoadingPutsAVisibleParticleSystemOnItsActor)
{
    sb::Object record = m_Database.CreateObject();
    record.Set(L"Filename", qx::String(kSpark));
    record.Set(L"Scale", 2.0f);
    record.Set(L"SetOwnerToWorldspace", true);
    ParticleSystemComponent* system = Load(record);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(qx::String(kSpark), m_Instance->GetFilename());
    EXPECT_EQ(2.0f, m_Instance->GetScale());
    EXPECT_TRUE(m_Instance->IsSetOwnerToWorldSpace());
    EXPECT_TRUE(system->IsVisible());
    ASSERT_TRUE(system->GetEffect());
    EXPECT_TRUE(system->GetEffect()->GetUseWorldSpaceTransform()) << "its particles stay where they were emitted";
    // The file's speed is 2 units a second, so scale 2 gives 4.
    EXPECT_EQ(4.0f, system->GetEffect()->GetEmitter(0)->GetEmissionMode()->m_InitialSpeed) << "loaded at scale 2";
}

TEST_F(ParticleInstanceComponentTest, MissingKeysReadAsNoFileScaleZeroAndLocalSpace)
{
    sb::Object record = m_Database.CreateObject();
    record.Set(L"Filename", qx::String(kSpark));
    ParticleSystemComponent* system = Load(record);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(0.0f, m_Instance->GetScale()) << "not the constructor's 1";
    EXPECT_FALSE(m_Instance->IsSetOwnerToWorldSpace());
    ASSERT_TRUE(system->GetEffect());
    EXPECT_FALSE(system->GetEffect()->GetUseWorldSpaceTransform());
    // The 0 read for the missing key reaches the loader as its scale, so 2 units a second become
    // 0.
    EXPECT_EQ(0.0f, system->GetEffect()->GetEmitter(0)->GetEmissionMode()->m_InitialSpeed) << "loaded at scale 0";
}

TEST_F(ParticleInstanceComponentTest, AFileWithNoEffectStillGetsASystemThatDrawsNothing)
{
    struct Case {
        const char* name;
        const wchar_t* file;  // null: no "Filename"
    };
    const Case cases[] = {{"missing file", kMissing}, {"no key", nullptr}, {"no usable effect", kNoTexture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sb::Object record = m_Database.CreateObject();
        if (c.file)
            record.Set(L"Filename", qx::String(c.file));
        // Asks for world space although there will be no effect to set it on, so a null effect has
        // to be tolerated on that path too.
        record.Set(L"SetOwnerToWorldspace", true);
        ParticleSystemComponent* system = nullptr;
        const std::string log = qx::testsupport::CapturedStderr([&] { system = Load(record); });
        EXPECT_FALSE(log.empty());
        ASSERT_NE(nullptr, system);
        EXPECT_FALSE(system->GetEffect());
        EXPECT_FALSE(system->GetMesh());
    }
}

TEST_F(ParticleInstanceComponentTest, AScaleThatIsNotANumberReadsAsZeroWithALogLine)
{
    sb::Object record = m_Database.CreateObject();
    record.Set(L"Filename", qx::String(kSpark));
    record.Set(L"Scale", std::numeric_limits<float>::quiet_NaN());
    ParticleSystemComponent* system = nullptr;
    const std::string log = qx::testsupport::CapturedStderr([&] { system = Load(record); });
    EXPECT_NE(std::string::npos, log.find("Scale")) << log;
    // A NaN kept as the scale would fail this comparison, as NaN equals nothing, not even itself.
    EXPECT_EQ(0.0f, m_Instance->GetScale());
    ASSERT_TRUE(system && system->GetEffect());
    EXPECT_EQ(0.0f, system->GetEffect()->GetEmitter(0)->GetEmissionMode()->m_InitialSpeed);
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
