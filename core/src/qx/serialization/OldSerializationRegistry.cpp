/*
 * Keeps one process-wide table of borrowed type pointers, indexed by id and by name, with a set
 * that holds each distinct type once. Registration fills all three containers under one lock and
 * lookups take the same lock, so a reader never sees a half-entered type.
 */
#include "qx/serialization/OldSerializationRegistry.h"

#include "qx/serialization/OldSerializationLog.h"

namespace qx {
namespace serialization_old {

SerializationRegistry& SerializationRegistry::GetInstance()
{
    static SerializationRegistry instance;
    return instance;
}

bool SerializationRegistry::RegisterType(uint32_t registryId, const SerializableType* type)
{
    if (registryId == 0 || !type) {
        QX_LOG(g_LogWarning) << "SerializationRegistry: refused registration of id " << registryId << "\n";
        return false;
    }
    ThreadLockGuard guard(m_Lock);
    // The test and the inserts share one lock hold, so two threads cannot both claim an id.
    if (m_ById.count(registryId)) {
        QX_LOG(g_LogWarning) << "SerializationRegistry: id " << registryId << " is already registered\n";
        return false;
    }
    m_Types.insert(type);
    m_ById[registryId] = type;
    // A second type of the same name under another id takes the name over; both stay reachable by
    // id.
    m_ByName[type->GetName()] = type;
    return true;
}

const SerializableType* SerializationRegistry::FindType(uint32_t registryId) const
{
    ThreadLockGuard guard(m_Lock);
    auto it = m_ById.find(registryId);
    return it == m_ById.end() ? nullptr : it->second;
}

const SerializableType* SerializationRegistry::FindTypeByName(const String& name) const
{
    ThreadLockGuard guard(m_Lock);
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second;
}

int SerializationRegistry::GetTypeCount() const
{
    ThreadLockGuard guard(m_Lock);
    return static_cast<int>(m_Types.size());
}

void SerializationRegistry::Shutdown()
{
    ThreadLockGuard guard(m_Lock);
    // Drops the pointers without deleting the types, which belong to whoever registered them.
    m_Types.clear();
    m_ById.clear();
    m_ByName.clear();
}

}  // namespace serialization_old
}  // namespace qx
