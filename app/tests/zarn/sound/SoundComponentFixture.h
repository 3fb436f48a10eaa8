#pragma once
// The sound fixture with an actor to put sound components on, and the two
// ways data reaches a component: a scene file read by the scene
// deserializer (the component named by its type name), and one record read
// through the type's Deserialize (for values a scene record cannot spell,
// such as NaN).

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"
#include "support/SceneFileBuilder.h"

namespace zarn {
namespace sound {
namespace testing {

class SoundComponentFixture : public SoundFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An actor at `position` holding the component, which then hears of the
    // actor joining a scene.
    template <class T>
    T* PlaceOnActor(T* component, const Vectormath::Aos::Vector3& position)
    {
        m_Actor.reset(new qx::componentsold::Actor(L"speaker"));
        InternalPlace(qx::componentsold::component_ptr<qx::componentsold::Component>(component), position);
        return component;
    }

    // The scene of one actor "speaker" with one component record.
    boost::shared_ptr<qx::componentsold::Scene> LoadScene(const support::ComponentRecord& component);
    // The first component of the type on the scene's "speaker".
    qx::componentsold::Component* FindOnSpeaker(const boost::shared_ptr<qx::componentsold::Scene>& scene,
                                                const qx::componentsold::ComponentType* type);

    // The record built into object `record` of `db` (referenced from the
    // root), read into a new component of the type.
    qx::componentsold::component_ptr<qx::componentsold::Component> Deserialize(
        const qx::componentsold::ComponentType* type, support::SbObjectBuilder& db, int record);

    boost::shared_ptr<qx::componentsold::Actor> m_Actor;
    std::unique_ptr<qx::testsupport::MountedMemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    std::vector<qx::componentsold::component_ptr<qx::componentsold::Component>> m_Loose;

private:
    void InternalPlace(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                       const Vectormath::Aos::Vector3& position);
};

}  // namespace testing
}  // namespace sound
}  // namespace zarn
