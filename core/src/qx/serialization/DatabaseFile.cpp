// Reading and writing the ".sb" image of a database.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/MemoryInputStream.h"
#include "qx/StreamUtils.h"
#include "qx/VFS.h"
#include "qx/serialization/Checksum.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/SerializationLog.h"

namespace qx {
namespace serialization {

using binary::FileIdentifier;

namespace {

// The four identifier bytes and the 32-bit version; the first section starts right after them.
constexpr size_t kFileHeaderBytes = 8;
// Identifier, content size and checksum, four bytes each. The content size counts neither this
// header nor the padding after the content.
constexpr size_t kSectionHeaderBytes = 12;
// Counts of 2^31 and above are refused outright (they cannot be real).
constexpr uint32_t kMaxTableCount = 0x80000000u;

// Bytes needed to reach the next multiple of 4. A size of 5 gives (4 - 1) % 4 = 3; a size of 8
// gives 4 % 4 = 0, which is why the outer modulo is there.
inline size_t PaddingOf(size_t size) { return (4 - size % 4) % 4; }

// Bytes outside printable ASCII come out as '?', so an identifier read from a damaged image cannot
// garble the log line.
std::ostream& operator<<(std::ostream& os, const FileIdentifier& id)
{
    for (char c : id.m_Bytes)
        os << ((c >= 0x20 && c < 0x7F) ? c : '?');
    return os;
}

// Write takes an int count, so large blocks go out in chunks of at most 2^30 bytes. A chunk that
// is not written in full counts as failure and is not retried. With a count of 0 the pointer is
// never used, so callers may pass null for an empty part.
bool WriteAll(IOutputStream& stream, const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const int chunk = count > 0x40000000u ? 0x40000000 : static_cast<int>(count);
        const int written = stream.Write(p, chunk);
        if (written != chunk)
            return false;
        p += chunk;
        count -= static_cast<size_t>(chunk);
    }
    return true;
}

bool WriteU32(IOutputStream& stream, uint32_t value)
{
    uint8_t b[4];
    stream::StoreU32LE(b, value);
    return WriteAll(stream, b, 4);
}

}  // namespace

// Prefers to map the file and parse it where it lies, and falls back to reading it through a
// stream when mapping yields nothing. A file that cannot be opened leaves a reset database with
// m_Valid false, so callers must test validity after construction.
Database::Database(const String& path, bool /*flag*/) : m_Valid(false), m_Serial(InternalNextSerial())
{
    InternalReset();
    VFS* vfs = VFS::GetVFS();
    if (PrivateMappedFilePtr mapped = vfs->MapFilePrivate(path)) {
        // Held as a member because the loaded tables point straight into the mapped bytes; it has
        // to stay mapped as long as they are in use.
        m_Mapped = std::move(mapped);
        m_Valid = InternalParseImage(m_Mapped->GetBytes(), m_Mapped->GetSize());
    } else {
        InputStreamPtr stream = vfs->OpenInputStream(path);
        if (!stream) {
            QX_LOG(g_LogWarning) << "serialization: cannot open " << path << "\n";
            return;
        }
        m_Valid = Load(*stream);
    }
    if (!m_Valid)
        QX_LOG(g_LogWarning) << "serialization: " << path << " is not a readable .sb file\n";
}

// Replaces the current content with what the stream holds from its present position on. Records
// obtained earlier from the loaded tables must not be used afterwards, since the image they lie in
// is dropped or overwritten.
bool Database::Load(IInputStream& stream)
{
    m_Mapped.reset();
    m_Image.clear();
    const int size = stream.GetSize();
    const int position = stream.GetPosition();
    // Both values must be known to compute the rest: size 100 at position 20 leaves 80 bytes to
    // read. A negative value sends the stream down the other branch, where it fills the vector
    // itself.
    if (size >= 0 && position >= 0) {
        // One allocation of the known size, filled by direct reads.
        m_Image.resize(static_cast<size_t>(size > position ? size - position : 0));
        size_t total = 0;
        // One Read may deliver less than asked, so it is repeated until the buffer is full or a
        // call returns nothing or an error.
        while (total < m_Image.size()) {
            const size_t want = std::min<size_t>(m_Image.size() - total, 0x40000000u);
            const int got = stream.Read(m_Image.data() + total, static_cast<int>(want));
            if (got <= 0)
                break;
            total += static_cast<size_t>(got);
        }
        m_Image.resize(total);  // a stream that fell short keeps only what arrived
    } else {
        stream.Read(m_Image);
    }
    // From here on m_Image must keep its buffer: resizing it would leave the loaded tables
    // pointing at freed memory.
    m_Valid = InternalParseImage(m_Image.data(), m_Image.size());
    return m_Valid;
}

// The bytes are copied, so the caller may release them on return. Null or zero-length input leaves
// an empty image, which then fails the identifier test and returns false.
bool Database::LoadFromMemory(const void* bytes, size_t size)
{
    m_Mapped.reset();
    m_Image.clear();
    if (bytes && size)
        m_Image.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    m_Valid = InternalParseImage(m_Image.data(), m_Image.size());
    return m_Valid;
}

// Walks the sections from the file header to the end of the image and points the tables into it,
// so the bytes must outlive the tables. A failure part-way returns false without undoing the
// sections already read. An image of just the 8 header bytes is valid and has no sections.
bool Database::InternalParseImage(uint8_t* bytes, size_t size)
{
    InternalReset();
    m_ImageBytes = bytes;
    m_ImageSize = size;
    // With this limit every section size and record count below fits an int, which the casts in
    // InternalReadSection depend on.
    if (size > static_cast<size_t>(INT32_MAX)) {
        QX_LOG(g_LogWarning) << "serialization: image of " << size << " bytes is too large\n";
        return false;
    }
    // The size is tested first, so memcmp is not reached with an empty image's null pointer or
    // with fewer than 4 bytes.
    if (size < 4 || std::memcmp(bytes, FileIdentifier::File.m_Bytes, 4) != 0) {
        QX_LOG(g_LogWarning) << "serialization: not an .sb image (no \"SBIN\" identifier)\n";
        return false;
    }
    if (size < kFileHeaderBytes) {
        QX_LOG(g_LogWarning) << "serialization: .sb image ends inside its version\n";
        return false;
    }
    size_t position = kFileHeaderBytes;
    // The loop ends exactly at size because InternalReadSection advances by at least a section
    // header and never leaves position beyond the end.
    while (position != size) {
        if (!InternalReadSection(position))
            return false;
    }
    // Has to wait for all sections: object headers are checked against data and definitions that
    // may come later in the image.
    InternalLogInvalidObjects();
    return true;
}

// Reads the section at position and moves position past it. A truncated header, an excessive size
// or a wrong checksum fails the whole load and leaves position alone; an unknown identifier is
// only skipped, so images with additional section kinds still load.
bool Database::InternalReadSection(size_t& position)
{
    const size_t size = m_ImageSize;
    uint8_t* p = m_ImageBytes + position;
    const size_t remaining = size - position;
    // Eight bytes cover the identifier and the size, enough for the next message to name the
    // section even if its checksum is cut off.
    if (remaining < 8) {
        QX_LOG(g_LogWarning) << "serialization: section header cut short at byte " << position << "\n";
        return false;
    }
    FileIdentifier id;
    std::memcpy(id.m_Bytes, p, 4);
    const uint64_t contentSize = stream::LoadU32LE(p + 4);
    // The first test must come first: it keeps the unsigned subtraction in the second from
    // wrapping around to a huge value.
    if (remaining < kSectionHeaderBytes || contentSize > remaining - kSectionHeaderBytes) {
        QX_LOG(g_LogWarning) << "serialization: section \"" << id << "\" at byte " << position << " claims "
                             << contentSize << " bytes, more than the image holds\n";
        return false;
    }
    const uint32_t stored = stream::LoadU32LE(p + 8);
    uint8_t* content = p + kSectionHeaderBytes;
    const size_t n = static_cast<size_t>(contentSize);
    // The checksum covers the content alone, neither the header nor the padding, matching
    // WriteSection.
    binary::Checksum checksum;
    checksum.Add(content, static_cast<int>(n));
    if (checksum.GetValue() != stored) {
        QX_LOG(g_LogWarning) << "serialization: checksum of section \"" << id << "\" at byte " << position
                             << " does not match its content\n";
        return false;
    }

    // Content starts on a multiple of 4 (every section's header and padding
    // keep that), so the records can be used where they lie.
    if (id == FileIdentifier::SectionStructDefinitions) {
        // The division rounds down, so trailing bytes too few for a whole record are ignored.
        // SetLoaded also replaces the table, so if an identifier occurs twice the later section
        // wins.
        m_Structs.SetLoaded(reinterpret_cast<binary::StructDefinition*>(content),
                            static_cast<int>(n / sizeof(binary::StructDefinition)));
        InternalLayoutChanged();
    } else if (id == FileIdentifier::SectionFieldDefinitions) {
        m_Fields.SetLoaded(reinterpret_cast<binary::FieldDefinition*>(content),
                           static_cast<int>(n / sizeof(binary::FieldDefinition)));
        InternalLayoutChanged();
    } else if (id == FileIdentifier::SectionEnumDefinitions) {
        m_Enums.SetLoaded(reinterpret_cast<binary::EnumDefinition*>(content),
                          static_cast<int>(n / sizeof(binary::EnumDefinition)));
    } else if (id == FileIdentifier::SectionObjectHeaderDefinitions) {
        m_Headers.SetLoaded(reinterpret_cast<binary::ObjectHeaderDefinition*>(content),
                            static_cast<int>(n / sizeof(binary::ObjectHeaderDefinition)));
    } else if (id == FileIdentifier::SectionObjectData) {
        m_Data.SetLoaded(content, static_cast<int>(n));
    } else if (id == FileIdentifier::SectionStrings) {
        // Strings and symbols vary in length, so they are decoded into tables of their own instead
        // of being used in place like the records.
        ReadStrings(content, n);
    } else if (id == FileIdentifier::SectionSymbols) {
        ReadSymbols(content, n);
    } else {
        QX_LOG(g_LogTrace) << "serialization: skipping unknown section \"" << id << "\"\n";
    }

    // A last section may end without its padding.
    position += kSectionHeaderBytes + n + PaddingOf(n);
    // Content of 5 bytes advances by 12 + 5 + 3 = 20; if the image stops right after the content,
    // only 17 remain and position is pulled back to the end.
    if (position > size)
        position = size;
    return true;
}

// The content is a count followed by entries of a 4-byte length and that many UTF-8 bytes. Entry 0
// is the empty string and is not stored, so the first stored entry gets index 1. A section too
// short for a count, or with a refused count, leaves entry 0 alone.
void Database::ReadStrings(const uint8_t* content, size_t size)
{
    m_Strings.clear();
    m_Strings.push_back(String());
    InternalForgetStringLookups();
    if (size < 4)
        return;
    const uint32_t count = stream::LoadU32LE(content);
    if (count == 0 || count >= kMaxTableCount)
        return;
    // Never trust the count for the reservation: each entry takes 4 bytes.
    m_Strings.reserve(1 + std::min<size_t>(count, (size - 4) / 4));
    // position never exceeds size, so the unsigned differences below cannot wrap.
    size_t position = 4;
    for (uint32_t k = 0; k < count; ++k) {
        if (size - position < 4)
            break;
        const size_t n = stream::LoadU32LE(content + position);
        position += 4;
        if (n > size - position)
            break;  // an entry cut short is not added; the load goes on
        const uint8_t* text = content + position;
        // The text ends at the first zero byte, yet position still moves by the full length. An
        // entry of length 4 holding 'a', 'b', 0, 'x' reads as "ab", and the next entry starts
        // after the 'x'.
        const void* zero = std::memchr(text, 0, n);
        const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - text) : n;
        m_Strings.push_back(StringFromUTF8(text, static_cast<int32_t>(length)));
        position += n;
    }
    if (m_Strings.size() - 1 < count)
        QX_LOG(g_LogWarning) << "serialization: string table ends after " << (m_Strings.size() - 1) << " of " << count
                             << " strings\n";
}

