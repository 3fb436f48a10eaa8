#pragma once
// The clip table of a 3D model: the file beside a ".m3g" (same name, ".bin")
// in the older chunked format, with the model's clips ("channels"), each a
// frame range with its loop and cross-fade settings, the trigger frames and
// frame windows inside it, and the nodes kept out of blending.
//
// GetAnimData3D reads each file once and shares the table between every
// model and cutscene that names it. Models load on loader tasks' workers
// as well as on the game thread, so the shared map is locked; a table
// itself is not changed after Load and is read without a lock.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

class AnimData3D {
public:
    struct AnimTrigger {
        qx::String name;
        int frame = 0;
    };
    struct AnimWindow {
        qx::String name;
        int startFrame = 0;
        int endFrame = 0;
    };
    struct BlendExclude {
        qx::String nodeName;
    };
    struct AnimChannel {
        int startFrame = 1;
        int endFrame = 100;
        bool loop = true;
        // Milliseconds.
        int blendTime = 50;
        bool blendSnap = true;
        // "AC_" + the clip id in a blended table, empty otherwise.
        qx::String controllerName;
        orvostl::vector<boost::shared_ptr<AnimTrigger>> triggers;
        orvostl::vector<boost::shared_ptr<AnimWindow>> windows;
    };
    using ChannelMap = orvostl::hash_map<qx::String, boost::shared_ptr<AnimChannel>, qx::StringHash>;

    AnimData3D();
    virtual ~AnimData3D();

    // Replaces this table's contents with the file's; false, nothing
    // changed, when the file cannot be read as a clip table.
    bool Load(const qx::String& path);

    // The shared table of the path, read on the first request. A path that
    // cannot be read gives an empty table, kept for the rest of the run.
    static boost::shared_ptr<AnimData3D> GetAnimData3D(const qx::String& path);
    // Drops every shared table (tests; the map otherwise lives to exit).
    static void ClearCache();

    // The clip of that id, or the one fallback clip (frames 1 to 100,
    // looping, blend time 50, snap) that every table shares.
    const AnimChannel& GetChannel(const qx::String& id) const;
    bool GetChannelIsValid(const qx::String& id) const;
    // The id at that position of the channels in file order (a clip id
    // stored again keeps its first place); empty past the end. The player
    // starts the first of them at full weight.
    qx::String GetChannelAnimId(int index) const;
    int GetChannelCount() const { return static_cast<int>(m_Channels.size()); }

    float GetFramesPerSecond() const { return m_FramesPerSecond; }
    bool IsBlended() const { return m_Blended; }
    const orvostl::vector<boost::shared_ptr<BlendExclude>>& GetBlendExcludes() const { return m_BlendExcludes; }
    const ChannelMap& GetChannels() const { return m_Channels; }

private:
    float m_FramesPerSecond = 0.0f;
    bool m_Blended = false;
    orvostl::vector<boost::shared_ptr<BlendExclude>> m_BlendExcludes;
    ChannelMap m_Channels;
    orvostl::vector<qx::String> m_ChannelOrder;
};
