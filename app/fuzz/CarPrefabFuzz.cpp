// Car prefabs through the car loader, over a model file that holds the
// lower-detail bodies: a race car on the slowest tier (its model requests
// through the tier's asset filter, the body merged) and on the fastest, and
// a menu car standing on its motion-blurred wheels in the locked look.

#include <string>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/CarPrefabFiles.h"
#include "zarn/car/loading/CarLoader.h"

namespace {

using zarn::car::CarLoader;

const wchar_t kPrefabPath[] = L"/published/cars/models/fuzz_car.prefabs.sb";
const wchar_t kModelPath[] = L"/published/cars/models/fuzz_car.m3g";
const char kModelFile[] = "published/cars/models/fuzz_car.m3g";

qx::fuzz::Seeds CarSeeds()
{
    cartest::CarPrefab plain;
    plain.modelFile = kModelFile;
    cartest::CarPrefab bare = plain;
    bare.restHeight = -1.0f;
    bare.ambientLighting = false;
    bare.nitro = true;
    bare.wheelRadius = 0.5f;
    return {qx::fuzz::ToSeed(cartest::CarPrefabFile(plain)), qx::fuzz::ToSeed(cartest::CarPrefabFile(bare))};
}

// A race car of the tier; the tier goes back to the device's after.
bool LoadRaceCar(int tier, qx::m3g::ObjectCache& cache)
{
    CarLoader::OverrideTier(tier);
    const CarLoader::ActorPtr car = CarLoader().LoadPrefab(kPrefabPath, cache, qx::Color(200, 30, 30, 255));
    CarLoader::OverrideTier(-1);
    return static_cast<bool>(car);
}

bool LoadMenuCar(qx::m3g::ObjectCache& cache)
{
    const CarLoader::ActorPtr car = CarLoader().LoadFrontendPrefab(kPrefabPath, cache, true, qx::Color::WHITE);
    if (!car)
        return false;
    CarLoader::ApplyLocked(car, cache, CarLoader::kLockedTexturePath);
    return true;
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    static const bool registered = (cartest::RegisterCarPrefabTypes(), true);
    (void)registered;
    qx::testsupport::MountedMemoryFileSystem files(L"/");
    static const std::string model = [] {
        cartest::CarModel lowerDetail;
        lowerDetail.metalLod = true;
        lowerDetail.lod = true;
        return cartest::CarModelFile(lowerDetail);
    }();
    static const std::string texture = cartest::TextureFile();
    files.Files().AddFile(kModelPath, model);
    files.Files().AddFile(CarLoader::kBlurredWheelTexturePath, texture);
    files.Files().AddFile(CarLoader::kLockedTexturePath, texture);
    files.Files().AddFile(kPrefabPath, qx::fuzz::ToText(data, size));
    qx::m3g::ObjectCache cache;
    const bool slowest = LoadRaceCar(0, cache);
    const bool fastest = LoadRaceCar(3, cache);
    const bool menu = LoadMenuCar(cache);
    return slowest && fastest && menu;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("carprefab", ReadInput, CarSeeds);
