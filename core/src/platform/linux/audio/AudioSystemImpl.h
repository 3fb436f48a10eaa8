#pragma once
// The state behind an AudioSystem and its handles (private to the layer).
// Slots are reused; each reuse bumps the slot's generation so that a handle
// to what was there before is refused.
//
// Thread and owner: shared by the system (strongly) and its handles
// (weakly); used on the system's thread only. The output holds none of it.

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/linux/audio/AudioMemory.h"
#include "platform/linux/audio/AudioOutput.h"
#include "platform/linux/audio/ProjectFile.h"
#include "platform/linux/audio/SampleBankFile.h"
#include "qx/audio/AudioEvent.h"
#include "qx/audio/AudioInspection.h"
#include "qx/audio/AudioSystem.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

using SampleBankDataPtr = std::shared_ptr<const SampleBankData>;

// A null vector (left as it was) or three finite floats.
inline bool IsFiniteVector(const Vector3* v)
{
    return !v || IsFinite(v->x, v->y, v->z);
}

// The generation a slot takes when freed: never 0, which only a handle
// never filled in carries.
inline uint32_t NextGeneration(uint32_t generation)
{
    return generation + 1 == 0 ? 1 : generation + 1;
}

// The first free slot of an array of slots (m_Live false), a new one at
// generation 1 at the end when none is.
template <class Array, class... Args>
std::size_t TakeFreeSlot(Array& slots, Args&&... args)
{
    std::size_t slot = 0;
    while (slot < slots.size() && slots[slot].m_Live)
        ++slot;
    if (slot == slots.size()) {
        slots.emplace_back(std::forward<Args>(args)...);
        slots.back().m_Generation = 1;
    }
    return slot;
}

struct CategoryNode {
    explicit CategoryNode(const AudioMemoryHooks* hooks) : m_Path(AudioAllocator<char>(hooks)) {}
    AudioString m_Path;
    // -1 for "master".
    int m_Parent = -1;
    float m_Volume = 1.0f;
    bool m_Mute = false;
    float m_Pitch = 0.0f;
};

struct ParameterState {
    float m_Value = 0.0f;
    bool m_KeyedOff = false;
};

struct LayerState {
    SampleClipPtr m_Clip;
    // In clip frames.
    double m_Position = 0.0;
    bool m_Ended = false;
};

struct InstanceSlot {
    explicit InstanceSlot(const AudioMemoryHooks* hooks)
        : m_Path(AudioAllocator<char>(hooks)), m_Parameters(AudioAllocator<ParameterState>(hooks)), m_Layers(AudioAllocator<LayerState>(hooks))
    {
    }
    uint32_t m_Generation = 0;
    bool m_Live = false;
    EventDefinitionPtr m_Definition;
    AudioString m_Path;
    uint32_t m_ProjectSlot = 0;
    uint32_t m_ProjectGeneration = 0;
    int m_Category = 0;
    bool m_Playing = false;
    bool m_Stopping = false;
    bool m_Virtual = false;
    bool m_ProjectReleased = false;
    // A finished callback is owed in the next Update.
    bool m_FinishPending = false;
    float m_Volume = 1.0f;
    float m_Pitch = 0.0f;
    float m_FadeGain = 1.0f;
    Vector3 m_Position;
    Vector3 m_Velocity;
    Vector3 m_Orientation;
    double m_SecondsPlayed = 0.0;
    // Clock times (ms) from which the layers and the fade advance: a Start
    // or Stop between Updates counts from when it was made.
    int64_t m_PlayFromMs = 0;
    int64_t m_FadeFromMs = 0;
    AudioArray<ParameterState> m_Parameters;
    AudioArray<LayerState> m_Layers;
    EventCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

struct ProjectSlot {
    explicit ProjectSlot(const AudioMemoryHooks* hooks)
        : m_Path(AudioAllocator<char>(hooks)), m_Folder(AudioAllocator<char>(hooks)), m_OwnBanks(AudioAllocator<std::pair<const AudioString, SampleBankDataPtr>>(hooks))
    {
    }
    uint32_t m_Generation = 0;
    bool m_Live = false;
    std::shared_ptr<const ProjectData> m_Data;
    AudioString m_Path;
    // Ends with "/" unless empty.
    AudioString m_Folder;
    // Banks the project read itself, by full path.
    AudioMap<AudioString, SampleBankDataPtr> m_OwnBanks;
};

struct BankSlot {
    uint32_t m_Generation = 0;
    bool m_Live = false;
    SampleBankDataPtr m_Data;
};

struct PreloadEntry {
    explicit PreloadEntry(const AudioMemoryHooks* hooks) : m_Path(AudioAllocator<char>(hooks)) {}
    AudioString m_Path;
    unsigned int m_StreamInstance = 0;
    SampleBankDataPtr m_Data;
};

// What one instance is heard at, apart from its layers' curves.
struct InstanceMix {
    float m_CategoryGain = 1.0f;
    float m_DistanceGain = 1.0f;
    float m_Pan = 0.0f;
    float m_CategoryPitch = 0.0f;
    // m_EventVolume * m_Volume * category * distance * fade; 0 when idle.
    float m_Gain = 0.0f;
};

struct AudioSystemImpl {
    explicit AudioSystemImpl(const AudioMemoryHooks* hooks);

