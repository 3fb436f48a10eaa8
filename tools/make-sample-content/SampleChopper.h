#pragma once
// The police helicopter of the chase races: its procedural model and its
// prefab, which the event loader puts into a chase race.
//
//   published/models/chopper.m3g   group "chopper_model": the meshes "body",
//                                  "tail", "main_rotor_blades",
//                                  "rear_rotor_blades" and "searchlight"
//                                  (each with "vertices", "indices" and
//                                  appearance "look"), and the empty groups
//                                  "main_rotor" (a looping clip turning it
//                                  about Y, a turn every 400 ms) and
//                                  "rear_rotor" (about X, a turn every
//                                  200 ms)
//   published/objects/chopper.sb   prefab "root": a "ChopperComponent"
//                                  ("LayerName" "ChopperComponent") and a
//                                  track position on the root; below it
//                                  "chopper" with MESH_body/mesh,
//                                  MESH_tail/mesh, MESH_main_rotor (the
//                                  animated group) with its "mesh",
//                                  MESH_rear_rotor likewise and
//                                  MESH_searchlight_add/mesh
//
// The nose points along +Z. Every run writes the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "M3GWriter.h"
#include "SampleGameContent.h"

namespace samplecontent {

// An axis-aligned box of a sample model, in model units.
struct SampleBox {
    float lowX, lowY, lowZ, highX, highY, highZ;
};
// Adds one named mesh of the boxes (twelve triangles each, vertex buffer
// "vertices", triangles "indices", appearance "look" in the colour, with
// the blending given) to the file and answers it; 0 when it cannot.
M3GWriter::Ref AddSampleBoxMesh(M3GWriter& file, const std::string& name, const std::vector<SampleBox>& boxes,
                                uint32_t argb, int32_t blending, M3GWriter::Ref polygon);

extern const char kSampleChopperModelPath[];
extern const char kSampleChopperPrefabPath[];

// The whole model file; empty when it cannot be made.
std::string MakeSampleChopperModel();
// The whole prefab file; empty when it cannot be made.
std::string MakeSampleChopperPrefab();
// Appends both; false when either cannot be made.
bool AppendSampleChopper(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
