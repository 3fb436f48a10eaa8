#pragma once
// The record of the last application version that ran: one small file of
// the documents' "var" folder holding the version text as UTF-8, with no
// terminator and no line end. The service module compares it with the
// running version once at set-up (PELIOImpl::CheckVersion) and writes the
// running one when they differ.
//
// Threads: whichever thread sets the module up; the file is nobody else's.

#include <string>

#include "qx/QXString.h"

namespace qx {
namespace pelio {

// The file, as a path of the virtual file system.
constexpr const wchar_t* kVersionFilePath = L"/var/last_version.txt";
// No more is read, and no more is written.
constexpr int kMaxVersionBytes = 80;

// The UTF-8 form of the version, cut after the last whole character that
// fits in maxBytes. Anything that is not a character (a lone surrogate, a
// value beyond U+10FFFF) is written as U+FFFD.
std::string EncodeVersionUTF8(const String& version, int maxBytes = kMaxVersionBytes);

// The version kept at the path; empty when there is no file (or it is
// empty). Reads at most kMaxVersionBytes.
String ReadVersion(const String& path);
// Replaces the file with the version's UTF-8 form (EncodeVersionUTF8).
// False when the file could not be created or written whole: the next run
// then finds the old version again and reports the change once more.
bool WriteVersion(const String& path, const String& version);

}  // namespace pelio
}  // namespace qx
