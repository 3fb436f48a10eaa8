#pragma once
// Labelled allocators carried by every engine container. The two labels say
// what is allocated (m_Name) and to which accounting group it belongs
// (m_Group); they point at static text and are copied by value. Any two
// allocators are interchangeable: a block taken through one may be released
// through any other.

#include <cstddef>
#include <cstdlib>
#include <new>

#include "qx/Alloc.h"

namespace qx {

class OrvoSTLAllocator {
public:
    OrvoSTLAllocator() : m_Name(nullptr), m_Group(nullptr) {}
    // A single label is the accounting group.
    explicit OrvoSTLAllocator(const char* group) : m_Name(nullptr), m_Group(group) {}
    OrvoSTLAllocator(const char* name, const char* group) : m_Name(name), m_Group(group) {}

    void* allocate(std::size_t n, int /*flags*/ = 0) { return Alloc(n, m_Group, m_Name, nullptr, 0); }
    void* allocate(std::size_t n, std::size_t /*alignment*/, std::size_t /*offset*/, int /*flags*/ = 0)
    {
        return Alloc(n, m_Group, m_Name, nullptr, 0);
    }
    void deallocate(void* p, std::size_t /*n*/) { Dealloc(p); }

    const char* m_Name;
    const char* m_Group;
};

inline bool operator==(const OrvoSTLAllocator&, const OrvoSTLAllocator&) { return true; }
inline bool operator!=(const OrvoSTLAllocator&, const OrvoSTLAllocator&) { return false; }

// The wide string's allocator: always "String" / "string", whatever label
// the code that made it passed.
class StringOrvoSTLAllocator : public OrvoSTLAllocator {
public:
    explicit StringOrvoSTLAllocator(const char* /*label*/ = nullptr) : OrvoSTLAllocator("String", "string") {}
};

// Straight to the C library, never through qx::Alloc: used by the
// allocation statistics for their own tables.
class MallocOrvoSTLAllocator {
public:
    void* allocate(std::size_t n, int /*flags*/ = 0) { return std::malloc(n); }
    void deallocate(void* p, std::size_t /*n*/) { std::free(p); }
};

// Default group labels of containers made without an allocator.
namespace labels {
struct Vector { static constexpr const char* kGroup = "OrvoSTL vector"; };
struct BasicString { static constexpr const char* kGroup = "OrvoSTL basic_string"; };
struct Deque { static constexpr const char* kGroup = "OrvoSTL deque"; };
struct HashMap { static constexpr const char* kGroup = "OrvoSTL hash_map"; };
struct FixedPool { static constexpr const char* kGroup = "OrvoSTL fixed_pool"; };
struct List { static constexpr const char* kGroup = "OrvoSTL list"; };
struct Map { static constexpr const char* kGroup = "OrvoSTL map"; };
struct Set { static constexpr const char* kGroup = "OrvoSTL set"; };
}  // namespace labels

// Adapts a labelled allocator to the standard containers' allocator
// interface. Label is a labels:: tag giving the default group.
template <class T, class Label = labels::Vector, class Base = OrvoSTLAllocator>
class StdAllocator : public Base {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = StdAllocator<U, Label, Base>;
    };

    StdAllocator() : Base(Label::kGroup) {}
    explicit StdAllocator(const Base& base) : Base(base) {}
    explicit StdAllocator(const char* group) : Base(group) {}
    StdAllocator(const char* name, const char* group) : Base(name, group) {}
    template <class U>
    StdAllocator(const StdAllocator<U, Label, Base>& other) : Base(other)
    {
    }

    T* allocate(std::size_t n)
    {
        // A count whose byte size wraps would hand back a block too small.
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = Base::allocate(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) { Base::deallocate(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const StdAllocator<U, Label, Base>&) const { return true; }
    template <class U>
    bool operator!=(const StdAllocator<U, Label, Base>&) const { return false; }
};

// The string allocator adapted for std::basic_string.
template <class T>
class StdStringAllocator : public StringOrvoSTLAllocator {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = StdStringAllocator<U>;
    };
    StdStringAllocator() = default;
    explicit StdStringAllocator(const char* label) : StringOrvoSTLAllocator(label) {}
    template <class U>
    StdStringAllocator(const StdStringAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        // A count whose byte size wraps would hand back a block too small.
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = StringOrvoSTLAllocator::allocate(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) { StringOrvoSTLAllocator::deallocate(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const StdStringAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const StdStringAllocator<U>&) const { return false; }
};

}  // namespace qx
