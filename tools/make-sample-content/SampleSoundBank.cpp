#include "SampleSoundBank.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "ByteWriter.h"
#include "SampleCareerSelect.h"
#include "SampleGadgetsEmpStrip.h"
#include "SampleGadgetsRoad.h"
#include "SampleHUDGadgets.h"
#include "SampleResults.h"
#include "SampleCareerResults.h"
#include "WriterBasics.h"

namespace samplecontent {

const char kSampleEngineName[] = "boxv8";

namespace {

constexpr int kRate = 11025;

// A tone of `seconds` at `hertz` (and, when given, a fifth and an octave
// above for a chord), shaped by a short attack and, for one-shots, a decay
// to silence.
std::vector<int16_t> Tone(double hertz, double seconds, double amplitude, bool chord, bool decay)
{
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = std::sin(2.0 * kPi * hertz * t);
        if (chord)
            v = (v + std::sin(2.0 * kPi * hertz * 1.5 * t) + std::sin(2.0 * kPi * hertz * 2.0 * t)) / 3.0;
        double envelope = std::min(1.0, t / 0.005);
        if (decay)
            envelope *= 1.0 - t / seconds;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * envelope * amplitude * 32767.0));
    }
    return samples;
}

// A buzzing hum: a few harmonics of `hertz`, whole periods long so that it
// loops without a click.
std::vector<int16_t> Hum(double hertz, int periods)
{
    const int frames = static_cast<int>(std::lround(periods * kRate / hertz));
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double phase = 2.0 * kPi * periods * i / frames;
        const double v = 0.6 * std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 0.15 * std::sin(3.0 * phase);
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * 0.5 * 32767.0));
    }
    return samples;
}

// White-ish noise from a fixed linear congruential generator: the same
// bytes on every run.
std::vector<int16_t> Noise(double seconds, double amplitude, bool decay)
{
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    uint32_t state = 12345u;
    for (int i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double v = (static_cast<double>(state >> 8) / 8388608.0) - 1.0;
        const double envelope = decay ? 1.0 - static_cast<double>(i) / frames : 1.0;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * envelope * amplitude * 32767.0));
    }
    return samples;
}

SampleSoundClip SoundClip(const std::string& name, std::vector<int16_t> samples, bool loopWhole = false)
{
    SampleSoundClip clip;
    clip.m_Name = name;
    clip.m_Rate = kRate;
    clip.m_Samples = std::move(samples);
    if (loopWhole) {
        clip.m_LoopStart = 0;
        clip.m_LoopEnd = static_cast<uint32_t>(clip.m_Samples.size());
    }
    return clip;
}

std::string ProjectHead(const std::string& name)
{
    return "# Sample sounds, written by make-sample-content.\nqx-audio-project 1\nproject " + name + "\n";
}

// One event statement block.
std::string SoundEvent(const std::string& path, const std::string& category, const std::string& body, const std::string& bank,
                  const std::string& sample)
{
    return "event " + path + "\n  category " + category + "\n" + body + "  layer " + bank + " " + sample + "\nend\n";
}

}  // namespace

std::string MakeSampleSoundBank(const std::vector<SampleSoundClip>& clips)
{
    std::string out = "QXAB";
    PutU16(out, 1);
    PutU16(out, static_cast<uint32_t>(clips.size()));
    for (const SampleSoundClip& c : clips) {
        out.push_back(static_cast<char>(c.m_Name.size()));
        out += c.m_Name;
        PutU32(out, static_cast<uint32_t>(c.m_Rate));
        PutU16(out, 1);
        PutU32(out, static_cast<uint32_t>(c.m_Samples.size()));
        PutU32(out, c.m_LoopStart);
        PutU32(out, c.m_LoopEnd);
    }
    for (const SampleSoundClip& c : clips) {
        for (int16_t s : c.m_Samples)
            PutU16(out, static_cast<uint16_t>(s));
    }
    return out;
}

