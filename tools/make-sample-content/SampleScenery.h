#pragma once
// The scenery beside a sample track: low buildings with lit windows, street
// lamps, trees (two crossed quads of the atlas's tree, cut out by alpha)
// and a start/finish gantry over the road, placed by a seeded generator
// along any centre line (a loop or a sprint) outside the track's walls,
// clear of the road, of the check lines and of each other, and inside the
// ground. Nothing of it collides: it is only drawn, a mesh a track piece
// so that the track's culler hides it with its piece.
//
//     SampleSceneryLine line;  // the centre line, walls, pieces, lines, ground
//     const std::vector<SampleSceneryItem> items = PlaceSampleScenery(line, seed);
//     for each piece p:
//         AddSampleSceneryMesh(file, "sceneryNN", ItemsOfPiece(items, p), atlas, compositing, polygon);
//
// The mesh is in world coordinates (its actor stands at the origin), its
// texture the atlas of SampleTextures.h, its appearance "look" drawn with
// an alpha threshold of one half. The same line and seed always give the
// same items.

#include <cstdint>
#include <string>
#include <vector>

#include "M3GWriter.h"
#include "SampleTextures.h"

namespace samplecontent {

struct SampleSceneryLine {
    // The centre line's nodes in driving order, with their distances (a
    // loop's last node repeats its first at the loop's length).
    std::vector<SampleRibbonPoint> points;
    // Metres from the centre line to the walls on either side.
    float wallOffset = 7.0f;
    // Where each piece begins along the line, ascending from 0.
    std::vector<float> pieceStarts;
    // Where check lines cross the road: nothing stands within
    // kSampleSceneryCheckLineClearance of them along the line.
    std::vector<float> checkLines;
    // The start/finish gantry's distance along the line; below 0, none.
    float gantryDistance = -1.0f;
    // The ground's horizontal extent: every part of an item stays inside.
    float minX = -1e9f, minZ = -1e9f, maxX = 1e9f, maxZ = 1e9f;
    // The ground's height, where everything but the gantry stands (the
    // gantry stands on the road at its distance).
    float groundHeight = 0.0f;
};

constexpr float kSampleSceneryCheckLineClearance = 6.0f;  // metres along the line
// Nothing but the gantry comes nearer the centre line than the walls and
// this much.
constexpr float kSampleSceneryWallClearance = 1.0f;

struct SampleSceneryItem {
    enum Kind { Building, Lamp, Tree, Gantry };
    Kind kind;
    float x, z;      // where it stands on the ground (its footprint's centre)
    float fx, fz;    // its unit facing over the ground (a building's front, a lamp's arm)
    float width;     // metres across its facing
    float depth;     // metres along it
    float height;    // metres
    int piece;       // the piece whose scenery it is
    float y = 0.0f;  // the height it stands on
};

// The items along the line, in a fixed order: the gantry first, then for
// each stretch of line its lamps, trees and buildings.
std::vector<SampleSceneryItem> PlaceSampleScenery(const SampleSceneryLine& line, uint32_t seed);

// The items of one piece.
std::vector<SampleSceneryItem> SampleSceneryOfPiece(const std::vector<SampleSceneryItem>& items, int piece);

// Metres from the point to the nearest point of the line's polyline.
float SampleSceneryDistanceToLine(const SampleSceneryLine& line, float x, float z);

// One mesh of all the items (triangles, positions and atlas coordinates),
// named name with "vertices", "indices" and "look"; 0 when there are none.
// compositing should test alpha (the trees' leaves are cut out).
M3GWriter::Ref AddSampleSceneryMesh(M3GWriter& file, const std::string& name,
                                    const std::vector<SampleSceneryItem>& items, M3GWriter::Ref atlasTexture,
                                    M3GWriter::Ref compositing, M3GWriter::Ref polygon);

}  // namespace samplecontent
