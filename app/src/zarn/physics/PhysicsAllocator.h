#pragma once
// Routes the physics library's allocations through the engine allocator.
//
// The aligned blocks keep the library's own layout (the block taken from
// the allocator is stored just before the aligned address), so a block the
// library took before installation can still be freed after it. Small
// blocks (up to 4,096 bytes with their alignment) are slots of slabs kept
// for the program's life: a freed slot is the next block of its size, so
// the contact pairs that come and go in a race allocate nothing once warm.
// Safe to call more than once and from any thread (the slots are shared
// under a lock); the physics world calls it before it makes its first
// library object.

namespace zarn {
namespace physics {

void InstallPhysicsAllocator();

}  // namespace physics
}  // namespace zarn
