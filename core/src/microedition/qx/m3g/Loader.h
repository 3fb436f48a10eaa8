#pragma once
// Reads ".m3g" files into the 3D object model and returns their roots: the
// objects that no other object of the file refers to.
//
// The layout is the Mobile 3D Graphics scene format with our additions: two
// more file identifiers (the second one, version 2, lets nodes carry named
// animations), the submesh object type (100), and user parameters that the
// engine reads back (0 the name, 600/601 appearance extras, 900 the path of
// an external texture file fetched through the object cache).
//
// Only uncompressed sections are read; section checksums are read and not
// verified, so data that has always loaded keeps loading. Everything from
// the file is distrusted: counts are checked against the bytes the stream
// still holds before anything is allocated for them, a record that cannot
// be read whole is dropped with a warning, and loading stops at the first
// section header that is missing or impossible. What was read before stays
// and stays consistent, so a damaged file yields fewer objects, never a
// crash or a half-built object.
//
// The code lives in the 3D model's library (not in the engine base)
// because it builds the model's objects; the engine base does not link the
// model.

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "qx/DataInputStream.h"
#include "qx/IInputStream.h"
#include "qx/QXString.h"
#include "qx/log/LogBuffer.h"
// Before qx::m3g exists: Task.h names the renderer as m3g::Renderer from
// inside namespace qx, which would otherwise find qx::m3g.
#include "qx/Task.h"

namespace m3g {
class AnimationController;
class AnimationTrack;
class Appearance;
class Camera;
class CompositingMode;
class Group;
class Image2D;
class IndexBuffer;
class KeyframeSequence;
class Mesh;
class Node;
class PolygonMode;
class SkinnedMesh;
class Submesh;
class Texture2D;
class Transformable;
class VertexArray;
class VertexBuffer;
class World;
}  // namespace m3g

namespace qx {
namespace m3g {

class ObjectCache;

extern log::LogBuffer trace;
extern log::LogBuffer warning;
extern log::LogBuffer error;

// The twelve bytes that open a file; each sets the format version.
extern const uint8_t M3G_FILE_IDENTIFIER[12];      // version 1
extern const uint8_t QX_M3G_FILE_IDENTIFIER[12];   // version 1
extern const uint8_t QX_M3G_2_FILE_IDENTIFIER[12]; // version 2

class Loader {
public:
    using ObjectPtr = boost::intrusive_ptr<::m3g::Object3D>;
    using ObjectList = std::vector<ObjectPtr>;

    // Object type codes of the records.
    enum ObjectType {
        kTypeHeader = 0,
        kTypeAnimationController = 1,
        kTypeAnimationTrack = 2,
        kTypeAppearance = 3,
        kTypeCamera = 5,
        kTypeCompositingMode = 6,
        kTypePolygonMode = 8,
        kTypeGroup = 9,
        kTypeImage2D = 10,
        kTypeTriangleStripArray = 11,
        kTypeMesh = 14,
        kTypeSkinnedMesh = 16,
        kTypeTexture2D = 17,
        kTypeKeyframeSequence = 19,
        kTypeVertexArray = 20,
        kTypeVertexBuffer = 21,
        kTypeWorld = 22,
        kTypeSubmesh = 100,
    };

    // User parameter ids the engine gives a meaning.
    enum UserParameter {
        kParamName = 0,
        kParamTexturePack = 500,
        kParamLODBias = 600,
        kParamColor = 601,
        kParamExternalTexture = 900,
    };

    // Nine bytes of section header and four of checksum.
    static constexpr int kSectionHeaderBytes = 9;
    static constexpr int kSectionChecksumBytes = 4;
    static constexpr int kRecordHeaderBytes = 5;
    static constexpr int kReservedTableEntries = 30;
    // External texture files may name further external files; this many
    // nested fetches are followed on one thread, so that two files naming
    // each other cannot recurse without end.
    static constexpr int kMaxExternalTextureNesting = 4;
    // Images without pixel data in the file (mutable ones) still get level
    // buffers; their size is not backed by the file, so it is capped.
    static constexpr int64_t kMaxMutableImageBytes = 64 * 1024 * 1024;
    // All such images of one file together, in bytes.
    static constexpr int64_t kMaxUnbackedImageBytesPerFile = 64 * 1024 * 1024;