// Same layout and index rule as ReadStrings: entry 0 is the default symbol and is not stored.
void Database::ReadSymbols(const uint8_t* content, size_t size)
{
    m_Symbols.clear();
    m_Symbols.push_back(Symbol());
    if (size < 4)
        return;
    const uint32_t count = stream::LoadU32LE(content);
    if (count == 0 || count >= kMaxTableCount)
        return;
    m_Symbols.reserve(1 + std::min<size_t>(count, (size - 4) / 4));
    std::string text;
    size_t position = 4;
    for (uint32_t k = 0; k < count; ++k) {
        if (size - position < 4)
            break;
        const size_t n = stream::LoadU32LE(content + position);
        position += 4;
        if (n > size - position)
            break;
        // Stored entries carry no terminator, so each is copied into a string whose c_str()
        // supplies one.
        text.assign(reinterpret_cast<const char*>(content + position), n);
        m_Symbols.push_back(Symbol(text.c_str()));
        position += n;
    }
    if (m_Symbols.size() - 1 < count)
        QX_LOG(g_LogWarning) << "serialization: symbol table ends after " << (m_Symbols.size() - 1) << " of " << count
                             << " symbols\n";
}

// Counts and reports only; bad objects do not make the load fail. The kind, offset and size filled
// in by the check are not needed here.
void Database::InternalLogInvalidObjects()
{
    const int n = m_Headers.GetSize();
    int bad = 0;
    int kind, offset, size;
    for (int i = 0; i < n; ++i) {
        if (!InternalCheckedObjectExtent(i, kind, offset, size))
            ++bad;
    }
    if (bad)
        QX_LOG(g_LogWarning) << "serialization: " << bad << " of " << n
                             << " objects do not fit the data area or their definitions; they read as absent\n";
}

