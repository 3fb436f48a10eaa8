/*
 * These tests check that debug-menu actions store their values under a key in a serialization
 * object and read them back. Each one creates its own database and works on its root, so no stored
 * field passes from test to test. One action kind writes straight to a variable, while the others
 * go through a getter and a setter, which changes what a missing key does.
 */
#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include "qx/debug/BooleanAction.h"
#include "qx/debug/BooleanValueAction.h"
#include "qx/debug/FloatAction.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace {

using qx::serialization::FieldType;

// Stands in for an owner whose state is reached through functions; the call count tells a setter
// given the old value from a setter not called.
struct Settable {
    bool flag = false;
    float value = 0.5f;
    int setterCalls = 0;
    bool GetFlag() const { return flag; }
    void SetFlag(bool f)
    {
        flag = f;
        ++setterCalls;
    }
    float GetValue() const { return value; }
    void SetValue(float v)
    {
        value = v;
        ++setterCalls;
    }
};

const qx::String kKey = qx::StringFromCString("Core/Switch");
const qx::String kOther = qx::StringFromCString("Core/Other");

TEST(ActionSerializationTest, BoolVariableStoresAndRestoresUnderItsKey)
{
    qx::serialization::Database db;
    qx::serialization::Object root = db.GetRoot();
    bool variable = true;
    qx::debug::BooleanValueAction action(&variable);
    action.Serialize(root, kKey);
    // Spoils the variable first, so only the stored true can bring it back.
    variable = false;
    action.Deserialize(root, kKey);
    EXPECT_TRUE(variable);

    action.Deserialize(root, kOther);  // nothing stored: unchanged
    EXPECT_TRUE(variable);
    action.Deserialize(qx::serialization::Object(), kKey);  // invalid object: unchanged
    EXPECT_TRUE(variable);
}

TEST(ActionSerializationTest, BoolIntoAnExistingIntFieldKeepsTheIntKind)
{
    qx::serialization::Database db;
    qx::serialization::Object root = db.GetRoot();
    // The field exists as Int32 before the action writes, so false must arrive as 0; the fallback
    // of -1 would show a lost field.
    ASSERT_TRUE(root.Set(kKey, int32_t(7)));
    bool variable = false;
    qx::debug::BooleanValueAction action(&variable);
    action.Serialize(root, kKey);
    EXPECT_EQ(root.GetFieldType(kKey).m_Kind, FieldType::Int32);
    EXPECT_EQ(root.Get<int32_t>(kKey, -1), 0);
    ASSERT_TRUE(root.Set(kKey, int32_t(2)));
    action.Deserialize(root, kKey);  // non-zero reads as true
    EXPECT_TRUE(variable);
}

TEST(ActionSerializationTest, GetterSetterItemsCallTheSetterEvenWhenNothingIsStored)
{
    qx::serialization::Database db;
    qx::serialization::Object root = db.GetRoot();
    Settable s;
    // Both actions keep a pointer to s through the bound functions, so s must outlive them.
    qx::debug::BooleanAction flag(boost::bind(&Settable::GetFlag, &s), boost::bind(&Settable::SetFlag, &s, boost::placeholders::_1));
    qx::debug::FloatAction value(boost::bind(&Settable::GetValue, &s),
                                 boost::bind(&Settable::SetValue, &s, boost::placeholders::_1), 0.0f, 1.0f);
    // Neither key exists yet, but each setter runs once, which makes two calls. The values stay
    // false and 0.5, so a missing key does not reset to zero.
    flag.Deserialize(root, kKey);
    value.Deserialize(root, kOther);
    EXPECT_EQ(s.setterCalls, 2);
    EXPECT_FALSE(s.flag);
    EXPECT_FLOAT_EQ(s.value, 0.5f);

    // Assigned directly, past the setters.
    s.flag = true;
    s.value = 0.25f;
    flag.Serialize(root, kKey);
    value.Serialize(root, kOther);
    s.flag = false;
    s.value = 0.0f;
    flag.Deserialize(root, kKey);
    value.Deserialize(root, kOther);
    EXPECT_TRUE(s.flag);
    EXPECT_FLOAT_EQ(s.value, 0.25f);

    s.setterCalls = 0;
    // An invalid object differs from a missing key: the setters are not reached.
    flag.Deserialize(qx::serialization::Object(), kKey);
    value.Deserialize(qx::serialization::Object(), kKey);
    EXPECT_EQ(s.setterCalls, 0);
}

}  // namespace
