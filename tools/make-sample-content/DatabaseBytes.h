#pragma once
// The steps every ".sb" file of the sample content shares: an array of
// references to records, and the saved bytes of the whole database.

#include <string>
#include <vector>

#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace samplecontent {

// A new array of references to the records, in order; a null array when
// the database cannot hold it or an element cannot be written.
qx::serialization::Array WriteReferenceArray(qx::serialization::Database& db,
                                             const std::vector<qx::serialization::Object>& records);

// The database as a file; empty when it cannot be saved.
std::string SaveDatabase(qx::serialization::Database& db);

}  // namespace samplecontent
