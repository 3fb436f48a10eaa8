/*
 * Loads a tree of named chunks in the older record format into tables, then lets queued objects
 * fill themselves from the records. Create checks the magic number, version and checksums before
 * Initialise reads strings, types, relocations, records and roots, in an order where each table
 * finds the ones it refers to already loaded. Types, relocations and records are numbered from 1,
 * and an index outside the table gives null; string 0 is the empty string. AddPending ties an
 * object to a record, and Flush, called directly or by the destructor, runs the queued objects by
 * priority.
 */
#include "qx/serialization/OldDeserializationEngine.h"

#include "qx/serialization/Checksum.h"

#include <algorithm>

#include "qx/DataInputStream.h"
#include "qx/MemoryInputStream.h"
#include "qx/serialization/OldDSStateComparison.h"
#include "qx/serialization/OldSerializationLog.h"
#include "qx/serialization/OldSerializationRegistry.h"

namespace qx {
namespace serialization_old {

namespace {

// A "DATA" chunk starts with the record count, then 16 bytes per record.
constexpr uint32_t kRecordCountBytes = 4;
// Four 32-bit values: type index, blob offset, size and relocation index.
constexpr uint32_t kRecordEntryBytes = 16;

// All six must be present before any is opened, which lets the checksum loop dereference each
// child without a test.
const wchar_t* const kChunkNames[] = {L"MSTR", L"HEDR", L"DATA", L"ROOT", L"RLC0", L"STRT"};

// Little-endian reads over one chunk's payload. Every read reports whether
// all of its bytes arrived, so a truncated table fails instead of yielding
// half-read values.
class PayloadReader {
public:
    // A chunk without data reads as empty.
    explicit PayloadReader(const IFFChunk* chunk)
        : m_Stream(chunk ? chunk->GetChunkData() : nullptr, chunk && chunk->GetChunkData() ? chunk->GetChunkSize() : 0),
          m_Data(m_Stream)
    {
    }

