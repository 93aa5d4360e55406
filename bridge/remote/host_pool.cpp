/*
 * Keeps one pool of host slots for the whole process, built on first use from settings read
 * through JNI. acquire and release, which Lease pairs, hand out slots under mutex_, and release
 * wakes one waiter on freed_. start launches a host in an empty slot and accepts it only after a
 * well-formed Hello arrives within the time limit. discard drops the receiver, the process and the
 * test hooks, leaving the slot empty so the next acquire may start a fresh host there.
 */
#include "bridge/remote/host_pool.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rvx::remote {

void reportProblem(const std::string& text) {
    std::fprintf(stderr, "rvxjava: %s\n", text.c_str());
    std::fflush(stderr);
}

HostPool* HostPool::get(JNIEnv* env) {
    // Serializes first creation so that two threads cannot both read the settings and build two
    // pools; a failed read leaves pool null, so a later call tries again.
    static std::mutex creation;
    // Never destroyed: hosts end when the process ends and closes their pipes.
    static HostPool* pool = nullptr;
    std::lock_guard lock(creation);
    if (pool == nullptr) {
        Settings settings;
        if (!readSettings(env, settings)) {
            return nullptr;
        }
        pool = new HostPool(std::move(settings));
    }
    return pool;
}

// slots_ is built from settings_.hosts, which works because settings_ is declared before slots_
// and so is initialized first.
HostPool::HostPool(Settings settings) : settings_(std::move(settings)), slots_(settings_.hosts) {}

HostSlot& HostPool::acquire() {
    std::unique_lock lock(mutex_);
    // A free slot with a running host wins over a free empty one, and among empty ones the first
    // found is kept; for example, with slots [busy, free and empty, free and running], the third
    // is returned.
    for (;;) {
        HostSlot* empty = nullptr;
        for (HostSlot& slot : slots_) {
            if (slot.busy) {
                continue;
            }
            if (slot.process) {
                slot.busy = true;
                return slot;
            }
            if (empty == nullptr) {
                empty = &slot;
            }
        }
        if (empty != nullptr) {
            empty->busy = true;
            return *empty;
        }
        // wait releases mutex_ while asleep; after waking, the whole scan runs again because
        // another caller may already have taken the freed slot.
        freed_.wait(lock);
    }
}

void HostPool::release(HostSlot& slot) {
    {
        std::lock_guard lock(mutex_);
        slot.busy = false;
    }
    // One waiter is enough because one slot was freed; notifying after unlocking lets it take
    // mutex_ at once.
    freed_.notify_one();
}

const RvxRemoteTestHooks* HostPool::findTestHooks() {
#ifdef _WIN32
    void* symbol =
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), kRvxRemoteTestHooksSymbol));
#else
    // RTLD_DEFAULT searches every loaded object; a null result, when no test program defines the
    // symbol, leaves the slot without hooks.
    void* symbol = dlsym(RTLD_DEFAULT, kRvxRemoteTestHooksSymbol);
#endif
    return static_cast<const RvxRemoteTestHooks*>(symbol);
}

bool HostPool::start(HostSlot& slot) {
    std::string problem;
    slot.process = HostProcess::start(settings_.command, problem);
    if (!slot.process) {
        reportProblem("cannot start the engine's process: " + problem);
        return false;
    }
    slot.answers = std::make_unique<host::FrameReceiver>(slot.process->answers(), host::Reader::Bridge);
    host::Frame hello;
    host::FrameReceiver::Status status;
    bool ranOut;
    {
        // The timer lives only for the greeting's read, and stop reports whether the limit was
        // reached, which picks the first message below.
        Watchdog::Timer timer(watchdog_, *slot.process, settings_.timeLimit);
        status = slot.answers->receive(hello);
        ranOut = timer.stop();
    }
    std::uint32_t bits = 0;
    std::uint32_t features = 0;
    host::PayloadReader reader(hello.payload);
    // The Hello payload must hold exactly two u32 values, bits and features; a short payload or
    // any extra byte rejects the host.
    if (status != host::FrameReceiver::Status::Received || hello.kind != host::Kind::Hello ||
        !reader.u32(bits) || !reader.u32(features) || !reader.atEnd()) {
        problem = ranOut                                          ? "it did not greet within the time limit"
                  : status == host::FrameReceiver::Status::Broken ? slot.answers->problem()
                  : status == host::FrameReceiver::Status::Ended  ? "it ended before it greeted"
                                                                  : "it did not greet";
        reportProblem("the engine's process " + settings_.command[0] + " did not start: " + problem);
        discard(slot);
        return false;
    }
    // Hooks are looked up only when the host announces that it takes test requests.
    slot.testHooks = (features & host::kFeatureTestRequests) != 0 ? findTestHooks() : nullptr;
    return true;
}

void HostPool::discard(HostSlot& slot) {
    // The receiver was built on the process's answer pipe, so it goes before the process that owns
    // that pipe; the process's destructor then kills the host and waits for it.
    slot.answers.reset();
    slot.process.reset();
    slot.testHooks = nullptr;
}

}  // namespace rvx::remote
