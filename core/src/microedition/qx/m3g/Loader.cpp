// Files, sections and object records, the table of objects read so far,
// and the guarded reads every object reader goes through. The readers of
// the objects themselves are in LoaderObjects.cpp (scene graph, animation,
// appearance, geometry) and LoaderImages.cpp (images and textures).

#include "microedition/qx/m3g/Loader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

// Every record class is complete here: the dispatch hands each reader's
// result on as an Object3D.
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/BufferedInputStream.h"
#include "qx/CopyPastCache.h"
#include "qx/MappedFile.h"
#include "qx/Path.h"
#include "qx/StreamUtils.h"
#include "qx/VFS.h"

namespace qx {
namespace m3g {

// Turns a scene file into a list of counted root objects. A load matches the twelve identifier
// bytes, walks the sections and, within each, the object records; a record whose header can be
// read adds one table entry, and later records refer to it by that index. Two flags steer the
// walk: m_RecordBroken drops the current record alone, m_StreamEnded stops everything. m_RecordEnd
// bounds the guarded reads and is also where the stream is put before the next record. Animation
// targets are checked and roots gathered after the walk, since both need the finished table.
log::LogBuffer trace("m3g::Loader", &log::trace, true, false);
log::LogBuffer warning("m3g::Loader", &log::warn, true, false);
log::LogBuffer error("m3g::Loader", &log::error, true, false);

// The three identifiers differ only in bytes 1 to 6, and the two QX ones only in byte 3 ('-'
// against '2'), so a comparison has to cover that byte to tell version 1 from version 2.
const uint8_t M3G_FILE_IDENTIFIER[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t QX_M3G_FILE_IDENTIFIER[12] = {0xAB, 'Q', 'X', '-', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t QX_M3G_2_FILE_IDENTIFIER[12] = {0xAB, 'Q', 'X', '2', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

// Values are little-endian in the file; arrays read in one piece are put in
// host order here.
void FixByteOrder(void* data, int64_t count, int elementBytes)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    uint8_t* p = static_cast<uint8_t*>(data);
    // Swaps each element in place: with elementBytes 2, the bytes 34 12 become 12 34. The count is
    // of elements, not bytes.
    for (int64_t i = 0; i < count; ++i, p += elementBytes)
        std::reverse(p, p + elementBytes);
#else
    (void)data;
    (void)count;
    (void)elementBytes;
#endif
}

}  // namespace

// The cache is held by reference and must outlive the loader.
Loader::Loader(ObjectCache& cache)
    : m_Cache(cache), m_ExternalTextures(true), m_Version(1), m_RecordEnd(0), m_RecordBroken(false),
      m_StreamEnded(false), m_UnbackedImageBytes(0)
{
}

// The table is kept after a load returns, so its references to the objects last until the next
// load or until the loader is destroyed.
Loader::~Loader() {}

Loader::ObjectList Loader::Load(const String& path, bool externalTextures)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return ObjectList();
    // The file is parsed where it lies when its file system maps it, and
    // read through a buffer otherwise; the two read the same bytes.
    InputStreamPtr stream;
    if (MappedFilePtr mapped = vfs->MapFile(path)) {
        stream.reset(new MappedFileInputStream(std::move(mapped)));
    } else {
        InputStreamPtr file = vfs->OpenInputStream(path);
        if (!file)
            return ObjectList();
        stream.reset(new BufferedInputStream(std::move(file), BufferedInputStream::kDefaultBufferBytes));
    }
    // The stream overload resets the per-load state and gives an empty list for a file it does not
    // recognise, in which case the naming loop has nothing to do.
    ObjectList roots = Load(std::move(stream), Path::Parent(path), externalTextures);
    for (const ObjectPtr& root : roots) {
        if (root->GetName().empty())
            root->SetName(path);
    }
    return roots;
}

Loader::ObjectList Loader::Load(InputStreamPtr stream, const String& folder, bool externalTextures)
{
    m_ExternalTextures = externalTextures;
    m_Folder = folder;
    m_Version = 1;
    // Releases the previous load's objects; those the caller still holds live on.
    m_Objects.clear();
    m_StreamEnded = false;
    m_UnbackedImageBytes = 0;
    if (!stream)
        return ObjectList();

    DataInputStream in(*stream);
    uint8_t identifier[12];
    if (!ReadExact(*stream, identifier, sizeof(identifier)))
        return ObjectList();
    if (std::memcmp(identifier, M3G_FILE_IDENTIFIER, sizeof(identifier)) == 0 ||
        std::memcmp(identifier, QX_M3G_FILE_IDENTIFIER, sizeof(identifier)) == 0) {
        m_Version = 1;
    } else if (std::memcmp(identifier, QX_M3G_2_FILE_IDENTIFIER, sizeof(identifier)) == 0) {
        m_Version = 2;
    } else {
        return ObjectList();
    }

    m_Objects.reserve(kReservedTableEntries);
    // Entry 0 stands for the null reference, which InternalResolve answers with null. The first
    // record of the file therefore gets index 1.
    m_Objects.push_back(FileObject{false, ObjectPtr()});
    // A section that ends the stream midway still returns true; the next call sees m_StreamEnded
    // and ends the loop.
    while (LoadSection(in)) {
    }

    // Has to run while the table still holds the objects, as the targets are plain pointers.
    InternalCheckAnimationTargets();

    ObjectList roots;
    // An entry starts as a root when its object was read, and loses the flag when a later record
    // resolves it, so this can be decided only now. The roots come out in file order.
    for (const FileObject& entry : m_Objects) {
        if (entry.root && entry.object)
            roots.push_back(entry.object);
    }
    return roots;
}

void Loader::InternalCheckAnimationTargets()
{
    // A node's animation targets are not counted: they must lie in what the
    // node itself holds, or they would die with this loader's table. A file
    // may name anything, so targets outside are dropped.
    for (const FileObject& entry : m_Objects) {
        ::m3g::Node* node = dynamic_cast<::m3g::Node*>(entry.object.get());
        ::m3g::AnimationGroup* group = node ? node->GetAnimationGroup() : nullptr;
        if (!group || group->GetTargetCount() == 0)
            continue;
        // Everything reachable from the node through GetReferences, the node itself included, so a
        // node may animate itself.
        std::unordered_set<const ::m3g::Object3D*> held;
        std::vector<const ::m3g::Object3D*> pending(1, node);
        while (!pending.empty()) {
            const ::m3g::Object3D* object = pending.back();
            pending.pop_back();
            // An object already in the set is not expanded again; shared objects are walked once
            // and a cycle cannot keep the loop going.
            if (!object || !held.insert(object).second)
                continue;
            // GetReferences is called twice: with an empty array for the count alone, then with
            // one of that size to be filled.
            midp::array<::m3g::Object3D*> none;
            const int count = object->GetReferences(none);
            if (count <= 0)
                continue;
            midp::array<::m3g::Object3D*> references(count);
            object->GetReferences(references);
            for (int i = 0; i < count; ++i)
                pending.push_back(references[i]);
        }
        const int dropped =
            group->RemoveTargetsIf([&](const ::m3g::Object3D* target) { return !target || !held.count(target); });
        if (dropped > 0)
            QX_LOG(warning) << "m3g::Loader: " << dropped
                            << " animation targets outside their node's objects dropped\n";
    }
}

// Returns false when no section can be read from here, and true once a section's records were gone
// through, even if the stream ended in them.
bool Loader::LoadSection(DataInputStream& in)
{
    if (m_StreamEnded)
        return false;
    // Taken before the scheme byte because the section's length counts its own header.
    const int start = in.GetPosition();
    uint8_t scheme = 0;
    // Nothing left at a section boundary is the normal end of a file, hence no warning.
    if (!in.ReadUInt8(scheme))
        return false;
    if (scheme != 0) {
        QX_LOG(warning) << "m3g::Loader: section at " << start << " uses compression " << static_cast<int>(scheme)
                        << "; the rest of the file is not read\n";
        return false;
    }
    uint32_t total = 0;
    uint32_t uncompressed = 0;
    if (!in.ReadUInt32(total) || !in.ReadUInt32(uncompressed)) {
        QX_LOG(warning) << "m3g::Loader: section header at " << start << " cut short\n";
        return false;
    }
    // A section shorter than its own header and checksum would send the
    // reader back to where it started, over and over.
    if (start < 0 || total < static_cast<uint32_t>(kSectionHeaderBytes + kSectionChecksumBytes)) {
        QX_LOG(warning) << "m3g::Loader: section at " << start << " has impossible length " << total
                        << "; the rest of the file is not read\n";
        return false;
    }
    // A section at 12 with total 60 ends at 72: its records lie before 68 and the checksum fills
    // 68 to 71. The sum is 64-bit because total alone can exceed an int.
    const int64_t end = static_cast<int64_t>(start) + total;

    // One record is read whatever the length says; the position is tested from the second one on.
    LoadObject(in);
    while (!m_StreamEnded && in.GetPosition() >= 0 && in.GetPosition() < end - kSectionChecksumBytes)
        LoadObject(in);

    // The checksum is read and not verified: data that has always loaded
    // must keep loading.
    uint32_t checksum = 0;
    if (!m_StreamEnded && !in.ReadUInt32(checksum))
        m_StreamEnded = true;
    // Record lengths need not add up to the section's length, so the position can be short of end
    // or past it. The section's length decides where the next one starts.
    if (!m_StreamEnded && in.GetPosition() != end) {
        if (end > std::numeric_limits<int32_t>::max() ||
            !in.SetPosition(static_cast<int>(end), IInputStream::SeekStart))
            m_StreamEnded = true;
    }
    return true;
}

// Returns true on every path; a stream that cannot go on is reported through m_StreamEnded.
bool Loader::LoadObject(DataInputStream& in)
{
    uint8_t type = 0;
    uint32_t length = 0;
    if (!in.ReadUInt8(type) || !in.ReadUInt32(length)) {
        QX_LOG(warning) << "m3g::Loader: object record header cut short at the end of the file\n";
        m_StreamEnded = true;
        return true;
    }
    const int dataStart = in.GetPosition();
    if (dataStart < 0) {
        m_StreamEnded = true;
        return true;
    }
    // 64-bit, since length may be as large as 4294967295 on top of dataStart.
    m_RecordEnd = static_cast<int64_t>(dataStart) + length;
    m_RecordBroken = false;

    ObjectPtr object;
    switch (type) {
    case kTypeHeader: {
        // Version, external-reference flag, file sizes: read and dropped.
        InternalU8(in);
        InternalU8(in);
        InternalBool(in);
        InternalU32(in);
        InternalU32(in);
        // The authoring text ends at a zero byte (or the end of the data).
        while (!m_RecordBroken && in.GetPosition() < m_RecordEnd) {
            uint8_t c = 0;
            if (!in.ReadUInt8(c) || c == 0)
                break;
        }
        // The header yields no object, so a short one is not reported as a dropped object; its
        // table entry stays empty.
        m_RecordBroken = false;
        break;
    }
    case kTypeAnimationController:
        object = LoadAnimationController(in);
        break;
    case kTypeAnimationTrack:
        object = LoadAnimationTrack(in);
        break;
    case kTypeAppearance:
        object = LoadAppearance(in);
        break;
    case kTypeCamera:
        object = LoadCamera(in);
        break;
    case kTypeCompositingMode:
        object = LoadCompositingMode(in);
        break;
    case kTypePolygonMode:
        object = LoadPolygonMode(in);
        break;
    case kTypeGroup: {
        // LoadGroup fills an object it is handed. If the record breaks midway, the partly filled
        // group is released by the reset below.
        boost::intrusive_ptr<::m3g::Group> group(new ::m3g::Group());
        LoadGroup(group, in);
        object = group;
        break;
    }
    case kTypeImage2D:
        object = LoadImage2D(in);
        break;
    case kTypeTriangleStripArray:
        object = LoadTriangleStripArray(in);
        break;
    case kTypeMesh: {
        boost::intrusive_ptr<::m3g::Mesh> mesh(new ::m3g::Mesh());
        LoadMesh(mesh, in);
        object = mesh;
        break;
    }
    case kTypeSkinnedMesh:
        object = LoadSkinnedMesh(in);
        break;
    case kTypeTexture2D:
        object = LoadTexture2D(in);
        break;
    case kTypeKeyframeSequence:
        object = LoadKeyframeSequence(in);
        break;
    case kTypeVertexArray:
        object = LoadVertexArray(in);
        break;
    case kTypeVertexBuffer:
        object = LoadVertexBuffer(in);
        break;
    case kTypeWorld:
        object = LoadWorld(in);
        break;
    case kTypeSubmesh:
        object = LoadSubmesh(in);
        break;
    default:
        // Backgrounds, fog, lights, materials, morphing meshes, sprites,
        // external references and unknown types are skipped by length.
        break;
    }

    if (m_RecordBroken) {
        QX_LOG(warning) << "m3g::Loader: object " << m_Objects.size() << " of type " << static_cast<int>(type)
                        << " is cut short or corrupt; dropped\n";
        object.reset();
    }
    // Skipped and dropped records get an empty entry too, or later indices would shift: with a
    // light at 5, the next record must still be 6. The entry is added after its reader has run, so
    // a record can resolve only records before it.
    m_Objects.push_back(FileObject{object != nullptr, object});

    // Brings the stream to the next record when a reader left bytes unread, and is what skips the
    // types without a reader.
    if (in.GetPosition() != m_RecordEnd) {
        if (m_RecordEnd > std::numeric_limits<int32_t>::max() ||
            !in.SetPosition(static_cast<int>(m_RecordEnd), IInputStream::SeekStart))
            m_StreamEnded = true;
    }
    return true;
}

// --- reading helpers --------------------------------------------------------

bool Loader::InternalInRecord(DataInputStream& in, int64_t bytes)
{
    const int position = in.GetPosition();
    // With the record ending at 100 and the position at 97, 3 bytes pass and 4 break the record.
    if (position < 0 || bytes > m_RecordEnd - position) {
        m_RecordBroken = true;
        return false;
    }
    return true;
}

bool Loader::InternalBytes(DataInputStream& in, void* out, int64_t count)
{
    // Once a record is broken, later reads in it fail at once, so a reader may make several and
    // test the flag afterwards.
    if (m_RecordBroken)
        return false;
    if (count <= 0)
        return true;
    // The order matters: the count is known to fit an int before the cast, and nothing is read
    // unless the record covers it. After a false return the contents of out must not be used.
    if (count > std::numeric_limits<int32_t>::max() || !out || !InternalInRecord(in, count) ||
        !ReadExact(in.GetStream(), out, static_cast<int>(count))) {
        m_RecordBroken = true;
        return false;
    }
    return true;
}

bool Loader::InternalValues(DataInputStream& in, void* out, int64_t count, int elementBytes)
{
    // The product is not checked for overflow here, so a count from the file should have passed
    // InternalCheckCount first.
    if (!InternalBytes(in, out, count * elementBytes))
        return false;
    FixByteOrder(out, count, elementBytes);
    return true;
}

bool Loader::InternalNewValues(DataInputStream& in, void* out, int64_t count, int elementBytes)
{
    MemoryInputStream* memory = dynamic_cast<MemoryInputStream*>(&in.GetStream());
    const int64_t bytes = count * elementBytes;
    // Other kinds of stream, and empty, oversized or already broken reads, go through
    // InternalValues, so both functions answer them alike.
    if (!memory || m_RecordBroken || bytes <= 0 || bytes > std::numeric_limits<int32_t>::max() || !out)
        return InternalValues(in, out, count, elementBytes);
    if (!InternalInRecord(in, bytes))
        return false;
    // Short of bytes, the stream is used up as a read would use it.
    if (bytes > static_cast<int64_t>(memory->GetRemaining())) {
        memory->Commit(static_cast<unsigned int>(memory->GetRemaining()));
        m_RecordBroken = true;
        return false;
    }
    // Commit gives the address of the bytes and moves the stream past them; the byte order is then
    // fixed in the copy, leaving the source as it was.
    CopyPastCache(out, memory->Commit(static_cast<unsigned int>(bytes)), static_cast<size_t>(bytes));
    FixByteOrder(out, count, elementBytes);
    return true;
}

int64_t Loader::InternalRemaining(DataInputStream& in) const
{
    const int position = in.GetPosition();
    const int size = in.GetSize();
    if (position < 0)
        return 0;
    // The smaller of two limits: with the record ending at 500, a stream of 300 bytes and the
    // position at 200, 100 bytes are left. A negative size means the stream cannot tell, and the
    // record alone decides.
    int64_t left = m_RecordEnd - position;
    if (size >= 0)
        left = std::min<int64_t>(left, static_cast<int64_t>(size) - position);
    return std::max<int64_t>(0, left);
}

bool Loader::InternalCheckCount(DataInputStream& in, int64_t count, int64_t elementBytes, const char* what)
{
    if (m_RecordBroken)
        return false;
    // Divided rather than multiplied: the product of two counts from the
    // file may not fit in 64 bits.
    if (count < 0 || elementBytes < 0 || (elementBytes > 0 && count > InternalRemaining(in) / elementBytes)) {
        QX_LOG(warning) << "m3g::Loader: " << count << " " << what << " at " << in.GetPosition()
                        << " do not fit in the rest of the file\n";
        m_RecordBroken = true;
        return false;
    }
    return true;
}

int Loader::InternalToInt(uint32_t value)
{
    // 0x7FFFFFFF is kept and 0x80000000 becomes -1, which InternalCheckCount refuses as a count.
    return value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int>(value);
}

}  // namespace m3g
}  // namespace qx
