#pragma once
// A tree of records of the older serialized format given by key and value,
// written out through OldFormatWriter: each record's type (its name and its
// fields' names, kinds and offsets) is derived from the keys it was given,
// so a record simply lacks the keys a test leaves out. Records whose keys
// match share one type.
//
//     OldFormatTree effect("Effect");
//     effect.Children("Children", {OldFormatTree("Emitter").U32("ParticleCount", 8)});
//     std::vector<uint8_t> file = OldFormatTree("Root").Children("Children", {effect}).BuildFile();
//
// Layout of a record: every key in the order given (a later value of the
// same key replaces the earlier one in its place), 4 bytes for a scalar and
// 8 for an array (its offset from the data base and its count); the data
// base follows the last key, and the arrays' elements follow it in key
// order. Records are added children first, so that a parent can name them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/OldFormatWriter.h"

namespace qx {
namespace testsupport {

class OldFormatTree {
public:
    explicit OldFormatTree(std::string typeName);

    OldFormatTree& U32(const std::string& key, uint32_t value);
    // Two bytes in a 4-byte slot (frame numbers of clip tables).
    OldFormatTree& U16(const std::string& key, uint16_t value);
    OldFormatTree& I32(const std::string& key, int32_t value);
    OldFormatTree& F32(const std::string& key, float value);
    OldFormatTree& Bool(const std::string& key, bool value);
    // A string-table index; the text is interned when the file is built.
    OldFormatTree& Text(const std::string& key, const std::string& utf8);
    OldFormatTree& F32s(const std::string& key, const std::vector<float>& values);
    // An array of records.
    OldFormatTree& Children(const std::string& key, const std::vector<OldFormatTree>& children);
    // Appends to the records of an array key (made when new).
    OldFormatTree& AddChild(const std::string& key, const OldFormatTree& child);
    OldFormatTree& Remove(const std::string& key);

    // The record of an array key's element, for changing a part of a
    // ready-made tree; throws when there is none.
    OldFormatTree& Child(const std::string& key, size_t index);

    const std::string& GetTypeName() const { return m_TypeName; }

    // Adds this record and everything below it; returns its record index.
    uint32_t AddTo(OldFormatWriter& writer) const;
    // A whole file with this record as its one root.
    std::vector<uint8_t> BuildFile(const std::string& rootName = "root") const;

private:
    enum class Kind { kU32, kU16, kI32, kF32, kBool, kText, kF32s, kRecords };
    struct Value {
        std::string key;
        Kind kind;
        uint32_t bits;  // scalars, as stored
        std::string text;
        std::vector<float> floats;
        std::vector<OldFormatTree> records;
    };

    // Type index by type name and field list.
    using TypeCache = std::map<std::string, uint32_t>;

    Value& InternalSet(const std::string& key, Kind kind);
    uint32_t InternalAdd(OldFormatWriter& writer, TypeCache& types) const;

    std::string m_TypeName;
    std::vector<Value> m_Values;
};

}  // namespace testsupport
}  // namespace qx
