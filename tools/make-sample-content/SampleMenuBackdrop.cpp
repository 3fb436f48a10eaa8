/*
 * Makes the menu road's surroundings in two stages that must agree. The first writes the geometry
 * into the road's model: two strips of grass and two rows of facades, as the meshes "verge" and
 * "blocks". The second writes scene actors that find those meshes by name, so a mesh renamed in
 * one place must be renamed in the other. The sky adds no geometry here: its actor points at parts
 * of the sky dome's own model.
 */
#include "SampleMenuBackdrop.h"

#include <vector>

#include "ModelCodes.h"
#include "SampleTextures.h"

namespace samplecontent {

namespace {

using Ref = M3GWriter::Ref;
using V = std::vector<float>;

const wchar_t kSkydomeAsset[] = L"/published/models/skydome.m3g";
// Units of ground to one repeat of the grass. A piece 256 long runs from -16 to 16 repeats, whole
// numbers, so the pattern meets where one piece follows another.
constexpr float kGrassRepeat = 8.0f;
// Width and gap together give one block every 24 units along the road.
constexpr float kBlockWidth = 18.0f;
constexpr float kBlockGap = 6.0f;
// The blocks' heights in turn, metres.
const float kBlockHeights[] = {12.0f, 18.0f, 9.0f, 15.0f, 21.0f, 11.0f, 16.0f};

// A quad as a strip of four: the first edge, then the second.
void Quad(V& positions, V& coords, const float (&p)[4][3], const float (&uv)[4][2])
{
    // Corners 0 and 1 are one edge, 2 and 3 the opposite one, so the strip's triangles are 0-1-2
    // and 1-2-3. Given in order round the outline, the corners would make a folded quad.
    for (int k = 0; k < 4; ++k) {
        positions.insert(positions.end(), {p[k][0], p[k][1], p[k][2]});
        coords.insert(coords.end(), {uv[k][0], uv[k][1]});
    }
}

}  // namespace

std::vector<Ref> AddSampleMenuVergeMeshes(M3GWriter& file, float roadLength, float roadHalfWidth)
{
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    // No culling, because the two sides of the road are not wound alike: the grass quads mirror
    // each other, and the facades share one winding though they face opposite ways. Culling would
    // drop one side of each.
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref grass = AddSampleTexture(file, MakeSampleGrassImage());
    const Ref atlas = AddSampleTexture(file, MakeSampleAtlasImage());
    if (!grass || !atlas)
        return {};
    const float h = roadLength * 0.5f;
    const float out = roadHalfWidth + kSampleMenuVergeWidth;
    // The grass either side, a hair under the road so the road's edge
    // stays on top.
    V grassPositions, grassCoords;
    // With a half width of 6 the grass runs from 6 to 96 on the right and from -6 to -96 on the
    // left.
    for (const float side : {-1.0f, 1.0f}) {
        const float inner = side * roadHalfWidth, outer = side * out;
        const float p[4][3] = {{inner, -0.02f, -h}, {outer, -0.02f, -h}, {inner, -0.02f, h}, {outer, -0.02f, h}};
        // Texture coordinates come from the position itself, so the grass keeps its scale whatever
        // the size of the piece.
        const float uv[4][2] = {{inner / kGrassRepeat, -h / kGrassRepeat},
                                {outer / kGrassRepeat, -h / kGrassRepeat},
                                {inner / kGrassRepeat, h / kGrassRepeat},
                                {outer / kGrassRepeat, h / kGrassRepeat}};
        Quad(grassPositions, grassCoords, p, uv);
    }
    // The facades, their fronts to the road.
    const SampleAtlasArea facade = SampleAtlasAreaOf(SampleAtlasPart::Facade);
    V blockPositions, blockCoords;
    // Counts on across both sides, so that the rows differ: with ten blocks a side, the left
    // starts at 12 high and the right, at 10 % 7 = 3, at 15.
    int block = 0;
    // Only whole blocks are placed. For a length of 256, z goes from -128 in steps of 24 to 88;
    // the next, at 112, would end at 130, past the edge at 128.
    for (const float side : {-1.0f, 1.0f})
        for (float z = -h; z + kBlockWidth <= h; z += kBlockWidth + kBlockGap) {
            const float x = side * (roadHalfWidth + kSampleMenuBlockOffset);
            const float top = kBlockHeights[block++ % (sizeof kBlockHeights / sizeof kBlockHeights[0])];
            const float p[4][3] = {{x, 0.0f, z}, {x, top, z}, {x, 0.0f, z + kBlockWidth}, {x, top, z + kBlockWidth}};
            // The whole facade picture is stretched over each block, whatever its height, with v0
            // at the ground and v1 at the top.
            const float uv[4][2] = {{facade.u0, facade.v0}, {facade.u0, facade.v1}, {facade.u1, facade.v0},
                                    {facade.u1, facade.v1}};
            Quad(blockPositions, blockCoords, p, uv);
        }
    // One vertex buffer: the grass's quads first, then the blocks'.
    V positions = grassPositions, coords = grassCoords;
    // This order has to match the index buffers below: the grass strips start at vertex 0, the
    // block strips at grassVertices.
    positions.insert(positions.end(), blockPositions.begin(), blockPositions.end());
    coords.insert(coords.end(), blockCoords.begin(), blockCoords.end());
    M3GWriter::VertexBufferParts parts;
    parts.positions = file.AddVertexArray({}, 3, positions);
    parts.texCoords = file.AddVertexArray({}, 2, coords);
    if (!parts.positions || !parts.texCoords)
        return {};
    // Three floats a vertex and four vertices a strip. The grass's 24 floats are 8 vertices in 2
    // strips; 20 blocks are 240 floats, 240 / 12 = 20 strips, starting at vertex 8.
    const uint32_t grassVertices = static_cast<uint32_t>(grassPositions.size() / 3);
    const std::vector<uint32_t> grassStrips(grassVertices / 4, 4);
    const std::vector<uint32_t> blockStrips(blockPositions.size() / 12, 4);
    const Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
    const Ref grassIndices = file.AddTriangleStrips({"indices", {}, {}}, 0, grassStrips);
    const Ref grassLook = file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite, {grass});
    // The blocks a mesh of their own, over the same vertices.
    const Ref blockVertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
    const Ref blockIndices = file.AddTriangleStrips({"indices", {}, {}}, grassVertices, blockStrips);
    const Ref blockLook = file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite, {atlas});
    const Ref blocks = file.AddMesh({"blocks", {}, {}}, blockVertices, {file.AddSubmesh({}, blockIndices, blockLook)});
    const Ref verge = file.AddMesh({"verge", {}, {}}, vertices, {file.AddSubmesh({}, grassIndices, grassLook)});
    if (!blocks || !verge)
        return {};
    // The verge comes first, though it is made second.
    return {verge, blocks};
}

