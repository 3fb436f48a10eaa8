#pragma once
// The typed object store behind every ".sb" file and the save file. The
// loaded file image is kept and worked on in place: the definition and
// object tables are the image's own records, new records are appended behind
// them, and every reference is an index. Contents are reached through small
// value handles (Object, Array, Struct, Field, Enum) that hold indices, so
// they stay right while the database grows.
//
// The image is outside input (the save file is user-writable), so every
// index, offset, count and entry walk is checked against the tables when it
// is used: whatever the bytes, anything out of range reads as absent. Writes
// that the 16-bit fields of the format cannot represent are refused instead
// of wrapping.
//
// One thread at a time: a database and its handles are not locked.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/IInputStream.h"
#include "qx/IOutputStream.h"
#include "qx/MappedFile.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Symbol.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/BinaryRecords.h"
#include "qx/serialization/Enum.h"
#include "qx/serialization/ExtendableArray.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Field.h"
#include "qx/serialization/FileIdentifier.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"

namespace qx {
namespace serialization {

class Database {
public:
    // Source object index -> index of its copy in this database.
    class CloneIndex {
    public:
        bool Find(int sourceIndex, int& copyIndex) const;
        void Add(int sourceIndex, int copyIndex) { m_Map[sourceIndex] = copyIndex; }
        int GetSize() const { return static_cast<int>(m_Map.size()); }

    private:
        orvostl::map<int, int> m_Map;
    };

    static constexpr uint32_t kWrittenVersion = 2;
    static constexpr int kStringCacheSlots = 31;
    // Struct nesting deeper than this (or a struct that embeds itself) has no
    // usable width: such data reads as absent.
    static constexpr int kMaxStructNesting = 32;

    // A valid empty database holding only its root object.
    Database();
    // Loads the stream; IsValid gives the result.
    explicit Database(IInputStream& stream);
    // Loads the file at a virtual path; not valid when it cannot be opened.
    // A file its file system maps is worked on where it lies, mapped
    // copy-on-write (no copy of it is read in; only the pages the database
    // changes take memory of their own); any other is read in whole. Both
    // parse the same bytes the same way. The flag has no effect.
    Database(const String& path, bool flag);
    ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsValid() const { return m_Valid; }
    // Unique for the process's lifetime, never reused: identifies a source
    // database in the clone bookkeeping even when its address is reused.
    uint64_t GetSerial() const { return m_Serial; }

    // Reads the rest of the stream and parses it as an ".sb" image.
    bool Load(IInputStream& stream);
    // Copies the bytes and parses them as an ".sb" image.
    bool LoadFromMemory(const void* bytes, size_t size);
    // Writes the ".sb" image; true when every byte was written.
    bool Save(IOutputStream& stream);
    // Writes the file at a virtual path through the file system's crash-safe
    // write: the old file stays until the new one is complete on disk.
    bool Save(const String& path);
    // Nothing is reclaimed: moved objects leave their old bytes behind.
    void Compact() {}

    // Objects, arrays, structs, strings and symbols.
    Object GetRoot();
    Object GetObject(int i);
    Array GetArray(int i);
    Struct GetStruct(int i);
    Struct GetStruct(const String& name);
    Enum GetEnum(int i);
    String GetString(int i) const;
    // Non-const twins so that GetString(0) is not ambiguous with the lookup
    // by name (0 also converts to a text pointer).
    String GetString(int i) { return static_cast<const Database*>(this)->GetString(i); }
    int GetString(const String& name);
    int GetStringIfExists(const String& name) const;
    Symbol GetSymbol(int i) const;
    Symbol GetSymbol(int i) { return static_cast<const Database*>(this)->GetSymbol(i); }
    int GetSymbol(const Symbol& symbol);

    int GetObjectCount() const { return m_Headers.GetSize(); }
    int GetStructCount() const { return m_Structs.GetSize(); }
    int GetFieldDefinitionCount() const { return m_Fields.GetSize(); }
    int GetEnumCount() const { return m_Enums.GetSize(); }
    int GetStringCount() const { return static_cast<int>(m_Strings.size()); }
    int GetSymbolCount() const { return static_cast<int>(m_Symbols.size()); }
    int GetDataSize() const { return m_Data.GetSize(); }

    // Each gives a null handle (or an invalid struct) when the database
    // cannot hold it any more (the data area is full, an index would not fit
    // its 16-bit field).
    Object CreateObject();
    Object CreateObject(const Struct& s);
    Array CreateArray(const FieldType& type, int count);
    // The field definitions are appended but left unfilled; copying fills
    // them (CloneStruct).
    Struct CreateStruct(const String& name, int fieldCount);
    bool ObjectIsArray(const Object& object) const;

