#pragma once
// One scene record written to ".sb" bytes by the test builders and read
// back into a database, for the readers of the event descriptions:
//     LoadedRecord grid(support::SceneRecord("StartingGridComponent").Int("PlayerPosition", 3));
//     StartingGridComponent::Deserialize(made, grid.Get(), deserializer);

#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/SbObjectBuilder.h"
#include "support/SceneRecord.h"

namespace eventtest {

class LoadedRecord {
public:
    explicit LoadedRecord(const support::SceneRecord& record)
    {
        support::SbObjectBuilder db;
        m_Index = record.Write(db);
        const std::string bytes = db.BuildString();
        m_Loaded = m_Database.LoadFromMemory(bytes.data(), bytes.size());
        EXPECT_TRUE(m_Loaded) << "the built record did not load";
    }

    qx::serialization::Object Get() { return m_Loaded ? m_Database.GetObject(m_Index) : qx::serialization::Object(); }

private:
    qx::serialization::Database m_Database;
    int m_Index = -1;
    bool m_Loaded = false;
};

// A scene deserializer over an empty database, for the deserialize
// functions that read nothing but their own record.
class BareDeserializer {
public:
    BareDeserializer() : m_Deserializer(boost::make_shared<qx::serialization::Database>(), m_Cache) {}

    qx::componentsold::SceneDeserializer& Get() { return m_Deserializer; }

private:
    qx::m3g::ObjectCache m_Cache;
    qx::componentsold::SceneDeserializer m_Deserializer;
};

}  // namespace eventtest