    bool U8(uint8_t& value) { return m_Data.ReadUInt8(value); }
    bool U16(uint16_t& value) { return m_Data.ReadUInt16(value); }
    bool U32(uint32_t& value) { return m_Data.ReadUInt32(value); }
    bool Text(uint32_t length, orvostl::string& out)
    {
        // The length comes from the file, so it is compared with what is left before any bytes are
        // taken: with 5 bytes left, a length of 6 fails and out stays unchanged.
        if (length > m_Stream.GetRemaining())
            return false;
        const uint8_t* at = m_Stream.Commit(length);
        out.assign(reinterpret_cast<const char*>(at), length);
        return true;
    }

private:
    // Must be declared before m_Data: members are built in declaration order, and m_Data is
    // constructed over this stream.
    MemoryInputStream m_Stream;
    DataInputStream m_Data;
};

// Returns false in every case, so a caller can log and fail in one statement.
bool Truncated(const char* table)
{
    QX_LOG(g_LogWarning) << "serialization_old: the " << table << " table is truncated\n";
    return false;
}

}  // namespace

DeserializationEngine::DeserializationEngine(EngineType type) : m_EngineType(type), m_Flushing(false)
{
}

DeserializationEngine::~DeserializationEngine()
{
    // Runs before the members are destroyed, so the records and their bytes are still there for
    // the objects being filled. An object still queued at this point must therefore be alive.
    Flush();
}

uint32_t DeserializationEngine::Checksum(const IFFChunk& chunk)
{
    // A chunk of another type sums to 0, so it passes validation only when the stored checksum is
    // 0 as well.
    if (chunk.GetChunkType() != IFFChunk::DATA)
        return 0;
    // The same FNV-1 as the ".sb" sections.
    serialization::binary::Checksum hash;
    const uint8_t* data = chunk.GetChunkData();
    // Without data the size is forced to 0, so the null pointer is passed with no bytes to read.
    const uint32_t size = data ? chunk.GetChunkSize() : 0;
    // Chunk sizes are bounded by the reader well below 2^31.
    hash.Add(data, static_cast<int>(size));
    return hash.GetValue();
}

boost::shared_ptr<DeserializationEngine> DeserializationEngine::Create(const IFFChunk::Ptr& top)
{
    if (!IsValidSerializationData(top))
        return boost::shared_ptr<DeserializationEngine>();
    boost::shared_ptr<DeserializationEngine> engine(new DeserializationEngine(kEngineTypeDefault));
    // A weak reference: GetRoot and Flush can hand out deserializers that share ownership, while
    // the engine does not keep itself alive.
    engine->m_Self = engine;
    // On failure the engine is dropped here. Its destructor still calls Flush, which finds nothing
    // queued because Initialise has emptied the tables.
    if (!engine->Initialise(top))
        return boost::shared_ptr<DeserializationEngine>();
    return engine;
}

bool DeserializationEngine::IsValidSerializationData(const IFFChunk::Ptr& top)
{
    if (!top) {
        QX_LOG(g_LogWarning) << "serialization_old: no chunk tree\n";
        return false;
    }
    for (const wchar_t* name : kChunkNames) {
        if (!top->GetNamedChild(name)) {
            QX_LOG(g_LogWarning) << "serialization_old: the chunk " << String(name) << " is missing\n";
            return false;
        }
    }

    PayloadReader master(top->GetNamedChild(L"MSTR").get());
    uint32_t magic = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    if (!master.U32(magic) || !master.U16(major) || !master.U16(minor))
        return Truncated("MSTR");
    if (magic != kMagic) {
        QX_LOG(g_LogWarning) << "serialization_old: wrong magic 0x" << std::hex << magic << std::dec << "\n";
        return false;
    }
    // Both numbers must match exactly; a lower minor version is refused too.
    if (major != kMajorVersion || minor != kMinorVersion) {
        QX_LOG(g_LogWarning) << "serialization_old: unsupported version " << major << "." << minor << "\n";
        return false;
    }
    // The stored checksums follow in this order, which is not that of kChunkNames. With 8 bytes of
    // magic and version before them, 28 bytes of MSTR are read in all; MSTR itself has no
    // checksum.
    for (const wchar_t* name : {L"STRT", L"HEDR", L"ROOT", L"RLC0", L"DATA"}) {
        uint32_t stored = 0;
        if (!master.U32(stored))
            return Truncated("MSTR");
        if (stored != Checksum(*top->GetNamedChild(name))) {
            QX_LOG(g_LogWarning) << "serialization_old: checksum mismatch in " << String(name) << "\n";
            return false;
        }
    }
    return true;
}

bool DeserializationEngine::Initialise(const IFFChunk::Ptr& top)
{
    if (!top)
        return false;
    m_HeaderChunk = top->GetNamedChild(L"HEDR");
    m_DataChunk = top->GetNamedChild(L"DATA");
    // The chain stops at the first failure. Types need the strings for their names, relocations
    // need the types' field counts, and records need both types and relocations; roots need only
    // the strings, since their record numbers are resolved later.
    const bool ok = ReadStringTable(top->GetNamedChild(L"STRT")) && ReadHeader() &&
                    ReadRelocations(top->GetNamedChild(L"RLC0")) && ReadDataTable() &&
                    ReadRoots(top->GetNamedChild(L"ROOT"));
    // The chunks are needed only while reading: the strings and the blob have been copied into the
    // engine.
    m_HeaderChunk.reset();
    m_DataChunk.reset();
    // Holders of raw pointers are cleared before the owners they point into: m_Pending before
    // m_Records, and m_TypesByName before m_Types.
    if (!ok) {
        // Nothing half-read stays reachable.
        m_Pending.clear();
        m_Roots.clear();
        m_Records.clear();
        m_Relocations.clear();
        m_TypesByName.clear();
        m_Types.clear();
        m_Blob.clear();
        m_Strings.clear();
    }
    return ok;
}

bool DeserializationEngine::ReadStringTable(const IFFChunk::Ptr& strt)
{
    m_Strings.clear();
    // Slot 0 is the empty string, so the file's first string gets index 1; a file with 3 strings
    // makes indices 0 to 3 valid.
    m_Strings.emplace_back();
    if (!strt)
        return true;
    PayloadReader in(strt.get());
    uint32_t count = 0;
    if (!in.U32(count))
        return Truncated("string");
    // No reservation by count: a lying count fails at the first missing
    // entry instead of allocating for entries that are not there.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        orvostl::string text;
        if (!in.U32(length) || !in.Text(length, text))
            return Truncated("string");
        m_Strings.push_back(text);
    }
    return true;
}

bool DeserializationEngine::InternalStringName(uint32_t index, String& out, const char* what) const
{
    // Index 0 passes and gives the empty text. The logged total leaves that slot out, so with 3
    // strings in the file a bad index 4 reads as string 4 of 3.
    if (index >= m_Strings.size()) {
        QX_LOG(g_LogWarning) << "serialization_old: " << what << " names string " << index << " of "
                             << (m_Strings.size() - 1) << "\n";
        return false;
    }
    GetString(index, out);
    return true;
}

bool DeserializationEngine::ReadHeader()
{
    m_Types.clear();
    m_TypesByName.clear();
    if (!m_HeaderChunk)
        return true;
    PayloadReader in(m_HeaderChunk.get());
    uint32_t count = 0;
    if (!in.U32(count))
        return Truncated("type");
    for (uint32_t t = 0; t < count; ++t) {
        uint32_t registryId = 0;
        if (!in.U32(registryId))
            return Truncated("type");
        const SerializableType* registered = nullptr;
        // Id 0 means the type has no registered counterpart, and the file then holds no version
        // word. Reading one anyway would shift everything after it.
        if (registryId != 0) {
            uint32_t version = 0;
            if (!in.U32(version))
                return Truncated("type");
            // Records of a type we cannot match were laid out for another
            // program; reading on would misplace every field after them.
            registered = SerializationRegistry::GetInstance().FindType(registryId);
            if (!registered) {
                QX_LOG(g_LogWarning) << "serialization_old: type " << (t + 1) << " names unregistered type id "
                                     << registryId << "\n";
                return false;
            }
            // The version must be equal, not merely older, since the field layout is tied to it.
            if (registered->GetVersion() != version) {
                QX_LOG(g_LogWarning) << "serialization_old: type " << (t + 1) << " was written for version "
                                     << version << " of " << registered->GetName() << ", which is at version "
                                     << registered->GetVersion() << "\n";
                return false;
            }
        }
        uint32_t nameIndex = 0;
        uint32_t dataBase = 0;
        uint32_t fieldCount = 0;
        if (!in.U32(nameIndex) || !in.U32(dataBase) || !in.U32(fieldCount))
            return Truncated("type");
        // Kept when the name index is 0, which is valid for a type and is not looked up.
        String name(L"<anonymous>");
        if (nameIndex != 0 && !InternalStringName(nameIndex, name, "a type"))
            return false;
        TypePtr type(new SerializationTypeInformation(name, registered, dataBase));
        for (uint32_t f = 0; f < fieldCount; ++f) {
            uint32_t fieldName = 0;
            FieldInformation field = {0, 0, 0};
            if (!in.U32(fieldName) || !in.U32(field.fieldType) || !in.U32(field.primitiveType) ||
                !in.U32(field.offset))
                return Truncated("type");
            String fieldNameText;
            if (!InternalStringName(fieldName, fieldNameText, "a field"))
                return false;
            type->AddField(fieldNameText, field);
        }
        // Types that share a name, the anonymous ones included, share one entry here and the last
        // one wins; lookup by index still reaches each of them. The raw pointer is taken before
        // the move below and stays valid, because only ownership moves.
        m_TypesByName[type->GetTypeName()] = type.get();
        m_Types.push_back(std::move(type));
    }
    return true;
}

bool DeserializationEngine::ReadRelocations(const IFFChunk::Ptr& rlc0)
{
    m_Relocations.clear();
    if (!rlc0)
        return true;
    PayloadReader in(rlc0.get());
    uint32_t count = 0;
    if (!in.U32(count))
        return Truncated("relocation");
    for (uint32_t r = 0; r < count; ++r) {
        uint32_t typeIndex = 0;
        uint32_t dataBase = 0;
        uint32_t extraCount = 0;
        if (!in.U32(typeIndex) || !in.U32(dataBase) || !in.U32(extraCount))
            return Truncated("relocation");
        // Null for index 0 or one past the table. That is not an error here, but no flag bytes are
        // then read for the relocation.
        const SerializationTypeInformation* type = GetType(typeIndex);
        RelocationPtr relocation(new StructRelocation(typeIndex, type, dataBase));
        for (uint32_t e = 0; e < extraCount; ++e) {
            uint32_t nameIndex = 0;
            // An extra field has no counterpart in the type, so its kind and offset are read in
            // full instead of as changes.
            StructRelocation::Field extra = {{0, 0, 0}, StructRelocation::kFlagExtra};
            if (!in.U32(nameIndex) || !in.U32(extra.info.fieldType) || !in.U32(extra.info.primitiveType) ||
                !in.U32(extra.info.offset))
                return Truncated("relocation");
            String name;
            if (!InternalStringName(nameIndex, name, "a relocated field"))
                return false;
            relocation->SetField(name, extra);
        }
        // The file stores one flag byte per field of the type and no count of its own, so the type
        // table decides how many bytes are consumed.
        const uint32_t fields = type ? type->GetFieldCount() : 0;
        for (uint32_t f = 0; f < fields; ++f) {
            uint8_t flags = 0;
            if (!in.U8(flags))
                return Truncated("relocation");
            // An unchanged field takes only its flag byte and gets no entry in the relocation.
            if (flags == 0)
                continue;
            // Starts from the type's own description, so a change of offset alone keeps the kinds,
            // and the other way round.
            StructRelocation::Field changed = {type->GetField(f), flags};
            // Absent overrides the other flags, and no further values are read for the field.
            if (flags & StructRelocation::kFlagAbsent) {
                changed.flags = StructRelocation::kFlagAbsent;
            } else {
                // The new offset comes before the new kinds. A field with both flags takes 13
                // bytes: 1 for the flags, 4 for the offset and 8 for the two kinds.
                if ((flags & StructRelocation::kFlagNewOffset) && !in.U32(changed.info.offset))
                    return Truncated("relocation");
                if ((flags & StructRelocation::kFlagNewType) &&
                    (!in.U32(changed.info.fieldType) || !in.U32(changed.info.primitiveType)))
                    return Truncated("relocation");
            }
            relocation->SetField(type->GetFieldID(f), changed);
        }
        m_Relocations.push_back(std::move(relocation));
    }
    return true;
}

bool DeserializationEngine::ReadDataTable()
{
    m_Records.clear();
    m_Blob.clear();
    if (!m_DataChunk) {
        QX_LOG(g_LogWarning) << "serialization_old: the DATA chunk is missing\n";
        return false;
    }
    std::unique_ptr<MemoryInputStream> stream = m_DataChunk->GetDataStream();
    // Negative values are refused before the size is cast to unsigned, where they would turn into
    // huge ones.
    if (!stream || stream->GetSize() < 0 || stream->GetPosition() < 0) {
        QX_LOG(g_LogWarning) << "serialization_old: the DATA chunk holds no readable data\n";
        return false;
    }
    DataInputStream in(*stream);
    const uint32_t chunkSize = static_cast<uint32_t>(stream->GetSize());
    uint32_t count = 0;
    // Success also proves that the chunk holds at least four bytes, so subtracting
    // kRecordCountBytes from its size below cannot wrap.
    if (!in.ReadUInt32(count))
        return Truncated("record");
    // The blob is what follows the entries; a count whose entries do not fit
    // would make its size wrap round.
    if (count > (chunkSize - kRecordCountBytes) / kRecordEntryBytes) {
        QX_LOG(g_LogWarning) << "serialization_old: " << count << " records do not fit in a DATA chunk of "
                             << chunkSize << " bytes\n";
        return false;
    }
    // With 3 records in a chunk of 100 bytes the entries end at 52 and the blob is the remaining
    // 48.
    const uint32_t entriesEnd = kRecordCountBytes + kRecordEntryBytes * count;
    const uint32_t blobSize = chunkSize - entriesEnd;
    in.SetPosition(static_cast<int>(entriesEnd), DataInputStream::SeekStart);
    // The blob gets its final size before any record is made, because records are given pointers
    // into it; resizing it later would leave them dangling.
    m_Blob.resize(blobSize);
    if (blobSize > 0 && in.Read(m_Blob.data(), static_cast<int>(blobSize)) != static_cast<int>(blobSize))
        return Truncated("record");

    in.SetPosition(static_cast<int>(kRecordCountBytes), DataInputStream::SeekStart);
    // Reserving by count is fine here, unlike for strings, because the count has been checked
    // against the chunk size.
    m_Records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t typeIndex = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t relocationIndex = 0;
        if (!in.ReadUInt32(typeIndex) || !in.ReadUInt32(offset) || !in.ReadUInt32(size) ||
            !in.ReadUInt32(relocationIndex))
            return Truncated("record");
        // Written as a subtraction so that a large size cannot wrap. In a 48-byte blob, offset 40
        // allows size 8 but not 9; as a sum, 40 plus 0xFFFFFFF8 would come out as 32 and pass.
        if (offset > blobSize || size > blobSize - offset) {
            QX_LOG(g_LogWarning) << "serialization_old: record " << (i + 1) << " (" << size << " bytes at "
                                 << offset << ") lies outside the " << blobSize << "-byte blob\n";
            return false;
        }
        // With an empty blob only records of offset 0 and size 0 get this far, and they carry a
        // null pointer.
        const uint8_t* bytes = m_Blob.empty() ? nullptr : m_Blob.data() + offset;
        // The record's number is i + 1, matching GetRecord. An unknown type or relocation index is
        // passed on as null instead of failing the load.
        m_Records.emplace_back(new DeserializerState(*this, i + 1, bytes, offset, size, typeIndex, GetType(typeIndex),
                                                     GetRelocation(relocationIndex)));
    }
    return true;
}

