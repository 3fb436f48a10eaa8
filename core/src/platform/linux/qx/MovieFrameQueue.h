#pragma once
// The one place where a movie's pictures cross threads: the decoding thread
// puts pictures in, ahead of time and a few at most; whichever thread lays
// the views over a frame asks for the picture of the host's time and gets
// the last one whose start has come, waiting for the decoder when it has
// not got that far. So the picture shown at a host time depends on that
// time (and when playing began) alone, never on how fast decoding went,
// and a headless run repeats frame for frame on its virtual clock.
//
// The movie's clock runs from Play and stands still from Pause (and Stop);
// the movie has ended once its clock has passed its last picture, which the
// one who asks for pictures notices: the end handler is then called once,
// under the queue's lock (it must not call back into the queue).
//
// Threads: every member takes the lock; Push waits for room and the picker
// waits for pictures, both released by Close.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/ViewCompositor.h"

namespace qx {

struct MovieImage;

class MovieFrameQueue {
public:
    // Pictures decoded ahead of the one shown.
    static constexpr size_t kCapacity = 6;
    // The longest the picker waits for the decoder (ms of real time): a
    // decoder that stopped talking must not hold the screen for ever.
    static constexpr int kWaitLimitMilliseconds = 5000;

    MovieFrameQueue();

    MovieFrameQueue(const MovieFrameQueue&) = delete;
    MovieFrameQueue& operator=(const MovieFrameQueue&) = delete;

    // Decoding thread. Waits while the queue is full; false once closed.
    bool Push(const MovieImage& image);
    // Decoding thread: no more pictures come.
    void EndOfStream();

    // Main thread: a new movie; everything from the last one goes.
    void Reset();
    // The movie's clock, at the host's time (ms).
    void Play(uint64_t nowMilliseconds);
    void Pause(uint64_t nowMilliseconds);
    bool IsPlaying() const;
    bool HasEnded() const;
    // Where the pictures lie on the screen (size, centre and turn; the
    // pixels of the placement are not used).
    void SetPlacement(const ViewPicture& placement);
    // Called once when the movie ends, under the lock; empty for none.
    void SetEndHandler(const boost::function<void()>& handler);
    // Releases both sides; no more pictures are taken or shown.
    void Close();

    // Any thread: the picture for the host's time (null before the first
    // picture or once the movie has ended or the queue is closed).
    boost::shared_ptr<const ViewPicture> PictureAt(uint64_t nowMilliseconds);

private:
    struct Entry {
        int64_t start;
        int64_t duration;
        boost::shared_ptr<const ViewPicture> picture;
    };

    int64_t InternalPosition(uint64_t nowMilliseconds) const;
    void InternalEnd();
    boost::shared_ptr<const ViewPicture> InternalPlaced(Entry& entry);

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<Entry> m_Entries;
    bool m_StreamEnded = false;
    // Until a movie is set up (Reset) there is nothing to wait for.
    bool m_Closed = true;
    bool m_Ended = false;
    bool m_Playing = false;
    // The movie's clock: where it stood when it last stopped, and the host
    // time it was started at since.
    int64_t m_Position = 0;
    uint64_t m_StartedAt = 0;
    ViewPicture m_Placement;
    boost::function<void()> m_OnEnd;
};

}  // namespace qx