    struct FileObject {
        bool root;
        ObjectPtr object;
    };

    explicit Loader(ObjectCache& cache);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Opens the virtual path, reads it through a 4096-byte buffer with the
    // path's folder as the base of relative external textures, and names
    // every unnamed root with the path. Empty when the file cannot be opened
    // or is not an ".m3g" file.
    ObjectList Load(const String& path, bool externalTextures);
    // Reads the stream (taken over); folder serves relative external
    // texture paths.
    ObjectList Load(InputStreamPtr stream, const String& folder, bool externalTextures);

    int GetVersion() const { return m_Version; }

private:
    // Readers used only during a load.
    bool LoadSection(DataInputStream& in);
    bool LoadObject(DataInputStream& in);

    void LoadObject3D(const boost::intrusive_ptr<::m3g::Object3D>& object, DataInputStream& in);
    void LoadTransformable(const boost::intrusive_ptr<::m3g::Transformable>& object, DataInputStream& in);
    void LoadNode(const boost::intrusive_ptr<::m3g::Node>& node, DataInputStream& in);
    void LoadAnimationGroup(const boost::intrusive_ptr<::m3g::Node>& node, DataInputStream& in);
    void LoadGroup(const boost::intrusive_ptr<::m3g::Group>& group, DataInputStream& in);
    void LoadMesh(const boost::intrusive_ptr<::m3g::Mesh>& mesh, DataInputStream& in);
    // Strip indices go into scratch when given (see m_StripIndices), else
    // into an array of the buffer's own.
    void LoadIndexBuffer(const boost::intrusive_ptr<::m3g::IndexBuffer>& buffer, DataInputStream& in,
                         std::vector<unsigned short>* scratch = nullptr);

    boost::intrusive_ptr<::m3g::AnimationController> LoadAnimationController(DataInputStream& in);
    boost::intrusive_ptr<::m3g::AnimationTrack> LoadAnimationTrack(DataInputStream& in);
    boost::intrusive_ptr<::m3g::Appearance> LoadAppearance(DataInputStream& in);
    boost::intrusive_ptr<::m3g::Camera> LoadCamera(DataInputStream& in);
    boost::intrusive_ptr<::m3g::CompositingMode> LoadCompositingMode(DataInputStream& in);
    boost::intrusive_ptr<::m3g::PolygonMode> LoadPolygonMode(DataInputStream& in);
    boost::intrusive_ptr<::m3g::Image2D> LoadImage2D(DataInputStream& in);
    boost::intrusive_ptr<::m3g::Texture2D> LoadTexture2D(DataInputStream& in);
    boost::intrusive_ptr<::m3g::IndexBuffer> LoadTriangleStripArray(DataInputStream& in);
    boost::intrusive_ptr<::m3g::KeyframeSequence> LoadKeyframeSequence(DataInputStream& in);
    boost::intrusive_ptr<::m3g::VertexArray> LoadVertexArray(DataInputStream& in);
    boost::intrusive_ptr<::m3g::VertexBuffer> LoadVertexBuffer(DataInputStream& in);
    boost::intrusive_ptr<::m3g::World> LoadWorld(DataInputStream& in);
    boost::intrusive_ptr<::m3g::SkinnedMesh> LoadSkinnedMesh(DataInputStream& in);
    boost::intrusive_ptr<::m3g::Submesh> LoadSubmesh(DataInputStream& in);

    // After a load: drops animation targets the nodes do not hold.
    void InternalCheckAnimationTargets();

