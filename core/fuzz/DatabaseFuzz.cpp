// The ".sb" database reader: an image is loaded, every object, array, string
// and symbol it claims is visited, and a readable image is written again
// and read back, so that the writer meets whatever the reader let through.

#include <algorithm>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Field.h"
#include "qx/serialization/Object.h"
#include "support/SbBuilder.h"
#include "support/SbObjectBuilder.h"

namespace {

namespace sb = qx::serialization;
using support::SbBuilder;
using support::SbObjectBuilder;

// Enough to reach every kind of record the seeds hold; a claimed count past
// this is the reader's to bound, not the visitor's to walk.
constexpr int kMaxVisits = 4096;

void Visit(sb::Database& db)
{
    const int objects = std::min(db.GetObjectCount(), kMaxVisits);
    for (int i = 0; i < objects; ++i) {
        const sb::Object object = db.GetObject(i);
        if (db.ObjectIsArray(object)) {
            const sb::Array array = db.GetArray(i);
            const int size = std::min(array.Size(), kMaxVisits);
            for (int k = 0; k < size; ++k)
                array.GetData(k);
            continue;
        }
        const int fields = std::min(object.GetFieldCount(), kMaxVisits);
        for (int k = 0; k < fields; ++k) {
            const sb::Field field = object.GetField(k);
            object.GetData(field.GetName());
        }
    }
    for (int i = 0; i < std::min(db.GetStringCount(), kMaxVisits); ++i)
        db.GetString(i);
    for (int i = 0; i < std::min(db.GetSymbolCount(), kMaxVisits); ++i)
        db.GetSymbol(i);
}

qx::fuzz::Seeds DatabaseSeeds()
{
    SbObjectBuilder cars;
    const int car = cars.Record("Car");
    cars.Float(car, "speed", 88.5f).Int(car, "gear", 3).String(car, "name", "Blue");
    cars.Embedded(car, "grid", "Cell", {{"x", 4}, {"y", -2}});
    const int bag = cars.Bag();
    cars.String(bag, "livery", "stripes").Ref(bag, "owner", car);
    cars.Ref(SbObjectBuilder::kRoot, "cars", cars.Array({car, bag}));
    cars.Ref(SbObjectBuilder::kRoot, "none", SbObjectBuilder::kNoObject);

    SbObjectBuilder empty;
    return {
        cars.Build(),
        empty.Build(),
        SbBuilder().Section("XTRA", {1, 2, 3, 4, 5}).Build(),
        SbBuilder().Section("STRS", SbBuilder::Strings({"one", "two"})).Build(),
    };
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    sb::Database db;
    if (!db.LoadFromMemory(data, size))
        return false;
    Visit(db);
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    if (db.Save(out)) {
        sb::Database again;
        if (again.LoadFromMemory(buffer.GetData(), buffer.GetSize()))
            Visit(again);
    }
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("database", ReadInput, DatabaseSeeds);
