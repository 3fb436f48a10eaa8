#include "microedition/qx/m3g/Loader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Material.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/Transformable.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/BufferedInputStream.h"
#include "qx/MemoryBuffer.h"
#include "qx/Path.h"
#include "qx/StreamUtils.h"
#include "qx/Symbol.h"
#include "qx/VFS.h"

namespace qx {
namespace m3g {

log::LogBuffer trace("m3g::Loader", &log::trace, true, false);
log::LogBuffer warning("m3g::Loader", &log::warn, true, false);
log::LogBuffer error("m3g::Loader", &log::error, true, false);

const uint8_t M3G_FILE_IDENTIFIER[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t QX_M3G_FILE_IDENTIFIER[12] = {0xAB, 'Q', 'X', '-', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t QX_M3G_2_FILE_IDENTIFIER[12] = {0xAB, 'Q', 'X', '2', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

// The alpha factor byte scales to [0, 1] by this single-precision 1/255.
constexpr float kAlphaByteScale = 0.003921569f;
// 16-bit keyframe values are scaled by 1/65535 in single precision.
constexpr float kKeyframeShortScale = 1.5259022e-05f;
constexpr uint8_t kProjectionGeneric = 48;
constexpr uint8_t kProjectionParallel = 49;
// An implicit strip array counts up from its first index over 16-bit
// vertex indices; strips beyond that range cannot name real vertices.
constexpr int64_t kMaxImplicitStripIndices = 65536;
constexpr int kMatrixFloats = 16;

// Values are little-endian in the file; arrays read in one piece are put in
// host order here.
void FixByteOrder(void* data, int64_t count, int elementBytes)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    uint8_t* p = static_cast<uint8_t*>(data);
    for (int64_t i = 0; i < count; ++i, p += elementBytes)
        std::reverse(p, p + elementBytes);
#else
    (void)data;
    (void)count;
    (void)elementBytes;
#endif
}

// Nesting of external-texture fetches on this thread (see
// kMaxExternalTextureNesting).
thread_local int s_ExternalNesting = 0;

struct NestingGuard {
    NestingGuard() { ++s_ExternalNesting; }
    ~NestingGuard() { --s_ExternalNesting; }
};

// Bytes an image commit reads from its source, by format, once Set has laid
// out the levels. Mirrors what the commit consumes so that a short pixel
// block is refused before the commit could read past it.
int64_t RequiredPixelBytes(const ::m3g::Image2D& image, bool palette)
{
    const int code = image.GetFormatCode();
    const int64_t pixels = static_cast<int64_t>(image.GetWidth()) * image.GetHeight();
    if (palette)
        return (code == ::m3g::Image2D::RGB || code == ::m3g::Image2D::RGBA) ? pixels : 0;
    switch (code) {
    case ::m3g::Image2D::RGB565:
        // Packed from 8-bit RGB source pixels.
        return 3 * pixels;
    case ::m3g::Image2D::ALPHA:
    case ::m3g::Image2D::LUMINANCE:
    case ::m3g::Image2D::LUMINANCE_ALPHA:
    case ::m3g::Image2D::RGB:
    case ::m3g::Image2D::RGBA:
    case ::m3g::Image2D::RGBA5551:
    case ::m3g::Image2D::RGBA4444:
        return image.GetMipMapDataSize(0);
    case ::m3g::Image2D::ATC_RGB:
    case ::m3g::Image2D::ATC_RGBA_EXPLICIT: {
        // Each level is preceded by a 12-byte header in the source.
        int64_t total = 0;
        for (int i = 0; i < image.GetNumMipMapLevels(); ++i)
            total += 12 + image.GetMipMapDataSize(i);
        return total;
    }
    case ::m3g::Image2D::PVRTC_RGB_4BPP:
    case ::m3g::Image2D::PVRTC_RGBA_4BPP: {
        // Levels of width 8 and below share one block of the source.
        int64_t offset = 0;
        int64_t needed = 0;
        for (int i = 0; i < image.GetNumMipMapLevels(); ++i) {
            const int size = image.GetMipMapDataSize(i);
            needed = std::max(needed, offset + size);
            if (image.GetMipMapWidth(i) > 8)
                offset += size;
        }
        return needed;
    }
    default:
        return 0;
    }
}

int ToInt(uint32_t value)
{
    return value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int>(value);
}

}  // namespace

Loader::Loader(ObjectCache& cache)
    : m_Cache(cache), m_ExternalTextures(true), m_Version(1), m_RecordEnd(0), m_RecordBroken(false),
      m_StreamEnded(false)
{
}

Loader::~Loader() {}

Loader::ObjectList Loader::Load(const String& path, bool externalTextures)
{
    VFS* vfs = VFS::GetVFS();
    InputStreamPtr file = vfs ? vfs->OpenInputStream(path) : InputStreamPtr();
    if (!file)
        return ObjectList();
    InputStreamPtr buffered(new BufferedInputStream(std::move(file), BufferedInputStream::kDefaultBufferBytes));
    ObjectList roots = Load(std::move(buffered), Path::Parent(path), externalTextures);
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
    m_Objects.clear();
    m_StreamEnded = false;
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
    m_Objects.push_back(FileObject{false, ObjectPtr()});
    while (LoadSection(in)) {
    }

    InternalCheckAnimationTargets();

    ObjectList roots;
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
        std::unordered_set<const ::m3g::Object3D*> held;
        std::vector<const ::m3g::Object3D*> pending(1, node);
        while (!pending.empty()) {
            const ::m3g::Object3D* object = pending.back();
            pending.pop_back();
            if (!object || !held.insert(object).second)
                continue;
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

bool Loader::LoadSection(DataInputStream& in)
{
    if (m_StreamEnded)
        return false;
    const int start = in.GetPosition();
    uint8_t scheme = 0;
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
    const int64_t end = static_cast<int64_t>(start) + total;

    LoadObject(in);
    while (!m_StreamEnded && in.GetPosition() >= 0 && in.GetPosition() < end - kSectionChecksumBytes)
        LoadObject(in);

    // The checksum is read and not verified: data that has always loaded
    // must keep loading.
    uint32_t checksum = 0;
    if (!m_StreamEnded && !in.ReadUInt32(checksum))
        m_StreamEnded = true;
    if (!m_StreamEnded && in.GetPosition() != end) {
        if (end > std::numeric_limits<int32_t>::max() ||
            !in.SetPosition(static_cast<int>(end), IInputStream::SeekStart))
            m_StreamEnded = true;
    }
    return true;
}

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
    m_Objects.push_back(FileObject{object != nullptr, object});

    if (in.GetPosition() != m_RecordEnd) {
        if (m_RecordEnd > std::numeric_limits<int32_t>::max() ||
            !in.SetPosition(static_cast<int>(m_RecordEnd), IInputStream::SeekStart))
            m_StreamEnded = true;
    }
    return true;
}

// --- field groups -----------------------------------------------------------

void Loader::LoadObject3D(const boost::intrusive_ptr<::m3g::Object3D>& object, DataInputStream& in)
{
    object->SetUserID(static_cast<int32_t>(InternalU32(in)));

    const int32_t trackCount = static_cast<int32_t>(InternalU32(in));
    if (trackCount > 0 && InternalCheckCount(in, trackCount, 4, "animation tracks")) {
        for (int32_t i = 0; i < trackCount && !m_RecordBroken; ++i) {
            ::m3g::AnimationTrack* track = InternalReadReference<::m3g::AnimationTrack>(in);
            if (track)
                object->AddAnimationTrack(track);
        }
    }

    const int32_t parameterCount = static_cast<int32_t>(InternalU32(in));
    if (parameterCount > 0 && InternalCheckCount(in, parameterCount, 8, "user parameters")) {
        for (int32_t i = 0; i < parameterCount && !m_RecordBroken; ++i) {
            const uint32_t id = InternalU32(in);
            const uint32_t length = InternalU32(in);
            if (!InternalCheckCount(in, length, 1, "user parameter bytes"))
                break;
            MemoryBuffer value(static_cast<size_t>(length));
            if (!InternalBytes(in, value.GetData(), length))
                break;
            if (id == kParamName)
                object->SetName(StringFromUTF8(value.GetData(), static_cast<int32_t>(length)));
            else
                object->SetUserData(static_cast<int>(id), value);
        }
    }
}

void Loader::LoadTransformable(const boost::intrusive_ptr<::m3g::Transformable>& object, DataInputStream& in)
{
    LoadObject3D(object, in);
    if (InternalBool(in)) {
        float t[3], s[3], r[4];
        for (float& v : t)
            v = InternalFloat(in);
        for (float& v : s)
            v = InternalFloat(in);
        for (float& v : r)
            v = InternalFloat(in);
        object->SetTranslation(t[0], t[1], t[2]);
        object->SetScale(s[0], s[1], s[2]);
        object->SetOrientation(r[0], r[1], r[2], r[3]);
    }
    if (InternalBool(in)) {
        float m[kMatrixFloats];
        for (float& v : m)
            v = InternalFloat(in);
        ::m3g::Transform transform;
        transform.Set(m);
        object->SetTransform(&transform);
    }
}

void Loader::LoadNode(const boost::intrusive_ptr<::m3g::Node>& node, DataInputStream& in)
{
    LoadTransformable(node, in);
    const bool rendering = InternalBool(in);
    const bool picking = InternalBool(in);
    const uint8_t alpha = InternalU8(in);
    const uint32_t scope = InternalU32(in);
    const uint8_t hasAnimationGroup = InternalU8(in);
    // Version-1 files use this byte for the standard's alignment flag, whose
    // data the engine never had; it is read and nothing follows for it.
    if (hasAnimationGroup != 0 && m_Version == 2)
        LoadAnimationGroup(node, in);
    node->SetRenderingEnable(rendering);
    node->SetPickingEnable(picking);
    node->SetAlphaFactor(static_cast<float>(alpha) * kAlphaByteScale);
    node->SetScope(static_cast<int>(scope));
}

void Loader::LoadAnimationGroup(const boost::intrusive_ptr<::m3g::Node>& node, DataInputStream& in)
{
    const int16_t targetCount = InternalI16(in);
    if (!InternalCheckCount(in, targetCount, 12, "animation targets"))
        return;
    node->ReserveAnimationTargets(targetCount);
    {
        for (int i = 0; i < targetCount && !m_RecordBroken; ++i) {
            const int32_t property = InternalI32(in);
            ::m3g::Object3D* target = InternalReadReference<::m3g::Object3D>(in);
            ::m3g::KeyframeSequence* sequence = InternalReadReference<::m3g::KeyframeSequence>(in);
            if (!m_RecordBroken)
                node->AddAnimationTarget(target, property, sequence);
        }
    }

    boost::shared_ptr<::m3g::AnimationGroup::AnimationMap> animations =
        boost::make_shared<::m3g::AnimationGroup::AnimationMap>();
    node->SetAnimationMap(animations);
    const int16_t animationCount = InternalI16(in);
    for (int i = 0; i < animationCount && !m_RecordBroken; ++i) {
        const int16_t nameLength = InternalI16(in);
        if (!InternalCheckCount(in, nameLength, 1, "animation name"))
            break;
        std::string name(static_cast<size_t>(nameLength), '\0');
        if (!InternalBytes(in, &name[0], nameLength))
            break;
        const int32_t first = InternalI32(in);
        const int32_t second = InternalI32(in);
        const uint8_t flag = InternalU8(in);
        if (m_RecordBroken)
            break;
        (*animations)[Symbol(name.c_str())] = ::m3g::Animation(first, second, flag);
    }
}

void Loader::LoadGroup(const boost::intrusive_ptr<::m3g::Group>& group, DataInputStream& in)
{
    LoadNode(group, in);
    const uint32_t childCount = InternalU32(in);
    if (!InternalCheckCount(in, childCount, 4, "group children"))
        return;
    for (uint32_t i = 0; i < childCount && !m_RecordBroken; ++i) {
        ::m3g::Node* child = InternalReadReference<::m3g::Node>(in);
        if (child)
            group->AddChild(child);
    }
}

void Loader::LoadMesh(const boost::intrusive_ptr<::m3g::Mesh>& mesh, DataInputStream& in)
{
    LoadNode(mesh, in);
    mesh->SetVertexBuffer(InternalReadReference<::m3g::VertexBuffer>(in));
    const uint32_t submeshCount = InternalU32(in);
    if (!InternalCheckCount(in, submeshCount, 4, "submeshes"))
        return;
    mesh->SetSubmeshCount(static_cast<int>(submeshCount));
    for (uint32_t i = 0; i < submeshCount && !m_RecordBroken; ++i) {
        ::m3g::Submesh* submesh = InternalReadReference<::m3g::Submesh>(in);
        if (submesh)
            mesh->SetSubmesh(static_cast<int>(i), submesh);
    }
}

void Loader::LoadIndexBuffer(const boost::intrusive_ptr<::m3g::IndexBuffer>& buffer, DataInputStream& in)
{
    LoadObject3D(buffer, in);
    const uint8_t encoding = InternalU8(in);
    switch (encoding) {
    case 0:
        buffer->SetFirstIndex(static_cast<int>(InternalU32(in)));
        break;
    case 1:
        buffer->SetFirstIndex(InternalU8(in));
        break;
    case 2:
        buffer->SetFirstIndex(InternalU16(in));
        break;
    case 128: {
        const uint32_t count = InternalU32(in);
        if (!InternalCheckCount(in, count, 4, "32-bit indices"))
            break;
        midp::array<int> indices(static_cast<int32_t>(count));
        if (!InternalBytes(in, indices.data(), static_cast<int64_t>(count) * 4))
            break;
        FixByteOrder(indices.data(), count, 4);
        buffer->SetIndices(indices);
        break;
    }
    case 129: {
        const uint32_t count = InternalU32(in);
        if (!InternalCheckCount(in, count, 1, "8-bit indices"))
            break;
        midp::array<unsigned short> indices(static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count && !m_RecordBroken; ++i)
            indices[static_cast<int32_t>(i)] = InternalU8(in);
        if (!m_RecordBroken)
            buffer->SetIndices(indices);
        break;
    }
    case 130: {
        const uint32_t count = InternalU32(in);
        if (!InternalCheckCount(in, count, 2, "16-bit indices"))
            break;
        midp::array<unsigned short> indices(static_cast<int32_t>(count));
        if (!InternalBytes(in, indices.data(), static_cast<int64_t>(count) * 2))
            break;
        FixByteOrder(indices.data(), count, 2);
        buffer->SetIndices(indices);
        break;
    }
    default:
        break;
    }
}

// --- object readers ---------------------------------------------------------

boost::intrusive_ptr<::m3g::AnimationController> Loader::LoadAnimationController(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::AnimationController> controller(new ::m3g::AnimationController());
    LoadObject3D(controller, in);
    const float speed = InternalFloat(in);
    const float weight = InternalFloat(in);
    const int32_t start = InternalI32(in);
    const int32_t end = InternalI32(in);
    const float sequenceTime = InternalFloat(in);
    const int32_t worldTime = InternalI32(in);
    controller->SetActiveInterval(start, end);
    controller->SetPosition(sequenceTime, worldTime);
    controller->SetSpeed(speed, worldTime);
    controller->m_Weight = weight;
    return controller;
}

boost::intrusive_ptr<::m3g::AnimationTrack> Loader::LoadAnimationTrack(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::AnimationTrack> track(new ::m3g::AnimationTrack());
    LoadObject3D(track, in);
    ::m3g::KeyframeSequence* sequence = InternalReadReference<::m3g::KeyframeSequence>(in);
    ::m3g::AnimationController* controller = InternalReadReference<::m3g::AnimationController>(in);
    const int32_t property = InternalI32(in);
    track->SetKeyframeSequence(sequence);
    track->SetProperty(property);
    track->SetController(controller);
    return track;
}

boost::intrusive_ptr<::m3g::Appearance> Loader::LoadAppearance(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Appearance> appearance(new ::m3g::Appearance());
    LoadObject3D(appearance, in);
    const int8_t layer = InternalI8(in);
    ::m3g::CompositingMode* compositing = InternalReadReference<::m3g::CompositingMode>(in);
    ::m3g::Fog* fog = InternalReadReference<::m3g::Fog>(in);
    ::m3g::PolygonMode* polygon = InternalReadReference<::m3g::PolygonMode>(in);
    ::m3g::Material* material = InternalReadReference<::m3g::Material>(in);
    const uint32_t textureCount = InternalU32(in);
    if (InternalCheckCount(in, textureCount, 4, "appearance textures")) {
        for (uint32_t i = 0; i < textureCount && !m_RecordBroken; ++i) {
            ::m3g::Texture2D* texture = InternalReadReference<::m3g::Texture2D>(in);
            appearance->SetTexture(static_cast<int>(i), texture);
        }
    }

    const MemoryBuffer bias = appearance->GetUserData(kParamLODBias);
    if (bias.GetSize() == 4)
        appearance->SetLODBias(stream::LoadF32LE(bias.GetData()));
    const MemoryBuffer color = appearance->GetUserData(kParamColor);
    if (color.GetSize() == 16) {
        const uint8_t* c = color.GetData();
        appearance->SetColor(stream::LoadF32LE(c), stream::LoadF32LE(c + 4), stream::LoadF32LE(c + 8),
                             stream::LoadF32LE(c + 12));
    }
    appearance->SetLayer(layer);
    appearance->SetCompositingMode(compositing);
    appearance->SetFog(fog);
    appearance->SetPolygonMode(polygon);
    appearance->SetMaterial(material);
    return appearance;
}

boost::intrusive_ptr<::m3g::Camera> Loader::LoadCamera(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Camera> camera(new ::m3g::Camera());
    LoadNode(camera, in);
    const uint8_t projection = InternalU8(in);
    if (projection == kProjectionGeneric) {
        float m[kMatrixFloats];
        for (float& v : m)
            v = InternalFloat(in);
        ::m3g::Transform transform;
        transform.Set(m);
        camera->SetGeneric(&transform);
    } else {
        float p[4];
        for (float& v : p)
            v = InternalFloat(in);
        if (projection == kProjectionParallel)
            camera->SetParallel(p[0], p[1], p[2], p[3]);
        else
            camera->SetPerspective(p[0], p[1], p[2], p[3]);
    }
    return camera;
}

boost::intrusive_ptr<::m3g::CompositingMode> Loader::LoadCompositingMode(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::CompositingMode> mode(new ::m3g::CompositingMode());
    LoadObject3D(mode, in);
    const bool depthTest = InternalBool(in);
    const bool depthWrite = InternalBool(in);
    const bool colorWrite = InternalBool(in);
    const bool alphaWrite = InternalBool(in);
    const int32_t blending = InternalI32(in);
    const float threshold = InternalFloat(in);
    const float factor = InternalFloat(in);
    const float units = InternalFloat(in);
    mode->SetDepthTestEnable(depthTest);
    mode->SetDepthWriteEnable(depthWrite);
    mode->SetColorWriteEnable(colorWrite);
    mode->SetAlphaWriteEnable(alphaWrite);
    mode->SetBlending(blending);
    mode->SetAlphaThreshold(threshold);
    mode->SetDepthOffset(factor, units);
    return mode;
}

boost::intrusive_ptr<::m3g::PolygonMode> Loader::LoadPolygonMode(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::PolygonMode> mode(new ::m3g::PolygonMode());
    LoadObject3D(mode, in);
    const uint8_t culling = InternalU8(in);
    InternalU8(in);  // shading: the fixed pipeline always shades smoothly
    const uint8_t winding = InternalU8(in);
    const bool twoSided = InternalBool(in);
    const bool localCamera = InternalBool(in);
    const bool perspective = InternalBool(in);
    mode->SetCulling(culling);
    mode->SetWinding(winding);
    mode->SetTwoSidedLightingEnable(twoSided);
    mode->SetLocalCameraLightingEnable(localCamera);
    mode->SetPerspectiveCorrectionEnable(perspective);
    return mode;
}

boost::intrusive_ptr<::m3g::Image2D> Loader::LoadImage2D(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Image2D> image(new ::m3g::Image2D());
    LoadObject3D(image, in);

    boost::intrusive_ptr<::m3g::Image2D> external;
    const MemoryBuffer externalPath = image->GetUserData(kParamExternalTexture);
    if (m_ExternalTextures && externalPath.GetSize() > 0 && !m_RecordBroken) {
        String path = StringFromUTF8(externalPath.GetData(), static_cast<int32_t>(externalPath.GetSize()));
        if (path.empty() || path[0] != L'/')
            path = Path::Join(m_Folder, path);
        if (s_ExternalNesting >= kMaxExternalTextureNesting) {
            QX_LOG(warning) << "m3g::Loader: external texture " << path
                            << " is nested too deeply (files naming each other?); the embedded image is used\n";
        } else {
            NestingGuard guard;
            const ObjectCache::ObjectList objects = m_Cache.GetExternalTextureObjects(path);
            if (!objects.empty())
                external = dynamic_cast<::m3g::Image2D*>(objects[0].get());
        }
    }

    const uint8_t format = InternalU8(in);
    const bool isMutable = InternalBool(in);
    const int width = ToInt(InternalU32(in));
    const int height = ToInt(InternalU32(in));
    midp::array<signed char> palette;
    // Allocated with new[] because the image may take it over as level 0.
    std::unique_ptr<unsigned char[]> pixels;
    uint32_t pixelLength = 0;
    if (!isMutable) {
        const uint32_t paletteLength = InternalU32(in);
        if (!InternalCheckCount(in, paletteLength, 1, "palette bytes"))
            return nullptr;
        palette = midp::array<signed char>(static_cast<int32_t>(paletteLength));
        if (!InternalBytes(in, palette.data(), paletteLength))
            return nullptr;
        pixelLength = InternalU32(in);
        if (!InternalCheckCount(in, pixelLength, 1, "pixel bytes"))
            return nullptr;
        pixels.reset(new unsigned char[std::max<uint32_t>(pixelLength, 1)]);
        if (!InternalBytes(in, pixels.get(), pixelLength))
            return nullptr;
    }
    if (m_RecordBroken)
        return nullptr;
    if (external)
        return external;

    const bool compressed = image->IsCompressedFormat(format);
    const bool ownsLevel0 = !compressed;
    if (isMutable) {
        // No pixels back these sizes in the file, so they are capped.
        const int64_t bytes = ::m3g::Image2D::GetLevelDataSize(format, std::max(width, 0), std::max(height, 0));
        if (width > 0 && height > 0 && bytes > kMaxMutableImageBytes) {
            QX_LOG(warning) << "m3g::Loader: mutable image of " << width << " x " << height << " refused\n";
            return nullptr;
        }
        image->Set(format, width, height, ownsLevel0);
        return image;
    }
    if (!image->Set(format, width, height, ownsLevel0))
        return image;  // refused by the image itself: an empty image

    const bool hasPalette = palette.length() > 0;
    const int64_t required = RequiredPixelBytes(*image, hasPalette);
    if (static_cast<int64_t>(pixelLength) < required) {
        QX_LOG(warning) << "m3g::Loader: image of " << width << " x " << height << " has " << pixelLength
                        << " pixel bytes of " << required << " needed; dropped\n";
        return nullptr;
    }
    if (hasPalette) {
        // The palette commit expands the indices into its own levels and
        // keeps nothing of them, so they are released here.
        image->Commit(palette, reinterpret_cast<const signed char*>(pixels.get()));
        return image;
    }
    // The image takes over the pixels as its level 0 only for uncompressed
    // formats it knows; compressed levels are copied out and the block is
    // released here.
    const bool handOver = ownsLevel0 && ::m3g::Image2D::GetBitsPerPixel(format) != 0 && pixelLength > 0;
    if (image->Commit(pixels.get(), handOver) && handOver)
        pixels.release();
    return image;
}

boost::intrusive_ptr<::m3g::Texture2D> Loader::LoadTexture2D(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Texture2D> texture(new ::m3g::Texture2D());
    LoadTransformable(texture, in);
    ::m3g::Image2D* image = InternalReadReference<::m3g::Image2D>(in);
    const uint32_t red = InternalU8(in);
    const uint32_t green = InternalU8(in);
    const uint32_t blue = InternalU8(in);
    const uint8_t blending = InternalU8(in);
    const uint8_t wrapS = InternalU8(in);
    const uint8_t wrapT = InternalU8(in);
    const uint8_t levelFilter = InternalU8(in);
    const uint8_t imageFilter = InternalU8(in);
    texture->SetImage(image);
    texture->SetBlendColor(static_cast<int>((red << 16) | (green << 8) | blue));
    texture->SetBlending(blending);
    texture->SetWrapping(wrapS, wrapT);
    texture->SetFiltering(levelFilter, imageFilter);
    return texture;
}

boost::intrusive_ptr<::m3g::IndexBuffer> Loader::LoadTriangleStripArray(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::TriangleStripArray> strips(new ::m3g::TriangleStripArray());
    LoadIndexBuffer(strips, in);
    const uint32_t stripCount = InternalU32(in);
    if (!InternalCheckCount(in, stripCount, 4, "strip lengths"))
        return nullptr;
    midp::array<int> lengths(static_cast<int32_t>(stripCount));
    if (!InternalBytes(in, lengths.data(), static_cast<int64_t>(stripCount) * 4))
        return nullptr;
    FixByteOrder(lengths.data(), stripCount, 4);
    if (m_RecordBroken)
        return nullptr;

    // The strips are kept as 16-bit lengths. Explicit strips are checked
    // against their indices by the array itself; implicit ones only count
    // up, so their total is bounded here before a list is built for them.
    // (The array takes only a first index of -1 as explicit.)
    if (strips->GetFirstIndex() != -1) {
        int64_t total = 0;
        for (int32_t i = 0; i < lengths.length(); ++i)
            total += static_cast<uint16_t>(lengths[i]);
        if (std::max(strips->GetFirstIndex(), 0) + total > kMaxImplicitStripIndices) {
            QX_LOG(warning) << "m3g::Loader: implicit strips of " << total << " vertices from "
                            << strips->GetFirstIndex() << " refused\n";
            return nullptr;
        }
    }
    strips->SetStripLengths(lengths);
    boost::intrusive_ptr<::m3g::IndexBuffer> list(strips->CommitDuplicate());
    if (!list)
        QX_LOG(warning) << "m3g::Loader: triangle strips could not be made into a list; dropped\n";
    return list;
}

boost::intrusive_ptr<::m3g::KeyframeSequence> Loader::LoadKeyframeSequence(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::KeyframeSequence> sequence(new ::m3g::KeyframeSequence());
    LoadObject3D(sequence, in);
    const uint8_t interpolation = InternalU8(in);
    const uint8_t repeatMode = InternalU8(in);
    const uint8_t encoding = InternalU8(in);
    const int32_t duration = InternalI32(in);
    const int32_t validFirst = InternalI32(in);
    const int32_t validLast = InternalI32(in);
    const int32_t componentCount = InternalI32(in);
    const int32_t keyframeCount = InternalI32(in);
    if (m_RecordBroken)
        return nullptr;

    sequence->SetInterpolation(interpolation);
    sequence->SetRepeatMode(repeatMode);
    sequence->SetDuration(duration);
    sequence->SetShortStorage(encoding == 2);

    // The storage is sized before any keyframe is read: the counts must be
    // backed by the bytes that are left.
    if (keyframeCount >= 0 && componentCount >= 0) {
        const int64_t components = componentCount;
        const int64_t perKeyframe = encoding == 0 ? 4 + 4 * components : encoding == 2 ? 4 + 2 * components
                                                                                       : 4 + components;
        const int64_t header = encoding == 2 ? 8 * components : 0;
        if (!InternalCheckCount(in, header, 1, "keyframe scale and bias") ||
            !InternalCheckCount(in, keyframeCount, perKeyframe, "keyframes"))
            return nullptr;
    }
    if (!sequence->SetKeyframeSize(keyframeCount, componentCount))
        return sequence;
    sequence->SetValidRange(validFirst, validLast);

    if (encoding == 0) {
        // Sized only when keyframes back it: an empty sequence may claim any
        // component count.
        orvostl::vector<float> values(static_cast<size_t>(keyframeCount > 0 ? std::max(componentCount, 1) : 1));
        for (int32_t i = 0; i < keyframeCount && !m_RecordBroken; ++i) {
            const int32_t time = InternalI32(in);
            if (!InternalBytes(in, values.data(), static_cast<int64_t>(componentCount) * 4))
                break;
            FixByteOrder(values.data(), componentCount, 4);
            sequence->SetKeyframe(i, time, values.data());
        }
    } else if (encoding == 2) {
        orvostl::vector<float> bias(static_cast<size_t>(std::max(componentCount, 1)));
        orvostl::vector<float> scale(static_cast<size_t>(std::max(componentCount, 1)));
        for (int32_t c = 0; c < componentCount; ++c)
            bias[static_cast<size_t>(c)] = InternalFloat(in);
        for (int32_t c = 0; c < componentCount; ++c)
            scale[static_cast<size_t>(c)] = InternalFloat(in) * kKeyframeShortScale;
        sequence->SetScaleAndBias(scale.data(), bias.data());
        midp::array<unsigned short> values(componentCount);
        for (int32_t i = 0; i < keyframeCount && !m_RecordBroken; ++i) {
            const int32_t time = InternalI32(in);
            if (!InternalBytes(in, values.data(), static_cast<int64_t>(componentCount) * 2))
                break;
            FixByteOrder(values.data(), componentCount, 2);
            sequence->SetScaleBiasedKeyframe(i, time, values);
        }
    }
    return sequence;
}

boost::intrusive_ptr<::m3g::VertexArray> Loader::LoadVertexArray(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::VertexArray> array(new ::m3g::VertexArray());
    LoadObject3D(array, in);
    const uint8_t componentSize = InternalU8(in);
    const uint8_t componentCount = InternalU8(in);
    const uint8_t encoding = InternalU8(in);
    const uint16_t vertexCount = InternalU16(in);
    if (m_RecordBroken)
        return nullptr;

    const int elementBytes = ::m3g::VertexArray::GetComponentSize(componentSize);
    const int64_t valueCount = static_cast<int64_t>(vertexCount) * componentCount;
    // The storage is made by SetFormat before the values are read, so the
    // values must be there (any encoding stores at least this much).
    if (elementBytes > 0 && !InternalCheckCount(in, valueCount, elementBytes, "vertex values"))
        return nullptr;
    if (!array->SetFormat(vertexCount, componentCount, componentSize))
        return array;
    if (encoding != 0 || elementBytes == 0 || valueCount == 0)
        return array;

    // The array's own storage is one packed block (offset 0, stride of one
    // vertex), so the values are read straight into it in one piece.
    void* values = array->GetData();
    if (!InternalBytes(in, values, valueCount * elementBytes))
        return nullptr;
    FixByteOrder(values, valueCount, elementBytes);
    return array;
}

boost::intrusive_ptr<::m3g::VertexBuffer> Loader::LoadVertexBuffer(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::VertexBuffer> buffer(new ::m3g::VertexBuffer());
    LoadObject3D(buffer, in);
    const uint32_t red = InternalU8(in);
    const uint32_t green = InternalU8(in);
    const uint32_t blue = InternalU8(in);
    const uint32_t alpha = InternalU8(in);
    buffer->SetDefaultColor(static_cast<int>((alpha << 24) | (red << 16) | (green << 8) | blue));

    ::m3g::VertexArray* positions = InternalReadReference<::m3g::VertexArray>(in);
    float bias[3];
    for (float& v : bias)
        v = InternalFloat(in);
    const float scale = InternalFloat(in);
    buffer->SetPositions(positions, scale, bias);
    buffer->SetNormals(InternalReadReference<::m3g::VertexArray>(in));
    buffer->SetColors(InternalReadReference<::m3g::VertexArray>(in));

    const uint32_t setCount = InternalU32(in);
    if (!InternalCheckCount(in, setCount, 20, "texture coordinate sets"))
        return buffer;
    for (uint32_t i = 0; i < setCount && !m_RecordBroken; ++i) {
        ::m3g::VertexArray* coords = InternalReadReference<::m3g::VertexArray>(in);
        float setBias[3];
        for (float& v : setBias)
            v = InternalFloat(in);
        const float setScale = InternalFloat(in);
        // Only two texture units exist; further sets are read and dropped.
        if (i < static_cast<uint32_t>(::m3g::VertexBuffer::kTextureUnits))
            buffer->SetTexCoords(static_cast<int>(i), coords, setScale, setBias);
    }
    return buffer;
}

boost::intrusive_ptr<::m3g::World> Loader::LoadWorld(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::World> world(new ::m3g::World());
    LoadGroup(world, in);
    world->SetActiveCamera(InternalReadReference<::m3g::Camera>(in));
    world->SetBackground(InternalReadReference<::m3g::Background>(in));
    return world;
}

boost::intrusive_ptr<::m3g::SkinnedMesh> Loader::LoadSkinnedMesh(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::SkinnedMesh> mesh(new ::m3g::SkinnedMesh());
    LoadMesh(mesh, in);
    mesh->SetSkeleton(InternalReadReference<::m3g::Group>(in));
    ::m3g::VertexArray* boneIndices = InternalReadReference<::m3g::VertexArray>(in);
    ::m3g::VertexArray* boneWeights = InternalReadReference<::m3g::VertexArray>(in);
    const uint32_t paletteSize = InternalU32(in);
    if (!InternalCheckCount(in, paletteSize, 4, "bone palette entries"))
        return mesh;
    const bool sized = mesh->SetBonePaletteSize(ToInt(paletteSize));
    for (uint32_t i = 0; i < paletteSize && !m_RecordBroken; ++i) {
        ::m3g::Node* bone = InternalReadReference<::m3g::Node>(in);
        if (sized)
            mesh->SetBonePaletteEntry(static_cast<int>(i), bone);
    }
    if (::m3g::VertexBuffer* vertices = mesh->GetVertexBuffer())
        vertices->SetBoneInfluences(boneIndices, boneWeights);
    return mesh;
}

boost::intrusive_ptr<::m3g::Submesh> Loader::LoadSubmesh(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Submesh> submesh(new ::m3g::Submesh());
    LoadObject3D(submesh, in);
    submesh->SetIndexBuffer(InternalReadReference<::m3g::IndexBuffer>(in));
    submesh->SetAppearance(InternalReadReference<::m3g::AppearanceBase>(in));
    return submesh;
}

// --- reading helpers --------------------------------------------------------

template <class T>
T* Loader::InternalResolve(uint32_t index)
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

uint8_t Loader::InternalU8(DataInputStream& in)
{
    uint8_t value = 0;
    if (m_RecordBroken || !in.ReadUInt8(value)) {
        m_RecordBroken = true;
        return 0;
    }
    return value;
}

int8_t Loader::InternalI8(DataInputStream& in)
{
    int8_t value = 0;
    if (m_RecordBroken || !in.ReadInt8(value)) {
        m_RecordBroken = true;
        return 0;
    }
    return value;
}

uint16_t Loader::InternalU16(DataInputStream& in)
{
    uint16_t value = 0;
    if (m_RecordBroken || !in.ReadUInt16(value)) {
        m_RecordBroken = true;
        return 0;
    }
    return value;
}

int16_t Loader::InternalI16(DataInputStream& in)
{
    int16_t value = 0;
    if (m_RecordBroken || !in.ReadInt16(value)) {
        m_RecordBroken = true;
        return 0;
    }
    return value;
}

uint32_t Loader::InternalU32(DataInputStream& in)
{
    uint32_t value = 0;
    if (m_RecordBroken || !in.ReadUInt32(value)) {
        m_RecordBroken = true;
        return 0;
    }
    return value;
}

int32_t Loader::InternalI32(DataInputStream& in)
{
    int32_t value = 0;
    if (m_RecordBroken || !in.ReadInt32(value)) {
        m_RecordBroken = true;
        return 0;
    }
    return value;
}

float Loader::InternalFloat(DataInputStream& in)
{
    float value = 0.0f;
    if (m_RecordBroken || !in.ReadFloat(value)) {
        m_RecordBroken = true;
        return 0.0f;
    }
    return value;
}

bool Loader::InternalBytes(DataInputStream& in, void* out, int64_t count)
{
    if (m_RecordBroken)
        return false;
    if (count <= 0)
        return true;
    if (count > std::numeric_limits<int32_t>::max() || !out ||
        !ReadExact(in.GetStream(), out, static_cast<int>(count))) {
        m_RecordBroken = true;
        return false;
    }
    return true;
}

int64_t Loader::InternalRemaining(DataInputStream& in) const
{
    const int position = in.GetPosition();
    const int size = in.GetSize();
    if (position < 0)
        return 0;
    if (size >= 0)
        return std::max<int64_t>(0, static_cast<int64_t>(size) - position);
    return std::max<int64_t>(0, m_RecordEnd - position);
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

}  // namespace m3g
}  // namespace qx
