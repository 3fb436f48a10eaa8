#pragma once
// Writes the little of the ".m3g" format that sample content needs: the
// file identifier and one uncompressed section holding the header object
// and, in the order added, immutable RGBA images and the objects of a small
// animated model (vertex arrays and buffers, triangle strips, compositing
// and polygon modes, appearances, submeshes, meshes, groups, keyframe
// sequences, animation controllers and tracks), each with its user
// parameters. The engine only reads ".m3g" files; this writer lives with
// the tool that makes them.
//
// An object names earlier ones by the index its Add call returned (0 names
// none); the engine's loader resolves a reference as it reads it, so
// whatever an object names must be added before it.
//
//     M3GWriter file;
//     M3GWriter::Ref positions = file.AddVertexArray({}, 3, {-1, -1, 0, 1, -1, 0, -1, 1, 0});
//     M3GWriter::Ref vertices = file.AddVertexBuffer({}, positions, 0xFFFFFFFFu);
//     ...
//     std::string bytes = file.Build();

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace samplecontent {

class M3GWriter {
public:
    // Parameter id -> value bytes (id 0 is the object's name, as UTF-8).
    using UserParameters = std::map<uint32_t, std::string>;
    // An object's index in the file; 0 is no object.
    using Ref = uint32_t;

    // What every object carries: its name, the animation tracks that
    // animate it and further user parameters.
    struct Object {
        std::string name;
        std::vector<Ref> animationTracks;
        UserParameters parameters;
    };
    // One keyframe of a sequence of float components.
    struct Keyframe {
        int32_t time;
        std::vector<float> values;
    };

    // Ids of the engine's user parameters this writer fills.
    static constexpr uint32_t kParamName = 0;
    static constexpr uint32_t kParamColor = 601;

    // An image of format RGBA (100) whose pixels are width x height x 4
    // bytes, bottom row first; false, nothing added, when the byte count
    // does not match the size.
    bool AddImage(int width, int height, const std::vector<uint8_t>& rgba, const UserParameters& parameters);
    // The same, giving the image's reference (0 when refused).
    Ref AddImageRef(int width, int height, const std::vector<uint8_t>& rgba, const UserParameters& parameters);
    // A texture of the image: no blend colour, modulating, repeating in both
    // directions, the base level filtered linearly.
    Ref AddTexture(const Object& object, Ref image);

    // 32-bit float components, componentCount a vertex; 0, nothing added,
    // when the values do not fill whole vertices or exceed 65535 of them.
    Ref AddVertexArray(const Object& object, int componentCount, const std::vector<float>& values);
    // Signed integer components of componentSize bytes (1 or 2); 0,
    // nothing added, for values that do not fit or fill whole vertices.
    Ref AddIntegerVertexArray(const Object& object, int componentSize, int componentCount,
                              const std::vector<int32_t>& values);
    // A vertex buffer of every attribute a model mesh may carry; 0 names no
    // array.
    struct VertexBufferParts {
        Ref positions = 0;
        float positionScale = 1.0f;
        float positionBias[3] = {0.0f, 0.0f, 0.0f};
        Ref normals = 0;
        Ref colours = 0;
        Ref texCoords = 0;  // unit 0
        float texCoordScale = 1.0f;
        float texCoordBias[3] = {0.0f, 0.0f, 0.0f};
        uint32_t defaultArgb = 0xFFFFFFFFu;
    };
    Ref AddVertexBuffer(const Object& object, const VertexBufferParts& parts);
    // Positions with scale 1 and no bias; no normals, colours or texture
    // coordinates. The default colour is 0xAARRGGBB.
    Ref AddVertexBuffer(const Object& object, Ref positions, uint32_t defaultArgb);
    // Strips over implicit indices counting up from firstIndex.
    Ref AddTriangleStrips(const Object& object, uint32_t firstIndex, const std::vector<uint32_t>& stripLengths);
    // Triangles over explicit 16-bit indices (strips of three); 0, nothing
    // added, when the indices do not make whole triangles.
    Ref AddTriangleList(const Object& object, const std::vector<uint32_t>& indices);
    // Colour and alpha writes on, no alpha threshold or depth offset.
    Ref AddCompositingMode(const Object& object, bool depthTest, bool depthWrite, int32_t blending,
                           float alphaThreshold = 0.0f);
    // Smooth shading, no two-sided or local-camera lighting.
    Ref AddPolygonMode(const Object& object, uint8_t culling, uint8_t winding);
    // Layer 0, no fog, material or textures; the colour (0xAARRGGBB) goes
    // into the engine's colour parameter.
    Ref AddAppearance(const Object& object, Ref compositing, Ref polygon, uint32_t argb,
                      const std::vector<Ref>& textures = {});
    Ref AddSubmesh(const Object& object, Ref indices, Ref appearance);
    // Nodes are rendered, pickable, opaque, of every scope, untransformed.
    Ref AddMesh(const Object& object, Ref vertices, const std::vector<Ref>& submeshes);
    Ref AddGroup(const Object& object, const std::vector<Ref>& children);
    // Float keyframes, valid over all of them; 0, nothing added, when a
    // keyframe's values do not have componentCount components.
    Ref AddKeyframeSequence(const Object& object, uint8_t interpolation, uint8_t repeatMode, int32_t duration,
                            int componentCount, const std::vector<Keyframe>& keyframes);
    // Always active, reference point sequence time 0 at world time 0.
    Ref AddAnimationController(const Object& object, float speed, float weight);
    Ref AddAnimationTrack(const Object& object, Ref sequence, Ref controller, int32_t property);

    // The whole file.
    std::string Build() const;

private:
    Ref InternalAdd(uint8_t type, const std::string& data);

    std::vector<std::string> m_Records;
};

}  // namespace samplecontent
