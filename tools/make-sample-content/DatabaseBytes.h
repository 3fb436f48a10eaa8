#pragma once
// Small steps every database the tool writes takes: an array of references
// to records, and the whole database as the bytes of its file.

#include <string>
#include <vector>

#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace samplecontent {

// An array of object references to the records, in order; null when the
// database refuses it or an element.
qx::serialization::Array ReferenceArray(qx::serialization::Database& db,
                                        const std::vector<qx::serialization::Object>& records);
// The saved file; empty when saving fails.
std::string DatabaseBytes(qx::serialization::Database& db);

}  // namespace samplecontent