bool DeserializationEngine::ReadRoots(const IFFChunk::Ptr& root)
{
    m_Roots.clear();
    if (!root)
        return true;
    PayloadReader in(root.get());
    uint32_t count = 0;
    if (!in.U32(count))
        return Truncated("root");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameIndex = 0;
        uint32_t record = 0;
        if (!in.U32(nameIndex) || !in.U32(record))
            return Truncated("root");
        String name;
        if (!InternalStringName(nameIndex, name, "a root"))
            return false;
        // A repeated name keeps its last record. The record number is not checked here; GetRoot
        // resolves it through GetRecord, which gives null outside the table.
        m_Roots[name] = record;
    }
    return true;
}

Deserializer DeserializationEngine::GetRoot()
{
    boost::shared_ptr<DeserializationEngine> self = m_Self.lock();
    if (!self) {
        // Deserializers keep their engine alive; one that nothing owns
        // cannot hand them out.
        QX_LOG(g_LogError) << "serialization_old: GetRoot on an engine that no shared pointer owns\n";
        return Deserializer();
    }
    // Without roots the caller still gets a deserializer tied to the engine, but one with no
    // record.
    if (m_Roots.empty())
        return Deserializer(self, nullptr);
    // Takes the entry the map puts first, which need not be the first one in the file.
    return Deserializer(self, GetRecord(m_Roots.begin()->second));
}

