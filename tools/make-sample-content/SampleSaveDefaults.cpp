/*
 * Fills a new database's root with the default user options and returns it as the bytes of a save
 * file.
 */
#include "SampleSaveDefaults.h"

#include <cstdint>

#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"

namespace samplecontent {

const char kSampleSaveDefaultsPath[] = "published/var/zarn_save.sb";

// The chain stops at the first refused option, and those set before it stay on the root. The casts
// keep the integers 32 bits wide.
bool SetSampleSaveOptions(const qx::serialization::Object& root)
{
    // In the options' member order.
    return root.Set(qx::String(L"MasterVolume"), 1.0f) && root.Set(qx::String(L"MusicVolume"), 0.75f) &&
           root.Set(qx::String(L"SoundVolume"), 1.0f) && root.Set(qx::String(L"AutoAccelerate"), true) &&
           root.Set(qx::String(L"UseKPH"), false) && root.Set(qx::String(L"HorizonTilt"), true) &&
           root.Set(qx::String(L"TiltSensitivity"), 0.9f) &&
           root.Set(qx::String(L"CameraMode"), static_cast<int32_t>(2)) &&  // chase
           root.Set(qx::String(L"Locale"), static_cast<int32_t>(0));
}

std::string MakeSampleSaveDefaults()
{
    // After a refusal the partly filled database is dropped.
    qx::serialization::Database db;
    return SetSampleSaveOptions(db.GetRoot()) ? SaveDatabase(db) : std::string();
}

}  // namespace samplecontent
