/*
 * Builds the four files of the main menu: a road model, a scene that lays it out three times in a
 * row, a camera model and a table of camera clips. The camera model holds one long animation of an
 * eye and a target, and the clip table cuts it into 14 named paths. Path i has the same index in
 * kSampleMenuCameraPaths, in kPaths, in the keys and in the frame numbers, so these must change
 * together. MakeSampleMainMenu returns all four files or, if one fails, none.
 */
#include "SampleMainMenu.h"

#include <cstdint>
#include <string>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "OldFormatFile.h"
#include "SampleMenuBackdrop.h"
#include "SampleTextures.h"
#include "SceneDatabaseFile.h"

namespace samplecontent {

// Entry i names the movement described by kPaths[i]. The ending "_LOOP" has a meaning of its own:
// MakeCameraClips marks such clips as looping.
const char* const kSampleMenuCameraPaths[14] = {
    "CAMERA_MAINMENU_LOOP",
    "CAMERA_MAINMENU_CAREERSELECT_LOOP",
    "CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT",
    "CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT_ZOOM",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU_ZOOM",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_COP",
    "CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_RACER",
    "CAMERA_MAINMENU_TRANSITION_COP_TO_CAREERSELECT",
    "CAMERA_MAINMENU_TRANSITION_RACER_TO_CAREERSELECT",
    "CAMERA_MAINMENU_TRANSITION_COP_TO_CARSELECT",
    "CAMERA_MAINMENU_TRANSITION_RACER_TO_CARSELECT",
    "CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_COP",
    "CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_RACER",
};

namespace {

// The model's path twice: as the file is written, and as the scene refers to it, wide and with a
// leading slash. Both must name the same file.
const char kRoadModelPath[] = "published/scenes/main_menu.m3g";
const wchar_t kRoadModelAsset[] = L"/published/scenes/main_menu.m3g";
const char kScenePath[] = "published/scenes/main_menu.scene.sb";
const char kCameraModelPath[] = "published/models/cameras/camera_intro.m3g";
const char kCameraClipsPath[] = "published/models/cameras/camera_intro.bin";

constexpr float kRoadLength = 256.0f;
constexpr float kRoadHalfWidth = 6.0f;
constexpr float kAsphaltRepeat = 8.0f;  // units of road a texture covers
constexpr int kRoadCount = 3;
// The cop stands at -3 and the racer at 3, each in the middle of its half of the road, which runs
// from -6 to 6.
constexpr float kCarMarkX = 3.0f;

// Each path: 50 frames of 40 ms; its keys at its first and last frame, so
// that neighbouring paths never share a key.
constexpr uint16_t kPathFrames = 50;
// Keys are timed in milliseconds but clips in frames, so the fps written in MakeCameraClips has to
// describe this same rate; 40 ms is 25 frames a second.
constexpr int32_t kFrameMilliseconds = 40;
constexpr int32_t kPathMilliseconds = kPathFrames * kFrameMilliseconds;
constexpr int kPathCount = 14;
// The M3G repeat mode CONSTANT: the sequence holds its end value instead of wrapping, and looping
// is left to the clip table.
constexpr uint8_t kConstant = 192;

using Object = M3GWriter::Object;
using Ref = M3GWriter::Ref;
using F = OldFormatFile;
using V = std::vector<float>;

// Where the camera stands and looks in each view.
struct View {
    // Both need exactly three values, x, y and z, as the key sequences are declared with three
    // components.
    V eye;
    V target;
};
const View kMenu{{-7.0f, 2.5f, -9.0f}, {0.0f, 0.6f, 2.0f}};
const View kMenuDrift{{-5.0f, 3.0f, -10.0f}, {0.5f, 0.6f, 2.0f}};
const View kCareers{{0.0f, 3.5f, -11.0f}, {0.0f, 0.6f, 0.0f}};
const View kCareersDrift{{1.5f, 3.2f, -11.0f}, {0.0f, 0.6f, 0.0f}};
const View kZoom{{-2.0f, 1.5f, -5.0f}, {0.0f, 0.6f, 0.0f}};
// The cop's and the racer's views mirror each other in x; a change to one needs the same change to
// the other to keep the sides alike.
const View kCop{{-6.0f, 1.4f, -5.0f}, {-kCarMarkX, 0.6f, 0.0f}};
const View kRacer{{6.0f, 1.4f, -5.0f}, {kCarMarkX, 0.6f, 0.0f}};
const View kCopSelect{{-1.0f, 1.8f, -6.0f}, {-kCarMarkX, 0.5f, 0.0f}};
const View kRacerSelect{{1.0f, 1.8f, -6.0f}, {kCarMarkX, 0.5f, 0.0f}};

// A path's views at its start, its middle (the zoom and the loops' turn)
// and its end, in kSampleMenuCameraPaths order.
struct PathViews {
    // Paths point to shared views, so one that ends at kCareers and another that starts there meet
    // at exactly the same spot, without a jump.
    const View* start;
    const View* middle;  // null: straight from start to end
    const View* end;
};
const PathViews kPaths[kPathCount] = {
    {&kMenu, &kMenuDrift, &kMenu},          {&kCareers, &kCareersDrift, &kCareers},
    {&kMenu, nullptr, &kCareers},           {&kMenu, &kZoom, &kCareers},
    {&kCareers, nullptr, &kMenu},           {&kCareers, &kZoom, &kMenu},
    {&kCareers, nullptr, &kCop},            {&kCareers, nullptr, &kRacer},
    {&kCop, nullptr, &kCareers},            {&kRacer, nullptr, &kCareers},
    {&kCop, nullptr, &kCopSelect},          {&kRacer, nullptr, &kRacerSelect},
    {&kCopSelect, nullptr, &kCop},          {&kRacerSelect, nullptr, &kRacer},
};

// Chains a key sequence, a controller and a track into an empty group whose translation is
// animated. The sequence's length is that of all 14 paths, 28000 ms, so every key must lie within
// it. Returns 0 if one of the parts cannot be made.
Ref AddAnimatedGroup(M3GWriter& file, const std::string& name, const std::vector<M3GWriter::Keyframe>& keys)
{
    const Ref sequence =
        file.AddKeyframeSequence(Object{name + "_path", {}, {}}, kLinear, kConstant, kPathCount * kPathMilliseconds, 3, keys);
    const Ref controller = file.AddAnimationController(Object{"AC_" + name, {}, {}}, 1.0f, 1.0f);
    if (!sequence || !controller)
        return 0;
    const Ref track = file.AddAnimationTrack({}, sequence, controller, kTranslation);
    if (!track)
        return 0;
    return file.AddGroup(Object{name, {track}, {}}, {});
}

// The keys of the eye (or of the target) over every path.
std::vector<M3GWriter::Keyframe> PathKeys(bool eye)
{
    std::vector<M3GWriter::Keyframe> keys;
    for (int i = 0; i < kPathCount; ++i) {
        const int32_t start = i * kPathMilliseconds;
        // The last frame's time, not the next path's start: path 0 has keys at 0 and 1960 and path
        // 1 begins at 2000. The change of view in the 40 ms between belongs to no clip. A middle
        // key, where there is one, falls halfway, at 980 for path 0.
        const int32_t last = start + (kPathFrames - 1) * kFrameMilliseconds;
        const PathViews& path = kPaths[i];
        keys.push_back({start, eye ? path.start->eye : path.start->target});
        if (path.middle)
            keys.push_back({(start + last) / 2, eye ? path.middle->eye : path.middle->target});
        keys.push_back({last, eye ? path.end->eye : path.end->target});
    }
    return keys;
}

std::string MakeCameraModel()
{
    M3GWriter file;
    const Ref eye = AddAnimatedGroup(file, "Look_from", PathKeys(true));
    const Ref target = AddAnimatedGroup(file, "Look_at", PathKeys(false));
    // A single key keeps the cars' marks still. They sit at the same x as the targets of the cop
    // and racer views.
    const Ref cop = AddAnimatedGroup(file, "J_car_cop_root", {{0, {-kCarMarkX, 0.0f, 0.0f}}});
    const Ref racer = AddAnimatedGroup(file, "J_car_racer_root", {{0, {kCarMarkX, 0.0f, 0.0f}}});
    if (!eye || !target || !cop || !racer)
        return std::string();
    file.AddGroup(Object{"camera_intro", {}, {}}, {eye, target, cop, racer});
    return file.Build();
}

std::string MakeCameraClips()
{
    OldFormatFile file;
    std::vector<uint32_t> clips;
    for (int i = 0; i < kPathCount; ++i) {
        const std::string name = kSampleMenuCameraPaths[i];
        // The length test comes first because size() is unsigned, and subtracting 5 from a shorter
        // name would wrap round.
        const bool loops = name.size() > 5 && name.compare(name.size() - 5, 5, "_LOOP") == 0;
        // Path 3 gets frames 150 to 199, which at 40 ms are 6000 to 7960, exactly the times of its
        // first and last keys. The highest frame, 699, fits easily in 16 bits.
        const uint16_t first = static_cast<uint16_t>(i * kPathFrames);
        clips.push_back(file.Add("channel", {
                                                {"id", F::Text(name)},
                                                {"startframe", F::U16(first)},
                                                {"endframe", F::U16(static_cast<uint16_t>(first + kPathFrames - 1))},
                                                {"loop", F::Bool(loops)},
                                                {"blendTime", F::U16(0)},
                                                {"blendSnap", F::Bool(true)},
                                            }));
    }
    // Records are added from the leaves up, because a parent lists its children by the numbers
    // that Add returned for them.
    const uint32_t model = file.Add(
        "model", {{"fps", F::F32(kFramesPerSecond)}, {"blended", F::Bool(false)}, {"Children", F::Records(clips)}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({model})}}));
    return file.Build();
}

