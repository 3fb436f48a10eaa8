#pragma once
// A copy into memory that nothing reads soon: a block just made for data
// that a reader fills and keeps, such as a model's vertex values. Where the
// processor has streaming stores the copy's lines go straight to memory, so
// it neither reads the new block's lines before writing them nor pushes the
// reader's other data out of the cache. The bytes are those of memcpy;
// short copies are plain ones.

#include <cstddef>

namespace qx {

// With 512-bit stores where the processor has them, else 128-bit ones.
void CopyPastCache(void* to, const void* from, size_t count);
// Always the 128-bit form, which every processor of the platform has (the
// tests check it beside the one this processor takes).
void CopyPastCacheNarrow(void* to, const void* from, size_t count);

}  // namespace qx
