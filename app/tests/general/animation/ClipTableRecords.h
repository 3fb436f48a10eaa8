#pragma once
// The records of a clip table (the ".bin" beside a model) from the
// format's key table, over OldFormatTree: a "root" whose "Children" hold one
// "model" (frames a second, blended or not) whose "Children" are its clips
// ("channel", with their "trigger" and "window" children) and the nodes
// kept out of blending ("exclude").
//
//     const auto file = Root({Model(30.0f, true, {Channel("idle", 50, 80)})}).BuildFile();

#include <cstdint>
#include <string>
#include <vector>

#include "support/OldFormatTree.h"

namespace cliptable {

using qx::testsupport::OldFormatTree;

// A looping clip of 50 ms cross-fade that snaps.
OldFormatTree Channel(const std::string& id, uint16_t start, uint16_t end);
OldFormatTree Trigger(const std::string& id, uint16_t frame);
OldFormatTree Window(const std::string& id, uint16_t start, uint16_t end);
OldFormatTree Exclude(const std::string& node);
OldFormatTree Model(float fps, bool blended, const std::vector<OldFormatTree>& children);
OldFormatTree Root(const std::vector<OldFormatTree>& children);

}  // namespace cliptable
