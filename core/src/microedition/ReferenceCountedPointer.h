/*
 * Keeps a counted object alive for as long as a holder points to it. Taking a pointer adds a
 * reference, except in a move, which carries over the source's. The destructor and a change of
 * target give one back, and the release that brings the count to zero deletes the object, so held
 * objects must come from new.
 */
#pragma once
// A holder of one counted reference to an object derived from
// midp::ReferenceCounted; may be null.

#include <cstddef>

#include "microedition/ReferenceCounted.h"

namespace midp {

template <class T>
class ReferenceCountedPointer {
public:
    ReferenceCountedPointer() : m_Ptr(nullptr) {}
    ReferenceCountedPointer(std::nullptr_t) : m_Ptr(nullptr) {}
    // A new object has a count of 0, so its first holder brings it to 1 and, if it stays the only
    // one, deletes it in the end.
    ReferenceCountedPointer(T* ptr) : m_Ptr(ptr) { intrusive_ptr_add_ref(m_Ptr); }
    ReferenceCountedPointer(const ReferenceCountedPointer& other) : m_Ptr(other.m_Ptr)
    {
        intrusive_ptr_add_ref(m_Ptr);
    }
    // A template never serves as the copy constructor, so the same-type one above has to stay.
    template <class U>
    ReferenceCountedPointer(const ReferenceCountedPointer<U>& other) : m_Ptr(other.get())
    {
        intrusive_ptr_add_ref(m_Ptr);
    }
    ReferenceCountedPointer(ReferenceCountedPointer&& other) noexcept : m_Ptr(other.m_Ptr)
    {
        // Without this the source's destructor would release the reference that has moved here.
        other.m_Ptr = nullptr;
    }
    ~ReferenceCountedPointer() { intrusive_ptr_release(m_Ptr); }

    // The new target is counted before the old one is released, so a
    // self-assignment or the assignment of an object that only the old
    // target keeps alive stays safe.
    ReferenceCountedPointer& operator=(const ReferenceCountedPointer& other)
    {
        reset(other.m_Ptr);
        return *this;
    }
    ReferenceCountedPointer& operator=(ReferenceCountedPointer&& other) noexcept
    {
        if (this != &other) {
            T* old = m_Ptr;
            m_Ptr = other.m_Ptr;
            other.m_Ptr = nullptr;
            intrusive_ptr_release(old);
        }
        return *this;
    }
    ReferenceCountedPointer& operator=(T* ptr)
    {
        reset(ptr);
        return *this;
    }

    void reset(T* ptr = nullptr)
    {
        intrusive_ptr_add_ref(ptr);
        T* old = m_Ptr;
        m_Ptr = ptr;
        // Released last: deleting the old object may run code that reaches this holder, which by
        // then has its new value.
        intrusive_ptr_release(old);
    }

    T* get() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }

private:
    T* m_Ptr;
};

template <class T, class U>
inline bool operator==(const ReferenceCountedPointer<T>& a, const ReferenceCountedPointer<U>& b)
{
    return a.get() == b.get();
}
template <class T, class U>
inline bool operator!=(const ReferenceCountedPointer<T>& a, const ReferenceCountedPointer<U>& b)
{
    return a.get() != b.get();
}
template <class T, class U>
inline bool operator==(const ReferenceCountedPointer<T>& a, U* b)
{
    return a.get() == b;
}
template <class T, class U>
inline bool operator!=(const ReferenceCountedPointer<T>& a, U* b)
{
    return a.get() != b;
}

}  // namespace midp
