#include "qx/IFFChunk.h"

#include <climits>
#include <cstring>

#include "qx/IFFLog.h"

namespace qx {

namespace {

constexpr int kIdBytes = 4;
// When the stream cannot tell its size, a body is read in steps of this
// many bytes so that a lying size field costs no more memory than the bytes
// that really arrive.
constexpr int kUnknownSizeReadStepBytes = 64 * 1024;
constexpr int64_t kUnknown = -1;

bool ReadExact(DataInputStreamSwapEndian& in, uint8_t* bytes, int count)
{
    int total = 0;
    while (total < count) {
        const int got = in.Read(bytes + total, count - total);
        if (got <= 0)
            return false;
        total += got;
    }
    return true;
}

// Bytes between the position and the end, or kUnknown.
int64_t StreamRemaining(DataInputStreamSwapEndian& in)
{
    const int size = in.GetSize();
    const int position = in.GetPosition();
    if (size < 0 || position < 0)
        return kUnknown;
    return position < size ? static_cast<int64_t>(size) - position : 0;
}

void Skip(DataInputStreamSwapEndian& in, int64_t count)
{
    while (count > 0) {
        const int step = count > INT_MAX ? INT_MAX : static_cast<int>(count);
        if (!in.SetPosition(step, DataInputStreamSwapEndian::SeekCurrent)) {
            // A stream that cannot seek: read the bytes away.
            uint8_t scratch[256];
            int left = step;
            while (left > 0) {
                const int got = in.Read(scratch, left < 256 ? left : 256);
                if (got <= 0)
                    return;
                left -= got;
            }
        }
        count -= step;
    }
}

bool IdIs(const uint8_t* id, const char* text)
{
    return std::memcmp(id, text, kIdBytes) == 0;
}

// "FOR1".."FOR9", "LIS1".."LIS9", "CAT1".."CAT9": set aside by the standard
// for future group kinds, which this reader cannot interpret.
bool IsReservedId(const uint8_t* id)
{
    const bool groupPrefix = std::memcmp(id, "FOR", 3) == 0 || std::memcmp(id, "LIS", 3) == 0 ||
                             std::memcmp(id, "CAT", 3) == 0;
    return groupPrefix && id[3] >= '1' && id[3] <= '9';
}

String NameFromId(const uint8_t* id)
{
    // Ids are four bytes, not UTF-8 text: each byte is one character.
    String name;
    for (int i = 0; i < kIdBytes; ++i)
        name.push_back(static_cast<wchar_t>(id[i]));
    return name;
}

std::string IdText(const uint8_t* id)
{
    std::string text;
    for (int i = 0; i < kIdBytes; ++i)
        text.push_back(id[i] >= 0x20 && id[i] < 0x7f ? static_cast<char>(id[i]) : '?');
    return text;
}

IFFChunk::Ptr Fail(bool& failed, const char* what, const uint8_t* id, int position)
{
    QX_LOG(iff::g_LogWarning) << "IFF: " << what << " (chunk '" << (id ? IdText(id) : std::string("????"))
                              << "', offset " << position << ")\n";
    failed = true;
    return IFFChunk::Ptr();
}

}  // namespace

IFFChunk::IFFChunk(ChunkType type, const String& name, int32_t size, IFFChunk* parent)
    : m_Type(type),
      m_Name(name),
      m_Size(size),
      m_Parent(parent),
      m_Data(StdAllocator<uint8_t>("IFFChunk data", "iff")),
      m_Children(StdAllocator<Ptr>("IFFChunk children", "iff"))
{
}

IFFChunk::Ptr IFFChunk::Load(DataInputStreamSwapEndian& in, IFFChunk* parent, bool& failed)
{
    int depth = 0;
    for (const IFFChunk* p = parent; p; p = p->m_Parent)
        ++depth;
    return InternalLoad(in, parent, depth, kUnknown, failed);
}

IFFChunk::Ptr IFFChunk::InternalLoad(DataInputStreamSwapEndian& in, IFFChunk* parent, int depth,
                                     int64_t groupRemaining, bool& failed)
{
    const int start = in.GetPosition();
    uint8_t id[kIdBytes];
    if (!ReadExact(in, id, kIdBytes))
        return Fail(failed, "truncated chunk id", nullptr, start);

    ChunkType type = DATA;
    if (IdIs(id, "FORM"))
        type = FORM;
    else if (IdIs(id, "    "))
        type = FILLER;
    else if (IdIs(id, "CAT "))
        type = CAT;
    else if (IdIs(id, "LIST"))
        type = LIST;
    else if (IdIs(id, "PROP"))
        type = PROP;
    else if (IsReservedId(id))
        return Fail(failed, "reserved chunk id", id, start);

    uint8_t name[kIdBytes];
    std::memcpy(name, id, kIdBytes);
    if (type == PROP && !ReadExact(in, name, kIdBytes))
        return Fail(failed, "truncated property type", id, start);

    int32_t size = 0;
    if (!in.ReadInt32(size))
        return Fail(failed, "truncated chunk size", id, start);
    // Checked before anything is allocated or skipped: a negative size, or
    // one larger than the enclosing group or the rest of the stream, can
    // only come from a corrupt or truncated file.
    if (size < 0)
        return Fail(failed, "negative chunk size", id, start);
    const int64_t header = type == PROP ? kPropHeaderBytes : kHeaderBytes;
    if (groupRemaining != kUnknown && header + size > groupRemaining)
        return Fail(failed, "chunk overruns its enclosing group", id, start);
    const int64_t streamRemaining = StreamRemaining(in);
    if (streamRemaining != kUnknown && size > streamRemaining)
        return Fail(failed, "chunk overruns the end of the data", id, start);
    const bool padded = InternalIsPadded(type, size, header, groupRemaining);

    if (type == FILLER) {
        if (!parent)
            return Fail(failed, "filler chunk at the top of the file", id, start);
        Skip(in, static_cast<int64_t>(size) + (padded ? 1 : 0));
        return Ptr(new IFFChunk(FILLER, String(), size, parent));
    }
    if (type == DATA && !parent)
        return Fail(failed, "data chunk at the top of the file", id, start);
    if (type == PROP && (!parent || parent->m_Type != LIST))
        return Fail(failed, "property chunk outside a list", id, start);
    if (type == PROP && size <= 7)
        return Fail(failed, "property chunk too small", id, start);
    if (type != DATA && depth >= kMaxNestingDepth)
        return Fail(failed, "groups nested too deeply", id, start);

    Ptr chunk(new IFFChunk(type, NameFromId(name), size, parent));
    if (type == DATA) {
        if (!chunk->InternalReadData(in, streamRemaining != kUnknown))
            return Fail(failed, "truncated chunk data", id, start);
    } else if (!chunk->InternalLoadChildren(in, depth)) {
        failed = true;  // the child that failed has said why
        return Ptr();
    }
    if (padded)
        Skip(in, 1);
    return chunk;
}

bool IFFChunk::InternalIsPadded(ChunkType type, int32_t size, int64_t header, int64_t groupRemaining)
{
    // Only data and filler bodies are padded to even length. The pad byte
    // belongs to the enclosing group only when the group's size leaves room
    // for it.
    if ((type != DATA && type != FILLER) || size % 2 == 0)
        return false;
    return groupRemaining == kUnknown || header + size + 1 <= groupRemaining;
}

bool IFFChunk::InternalReadData(DataInputStreamSwapEndian& in, bool streamSizeKnown)
{
    const int size = m_Size;
    if (streamSizeKnown) {
        // The size was checked against the bytes left, so this allocation
        // is backed by real data.
        m_Data.reserve(static_cast<size_t>(size));
        m_Data.resize(static_cast<size_t>(size));
        return size == 0 || ReadExact(in, m_Data.data(), size);
    }
    int total = 0;
    while (total < size) {
        const int step = size - total < kUnknownSizeReadStepBytes ? size - total : kUnknownSizeReadStepBytes;
        m_Data.resize(static_cast<size_t>(total + step));
        if (!ReadExact(in, m_Data.data() + total, step))
            return false;
        total += step;
    }
    return true;
}

bool IFFChunk::InternalLoadChildren(DataInputStreamSwapEndian& in, int depth)
{
    int64_t remaining = m_Size;
    while (remaining >= kHeaderBytes) {
        bool failed = false;
        Ptr child = InternalLoad(in, this, depth + 1, remaining, failed);
        if (!child)
            return false;
        // What the child consumed: its header, its whole body (a group
        // steps over its own leftovers) and its pad byte.
        const int64_t header = child->m_Type == PROP ? kPropHeaderBytes : kHeaderBytes;
        const bool padded = InternalIsPadded(child->m_Type, child->m_Size, header, remaining);
        remaining -= header + child->m_Size + (padded ? 1 : 0);
        if (child->m_Type != FILLER)
            m_Children.push_back(child);
    }
    if (remaining > 0) {
        // Too few bytes for another header. They are still part of this
        // group's body, so step over them to keep the stream in step with
        // the enclosing group's count.
        QX_LOG(iff::g_LogTrace) << "IFF: skipping " << remaining << " leftover bytes of a group\n";
        Skip(in, remaining);
    }
    return true;
}

const uint8_t* IFFChunk::GetChunkData() const
{
    return m_Type == DATA && !m_Data.empty() ? m_Data.data() : nullptr;
}

uint32_t IFFChunk::GetChunkSize() const
{
    if (!IsGroup())
        return static_cast<uint32_t>(m_Size);
    uint32_t total = 0;
    for (const Ptr& child : m_Children) {
        const uint32_t n = child->GetChunkSize();
        total += ((n + 1u) & ~1u) + (child->m_Type == PROP ? kPropHeaderBytes : kHeaderBytes);
    }
    return total;
}

std::unique_ptr<MemoryInputStream> IFFChunk::GetDataStream() const
{
    if (m_Type == DATA)
        return std::unique_ptr<MemoryInputStream>(new MemoryInputStream(m_Data.data(), m_Data.size()));
    if (m_Type == FORM && m_Children.size() == 1 && m_Children[0]->m_Type == DATA)
        return m_Children[0]->GetDataStream();
    return std::unique_ptr<MemoryInputStream>();
}

IFFChunk::Ptr IFFChunk::GetNamedChild(const String& name) const
{
    for (const Ptr& child : m_Children)
        if (child->m_Name == name)
            return child;
    return Ptr();
}

IFFChunk::Ptr IFFChunk::GetNamedProperty(const String& propertyName, const String& formType, bool inherit) const
{
    if (m_Type == LIST) {
        static const String kSharedType(L"    ");
        Ptr fallback;
        for (const Ptr& child : m_Children) {
            if (child->m_Type != PROP || child->m_Children.empty() || child->m_Children[0]->m_Name != propertyName)
                continue;
            if (child->m_Name == formType)
                return child;
            if (child->m_Name == kSharedType)
                fallback = child;
        }
        if (inherit && fallback)
            return fallback;
    }
    // Properties of enclosing lists apply to everything inside them.
    if (m_Parent)
        return m_Parent->GetNamedProperty(propertyName, m_Name, inherit);
    return Ptr();
}

}  // namespace qx
