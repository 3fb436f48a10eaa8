/*
 * Hands decoded movie pictures from a decoding thread to whichever thread draws, choosing by the
 * caller's clock and not by arrival. Push fills a bounded deque; PictureAt drops the pictures that
 * are past, which makes room for more, and returns the front one. One mutex guards the state and
 * one condition variable serves both directions, so a waiter rechecks its own condition after each
 * wakeup. The queue starts closed: until Reset, Push returns false, Play does nothing and
 * PictureAt gives null.
 */
#include "platform/linux/qx/MovieFrameQueue.h"

#include <chrono>

#include "platform/linux/qx/MovieDecoder.h"
#include "qx/log/LogBuffer.h"

namespace qx {

MovieFrameQueue::MovieFrameQueue() {}

bool MovieFrameQueue::Push(const MovieImage& image)
{
    // The pixels are copied before the lock is taken, so a large copy does not hold up the picker.
    boost::shared_ptr<ViewPicture> picture(new ViewPicture);
    picture->pixelWidth = image.pixelWidth;
    picture->pixelHeight = image.pixelHeight;
    picture->rgbaBottomUp = image.rgbaBottomUp;
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Changed.wait(guard, [&] { return m_Closed || m_Entries.size() < kCapacity; });
    if (m_Closed)
        return false;
    // Read after the wait, since the placement may have changed while the queue was full.
    picture->centerX = m_Placement.centerX;
    picture->centerY = m_Placement.centerY;
    picture->widthPoints = m_Placement.widthPoints;
    picture->heightPoints = m_Placement.heightPoints;
    picture->degrees = m_Placement.degrees;
    Entry entry;
    entry.start = image.startMilliseconds;
    entry.duration = image.durationMilliseconds;
    entry.picture = picture;
    m_Entries.push_back(entry);
    m_Changed.notify_all();
    return true;
}

void MovieFrameQueue::EndOfStream()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_StreamEnded = true;
    m_Changed.notify_all();
}

// The placement and the end handler are left as they were and carry over to the next movie.
// Clearing m_Closed is what lets the queue work again after Close.
void MovieFrameQueue::Reset()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Entries.clear();
    m_StreamEnded = false;
    m_Closed = false;
    m_Ended = false;
    m_Playing = false;
    m_Position = 0;
    m_StartedAt = 0;
    m_Changed.notify_all();
}

void MovieFrameQueue::Play(uint64_t nowMilliseconds)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // A second Play while the clock runs is ignored: moving m_StartedAt would lose the time run so
    // far.
    if (m_Playing || m_Ended || m_Closed)
        return;
    m_Playing = true;
    m_StartedAt = nowMilliseconds;
}

void MovieFrameQueue::Pause(uint64_t nowMilliseconds)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Playing)
        return;
    // Must come before m_Playing is cleared, because InternalPosition gives the old m_Position for
    // a stopped clock. Play at 1000 and Pause at 1250 store 250; after Play at 2000 the position
    // at 2100 is 350.
    m_Position = InternalPosition(nowMilliseconds);
    m_Playing = false;
}

bool MovieFrameQueue::IsPlaying() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Playing && !m_Ended && !m_Closed;
}

bool MovieFrameQueue::HasEnded() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Ended;
}

void MovieFrameQueue::SetPlacement(const ViewPicture& placement)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Placement.centerX = placement.centerX;
    m_Placement.centerY = placement.centerY;
    m_Placement.widthPoints = placement.widthPoints;
    m_Placement.heightPoints = placement.heightPoints;
    m_Placement.degrees = placement.degrees;
}

void MovieFrameQueue::SetEndHandler(const boost::function<void()>& handler)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_OnEnd = handler;
}

void MovieFrameQueue::Close()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Closed = true;
    m_Playing = false;
    m_Entries.clear();
    m_Changed.notify_all();
}

int64_t MovieFrameQueue::InternalPosition(uint64_t nowMilliseconds) const
{
    if (!m_Playing)
        return m_Position;
    // A clock that went back counts as standing still.
    const uint64_t run = nowMilliseconds > m_StartedAt ? nowMilliseconds - m_StartedAt : 0;
    return m_Position + static_cast<int64_t>(run);
}

// The caller holds the lock. m_Ended is set before the handler runs, so a movie calls it at most
// once until the next Reset.
void MovieFrameQueue::InternalEnd()
{
    if (m_Ended)
        return;
    m_Ended = true;
    m_Playing = false;
    m_Entries.clear();
    m_Changed.notify_all();
    if (m_OnEnd)
        m_OnEnd();
}

// Earlier callers may still hold the old picture, so a new placement goes into a copy, pixels
// included. The copy replaces the entry's picture, and later calls find it matching.
boost::shared_ptr<const ViewPicture> MovieFrameQueue::InternalPlaced(Entry& entry)
{
    const ViewPicture& shown = *entry.picture;
    if (shown.centerX != m_Placement.centerX || shown.centerY != m_Placement.centerY ||
        shown.widthPoints != m_Placement.widthPoints || shown.heightPoints != m_Placement.heightPoints ||
        shown.degrees != m_Placement.degrees) {
        // The view turned after the picture was decoded.
        boost::shared_ptr<ViewPicture> moved(new ViewPicture(shown));
        moved->centerX = m_Placement.centerX;
        moved->centerY = m_Placement.centerY;
        moved->widthPoints = m_Placement.widthPoints;
        moved->heightPoints = m_Placement.heightPoints;
        moved->degrees = m_Placement.degrees;
        entry.picture = moved;
    }
    return entry.picture;
}

boost::shared_ptr<const ViewPicture> MovieFrameQueue::PictureAt(uint64_t nowMilliseconds)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    // Fixed once outside the loop, so wakeups that bring no answer do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMilliseconds);
    for (;;) {
        if (m_Closed || m_Ended)
            return boost::shared_ptr<const ViewPicture>();
        const int64_t position = InternalPosition(nowMilliseconds);
        // Pictures whose successor has already begun are past.
        bool dropped = false;
        // With starts 0, 40 and 80 and a position of 85, the first two go and 80 stays until its
        // successor is known.
        while (m_Entries.size() >= 2 && m_Entries[1].start <= position) {
            m_Entries.pop_front();
            dropped = true;
        }
        if (dropped)
            m_Changed.notify_all();
        if (m_Entries.size() >= 2)
            return InternalPlaced(m_Entries.front());
        // A last picture that starts at 80 and lasts 40 is shown up to position 119; at 120 the
        // movie ends.
        if (m_StreamEnded) {
            // The last picture stays for its own length, then the movie is over.
            if (m_Entries.empty() || position >= m_Entries.front().start + m_Entries.front().duration) {
                InternalEnd();
                return boost::shared_ptr<const ViewPicture>();
            }
            return InternalPlaced(m_Entries.front());
        }
        // Whether the front picture is still the one depends on the next.
        if (m_Changed.wait_until(guard, deadline) == std::cv_status::timeout) {
            QX_LOG(log::warn) << "MovieFrameQueue: the decoder gave no picture for "
                              << kWaitLimitMilliseconds << " ms; the movie ends\n";
            InternalEnd();
            return boost::shared_ptr<const ViewPicture>();
        }
    }
}

}  // namespace qx
