#pragma once
// One chunk of an IFF file held in memory. Every chunk has a four-character
// id and a 32-bit big-endian size; "FORM", "LIST" and "CAT " hold further
// chunks, and "PROP" (only directly inside a "LIST") carries a
// four-character type before its size and holds chunks too. Our files differ
// from the published standard in ways the data relies on: a group's body
// starts directly with its first child (no form type after "FORM", "LIST" or
// "CAT "), and trees are only read, never written.
//
// A tree is built once by qx::IFFCodec::Load and never changed. Each chunk
// owns its data and, through shared pointers, its children; parent links are
// plain pointers, valid while the tree lives.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "qx/DataInputStreamSwapEndian.h"
#include "qx/MemoryInputStream.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {

class IFFChunk {
public:
    enum ChunkType {
        FORM,
        LIST,
        CAT,
        PROP,
        FILLER,  // "    ": skipped while loading, never kept in a tree
        DATA,
    };

    // Bytes of a chunk header: id and size, plus the type of a "PROP".
    static constexpr int kHeaderBytes = 8;
    static constexpr int kPropHeaderBytes = 12;
    // Our files are a "FORM" of data chunks; no real file nests deeper than
    // a few levels, and the bound keeps a crafted file from exhausting the
    // stack.
    static constexpr int kMaxNestingDepth = 32;

    using Ptr = boost::shared_ptr<IFFChunk>;
    using ChildList = orvostl::vector<Ptr>;

    // Reads one chunk and, for a group, its subtree. Returns the new chunk,
    // or null with `failed` set (and a line on the warning channel) when the
    // bytes are not a valid chunk: a short id, type, size or body; a
    // negative size or one that overruns its enclosing group or the stream;
    // a reserved id; a data or filler chunk at the top; a "PROP" outside a
    // "LIST" or of 7 bytes or less; nesting deeper than kMaxNestingDepth; a
    // failing child. On success the stream stands after the chunk's body
    // and pad byte.
    static Ptr Load(DataInputStreamSwapEndian& in, IFFChunk* parent, bool& failed);

    ChunkType GetChunkType() const { return m_Type; }
    bool IsGroup() const { return m_Type == FORM || m_Type == LIST || m_Type == CAT || m_Type == PROP; }
    // The four id characters ("PROP": its type; empty for a filler).
    const String& GetName() const { return m_Name; }
    // The size field as read.
    int32_t GetSizeField() const { return m_Size; }
    IFFChunk* GetParent() const { return m_Parent; }
    const ChildList& GetChildren() const { return m_Children; }

    // The body bytes of a data chunk; null for other kinds (and for an
    // empty data chunk).
    const uint8_t* GetChunkData() const;
    // Data and filler chunks: the size field. Groups: the sum over the kept
    // children of their size rounded up to even plus their header, which
    // equals the size field in a well-formed file without fillers.
    uint32_t GetChunkSize() const;
    // A new stream over the data, borrowing the chunk's bytes (the tree
    // must outlive it). A "FORM" whose only child is a data chunk gives that
    // child's stream; any other chunk without data gives null.
    std::unique_ptr<MemoryInputStream> GetDataStream() const;
    // The first direct child with exactly this name, or empty.
    Ptr GetNamedChild(const String& name) const;
    // The "PROP" of a "LIST" that supplies a property for a form type,
    // searching outwards through the enclosing chunks; a "PROP" of type
    // "    " is the shared fallback when `inherit` is set.
    Ptr GetNamedProperty(const String& propertyName, const String& formType, bool inherit) const;

    IFFChunk(const IFFChunk&) = delete;
    IFFChunk& operator=(const IFFChunk&) = delete;

private:
    IFFChunk(ChunkType type, const String& name, int32_t size, IFFChunk* parent);

    // groupRemaining: bytes left in the enclosing group's body, this
    // chunk's header included; -1 at the top.
    static Ptr InternalLoad(DataInputStreamSwapEndian& in, IFFChunk* parent, int depth, int64_t groupRemaining,
                            bool& failed);
    static bool InternalIsPadded(ChunkType type, int32_t size, int64_t header, int64_t groupRemaining);
    bool InternalReadData(DataInputStreamSwapEndian& in, bool streamSizeKnown);
    bool InternalLoadChildren(DataInputStreamSwapEndian& in, int depth);

    ChunkType m_Type;
    String m_Name;
    int32_t m_Size;
    IFFChunk* m_Parent;
    orvostl::vector<uint8_t> m_Data;
    ChildList m_Children;
};

}  // namespace qx