    // Typed reads that never fail loudly: a read past the end marks the
    // record broken and yields 0, so no value ever comes from unread bytes.
    // Each named read spells out its type, so a stream read of another
    // width or sign does not compile.
    template <class T>
    T InternalRead(DataInputStream& in, bool (DataInputStream::*read)(T&))
    {
        T value = T();
        if (m_RecordBroken || !InternalInRecord(in, sizeof(T)) || !(in.*read)(value)) {
            m_RecordBroken = true;
            return T();
        }
        return value;
    }
    uint8_t InternalU8(DataInputStream& in) { return InternalRead<uint8_t>(in, &DataInputStream::ReadUInt8); }
    int8_t InternalI8(DataInputStream& in) { return InternalRead<int8_t>(in, &DataInputStream::ReadInt8); }
    uint16_t InternalU16(DataInputStream& in) { return InternalRead<uint16_t>(in, &DataInputStream::ReadUInt16); }
    int16_t InternalI16(DataInputStream& in) { return InternalRead<int16_t>(in, &DataInputStream::ReadInt16); }
    uint32_t InternalU32(DataInputStream& in) { return InternalRead<uint32_t>(in, &DataInputStream::ReadUInt32); }
    int32_t InternalI32(DataInputStream& in) { return InternalRead<int32_t>(in, &DataInputStream::ReadInt32); }
    float InternalFloat(DataInputStream& in) { return InternalRead<float>(in, &DataInputStream::ReadFloat); }
    bool InternalBool(DataInputStream& in) { return InternalU8(in) != 0; }
    // True when bytes more can be read without passing the end the object
    // record states; otherwise marks the record broken: a field past it
    // would be read from the next record.
    bool InternalInRecord(DataInputStream& in, int64_t bytes);
    bool InternalBytes(DataInputStream& in, void* out, int64_t count);
    // count little-endian values of elementBytes each, put in host order.
    bool InternalValues(DataInputStream& in, void* out, int64_t count, int elementBytes);
    // As InternalValues, into a block just made that the loader does not
    // read again: from a file in memory the values are copied past the
    // cache (qx::CopyPastCache).
    bool InternalNewValues(DataInputStream& in, void* out, int64_t count, int elementBytes);
    // True when count elements of elementBytes each can still come from the
    // stream; otherwise marks the record broken (with a warning naming
    // what) and returns false, so nothing is allocated for a lying count.
    bool InternalCheckCount(DataInputStream& in, int64_t count, int64_t elementBytes, const char* what);
    // Bytes left in the object record, and in the stream when it can tell
    // its size.
    int64_t InternalRemaining(DataInputStream& in) const;
    // An array the file stores as count values of T: the count is checked
    // (InternalCheckCount, the warning naming what and the position after
    // the count) before the array is made, and out is set only when every
    // value was read.
    template <class T>
    bool InternalReadArray(DataInputStream& in, int64_t count, const char* what, midp::array<T>& out)
    {
        constexpr int kElementBytes = static_cast<int>(sizeof(T));
        if (!InternalCheckCount(in, count, kElementBytes, what))
            return false;
        // Every element is read from the file before the array is handed
        // on, so it is not zeroed first.
        midp::array<T> values = midp::array<T>::Uninitialized(static_cast<int32_t>(count));
        if (!InternalValues(in, values.data(), count, kElementBytes))
            return false;
        out = values;
        return true;
    }
    // A 32-bit size from the file as an int, -1 when it does not fit.
    static int InternalToInt(uint32_t value);

    // Resolves a reference: clears the entry's root flag and returns its
    // object when it is of class T, else null.
    template <class T>
    T* InternalResolve(uint32_t index)
    {
        if (m_RecordBroken || index == 0 || index >= m_Objects.size())
            return nullptr;
        FileObject& entry = m_Objects[index];
        if (!entry.object)
            return nullptr;
        // Referenced means not a root, whether or not the class fits.
        entry.root = false;
        return dynamic_cast<T*>(entry.object.get());
    }
    template <class T>
    T* InternalReadReference(DataInputStream& in)
    {
        return InternalResolve<T>(InternalU32(in));
    }

    std::vector<FileObject> m_Objects;
    ObjectCache& m_Cache;
    String m_Folder;
    bool m_ExternalTextures;
    int m_Version;

    // Read state of the record being loaded.
    int64_t m_RecordEnd;
    bool m_RecordBroken;
    // Set once the stream cannot be positioned or read any further.
    bool m_StreamEnded;
    // Bytes of image levels made so far for this file without pixel data
    // to back them (see kMaxUnbackedImageBytesPerFile).
    int64_t m_UnbackedImageBytes;
    // The indices of the triangle strips being made into a list, kept from
    // one strip record to the next.
    std::vector<unsigned short> m_StripIndices;
};

}  // namespace m3g
}  // namespace qx
