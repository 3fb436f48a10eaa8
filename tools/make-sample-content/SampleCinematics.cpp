/*
 * Makes the race's event camera and the outro states as data. The camera is a pair of files: a
 * model of four groups that slide along straight lines, and a table that marks out one clip of
 * that motion by frame numbers. Both rest on the same length, given once in milliseconds and once
 * in frames. The outro states are prefab actors handed to the caller to place, and one shared
 * builder aims each of them at the racer.
 */
#include "SampleCinematics.h"

#include <cstdint>
#include <string>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "OldFormatFile.h"

namespace samplecontent {

namespace {

const char kModelPath[] = "published/models/cameras/camera_events.m3g";
const char kClipsPath[] = "published/models/cameras/camera_events.bin";
const char kClipName[] = "CAMERA_EVENTINTRO_INTERCEPTOR_COP";

constexpr int32_t kCameraClipMilliseconds = 4000;
// Has to agree with kCameraClipMilliseconds at the table's 25 frames a second: 100 / 25 = 4 s.
constexpr uint16_t kCameraClipFrames = 100;

// The codes of the format.
constexpr uint8_t kConstant = 192;

// The racer's car, as the cinematic state names its targets.
constexpr int32_t kTargetRacer = 2;
constexpr float kEscapeSeconds = 3.0f;

using Object = M3GWriter::Object;
using Ref = M3GWriter::Ref;
using F = OldFormatFile;

// A group whose translation runs linearly from one point to another over
// the clip, held at the end.
Ref AddMovingGroup(M3GWriter& file, const std::string& name, const std::vector<float>& from,
                   const std::vector<float>& to)
{
    // Two keys are enough for a straight, even run; Look_from, for one, passes (-0.5, 2, 5) at
    // 2000 ms. The 3 is the number of values in a key: x, y and z.
    const Ref sequence = file.AddKeyframeSequence(Object{name + "_path", {}, {}}, kLinear, kConstant,
                                                  kCameraClipMilliseconds, 3, {{0, from}, {kCameraClipMilliseconds, to}});
    const Ref controller = file.AddAnimationController(Object{"AC_" + name, {}, {}}, 1.0f, 1.0f);
    if (!sequence || !controller)
        return 0;
    const Ref track = file.AddAnimationTrack({}, sequence, controller, kTranslation);
    if (!track)
        return 0;
    return file.AddGroup(Object{name, {track}, {}}, {});
}

std::string MakeModel()
{
    M3GWriter file;
    const Ref eye = AddMovingGroup(file, "Look_from", {-6.0f, 2.0f, 14.0f}, {5.0f, 2.0f, -4.0f});
    // The look-at point follows the racer's path raised by 0.5, and the cop covers the same 30
    // units as the racer, so the aim stays on the racer and the gap stays at 8.
    const Ref target = AddMovingGroup(file, "Look_at", {0.0f, 0.5f, 0.0f}, {0.0f, 0.5f, -30.0f});
    const Ref racer = AddMovingGroup(file, "racer", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -30.0f});
    const Ref cop = AddMovingGroup(file, "cop", {0.0f, 0.0f, 8.0f}, {0.0f, 0.0f, -22.0f});
    if (!eye || !target || !racer || !cop)
        return std::string();
    file.AddGroup(Object{"camera_events", {}, {}}, {eye, target, racer, cop});
    return file.Build();
}

std::string MakeClips()
{
    OldFormatFile file;
    // Records are added from the innermost outwards, because a parent's "Children" needs the
    // values Add returned for its children. The window covers frames 50 to 100, the clip's last
    // two seconds.
    const uint32_t fov = file.Add("window", {{"id", F::Text("fov:50:60")},
                                             {"startframe", F::U16(kCameraClipFrames / 2)},
                                             {"endframe", F::U16(kCameraClipFrames)}});
    const uint32_t clip = file.Add("channel", {
                                                  {"id", F::Text(kClipName)},
                                                  {"startframe", F::U16(0)},
                                                  {"endframe", F::U16(kCameraClipFrames)},
                                                  {"loop", F::Bool(false)},
                                                  {"blendTime", F::U16(0)},
                                                  {"blendSnap", F::Bool(true)},
                                                  {"Children", F::Records({fov})},
                                              });
    const uint32_t model = file.Add("model", {{"fps", F::F32(kFramesPerSecond)},
                                              {"blended", F::Bool(false)},
                                              {"Children", F::Records({clip})}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({model})}}));
    return file.Build();
}

// The step's actor takes its name from the state, as in "BustedOutroState_step".
PrefabActor OutroState(const std::wstring& name, const PrefabRecord& step)
{
    PrefabRecord state(L"CinematicStateComponent");
    state.Int(L"Target", kTargetRacer);
    return PrefabActor{name, {state}, {PrefabActor{name + L"_step", {step}, {}}}};
}

}  // namespace

PrefabActor SampleExplosionOutroState()
{
    PrefabRecord explode(L"ExplodeCarCinematicComponent");
    // An outro explosion sets its own trigger when it starts.
    explode.Float(L"TriggerTime", 0.0f).Int(L"IsOutro", 1);
    return OutroState(L"BustedOutroState", explode);
}

PrefabActor SampleEscapeOutroState()
{
    PrefabRecord escape(L"EscapeCarCinematicComponent");
    escape.Float(L"TriggerTime", kEscapeSeconds);
    return OutroState(L"EscapedOutroState", escape);
}

std::vector<SampleContentFile> MakeSampleCinematics()
{
    const std::string model = MakeModel();
    // Without the model the clips would have nothing to play, so neither file is returned.
    if (model.empty())
        return {};
    return {SampleContentFile{kModelPath, model}, SampleContentFile{kClipsPath, MakeClips()}};
}

}  // namespace samplecontent
