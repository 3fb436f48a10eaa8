#include "qx/componentsold/ComponentType.h"

#include "qx/OrvoSTL.h"
#include "qx/SystemShutdown.h"

namespace qx {
namespace componentsold {

namespace {

using Registry = orvostl::map<String, const ComponentType*>;

// Made empty on first use (under the language's one-time guard) and freed
// by the ordered shutdown; afterwards there is no registry and lookups find
// nothing.
Registry* GetRegistry()
{
    static SystemShutdownPointer<Registry> holder(new Registry);
    return holder.Get();
}

}  // namespace

ComponentType::ComponentType(const String& name, const ComponentType* parent, CreateFunction createFunction,
                             DeserializeFunction deserializeFunction)
    : m_Name(name), m_Parent(parent), m_CreateFunction(createFunction), m_DeserializeFunction(deserializeFunction)
{
}

bool ComponentType::IsOfType(const ComponentType* other) const
{
    if (!other)
        return false;
    for (const ComponentType* type = this; type; type = type->m_Parent) {
        if (type == other)
            return true;
    }
    return false;
}

component_ptr<Component> ComponentType::Create() const
{
    if (!m_CreateFunction)
        return component_ptr<Component>();
    return m_CreateFunction();
}

void ComponentType::Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                                SceneDeserializer& deserializer) const
{
    if (m_DeserializeFunction)
        m_DeserializeFunction(component, record, deserializer);
}

const ComponentType* ComponentType::GetComponentType(const String& name)
{
    const Registry* registry = GetRegistry();
    if (!registry)
        return nullptr;
    Registry::const_iterator it = registry->find(name);
    return it == registry->end() ? nullptr : it->second;
}

void ComponentType::RegisterComponentType(const ComponentType* type)
{
    Registry* registry = GetRegistry();
    if (!type || !registry)
        return;
    // emplace leaves an existing entry as it is: the first registration stays.
    registry->emplace(type->GetName(), type);
}

}  // namespace componentsold
}  // namespace qx
