#pragma once
// Typed reading shared by Object (keyed by field name) and Array (keyed by
// element index): a missing or unconvertible value gives the default.

#include "qx/serialization/TypeConversion.h"

namespace qx {
namespace serialization {
namespace internal {

template <class Handle, class Key>
class ObjectBase {
public:
    // T's zero value (an empty string; a null object or array of this
    // database) when the value cannot be read.
    template <class T>
    T Get(const Key& key) const
    {
        return Get<T>(key, ZeroValue<T>::Make(Self().GetDatabase()));
    }

    template <class T>
    T Get(const Key& key, const T& defaultValue) const
    {
        const Handle& h = Self();
        Database* db = h.GetDatabase();
        if (!db || h.GetObjectIndex() == -1)
            return defaultValue;
        FieldType type;
        const uint8_t* storage = h.InternalFind(key, type);
        if (!storage || type.m_Kind == FieldType::None)
            return defaultValue;
        T value = defaultValue;
        if (TypeConversion::Read(db, h.GetObjectIndex(), h.GetOffset(), storage, type, value))
            return value;
        return defaultValue;
    }

private:
    const Handle& Self() const { return static_cast<const Handle&>(*this); }
};

}  // namespace internal
}  // namespace serialization
}  // namespace qx
