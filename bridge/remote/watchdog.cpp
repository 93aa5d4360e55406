/*
 * Keeps the armed timers in one list under one mutex. The first timer armed starts a detached
 * thread that loops in watch(): it kills the host of each unpaused timer whose deadline has
 * passed, then sleeps until the earliest remaining unpaused deadline, or until a constructor or
 * resume() notifies it of a new deadline.
 */
#include "bridge/remote/watchdog.h"

#include <algorithm>

namespace rvx::remote {

Watchdog::Timer::Timer(Watchdog& watchdog, HostProcess& process, std::chrono::nanoseconds limit)
    : watchdog_(watchdog), process_(process) {
    // A zero limit leaves the timer unarmed, so pause and resume do nothing and stop answers
    // false.
    if (limit.count() == 0) {
        return;
    }
    std::lock_guard lock(watchdog_.mutex_);
    deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit);
    armed_ = true;
    watchdog_.armed_.push_back(this);
    if (!watchdog_.watching_) {
        // The thread lives as long as the process: the pool that owns this
        // watchdog is never destroyed.
        watchdog_.watching_ = true;
        std::thread([&watchdog = watchdog_] { watchdog.watch(); }).detach();
    }
    watchdog_.changed_.notify_one();
}

void Watchdog::Timer::pause() {
    std::lock_guard lock(watchdog_.mutex_);
    if (armed_ && !paused_) {
        // If the deadline passed while the watch thread slept, remaining_ is zero or negative and
        // resume makes a deadline that is already due.
        remaining_ = deadline_ - Clock::now();
        paused_ = true;
    }
}

void Watchdog::Timer::resume() {
    std::lock_guard lock(watchdog_.mutex_);
    if (armed_ && paused_) {
        deadline_ = Clock::now() + remaining_;
        paused_ = false;
        watchdog_.changed_.notify_one();
    }
}

bool Watchdog::Timer::stop() {
    std::lock_guard lock(watchdog_.mutex_);
    if (armed_) {
        watchdog_.armed_.remove(this);
        armed_ = false;
    }
    // ranOut_ is written only by watch() under the same mutex, and the timer is off the list after
    // this, so the watch thread cannot touch it once stop returns.
    return ranOut_;
}

void Watchdog::watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const Clock::time_point now = Clock::now();
        Clock::time_point earliest = Clock::time_point::max();
        for (auto timer = armed_.begin(); timer != armed_.end();) {
            Timer& current = **timer;
            // Paused timers are neither killed nor counted toward the next wake.
            if (!current.paused_ && current.deadline_ <= now) {
                current.ranOut_ = true;
                current.armed_ = false;
                current.process_.kill();
                timer = armed_.erase(timer);
                continue;
            }
            if (!current.paused_) {
                earliest = std::min(earliest, current.deadline_);
            }
            ++timer;
        }
        if (earliest == Clock::time_point::max()) {
            // With no unpaused deadline the thread sleeps until notified.
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, earliest);
        }
    }
}

}  // namespace rvx::remote
