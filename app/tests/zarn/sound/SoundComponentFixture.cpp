/*
 * Gives the sound tests components that sit on an actor, come from a scene file or come from a
 * single record. SetUp registers the two component types and mounts a file system in memory;
 * LoadScene writes its scene there and makes the deserializer that Deserialize then reuses.
 * Teardown runs the other way, with components gone before the deserializer, the files and the
 * sound manager.
 */
#include "SoundComponentFixture.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "zarn/sound/PositionalSoundComponent.h"
#include "zarn/sound/RepeatingSoundComponent.h"

namespace zarn {
namespace sound {
namespace testing {

namespace cs = qx::componentsold;

void SoundComponentFixture::SetUp()
{
    SoundFixture::SetUp();
    // What the game's registration does for these two.
    cs::ComponentType::RegisterComponentType(PositionalSoundComponent::Type());
    cs::ComponentType::RegisterComponentType(RepeatingSoundComponent::Type());
    // Mounted at the root, so that the "/scenes/" path in LoadScene is found in it.
    m_Files.reset(new qx::testsupport::MountedMemoryFileSystem(L"/"));
}

void SoundComponentFixture::TearDown()
{
    m_Actor.reset();
    // These were made by Deserialize and put on no actor, so they are deleted by hand.
    for (const cs::component_ptr<cs::Component>& loose : m_Loose)
        delete loose.get();
    m_Loose.clear();
    m_Deserializer.reset();
    m_Files.reset();
    SoundFixture::TearDown();
}

void SoundComponentFixture::InternalPlace(const cs::component_ptr<cs::Component>& component,
                                          const Vectormath::Aos::Vector3& position)
{
    // The transform goes on first: the position is set through it, and is in place before the
    // component joins the actor.
    cs::component_ptr<cs::Component> transform(new cs::transforms::TransformComponent());
    m_Actor->AddComponent(transform);
    m_Actor->GetTransformComponent()->SetLocalPosition(position);
    m_Actor->AddComponent(component);
    component->OnActorAddedToScene(nullptr);
}

boost::shared_ptr<cs::Scene> SoundComponentFixture::LoadScene(const support::ComponentRecord& component)
{
    // Every call uses the same path, so one test can load several scenes in turn.
    m_Files->Files().AddFile(L"/scenes/sound.scene.sb",
                             support::SceneFileBuilder::Scene({support::ActorRecord{"speaker", "", {component}, {}}}));
    m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/scenes/sound.scene.sb", m_Cache));
    EXPECT_NE(nullptr, m_Deserializer.get());
    // Without a deserializer the scene is empty; FindOnSpeaker answers that with null, and the
    // caller's check fails instead of crashing.
    return m_Deserializer ? m_Deserializer->Deserialize() : boost::shared_ptr<cs::Scene>();
}

cs::Component* SoundComponentFixture::FindOnSpeaker(const boost::shared_ptr<cs::Scene>& scene,
                                                    const cs::ComponentType* type)
{
    if (!scene)
        return nullptr;
    for (const boost::shared_ptr<cs::Actor>& actor : scene->GetRootActors()) {
        if (actor->GetName() == L"speaker")
            return actor->GetComponent(type).get();
    }
    return nullptr;
}

cs::component_ptr<cs::Component> SoundComponentFixture::Deserialize(const cs::ComponentType* type,
                                                                     support::SbObjectBuilder& db, int record)
{
    db.Ref(support::SbObjectBuilder::kRoot, "component", record);
    const std::string bytes = db.BuildString();
    qx::serialization::Database database;
    EXPECT_TRUE(database.LoadFromMemory(bytes.data(), bytes.size()));
    // Reading a type takes a scene deserializer even for a lone record, so a scene is loaded just
    // to have one.
    if (!m_Deserializer)
        LoadScene(support::ComponentRecord{"PositionalSoundComponent", {}, {}, {}});
    cs::component_ptr<cs::Component> component = type->Create();
    // Listed before the read, so TearDown frees it however the read goes.
    m_Loose.push_back(component);
    if (m_Deserializer)
        type->Deserialize(component, database.GetRoot().Get<qx::serialization::Object>(L"component"), *m_Deserializer);
    return component;
}

}  // namespace testing
}  // namespace sound
}  // namespace zarn
