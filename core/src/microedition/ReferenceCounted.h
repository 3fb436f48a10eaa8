#pragma once
// The root of every counted object of the 3D model, the renderer and the web
// toolkit. The count lives inside the object (no separate control block), so
// a raw pointer can always be re-adopted by a new holder.
//
// The count is atomic: model loaders on worker threads copy and release
// objects of a cached file that the game thread holds at the same time.

#include <atomic>
#include <cstdint>

namespace midp {

class ReferenceCounted {
public:
    ReferenceCounted() : m_RefCount(0) {}
    // A copy is a new object: it starts with no holders of its own.
    ReferenceCounted(const ReferenceCounted&) : m_RefCount(0) {}
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }

    // -1 marks a destroyed object, which makes a use after free easy to spot
    // in a debugger.
    virtual ~ReferenceCounted() { m_RefCount.store(-1, std::memory_order_relaxed); }

    // True when this call dropped the count from 1 to 0. Never deletes: the
    // caller deletes, so that an object that was never held (count 0) is not
    // destroyed by a stray release.
    // A new holder needs no ordering; the last release must see every
    // write the other holders made before the caller deletes.
    virtual bool _decRef() const { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    virtual void _incRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

    int32_t GetReferenceCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> m_RefCount;
};

// The hooks through which boost::intrusive_ptr counts our objects (found by
// argument-dependent lookup for every class derived from ReferenceCounted).
inline void intrusive_ptr_add_ref(const ReferenceCounted* object)
{
    if (object) {
        object->_incRef();
    }
}

inline void intrusive_ptr_release(const ReferenceCounted* object)
{
    if (object && object->_decRef()) {
        delete object;
    }
}

// The same release as intrusive_ptr_release; true when the object went.
inline bool DECREF(const ReferenceCounted* object)
{
    if (object && object->_decRef()) {
        delete object;
        return true;
    }
    return false;
}

// Counted assignment of a raw field: take the new reference first, then
// drop the old one, so that assigning the held object again is safe.
template <class T>
inline void AssignCounted(T*& field, T* value)
{
    intrusive_ptr_add_ref(value);
    T* old = field;
    field = value;
    intrusive_ptr_release(old);
}

}  // namespace midp
