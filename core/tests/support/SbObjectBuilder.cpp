/*
 * Builds a whole object file from records, bags and arrays that a test describes by key and value.
 * Each object is known by its position in one list, which is also its number among the header
 * records, so references are plain indices. The adding calls only store descriptions. Build then
 * walks them once, numbering the strings, emitting struct and field definitions and placing each
 * object in the data at its alignment, and hands the finished tables to SbBuilder. The string
 * table can be taken only after that walk, because laying out the objects is what fills it.
 */
#include "support/SbObjectBuilder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace support {

namespace {

// Field kinds of the format used here.
constexpr uint16_t kKindInt32 = 5;
constexpr uint16_t kKindFloat = 10;
constexpr uint16_t kKindStringRef = 13;
constexpr uint16_t kKindObjectRef = 15;
constexpr uint16_t kKindEmbeddedStruct = 16;

// Object kinds of the header records.
constexpr uint32_t kHeaderStructured = 0;
constexpr uint32_t kHeaderUnstructured = 1;
constexpr uint32_t kHeaderArray = 2;


// Gives the nearest multiple at or above the value: 5 rounds to 8 for a multiple of 4, and 8 stays
// 8. The multiple must not be zero.
size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// String index 0 is the empty string and is never stored.
class StringTable {
public:
    // Gives the same number for the same text, so a key used by many objects is stored once.
    uint16_t Index(const std::string& text)
    {
        if (text.empty())
            return 0;
        auto found = m_Indices.find(text);
        if (found != m_Indices.end())
            return found->second;
        m_Entries.push_back(text);
        // Counted after the push, so the first text gets 1 and number n sits at position n - 1 of
        // the entries.
        const uint16_t index = static_cast<uint16_t>(m_Entries.size());
        m_Indices[text] = index;
        return index;
    }
    const std::vector<std::string>& Entries() const { return m_Entries; }

private:
    std::map<std::string, uint16_t> m_Indices;
    std::vector<std::string> m_Entries;
};

// Writes over what is there and grows the buffer only when needed, with zeros, so gaps left for
// alignment read as zero.
void Store(SbBuilder::Bytes& data, size_t at, const SbBuilder::Bytes& bytes)
{
    if (data.size() < at + bytes.size())
        data.resize(at + bytes.size(), 0);
    std::memcpy(data.data() + at, bytes.data(), bytes.size());
}

}  // namespace

// Must agree with the bytes that valueBytes writes in Build, since the layout is worked out from
// this number: a struct of three ints takes 12, a string index 2 and the other kinds 4.
size_t SbObjectBuilder::Field::Width() const
{
    if (kind == kKindEmbeddedStruct)
        return 4 * ints.size();
    return kind == kKindStringRef ? 2 : 4;
}

// A struct of int fields aligns to 4, as its widest field does.
size_t SbObjectBuilder::Field::Align() const
{
    return kind == kKindStringRef ? 2 : 4;
}

// Object 0 is a bag that exists from the start, so the first object a test adds gets number 1.
SbObjectBuilder::SbObjectBuilder()
{
    m_Objects.push_back(Object{kUnstructured, std::string(), {}, {}});
}

int SbObjectBuilder::Record(const std::string& typeName)
{
    m_Objects.push_back(Object{kStructured, typeName, {}, {}});
    return static_cast<int>(m_Objects.size()) - 1;
}

int SbObjectBuilder::Bag()
{
    m_Objects.push_back(Object{kUnstructured, std::string(), {}, {}});
    return static_cast<int>(m_Objects.size()) - 1;
}

int SbObjectBuilder::Array(const std::vector<int>& objects)
{
    m_Objects.push_back(Object{kArray, std::string(), {}, objects});
    return static_cast<int>(m_Objects.size()) - 1;
}

// The count is written as given with no elements after the array's head, so a test can claim more
// than the data holds.
int SbObjectBuilder::ClaimingArray(uint16_t elementKind, uint16_t elementTypeIndex, uint32_t count)
{
    Object array{kArray, std::string(), {}, {}};
    array.claiming = true;
    array.elementKind = elementKind;
    array.elementTypeIndex = elementTypeIndex;
    array.claimedCount = count;
    m_Objects.push_back(array);
    return static_cast<int>(m_Objects.size()) - 1;
}

