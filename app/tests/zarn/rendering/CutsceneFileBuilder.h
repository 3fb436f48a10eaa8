#pragma once
// The two files of a camera cutscene, built for tests from the format
// tables: the ".m3g" scene (a root group holding one group per animated
// node, each keyed on the clip timeline in milliseconds) and its clip table
// (clips with their trigger and window cues, 25 frames a second, frames of
// 40 ms, not blended).
//
//     CutsceneSceneBuilder scene;
//     scene.Node("camera", {{0, {0, 0, 0}}, {4000, {40, 0, 0}}});
//     files.AddFile(L"/cut.m3g", scene.Build());
//     CutsceneClip clip("intro", 0, 100);
//     clip.windows.push_back({"fov:40:60", 25, 75});
//     files.AddFile(L"/cut.bin", ClipTableFile({clip}));

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cutscenetest {

// One key of a node's track: clip time in milliseconds and the value
// (x, y, z for a translation, x, y, z, w for an orientation).
struct NodeKey {
    int32_t time;
    std::vector<float> value;
};

class CutsceneSceneBuilder {
public:
    // A group under the root, its translation keyed linearly and, when keys
    // are given, its orientation spherically; held at the end keys outside
    // them.
    CutsceneSceneBuilder& Node(const std::string& name, const std::vector<NodeKey>& translation,
                               const std::vector<NodeKey>& orientation = {});
    // The header and the records, the root group (named "root") last.
    std::string Build() const;

private:
    struct AnimatedNode {
        std::string name;
        std::vector<NodeKey> translation;
        std::vector<NodeKey> orientation;
    };
    std::vector<AnimatedNode> m_Nodes;
};

struct CutsceneClip {
    CutsceneClip(std::string clipId, uint16_t start, uint16_t end)
        : id(std::move(clipId)), startFrame(start), endFrame(end)
    {
    }

    struct Trigger {
        std::string name;
        uint16_t frame;
    };
    struct Window {
        std::string name;
        uint16_t startFrame;
        uint16_t endFrame;
    };

    std::string id;
    uint16_t startFrame;
    uint16_t endFrame;
    bool loop = false;
    std::vector<Trigger> triggers;
    std::vector<Window> windows;
};

std::string ClipTableFile(const std::vector<CutsceneClip>& clips);

}  // namespace cutscenetest
