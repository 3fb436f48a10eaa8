#pragma once
// The private folder's files are replaced whole: the new bytes go to a
// temporary file beside the old one, which then takes its name. Each
// temporary has a name of this process's own, so two programs saving into
// one folder at once never open, truncate or remove each other's (one
// rename wins, the other's bytes are whole too).

#include <string>

namespace qx {
namespace pelio {

// Opens a new file beside path for writing (created, never an existing
// file or a link, mode 0600); its name goes into temporary. -1, with errno
// set, when none could be made.
int OpenTemporaryBeside(const std::string& path, std::string& temporary);

}  // namespace pelio
}  // namespace qx
