#pragma once
// An update component that writes its calls into a shared list as
// "label.Update(ms)", "label.Activated" and "label.Deactivated", so that
// tests compare tick orders against a table. An action attached to a call
// runs after the call is written down, to change the scene from inside a
// walk.

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "general/components/UpdateComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"

namespace general {
namespace components {
namespace recording {

using CallLog = std::vector<std::string>;

class RecordingUpdateComponent : public UpdateComponent {
public:
    RecordingUpdateComponent(std::string label, CallLog* log, const qx::String& layer = kDefaultLayerName)
        : UpdateComponent(layer), m_Label(std::move(label)), m_Log(log)
    {
    }
    ~RecordingUpdateComponent() override
    {
        if (destroyed)
            *destroyed = true;
    }

    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<RecordingUpdateComponent>(
            L"RecordingUpdateComponent", UpdateComponent::Type(), nullptr, nullptr);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }

    void Update(const qx::Timestep& step) override
    {
        Record("Update(" + std::to_string(step.GetMilliseconds()) + ")");
        if (onUpdate)
            onUpdate();
    }
    void OnActivated() override
    {
        Record("Activated");
        if (onActivated)
            onActivated();
    }
    void OnDeactivated() override { Record("Deactivated"); }

    const std::string& GetLabel() const { return m_Label; }

    std::function<void()> onUpdate;
    std::function<void()> onActivated;
    // Set to true when the component is destroyed.
    bool* destroyed = nullptr;

private:
    void Record(const std::string& call)
    {
        if (m_Log)
            m_Log->push_back(m_Label + "." + call);
    }

    std::string m_Label;
    CallLog* m_Log;
};

// Adds a recording update component in the layer to the actor and returns it.
inline RecordingUpdateComponent* AttachUpdate(const boost::shared_ptr<qx::componentsold::Actor>& actor,
                                              const std::string& label, CallLog* log,
                                              const qx::String& layer = UpdateComponent::kDefaultLayerName)
{
    RecordingUpdateComponent* component = new RecordingUpdateComponent(label, log, layer);
    actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(component));
    return component;
}

// An actor named like its one recording update component.
inline boost::shared_ptr<qx::componentsold::Actor> UpdatedActor(
    const std::string& label, CallLog* log, const qx::String& layer = UpdateComponent::kDefaultLayerName)
{
    boost::shared_ptr<qx::componentsold::Actor> actor =
        boost::make_shared<qx::componentsold::Actor>(qx::StringFromCString(label.c_str()));
    AttachUpdate(actor, label, log, layer);
    return actor;
}

}  // namespace recording
}  // namespace components
}  // namespace general
