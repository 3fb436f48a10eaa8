#pragma once
// The sample sounds: every event project (".fev") and sample bank (".fsb")
// the game opens under "published/sounds", in the audio layer's formats
// (core/src/platform/linux/audio/ProjectFile.h and SampleBankFile.h),
// with synthesised clips so that each event is heard and tells itself
// apart:
//
//   ui/ui.fev                 "ui/generic/<name>" for back, tap, locked,
//                             camera, select, popup_no, popup_yes, popup,
//                             toggle, radial, navigate, home: short blips,
//                             each its own pitch, category sounds/ui;
//                             "ui/unique/countdown", "go" and
//                             "racetimer_beep", the race HUD's;
//                             "ui/unique/select_tier/cop" and "racer",
//                             "ui/unique/event/unlock", "select" and
//                             "play", the event maps' and details'
//   music/music.fev           "music/music/t1", "t2", "t3", "main_menu":
//                             looping chords, category music, 1 s fade-out
//   music_licensed/...fev     "music_licensed/music/licensed", the same
//   effects/effects.fev       "effects/collisions/impact" (3D), "cone" and
//                             "scrape" (one-shots of a car's collisions),
//                             "effects/eventeffects/busted_camera" and
//                             "busted_sfx" (a wreck's one-shots),
//                             "effects/powerups/pickup", "nitro_ready"
//                             and "nitro_full" (the HUD's nitro gauge),
//                             "effects/tyres/skid" (3D, looping, "slip")
//   vo/vo.fev                 "vo/race/go", "vo/cinematic/intro"
//   engine/<name>.fev, .fsb   "<name>/car/<name>/<name>_engine": a looping
//                             3D hum whose "rpm" (0 to 1) raises its pitch
//                             an octave and its volume, category
//                             sounds/in_game/engine; its bank is the one
//                             the game preloads itself
//
// Each project's bank lies beside it under the project's own name.

#include <cstdint>
#include <string>
#include <vector>

namespace samplecontent {

// The engine sound of the sample cars.
extern const char kSampleEngineName[];

struct SampleSoundFile {
    // Below the resource folder ("published/sounds/ui/ui.fev").
    std::string m_Path;
    std::string m_Bytes;
};

// Every project and bank, in the order above.
std::vector<SampleSoundFile> MakeSampleSounds();

// One clip of a bank: mono PCM16 at `rate`, looping [loopStart, loopEnd)
// (both 0: the whole clip).
struct SampleSoundClip {
    std::string m_Name;
    int m_Rate = 11025;
    std::vector<int16_t> m_Samples;
    uint32_t m_LoopStart = 0;
    uint32_t m_LoopEnd = 0;
};

// A whole sample bank file.
std::string MakeSampleSoundBank(const std::vector<SampleSoundClip>& clips);

}  // namespace samplecontent
