#pragma once
// The untyped part of every midp::array: a visible length and a counted
// reference to the shared storage block.

#include <cstdint>

#include "microedition/Object.h"
#include "microedition/array_data.h"

namespace midp {

class array_base : public Object {
public:
    array_base() : m_Length(0), m_Data(nullptr) {}
    // Copies share the block.
    array_base(const array_base& other);
    array_base& operator=(const array_base& other);
    ~array_base() override;

    // Drops this array's reference to its block and leaves it empty. When
    // that was the last reference the block goes, and its storage is handed
    // back if the block owned it so that the typed caller frees it.
    virtual void* Discard();

    int32_t length() const { return m_Length; }

protected:
    // Storage of the shared block; null for an empty array.
    void* Storage() const { return m_Data ? m_Data->m_Storage : nullptr; }
    void Adopt(array_data* data, int32_t length);

    int32_t m_Length;
    array_data* m_Data;
};

}  // namespace midp
