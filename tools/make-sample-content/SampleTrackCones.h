#pragma once
// The roadside cones of the sample oval: loose props standing along the
// outer edge of the north straight (z = +35, a metre inside the road's
// edge and two inside the wall), where the start of a lap passes them.
// Each is a root actor "coneN" of the track scene:
//
//   coneN   Transform at (x, 0.25, 35), RigidBodyComponent (mass 5,
//           group 1), BoxColliderComponent (0.2, 0.25, 0.2),
//           TrackPositionComponent, TrackCollidableComponent (its piece),
//           MeshComponent (mesh "cone" of the track model's group "oval")
//
// The cone mesh is an orange four-sided pyramid, 0.4 m across and 0.5 m
// tall, centred on its actor.

#include <vector>

#include "M3GWriter.h"

namespace samplecontent {

struct SampleCone {
    float x;
    float z;
    // The track piece it stands on ("pieceNN"), in driving order.
    int piece;
};

extern const float kSampleConeHalfWidth;
extern const float kSampleConeHalfHeight;
extern const float kSampleConeMass;

// In driving order along the straight.
std::vector<SampleCone> SampleTrackCones();

// Adds the mesh "cone" to the track model and answers it.
M3GWriter::Ref AddSampleConeMesh(M3GWriter& file, M3GWriter::Ref compositing, M3GWriter::Ref polygon);

}  // namespace samplecontent
