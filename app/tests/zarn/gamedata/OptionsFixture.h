#pragma once
// Save data for the option tests: a database the options work on, made
// fresh for each test, with helpers to plant fields of any kind in its root
// and to read back what the options wrote.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "zarn/gamedata/Option.h"

namespace optionstest {

class SaveDataFixture : public ::testing::Test {
protected:
    SaveDataFixture() : m_Database(new qx::serialization::Database), m_Source([this] { return m_Database.get(); }) {}

    qx::serialization::Object Root() { return m_Database->GetRoot(); }

    // Plants a field of the value's own kind, replacing what was there.
    template <class T>
    void Store(const wchar_t* key, const T& value)
    {
        Root().Unset(key);
        ASSERT_TRUE(Root().Set(qx::String(key), value)) << qx::StringToStdString(key);
    }

    int KindOf(const wchar_t* key) { return Root().GetFieldType(key).m_Kind; }

    // The root's field names in order.
    std::vector<std::string> FieldNames()
    {
        std::vector<std::string> names;
        const qx::serialization::Object root = Root();
        for (int k = 0; k < root.GetFieldCount(); ++k)
            names.push_back(qx::StringToStdString(root.GetField(k).GetName()));
        return names;
    }

    std::unique_ptr<qx::serialization::Database> m_Database;
    zarn::gamedata::SaveDataSource m_Source;
};

}  // namespace optionstest