    const AudioMemoryHooks* m_Hooks;
    std::weak_ptr<AudioSystemImpl> m_Self;
    bool m_Initialised = false;
    SpeakerMode m_SpeakerMode = SpeakerMode::Stereo;
    AudioInitSettings m_Settings;
    int m_MaxVoices = 0;
    int64_t m_LastUpdateMs = 0;
    double m_Seconds = 0.0;
    AudioArray<CategoryNode> m_Categories;
    AudioArray<InstanceSlot> m_Instances;
    AudioArray<ProjectSlot> m_Projects;
    AudioArray<BankSlot> m_Banks;
    AudioArray<PreloadEntry> m_Preloaded;
    ListenerInspection m_Listener;
    std::shared_ptr<IAudioOutput> m_Output;
    int m_LiveInstances = 0;
    // Inside Update: a finished callback may not call Update again.
    bool m_Updating = false;

    int64_t ReadClock() const;

    // Null for a stale or foreign handle.
    InstanceSlot* FindInstance(const AudioHandle& handle);
    ProjectSlot* FindProject(const AudioHandle& handle);
    BankSlot* FindBank(const AudioHandle& handle);
    CategoryNode* FindCategory(const AudioHandle& handle);
    // -1 when absent.
    int FindCategoryIndex(const char* path) const;
    // Declares the path and its parents; the index of the path.
    int AddCategory(const AudioString& path);

    // Ends playing now; the callback, if any, follows in the next Update.
    void FinishInstance(InstanceSlot& instance);
    void FreeInstance(InstanceSlot& instance);
    void ReleaseProject(ProjectSlot& project);

    // The volumes (0 under a mute) multiplied and the pitches added from a
    // category up to "master".
    void ComputeCategoryRoad(int category, float* gain, float* pitch) const;
    InstanceMix ComputeMix(const InstanceSlot& instance) const;
    float ComputeLayerVolume(const InstanceSlot& instance, int layer) const;
    float ComputeLayerPitch(const InstanceSlot& instance, int layer) const;

    // AudioSystemUpdate.cpp
    void Advance(int64_t nowMs);
    void DeliverCallbacks();
    void SubmitVoices();
};

// A handle's system, locked for the length of a call, and what the handle
// names there; false, with one line on "audio/warn" naming the call, for a
// null or stale handle or one of a released system.
struct ResolvedInstance {
    std::shared_ptr<AudioSystemImpl> m_System;
    InstanceSlot* m_Slot = nullptr;
};
bool ResolveInstance(const AudioHandle& handle, const char* call, ResolvedInstance* resolved);

// Reads a whole platform file: NotFound when it does not exist.
Result ReadAudioFile(const char* path, AudioArray<uint8_t>* bytes);

}  // namespace audio
}  // namespace qx
