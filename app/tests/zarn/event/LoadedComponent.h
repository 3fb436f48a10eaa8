#pragma once
// A component made by its type and filled from one built
// record through its registered deserialize function, as the scene
// deserializer does; never attached to an actor, so this owns it:
//     LoadedComponent<SpeedTrapDescriptionComponent> trap(SceneRecord("SpeedTrapDescriptionComponent"));
//     EXPECT_EQ(trap->m_GoldSpeedScore, 200);

#include "LoadedRecord.h"
#include "qx/componentsold/ComponentType.h"

namespace eventtest {

template <class T>
class LoadedComponent {
public:
    // Made only; nothing read yet.
    LoadedComponent() : m_Made(T::Type()->Create()) {}

    explicit LoadedComponent(const support::SceneRecord& record) : LoadedComponent() { Load(record); }

    ~LoadedComponent() { delete m_Made.get(); }
    LoadedComponent(const LoadedComponent&) = delete;
    LoadedComponent& operator=(const LoadedComponent&) = delete;

    void Load(const support::SceneRecord& record)
    {
        LoadedRecord data(record);
        BareDeserializer deserializer;
        T::Type()->Deserialize(m_Made, data.Get(), deserializer.Get());
    }

    T* operator->() const { return static_cast<T*>(m_Made.get()); }

private:
    qx::componentsold::component_ptr<qx::componentsold::Component> m_Made;
};

}  // namespace eventtest
