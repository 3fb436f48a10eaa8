/*
 * Builds a binary M3G file in memory. The Add methods write the fields of one object, beginning
 * with the shared Object3D or Node fields, and hand them to InternalAdd, which stores the record
 * and returns its index as a reference. Objects therefore have to be added before whatever refers
 * to them. A reference of 0 means no object, and is also the answer to input that an Add method
 * refuses. Build puts the header before the stored records, in the order they were added, and
 * works out the sizes and the checksum.
 */
#include "M3GWriter.h"

#include "ByteWriter.h"

namespace samplecontent {

namespace {

// Object types and the one image format written.
constexpr uint8_t kTypeHeader = 0;
constexpr uint8_t kTypeAnimationController = 1;
constexpr uint8_t kTypeAnimationTrack = 2;
constexpr uint8_t kTypeAppearance = 3;
constexpr uint8_t kTypeCompositingMode = 6;
constexpr uint8_t kTypePolygonMode = 8;
constexpr uint8_t kTypeGroup = 9;
constexpr uint8_t kTypeImage2D = 10;
constexpr uint8_t kTypeTriangleStripArray = 11;
constexpr uint8_t kTypeMesh = 14;
constexpr uint8_t kTypeKeyframeSequence = 19;
constexpr uint8_t kTypeVertexArray = 20;
constexpr uint8_t kTypeVertexBuffer = 21;
constexpr uint8_t kTypeTexture2D = 17;
constexpr uint8_t kTypeSubmesh = 100;
// Shares its number with kTypeSubmesh without conflict: this one goes into the image's format
// field, not into a record's type byte.
constexpr uint8_t kFormatRGBA = 100;

// Vertex components of 4-byte floats, stored as they are; keyframes of
// floats; strips whose first index is a 32-bit value.
constexpr uint8_t kComponentFloat = 4;
constexpr uint8_t kEncodingPlain = 0;
// The vertex count is stored in 16 bits, so this is the largest that fits. AddTriangleList also
// uses it as the highest index.
constexpr uint32_t kMaxVertices = 65535;
constexpr uint8_t kShadeSmooth = 165;
// The loader's table holds a null entry and the header before the objects.
constexpr uint32_t kFirstObjectIndex = 2;
constexpr uint32_t kAllScopes = 0xFFFFFFFFu;

// The JSR 184 file identifier.
const unsigned char kIdentifier[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// Section header: compression byte, total length, uncompressed length.
constexpr uint32_t kSectionHeaderBytes = 9;
constexpr uint32_t kChecksumBytes = 4;
// Record header: type byte and data length.
constexpr uint32_t kRecordHeaderBytes = 5;

// A count, then the references.
void PutRefs(std::string& out, const std::vector<M3GWriter::Ref>& refs)
{
    PutU32(out, static_cast<uint32_t>(refs.size()));
    for (M3GWriter::Ref r : refs)
        PutU32(out, r);
}

// Object3D fields: user id 0, the animation tracks, the user parameters
// with the name under id 0.
void PutObject3D(std::string& out, const M3GWriter::Object& object)
{
    // A copy, because the object is const and the name has to join the parameters. A name that is
    // not empty replaces a parameter already stored under kParamName.
    M3GWriter::UserParameters parameters = object.parameters;
    if (!object.name.empty())
        parameters[M3GWriter::kParamName] = object.name;
    PutU32(out, 0);
    PutRefs(out, object.animationTracks);
    PutU32(out, static_cast<uint32_t>(parameters.size()));
    for (const auto& p : parameters) {
        PutU32(out, p.first);
        // The length goes first because a value may be binary, such as the colour floats from
        // AddAppearance, and can hold zero bytes.
        PutU32(out, static_cast<uint32_t>(p.second.size()));
        out += p.second;
    }
}

// Node fields over Object3D: no component or general transform, rendered,
// pickable, opaque, every scope, no animation group.
void PutNode(std::string& out, const M3GWriter::Object& object)
{
    // The fields carry no tags and are known by their position alone, so their order must not
    // change. The two zeros after Object3D say that no transform data follows.
    PutObject3D(out, object);
    PutU8(out, 0);
    PutU8(out, 0);
    PutU8(out, 1);
    PutU8(out, 1);
    PutU8(out, 255);
    PutU32(out, kAllScopes);
    PutU8(out, 0);
}

float Channel(uint32_t argb, int shift)
{
    // For 0x80FF0000, shift 16 gives 1.0 and shift 24 gives 128 / 255, about 0.5.
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

// The stored length counts the data alone: ten bytes of data make a record of fifteen bytes whose
// length field says 10.
std::string Record(uint8_t type, const std::string& data)
{
    std::string out;
    PutU8(out, type);
    PutU32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

uint32_t Adler32(const std::string& bytes)
{
    // Taking the remainder at every step keeps both sums below 65521, so they fit the 16-bit
    // halves of the result. The single byte 97 leaves both at 98 and gives 0x00620062.
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// Version 1.0, no external references, the sizes, the authoring text.
std::string HeaderData(uint32_t fileSize, uint32_t contentSize)
{
    std::string data;
    PutU8(data, 1);
    PutU8(data, 0);
    PutU8(data, 0);
    PutU32(data, fileSize);
    PutU32(data, contentSize);
    data += "make-sample-content";
    data.push_back('\0');
    return data;
}

}  // namespace

M3GWriter::Ref M3GWriter::InternalAdd(uint8_t type, const std::string& data)
{
    m_Records.push_back(Record(type, data));
    // The first record gets 2, so a real object never has the reference 0. References are
    // positions in m_Records, and reordering or removing records would make stored ones point at
    // the wrong object.
    return static_cast<Ref>(m_Records.size()) - 1 + kFirstObjectIndex;
}

// Tells only whether the image was accepted; a texture needs the reference that AddImageRef
// returns.
bool M3GWriter::AddImage(int width, int height, const std::vector<uint8_t>& rgba, const UserParameters& parameters)
{
    return AddImageRef(width, height, rgba, parameters) != 0;
}

M3GWriter::Ref M3GWriter::AddImageRef(int width, int height, const std::vector<uint8_t>& rgba,
                                      const UserParameters& parameters)
{
    // The sizes are tested before they are cast, so a negative one never reaches the
    // multiplication. A 2 by 2 image must bring exactly 16 bytes.
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return 0;
    std::string data;
    // The image gets no name or tracks of its own; a name has to come in the parameters under
    // kParamName.
    PutObject3D(data, Object{std::string(), {}, parameters});
    // Image fields: format, immutable, size, no palette, the pixels.
    PutU8(data, kFormatRGBA);
    PutU8(data, 0);
    PutU32(data, static_cast<uint32_t>(width));
    PutU32(data, static_cast<uint32_t>(height));
    PutU32(data, 0);
    PutU32(data, static_cast<uint32_t>(rgba.size()));
    data.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
    return InternalAdd(kTypeImage2D, data);
}

M3GWriter::Ref M3GWriter::AddTexture(const Object& object, Ref image)
{
    std::string data;
    PutObject3D(data, object);
    PutU8(data, 0);  // no component transform
    PutU8(data, 0);  // no general transform
    // Written without a check, as references are throughout this writer, so the caller has to test
    // what AddImageRef returned for 0 first.
    PutU32(data, image);
    for (int i = 0; i < 3; ++i)
        PutU8(data, 0);  // blend colour
    PutU8(data, 227);    // modulate
    PutU8(data, 241);    // wrap s: repeat
    PutU8(data, 241);    // wrap t: repeat
    PutU8(data, 208);    // level filter: base level only
    PutU8(data, 209);    // image filter: linear
    return InternalAdd(kTypeTexture2D, data);
}

M3GWriter::Ref M3GWriter::AddVertexArray(const Object& object, int componentCount, const std::vector<float>& values)
{
    // The component count is tested first, which keeps the remainder from dividing by zero. Seven
    // values of three components are refused, while an empty list passes and writes a count of 0.
    if (componentCount < 1 || componentCount > 4 || values.size() % static_cast<size_t>(componentCount) != 0 ||
        values.size() / static_cast<size_t>(componentCount) > kMaxVertices)
        return 0;
    std::string data;
    PutObject3D(data, object);
    PutU8(data, kComponentFloat);
    PutU8(data, static_cast<uint32_t>(componentCount));
    PutU8(data, kEncodingPlain);
    PutU16(data, static_cast<uint32_t>(values.size() / static_cast<size_t>(componentCount)));
    for (float v : values)
        PutF32(data, v);
    return InternalAdd(kTypeVertexArray, data);
}

M3GWriter::Ref M3GWriter::AddIntegerVertexArray(const Object& object, int componentSize, int componentCount,
                                                 const std::vector<int32_t>& values)
{
    if ((componentSize != 1 && componentSize != 2) || componentCount < 1 || componentCount > 4 ||
        values.size() % static_cast<size_t>(componentCount) != 0 ||
        values.size() / static_cast<size_t>(componentCount) > kMaxVertices)
        return 0;
    // Values outside the signed range are refused before anything is written, because PutU8 and
    // PutU16 would silently drop their upper bits.
    const int32_t lowest = componentSize == 1 ? -128 : -32768;
    const int32_t highest = componentSize == 1 ? 127 : 32767;
    for (int32_t v : values)
        if (v < lowest || v > highest)
            return 0;
    std::string data;
    PutObject3D(data, object);
    PutU8(data, static_cast<uint32_t>(componentSize));
    PutU8(data, static_cast<uint32_t>(componentCount));
    PutU8(data, kEncodingPlain);
    PutU16(data, static_cast<uint32_t>(values.size() / static_cast<size_t>(componentCount)));
    // The cast keeps the two's complement bits: -1 becomes 0xFFFFFFFF, of which one byte 0xFF or
    // two are stored, and these read back as -1.
    for (int32_t v : values) {
        if (componentSize == 1)
            PutU8(data, static_cast<uint32_t>(v));
        else
            PutU16(data, static_cast<uint32_t>(v));
    }
    return InternalAdd(kTypeVertexArray, data);
}

M3GWriter::Ref M3GWriter::AddVertexBuffer(const Object& object, const VertexBufferParts& parts)
{
    std::string data;
    PutObject3D(data, object);
    // The colour comes in as ARGB but is stored with alpha last: 0x80FF4020 is written as FF 40 20
    // 80.
    PutU8(data, parts.defaultArgb >> 16);
    PutU8(data, parts.defaultArgb >> 8);
    PutU8(data, parts.defaultArgb);
    PutU8(data, parts.defaultArgb >> 24);
    // A reader multiplies the stored positions by the scale and adds the bias, which lets small
    // integers from AddIntegerVertexArray stand for fractional coordinates.
    PutU32(data, parts.positions);
    for (float b : parts.positionBias)
        PutF32(data, b);
    PutF32(data, parts.positionScale);
    PutU32(data, parts.normals);
    PutU32(data, parts.colours);
    // At most one set of texture coordinates is written. Its reference, bias and scale follow only
    // when the count is 1; writing them after a 0 would shift everything a reader expects next.
    PutU32(data, parts.texCoords ? 1 : 0);
    if (parts.texCoords) {
        PutU32(data, parts.texCoords);
        for (float b : parts.texCoordBias)
            PutF32(data, b);
        PutF32(data, parts.texCoordScale);
    }
    return InternalAdd(kTypeVertexBuffer, data);
}

// Writes the same field layout as the overload above for positions alone. Bias 0 and scale 1 leave
// the coordinates as they are stored.
M3GWriter::Ref M3GWriter::AddVertexBuffer(const Object& object, Ref positions, uint32_t defaultArgb)
{
    std::string data;
    PutObject3D(data, object);
    // The default colour is stored red, green, blue, alpha.
    PutU8(data, defaultArgb >> 16);
    PutU8(data, defaultArgb >> 8);
    PutU8(data, defaultArgb);
    PutU8(data, defaultArgb >> 24);
    PutU32(data, positions);
    for (int i = 0; i < 3; ++i)
        PutF32(data, 0.0f);  // bias
    PutF32(data, 1.0f);      // scale
    PutU32(data, 0);         // normals
    PutU32(data, 0);         // colours
    PutU32(data, 0);         // texture coordinate sets
    return InternalAdd(kTypeVertexBuffer, data);
}

M3GWriter::Ref M3GWriter::AddTriangleStrips(const Object& object, uint32_t firstIndex,
                                            const std::vector<uint32_t>& stripLengths)
{
    std::string data;
    PutObject3D(data, object);
    // With this encoding no indices are stored: the strips take consecutive vertices from
    // firstIndex on. From 10, lengths 4 and 3 use vertices 10 to 13 and 14 to 16.
    PutU8(data, kEncodingPlain);
    PutU32(data, firstIndex);
    PutU32(data, static_cast<uint32_t>(stripLengths.size()));
    for (uint32_t length : stripLengths)
        PutU32(data, length);
    return InternalAdd(kTypeTriangleStripArray, data);
}

M3GWriter::Ref M3GWriter::AddTriangleList(const Object& object, const std::vector<uint32_t>& indices)
{
    if (indices.empty() || indices.size() % 3 != 0)
        return 0;
    // Indices are stored in 16 bits, so 65536 would come out as 0 and name the wrong vertex.
    for (uint32_t i : indices)
        if (i > kMaxVertices)
            return 0;
    std::string data;
    PutObject3D(data, object);
    PutU8(data, 130);  // explicit 16-bit indices
    PutU32(data, static_cast<uint32_t>(indices.size()));
    for (uint32_t i : indices)
        PutU16(data, i);
    // The format knows strips only, so each triangle becomes a strip of its own: six indices give
    // a count of 2, followed by the lengths 3 and 3.
    PutU32(data, static_cast<uint32_t>(indices.size() / 3));
    for (size_t t = 0; t < indices.size() / 3; ++t)
        PutU32(data, 3);
    return InternalAdd(kTypeTriangleStripArray, data);
}

M3GWriter::Ref M3GWriter::AddCompositingMode(const Object& object, bool depthTest, bool depthWrite, int32_t blending,
                                             float alphaThreshold)
{
    std::string data;
    PutObject3D(data, object);
    PutU8(data, depthTest ? 1 : 0);
    PutU8(data, depthWrite ? 1 : 0);
    PutU8(data, 1);  // colour write
    PutU8(data, 1);  // alpha write
    // The blending number goes out as given, with no check against the modes that the format
    // defines.
    PutU32(data, static_cast<uint32_t>(blending));
    PutF32(data, alphaThreshold);
    PutF32(data, 0.0f);  // depth offset factor
    PutF32(data, 0.0f);  // and units
    return InternalAdd(kTypeCompositingMode, data);
}

M3GWriter::Ref M3GWriter::AddPolygonMode(const Object& object, uint8_t culling, uint8_t winding)
{
    std::string data;
    PutObject3D(data, object);
    PutU8(data, culling);
    PutU8(data, kShadeSmooth);
    PutU8(data, winding);
    PutU8(data, 0);  // two-sided lighting
    PutU8(data, 0);  // local camera lighting
    PutU8(data, 1);  // perspective correction
    return InternalAdd(kTypePolygonMode, data);
}

M3GWriter::Ref M3GWriter::AddAppearance(const Object& object, Ref compositing, Ref polygon, uint32_t argb,
                                        const std::vector<Ref>& textures)
{
    // The colour travels as a user parameter of four floats, red, green, blue and alpha, since no
    // material is written. It is set on a copy and replaces an entry the caller left under
    // kParamColor.
    Object withColour = object;
    std::string colour;
    for (int shift : {16, 8, 0, 24})
        PutF32(colour, Channel(argb, shift));
    withColour.parameters[kParamColor] = colour;
    std::string data;
    PutObject3D(data, withColour);
    PutU8(data, 0);  // layer
    PutU32(data, compositing);
    PutU32(data, 0);  // fog
    PutU32(data, polygon);
    PutU32(data, 0);  // material
    PutRefs(data, textures);
    return InternalAdd(kTypeAppearance, data);
}

M3GWriter::Ref M3GWriter::AddSubmesh(const Object& object, Ref indices, Ref appearance)
{
    std::string data;
    // A submesh begins with the plain Object3D fields, while meshes and groups are nodes and begin
    // with PutNode.
    PutObject3D(data, object);
    PutU32(data, indices);
    PutU32(data, appearance);
    return InternalAdd(kTypeSubmesh, data);
}

M3GWriter::Ref M3GWriter::AddMesh(const Object& object, Ref vertices, const std::vector<Ref>& submeshes)
{
    std::string data;
    PutNode(data, object);
    PutU32(data, vertices);
    PutRefs(data, submeshes);
    return InternalAdd(kTypeMesh, data);
}

M3GWriter::Ref M3GWriter::AddGroup(const Object& object, const std::vector<Ref>& children)
{
    std::string data;
    PutNode(data, object);
    // Children are named by reference, so a tree is built from its leaves upwards and the root
    // group is added last.
    PutRefs(data, children);
    return InternalAdd(kTypeGroup, data);
}

M3GWriter::Ref M3GWriter::AddKeyframeSequence(const Object& object, uint8_t interpolation, uint8_t repeatMode,
                                              int32_t duration, int componentCount,
                                              const std::vector<Keyframe>& keyframes)
{
    // An empty list has to be refused, since the last valid keyframe is written as size minus one
    // and would wrap round to 4294967295.
    if (componentCount < 1 || keyframes.empty())
        return 0;
    // Keyframes carry no length of their own, so one with a different number of values would shift
    // all that follow.
    for (const Keyframe& k : keyframes)
        if (k.values.size() != static_cast<size_t>(componentCount))
            return 0;
    std::string data;
    PutObject3D(data, object);
    PutU8(data, interpolation);
    PutU8(data, repeatMode);
    PutU8(data, kEncodingPlain);
    PutU32(data, static_cast<uint32_t>(duration));
    PutU32(data, 0);                                              // first valid keyframe
    PutU32(data, static_cast<uint32_t>(keyframes.size() - 1));  // last valid keyframe
    PutU32(data, static_cast<uint32_t>(componentCount));
    PutU32(data, static_cast<uint32_t>(keyframes.size()));
    // Keyframes are written in the order given and are not sorted by time.
    for (const Keyframe& k : keyframes) {
        PutU32(data, static_cast<uint32_t>(k.time));
        for (float v : k.values)
            PutF32(data, v);
    }
    return InternalAdd(kTypeKeyframeSequence, data);
}

M3GWriter::Ref M3GWriter::AddAnimationController(const Object& object, float speed, float weight)
{
    std::string data;
    PutObject3D(data, object);
    PutF32(data, speed);
    PutF32(data, weight);
    PutU32(data, 0);     // active interval start
    PutU32(data, 0);     // and end: equal, always active
    // With both reference times at 0, sequence time is speed times world time: at speed 2, world
    // time 500 plays the sequence at 1000.
    PutF32(data, 0.0f);  // reference sequence time
    PutU32(data, 0);     // at world time
    return InternalAdd(kTypeAnimationController, data);
}

// Joins a sequence to a controller for one property. The animated object lists the track in its
// animationTracks, so the track has to be added before that object.
M3GWriter::Ref M3GWriter::AddAnimationTrack(const Object& object, Ref sequence, Ref controller, int32_t property)
{
    std::string data;
    PutObject3D(data, object);
    PutU32(data, sequence);
    PutU32(data, controller);
    PutU32(data, static_cast<uint32_t>(property));
    return InternalAdd(kTypeAnimationTrack, data);
}

std::string M3GWriter::Build() const
{
    std::string objects;
    for (const std::string& r : m_Records)
        objects += r;
    // The header's size fields count the header record itself, whose
    // length does not depend on their values.
    const uint32_t headerRecordBytes = kRecordHeaderBytes + static_cast<uint32_t>(HeaderData(0, 0).size());
    const uint32_t contentBytes = headerRecordBytes + static_cast<uint32_t>(objects.size());
    const uint32_t sectionBytes = kSectionHeaderBytes + contentBytes + kChecksumBytes;
    const uint32_t fileBytes = static_cast<uint32_t>(sizeof kIdentifier) + sectionBytes;

    // The section is built apart from the identifier, because the checksum must start at the
    // compression byte.
    std::string section;
    PutU8(section, 0);  // uncompressed
    // This length includes the section header and the checksum, while the next one covers the
    // records alone.
    PutU32(section, sectionBytes);
    PutU32(section, contentBytes);
    section += Record(kTypeHeader, HeaderData(fileBytes, contentBytes));
    section += objects;
    // The checksum covers the section up to itself.
    PutU32(section, Adler32(section));

    // The identifier has no terminating zero, so its size has to be passed.
    return std::string(reinterpret_cast<const char*>(kIdentifier), sizeof kIdentifier) + section;
}

}  // namespace samplecontent
