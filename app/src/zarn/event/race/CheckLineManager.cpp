/*
 * Turns each driver's movement between two frames into crossing events. The constructor places the
 * check lines on the main path and settles whether the course wraps; OnUpdate compares a driver's
 * stored distance with the new one and hands the lines in between to InternalPost, which calls the
 * listeners in the order they registered. Lines and drivers stay as built; afterwards only the
 * stored distances and the listener list change.
 */
#include "zarn/event/race/CheckLineManager.h"

#include <algorithm>
#include <cmath>

#include "qx/log/Guard.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

CheckLineManager::CheckLineManager() : m_Looped(false), m_LoopLength(0.0f) {}

CheckLineManager::CheckLineManager(const CheckLineList& checkLines, const DriverList& drivers,
                                   const qx::componentsold::component_ptr<track::TrackComponent>& track)
    : m_Looped(track && track->looped), m_LoopLength(0.0f)
{
    // Filtering first lets the code below dereference each line's position unchecked.
    for (const CheckLinePtr& line : checkLines) {
        if (!line || !line->position) {
            QX_LOG(g_EventWarn) << "CheckLineManager: a check line without a track position is left out\n";
            continue;
        }
        m_CheckLines.push_back(line);
    }
    if (!m_CheckLines.empty() && m_CheckLines.front()->position->path) {
        const qx::componentsold::component_ptr<track::PathComponent> main =
            m_CheckLines.front()->position->path->GetMainPath();
        m_LoopLength = main->GetTotalTrackDistance();
    }
    for (const CheckLinePtr& line : m_CheckLines) {
        const track::TrackFixedPositionComponent& position = *line->position;
        const float distance = position.GetDistance();
        // Drivers are measured along the main path, so a line's distance is mapped to it before
        // the two can be compared.
        ChecklinePoint point = {position.path ? position.path->MapCurrentPathToMainPath(distance) : distance, line};
        m_Points.push_back(point);
    }
    // A loop of no length (or a broken one) would wrap every crossing into
    // nonsense; such a course is measured as open.
    if (m_Looped && !m_CheckLines.empty() && !(std::isfinite(m_LoopLength) && m_LoopLength > 0.0f)) {
        QX_LOG(g_EventWarn) << "CheckLineManager: looped track of length " << m_LoopLength
                            << " is measured as open\n";
        m_Looped = false;
    }
    for (const boost::shared_ptr<car::Driver>& driver : drivers) {
        if (!driver) {
            QX_LOG(g_EventWarn) << "CheckLineManager: an empty driver is left out\n";
            continue;
        }
        DriverInfo info = {driver, kNoDistance};
        m_Drivers.push_back(info);
    }
}

CheckLineManager::~CheckLineManager() {}

void CheckLineManager::RegisterEventListener(qx::IEventListener* listener)
{
    // A listener held twice would get every crossing twice.
    if (!listener || std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
        return;
    m_Listeners.push_back(listener);
}

void CheckLineManager::OnUpdate(const qx::Timestep&)
{
    const float L = m_LoopLength;
    for (DriverInfo& info : m_Drivers) {
        const car::Driver::TrackPositionPtr& position = info.driver->GetTrackPositionComponent();
        if (!position || !position->track || !position->currentPiece)
            continue;
        const float measured = position->GetMainPathDistance();
        // The stored distance is kept, so the next finite measurement is tested over the whole
        // gap.
        if (!std::isfinite(measured))
            continue;
        if (info.previousDistance == kNoDistance) {
            info.previousDistance = measured;
            continue;
        }
        float p = info.previousDistance;
        float c = measured;
        bool seam = false;
        float seamMark = 0.0f;
        if (m_Looped) {
            // On a loop the shorter way round is taken. With L 1000, going from 990 to 10 is 980
            // back or 20 on, so c becomes 1010 and the move counts as forwards.
            if (p > c && p - c > (c + L) - p) {
                // Forwards over the seam.
                seamMark = p;
                c += L;
                seam = true;
            } else if (p <= c && c - p > (p + L) - c) {
                // Backwards over the seam.
                seamMark = c;
                p += L;
                seam = true;
            }
        }
        for (const ChecklinePoint& point : m_Points) {
            float e = point.distance;
            // Lines below the mark move up by L with the car: for a mark of 990, a line at 5
            // becomes 1005, between 990 and 1010, while one at 995 stays.
            if (seam && seamMark > e)
                e += L;
            // The start is excluded and the end included, so a car stopping exactly on a line is
            // posted on arrival and not again when it drives on.
            if (p < e && e <= c)
                InternalPost(point, info.driver, track::TrackCarDirection::Forwards);
            else if (c <= e && e < p)
                InternalPost(point, info.driver, track::TrackCarDirection::Backwards);
        }
        // Stores the measured value because c may have had L added, which would put it outside the
        // lap.
        info.previousDistance = measured;
    }
}

void CheckLineManager::InternalPost(const ChecklinePoint& point, const boost::shared_ptr<car::Driver>& driver,
                                    int32_t direction)
{
    const track::CrossedCheckLineEvent event(point.checkLine, driver, direction);
    // A listener may register another while it runs; index so that the
    // vector may grow underneath.
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnEvent(event);
}

}  // namespace event
}  // namespace zarn