    // Copying between databases: everything the source reaches is re-created
    // here once; later references resolve to the first copy.
    Object CloneObject(const Object& source);
    Array CloneObject(const Array& source);
    Struct CloneStruct(const Struct& source);
    int CloneField(Database& source, const binary::FieldDefinition& definition);
    void CloneObjectStructs(const Object& object);
    void CloneObjectStructs(const Array& array);
    boost::shared_ptr<CloneIndex> GetCloneIndex(const Database& source);
    // Brackets one copy. Objects reached while copying are queued and their
    // fields copied when the outermost bracket closes, so a long chain of
    // references costs queue space, not stack depth.
    void InternalBeginClone() { ++m_CloneNesting; }
    void InternalEndClone();
    // Writes the kind's initial value (zero bytes, -1 for references, each
    // field of an embedded struct) at storage.
    void InitializeValue(const FieldType& type, uint8_t* storage) { InternalInitializeValue(type, storage, 0); }

    // Records by index, resolved through the loaded and appended parts; null
    // outside the table. Pointers stay right until the table next grows.
    binary::StructDefinition* GetStructDefinition(int i) { return m_Structs.Get(i); }
    binary::FieldDefinition* GetFieldDefinition(int i) { return m_Fields.Get(i); }
    // The struct's k-th field; null when k or the field run leaves the table.
    binary::FieldDefinition* GetFieldDefinition(const binary::StructDefinition& s, int k);
    // The struct's first field with that name index, or null.
    binary::FieldDefinition* GetFieldDefinitionByName(const binary::StructDefinition& s, int nameIndex, int* position = nullptr);
    binary::EnumDefinition* GetEnumDefinition(int i) { return m_Enums.Get(i); }
    binary::ObjectHeaderDefinition* GetObjectHeaderDefinition(int i) { return m_Headers.Get(i); }
    // Field count of a struct whose run of fields lies inside the field
    // table, else 0.
    int GetStructFieldCount(const binary::StructDefinition& s) const;

    // Where the object's data begins, and how many bytes of it are in range
    // for its kind (data header included); null / -1 for an object whose
    // data does not fit the data area.
    uint8_t* GetObjectData(int objectIndex);
    int GetObjectDataSize(int objectIndex);
    // 2 structured, 4 unstructured, 8 array, 0 any other kind.
    static int GetObjectDefinitionSize(int objectKind);
    // Kind of the object's header, -1 without a header.
    int GetObjectKind(int objectIndex) const;
    // Distance of a position inside the object's data from the end of the
    // object's data header.
    int GetObjectDataOffset(int objectIndex, const uint8_t* position);

    // Width, alignment and stride of a type. An embedded struct that cannot
    // be laid out (unknown, self-embedding or too deeply nested) has width,
    // alignment and stride -1; callers treat it as absent.
    int GetFieldSize(const FieldType& type) const { return InternalFieldSize(type, 0); }
    int GetFieldAlign(const FieldType& type) const { return InternalFieldAlign(type, 0); }
    int GetFieldStride(const FieldType& type) const;
    int GetStructWidth(int structIndex) const { return InternalStructLayout(structIndex, 0).width; }
    int GetStructAlign(int structIndex) const { return InternalStructLayout(structIndex, 0).align; }

    // Lays out one struct field after the previous (first field at 0);
    // false when the offset would not fit 16 bits.
    bool SetFieldOffset(binary::FieldDefinition& definition, const binary::FieldDefinition* previous);
    void InitializeStruct(int structIndex, uint8_t* body) { InternalInitializeStruct(structIndex, body, 0); }
    void InitializeArrayElements(int arrayIndex, int first, int count);
    bool ResizeArray(int arrayIndex, int count);
    // Copies the object's struct body to destination (which holds that many
    // bytes); false when the object's body is not in range.
    bool CopyStructuredObjectData(uint8_t* destination, const Object& object);

    // Field storage. Positions are offsets from the start of the object's
    // data; the definitions are copies (entries need not be aligned).
    uint8_t* GetStructuredObjectField(int objectIndex, int structIndex, int offset, int nameIndex,
                                      binary::FieldDefinition* definition);
    uint8_t* GetStructuredObjectFieldByIndex(int objectIndex, int structIndex, int offset, int k,
                                             binary::FieldDefinition* definition);
    uint8_t* GetUnstructuredObjectField(int objectIndex, int nameIndex, binary::FieldDefinition* definition,
                                        int* position = nullptr);
    uint8_t* GetUnstructuredObjectFieldByIndex(int objectIndex, int k, binary::FieldDefinition* definition,
                                               int* position = nullptr);
    int GetUnstructuredObjectFieldCount(int objectIndex);
    // Storage of a new entry (its bytes are whatever the space held), or
    // null when the entry cannot be represented (the object would pass 65535
    // bytes, the name index would not fit, the data area is full).
    uint8_t* AddUnstructuredObjectField(int objectIndex, int nameIndex, const FieldType& type);
    bool RemoveUnstructuredObjectField(int objectIndex, int position);

private:
    struct Entry {
        binary::FieldDefinition definition;
        int position;
        uint8_t* value;
    };
    // Calls fn(entry) for each entry (removed ones included) until fn returns
    // true; stops at the first entry that does not fit the object.
    template <class Fn>
    bool InternalWalkEntries(int objectIndex, Fn fn);

