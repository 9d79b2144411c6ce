// What the tests of servers that stop answering and of the host's call
// time-outs share: one timed ovra_get_diskgroupinfo call, the answer the
// stand-in gives it, and the check that a host's call time-out cuts off an
// operation the server accepted.
#pragma once

#include "log_capture.h"
#include "ovralib.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ovratest {

struct TimedCall {
    int status;
    std::chrono::steady_clock::duration took;

    // For failure messages.
    std::string tookText() const {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms";
    }
};

// How long a call may run before its server is let go.
constexpr std::chrono::seconds kLetGoAfter(20);

// ovra_get_diskgroupinfo on the key record of "dg1"; the object the record
// may then hold is released. A call still running after `letGoAfter` is a
// failure: `letGo` then makes its server answer or drop the connection (it
// thaws the server, releases held calls, closes a silent port), so that a
// bound that no longer holds fails here and on the test's own time
// expectation instead of hanging until ctest gives up.
inline TimedCall timedGroupInfoCall(const std::function<void()>& letGo, std::chrono::seconds letGoAfter = kLetGoAfter) {
    ovra_diskgroup_t key{};
    std::strcpy(key.name, "dg1");
    ovra_diskgroupinfo_t info{};
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false, letGone = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (returned.wait_for(lock, letGoAfter, [&] { return done; })) return;
        letGone = true;
        lock.unlock();
        letGo();
    });
    const auto start = std::chrono::steady_clock::now();
    const int status = ovra_get_diskgroupinfo(&key, 0, &info);
    const auto took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    if (letGone)
        ADD_FAILURE() << "the call was still running after " << letGoAfter.count() << " s; its server was let go";
    ovra_removeref_diskgroupinfo(&info);
    return {status, took};
}

inline StandIn::Reply groupInfoAnswer() {
    DS::DiskGroup_var group = makeDiskGroup("dg1", "g1");
    return answerWith(makeDiskGroupInfo(group));
}

// The stand-in holds the operation; the host's bound (under 4.5 s) cuts it
// off, both right after a locate and after a probe: the connection bound
// must not stay on the reference. The next call goes through. Starts with
// nothing cached.
inline void expectHeldOperationCutOffByHost(StandInServer& server) {
    const auto release = [&] { server.release(); };
    server.script("getDiskGroupInfo", {held(groupInfoAnswer()), held(groupInfoAnswer()), groupInfoAnswer()});
    for (const char* after : {"a locate", "a probe"}) {
        SCOPED_TRACE(after);
        capturedLines().clear();
        const TimedCall cut = timedGroupInfoCall(release);
        EXPECT_EQ(OVRA_E_CORBA_EXCEPTION, cut.status);
        EXPECT_LT(cut.took, std::chrono::milliseconds(4500)) << cut.tookText();
        EXPECT_TRUE(loggedStarting(32, "CORBA exception: TIMEOUT", "ovra_get_diskgroupinfo"))
            << ::testing::PrintToString(messages());
        server.release();
    }
    EXPECT_EQ(0, timedGroupInfoCall(release).status) << ::testing::PrintToString(messages());
    EXPECT_EQ(2u, server.calls("ping").size());
}

}  // namespace ovratest
