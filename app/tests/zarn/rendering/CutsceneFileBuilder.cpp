/*
 * Turns lists of keys and clips into the bytes of the two files a cutscene is loaded from. Node
 * collects nodes in memory and returns the builder so that calls chain. Build then writes them
 * out: for each node the tracks first, each after its sequence and controller, then the group that
 * refers to them, and last the root over the groups. That order matters because a record can name
 * another only by the number Add returned for it. ClipTableFile is independent of the scene and
 * nests cues in channels, channels in a model and the model in a root.
 */
#include "CutsceneFileBuilder.h"

#include "support/M3GBuilder.h"
#include "support/OldFormatTree.h"

namespace cutscenetest {

namespace {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using qx::testsupport::OldFormatTree;

// Record types, interpolations, repeat modes and animated properties of the
// format's tables.
constexpr uint8_t kAnimationController = 1;
constexpr uint8_t kAnimationTrack = 2;
constexpr uint8_t kGroup = 9;
constexpr uint8_t kKeyframeSequence = 19;
constexpr uint8_t kLinear = 176;
constexpr uint8_t kSlerp = 177;
constexpr uint8_t kConstant = 192;
constexpr uint32_t kOrientation = 268;
constexpr uint32_t kTranslation = 275;

// A sequence over the keys, its time running with world time from 0 (a
// controller of speed 1 and weight 1, always active), and the track that
// binds them to the property.
uint32_t AddTrack(M3GBuilder& file, const std::vector<NodeKey>& keys, uint8_t interpolation, uint32_t property)
{
    // The component count is taken from the first key, so all keys of a track must have the same
    // number of values. The list must not be empty, since front() and back() are undefined then;
    // Build checks this before it calls.
    const uint32_t components = static_cast<uint32_t>(keys.front().value.size());
    M3GRecord sequence;
    // The duration is the time of the last key, so keys must come in time order. Two translation
    // keys at 0 and 4000 give duration 4000, valid range 0 to 1, 3 components and 2 keys.
    sequence.Object3D()
        .U8(interpolation)
        .U8(kConstant)
        .U8(0)
        .U32(static_cast<uint32_t>(keys.back().time))
        .U32(0)
        .U32(static_cast<uint32_t>(keys.size() - 1))
        .U32(components)
        .U32(static_cast<uint32_t>(keys.size()));
    for (const NodeKey& key : keys) {
        sequence.I32(key.time);
        for (float v : key.value)
            sequence.F32(v);
    }
    const uint32_t sequenceRef = file.Add(kKeyframeSequence, sequence);
    const uint32_t controller =
        file.Add(kAnimationController, M3GRecord().Object3D().F32(1.0f).F32(1.0f).I32(0).I32(0).F32(0.0f).I32(0));
    return file.Add(kAnimationTrack, M3GRecord().Object3D().Ref(sequenceRef).Ref(controller).U32(property));
}

}  // namespace

CutsceneSceneBuilder& CutsceneSceneBuilder::Node(const std::string& name, const std::vector<NodeKey>& translation,
                                                 const std::vector<NodeKey>& orientation)
{
    m_Nodes.push_back(AnimatedNode{name, translation, orientation});
    return *this;
}

std::string CutsceneSceneBuilder::Build() const
{
    M3GBuilder file;
    file.AddHeader();
    std::vector<uint32_t> groups;
    for (const AnimatedNode& node : m_Nodes) {
        std::vector<uint32_t> tracks;
        if (!node.translation.empty())
            tracks.push_back(AddTrack(file, node.translation, kLinear, kTranslation));
        if (!node.orientation.empty())
            tracks.push_back(AddTrack(file, node.orientation, kSlerp, kOrientation));
        // The closing zero is the group's child count: an animated node has no children, while the
        // root below writes its count followed by that many references.
        groups.push_back(file.Add(
            kGroup, M3GRecord().Object3D(0, tracks, {M3GRecord::Name(node.name)}).NoTransform().NodeFields().U32(0)));
    }
    M3GRecord root;
    root.Object3D(0, {}, {M3GRecord::Name("root")})
        .NoTransform()
        .NodeFields()
        .U32(static_cast<uint32_t>(groups.size()));
    for (uint32_t group : groups)
        root.Ref(group);
    file.Add(kGroup, root);
    return file.Build();
}

std::string ClipTableFile(const std::vector<CutsceneClip>& clips)
{
    std::vector<OldFormatTree> channels;
    for (const CutsceneClip& clip : clips) {
        OldFormatTree channel("channel");
        channel.Text("id", clip.id)
            .U16("startframe", clip.startFrame)
            .U16("endframe", clip.endFrame)
            .Bool("loop", clip.loop)
            .U16("blendTime", 50)
            .Bool("blendSnap", true);
        std::vector<OldFormatTree> cues;
        for (const CutsceneClip::Trigger& trigger : clip.triggers)
            cues.push_back(OldFormatTree("trigger").Text("id", trigger.name).U16("atframe", trigger.frame));
        for (const CutsceneClip::Window& window : clip.windows) {
            cues.push_back(OldFormatTree("window")
                               .Text("id", window.name)
                               .U16("startframe", window.startFrame)
                               .U16("endframe", window.endFrame));
        }
        // A clip without triggers or windows gets no "Children" entry at all, rather than an empty
        // one.
        if (!cues.empty())
            channel.Children("Children", cues);
        channels.push_back(channel);
    }
    OldFormatTree model("model");
    // At 25 frames a second a frame lasts 40 ms, so end frame 100 lies at 4000 ms, matching scene
    // keys that end at 4000.
    model.F32("fps", 25.0f).Bool("blended", false).Children("Children", channels);
    const std::vector<uint8_t> bytes = OldFormatTree("root").Children("Children", {model}).BuildFile();
    // Copied by iterator range, so zero bytes inside the file do not cut the string short.
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace cutscenetest
