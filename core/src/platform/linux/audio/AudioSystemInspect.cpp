// The inspector's snapshot of an audio system.
#include "qx/audio/AudioSystem.h"

#include <utility>

#include "platform/linux/audio/AudioSystemImpl.h"

namespace qx {
namespace audio {

// Copies the state into plain values that do not point back into the system, so the result can be
// kept while the system changes. Gains and pitches are worked out through the Compute methods from
// the current state. Before Init there is no output, and its fields keep their defaults.
AudioInspection AudioSystem::Inspect() const
{
    const AudioSystemImpl& impl = *m_Impl;
    AudioInspection out;
    out.m_Initialised = impl.m_Initialised;
    if (impl.m_Output) {
        out.m_Output = impl.m_Output->GetName();
        out.m_SampleRate = impl.m_Output->GetSampleRate();
        out.m_Channels = impl.m_Output->GetChannels();
    }
    out.m_Seconds = impl.m_Seconds;
    out.m_Listener = impl.m_Listener;

    // Each entry is built in place and moved in: an instance's strings and
    // lists are not copied a second time (the runner takes a snapshot every
    // frame).
    out.m_Categories.reserve(impl.m_Categories.size());
    for (const CategoryNode& node : impl.m_Categories) {
        CategoryInspection c;
        c.m_Path = node.m_Path.c_str();
        c.m_Volume = node.m_Volume;
        c.m_Mute = node.m_Mute;
        c.m_Pitch = node.m_Pitch;
        // The index comes from the element's address, so the loop must go by reference; a copy
        // would give a meaningless index.
        impl.ComputeCategoryRoad(static_cast<int>(&node - impl.m_Categories.data()), &c.m_Gain, &c.m_TotalPitch);
        out.m_Categories.push_back(std::move(c));
    }

    for (std::size_t s = 0; s < impl.m_Instances.size(); ++s) {
        const InstanceSlot& instance = impl.m_Instances[s];
        // A freed slot has no definition, and the line below would dereference null.
        if (!instance.m_Live)
            continue;
        const EventDefinition& e = *instance.m_Definition;
        const InstanceMix mix = impl.ComputeMix(instance);
        InstanceInspection v;
        // The index in m_Instances, which differs from the place in the list once a free slot has
        // been skipped.
        v.m_Slot = static_cast<uint32_t>(s);
        v.m_Generation = instance.m_Generation;
        v.m_Path = instance.m_Path.c_str();
        v.m_Category = impl.m_Categories[instance.m_Category].m_Path.c_str();
        // The flags are combined; an instance that is idle gives 0.
        v.m_State = (instance.m_Playing ? kEventPlaying : 0u) | (instance.m_Stopping ? kEventStopping : 0u) |
                    (instance.m_Virtual ? kEventVirtual : 0u);
        v.m_Is3D = e.m_Is3D;
        v.m_ProjectReleased = instance.m_ProjectReleased;
        v.m_Gain = mix.m_Gain;
        v.m_EventVolume = e.m_Volume;
        v.m_Volume = instance.m_Volume;
        v.m_CategoryGain = mix.m_CategoryGain;
        v.m_DistanceGain = mix.m_DistanceGain;
        v.m_FadeGain = instance.m_FadeGain;
        v.m_Pan = mix.m_Pan;
        // Pitches add up where gains multiply: 1 from the event, 2 from the instance and -0.5 from
        // the categories give 2.5.
        v.m_Pitch = e.m_Pitch + instance.m_Pitch + mix.m_CategoryPitch;
        v.m_Position = instance.m_Position;
        v.m_Velocity = instance.m_Velocity;
        v.m_Orientation = instance.m_Orientation;
        v.m_SecondsPlayed = instance.m_SecondsPlayed;
        v.m_Parameters.reserve(instance.m_Parameters.size());
        for (std::size_t p = 0; p < instance.m_Parameters.size(); ++p) {
            ParameterInspection pv;
            // GetEvent stores one state for each parameter of the definition, in its order, so the
            // index fits both lists.
            pv.m_Name = e.m_Parameters[p].m_Name.c_str();
            pv.m_Value = instance.m_Parameters[p].m_Value;
            pv.m_KeyedOff = instance.m_Parameters[p].m_KeyedOff;
            v.m_Parameters.push_back(std::move(pv));
        }
        v.m_Layers.reserve(instance.m_Layers.size());
        for (std::size_t l = 0; l < instance.m_Layers.size(); ++l) {
            const LayerState& layer = instance.m_Layers[l];
            LayerInspection lv;
            // Bank and sample are joined by a colon, as in "steps:left".
            lv.m_Sample = std::string(e.m_Layers[l].m_Bank.c_str()) + ":" + e.m_Layers[l].m_Sample.c_str();
            lv.m_CurveVolume = impl.ComputeLayerVolume(instance, static_cast<int>(l));
            lv.m_CurvePitch = impl.ComputeLayerPitch(instance, static_cast<int>(l));
            // Turns clip frames into seconds: 22050 frames at a rate of 44100 give 0.5.
            lv.m_Position = layer.m_Position / layer.m_Clip->m_SampleRate;
            lv.m_Ended = layer.m_Ended;
            v.m_Layers.push_back(std::move(lv));
        }
        out.m_Instances.push_back(std::move(v));
    }

    for (const ProjectSlot& project : impl.m_Projects) {
        // A released project is left out here, while its instances still appear above, marked by
        // m_ProjectReleased.
        if (project.m_Live)
            out.m_Projects.push_back(project.m_Data->m_Name.c_str());
    }
    // A path may appear more than once, with a different stream instance each time.
    for (const PreloadEntry& entry : impl.m_Preloaded) {
        BankInspection b;
        b.m_Path = entry.m_Path.c_str();
        b.m_StreamInstance = entry.m_StreamInstance;
        out.m_PreloadedBanks.push_back(std::move(b));
    }
    return out;
}

}  // namespace audio
}  // namespace qx
