#pragma once
// Fixed-length array whose element storage is a counted block shared by
// copies. Elements are not counted even when they are pointers to counted
// objects. Indices are not checked: callers keep 0 <= i < length().

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "microedition/array_base.h"
#include "qx/Alloc.h"
#include "qx/log/LogBuffer.h"

namespace midp {

template <class T>
class array : public array_base {
    static_assert(std::is_trivially_copyable<T>::value, "array elements are copied as bytes");

public:
    // The largest storage one block may take, in bytes.
    static constexpr uint64_t kMaxStorageBytes = 0xFFFFFFFFull;

    array() {}

    // n zeroed elements; n below 1 gives an empty array with no block. A
    // size that does not fit in 32 bits is an out-of-memory failure.
    explicit array(int32_t n) : array(n, true) {}

    // n elements as the allocator leaves them, for a caller that writes
    // every one before anything reads them (values read from a file).
    static array Uninitialized(int32_t n) { return array(n, false); }

    // Wraps storage the caller keeps (and frees): the array never frees it.
    array(T* storage, int32_t n)
    {
        if (!storage || n < 1) {
            return;
        }
        m_Data = new array_data(storage, static_cast<int32_t>(sizeof(T)), n, false);
        m_Data->_incRef();
        m_Length = n;
    }

    array(const array& other) : array_base(other) {}
    array& operator=(const array& other)
    {
        array_base::operator=(other);
        return *this;
    }

    ~array() override { Discard(); }

    void* Discard() override
    {
        void* storage = array_base::Discard();
        if (storage) {
            qx::Dealloc(storage);
        }
        return nullptr;
    }

    // Keeps the first n elements (n below 0 keeps none; a length is never
    // grown). A block that is this array's alone and its own to free gives
    // the rest back; a shared block stays whole and only this array sees
    // fewer elements.
    void ShrinkTo(int32_t n)
    {
        if (n >= m_Length)
            return;
        if (n < 1) {
            Discard();
            return;
        }
        if (m_Data->m_OwnsStorage && m_Data->GetReferenceCount() == 1) {
            // Shrinking keeps the leading bytes wherever the block ends up.
            if (void* storage = qx::Realloc(m_Data->m_Storage, static_cast<unsigned long>(n) * sizeof(T))) {
                m_Data->m_Storage = storage;
                m_Data->m_ElementCount = n;
            }
        }
        m_Length = n;
    }

    T* data() const { return static_cast<T*>(Storage()); }
    T& operator[](int32_t i) const { return data()[i]; }
    T* begin() const { return data(); }
    T* end() const { return data() + m_Length; }

private:
    array(int32_t n, bool zeroed)
    {
        if (n < 1) {
            return;
        }
        const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
        if (bytes > kMaxStorageBytes) {
            QX_LOG(qx::log::error) << "midp::array: " << n << " elements do not fit in 32 bits\n";
            throw std::bad_alloc();
        }
        void* storage = qx::Alloc(static_cast<unsigned long>(bytes), "midp", "array", __FILE__, __LINE__);
        if (!storage) {
            throw std::bad_alloc();
        }
        if (zeroed) {
            std::memset(storage, 0, static_cast<size_t>(bytes));
        }
        m_Data = new array_data(storage, static_cast<int32_t>(sizeof(T)), n, true);
        m_Data->_incRef();
        m_Length = n;
    }
};

}  // namespace midp
