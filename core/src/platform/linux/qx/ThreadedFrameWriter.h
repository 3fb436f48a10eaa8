#pragma once
// The PNG frame sink of a headless run, off the caller's thread: frames and
// snapshots are queued and encoded and written by worker threads, so the
// host (and the game thread waiting on it) does not wait for zlib. The
// queue is bounded: when it is full, the next frame waits for a worker to
// take one, which keeps a slow disk from piling frames up in memory.
//
// Each file's bytes depend only on its frame, never on which worker wrote
// it or when, so a run writes the same files every time. Names are handed
// out in the order frames arrive ("frame_00000.png", ...), as PngFrameSink
// does.
//
// Threads: one caller thread (the host's) calls everything but the
// constructor's workers; the workers touch only the queue, under its lock,
// and the job each has taken.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/qx/FrameSink.h"

namespace qx {

class ThreadedFrameWriter : public IFrameSink {
public:
    // Frames that may wait in the queue per worker.
    static constexpr size_t kQueuedFramesPerWorker = 2;

    // workers: how many threads encode (at least one).
    ThreadedFrameWriter(const std::string& folder, int workers);
    // Writes what is queued, then ends the workers.
    ~ThreadedFrameWriter() override;

    ThreadedFrameWriter(const ThreadedFrameWriter&) = delete;
    ThreadedFrameWriter& operator=(const ThreadedFrameWriter&) = delete;

    // Queues a copy of the frame as the next numbered file. False, with
    // nothing queued, when the frame is not width x height RGBA or an
    // earlier write has failed (the run is then a failed one).
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override;
    // Queues the frame as "NAME.png"; the name is the caller's to check.
    bool WriteNamed(const std::string& name, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
    // Waits until every queued file is written; false when any write has
    // failed since the writer was made.
    bool Flush();

    // Frames queued as numbered files so far.
    int GetFrameCount() const { return m_Count; }
    std::string GetFramePath(int index) const { return m_Names.GetFramePath(index); }
    int GetWorkerCount() const { return static_cast<int>(m_Workers.size()); }

    // The workers a run should use: the cores this process may run on
    // beside the game's and the host's, at least one, at most four.
    static int GetDefaultWorkerCount();

private:
    struct Job {
        std::string path;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgbaBottomUp;
    };

    bool InternalQueue(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
    void InternalWork();

    std::string m_Folder;
    // Paths only; never writes.
    PngFrameSink m_Names;
    int m_Count = 0;
    size_t m_Capacity;
    std::vector<std::thread> m_Workers;

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<Job> m_Queue;
    // Pixel buffers of written frames, for the next frames to fill.
    std::vector<std::vector<uint8_t>> m_Spare;
    size_t m_Busy = 0;  // jobs taken by workers and not yet written
    bool m_Failed = false;
    bool m_Stopping = false;
};

}  // namespace qx
