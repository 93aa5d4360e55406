// The hosts of the remote flavour: up to the configured number run at once,
// each started when a call first needs it. A call takes a free host,
// waiting while every host is busy; a host whose call failed is killed and
// its place starts a fresh one for the next call.
#ifndef RVX_BRIDGE_REMOTE_HOST_POOL_H
#define RVX_BRIDGE_REMOTE_HOST_POOL_H

#include <jni.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/remote/host_process.h"
#include "bridge/remote/settings.h"
#include "bridge/remote/test_hooks.h"
#include "bridge/remote/watchdog.h"
#include "host/wire.h"

namespace rvx::remote {

// A place for one host; a call has it to itself while it runs.
struct HostSlot {
    std::unique_ptr<HostProcess> process;  // null until started, and after a failure
    std::unique_ptr<host::FrameReceiver> answers;
    const RvxRemoteTestHooks* testHooks = nullptr;  // set when the host takes test requests
    bool busy = false;
};

class HostPool {
public:
    // The pool of this process, made from the settings by the first call.
    // Null with a Java exception pending when the settings cannot be read;
    // the next call reads them again.
    static HostPool* get(JNIEnv* env);

    HostPool(const HostPool&) = delete;
    HostPool& operator=(const HostPool&) = delete;

    // A free slot for the time of one call, preferring one whose host runs;
    // waits while every slot is busy.
    class Lease {
    public:
        explicit Lease(HostPool& pool) : pool_(pool), slot_(pool.acquire()) {}
        ~Lease() { pool_.release(slot_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        HostSlot& slot() { return slot_; }

    private:
        HostPool& pool_;
        HostSlot& slot_;
    };

    // Starts a host in an empty slot and takes its greeting. False, with the
    // slot still empty, when no host could be started; the reason goes to
    // standard error.
    bool start(HostSlot& slot);
    // Kills the slot's host and waits for it.
    void discard(HostSlot& slot);

    const Settings& settings() const { return settings_; }
    Watchdog& watchdog() { return watchdog_; }

private:
    explicit HostPool(Settings settings);
    HostSlot& acquire();
    void release(HostSlot& slot);
    const RvxRemoteTestHooks* findTestHooks();

    const Settings settings_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<HostSlot> slots_;
    Watchdog watchdog_;
};

// One line on standard error, for what a caller's result code cannot tell:
// why no host could be started, or what a host did against the protocol.
void reportProblem(const std::string& text);

}  // namespace rvx::remote

#endif