// Writes the loaded and appended parts of a table as one run of content under one size and
// checksum. After a reload the records therefore keep their indices, though all of them then lie
// in the loaded part.
bool Database::WriteSection(IOutputStream& stream, const FileIdentifier& id, const void* loaded, size_t loadedBytes,
                            const void* appended, size_t appendedBytes)
{
    const size_t size = loadedBytes + appendedBytes;
    // Keeps the total below 2^31, so both part sizes can be cast to int for the checksum.
    if (size >= kMaxTableCount) {
        QX_LOG(g_LogError) << "serialization: section \"" << id << "\" of " << size << " bytes cannot be written\n";
        return false;
    }
    binary::Checksum checksum;
    if (loadedBytes)
        checksum.Add(loaded, static_cast<int>(loadedBytes));
    if (appendedBytes)
        checksum.Add(appended, static_cast<int>(appendedBytes));
    // Each write stands to the left of && so that it still runs after an earlier one failed; ok
    // only remembers the failure.
    bool ok = WriteAll(stream, id.m_Bytes, 4);
    ok = WriteU32(stream, static_cast<uint32_t>(size)) && ok;
    ok = WriteU32(stream, checksum.GetValue()) && ok;
    ok = WriteAll(stream, loaded, loadedBytes) && ok;
    ok = WriteAll(stream, appended, appendedBytes) && ok;
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    ok = WriteAll(stream, kZeros, PaddingOf(size)) && ok;
    return ok;
}

