#include "database/job_thread.h"

#include <chrono>

#if defined(__linux__)
#include <sched.h>
#endif

namespace norvelle::db {

namespace {
// Long enough to see the next job of a burst (the caller resumes and posts it
// within a few microseconds), short enough that an idle database costs no
// noticeable processor time.
constexpr auto kWatch = std::chrono::microseconds(50);

// Whether the calling thread may run on more than one processor. On one, the
// poster cannot run while this thread watches the queue: watching only
// delays the next job.
bool mayRunBesideOthers()
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed) > 1;
#endif
    return true;
}
} // namespace

JobThread::JobThread() : m_thread([this] { loop(); }) {}

JobThread::~JobThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void JobThread::post(std::function<void()> job)
{
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_queued.fetch_add(1, std::memory_order_release);
        m_posted.fetch_add(1, std::memory_order_release);
        wake = m_sleeping;
    }
    if (wake)
        m_wake.notify_one();
}

void JobThread::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

bool JobThread::watchBriefly(std::unique_lock<std::mutex>& lock)
{
    const std::size_t seen = m_posted.load(std::memory_order_acquire);
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kWatch;
    bool posted = false;
    while (!posted && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 64 && !posted; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            posted = m_posted.load(std::memory_order_acquire) != seen;
        }
    }
    lock.lock();
    return posted || !m_jobs.empty() || m_stopping;
}

void JobThread::loop()
{
    const bool watch = mayRunBesideOthers();
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_jobs.empty()) {
            if (m_busy) {
                m_busy = false;
                m_done.notify_all();
            }
            if (m_stopping)
                return;
            if (watch && watchBriefly(lock))
                continue;
            m_sleeping = true;
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            m_sleeping = false;
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_queued.fetch_sub(1, std::memory_order_release);
        m_busy = true;
        lock.unlock();
        job();
        job = nullptr; // whatever the job held goes before the next one starts
        lock.lock();
    }
}

} // namespace norvelle::db
