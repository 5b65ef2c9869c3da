#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace norvelle::db {

// One thread of its own that runs posted jobs one after another, in order, for
// its whole life: the database's connection lives on it.
//
// Handing over a job costs one wake-up of a sleeping thread and nothing when
// the thread is busy: the lock is held only to queue, and the sleeper is woken
// after it is released, so the two threads never wait for each other's lock.
// Jobs come in bursts (a service awaits one, then posts the next), so an idle
// thread first watches the queue for a short while before it sleeps: the
// next job of a burst then starts without a wake-up, which on a virtual
// machine costs more than a short job itself. A thread confined to one
// processor never watches: the poster could not run meanwhile.
class JobThread {
public:
    JobThread();
    // Runs the jobs still queued, then ends the thread.
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void post(std::function<void()> job);
    // Whether jobs wait behind the one running; from any thread. A long job
    // that can stop part-way asks it to make way for them.
    bool hasQueuedJobs() const { return m_queued.load(std::memory_order_acquire) > 0; }
    // Waits until every job posted so far has run. Not from a job.
    void waitForDone();

private:
    void loop();
    // Watches the queue without the lock for a short while; true when there
    // is something to do again (the lock is held again on return).
    bool watchBriefly(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake; // the thread sleeps on it while there is no job
    std::condition_variable m_done; // waitForDone sleeps on it
    std::deque<std::function<void()>> m_jobs;
    std::atomic<std::size_t> m_posted = 0; // read without the lock while watching
    std::atomic<std::size_t> m_queued = 0; // jobs in m_jobs, read without the lock
    bool m_sleeping = false;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the members above exist
};

} // namespace norvelle::db
