#pragma once
// Fixture of the track components' loading tests: a scene file written by
// TrackSceneBuilder, read by the scene deserializer from an in-memory file
// system, with the track's component types registered by name as the
// application does at start-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "TrackSceneBuilder.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "zarn/track/AmbientLightingNodeComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrafficLaneComponent.h"

namespace zarn {
namespace track {

class TrackSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const qx::componentsold::ComponentType* type :
             {TrackSplineComponent::Type(), TrafficLaneComponent::Type(), PathComponent::Type(),
              PathNodeComponent::Type(), lighting::AmbientLightingNodeComponent::Type()})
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

    // Loads the actors as a track scene; false when the file does not open.
    bool Load(const std::vector<support::SceneActor>& actors)
    {
        m_Files->AddFile(L"/tracks/test.scene.sb", support::TrackSceneBuilder::Scene(actors));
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
    T* Find(const wchar_t* path)
    {
        if (!m_Deserializer)
            return nullptr;
        return qx::componentsold::component_ptr_cast<T>(m_Deserializer->FindComponent(path, T::Type())).get();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    // The context Load gives the scene; none when empty.
    boost::shared_ptr<qx::componentsold::ISceneContext> m_Context;
};

}  // namespace track
}  // namespace zarn
