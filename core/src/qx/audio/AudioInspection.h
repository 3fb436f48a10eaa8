#pragma once
// What the audio system plays, as a snapshot for tests and the debug
// screens: every live instance with its parameters and the gains that make
// up what it is heard at, every category with its gain through the tree,
// the listener, and what is loaded. Taken by AudioSystem::Inspect; the
// snapshot is the caller's (ordinary containers) and does not change after.

#include <cstdint>
#include <string>
#include <vector>

#include "qx/audio/AudioVector.h"

namespace qx {
namespace audio {

struct ParameterInspection {
    std::string m_Name;
    float m_Value = 0.0f;
    bool m_KeyedOff = false;
};

struct LayerInspection {
    // "bank.fsb:sample".
    std::string m_Sample;
    // The layer's curves: volume 0 to 1, pitch in octaves.
    float m_CurveVolume = 1.0f;
    float m_CurvePitch = 0.0f;
    // Seconds into the clip.
    double m_Position = 0.0;
    // Past its clip's end (a non-looping event).
    bool m_Ended = false;
};

struct InstanceInspection {
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
    std::string m_Path;
    std::string m_Category;
    unsigned int m_State = 0;  // EventState bits
    bool m_Is3D = false;
    bool m_ProjectReleased = false;
    // What the instance is heard at: m_EventVolume * m_Volume *
    // m_CategoryGain * m_DistanceGain * m_FadeGain (each layer's curve
    // volume comes on top). 0 when idle.
    float m_Gain = 0.0f;
    float m_EventVolume = 1.0f;
    float m_Volume = 1.0f;
    float m_CategoryGain = 1.0f;
    float m_DistanceGain = 1.0f;
    float m_FadeGain = 1.0f;
    // -1 left to 1 right of the listener; 0 for 2D events.
    float m_Pan = 0.0f;
    // Octaves: the event's, the instance's and the category road's.
    float m_Pitch = 0.0f;
    Vector3 m_Position;
    Vector3 m_Velocity;
    Vector3 m_Orientation;
    double m_SecondsPlayed = 0.0;
    std::vector<ParameterInspection> m_Parameters;
    std::vector<LayerInspection> m_Layers;
};

struct CategoryInspection {
    std::string m_Path;  // "master", "sounds/ui"
    float m_Volume = 1.0f;
    bool m_Mute = false;
    float m_Pitch = 0.0f;
    // Volume times every parent's; 0 under a mute.
    float m_Gain = 1.0f;
    float m_TotalPitch = 0.0f;
};

struct ListenerInspection {
    Vector3 m_Position;
    Vector3 m_Velocity;
    Vector3 m_Forward{0.0f, 0.0f, 1.0f};
    Vector3 m_Up{0.0f, 1.0f, 0.0f};
};

struct BankInspection {
    std::string m_Path;
    unsigned int m_StreamInstance = 0;
};

struct AudioInspection {
    bool m_Initialised = false;
    // "null" or "sdl".
    std::string m_Output;
    int m_SampleRate = 0;
    int m_Channels = 0;
    // Seconds of playback the clock has given since Init.
    double m_Seconds = 0.0;
    std::vector<InstanceInspection> m_Instances;
    std::vector<CategoryInspection> m_Categories;
    ListenerInspection m_Listener;
    std::vector<std::string> m_Projects;
    std::vector<BankInspection> m_PreloadedBanks;

    // Null when absent.
    const InstanceInspection* FindInstance(const std::string& path) const;
    const CategoryInspection* FindCategory(const std::string& path) const;
};

}  // namespace audio
}  // namespace qx