// Writes what ReadStrings reads, leaving out entry 0. That entry must exist, since size() - 1
// would wrap on an empty table.
bool Database::WriteStrings(IOutputStream& stream)
{
    orvostl::vector<uint8_t> content;
    uint8_t b[4];
    stream::StoreU32LE(b, static_cast<uint32_t>(m_Strings.size() - 1));
    content.insert(content.end(), b, b + 4);
    for (size_t i = 1; i < m_Strings.size(); ++i) {
        const String& s = m_Strings[i];
        // Characters above U+FFFF take four bytes; readers decode them.
        stream::StoreU32LE(b, static_cast<uint32_t>(StringGetSizeUTF8(s)));
        content.insert(content.end(), b, b + 4);
        // The length stored before the text must equal the number of bytes appended here, because
        // the reader steps from entry to entry by it.
        WcharToUTF8(s.begin(), s.end(), std::back_inserter(content));
    }
    return WriteSection(stream, FileIdentifier::SectionStrings, content.data(), content.size(), nullptr, 0);
}

// The counterpart of ReadSymbols, again without entry 0; lengths are in bytes and exclude the
// terminator.
bool Database::WriteSymbols(IOutputStream& stream)
{
    orvostl::vector<uint8_t> content;
    uint8_t b[4];
    stream::StoreU32LE(b, static_cast<uint32_t>(m_Symbols.size() - 1));
    content.insert(content.end(), b, b + 4);
    for (size_t i = 1; i < m_Symbols.size(); ++i) {
        const char* text = m_Symbols[i].GetName();
        const size_t n = std::strlen(text);
        stream::StoreU32LE(b, static_cast<uint32_t>(n));
        content.insert(content.end(), b, b + 4);
        content.insert(content.end(), text, text + n);
    }
    return WriteSection(stream, FileIdentifier::SectionSymbols, content.data(), content.size(), nullptr, 0);
}

