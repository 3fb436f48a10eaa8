/*
 * Holds the one source of race probes that all measuring achievements share, asked again for each
 * race being loaded.
 */
#include "zarn/gamedata/achievements/FloatingPointAchievement.h"

namespace zarn {
namespace gamedata {
namespace achievements {

namespace {

RaceProbeSource& ProbeSource()
{
    // Built on first use, so installing a source does not depend on static initialisation order.
    static RaceProbeSource source;
    return source;
}

}  // namespace

void SetRaceProbeSource(const RaceProbeSource& source)
{
    ProbeSource() = source;
}

boost::shared_ptr<RaceProbe> MakeRaceProbe(event::EventLoaderTask& task)
{
    const RaceProbeSource& source = ProbeSource();
    return source ? source(task) : boost::shared_ptr<RaceProbe>();
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
