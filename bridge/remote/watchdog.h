// The time limit of remote calls: one thread sleeps until the earliest
// deadline of the calls in flight and kills the host of a call that passes
// it, which ends the call's wait for its answer.
#ifndef RVX_BRIDGE_REMOTE_WATCHDOG_H
#define RVX_BRIDGE_REMOTE_WATCHDOG_H

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "bridge/remote/host_process.h"

namespace rvx::remote {

class Watchdog {
public:
    using Clock = std::chrono::steady_clock;

    Watchdog() = default;
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The time of one call, running from its construction to stop(). A zero
    // limit never runs out.
    class Timer {
    public:
        Timer(Watchdog& watchdog, HostProcess& process, std::chrono::nanoseconds limit);
        ~Timer() { stop(); }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

        // The time between pause and resume does not count: the bridge is
        // in Java then, not waiting for the engine.
        void pause();
        void resume();
        // Stops the timer; answers whether it ran out and killed the host.
        bool stop();

    private:
        friend class Watchdog;
        Watchdog& watchdog_;
        HostProcess& process_;
        bool armed_ = false;
        bool paused_ = false;
        bool ranOut_ = false;
        Clock::time_point deadline_;
        Clock::duration remaining_{};
    };

private:
    void watch();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Timer*> armed_;
    bool watching_ = false;
};

}  // namespace rvx::remote

#endif
