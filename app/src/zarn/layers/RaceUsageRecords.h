#pragma once
// The usage records of one race: when it starts, is restarted, is quit or
// completed, how long it ran, and when a two-player race lost its
// connection. Each goes to the service module's usage store
// (qx::pelio::PELIO::GetPELIO) as a record code with one or two pairs of a
// key and a text. A two-player race's records carry its link type; a
// single-player race's carry the event's description and file name.
//
// The race layer owns one for its life and calls it at the moments named
// below. The three texts are made on first use and kept for the layer's
// life: a restart does not refresh them, and a link type changed later in
// the race is not seen.
//
// Threads: the start record is posted on the event loader's worker task,
// every other record on the game thread; the texts are filled by whichever
// asks first, under the object's lock.

#include <cstdint>

#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace zarn {
namespace layers {

class IRaceUsageSource;

class RaceUsageRecords {
public:
    // Keys of the pairs.
    static constexpr int32_t kTextKey = 15;
    static constexpr int32_t kTimeKey = 7;

    // Record codes of a single-player race.
    static constexpr int32_t kStartRecord = 30025;
    static constexpr int32_t kRestartRecord = 30026;
    static constexpr int32_t kQuitRecord = 30029;
    static constexpr int32_t kCompleteRecord = 30030;
    static constexpr int32_t kTimeRecord = 30031;
    // Record codes of a two-player race.
    static constexpr int32_t kMultiplayerStartRecord = 30038;
    static constexpr int32_t kMultiplayerQuitRecord = 30039;
    static constexpr int32_t kMultiplayerDisconnectRecord = 30040;
    static constexpr int32_t kMultiplayerCompleteRecord = 30041;
    static constexpr int32_t kMultiplayerTimeRecord = 30042;

    // The source must outlive the records (the race layer is both).
    explicit RaceUsageRecords(const IRaceUsageSource& source);

    RaceUsageRecords(const RaceUsageRecords&) = delete;
    RaceUsageRecords& operator=(const RaceUsageRecords&) = delete;

    // The event loader's last stage. A two-player load that finishes after
    // its session was quit is not a race that starts: no record.
    void PostTelemetryEventStart();
    // The race layer's BeginRestart; nothing for a two-player race.
    void PostTelemetryEventRestart();
    // The pause screens, when the player confirms quitting; then the time
    // record.
    void PostTelemetryEventQuit();
    // The race layer's update, in the frame the race completes; then the
    // time record.
    void PostTelemetryEventComplete();
    // The race time in minutes with two decimals.
    void PostTelemetryEventTime();
    // The two-player pause screen, when the connection fails; nothing for a
    // single-player race.
    void PostTelemetryEventDisconnect();

    // "Wi-Fi", "Bluetooth" or "None".
    const qx::String& GetMultiplayerConnectionType();
    // "Cop QuickRace", "Racer RoadRace", "Cop APB", ...
    const qx::String& GetEventDescription();
    // The event prefab's name, after "T<last character of the tier id> "
    // for a race of a tier that is not a quick race: "T2 roadrace_03".
    const qx::String& GetEventPrefabFilename();

    // The name of a prefab path: after its last "/" up to the first "." of
    // the whole path (to the end when there is none, or when it lies before
    // that "/"). "/published/event/roadrace_03.prefabs.sb" gives
    // "roadrace_03".
    static qx::String GetPrefabName(const qx::String& path);
    // Milliseconds as minutes with two decimals and a ".": 90000 gives
    // "1.50".
    static qx::String FormatRaceTime(int32_t milliseconds);

private:
    qx::String InternalMakeEventDescription() const;
    qx::String InternalMakeEventPrefabFilename() const;
    void InternalPostEventTexts(int32_t code);

    const IRaceUsageSource& m_Source;
    qx::ThreadLock m_Lock;
    qx::String m_EventPrefabName;
    qx::String m_EventDescription;
    qx::String m_ConnectionType;
};

}  // namespace layers
}  // namespace zarn
