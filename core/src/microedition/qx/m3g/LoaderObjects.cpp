// The readers of the scene graph, animation, appearance and geometry
// records.

#include "microedition/qx/m3g/Loader.h"

#include <algorithm>
#include <string>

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
#include "qx/MemoryBuffer.h"
#include "qx/StreamUtils.h"
#include "qx/Symbol.h"

namespace qx {
namespace m3g {

namespace {

// The alpha factor byte scales to [0, 1] by this single-precision 1/255.
constexpr float kAlphaByteScale = 0.003921569f;
// 16-bit keyframe values are scaled by 1/65535 in single precision.
constexpr float kKeyframeShortScale = 1.5259022e-05f;
// A keyframe holds one to four values.
constexpr int32_t kMaxKeyframeComponents = 4;
// LoadCamera tests the projection byte against these two values and takes every other value as
// perspective, so no third constant is needed.
constexpr uint8_t kProjectionGeneric = 48;
constexpr uint8_t kProjectionParallel = 49;
// An implicit strip array counts up from its first index over 16-bit
// vertex indices; strips beyond that range cannot name real vertices.
constexpr int64_t kMaxImplicitStripIndices = 65536;
// A matrix record is sixteen 32-bit floats, 64 bytes, read in file order and handed as one block
// to Transform::Set by LoadTransformable and LoadCamera.
constexpr int kMatrixFloats = 16;

}  // namespace

// --- field groups -----------------------------------------------------------

void Loader::LoadObject3D(const boost::intrusive_ptr<::m3g::Object3D>& object, DataInputStream& in)
{
    // These fields open every object record read here, directly or through LoadTransformable,
    // LoadNode, LoadGroup, LoadMesh or LoadIndexBuffer. They have to be consumed first, because
    // each reader goes on from where the stream is left.
    object->SetUserID(static_cast<int32_t>(InternalU32(in)));

    // The count is held signed, so a value with the top bit set becomes negative and is skipped in
    // the same way as zero.
    const int32_t trackCount = static_cast<int32_t>(InternalU32(in));
    // A reference takes 4 bytes in the file, so 10 tracks need at least 40 more bytes before the
    // loop is entered.
    if (trackCount > 0 && InternalCheckCount(in, trackCount, 4, "animation tracks")) {
        // The read helpers return a value and not a status, so a failed read shows only in
        // m_RecordBroken. Testing it on each pass stops a large count from looping on after the
        // data has run out.
        for (int32_t i = 0; i < trackCount && !m_RecordBroken; ++i) {
            ::m3g::AnimationTrack* track = InternalReadReference<::m3g::AnimationTrack>(in);
            // A reference that yields no track is skipped, so the object may end up with fewer
            // tracks than the record counts.
            if (track)
                object->AddAnimationTrack(track);
        }
    }

    const int32_t parameterCount = static_cast<int32_t>(InternalU32(in));
    // The smallest parameter is an id and a length with no value bytes, 4 + 4 = 8, which is the
    // least that each entry must have left in the stream.
    if (parameterCount > 0 && InternalCheckCount(in, parameterCount, 8, "user parameters")) {
        for (int32_t i = 0; i < parameterCount && !m_RecordBroken; ++i) {
            const uint32_t id = InternalU32(in);
            const uint32_t length = InternalU32(in);
            // The length comes straight from the file, so it is checked against the stream before
            // a buffer of that size is allocated.
            if (!InternalCheckCount(in, length, 1, "user parameter bytes"))
                break;
            MemoryBuffer value(static_cast<size_t>(length));
            if (!InternalBytes(in, value.GetData(), length))
                break;
            // The name parameter becomes the object's name and is not kept as user data. All other
            // ids are stored as raw bytes, which LoadImage2D and LoadAppearance look up later by
            // id, so those lookups work only after this function has run.
            if (id == kParamName)
                object->SetName(StringFromUTF8(value.GetData(), static_cast<int32_t>(length)));
            else
                object->SetUserData(static_cast<int>(id), value);
        }
    }
}

// The record holds two optional parts, each behind its own flag: separate components, then a full
// matrix. Either, both or neither may be present, and an absent part takes no bytes and leaves the
// object as it was constructed.
void Loader::LoadTransformable(const boost::intrusive_ptr<::m3g::Transformable>& object, DataInputStream& in)
{
    LoadObject3D(object, in);
    if (InternalBool(in)) {
        // The ten floats lie in the order translation, scale, orientation. They are read into
        // arrays first because C++ does not fix the order in which call arguments are evaluated,
        // so reads placed inside the setter calls could swap components.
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
    // All fixed fields are read into locals in file order, and the setters run only after the
    // optional animation group has been consumed.
    const bool rendering = InternalBool(in);
    const bool picking = InternalBool(in);
    const uint8_t alpha = InternalU8(in);
    const uint32_t scope = InternalU32(in);
    // In version 2 a non-zero byte means that a block of variable length follows. It must be read
    // in full here, since LoadGroup, LoadMesh and LoadCamera expect the stream to stand at their
    // own fields when LoadNode returns.
    const uint8_t hasAnimationGroup = InternalU8(in);
    // Version-1 files use this byte for the standard's alignment flag, whose
    // data the engine never had; it is read and nothing follows for it.
    if (hasAnimationGroup != 0 && m_Version == 2)
        LoadAnimationGroup(node, in);
    node->SetRenderingEnable(rendering);
    node->SetPickingEnable(picking);
    // A byte of 0 gives 0, 128 gives about 0.502 and 255 gives 1 to within rounding.
    node->SetAlphaFactor(static_cast<float>(alpha) * kAlphaByteScale);
    node->SetScope(static_cast<int>(scope));
}

void Loader::LoadAnimationGroup(const boost::intrusive_ptr<::m3g::Node>& node, DataInputStream& in)
{
    const int16_t targetCount = InternalI16(in);
    // A target is a 4-byte property and two 4-byte references, hence 12 bytes each; 5 targets need
    // 60 bytes.
    if (!InternalCheckCount(in, targetCount, 12, "animation targets"))
        return;
    // The reservation comes after the count check, so the memory asked for stays in proportion to
    // the bytes left in the file.
    node->ReserveAnimationTargets(targetCount);
    {
        for (int i = 0; i < targetCount && !m_RecordBroken; ++i) {
            const int32_t property = InternalI32(in);
            ::m3g::Object3D* target = InternalReadReference<::m3g::Object3D>(in);
            ::m3g::KeyframeSequence* sequence = InternalReadReference<::m3g::KeyframeSequence>(in);
            // The flag is tested again inside the pass because any of the three reads above may
            // have failed, and a target read only in part must not reach the node. Null references
            // are passed on as they are.
            if (!m_RecordBroken)
                node->AddAnimationTarget(target, property, sequence);
        }
    }

    // The map is given to the node while still empty and filled through the shared pointer. If the
    // record breaks midway, the node keeps the animations read up to then.
    boost::shared_ptr<::m3g::AnimationGroup::AnimationMap> animations =
        boost::make_shared<::m3g::AnimationGroup::AnimationMap>();
    node->SetAnimationMap(animations);
    // A negative count makes the loop below run zero times, leaving the map empty.
    const int16_t animationCount = InternalI16(in);
    for (int i = 0; i < animationCount && !m_RecordBroken; ++i) {
        const int16_t nameLength = InternalI16(in);
        if (!InternalCheckCount(in, nameLength, 1, "animation name"))
            break;
        // The string is sized before the read so that the bytes can go straight into it. The key
        // is then made from its C string, so a name with a zero byte inside ends at that byte.
        std::string name(static_cast<size_t>(nameLength), '\0');
        if (!InternalBytes(in, &name[0], nameLength))
            break;
        const int32_t first = InternalI32(in);
        const int32_t second = InternalI32(in);
        const uint8_t flag = InternalU8(in);
        // The entry is stored only once its three numbers have been read. Storing goes through
        // operator[], so a repeated name replaces the earlier animation.
        if (m_RecordBroken)
            break;
        (*animations)[Symbol(name.c_str())] = ::m3g::Animation(first, second, flag);
    }
}

void Loader::LoadGroup(const boost::intrusive_ptr<::m3g::Group>& group, DataInputStream& in)
{
    LoadNode(group, in);
    // LoadWorld also comes through here and reads its own references afterwards, so the children
    // must be consumed exactly as counted.
    const uint32_t childCount = InternalU32(in);
    if (!InternalCheckCount(in, childCount, 4, "group children"))
        return;
    for (uint32_t i = 0; i < childCount && !m_RecordBroken; ++i) {
        ::m3g::Node* child = InternalReadReference<::m3g::Node>(in);
        // A reference that yields no node is left out, and the later children close up behind it.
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
    // The slots are made before any is filled, because SetSubmesh addresses them by index. The
    // count has been checked by now, at 4 bytes for each reference.
    mesh->SetSubmeshCount(static_cast<int>(submeshCount));
    for (uint32_t i = 0; i < submeshCount && !m_RecordBroken; ++i) {
        ::m3g::Submesh* submesh = InternalReadReference<::m3g::Submesh>(in);
        // A missing submesh leaves its slot untouched while the index still moves on, so later
        // submeshes keep the positions they have in the file.
        if (submesh)
            mesh->SetSubmesh(static_cast<int>(i), submesh);
    }
}

void Loader::LoadIndexBuffer(const boost::intrusive_ptr<::m3g::IndexBuffer>& buffer, DataInputStream& in,
                             std::vector<unsigned short>* scratch)
{
    LoadObject3D(buffer, in);
    // Encodings 0, 1 and 2 hold only a first index, as 32, 8 or 16 bits, from which the indices
    // count up. Encodings 128, 129 and 130 hold a count and an explicit list in the same three
    // widths.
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
        midp::array<int> indices;
        if (InternalReadArray(in, count, "32-bit indices", indices))
            buffer->SetIndices(indices);
        break;
    }
    case 129: {
        const uint32_t count = InternalU32(in);
        // Each index is one byte in the file but is widened to 16 bits in memory: 300 indices take
        // 300 bytes here and 600 in the array.
        if (!InternalCheckCount(in, count, 1, "8-bit indices"))
            break;
        midp::array<unsigned short> indices(static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count && !m_RecordBroken; ++i)
            indices[static_cast<int32_t>(i)] = InternalU8(in);
        // The array reaches the buffer only when complete, since a broken read would leave its
        // tail without values from the file.
        if (!m_RecordBroken)
            buffer->SetIndices(indices);
        break;
    }
    case 130: {
        const uint32_t count = InternalU32(in);
        // Only strips are read here, and they become a list that finds its
        // own range as it is written: a range of the strips' indices would
        // be a pass over them that nothing uses.
        if (!scratch) {
            // With no block lent by the caller, the indices get an array of their own, which can
            // outlive this call.
            midp::array<unsigned short> indices;
            if (InternalReadArray(in, count, "16-bit indices", indices))
                buffer->SetIndices(indices, ::m3g::IndexBuffer::IndexRanges());
            break;
        }
        // Indices that live only until they are made into a list are read
        // into the caller's block, which stays in the cache from one record
        // to the next, instead of into a new array each time.
        if (!InternalCheckCount(in, count, 2, "16-bit indices"))
            break;
        // The block only grows. After a record of 300 indices, one of 120 uses the first 120
        // entries and leaves the size at 300, so the code below must go by count and never by the
        // size of the block.
        if (scratch->size() < count)
            scratch->resize(count);
        if (InternalValues(in, scratch->data(), count, 2)) {
            // This array borrows the caller's block instead of owning a copy. The buffer must
            // therefore be finished with before the block is filled again or resized.
            midp::array<unsigned short> indices(scratch->data(), static_cast<int32_t>(count));
            buffer->SetIndices(indices, ::m3g::IndexBuffer::IndexRanges());
        }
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
    // The setters wait until everything is read because both SetPosition and SetSpeed need the
    // world time, which comes last in the record.
    controller->SetActiveInterval(start, end);
    controller->SetPosition(sequenceTime, worldTime);
    // In M3G a speed change keeps the sequence position that holds at the given world time.
    // Passing the same world time as SetPosition, and calling it second, leaves the position just
    // set in place.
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
    // The layer is a signed byte, so 0xFF in the file means layer -1.
    const int8_t layer = InternalI8(in);
    ::m3g::CompositingMode* compositing = InternalReadReference<::m3g::CompositingMode>(in);
    ::m3g::Fog* fog = InternalReadReference<::m3g::Fog>(in);
    ::m3g::PolygonMode* polygon = InternalReadReference<::m3g::PolygonMode>(in);
    ::m3g::Material* material = InternalReadReference<::m3g::Material>(in);
    const uint32_t textureCount = InternalU32(in);
    if (InternalCheckCount(in, textureCount, 4, "appearance textures")) {
        for (uint32_t i = 0; i < textureCount && !m_RecordBroken; ++i) {
            ::m3g::Texture2D* texture = InternalReadReference<::m3g::Texture2D>(in);
            // A null texture is passed on too, so that the index of each texture stays equal to
            // its position in the record.
            appearance->SetTexture(static_cast<int>(i), texture);
        }
    }

    // The LOD bias and the color are not fields of this record; they come from the user parameters
    // that LoadObject3D has stored. Each is used only at its exact size, 4 bytes for one float and
    // 16 for four, and is otherwise left at what the appearance already has.
    const MemoryBuffer bias = appearance->GetUserData(kParamLODBias);
    if (bias.GetSize() == 4)
        appearance->SetLODBias(stream::LoadF32LE(bias.GetData()));
    const MemoryBuffer color = appearance->GetUserData(kParamColor);
    if (color.GetSize() == 16) {
        // The four little-endian floats lie at byte offsets 0, 4, 8 and 12 and are passed on in
        // that order.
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
    // This byte decides how much follows: 16 floats (64 bytes) for a generic matrix, or 4 floats
    // (16 bytes) for parallel and perspective alike.
    const uint8_t projection = InternalU8(in);
    if (projection == kProjectionGeneric) {
        float m[kMatrixFloats];
        for (float& v : m)
            v = InternalFloat(in);
        ::m3g::Transform transform;
        transform.Set(m);
        camera->SetGeneric(&transform);
    } else {
        // Both remaining projections have the same layout, so the four values are read once and
        // only the setter differs.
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
    // The fields are read one statement at a time to keep file order, and the depth offset's two
    // floats are passed on together at the end.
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
    // The byte still has to be consumed, or the winding and the three flags after it would each be
    // read one byte early.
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

boost::intrusive_ptr<::m3g::IndexBuffer> Loader::LoadTriangleStripArray(DataInputStream& in)
{
    // The strips are this function's alone and die with it, before the
    // block their indices borrow is used again.
    boost::intrusive_ptr<::m3g::TriangleStripArray> strips(new ::m3g::TriangleStripArray());
    // The member block is lent for the indices, so a file with many strip records reuses one
    // allocation.
    LoadIndexBuffer(strips, in, &m_StripIndices);
    const uint32_t stripCount = InternalU32(in);
    midp::array<int> lengths;
    if (!InternalReadArray(in, stripCount, "strip lengths", lengths))
        return nullptr;

    // The strips are kept as 16-bit lengths. Explicit strips are checked
    // against their indices by the array itself; implicit ones only count
    // up, so their total is bounded here before a list is built for them.
    // (The array takes only a first index of -1 as explicit.)
    if (strips->GetFirstIndex() != -1) {
        // Each length is cut to 16 bits in the same way as it will be stored, so the sum matches
        // what the array will see: a length of 65540 counts as 4. The 64-bit total cannot overflow
        // from adding such values.
        int64_t total = 0;
        for (int32_t i = 0; i < lengths.length(); ++i)
            total += static_cast<uint16_t>(lengths[i]);
        // The last index is first + total - 1 and must fit in 16 bits. From a first index of
        // 65000, 536 vertices end at 65535 and pass, while 537 are refused. A negative first index
        // counts as 0 here.
        if (std::max(strips->GetFirstIndex(), 0) + total > kMaxImplicitStripIndices) {
            QX_LOG(warning) << "m3g::Loader: implicit strips of " << total << " vertices from "
                            << strips->GetFirstIndex() << " refused\n";
            return nullptr;
        }
    }
    // The lengths must be set before CommitDuplicate, which builds the list from them and the
    // indices. The result is a separate object, so the strips can be released on return.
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
    // Nothing is sized or allowed to loop until all the header fields are known to have been read.
    if (m_RecordBroken)
        return nullptr;
    // The component count is bounded on its own: with no keyframes no byte
    // backs it, and a track over the sequence sizes its sample by it. A
    // sequence of none holds and samples nothing.
    if (componentCount < 0 || componentCount > kMaxKeyframeComponents) {
        QX_LOG(warning) << "m3g::Loader: a keyframe sequence of " << componentCount << " components at "
                        << in.GetPosition() << " is refused\n";
        // The bytes themselves were read without trouble, so the flag has to be set here by hand
        // for the record to count as broken.
        m_RecordBroken = true;
        return nullptr;
    }

    sequence->SetInterpolation(interpolation);
    sequence->SetRepeatMode(repeatMode);
    sequence->SetDuration(duration);
    // The kind of storage is chosen before SetKeyframeSize, because that call lays the storage
    // out.
    sequence->SetShortStorage(encoding == 2);

    // The storage is sized before any keyframe is read: the counts must be
    // backed by the bytes that are left.
    if (keyframeCount >= 0 && componentCount >= 0) {
        const int64_t components = componentCount;
        // Each keyframe has a 4-byte time and then its components at 4, 2 or 1 bytes each. With 3
        // components that is 16 bytes for encoding 0, 10 for encoding 2 and 7 for the rest.
        const int64_t perKeyframe = encoding == 0 ? 4 + 4 * components : encoding == 2 ? 4 + 2 * components
                                                                                       : 4 + components;
        // Encoding 2 puts a float bias and a float scale for each component before the keyframes,
        // so 3 components add 24 bytes.
        const int64_t header = encoding == 2 ? 8 * components : 0;
        if (!InternalCheckCount(in, header, 1, "keyframe scale and bias") ||
            !InternalCheckCount(in, keyframeCount, perKeyframe, "keyframes"))
            return nullptr;
    }
    if (!sequence->SetKeyframeSize(keyframeCount, componentCount))
        return sequence;
    sequence->SetValidRange(validFirst, validLast);

    if (encoding == 0) {
        // One buffer serves all keyframes in turn. It has at least one element even when there are
        // no components, so values.data() points at real storage.
        orvostl::vector<float> values(static_cast<size_t>(keyframeCount > 0 ? std::max(componentCount, 1) : 1));
        for (int32_t i = 0; i < keyframeCount && !m_RecordBroken; ++i) {
            const int32_t time = InternalI32(in);
            if (!InternalValues(in, values.data(), componentCount, 4))
                break;
            sequence->SetKeyframe(i, time, values.data());
        }
    } else if (encoding == 2) {
        // The file gives all biases first and then all scales, the reverse of the argument order
        // of SetScaleAndBias below.
        orvostl::vector<float> bias(static_cast<size_t>(std::max(componentCount, 1)));
        orvostl::vector<float> scale(static_cast<size_t>(std::max(componentCount, 1)));
        for (int32_t c = 0; c < componentCount; ++c)
            bias[static_cast<size_t>(c)] = InternalFloat(in);
        // The division by 65535 is folded into the scale once, so the keyframes can stay raw
        // 16-bit values. With a file scale of 2, the full value 65535 spans 2.0 above the bias.
        for (int32_t c = 0; c < componentCount; ++c)
            scale[static_cast<size_t>(c)] = InternalFloat(in) * kKeyframeShortScale;
        // Scale and bias go in before any keyframe, since the keyframes passed below are raw
        // numbers that mean nothing without them.
        sequence->SetScaleAndBias(scale.data(), bias.data());
        midp::array<unsigned short> values(componentCount);
        for (int32_t i = 0; i < keyframeCount && !m_RecordBroken; ++i) {
            const int32_t time = InternalI32(in);
            if (!InternalValues(in, values.data(), componentCount, 2))
                break;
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

    // A result of zero or less means that the size code has no known width. The byte check is then
    // skipped, and the format call below is left to judge the code.
    const int elementBytes = ::m3g::VertexArray::GetComponentSize(componentSize);
    // The count is of single values and not of vertices: 100 vertices of 3 components make 300
    // values, or 600 bytes at 2 bytes each.
    const int64_t valueCount = static_cast<int64_t>(vertexCount) * componentCount;
    // The storage is made by SetFormat before the values are read, so the
    // values must be there (any encoding stores at least this much).
    if (elementBytes > 0 && !InternalCheckCount(in, valueCount, elementBytes, "vertex values"))
        return nullptr;
    // Values read from the file fill the whole block, so it is not zeroed
    // first; a read that fails drops the array.
    const bool filled = encoding == 0 && elementBytes > 0 && valueCount > 0;
    if (!(filled ? array->SetFormatForOverwrite(vertexCount, componentCount, componentSize)
                 : array->SetFormat(vertexCount, componentCount, componentSize)))
        return array;
    if (!filled)
        return array;

    // The array's own storage is one packed block (offset 0, stride of one
    // vertex), so the values are read straight into it in one piece.
    void* values = array->GetData();
    if (!InternalNewValues(in, values, valueCount, elementBytes))
        return nullptr;
    return array;
}

boost::intrusive_ptr<::m3g::VertexBuffer> Loader::LoadVertexBuffer(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::VertexBuffer> buffer(new ::m3g::VertexBuffer());
    LoadObject3D(buffer, in);
    // The channels are held unsigned so that shifting alpha by 24 cannot overflow a signed int.
    // The file order is red, green, blue, alpha, but the packed color has alpha on top: 255, 128,
    // 0, 255 becomes 0xFFFF8000.
    const uint32_t red = InternalU8(in);
    const uint32_t green = InternalU8(in);
    const uint32_t blue = InternalU8(in);
    const uint32_t alpha = InternalU8(in);
    buffer->SetDefaultColor(static_cast<int>((alpha << 24) | (red << 16) | (green << 8) | blue));

    ::m3g::VertexArray* positions = InternalReadReference<::m3g::VertexArray>(in);
    // The bias comes before the scale in the file, although SetPositions takes the scale first.
    // Each texture coordinate set below has the same layout.
    float bias[3];
    for (float& v : bias)
        v = InternalFloat(in);
    const float scale = InternalFloat(in);
    buffer->SetPositions(positions, scale, bias);
    buffer->SetNormals(InternalReadReference<::m3g::VertexArray>(in));
    buffer->SetColors(InternalReadReference<::m3g::VertexArray>(in));

    const uint32_t setCount = InternalU32(in);
    // A set is a 4-byte reference, three bias floats and one scale float, 4 + 12 + 4 = 20 bytes.
    // If the count fails the check, the buffer is returned with the positions, normals and colors
    // already set.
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
    // The two references are read in separate statements because their order in the file, camera
    // and then background, must be kept.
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
    const bool sized = mesh->SetBonePaletteSize(InternalToInt(paletteSize));
    // The entries are read even when the mesh refused the palette size, so the record's references
    // are still consumed; they are just not stored.
    for (uint32_t i = 0; i < paletteSize && !m_RecordBroken; ++i) {
        ::m3g::Node* bone = InternalReadReference<::m3g::Node>(in);
        if (sized)
            mesh->SetBonePaletteEntry(static_cast<int>(i), bone);
    }
    // The influences are kept on the vertex buffer and not on the mesh, so meshes that name the
    // same buffer share them. A mesh without a vertex buffer has nowhere to put them, and they are
    // dropped.
    if (::m3g::VertexBuffer* vertices = mesh->GetVertexBuffer())
        vertices->SetBoneInfluences(boneIndices, boneWeights);
    return mesh;
}

boost::intrusive_ptr<::m3g::Submesh> Loader::LoadSubmesh(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Submesh> submesh(new ::m3g::Submesh());
    LoadObject3D(submesh, in);
    // A triangle strip record has already been turned into a list by LoadTriangleStripArray, so
    // that list is what the reference gives here. The appearance is read by its base type, which
    // admits any class derived from it.
    submesh->SetIndexBuffer(InternalReadReference<::m3g::IndexBuffer>(in));
    submesh->SetAppearance(InternalReadReference<::m3g::AppearanceBase>(in));
    return submesh;
}

}  // namespace m3g
}  // namespace qx
