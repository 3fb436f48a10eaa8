#pragma once
// A component that writes every hook call into a shared list as
// "label.Hook", so that tests compare notification orders against a table.
// An action may be attached to any hook name to change the tree from inside
// a notification.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"

namespace qx {
namespace componentsold {
namespace recording {

using HookLog = std::vector<std::string>;

class RecordingComponent : public Component {
public:
    RecordingComponent(std::string label, HookLog* log) : m_Label(std::move(label)), m_Log(log) {}
    ~RecordingComponent() override { Record("Released"); }

    static const ComponentType* Type()
    {
        return DefineComponentType<RecordingComponent>(L"RecordingComponent", Component::Type(), &Create, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
    static component_ptr<Component> Create() { return component_ptr<Component>(new RecordingComponent("", nullptr)); }

    void AddRequiredComponents(Actor* actor) override
    {
        requiredFor = actor;
        Record("AddRequired");
    }
    void OnAddedToActor(Actor* actor) override
    {
        Component::OnAddedToActor(actor);
        Record("AddedToActor");
    }
    void OnActorAddedToScene(Scene* scene) override
    {
        lastScene = scene;
        Record("AddedToScene");
    }
    void OnActorParentChanged() override { Record("ParentChanged"); }
    void OnActorReset() override { Record("Reset"); }
    void OnActorEnabled() override { Record("Enabled"); }
    void OnActorDisabled() override { Record("Disabled"); }
    void OnActorDestroyed() override { Record("Destroyed"); }
    void OnRemovedFromScene(Scene* scene) override
    {
        lastScene = scene;
        // Whether the actor still knew its scene when it was told.
        actorSceneOnRemove = GetActorPointer() ? GetActorPointer()->GetScene() : nullptr;
        Record("RemovedFromScene");
    }
    void OnRemovedFromActor() override { Record("RemovedFromActor"); }

    const std::string& GetLabel() const { return m_Label; }

    // Run after the hook of that name ("Destroyed", "Enabled", ...) is logged.
    std::map<std::string, std::function<void()>> actions;
    Actor* requiredFor = nullptr;
    Scene* lastScene = nullptr;
    Scene* actorSceneOnRemove = nullptr;

protected:
    void Record(const char* hook)
    {
        if (m_Log)
            m_Log->push_back(m_Label + "." + hook);
        std::map<std::string, std::function<void()>>::const_iterator it = actions.find(hook);
        if (it != actions.end() && it->second)
            it->second();
    }

private:
    std::string m_Label;
    HookLog* m_Log;
};

// A subclass with a type of its own, for lookups by type family.
class RecordingSubComponent : public RecordingComponent {
public:
    using RecordingComponent::RecordingComponent;

    static const ComponentType* Type()
    {
        return DefineComponentType<RecordingSubComponent>(L"RecordingSubComponent", RecordingComponent::Type(),
                                                          nullptr, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
};

// Makes a recording component, adds it to the actor (without
// AddRequiredComponents, so the log starts with the tests' own calls) and
// returns it.
template <class T = RecordingComponent>
T* Attach(const boost::shared_ptr<Actor>& actor, const std::string& label, HookLog* log)
{
    T* component = new T(label, log);
    actor->InternalAddComponent(component_ptr<Component>(component));
    return component;
}

// An actor with one recording component labelled like the actor.
inline boost::shared_ptr<Actor> RecordedActor(const char* name, HookLog* log)
{
    boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(StringFromCString(name));
    Attach(actor, name, log);
    return actor;
}

}  // namespace recording
}  // namespace componentsold
}  // namespace qx
