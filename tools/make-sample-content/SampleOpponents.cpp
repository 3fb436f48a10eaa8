/*
 * Writes a graded set of AI racers into one prefab file. Opponent derives a record's values from
 * its index alone; AppendSampleOpponents lists the records by rising index and adds the finished
 * bytes to the caller's files.
 */
#include "SampleOpponents.h"

#include <string>

#include "PrefabFile.h"

namespace samplecontent {

namespace {

// Harder opponents corner faster, run a little quicker and wait less for
// their gadgets.
PrefabRecord Opponent(int index)
{
    // Runs from 0 to 1 in equal steps, 0.25 with five opponents; a count of one would divide zero
    // by zero. Index 2 gives 0.5, so cornering 0.9, speed offset 0, health 50 and a powerup timer
    // of 6 to 12.
    const float d = static_cast<float>(index) / static_cast<float>(kSampleOpponentCount - 1);
    // 60, 100, 140, 180, 220: red rises as blue falls. A sixth opponent would reach 260 and wrap
    // to 4 in the unsigned char.
    const unsigned char shade = static_cast<unsigned char>(60 + 40 * index);
    PrefabRecord opponent;
    opponent.Text(L"DriverName", L"AI_SAMPLE_" + std::to_wstring(index))
        .Text(L"PrefabName", L"racer_a.prefabs.sb")
        .Object(L"Color", PrefabRecord().Int(L"Red", shade).Int(L"Green", 40).Int(L"Blue", 255 - shade))
        .Float(L"Difficulty", d)
        .Float(L"CorneringSpeedScale", 0.8f + 0.2f * d)
        .Float(L"SpeedScaleOffset", -0.05f + 0.1f * d)
        .Float(L"Health", 40.0f + 20.0f * d)
        .Float(L"PowerupTimerMin", 8.0f - 4.0f * d)
        .Float(L"PowerupTimerMax", 16.0f - 8.0f * d)
        .Float(L"PowerupOverdriveMinTime", 6.0f - 2.0f * d)
        .Float(L"PowerupOverdriveMaxTime", 12.0f - 4.0f * d)
        .Float(L"PowerupOilSlickMinTime", 6.0f - 2.0f * d)
        .Float(L"PowerupOilSlickMaxTime", 12.0f - 4.0f * d)
        .Float(L"PowerupJammerMinTime", 6.0f - 2.0f * d)
        .Float(L"PowerupJammerMaxTime", 12.0f - 4.0f * d);
    return opponent;
}

}  // namespace

bool AppendSampleOpponents(std::vector<SampleContentFile>& files)
{
    std::vector<PrefabRecord> opponents;
    for (int i = 0; i < kSampleOpponentCount; ++i)
        opponents.push_back(Opponent(i));
    PrefabRecord component(L"OpponentsComponent");
    component.List(L"OpponentArray", opponents);
    const std::string bytes = WritePrefabFile({component});
    // Checked before the push, so on failure files is left as it was.
    if (bytes.empty())
        return false;
    files.push_back(SampleContentFile{kSampleOpponentsPath, bytes});
    return true;
}

}  // namespace samplecontent
