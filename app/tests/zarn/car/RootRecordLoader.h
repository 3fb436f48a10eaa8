#pragma once
// Reads component records on a prefab's root actor the way a car prefab is
// read (bytes built from the format tables by ContentPrefabBuilder, not by
// our writer), for the tests of the car components' keys.

#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"

namespace cartest {

class RootRecordLoader {
public:
    explicit RootRecordLoader(const std::vector<const qx::componentsold::ComponentType*>& types)
        : m_Files(boost::make_shared<qx::testsupport::MemoryFileSystem>())
    {
        for (const qx::componentsold::ComponentType* type : types)
            qx::componentsold::ComponentType::RegisterComponentType(type);
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }

    ~RootRecordLoader()
    {
        m_Root.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // The root actor of a prefab holding the records; null when it does not
    // load.
    const boost::shared_ptr<qx::componentsold::Actor>& Load(const std::vector<support::SceneRecord>& records)
    {
        m_Root.reset();
        m_Files->AddFile(L"/car.prefabs.sb", support::ContentPrefabBuilder::Prefab(records));
        m_Root = qx::componentsold::SceneDeserializer::DeserializePrefab(
            L"/car.prefabs.sb", L"root", m_Cache, qx::componentsold::AssetCollection::AssetFilter());
        return m_Root;
    }

    // The root's component of class T after Load, or null.
    template <class T>
    T* Get() const
    {
        return m_Root ? qx::componentsold::component_ptr_cast<T>(m_Root->GetComponent(T::Type())).get() : nullptr;
    }

private:
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<qx::componentsold::Actor> m_Root;
};

}  // namespace cartest