// One road piece: a strip along z, centred on the origin, its faces up.
std::string MakeRoadModel()
{
    M3GWriter file;
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    // Without culling the strip shows from both sides, so the order of its corners cannot hide it.
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref asphalt = AddSampleTexture(file, MakeSampleAsphaltImage());
    if (!asphalt)
        return std::string();
    const float h = kRoadLength * 0.5f;
    const V positions = {-kRoadHalfWidth, 0.0f, -h, kRoadHalfWidth, 0.0f, -h,
                         -kRoadHalfWidth, 0.0f, h,  kRoadHalfWidth, 0.0f, h};
    V coords;
    // Texture coordinates come from x and z, so the asphalt is not stretched: 1.5 repeats across
    // and 32 along. The ends lie at -16 and 16, whole numbers, so the pattern runs on from one
    // road piece to the next; a length that is no multiple of 8 could show a seam.
    for (size_t k = 0; k < positions.size(); k += 3)
        coords.insert(coords.end(), {positions[k] / kAsphaltRepeat, positions[k + 2] / kAsphaltRepeat});
    M3GWriter::VertexBufferParts parts;
    parts.positions = file.AddVertexArray({}, 3, positions);
    parts.texCoords = file.AddVertexArray({}, 2, coords);
    const Ref road = file.AddMesh(
        {"road", {}, {}}, file.AddVertexBuffer({"vertices", {}, {}}, parts),
        {file.AddSubmesh({}, file.AddTriangleStrips({"indices", {}, {}}, 0, {4}),
                         file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite, {asphalt}))});
    // The grass and the blocks along it.
    std::vector<Ref> meshes = AddSampleMenuVergeMeshes(file, kRoadLength, kRoadHalfWidth);
    // Verges that cannot be made fail the whole model, as the scene's verge actors refer to this
    // same file.
    if (meshes.empty())
        return std::string();
    meshes.insert(meshes.begin(), road);
    file.AddGroup(Object{"main_menu", {}, {}}, meshes);
    return file.Build();
}