// Both transforms are zero because the vertices are already placed about the road piece's centre.
// The blocks hang under the verge, and the verge under the road piece, so moving the piece carries
// both along. roadModel must be the model that AddSampleMenuVergeMeshes wrote into.
scenefile::Actor SampleMenuVergeActor(scenefile::DatabaseFile& file, const wchar_t* roadModel)
{
    namespace sf = scenefile;
    return sf::Actor{L"verge",
                     {sf::TransformObject(file, 0.0f, 0.0f, 0.0f), sf::MeshOf(file, roadModel, L"verge")},
                     {sf::Actor{L"blocks",
                                {sf::TransformObject(file, 0.0f, 0.0f, 0.0f), sf::MeshOf(file, roadModel, L"blocks")},
                                {}}}};
}

// The transform is written out field by field here because the dome needs a scale, equal on all
// three axes so that it keeps its shape.
scenefile::Actor SampleMenuSkyActor(scenefile::DatabaseFile& file)
{
    namespace sf = scenefile;
    const sf::sb::Object translation = file.Bag(sf::Fields().Float(L"x", 0.0f).Float(L"y", 0.0f).Float(L"z", 0.0f));
    const sf::sb::Object rotation =
        file.Bag(sf::Fields().Float(L"yaw", 0.0f).Float(L"pitch", 0.0f).Float(L"roll", 0.0f));
    const sf::sb::Object scale = file.Bag(
        sf::Fields().Float(L"x", kSampleMenuSkyScale).Float(L"y", kSampleMenuSkyScale).Float(L"z", kSampleMenuSkyScale));
    const sf::sb::Object transform = file.Write(L"TransformComponent", sf::Fields()
                                                                         .Object(L"LocalTranslation", translation)
                                                                         .Object(L"LocalRotation", rotation)
                                                                         .Object(L"LocalScale", scale));
    // One index buffer and one appearance, in matching lists: the dome is drawn as a single part.
    const sf::sb::Object mesh =
        file.Write(L"MeshComponent", sf::Fields()
                                         .Object(L"VertexBuffer", file.Asset(kSkydomeAsset, L"dome_dusk/vertices"))
                                         .List(L"IndexBuffers", {file.Asset(kSkydomeAsset, L"dome_dusk/indices")})
                                         .List(L"Appearances", {file.Asset(kSkydomeAsset, L"dome_dusk/sky")}));
    return sf::Actor{L"sky", {transform, mesh}, {}};
}

}  // namespace samplecontent
