#pragma once
// Checks and indexes one file of the older read-only serialized format: an
// IFF "FORM" whose children are the data chunks "MSTR" (magic "BINX",
// version 1.0 and FNV-1 checksums of the other five), "STRT" (strings),
// "HEDR" (record types), "RLC0" (relocations), "DATA" (record table and
// blob) and "ROOT" (named roots), every payload little-endian.
//
//     IFFChunk::Ptr top = IFFCodec::Load(std::move(stream));
//     auto engine = DeserializationEngine::Create(top);   // empty when invalid
//     Deserializer root = engine->GetRoot();
//
// Files are input: every count, index, offset and size is checked against
// the bytes that hold it, and a file that fails a check is refused as a
// whole (with a line on the "serialization_old/warn" channel) instead of
// being read out of bounds.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IFFChunk.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/OldDeserializable.h"
#include "qx/serialization/OldDeserializer.h"
#include "qx/serialization/OldDeserializerState.h"
#include "qx/serialization/OldSerializationTypeInformation.h"
#include "qx/serialization/OldStringHash.h"
#include "qx/serialization/OldStructRelocation.h"

namespace qx {
namespace serialization_old {

class DeserializationEngine {
public:
    enum EngineType {
        kEngineTypeDefault = 1,  // the one Create makes
    };

    static constexpr uint32_t kMagic = 0x584e4942;  // "BINX" read little-endian
    static constexpr uint16_t kMajorVersion = 1;
    static constexpr uint16_t kMinorVersion = 0;

    // A new, fully initialised engine owned by the returned pointer; empty
    // when the chunk tree is invalid.
    static boost::shared_ptr<DeserializationEngine> Create(const IFFChunk::Ptr& top);
    // True when all six chunks are there, the magic and version match and
    // every checksum agrees.
    static bool IsValidSerializationData(const IFFChunk::Ptr& top);
    // 32-bit FNV-1 of a chunk's data; 0 for a chunk without data.
    static uint32_t Checksum(const IFFChunk& chunk);

    explicit DeserializationEngine(EngineType type);
    // Fills pending records (Flush), then frees everything.
    ~DeserializationEngine();

    DeserializationEngine(const DeserializationEngine&) = delete;
    DeserializationEngine& operator=(const DeserializationEngine&) = delete;

    // Reads all tables; false when any is invalid.
    bool Initialise(const IFFChunk::Ptr& top);
    // The table readers. A missing "STRT" leaves only the empty string; a
    // missing "RLC0" means no relocations; a missing "HEDR" means no types.
    bool ReadStringTable(const IFFChunk::Ptr& strt);
    bool ReadHeader();
    bool ReadRelocations(const IFFChunk::Ptr& rlc0);
    bool ReadDataTable();
    bool ReadRoots(const IFFChunk::Ptr& root);

    // A deserializer on the first root record (of several, whichever the
    // root map yields first). Without a root, or on an engine that no
    // shared pointer owns, a deserializer without a record.
    Deserializer GetRoot();

    // Hands every pending record still to be filled, highest priority first, to
    // its object. Runs from the destructor; a call made while it runs
    // returns at once.
    void Flush();
    // Makes a record pending for Flush; false when the index names no
    // record or the object is null.
    bool AddPending(uint32_t recordIndex, int priority, IDeserializable* object);

    EngineType GetEngineType() const { return m_EngineType; }
    // Types, records and relocations by 1-based index; null when out of range.
    uint32_t GetTypeCount() const { return static_cast<uint32_t>(m_Types.size()); }
    const SerializationTypeInformation* GetType(uint32_t index) const;
    const SerializationTypeInformation* FindType(const String& name) const;
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_Records.size()); }
    DeserializerState* GetRecord(uint32_t index) const;
    uint32_t GetRelocationCount() const { return static_cast<uint32_t>(m_Relocations.size()); }
    const StructRelocation* GetRelocation(uint32_t index) const;
    // Entries of the string table, element 0 (the empty string) included.
    uint32_t GetStringCount() const { return static_cast<uint32_t>(m_Strings.size()); }
    // Converts entry `index` from UTF-8; false (and out empty) when out of range.
    bool GetString(uint32_t index, String& out) const;
    const orvostl::vector<uint8_t>& GetBlob() const { return m_Blob; }

private:
    using TypePtr = std::unique_ptr<SerializationTypeInformation>;
    using RecordPtr = std::unique_ptr<DeserializerState>;
    using RelocationPtr = std::unique_ptr<StructRelocation>;

    bool InternalStringName(uint32_t index, String& out, const char* what) const;

    EngineType m_EngineType;
    IFFChunk::Ptr m_HeaderChunk;
    IFFChunk::Ptr m_DataChunk;
    orvostl::vector<uint8_t> m_Blob;
    orvostl::vector<TypePtr> m_Types;
    orvostl::hash_map<String, const SerializationTypeInformation*, StringHash> m_TypesByName;
    orvostl::vector<RecordPtr> m_Records;
    orvostl::vector<RelocationPtr> m_Relocations;
    orvostl::hash_map<String, uint32_t, StringHash> m_Roots;
    orvostl::vector<orvostl::string> m_Strings;
    orvostl::map<uint32_t, DeserializerState*> m_Pending;
    bool m_Flushing;
    boost::weak_ptr<DeserializationEngine> m_Self;
};

}  // namespace serialization_old
}  // namespace qx
