/*
 * Builds two save databases from one recipe and returns each as a path with its bytes. MakeSave
 * fills the root, then a car record, links the two and serialises the result; its pointer argument
 * is the single difference between the saves. A failed step yields an empty string, which
 * MakeSampleCarPaintSaves turns into an empty list.
 */
#include "SampleCarPaintSaves.h"

#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"
#include "SampleSaveDefaults.h"

namespace samplecontent {

const char kSampleCarPaintNeverSavedPath[] = "saves/paint_never_saved/zarn_save.sb";
const char kSampleCarPaintOutOfRangePath[] = "saves/paint_out_of_range/zarn_save.sb";
const wchar_t kSampleCarPaintCar[] = L"racer_car_01";
// A blue the player chose: not the car's default colour.
const unsigned int kSampleCarPaintColour = 0xFF2050C0u;

namespace {

namespace sb = qx::serialization;

struct PaintValues {
    int hue, saturation, value;
};

// The save's "Cars" array holds the one car record, as the progression
// writes it; hsv null leaves the three values out.
std::string MakeSave(const PaintValues* hsv)
{
    sb::Database db;
    const sb::Object root = db.GetRoot();
    if (!SetSampleSaveOptions(root) || !root.Set(qx::String(L"TutorialComplete"), true) ||
        !root.Set(qx::String(L"CarSelectedRacer"), qx::String(kSampleCarPaintCar)))
        return std::string();
    const sb::Object car = db.CreateObject();
    if (car.IsNull() || !car.Set(qx::String(L"CarID"), qx::String(kSampleCarPaintCar)) ||
        !car.Set(qx::String(L"CarColor"), kSampleCarPaintColour) ||
        !car.Set(qx::String(L"CarHasChangedColor"), true))
        return std::string();
    // Null skips this block, so the three keys are absent from the record rather than stored as
    // zero. Given values are passed on with no clamping here, so 9999 and -5 go in as they stand.
    if (hsv && (!car.Set(qx::String(L"CarColorHue"), hsv->hue) ||
                !car.Set(qx::String(L"CarColorSat"), hsv->saturation) ||
                !car.Set(qx::String(L"CarColorValue"), hsv->value)))
        return std::string();
    // The car record is tied to nothing until this one-element array is set on the root.
    const sb::Array cars = MakeReferenceArray(db, {car});
    if (cars.IsNull() || !root.Set(qx::String(L"Cars"), cars))
        return std::string();
    return SaveDatabase(db);
}

}  // namespace

std::vector<SampleContentFile> MakeSampleCarPaintSaves()
{
    const PaintValues outOfRange = {9999, -5, 250};
    const std::string never = MakeSave(nullptr);
    const std::string damaged = MakeSave(&outOfRange);
    // Both or neither: one failed save discards the other.
    if (never.empty() || damaged.empty())
        return {};
    return {SampleContentFile{kSampleCarPaintNeverSavedPath, never},
            SampleContentFile{kSampleCarPaintOutOfRangePath, damaged}};
}

}  // namespace samplecontent
