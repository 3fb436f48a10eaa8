/*
 * Hands frames to worker threads that encode and write them as PNG files. The caller checks a
 * frame, waits for room in the bounded queue, copies the pixels into a recycled buffer if there is
 * one and queues the job; a worker takes it, writes it with the lock released and gives the buffer
 * back. One mutex and one condition variable serve both sides. A failed write sets a flag that is
 * never cleared, after which new frames are refused.
 */
#include "platform/linux/qx/ThreadedFrameWriter.h"

#include <algorithm>
#include <utility>

#include <sched.h>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

constexpr int kMaxDefaultWorkers = 4;
// The game thread and the host's thread, which take turns on about one.
constexpr int kCoresOfTheRun = 1;

}  // namespace

int ThreadedFrameWriter::GetDefaultWorkerCount()
{
    // The cores this process may run on (taskset narrows them), not the
    // machine's.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    // With 8 cores this gives min(4, 7) = 4 and with 1 core max(1, 0) = 1; an unknown count of 0
    // also ends at 1.
    return std::max(1, std::min(kMaxDefaultWorkers, cores - kCoresOfTheRun));
}

ThreadedFrameWriter::ThreadedFrameWriter(const std::string& folder, int workers)
    : m_Folder(folder), m_Names(folder), m_Capacity(0)
{
    const int count = std::max(1, workers);
    m_Capacity = static_cast<size_t>(count) * kQueuedFramesPerWorker;
    // Started in the body, when the lock and queue the workers use are already constructed.
    for (int i = 0; i < count; ++i)
        m_Workers.emplace_back([this] { InternalWork(); });
}

ThreadedFrameWriter::~ThreadedFrameWriter()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Set under the lock so that no worker can test it and then sleep through the notice.
        m_Stopping = true;
    }
    m_Changed.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

bool ThreadedFrameWriter::OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    if (!InternalQueue(m_Names.GetFramePath(m_Count), width, height, rgbaBottomUp))
        return false;
    // Counted only once queued, so a refused frame doesn't use up a number.
    ++m_Count;
    return true;
}

bool ThreadedFrameWriter::WriteNamed(const std::string& name, int width, int height,
                                     const std::vector<uint8_t>& rgbaBottomUp)
{
    return InternalQueue(m_Folder + "/" + name + ".png", width, height, rgbaBottomUp);
}

bool ThreadedFrameWriter::InternalQueue(const std::string& path, int width, int height,
                                        const std::vector<uint8_t>& rgbaBottomUp)
{
    if (width <= 0 || height <= 0 ||
        rgbaBottomUp.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
        QX_LOG(qx::log::warn) << "ThreadedFrameWriter: a frame of " << rgbaBottomUp.size() << " bytes is not "
                              << width << " x " << height << " RGBA\n";
        return false;
    }
    Job job;
    job.path = path;
    job.width = width;
    job.height = height;
    {
        std::unique_lock<std::mutex> guard(m_Lock);
        // A failure also ends the wait, so the caller doesn't wait for room in a failed run.
        m_Changed.wait(guard, [&] { return m_Queue.size() < m_Capacity || m_Failed; });
        if (m_Failed)
            return false;
        if (!m_Spare.empty()) {
            job.rgbaBottomUp.swap(m_Spare.back());
            m_Spare.pop_back();
        }
    }
    // Only this thread adds to the queue, so the room found stays.
    job.rgbaBottomUp.assign(rgbaBottomUp.begin(), rgbaBottomUp.end());
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Queue.push_back(std::move(job));
    }
    m_Changed.notify_all();
    return true;
}

bool ThreadedFrameWriter::Flush()
{
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Changed.wait(guard, [&] { return m_Queue.empty() && m_Busy == 0; });
    return !m_Failed;
}

void ThreadedFrameWriter::InternalWork()
{
    // Each worker keeps its own encoding buffer across frames.
    std::vector<uint8_t> buffer;
    std::unique_lock<std::mutex> guard(m_Lock);
    for (;;) {
        m_Changed.wait(guard, [&] { return !m_Queue.empty() || m_Stopping; });
        if (m_Queue.empty())
            return;  // stopping, and everything queued is written
        Job job = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Raised under the same lock as the pop, so Flush can't see an empty queue and no busy
        // worker while this job is unwritten.
        ++m_Busy;
        guard.unlock();
        // The caller and idle workers share m_Changed; waking just one could miss the caller.
        m_Changed.notify_all();  // room in the queue
        const bool ok =
            PngFrameSink::WriteFile(m_Folder, job.path, job.width, job.height, job.rgbaBottomUp.data(), buffer);
        guard.lock();
        --m_Busy;
        if (!ok)
            m_Failed = true;
        m_Spare.push_back(std::move(job.rgbaBottomUp));
        m_Changed.notify_all();
    }
}

}  // namespace qx
