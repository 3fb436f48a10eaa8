#pragma once
// Runs generated events headless, one after the other, as fast as the
// machine allows: no window (a headless GL context serves the loader's
// uploads), null audio, the save and options of a first start, the AI
// controller of the player's side in place of the player (the tutorial
// keeps the player's own, answered by ScriptedInput), 33 ms frames from a
// virtual clock, and one master seed for every random stream (the engine
// clock's seed, the race seed source, the AI's decision and roadblock
// draws, the application's fast random). Each run writes one object of the
// JSON trace: the states with their frame, the tutorial's steps, the cop
// spawner's states, game events, HUD messages and warnings, sounds, line
// crossings, positions (with the helicopter's target), a determinism digest
// every 300 frames, every car found below the road's surface (the frame it
// went below, where, and for how many frames), the results and the save.
//
// An event that does not load is a run of its own, "failed" in the trace
// with the reason, never an end of the program. A run that reaches no
// result by the frame limit ends there, "frame_limit" in the trace.
//
// Threads: the calling thread is the game thread (and the GL thread); the
// loader's stages run on one worker while it serves their render jobs, and
// nothing else runs beside the race.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JsonWriter.h"
#include "ScriptedInput.h"
#include "qx/QXString.h"

namespace racerunner {

struct RunOptions {
    uint32_t seed = 1;
    // Five minutes and a half of 33 ms frames: a race of a few minutes
    // reaches its result well before.
    int maxFrames = 10000;
    int digestInterval = 300;
    // Runs the events with the tutorial pending (the loader then races
    // them on the tutorial's track); a mode that runs the tutorial gets the
    // tutorial's input.
    bool tutorial = false;
    // Machine settings ("--device_name=Host", "--net_discovery_port=N",
    // "--net_impair=TEXT"), applied to the platform as the program applies
    // its own.
    std::vector<std::string> machineSettings;
    // The player's car driven by a person at the keys (KeyDriver) in place
    // of the AI; the tutorial keeps its scripted input.
    bool keyDriver = false;
    // Two-player mode: "host" or "join"; empty races alone.
    std::string twoPlayer;
    // The virtual frames tied to the wall clock at this many times real
    // time; 0 runs as fast as the machine allows.
    double pace = 0.0;
};

enum class RunOutcome {
    kResult,      // the race reached its result
    kFrameLimit,  // still racing at the frame limit
    kLoadFailed,  // the event could not be raced (the trace says why)
};

struct RunSummary {
    std::string event;
    RunOutcome outcome = RunOutcome::kLoadFailed;
    int frames = 0;
    // One per digest frame, in order.
    std::vector<std::string> digests;
    // Frames on which a car of the race (enabled, not traffic) was below
    // the road's surface, or over no ground at all, summed over the cars.
    int belowRoadFrames = 0;
    // A two-player race: the result exchanged, as this device knows it.
    bool resultExchanged = false;
};

const char* GetOutcomeName(RunOutcome outcome);

class RaceRunner {
public:
    // The trace is not owned; it must outlive the runner.
    RaceRunner(const RunOptions& options, JsonWriter& trace);
    ~RaceRunner();

    RaceRunner(const RaceRunner&) = delete;
    RaceRunner& operator=(const RaceRunner&) = delete;

    // The content folder make-sample-content wrote (its "published" is
    // mounted as "/published", and it is the bundle's folder), the
    // documents folder whose "var" takes the save (emptied of the save
    // before each run), the headless context and the audio. Once, before
    // anything else asks the platform. False, with a log line, when any
    // cannot be had.
    bool Start(const std::string& contentFolder, const std::string& documentsFolder);

    // One event by its id below "/published/event/" ("police_chase_test",
    // "kit/roadrace_01"): one trace object.
    RunSummary RunEvent(const qx::String& eventId);

    // The two-player race of the options' side over the Wi-Fi backend
    // (TwoPlayerSession.h): one trace object, with the session's result
    // record ("two_player") or, when the session could not be set up,
    // "failed" with the reason.
    RunSummary RunTwoPlayer();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace racerunner
