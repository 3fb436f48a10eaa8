#pragma once
// Copies of an input with its checksums made right again. A mutation
// rarely keeps a section's checksum, so without these nearly every input
// would stop at the checksum test; with them it reaches the tables behind
// it. Targets read the input as it came and, when it differs, the repaired
// copy as well (ReadRepaired), so that both paths stay fuzzed.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzTarget.h"

namespace qx {
namespace fuzz {

using Repair = Seed (*)(const uint8_t* data, size_t size);

// ".sb": the FNV-1 of each section's content, in the section's header.
Seed WithSbChecksums(const uint8_t* data, size_t size);
// ".m3g": the Adler-32 that ends each section.
Seed WithM3GChecksums(const uint8_t* data, size_t size);
// The older format: the FNV-1 of each data chunk's payload, in the master
// chunk "MSTR".
Seed WithOldFormatChecksums(const uint8_t* data, size_t size);
// PNG: the CRC-32 that ends each chunk.
Seed WithPngChecksums(const uint8_t* data, size_t size);

// The input's own result; the repaired copy is read after it when the
// repair changed anything.
bool ReadRepaired(Reader read, Repair repair, const uint8_t* data, size_t size);

}  // namespace fuzz
}  // namespace qx
