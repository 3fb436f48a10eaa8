// The global allocation forms, replacing the standard library's for the
// whole program. Blocks come from the C library with nothing added, so a
// block from operator new may be released by free and the other way round.
//
// A refused request throws std::bad_alloc (the nothrow forms return null):
// the code above assumes success, so a null must never reach it.

#include <cstdlib>
#include <new>

namespace {

void* AllocOrThrow(std::size_t size)
{
    if (size == 0)
        size = 1;
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return AllocOrThrow(size); }
void* operator new[](std::size_t size) { return AllocOrThrow(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept
{
    if (p)
        std::free(p);
}
void operator delete[](void* p) noexcept
{
    if (p)
        std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    if (p)
        std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    if (p)
        std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    if (p)
        std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    if (p)
        std::free(p);
}
