#include "SampleStringTable.h"

#include <cstddef>

#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/TypeConversion.h"

namespace samplecontent {

const char kSampleStringFolder[] = "published/stringdata";
const char kSampleEnglishStringFolder[] = "published/stringdata/ENG_US";
const char kSampleFrenchStringFolder[] = "published/stringdata/FRE_FR";
const char kSampleEnglishStringTablePath[] = "published/stringdata/ENG_US/zarn_sirenrun_iphone.bin";
const char kSampleFrenchStringTablePath[] = "published/stringdata/FRE_FR/zarn_sirenrun_iphone.bin";

namespace {

namespace sb = qx::serialization;

struct Pair {
    const char* id;
    const char* text;  // UTF-8
};

const Pair kEnglish[] = {
    {"MENU_PLAY", "Play"},
    {"MENU_OPTIONS", "Options"},
    {"GREETING", "Hello, {0}!"},
    {"BOUNTY_FORMAT", "{0:n}"},
    {"RACE_TIME", "Time {0:0s2}"},
};

// French sets a no-break space before "!".
const Pair kFrench[] = {
    {"MENU_PLAY", "Jouer"},
    {"MENU_OPTIONS", "Options"},
    {"GREETING", "Bonjour, {0}\xC2\xA0!"},
    {"BOUNTY_FORMAT", "{0:n}"},
    {"RACE_TIME", "Temps {0:0s2}"},
};

template <size_t N>
std::string MakeTable(const Pair (&pairs)[N])
{
    sb::Database db;
    const sb::FieldType reference(sb::FieldType::ObjectRef, 0);
    sb::Array elements = db.CreateArray(reference, static_cast<int>(N));
    if (elements.IsNull())
        return std::string();
    for (size_t i = 0; i < N; ++i) {
        const sb::Object pair = db.CreateObject();
        if (pair.IsNull() || !pair.Set(L"stringid", qx::StringFromCString(pairs[i].id)) ||
            !pair.Set(L"string", qx::StringFromCString(pairs[i].text)))
            return std::string();
        // Element storage moves when the database grows: written at once.
        uint8_t* slot = elements.GetDataForWrite(static_cast<int>(i), reference);
        if (!slot || !sb::internal::TypeConversion::Write(&db, slot, reference, pair))
            return std::string();
    }
    const sb::Object data = db.CreateObject();
    if (data.IsNull() || !data.Set(L"stringpairs", elements) || !db.GetRoot().Set(L"stringdata", data))
        return std::string();
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    if (!db.Save(out))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

}  // namespace

std::string MakeSampleEnglishStringTable()
{
    return MakeTable(kEnglish);
}

std::string MakeSampleFrenchStringTable()
{
    return MakeTable(kFrench);
}

}  // namespace samplecontent