std::string MakeScene()
{
    namespace sf = scenefile;
    sf::DatabaseFile file;
    std::vector<sf::sb::Object> actors;
    for (int i = 0; i < kRoadCount; ++i) {
        // Each piece is centred on its origin, so origins at z 0, 256 and 512 give an unbroken
        // road from -128 to 640. The camera stands near z -10 and looks along it. The mesh name
        // "road" must match the one given in MakeRoadModel, and each piece carries its own verge
        // actor.
        const sf::Actor road{L"road_" + std::to_wstring(i + 1),
                             {sf::TransformObject(file, 0.0f, 0.0f, static_cast<float>(i) * kRoadLength),
                              sf::MeshOf(file, kRoadModelAsset, L"road")},
                             {SampleMenuVergeActor(file, kRoadModelAsset)}};
        actors.push_back(sf::WriteTrackActor(file, road));
    }
    // The sky is added once, beside the road pieces and not inside one of them.
    actors.push_back(sf::WriteTrackActor(file, SampleMenuSkyActor(file)));
    const sf::sb::Object data = file.Bag(sf::Fields().List(L"actors", actors));
    file.SetRoot(L"asset", file.Write(L"Asset", sf::Fields().Object(L"data", data)));
    return file.Save();
}

}  // namespace

std::vector<SampleContentFile> MakeSampleMainMenu()
{
    const std::string road = MakeRoadModel();
    const std::string scene = MakeScene();
    const std::string camera = MakeCameraModel();
    const std::string clips = MakeCameraClips();
    // All or nothing: an empty result tells the caller of the failure, and a scene is not handed
    // over without the model it refers to.
    if (road.empty() || scene.empty() || camera.empty() || clips.empty())
        return {};
    return {SampleContentFile{kRoadModelPath, road}, SampleContentFile{kScenePath, scene},
            SampleContentFile{kCameraModelPath, camera}, SampleContentFile{kCameraClipsPath, clips}};
}

}  // namespace samplecontent
