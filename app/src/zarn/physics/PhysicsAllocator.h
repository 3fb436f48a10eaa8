#pragma once
// Routes the physics library's allocations through the engine allocator.
//
// The aligned blocks keep the library's own layout (the block taken from
// the allocator is stored just before the aligned address), so a block the
// library took before installation can still be freed after it. Safe to
// call more than once and from any thread; the physics world calls it
// before it makes its first library object.

namespace zarn {
namespace physics {

void InstallPhysicsAllocator();

}  // namespace physics
}  // namespace zarn
