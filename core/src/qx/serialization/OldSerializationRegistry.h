#pragma once
// The registered types of the older format, by registry id and by name.
// Made on first use; emptied by the engine's shutdown. Our own data files
// carry registry id 0 throughout, so in practice the registry stays empty,
// but a file that names a registered type is checked against it.
//
// Loaders on several threads (particles, animation) consult the registry
// at once, so it has a lock.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "qx/serialization/OldSerializableType.h"
#include "qx/serialization/OldStringHash.h"

namespace qx {
namespace serialization_old {

class SerializationRegistry : public SystemShutdownItem {
public:
    static SerializationRegistry& GetInstance();

    // The type is borrowed and must outlive its registration. Refuses (with
    // a log line) id 0, a null type and an id already taken.
    bool RegisterType(uint32_t registryId, const SerializableType* type);
    // Null when nothing is registered under the id or name.
    const SerializableType* FindType(uint32_t registryId) const;
    const SerializableType* FindTypeByName(const String& name) const;
    int GetTypeCount() const;

    void Shutdown() override;

private:
    SerializationRegistry() = default;

    mutable ThreadLock m_Lock;
    orvostl::set<const SerializableType*> m_Types;
    orvostl::hash_map<uint32_t, const SerializableType*> m_ById;
    orvostl::hash_map<String, const SerializableType*, StringHash> m_ByName;
};

}  // namespace serialization_old
}  // namespace qx
