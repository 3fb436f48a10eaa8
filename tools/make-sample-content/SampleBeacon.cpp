/*
 * Builds the beacon's model and its clip table in memory and returns each as a string of bytes.
 * Both builders work from the leaves up: each add call returns a handle that a later call takes,
 * so parts must exist before the whole that holds them. The two results share no data but must
 * agree on the clip names "bob" and "sweep" and on the length, where 40 frames of 40 ms match the
 * 1600 ms of the keyframes.
 */
#include "SampleBeacon.h"

#include <cstdint>
#include <vector>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "OldFormatFile.h"

namespace samplecontent {

const char kSampleBeaconModelPath[] = "published/models/beacon.m3g";
const char kSampleBeaconClipsPath[] = "published/models/beacon.bin";

namespace {

constexpr float kHalfSize = 0.06f;
constexpr uint32_t kLampColour = 0xFFFF00FFu;
// One clip's length in milliseconds, and the keyframe half way.
constexpr int32_t kClipMilliseconds = 1600;
constexpr int32_t kHalfClipMilliseconds = kClipMilliseconds / 2;
constexpr float kBobAmplitude = 0.2f;
constexpr float kSweepAmplitude = 0.3f;

// The clip table: frames of 40 ms, so 40 frames are one clip.
constexpr uint16_t kClipFrames = 40;
constexpr uint16_t kBlendMilliseconds = 500;

using Object = M3GWriter::Object;
using Ref = M3GWriter::Ref;

// A looping track of the lamp's translation between two positions.
Ref AddSwing(M3GWriter& file, const char* clip, const std::vector<float>& from, const std::vector<float>& to)
{
    const std::string id(clip);
    // Two keyframes are enough for a full swing: after the one at 800 ms the looping sequence runs
    // back towards the first, which it meets again at 1600 ms. For "bob" that puts y at 0 after
    // 400 ms.
    const Ref sequence = file.AddKeyframeSequence(Object{id, {}, {}}, kLinear, kLoop, kClipMilliseconds, 3,
                                                  {{0, from}, {kHalfClipMilliseconds, to}});
    const Ref controller = file.AddAnimationController(Object{"AC_" + id, {}, {}}, 1.0f, 1.0f);
    // A zero ref stands for a refused object; it is passed on as zero, which the caller tests
    // before it builds the mesh.
    if (!sequence || !controller)
        return 0;
    return file.AddAnimationTrack({}, sequence, controller, kTranslation);
}

using F = OldFormatFile;

// The marker is the handle of a trigger or window already added to the same file; it becomes the
// channel's one child.
uint32_t AddChannel(OldFormatFile& file, const char* id, uint32_t marker)
{
    return file.Add("channel", {
                                   {"id", F::Text(id)},
                                   {"startframe", F::U16(0)},
                                   {"endframe", F::U16(kClipFrames)},
                                   {"loop", F::Bool(true)},
                                   {"blendTime", F::U16(kBlendMilliseconds)},
                                   {"blendSnap", F::Bool(false)},
                                   {"Children", F::Records({marker})},
                               });
}

}  // namespace

std::string MakeSampleBeaconModel()
{
    M3GWriter file;
    const float h = kHalfSize;
    // One strip: lower left, lower right, upper left, upper right.
    const Ref positions = file.AddVertexArray({}, 3, {-h, -h, 0, h, -h, 0, -h, h, 0, h, h, 0});
    const Ref vertices = file.AddVertexBuffer({}, positions, kOpaqueWhite);
    // One strip of four vertices starting at vertex 0, which gives the square's two triangles.
    const Ref strip = file.AddTriangleStrips({}, 0, {4});
    const Ref compositing = file.AddCompositingMode({}, false, false, kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref look = file.AddAppearance({}, compositing, polygon, kLampColour);
    const Ref submesh = file.AddSubmesh({}, strip, look);
    const Ref bob = AddSwing(file, "bob", {0.0f, -kBobAmplitude, 0.0f}, {0.0f, kBobAmplitude, 0.0f});
    const Ref sweep = AddSwing(file, "sweep", {-kSweepAmplitude, 0.0f, 0.0f}, {kSweepAmplitude, 0.0f, 0.0f});
    if (!positions || !bob || !sweep)
        return std::string();
    // Both tracks hang on the same mesh and drive its translation, so the weights given to the
    // clips decide where the lamp is.
    const Ref lamp = file.AddMesh(Object{"lamp", {bob, sweep}, {}}, vertices, {submesh});
    file.AddGroup(Object{"beacon", {}, {}}, {lamp});
    return file.Build();
}

std::string MakeSampleBeaconClips()
{
    OldFormatFile file;
    // Frame 20 is 800 ms, the moment "bob" reaches its highest point.
    const uint32_t top = file.Add("trigger", {{"id", F::Text("top")}, {"atframe", F::U16(kClipFrames / 2)}});
    // Frames 10 to 30 are 400 to 1200 ms, the half of the sweep in which x is not below 0. The
    // multiplication must come first: 40 * 3 / 4 is 30, while 3 / 4 alone would be 0 in integers.
    const uint32_t swing = file.Add("window", {{"id", F::Text("swing")},
                                               {"startframe", F::U16(kClipFrames / 4)},
                                               {"endframe", F::U16(kClipFrames * 3 / 4)}});
    const uint32_t bob = AddChannel(file, "bob", top);
    const uint32_t sweep = AddChannel(file, "sweep", swing);
    const uint32_t model = file.Add("model", {{"fps", F::F32(kFramesPerSecond)},
                                              {"blended", F::Bool(true)},
                                              {"Children", F::Records({bob, sweep})}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({model})}}));
    return file.Build();
}

}  // namespace samplecontent
