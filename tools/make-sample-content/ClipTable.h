#pragma once
// One clip ("channel") of a model's ".bin" clip table, the records every
// animated sample model writes.

#include <cstdint>

#include "OldFormatFile.h"

namespace samplecontent {

// Frames `start` to `end` as clip `id`, looping or not, blended in at once;
// with a trigger (not null) named `trigger` at its last frame, added to
// `file` before the clip. The clip's record.
uint32_t AddClip(OldFormatFile& file, const char* id, uint16_t start, uint16_t end, bool loop, const char* trigger);

}  // namespace samplecontent
