#pragma once
// The race kit's second looped track, "kit_loop": a figure of eight that is
// not symmetrical, with a bridge where it crosses itself.
//
//   From (-170, 0, 0) the road runs east along z = 0 (under the bridge, at
//   ground level), turns north through three bends of 35, 45 and 30 m (the
//   small lobe, anticlockwise seen from above), comes back south along
//   x = 0 over the bridge (7 m up) and on through three bends of 50, 60 and
//   40 m (the large lobe, the other way round) to the start: 958.4 m.
//   The road climbs from the ground to the bridge over the small lobe and
//   comes down again over the large one, by the curve of its height map.
//
// The pieces are at most 50 m long, each of one straight or one bend (a
// bend's turning 15 degrees at most, so that a piece's box holds little of
// the next piece's road, whose cars would be found on it); the
// two pieces of the crossing are 22 m long, centred on it, and narrower in
// their bounds (9 m either side) and track limits (9.75 m): the track
// finds a position's piece by its rectangle alone, whatever its height, so
// the first of the two (the lower road's, earlier in the piece order)
// holds every car in the square where the two cross, and a car on the
// bridge is on the lower road's piece for those 18 m. Its bounds stop
// where the track limits hold a car, so that no car is moved sideways by
// another road's limits there. No check line lies between the two
// passes, so the check lines never see that jump.
//
// Every run gives the same numbers.

#include <string>
#include <vector>

namespace samplecontent {

// A point of a kit track's centre line: its position and its direction of
// travel, (tx, tz) of unit length in the horizontal and ty the climb per
// metre along it (distances are measured in the horizontal).
struct KitCentrePoint {
    float x;
    float y;
    float z;
    float tx;
    float ty;
    float tz;
};

constexpr float kKitLoopBridgeHeight = 7.0f;  // metres
// Where the loop's main path crosses itself: the lower road, the bridge.
constexpr float kKitLoopLowerCrossing = 170.0f;
// The main path distance of the bridge's crossing.
float KitLoopBridgeCrossing();
// Half the length of each of the crossing's pieces, metres.
constexpr float kKitLoopCrossingHalfLength = 11.0f;
// Half the width of the crossing pieces' bounds, and of their track.
constexpr float kKitLoopCrossingBoundsHalfWidth = 9.0f;
constexpr float kKitLoopCrossingTrackHalfWidth = 9.75f;

float KitLoopLength();
KitCentrePoint KitLoopAt(float distance);
// Where each piece starts along the main path, then the loop's length.
std::vector<float> KitLoopPieceStarts();
// The radius of the bend at a distance, 0 on a straight.
float KitLoopCornerRadius(float distance);

// One piece's height map: the grid over its bounds (less and more a cell)
// with the height of its own centre line nearest each corner.
struct KitHeightPiece {
    std::wstring name;
    float minX;
    float minZ;
    float maxX;
    float maxZ;
    // Points of the piece's centre line, close together.
    std::vector<KitCentrePoint> centre;
};

// The height-map collection of the pieces, each under its name; empty when
// the database refuses something.
std::string MakeKitHeightMaps(const std::vector<KitHeightPiece>& pieces);

}  // namespace samplecontent