SbObjectBuilder& SbObjectBuilder::Add(int object, Field field)
{
    // Build writes no fields for an array, so one added there would vanish without notice;
    // throwing shows the mistake at once.
    if (object < 0 || object >= static_cast<int>(m_Objects.size()) || m_Objects[object].kind == kArray)
        throw std::logic_error("SbObjectBuilder: fields go on records and bags");
    m_Objects[object].fields.push_back(field);
    return *this;
}

SbObjectBuilder& SbObjectBuilder::String(int object, const std::string& key, const std::string& value)
{
    return Add(object, Field{key, kKindStringRef, value, 0});
}

SbObjectBuilder& SbObjectBuilder::Int(int object, const std::string& key, int32_t value)
{
    return Add(object, Field{key, kKindInt32, std::string(), static_cast<uint32_t>(value)});
}

SbObjectBuilder& SbObjectBuilder::Float(int object, const std::string& key, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Add(object, Field{key, kKindFloat, std::string(), bits});
}

// The target is stored unchecked, so it may name an object that is added later.
SbObjectBuilder& SbObjectBuilder::Ref(int object, const std::string& key, int target)
{
    return Add(object, Field{key, kKindObjectRef, std::string(), static_cast<uint32_t>(target)});
}

// Definitions are shared by struct name. A name used again takes the index it already has,
// provided the field names match in the same order; otherwise this throws, because one definition
// cannot describe two layouts.
SbObjectBuilder& SbObjectBuilder::Embedded(int object, const std::string& key, const std::string& structName,
                                           const IntFields& values)
{
    std::vector<std::string> names;
    Field field{key, kKindEmbeddedStruct, std::string(), 0};
    for (const auto& v : values) {
        names.push_back(v.first);
        field.ints.push_back(v.second);
    }
    for (size_t i = 0; i < m_Embedded.size() && field.embedded < 0; ++i) {
        if (m_Embedded[i].name != structName)
            continue;
        if (m_Embedded[i].fields != names)
            throw std::logic_error("SbObjectBuilder: struct " + structName + " used with other fields");
        field.embedded = static_cast<int>(i);
    }
    if (field.embedded < 0) {
        m_Embedded.push_back(EmbeddedStruct{structName, names});
        field.embedded = static_cast<int>(m_Embedded.size()) - 1;
    }
    return Add(object, field);
}

