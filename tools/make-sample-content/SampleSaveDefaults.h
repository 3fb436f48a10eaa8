#pragma once
// The bundle's default save database, "published/var/zarn_save.sb": what
// "/var/zarn_save.sb" reads until the player's own save in the documents
// folder (mounted over it) exists. It holds the nine user options at the
// values a first run starts with, each in the kind the options write (bool,
// 32-bit int, float); "Locale" 0 leaves the language to the device. No
// progress: a first run starts every career from its beginning.

#include <string>

namespace qx {
namespace serialization {
class Object;
}  // namespace serialization
}  // namespace qx

namespace samplecontent {

// The nine options at their first-run values on the save's root; false
// when the database refuses one.
bool SetSampleSaveOptions(const qx::serialization::Object& root);

// Below the resource folder.
extern const char kSampleSaveDefaultsPath[];

// The whole database file; empty when it cannot be made.
std::string MakeSampleSaveDefaults();

}  // namespace samplecontent
