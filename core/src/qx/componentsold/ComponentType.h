#pragma once
// The type object of a component class: its registered name, its base
// class's type and the functions that make and fill components of the
// class. Each class has exactly one, identified by its address; the registry
// maps names to type objects so that scene files can name component types.

#include "qx/QXString.h"
#include "qx/SystemShutdown.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace serialization {
class Object;
}

namespace componentsold {

class SceneDeserializer;

class ComponentType {
public:
    using CreateFunction = component_ptr<Component> (*)();
    using DeserializeFunction = void (*)(const component_ptr<Component>& component,
                                         const serialization::Object& record, SceneDeserializer& deserializer);

    ComponentType(const String& name, const ComponentType* parent, CreateFunction createFunction,
                  DeserializeFunction deserializeFunction);

    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    const String& GetName() const { return m_Name; }
    const ComponentType* GetParent() const { return m_Parent; }

    // True when this type or one of its ancestors is other.
    bool IsOfType(const ComponentType* other) const;

    // A new component with its defaults, or a null handle without a create function.
    component_ptr<Component> Create() const;
    // Does nothing without a deserialize function.
    void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                     SceneDeserializer& deserializer) const;

    // The type registered under exactly this name, or null.
    static const ComponentType* GetComponentType(const String& name);
    // The first type registered under a name stays.
    static void RegisterComponentType(const ComponentType* type);

private:
    String m_Name;
    const ComponentType* m_Parent;
    CreateFunction m_CreateFunction;
    DeserializeFunction m_DeserializeFunction;
};

// The single type object of component class T, made on the first call (under
// the language's one-time guard) and deleted by the ordered shutdown. Every
// class's static Type() is written with it:
//   const ComponentType* TransformComponent::Type()
//   {
//       return DefineComponentType<TransformComponent>(L"TransformComponent", Component::Type(), &Create,
//                                                      &Deserialize);
//   }
// The parent is evaluated first, so base types exist before their subtypes.
template <class T>
const ComponentType* DefineComponentType(const wchar_t* name, const ComponentType* parent,
                                         ComponentType::CreateFunction createFunction,
                                         ComponentType::DeserializeFunction deserializeFunction)
{
    static SystemShutdownPointer<ComponentType> holder(
        new ComponentType(name, parent, createFunction, deserializeFunction));
    return holder.Get();
}

}  // namespace componentsold
}  // namespace qx
