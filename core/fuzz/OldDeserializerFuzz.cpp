// The older serialized format: a file is checked and indexed, and its root
// record read by the keys the seeds use, down through arrays of records.

#include <memory>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "qx/IFFCodec.h"
#include "qx/MemoryInputStream.h"
#include "qx/serialization/OldDeserializationEngine.h"
#include "qx/serialization/OldDeserializer.h"
#include "support/OldFormatTree.h"

namespace {

using qx::serialization_old::Deserializer;
using qx::testsupport::OldFormatTree;

// Records nest no deeper in the seeds; a cycle in a damaged file ends here.
constexpr int kMaxDepth = 8;

// Walks the record tree depth first. The values are thrown away: what counts is that each typed
// getter meets whatever the file holds under its key.
void Read(const Deserializer& record, int depth)
{
    // The root comes in at depth 0, so records down to depth 8 are read, and one at depth 9
    // returns before any key is touched.
    if (!record.HasRecord() || depth > kMaxDepth)
        return;
    record.GetType();
    record.GetInt(L"Count", 0);
    record.GetUnsignedInt(L"Flags");
    record.GetUnsignedShort(L"Frame");
    record.GetBoolean(L"Loop");
    record.GetFloat(L"Speed");
    record.GetString(L"Name");
    const Deserializer::DeserializedArrayData values = record.GetArrayData(true, L"Values", 0, 0);
    float first[4];
    // The limit of 4 is the size of first; the Branch seed stores five values, one more than fits.
    record.ReadArrayData(values, first, 4);
    for (const Deserializer& child : record.GetStructArray(L"Children"))
        Read(child, depth + 1);
    // Goes over the same array with a type name given. It reads one key and does not recurse, so
    // this pass adds no depth.
    for (const Deserializer& child : record.GetStructArrayWithType(L"Children", L"Leaf"))
        child.GetInt(L"Count", 0);
}

qx::fuzz::Seeds OldFormatSeeds()
{
    OldFormatTree leaf("Leaf");
    leaf.I32("Count", 3).U16("Frame", 12).Bool("Loop", true).F32("Speed", 2.5f).Text("Name", "spark");
    OldFormatTree branch("Branch");
    branch.U32("Flags", 0x81).F32s("Values", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}).Children("Children", {leaf, leaf});
    OldFormatTree root("Root");
    root.Children("Children", {branch, leaf}).Text("Name", "root");
    // The Empty tree has no fields, so each key Read asks for is missing from it.
    return {root.BuildFile(), leaf.BuildFile("leaf"), OldFormatTree("Empty").BuildFile()};
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    const auto engine = qx::serialization_old::DeserializationEngine::Create(
        qx::IFFCodec::Load(qx::InputStreamPtr(new qx::MemoryInputStream(data, static_cast<unsigned long>(size)))));
    if (!engine)
        return false;
    Read(engine->GetRoot(), 0);
    // Once an engine was created the input counts as read, whatever Read found in it.
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithOldFormatChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("olddeserializer", ReadInput, OldFormatSeeds);
