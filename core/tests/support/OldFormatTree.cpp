/*
 * Turns a tree of keyed values into types, strings and records of an OldFormatWriter. Setters only
 * collect values in order; the layout is worked out when the tree is added. InternalAdd then goes
 * depth first: it adds the children, gives each key a slot, fills the slots and array elements,
 * finds or adds the matching type, and adds the record. The type cache is passed down the
 * recursion, so equal layouts anywhere in the tree share a type.
 */
#include "support/OldFormatTree.h"

#include <cstring>
#include <map>
#include <stdexcept>

#include "support/OldFormatRecord.h"

namespace qx {
namespace testsupport {

namespace {

// Field and primitive type codes of the format's type table.
constexpr uint32_t kScalar = 1, kArray = 3, kRecordArray = 4;
constexpr uint32_t kU16 = 4, kI32 = 5, kU32 = 6, kBool = 9, kF32 = 11, kString = 14;
// Booleans and 16-bit values take a whole slot too, although they write only one or two bytes of
// it.
constexpr uint32_t kScalarBytes = 4;
constexpr uint32_t kArrayHeaderBytes = 8;

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

OldFormatTree::OldFormatTree(std::string typeName) : m_TypeName(std::move(typeName)) {}

// Finds the key or appends it, and clears whatever it held, even of another kind. The reference
// points into m_Values and lasts only until that vector grows or shrinks, so callers fill in the
// value at once.
OldFormatTree::Value& OldFormatTree::InternalSet(const std::string& key, Kind kind)
{
    for (Value& v : m_Values) {
        if (v.key == key) {
            v = Value{key, kind, 0, {}, {}, {}};
            return v;
        }
    }
    m_Values.push_back(Value{key, kind, 0, {}, {}, {}});
    return m_Values.back();
}

OldFormatTree& OldFormatTree::U32(const std::string& key, uint32_t value)
{
    InternalSet(key, Kind::kU32).bits = value;
    return *this;
}

OldFormatTree& OldFormatTree::U16(const std::string& key, uint16_t value)
{
    InternalSet(key, Kind::kU16).bits = value;
    return *this;
}

OldFormatTree& OldFormatTree::I32(const std::string& key, int32_t value)
{
    InternalSet(key, Kind::kI32).bits = static_cast<uint32_t>(value);
    return *this;
}

OldFormatTree& OldFormatTree::F32(const std::string& key, float value)
{
    InternalSet(key, Kind::kF32).bits = FloatBits(value);
    return *this;
}

OldFormatTree& OldFormatTree::Bool(const std::string& key, bool value)
{
    InternalSet(key, Kind::kBool).bits = value ? 1u : 0u;
    return *this;
}

OldFormatTree& OldFormatTree::Text(const std::string& key, const std::string& utf8)
{
    InternalSet(key, Kind::kText).text = utf8;
    return *this;
}

OldFormatTree& OldFormatTree::F32s(const std::string& key, const std::vector<float>& values)
{
    InternalSet(key, Kind::kF32s).floats = values;
    return *this;
}

OldFormatTree& OldFormatTree::Children(const std::string& key, const std::vector<OldFormatTree>& children)
{
    InternalSet(key, Kind::kRecords).records = children;
    return *this;
}

// Stores a copy of the child, so changes made to the original afterwards do not reach the tree. A
// key that holds another kind of value is replaced by an array with this one child.
OldFormatTree& OldFormatTree::AddChild(const std::string& key, const OldFormatTree& child)
{
    for (Value& v : m_Values) {
        if (v.key == key && v.kind == Kind::kRecords) {
            v.records.push_back(child);
            return *this;
        }
    }
    return Children(key, {child});
}

OldFormatTree& OldFormatTree::Remove(const std::string& key)
{
    for (auto it = m_Values.begin(); it != m_Values.end(); ++it) {
        if (it->key == key) {
            m_Values.erase(it);
            break;
        }
    }
    return *this;
}

// The reference points into the stored tree, so changes take effect in place. It is invalid once
// the key is set again or removed, or the vectors around it reallocate.
OldFormatTree& OldFormatTree::Child(const std::string& key, size_t index)
{
    for (Value& v : m_Values)
        if (v.key == key && v.kind == Kind::kRecords && index < v.records.size())
            return v.records[index];
    throw std::out_of_range("OldFormatTree: no child " + std::to_string(index) + " under " + key + " of " +
                            m_TypeName);
}

uint32_t OldFormatTree::AddTo(OldFormatWriter& writer) const
{
    // The cache lasts for one call, so a second tree added to the same writer registers its types
    // anew even where they match.
    TypeCache types;
    return InternalAdd(writer, types);
}

uint32_t OldFormatTree::InternalAdd(OldFormatWriter& writer, TypeCache& types) const
{
    // The writer gives out a record's index when the record is added, so the children must go in
    // before the parent's index arrays can be written.
    std::map<std::string, std::vector<uint32_t>> childIndices;
    for (const Value& v : m_Values)
        if (v.kind == Kind::kRecords)
            for (const OldFormatTree& child : v.records)
                childIndices[v.key].push_back(child.InternalAdd(writer, types));

    std::vector<OldFormatWriter::Field> fields;
    // Serves as the running slot offset in this loop and ends as the size of all slots. A U32, an
    // F32s and a Bool get offsets 0, 4 and 12, and the data base becomes 16.
    uint32_t dataBase = 0;
    for (const Value& v : m_Values) {
        const bool array = v.kind == Kind::kF32s || v.kind == Kind::kRecords;
        uint32_t fieldType = array ? kArray : kScalar;
        uint32_t primitive = kU32;
        switch (v.kind) {
        case Kind::kU32: primitive = kU32; break;
        case Kind::kU16: primitive = kU16; break;
        case Kind::kI32: primitive = kI32; break;
        case Kind::kF32: primitive = kF32; break;
        case Kind::kBool: primitive = kBool; break;
        case Kind::kText: primitive = kString; break;
        case Kind::kF32s: primitive = kF32; break;
        case Kind::kRecords:
            fieldType = kRecordArray;
            primitive = 0;
            break;
        }
        fields.push_back({v.key, fieldType, primitive, dataBase});
        dataBase += array ? kArrayHeaderBytes : kScalarBytes;
    }

    // Starts with every slot zeroed, so the unused bytes of boolean and 16-bit slots stay zero.
    OldFormatRecord record(dataBase);
    uint32_t arrayOffset = 0;  // from the data base
    for (size_t i = 0; i < m_Values.size(); ++i) {
        const Value& v = m_Values[i];
        // The fields were pushed in the order of m_Values, so the same index fits both.
        const uint32_t at = fields[i].offset;
        switch (v.kind) {
        case Kind::kBool:
            record.U8(at, static_cast<uint8_t>(v.bits));
            break;
        case Kind::kU16:
            record.U16(at, static_cast<uint16_t>(v.bits));
            break;
        case Kind::kText:
            // Interns the text in the writer and stores its index; an empty text is stored as 0.
            record.U32(at, writer.String(v.text));
            break;
        case Kind::kF32s:
            // The stored offset counts from the data base, while the elements are written from the
            // start of the record. With a data base of 16, three floats followed by two records
            // get offsets 0 and 12, their elements start at 16 and 28, and the record ends at 36.
            record.U32(at, arrayOffset).U32(at + 4, static_cast<uint32_t>(v.floats.size()));
            record.F32s(dataBase + arrayOffset, v.floats);
            arrayOffset += static_cast<uint32_t>(v.floats.size()) * 4;
            break;
        case Kind::kRecords: {
            // A key with no children has no entry yet; the lookup makes an empty one, and the
            // count is written as 0.
            const std::vector<uint32_t>& indices = childIndices[v.key];
            record.U32(at, arrayOffset).U32(at + 4, static_cast<uint32_t>(indices.size()));
            record.U32s(dataBase + arrayOffset, indices);
            arrayOffset += static_cast<uint32_t>(indices.size()) * 4;
            break;
        }
        // The remaining 32-bit kinds, floats included, were reduced to their bits by the setters.
        default:
            record.U32(at, v.bits);
            break;
        }
    }
    record.Resize(dataBase + arrayOffset);
    // One type per name and field list, as a file of the format has.
    std::string signature = m_TypeName;
    // Offsets can be left out because they follow from the order and kinds of the fields. An
    // "Emitter" with one U32 key "ParticleCount" gives the name, a line break and
    // "ParticleCount:1:6".
    for (const OldFormatWriter::Field& f : fields)
        signature += "\n" + f.name + ":" + std::to_string(f.fieldType) + ":" + std::to_string(f.primitiveType);
    auto known = types.find(signature);
    if (known == types.end())
        known = types.emplace(signature, writer.AddType(m_TypeName, dataBase, fields)).first;
    return writer.AddRecord(known->second, record.Bytes());
}

std::vector<uint8_t> OldFormatTree::BuildFile(const std::string& rootName) const
{
    OldFormatWriter writer;
    // The tree is added first, as its index is needed for the root. The root's own record is the
    // last one, since children go before their parent.
    writer.AddRoot(rootName, AddTo(writer));
    return writer.Build();
}

}  // namespace testsupport
}  // namespace qx