void DeserializationEngine::Flush()
{
    // A Deserialize that calls Flush returns at once, and the outer run carries on with its list.
    if (m_Flushing)
        return;
    m_Flushing = true;
    // Collected into a list of its own, because a Deserialize may call AddPending and insert into
    // m_Pending. What is added during the run waits for the next Flush.
    orvostl::vector<DeserializerState*> pending;
    for (const auto& entry : m_Pending)
        if (!entry.second->IsDone() && entry.second->GetObject())
            pending.push_back(entry.second);
    // Stable, so records of equal priority go in index order every time.
    std::stable_sort(pending.begin(), pending.end(), DSStateComparison());
    // Empty while the destructor runs: the deserializers handed out here
    // must not outlive the call.
    boost::shared_ptr<DeserializationEngine> self = m_Self.lock();
    // With records 1, 2 and 3 at priorities 5, 1 and 5, the order is 1, 3, 2.
    for (DeserializerState* state : pending) {
        // Marked before the call, so the record already counts as done while its object is
        // reading.
        state->SetDone();
        state->GetObject()->Deserialize(Deserializer(self, state));
    }
    m_Flushing = false;
}

bool DeserializationEngine::AddPending(uint32_t recordIndex, int priority, IDeserializable* object)
{
    DeserializerState* state = GetRecord(recordIndex);
    if (!state || !object)
        return false;
    state->SetPending(priority, object);
    // The map has one slot per record, so a record added twice still runs once per Flush.
    m_Pending[recordIndex] = state;
    return true;
}