// Writes the tables in a fixed order, though the reader goes by identifiers and accepts any.
// Saving can lengthen the data area: 10 appended bytes gain 2 zero bytes, and a second save then
// adds none.
bool Database::Save(IOutputStream& stream)
{
    // The padding stays in memory: the data area is what the file holds.
    const int padding = static_cast<int>(PaddingOf(static_cast<size_t>(m_Data.GetAppendedCount())));
    if (padding) {
        // Alignment 1 leaves no gap before the block. Alloc fills fresh space with kFreshByte,
        // hence the explicit zeroing.
        const int p = m_Data.Alloc(padding, 1, 0);
        if (p >= 0)
            std::memset(m_Data.Get(p), 0, static_cast<size_t>(padding));
    }

    bool ok = WriteAll(stream, FileIdentifier::File.m_Bytes, 4);
    ok = WriteU32(stream, kWrittenVersion) && ok;
    ok = WriteRecordSection(stream, FileIdentifier::SectionStructDefinitions, m_Structs) && ok;
    ok = WriteRecordSection(stream, FileIdentifier::SectionFieldDefinitions, m_Fields) && ok;
    ok = WriteRecordSection(stream, FileIdentifier::SectionEnumDefinitions, m_Enums) && ok;
    ok = WriteRecordSection(stream, FileIdentifier::SectionObjectHeaderDefinitions, m_Headers) && ok;
    ok = WriteSection(stream, FileIdentifier::SectionObjectData, m_Data.GetLoaded(),
                      static_cast<size_t>(m_Data.GetLoadedCount()), m_Data.GetAppended(),
                      static_cast<size_t>(m_Data.GetAppendedCount())) &&
         ok;
    ok = WriteStrings(stream) && ok;
    ok = WriteSymbols(stream) && ok;
    // A buffering stream may report a failed write only when flushed, so the result counts towards
    // success.
    ok = stream.Flush() && ok;
    if (!ok)
        QX_LOG(g_LogError) << "serialization: writing the database fell short\n";
    return ok;
}

bool Database::Save(const String& path)
{
    // The whole image is built in memory and handed to the crash-safe write,
    // so a failed or interrupted save never leaves a half-written file.
    MemoryBuffer buffer(static_cast<size_t>(0));
    MemoryBufferStream stream(buffer);
    // Returning here leaves the file at path untouched.
    if (!Save(stream))
        return false;
    const size_t size = buffer.GetSize();
    // The size is passed on as an int, and InternalParseImage would refuse a larger image anyway.
    if (size > static_cast<size_t>(INT32_MAX))
        return false;
    if (!VFS::GetVFS()->WriteFileAtomically(path, buffer.GetData(), static_cast<int>(size))) {
        QX_LOG(g_LogError) << "serialization: cannot save " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace serialization
}  // namespace qx