std::vector<SampleSoundFile> MakeSampleSounds()
{
    std::vector<SampleSoundFile> files;
    const std::string root = "published/sounds/";

    // Interface blips, a semitone apart from 440 Hz up.
    {
        const char* names[] = {"back", "tap", "locked", "camera", "select", "popup_no",
                               "popup_yes", "popup", "toggle", "radial", "navigate", "home"};
        std::string project = ProjectHead("ui") + "category sounds/ui\n";
        std::vector<SampleSoundClip> clips;
        int step = 0;
        for (const char* name : names) {
            const double hertz = 440.0 * std::pow(2.0, step++ / 12.0);
            clips.push_back(SoundClip(name, Tone(hertz, 0.08, 0.5, false, true)));
            project += SoundEvent(std::string("generic/") + name, "sounds/ui", "", "ui.fsb", name);
        }
        // The race HUD's: the countdown's ticks and its higher GO, and the
        // race timer's beeps of the last seconds.
        const struct {
            const char* name;
            double hertz;
            double seconds;
        } unique[] = {{"countdown", 523.25, 0.18}, {"go", 1046.5, 0.45}, {"racetimer_beep", 880.0, 0.1}};
        for (const auto& u : unique) {
            clips.push_back(SoundClip(u.name, Tone(u.hertz, u.seconds, 0.5, false, true)));
            project += SoundEvent(std::string("unique/") + u.name, "sounds/ui", "", "ui.fsb", u.name);
        }
        // The event maps' and the details': a tier's change, each career's
        // in its own pitch, an event's unlock, the map's OK and the
        // details' accept.
        const struct {
            const char* event;
            const char* clip;
            double hertz;
            double seconds;
        } eventSelect[] = {{"unique/select_tier/cop", "select_tier_cop", 587.33, 0.3},
                           {"unique/select_tier/racer", "select_tier_racer", 659.25, 0.3},
                           {"unique/event/unlock", "event_unlock", 783.99, 0.4},
                           {"unique/event/select", "event_select", 698.46, 0.15},
                           {"unique/event/play", "event_play", 880.0, 0.35},
                           // The car select's step to another car, and the
                           // showroom's new car of each career.
                           {"unique/car_selection", "car_selection", 493.88, 0.15},
                           {"unique/car_unlock/cop", "car_unlock_cop", 523.25, 0.6},
                           {"unique/car_unlock/racer", "car_unlock_racer", 659.25, 0.6}};
        for (const auto& e : eventSelect) {
            clips.push_back(SoundClip(e.clip, Tone(e.hertz, e.seconds, 0.5, false, true)));
            project += SoundEvent(e.event, "sounds/ui", "", "ui.fsb", e.clip);
        }
        // The results screens' (SampleResults.h), the career results'
        // (SampleCareerResults.h) and the career select screens'
        // (SampleCareerSelect.h).
        for (const std::vector<SampleResultsSound>* sounds :
             {&GetSampleResultsSounds(), &GetSampleCareerResultsSounds(), &GetSampleCareerSelectSounds()})
            for (const SampleResultsSound& r : *sounds) {
                clips.push_back(SoundClip(r.clip, Tone(r.hertz, r.seconds, 0.5, false, true)));
                project += SoundEvent(r.event, "sounds/ui", "", "ui.fsb", r.clip);
            }
        files.push_back({root + "ui/ui.fev", project});
        files.push_back({root + "ui/ui.fsb", MakeSampleSoundBank(clips)});
    }

    // Music: looping chords, one root note a track.
    {
        const struct {
            const char* name;
            double hertz;
        } tracks[] = {{"t1", 220.0}, {"t2", 246.94}, {"t3", 261.63}, {"main_menu", 196.0}};
        std::string project = ProjectHead("music") + "category music\n";
        std::vector<SampleSoundClip> clips;
        for (const auto& t : tracks) {
            clips.push_back(SoundClip(t.name, Tone(t.hertz, 1.0, 0.3, true, false), true));
            project += SoundEvent(std::string("music/") + t.name, "music", "  loop on\n  fadeout 1\n", "music.fsb", t.name);
        }
        files.push_back({root + "music/music.fev", project});
        files.push_back({root + "music/music.fsb", MakeSampleSoundBank(clips)});

        files.push_back({root + "music_licensed/music_licensed.fev",
                         ProjectHead("music_licensed") + "category music\n" +
                             SoundEvent("music/licensed", "music", "  loop on\n  fadeout 1\n", "music_licensed.fsb", "licensed")});
        files.push_back({root + "music_licensed/music_licensed.fsb",
                         MakeSampleSoundBank({SoundClip("licensed", Tone(293.66, 1.0, 0.3, true, false), true)})});
    }

    // Race effects: collisions, gadgets, sirens and tyres.
    {
        std::string project = ProjectHead("effects") +
                              "category sounds/in_game/collisions\ncategory sounds/in_game/powerups\n"
                              "category sounds/in_game/tyres\ncategory sounds/in_game/siren\n";
        project += SoundEvent("collisions/impact", "sounds/in_game/collisions", "  mode 3d\n  distance 5 150\n", "effects.fsb", "impact");
        project += SoundEvent("powerups/pickup", "sounds/in_game/powerups", "", "effects.fsb", "pickup");
        project += "event tyres/skid\n  category sounds/in_game/tyres\n  mode 3d\n  distance 5 100\n  loop on\n"
                   "  fadeout 0.2\n  parameter slip 0 1\n  layer effects.fsb skid\n  curve slip volume 0:0 1:1\nend\n";
        const struct {
            const char* name;
            double volume;
        } impacts[] = {{"car_light", 0.4}, {"car_medium", 0.7}, {"car_heavy", 1.0}, {"overdrive", 1.0},
                     {"cone", 0.5}, {"scrape", 0.6}};
        for (const auto& i : impacts)
            project += SoundEvent(std::string("collisions/") + i.name, "sounds/in_game/collisions",
                             "  volume " + std::to_string(i.volume) + "\n", "effects.fsb", "impact");
        for (const char* name : {"busted_camera", "busted_sfx", "crackdown_carintro"})
            project += SoundEvent(std::string("eventeffects/") + name, "sounds/in_game/collisions", "", "effects.fsb", "impact");
        for (const char* name : {"emp_cop_lockon", "emp_racer_lockon", "emp_cop_hit", "spikestrip_hit", "spikestrip_cop",
                                 "roadblock_start"})
            project += SoundEvent(std::string("powerups/") + name, "sounds/in_game/powerups", "", "effects.fsb", "pickup");
        project += SoundEvent("powerups/spikestrip_drop", "sounds/in_game/powerups", "  mode 3d\n  distance 5 150\n", "effects.fsb",
                         "pickup");
        project += SoundEvent("powerups/overdrive_stream", "sounds/in_game/powerups", "  loop on\n  fadeout 0.3\n", "effects.fsb",
                         "stream");
        project += SoundEvent("powerups/oilslick", "sounds/in_game/powerups", "  mode 3d\n  distance 5 150\n  loop on\n",
                         "effects.fsb", "stream");
        // Keyed off when the gadget ends: the parameter leaves its sustain
        // and the loop fades away.
        for (const char* name : {"nitro", "jammer_cop", "jammer_racer", "emp_racer_hit"}) {
            const std::string n(name);
            const std::string parameter = n == "nitro" ? "nitro" : n == "emp_racer_hit" ? "emp" : "jammer";
            project += "event powerups/" + n + "\n  category sounds/in_game/powerups\n  loop on\n  parameter " + parameter +
                       " 0 1 velocity 2 sustain 0.5\n  layer effects.fsb stream\n  curve " + parameter +
                       " volume 0:1 0.5:1 1:0\nend\n";
        }
        project += MakeSampleHUDGadgetSoundEvents();
        // A time attack's checkpoint and a speed trap's camera as the car
        // passes them.
        for (const char* name : {"timeattack", "speedtrap"})
            project += SoundEvent(std::string("checkpoints/") + name, "sounds/in_game/powerups", "", "effects.fsb", "pickup");
        project += SoundEvent("cop_player/siren", "sounds/in_game/siren", "", "effects.fsb", "siren");
        project += SoundEvent("cop_3d/siren", "sounds/in_game/siren", "  mode 3d\n  distance 5 300\n", "effects.fsb", "siren");
        project += SoundEvent("traffic/horn", "sounds/in_game/collisions", "  mode 3d\n  distance 5 150\n", "effects.fsb", "siren");
        for (const char* name : {"asphalt", "cement", "gravel", "dirt", "sand", "grass", "chassis_resonance"})
            project += "event tyres/" + std::string(name) +
                       "\n  category sounds/in_game/tyres\n  loop on\n  parameter speed 0 100\n"
                       "  parameter skidFactor -1 2\n  layer effects.fsb roll\n  curve speed volume 0:0 30:1\nend\n";
        files.push_back({root + "effects/effects.fev", project});
        files.push_back({root + "effects/effects.fsb",
                         MakeSampleSoundBank({SoundClip("impact", Noise(0.25, 0.7, true)), SoundClip("pickup", Tone(880.0, 0.2, 0.4, true, true)),
                                              SoundClip("skid", Noise(0.5, 0.3, false), true), SoundClip("stream", Hum(110.0, 55), true),
                                              SoundClip("siren", Tone(740.0, 1.0, 0.4, false, false)), SoundClip("roll", Noise(0.5, 0.2, false), true)})});
    }

    // Voice-over stand-ins: falling tones.
    {
        std::string project = ProjectHead("vo") + "category sounds/in_game/vo\ncategory sounds/vo_cinematic\n";
        project += SoundEvent("race/go", "sounds/in_game/vo", "", "vo.fsb", "go");
        project += SoundEvent("cinematic/intro", "sounds/vo_cinematic", "", "vo.fsb", "intro");
        for (const char* name : {"cop/jammer/lockon", "racer/jammer/lockon", "cop/racer_uturn/uturn", "intro/takedown",
                                 "cop/radius/enter_inner", "cop/radius/exit_inner"})
            project += SoundEvent(name, "sounds/in_game/vo", "", "vo.fsb", "line");
        // The gadgets' lines: the racer's own, and what the cops hear of a
        // racer's overdrive.
        for (const char* name : {"racer/overdrive/activated", "racer/overdrive/charged", "racer/overdrive/charging",
                                 "racer/overdrive/succeeded", "cop/overdrive/started", "cop/overdrive/ended",
                                 "racer/jammer/activated", "racer/jammer/failed", "racer/jammer/succeeded",
                                 "racer/jammer/charged", "racer/jammer/charging"})
            project += SoundEvent(name, "sounds/in_game/vo", "", "vo.fsb", "line");
        for (const char* name : SampleEmpStripVoiceLines())
            project += SoundEvent(name, "sounds/in_game/vo", "", "vo.fsb", "line");
        for (const char* name : SampleRoadGadgetVoiceLines())
            project += SoundEvent(name, "sounds/in_game/vo", "", "vo.fsb", "line");
        // The chases' intro line of the sample engine's car, and their
        // outro lines.
        project += SoundEvent(std::string("intro/") + kSampleEngineName, "sounds/in_game/vo", "", "vo.fsb", "line");
        for (const char* name : {"outro/cop_win", "outro/cop_lose"})
            project += SoundEvent(name, "sounds/in_game/vo", "", "vo.fsb", "line");
        files.push_back({root + "vo/vo.fev", project});
        files.push_back({root + "vo/vo.fsb",
                         MakeSampleSoundBank({SoundClip("go", Tone(660.0, 0.4, 0.5, false, true)), SoundClip("intro", Tone(330.0, 0.6, 0.5, false, true)),
                                              SoundClip("line", Tone(500.0, 0.8, 0.5, false, true))})});
    }

    // The engine: a hum whose pitch follows "RPM" and whose volume follows
    // "LOAD".
    {
        const std::string n = kSampleEngineName;
        std::ostringstream project;
        project << ProjectHead(n) << "category sounds/in_game/engine\n"
                << "event car/" << n << "/" << n << "_engine\n"
                << "  category sounds/in_game/engine\n  mode 3d\n  distance 5 200\n  loop on\n"
                << "  parameter RPM 0 10000\n  parameter LOAD 0 1\n  layer " << n << ".fsb hum\n"
                << "  curve RPM pitch 0:-0.5 7000:1.5\n  curve LOAD volume 0:0.6 1:1\nend\n";
        files.push_back({root + "engine/" + n + ".fev", project.str()});
        files.push_back({root + "engine/" + n + ".fsb", MakeSampleSoundBank({SoundClip("hum", Hum(55.0, 55), true)})});
    }
    return files;
}

}  // namespace samplecontent
