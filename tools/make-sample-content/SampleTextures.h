#pragma once
// The procedural textures of the sample tracks and skies, and the pieces
// a track writer needs to put them on its meshes: an RGBA image made by
// code (power-of-two sides, a fixed seed: every run makes the same
// texels), the texture and textured appearance of it in a ".m3g" file,
// and ribbons of vertices along a centre line whose texture coordinates
// follow the line's own distance, so that a texture runs on across the
// joins of the pieces without swimming or stretching.
//
// The images (all opaque but the atlas's tree):
//   asphalt   128 x 128: grey grain, a solid white edge line near either
//             side (columns kAsphaltEdgeLine..+kAsphaltLineWidth, mirrored)
//             and a dashed centre line (columns kAsphaltCentreLine..
//             +kAsphaltLineWidth, the lower half of the rows); u runs across
//             the road from its left edge (0) to its right (1), v along it,
//             one repeat every kAsphaltRepeatMetres
//   kerb      64 x 64: red over the lower half of the rows, white over the
//             upper, with a dark seam; one red and one white block every
//             kKerbRepeatMetres along the road
//   grass     128 x 128: green with noise and darker tufts
//   concrete  128 x 128: grey panels with a joint every half width
//   atlas     256 x 256: the scenery's parts in fixed quarters and eighths
//             (SampleAtlasArea): a building facade with lit and dark
//             windows, a tree with alpha (transparent round it), plain
//             roof grey, the lamps' glow, a chequer for the start gantry
//             and dark metal for poles and beams
//   sky       64 x 128: a vertical gradient of the dome, horizon colour
//             at kSkyHorizonV and the zenith's at the top; the night's has
//             stars above the horizon
//
// A track writer uses them thus (SampleTrack.cpp does):
//     M3GWriter file;
//     const M3GWriter::Ref asphalt = AddSampleTexture(file, MakeSampleAsphaltImage());
//     std::vector<SampleRibbonPoint> line = ...;  // its nodes, with distances
//     const SampleRibbon road = MakeSampleRibbon(line, -halfWidth, halfWidth, 0.0f, kAsphaltRepeatMetres);
//     AddSampleRibbonMesh(file, "road00", {road}, asphalt, compositing, polygon);
// and names the mesh's "vertices", "indices" and "look" from its scene as
// it names an untextured mesh's.

#include <cstdint>
#include <string>
#include <vector>

#include "M3GWriter.h"

namespace samplecontent {

// RGBA bytes, four a texel, the bottom row first (the engine's row order).
struct SampleImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // 0xAARRGGBB of the texel at column x, row y (row 0 the bottom one);
    // 0 outside the image.
    uint32_t Texel(int x, int y) const;
};

// The asphalt's layout, in texels of its 128 columns and metres of road.
constexpr int kAsphaltSize = 128;
constexpr int kAsphaltEdgeLine = 4;     // first column of the left edge line
constexpr int kAsphaltCentreLine = 62;  // first column of the centre line
constexpr int kAsphaltLineWidth = 4;    // columns of each line
constexpr float kAsphaltRepeatMetres = 8.0f;  // a dash and a gap
constexpr float kKerbRepeatMetres = 2.0f;
constexpr float kGrassRepeatMetres = 8.0f;
constexpr float kConcreteRepeatMetres = 4.0f;
// The marking's colour and the asphalt's mean colour (0xAARRGGBB).
constexpr uint32_t kAsphaltMarkingColour = 0xFFEBEBE1u;
constexpr uint32_t kAsphaltColour = 0xFF505058u;

// The sky gradient's horizon row, as a texture coordinate.
constexpr float kSkyHorizonV = 0.1f;
constexpr int kSkyWidth = 64;
constexpr int kSkyHeight = 128;

enum class SampleSky { Day, Dusk, Night };

SampleImage MakeSampleAsphaltImage();
SampleImage MakeSampleKerbImage();
SampleImage MakeSampleGrassImage();
SampleImage MakeSampleConcreteImage();
SampleImage MakeSampleAtlasImage();
SampleImage MakeSampleSkyImage(SampleSky sky);
// The colours the sky's gradient goes through (0xAARRGGBB): at its
// horizon and at its zenith, stars aside.
uint32_t SampleSkyHorizonColour(SampleSky sky);
uint32_t SampleSkyZenithColour(SampleSky sky);

// The areas of the atlas, as texture coordinates (u0, v0) to (u1, v1),
// half a texel inside each part so that linear filtering stays in it.
enum class SampleAtlasPart { Facade, Tree, Roof, Glow, Chequer, Metal };
struct SampleAtlasArea {
    float u0, v0, u1, v1;
};
SampleAtlasArea SampleAtlasAreaOf(SampleAtlasPart part);

// The image in the file and a texture of it (repeating, modulating,
// filtered linearly); 0 when the image is refused.
M3GWriter::Ref AddSampleTexture(M3GWriter& file, const SampleImage& image);

// One node of a centre line: its position, its unit direction of travel
// over the ground and its distance along the line (metres, growing in the
// direction of travel; a loop's last node carries the loop's length).
struct SampleRibbonPoint {
    float x, y, z;
    float tx, tz;
    float distance;
};

// The point at a lateral offset from a node, along (-tz, 0, tx): positive
// offsets lie to the right of the direction of travel (+Y up), the outside
// of the sample oval.
void SampleRibbonOffset(const SampleRibbonPoint& at, float offset, float& x, float& z);

// A triangle strip over the nodes between two lateral offsets, the "from"
// edge of each node before its "to" edge, lifted by height above the
// nodes; u runs from 0 at from to 1 at to, v is the node's distance over
// metresPerRepeat, so that ribbons cut from one line meet without a jump.
struct SampleRibbon {
    std::vector<float> positions;  // x, y, z a vertex
    std::vector<float> coords;     // u, v a vertex
};
SampleRibbon MakeSampleRibbon(const std::vector<SampleRibbonPoint>& line, float fromOffset, float toOffset,
                              float height, float metresPerRepeat);
// An upright ribbon: the strip from height bottom to top at one lateral
// offset, u along the line (distance over metresPerRepeat), v from 0 at
// the bottom to 1 at the top; the bottom of each node before its top.
SampleRibbon MakeSampleUprightRibbon(const std::vector<SampleRibbonPoint>& line, float offset, float bottom,
                                     float top, float metresPerRepeat);

// The ribbons as a mesh of one strip each, in order, named name, its parts
// "vertices", "indices" and "look" (white, the texture's own colours); 0
// when a ribbon has fewer than three vertices or all of them are too many
// for one vertex array.
M3GWriter::Ref AddSampleRibbonMesh(M3GWriter& file, const std::string& name, const std::vector<SampleRibbon>& ribbons,
                                   M3GWriter::Ref texture, M3GWriter::Ref compositing, M3GWriter::Ref polygon);
// The ribbon with its u and v swapped: an upright ribbon whose texture's
// rows run along the line.
SampleRibbon SampleRibbonTurned(SampleRibbon ribbon);

}  // namespace samplecontent