SbBuilder::Bytes SbObjectBuilder::Build() const
{
    StringTable strings;
    SbBuilder::Bytes structs, fields, headers, data;
    int fieldCount = 0;

    // The embedded structs' definitions come first, so their indices are
    // known when the objects that hold them are laid out.
    for (const EmbeddedStruct& e : m_Embedded) {
        structs = SbBuilder::Concat({structs, SbBuilder::StructRecord(strings.Index(e.name),
                                                                      static_cast<uint16_t>(fieldCount),
                                                                      static_cast<uint16_t>(e.fields.size()))});
        for (size_t i = 0; i < e.fields.size(); ++i) {
            // These fields are all 4-byte ints, so field i lies at 4 * i, the third one at 8.
            fields = SbBuilder::Concat({fields, SbBuilder::FieldRecord(strings.Index(e.fields[i]), kKindInt32,
                                                                       static_cast<uint16_t>(4 * i), 0)});
            ++fieldCount;
        }
    }
    // The embedded structs open the struct table, so a position in m_Embedded is also a struct
    // index. Other fields carry 0, which is a possible index as well, so only the field's kind
    // tells whether the number means anything.
    auto typeIndex = [](const Field& f) { return static_cast<uint16_t>(f.embedded < 0 ? 0 : f.embedded); };

    // A string value is numbered here, which may add to the string table, so these calls too must
    // come before the table is written.
    auto valueBytes = [&strings](const Field& f) {
        SbBuilder::Writer w;
        if (f.kind == kKindStringRef)
            w.U16(strings.Index(f.text));
        else if (f.kind == kKindEmbeddedStruct)
            for (int32_t v : f.ints)
                w.I32(v);
        else
            w.U32(f.bits);
        return w.GetBytes();
    };

    // Exactly one header is appended per object, in list order. Skipping or reordering any would
    // make the stored references point at the wrong objects.
    for (const Object& object : m_Objects) {
        size_t start = data.size();
        if (object.kind == kStructured) {
            // Offsets in declaration order, each at its kind's alignment.
            std::vector<size_t> offsets;
            size_t end = 0, align = 1;
            // A string followed by an int lands at 0 and 4: the string ends at 2, which rounds up
            // to 4. The body then ends at 8 with alignment 4.
            for (const Field& f : object.fields) {
                const size_t at = RoundUp(end, f.Align());
                offsets.push_back(at);
                end = at + f.Width();
                align = std::max(align, f.Align());
            }
            // Struct records take 6 bytes each, so the size before appending gives the new index:
            // after one embedded struct it is 6 / 6 = 1. Each record object gets a definition of
            // its own, even when type names repeat.
            const uint16_t structIndex = static_cast<uint16_t>(structs.size() / 6);
            structs = SbBuilder::Concat(
                {structs, SbBuilder::StructRecord(strings.Index(object.typeName), static_cast<uint16_t>(fieldCount),
                                                  static_cast<uint16_t>(object.fields.size()))});
            for (size_t i = 0; i < object.fields.size(); ++i) {
                const Field& f = object.fields[i];
                fields = SbBuilder::Concat({fields, SbBuilder::FieldRecord(strings.Index(f.key), f.kind,
                                                                           static_cast<uint16_t>(offsets[i]),
                                                                           typeIndex(f))});
                ++fieldCount;
            }
            // The body (after the 2-byte struct index) sits at its alignment.
            while ((start + 2) % align != 0)
                ++start;
            SbBuilder::Writer head;
            head.U16(structIndex);
            Store(data, start, head.GetBytes());
            data.resize(std::max(data.size(), start + 2 + end), 0);
            for (size_t i = 0; i < object.fields.size(); ++i)
                Store(data, start + 2 + offsets[i], valueBytes(object.fields[i]));
            headers =
                SbBuilder::Concat({headers, SbBuilder::HeaderRecord(kHeaderStructured, static_cast<uint32_t>(start))});
        } else if (object.kind == kUnstructured) {
            start = RoundUp(start, 2);
            size_t position = 4;
            // Holds room for the field count and total size, which are known only once the entries
            // are laid out. A bag without fields is just these four bytes.
            SbBuilder::Bytes body(4, 0);
            for (const Field& f : object.fields) {
                // The entry's own head takes 8 bytes before the value. Alignment is judged from
                // the start of the data, while the stored offset counts from the bag: in a bag at
                // 2, a first int moves from 12 to 14, because 2 + 14 divides by 4.
                size_t value = position + 8;
                while ((start + value) % f.Align() != 0)
                    ++value;
                SbBuilder::Writer entry;
                entry.U16(strings.Index(f.key)).U16(f.kind).U16(static_cast<uint16_t>(value)).U16(typeIndex(f));
                Store(body, position, entry.GetBytes());
                Store(body, value, valueBytes(f));
                position = value + f.Width();
                if (position % 2 != 0)
                    ++position;
            }
            const size_t total = body.size();
            SbBuilder::Writer head;
            // Both numbers are 16 bits wide, so a bag has to stay under 65536 bytes.
            head.U16(static_cast<uint16_t>(object.fields.size())).U16(static_cast<uint16_t>(total));
            Store(body, 0, head.GetBytes());
            Store(data, start, body);
            headers = SbBuilder::Concat(
                {headers, SbBuilder::HeaderRecord(kHeaderUnstructured, static_cast<uint32_t>(start))});
        } else {
            // The array's head takes 8 bytes, so the elements behind it stay on multiples of 4
            // too. Three references make 8 + 3 * 4 = 20 bytes.
            start = RoundUp(start, 4);
            SbBuilder::Writer w;
            if (object.claiming) {
                w.U16(object.elementKind).U16(object.elementTypeIndex).U32(object.claimedCount);
            } else {
                w.U16(kKindObjectRef).U16(0).U32(static_cast<uint32_t>(object.elements.size()));
                for (int element : object.elements)
                    w.I32(element);
            }
            data.resize(start, 0);
            Store(data, start, w.GetBytes());
            headers = SbBuilder::Concat({headers, SbBuilder::HeaderRecord(kHeaderArray, static_cast<uint32_t>(start))});
        }
    }

    // The enum section has no content at all, while the symbol section still holds its 4-byte
    // count of zero.
    return SbBuilder()
        .Section("STRU", structs)
        .Section("FIEL", fields)
        .Section("ENUM", {})
        .Section("OHDR", headers)
        .Section("DATA", data)
        .Section("STRS", SbBuilder::Strings(strings.Entries()))
        .Section("SYMB", SbBuilder::Strings({}))
        .Build();
}

std::string SbObjectBuilder::BuildString() const
{
    const Bytes bytes = Build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace support
