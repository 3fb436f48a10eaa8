#pragma once
// The project file (".fev"): a project's categories and sound events, as
// text. One statement a line; words are separated by spaces or tabs; "#"
// starts a comment that runs to the line's end; blank lines are skipped.
// Numbers are decimal (an optional sign, digits, an optional fraction and
// exponent), finite. Names are printable ASCII without spaces.
//
//   qx-audio-project 1              first statement: magic and version
//   project NAME                    second: the project's name, the first
//                                   element of its event paths; no "/"
//   category PATH                   declares a category and its parents
//                                   ("sounds/in_game/tyres"); "master" is
//                                   the root and is never written
//   event GROUP/.../NAME            opens an event: at least a group and a
//                                   name ("generic/back"); unique
//     category PATH                 the category it plays through, declared
//                                   above; "master" when absent
//     mode 2d|3d                    2d when absent
//     distance MIN MAX              3d attenuation range in metres,
//                                   0 < MIN <= MAX; 1 and 10000 when absent
//     rolloff inverse|linear        inverse (MIN / d, held beyond MAX) or
//                                   linear (1 at MIN down to 0 at MAX);
//                                   inverse when absent
//     volume V                      0 to 1; 1 when absent
//     pitch P                       octaves, -4 to 4; 0 when absent
//     loop on|off                   layers repeat their clips' loop range;
//                                   off when absent
//     fadeout SECONDS               fade on a Stop that allows it, 0 to 60;
//                                   0 when absent
//     parameter NAME MIN MAX [velocity V] [sustain S]
//                                   a parameter starting at MIN; with a
//                                   velocity (units a second) it moves by
//                                   itself while the event plays, holding
//                                   at S (MIN <= S <= MAX) until keyed off
//     layer BANK SAMPLE             a clip: BANK a sample bank file in the
//                                   project file's folder ("ui.fsb")
//     curve PARAMETER volume|pitch X:Y X:Y ...
//                                   on the layer above: Y (volume 0 to 1,
//                                   pitch -4 to 4 octaves) by the declared
//                                   parameter's value X, X strictly
//                                   ascending, linear between points and
//                                   held beyond the ends; curves multiply
//                                   (volume) or add (pitch)
//   end                             closes the event
//
// Every event needs at least one layer. Statements other than these, a
// statement in the wrong place, a missing or extra word, a bad number or a
// value out of range refuse the whole file with one line on
// "audio/AudioFile/warn" naming the line and what is wrong.
//
// Thread: any; the function keeps no state.

#include <cstddef>
#include <memory>

#include "platform/linux/audio/AudioMemory.h"

namespace qx {
namespace audio {

constexpr char kProjectMagic[] = "qx-audio-project";
constexpr int kProjectVersion = 1;
// The widest pitch anything in the layer takes, in octaves either way.
constexpr float kMaxPitchOctaves = 4.0f;

enum class Rolloff { Inverse, Linear };

struct CurvePoint {
    float m_X = 0.0f;
    float m_Y = 0.0f;
};

struct ParameterCurve {
    explicit ParameterCurve(const AudioMemoryHooks* hooks) : m_Points(AudioAllocator<CurvePoint>(hooks)) {}
    // Into the event's parameters.
    int m_Parameter = 0;
    bool m_Pitch = false;
    AudioArray<CurvePoint> m_Points;

    float Evaluate(float x) const;
};

struct LayerDefinition {
    explicit LayerDefinition(const AudioMemoryHooks* hooks)
        : m_Bank(AudioAllocator<char>(hooks)), m_Sample(AudioAllocator<char>(hooks)), m_Curves(AudioAllocator<ParameterCurve>(hooks))
    {
    }
    AudioString m_Bank;
    AudioString m_Sample;
    AudioArray<ParameterCurve> m_Curves;
};

struct ParameterDefinition {
    explicit ParameterDefinition(const AudioMemoryHooks* hooks) : m_Name(AudioAllocator<char>(hooks)) {}
    AudioString m_Name;
    float m_Minimum = 0.0f;
    float m_Maximum = 1.0f;
    float m_Velocity = 0.0f;
    bool m_HasSustain = false;
    float m_Sustain = 0.0f;
};

struct EventDefinition {
    explicit EventDefinition(const AudioMemoryHooks* hooks)
        : m_Path(AudioAllocator<char>(hooks)),
          m_Category(AudioAllocator<char>(hooks)),
          m_Parameters(AudioAllocator<ParameterDefinition>(hooks)),
          m_Layers(AudioAllocator<LayerDefinition>(hooks))
    {
    }
    // Within the project ("generic/back").
    AudioString m_Path;
    AudioString m_Category;
    bool m_Is3D = false;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    Rolloff m_Rolloff = Rolloff::Inverse;
    float m_Volume = 1.0f;
    float m_Pitch = 0.0f;
    bool m_Loop = false;
    float m_FadeOutSeconds = 0.0f;
    AudioArray<ParameterDefinition> m_Parameters;
    AudioArray<LayerDefinition> m_Layers;

    // -1 when absent.
    int FindParameter(const char* name) const;
};

// Events are shared: an instance keeps its definition after its project
// has gone.
using EventDefinitionPtr = std::shared_ptr<const EventDefinition>;

struct ProjectData {
    explicit ProjectData(const AudioMemoryHooks* hooks)
        : m_Name(AudioAllocator<char>(hooks)), m_Categories(AudioAllocator<AudioString>(hooks)), m_Events(AudioAllocator<EventDefinitionPtr>(hooks))
    {
    }
    AudioString m_Name;
    // As declared, parents not added.
    AudioArray<AudioString> m_Categories;
    AudioArray<EventDefinitionPtr> m_Events;

    // Null when absent.
    EventDefinitionPtr FindEvent(const char* path) const;
};

// `origin` names the text in log lines (a path). False leaves `project`
// empty.
bool ReadProject(const char* text, std::size_t size, const char* origin, ProjectData* project);

}  // namespace audio
}  // namespace qx
