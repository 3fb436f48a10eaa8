#pragma once
// Builds whole ".sb" databases of records from the format tables, over
// SbBuilder: structured records (each with a struct definition of its own,
// named by the record type), unstructured records and arrays of object
// references; their fields may also be structs of int fields stored in
// place (each struct name one definition, shared by every use). Placement follows the writer's rules (unstructured objects
// at even offsets, arrays at multiples of 4, struct bodies and values at
// their alignment), so the bytes read like a real file without going
// through the database's own writer.
//
//   SbObjectBuilder db;                      // object 0: the unstructured root
//   const int asset = db.Record("Asset");
//   db.Ref(SbObjectBuilder::kRoot, "asset", asset);
//   db.Ref(asset, "items", db.Array({db.Record("Item")}));
//   const auto bytes = db.Build();

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/SbBuilder.h"

namespace support {

class SbObjectBuilder {
public:
    using Bytes = SbBuilder::Bytes;
    static constexpr int kRoot = 0;
    static constexpr int kNoObject = -1;

    SbObjectBuilder();

    // New objects; each returns its object index.
    int Record(const std::string& typeName);
    int Bag();
    int Array(const std::vector<int>& objects);
    // An array head alone, claiming count elements of the given element
    // kind and type index: a file's array that claims more than it holds.
    int ClaimingArray(uint16_t elementKind, uint16_t elementTypeIndex, uint32_t count);

    // Fields of a record or bag, in the order given (text as UTF-8).
    SbObjectBuilder& String(int object, const std::string& key, const std::string& value);
    SbObjectBuilder& Int(int object, const std::string& key, int32_t value);
    SbObjectBuilder& Float(int object, const std::string& key, float value);
    // An object reference (to a record, a bag or an array); kNoObject for none.
    SbObjectBuilder& Ref(int object, const std::string& key, int target);
    // A struct of Int32 fields embedded in the object. The first use of a
    // struct name defines it (field names in the order given); later uses
    // must give the same names.
    using IntFields = std::vector<std::pair<std::string, int32_t>>;
    SbObjectBuilder& Embedded(int object, const std::string& key, const std::string& structName,
                              const IntFields& fields);

    Bytes Build() const;
    // The same bytes as text, as the in-memory file system stores files.
    std::string BuildString() const;

private:
    enum Kind { kStructured, kUnstructured, kArray };
    struct Field {
        std::string key;
        uint16_t kind;
        std::string text;
        uint32_t bits;
        // Embedded structs: the index among m_Embedded and the values.
        int embedded = -1;
        std::vector<int32_t> ints = {};

        size_t Width() const;
        size_t Align() const;
    };
    struct EmbeddedStruct {
        std::string name;
        std::vector<std::string> fields;
    };
    struct Object {
        Kind kind;
        std::string typeName;
        std::vector<Field> fields;
        std::vector<int> elements;
        // Set for a claiming array: its head's element type and count.
        bool claiming = false;
        uint16_t elementKind = 0;
        uint16_t elementTypeIndex = 0;
        uint32_t claimedCount = 0;
    };

    SbObjectBuilder& Add(int object, Field field);

    std::vector<Object> m_Objects;
    std::vector<EmbeddedStruct> m_Embedded;
};

}  // namespace support