const SerializationTypeInformation* DeserializationEngine::GetType(uint32_t index) const
{
    // Index 1 is slot 0; testing for at least 1 first keeps index - 1 from wrapping to a huge slot
    // number.
    return index >= 1 && index <= m_Types.size() ? m_Types[index - 1].get() : nullptr;
}

const SerializationTypeInformation* DeserializationEngine::FindType(const String& name) const
{
    auto it = m_TypesByName.find(name);
    return it == m_TypesByName.end() ? nullptr : it->second;
}

DeserializerState* DeserializationEngine::GetRecord(uint32_t index) const
{
    return index >= 1 && index <= m_Records.size() ? m_Records[index - 1].get() : nullptr;
}

const StructRelocation* DeserializationEngine::GetRelocation(uint32_t index) const
{
    return index >= 1 && index <= m_Relocations.size() ? m_Relocations[index - 1].get() : nullptr;
}

bool DeserializationEngine::GetString(uint32_t index, String& out) const
{
    if (index >= m_Strings.size()) {
        // Cleared so that a caller ignoring the result does not go on with old text; unlike
        // InternalStringName, nothing is logged.
        out.clear();
        return false;
    }
    const orvostl::string& text = m_Strings[index];
    // The table keeps the file's UTF-8 bytes, and each request converts them anew.
    out = StringFromUTF8(text.data(), static_cast<int32_t>(text.size()));
    return true;
}

}  // namespace serialization_old
}  // namespace qx
