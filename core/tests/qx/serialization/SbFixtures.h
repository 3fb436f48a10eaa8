#pragma once
// Shared fixtures of the database tests: images built with SbBuilder from
// the format tables, and a loader that goes through a memory stream.

#include <memory>
#include <string>
#include <vector>

#include "qx/MemoryInputStream.h"
#include "qx/serialization/Database.h"
#include "support/SbBuilder.h"

namespace sbtest {

using Bytes = support::SbBuilder::Bytes;
using support::SbBuilder;
namespace sb = qx::serialization;

inline std::unique_ptr<sb::Database> LoadBytes(const Bytes& bytes)
{
    qx::MemoryInputStream stream(bytes.data(), bytes.size());
    return std::unique_ptr<sb::Database>(new sb::Database(stream));
}

// A small scene-like image:
//   strings 1 "Car", 2 "Speed", 3 "Gear", 4 "Name", 5 "Blue", 6 "Cars", 7 "Count"
//   struct 0 "Car" { Speed Float @0, Gear Int16 @4, Name StringRef @6 } (width 8)
//   object 0 root (unstructured, DATA 0): Cars ObjectRef -> 2, Count Int32 = 1
//   object 1 Car (structured, DATA 30, body at 32): 88.5, 3, "Blue"
//   object 2 array of ObjectRef (DATA 40): [1]
//   symbol 1 "fast"
inline Bytes CarFixture()
{
    SbBuilder::Writer data;
    data.U16(2).U16(28);                          // root: 2 entries, 28 bytes
    data.U16(6).U16(15).U16(12).U16(0).I32(2);    // Cars: ObjectRef at 12
    data.U16(7).U16(5).U16(24).U16(0).I32(1);     // Count: Int32 at 24
    data.Fill(2);                                 // so that the Car body starts at 32
    data.U16(0).F32(88.5f).U16(3).U16(5);         // Car object at 30
    data.U16(15).U16(0).U32(1).I32(1);            // array at 40
    return SbBuilder()
        .Section("STRU", SbBuilder::StructRecord(1, 0, 3))
        .Section("FIEL", SbBuilder::Concat({SbBuilder::FieldRecord(2, 10, 0, 0), SbBuilder::FieldRecord(3, 3, 4, 0),
                                            SbBuilder::FieldRecord(4, 13, 6, 0)}))
        .Section("ENUM", {})
        .Section("OHDR", SbBuilder::Concat({SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(0, 30),
                                            SbBuilder::HeaderRecord(2, 40)}))
        .Section("DATA", data.GetBytes())
        .Section("STRS", SbBuilder::Strings({"Car", "Speed", "Gear", "Name", "Blue", "Cars", "Count"}))
        .Section("SYMB", SbBuilder::Strings({"fast"}))
        .Build();
}

}  // namespace sbtest
