#pragma once
// Fixture of the rendering components' loading tests: scene files written
// by SceneFileBuilder into an in-memory file system mounted at "/", read by
// the scene deserializer as the game reads its tracks, with the component
// types registered by name as the application does at start-up.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"

namespace zarn {
namespace rendering {

class SceneFileTest : public ::testing::Test {
protected:
    explicit SceneFileTest(std::initializer_list<const qx::componentsold::ComponentType*> types)
        : m_Types(types)
    {
    }

    void SetUp() override
    {
        for (const qx::componentsold::ComponentType* type : m_Types)
            qx::componentsold::ComponentType::RegisterComponentType(type);
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        m_Scene.reset();
        m_Deserializer.reset();
        qx::VFS::GetVFS()->Clear();
    }

    // Loads the actors as the scene "/tracks/test.scene.sb"; false when it
    // does not load.
    bool LoadScene(const std::vector<support::ActorRecord>& actors)
    {
        m_Files->AddFile(L"/tracks/test.scene.sb", support::SceneFileBuilder::Scene(actors));
        m_Deserializer.reset(qx::componentsold::SceneDeserializer::NewInstance(L"/tracks/test.scene.sb", m_Cache));
        if (!m_Deserializer)
            return false;
        // What the scene's builder hands its components, before they read.
        if (m_Context && m_Deserializer->GetScene())
            m_Deserializer->GetScene()->SetContext(m_Context);
        m_Scene = m_Deserializer->Deserialize();
        return m_Scene != nullptr;
    }

    // The component of class T on the actor at the absolute path, or null.
    template <class T>
    T* Find(const qx::String& path)
    {
        if (!m_Deserializer)
            return nullptr;
        return qx::componentsold::component_ptr_cast<T>(m_Deserializer->FindComponent(path, T::Type())).get();
    }

    std::vector<const qx::componentsold::ComponentType*> m_Types;
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    // The context LoadScene gives the scene; none when empty.
    boost::shared_ptr<qx::componentsold::ISceneContext> m_Context;
};

}  // namespace rendering
}  // namespace zarn