    static uint64_t InternalNextSerial();
    void InternalReset();
    void InternalCreateRoot();
    // Parses the image at bytes (m_Image's, or the mapped file's).
    bool InternalParseImage(uint8_t* bytes, size_t size);
    bool InternalReadSection(size_t& position);
    void ReadStrings(const uint8_t* content, size_t size);
    void ReadSymbols(const uint8_t* content, size_t size);
    // A table of fixed-size records: the loaded records, then the added ones.
    template <class T>
    bool WriteRecordSection(IOutputStream& stream, const binary::FileIdentifier& id, const ExtendableArray<T>& table)
    {
        return WriteSection(stream, id, table.GetLoaded(), static_cast<size_t>(table.GetLoadedCount()) * sizeof(T),
                            table.GetAppended(), static_cast<size_t>(table.GetAppendedCount()) * sizeof(T));
    }
    bool WriteSection(IOutputStream& stream, const binary::FileIdentifier& id, const void* loaded, size_t loadedBytes,
                      const void* appended, size_t appendedBytes);
    bool WriteStrings(IOutputStream& stream);
    bool WriteSymbols(IOutputStream& stream);
    void InternalLogInvalidObjects();

    int InternalFieldSize(const FieldType& type, int depth) const;
    int InternalFieldAlign(const FieldType& type, int depth) const;
    // Width and alignment of a struct, worked out once per struct and kept
    // until a definition changes.
    struct Layout {
        int width;
        int align;
    };
    static constexpr int kLayoutUnknown = -2;
    static constexpr int kLayoutInProgress = -3;
    Layout InternalStructLayout(int structIndex, int depth) const;
    void InternalLayoutChanged();
    void InternalInitializeValue(const FieldType& type, uint8_t* storage, int depth);
    void InternalInitializeStruct(int structIndex, uint8_t* body, int depth);
    int InternalStringSlot(const String& name) const;
    // The string table's first index of a name, past the slot cache; -1
    // when it holds none.
    int InternalFindString(const String& name) const;
    // Forgets what lookups learnt of a string table about to be replaced.
    void InternalForgetStringLookups() const;
    bool InternalCheckedObjectExtent(int objectIndex, int& kind, int& offset, int& size) const;
    int InternalAppendHeader(int kind, int offset);

    // The image's allocator: a load reads over the bytes at once, so growing
    // the image leaves them as they are instead of zero-filling (and so
    // touching) every page first. Accounted like any engine vector.
    template <class T>
    class ImageAllocator : public StdAllocator<T> {
    public:
        template <class U>
        struct rebind {
            using other = ImageAllocator<U>;
        };
        ImageAllocator() = default;
        template <class U>
        ImageAllocator(const ImageAllocator<U>& other) : StdAllocator<T>(other)
        {
        }
        template <class U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    bool m_Valid;
    uint64_t m_Serial;
    // Kept across loads: a reload of a database reuses its capacity.
    std::vector<uint8_t, ImageAllocator<uint8_t>> m_Image;
    // The loaded file when it was mapped (m_Image is then empty); the image
    // being worked on is at m_ImageBytes either way.
    PrivateMappedFilePtr m_Mapped;
    uint8_t* m_ImageBytes = nullptr;
    size_t m_ImageSize = 0;
    ExtendableArray<binary::StructDefinition> m_Structs;
    ExtendableArray<binary::FieldDefinition> m_Fields;
    ExtendableArray<binary::EnumDefinition> m_Enums;
    ExtendableArray<binary::ObjectHeaderDefinition> m_Headers;
    ExtendableArray<uint8_t> m_Data;
    orvostl::vector<String> m_Strings;
    mutable int m_StringCache[kStringCacheSlots];
    // For a table searched often: (hash of the text, index) of its first
    // m_StringsHashed strings, in that order, and how many strings the
    // lookups that missed the cache have compared so far.
    mutable std::vector<std::pair<size_t, int>> m_StringHashes;
    mutable size_t m_StringsHashed = 0;
    mutable size_t m_StringsCompared = 0;
    orvostl::vector<Symbol> m_Symbols;
    orvostl::map<uint64_t, boost::shared_ptr<CloneIndex>> m_CloneIndices;
    mutable orvostl::vector<Layout> m_Layouts;
    struct PendingClone {
        bool isArray;
        Object sourceObject;
        Object copyObject;
        Array sourceArray;
        Array copyArray;
    };
    orvostl::deque<PendingClone> m_PendingClones;
    int m_CloneNesting = 0;
    int m_CloneFieldDepth = 0;
};

}  // namespace serialization
}  // namespace qx
