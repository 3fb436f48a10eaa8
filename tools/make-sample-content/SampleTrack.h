#pragma once
// The sample track: a looped oval, written as a track scene (".scene.sb"),
// the ".m3g" file of its road and wall meshes and its height-map
// collection, all below the resource folder.
//
// The centre line runs along +X on the straight at z = +30 from x = -30 to
// +30, round the east bend (centre (30, 0, 0), radius 30) to the straight
// at z = -30 heading -X, and round the west bend (centre (-30, 0, 0)) back
// to the start. Twelve pieces, in driving order: four 15 m pieces of the
// north straight ("piece00" to "piece03", the first is the start piece),
// two quarter bends ("piece04", "piece05"), four pieces of the south
// straight and two quarter bends; one spline per piece on the main path
// ("/track/mainpath"), whose distance 0 is (-30, 0, 30) and whose loop is
// 120 + 60 pi metres long. The road is 12 m wide, the drivable track 14 m,
// walls stand at the track's edges; a forward and a reverse traffic lane
// run 3 m either side of the centre line. Four check lines cross the road
// where each straight and each bend begins, and two roadblock slots stand on the
// straights. Pieces' bounds reach 0.5 m past the track's edge (authored off
// the whole metre, as exported tracks are).
//
// Scene layout (actor names):
//   track            TrackComponent, WallShapeComponent
//     pieceNN        TrackPieceComponent, TrackSplineComponent,
//                    PathNodeComponent, HeightMapComponent
//       road         MeshComponent (mesh "roadNN" of the model's group "oval")
//       scenery      NodeComponent, the piece's "SceneryGroup": the track's
//                    culler shows and hides it with the piece
//         kerbs      MeshComponent (mesh "kerbNN": red and white kerbs
//                    between the road's edges and the walls; bends only)
//         props      MeshComponent (mesh "sceneryNN": the buildings, lamps,
//                    trees and, on piece00, the start gantry that
//                    SampleScenery.h places beside the piece; pieces with
//                    none have no props)
//       collision_ground/mesh   MeshShapeComponent of the road's triangles
//       lane_forward, lane_reverse   TrafficLaneComponent
//       roadblock    SpecialObjectComponent, TrackPositionComponent (pieces 01 and 07)
//         barrier    RigidBodyComponent (group 32), BoxColliderComponent,
//                    MeshComponent (mesh "roadblock", SampleGadgetsRoad.h)
//     mainpath       PathComponent
//     ground_collider  RigidBodyComponent, GroundColliderComponent (the
//                      pieces' road shapes, then the grass)
//       grass        MeshShapeComponent of the mesh "grass_ground" (not
//                    drawn): off-road grass over all of the drawn grass
//                    beside the road, level with the road
//     wall_collider    RigidBodyComponent, MeshColliderComponent
//       shape        MeshShapeComponent of the mesh "walls"
//   checklineN       CheckLineComponent (N = 0..3)
//   scenery          MeshComponent (mesh "grass": the ground the oval lies
//                    on, 180 x 120 m, 0.1 m below the road)
//     walls          MeshComponent (mesh "walls", concrete)
//     barrier        MeshComponent (mesh "barrier": a red and white guard
//                    rail on the walls' road side, 0.45 to 0.85 m up)
//   checklines       CheckLineListComponent
//   coneN            a roadside cone (SampleTrackCones.h)
//
// The model's textures (SampleTextures.h): the road's asphalt with its lane
// markings, u across the road from its left edge and v along the main
// path (one repeat every 8 m, running on across the pieces' joins); the
// kerbs' and the rail's red and white blocks; concrete on the walls; grass
// on the ground; the scenery's atlas.
//
// Every run writes the same bytes.

#include <string>

namespace samplecontent {

// Below the resource folder; the scene names its files from "/published".
extern const char kSampleTrackFolder[];
extern const char kSampleTrackScenePath[];
// The tutorial races on a track of its own name: the oval again.
extern const char kSampleTutorialTrackScenePath[];
extern const char kSampleTrackModelPath[];
extern const char kSampleTrackHeightsPath[];

// Each whole file; empty when it cannot be made.
std::string MakeSampleTrackScene();
std::string MakeSampleTrackModel();
std::string MakeSampleTrackHeights();

}  // namespace samplecontent
