// Servers that stop answering: a port that accepts connections and never
// answers, bound as the DiskServiceMgr, and the stand-in frozen between two
// calls. Every call comes back within a bound, and the first call after the
// server answers again succeeds. An operation the server has accepted may
// take longer than the connection bound. The connection is process-wide:
// these tests run in file order in their own process.
#include "ovralib_internal.h"

#include "giop_wire.h"
#include "library_fixture.h"
#include "loopback_servers.h"
#include "timed_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace ovratest;
using std::chrono::seconds;

class UnresponsiveServer : public LibraryTest {
protected:
    // A call against a server that does not answer: refused as no
    // connection, within the bound, with the reason beside the status line.
    // `letGo` makes the server answer if the call outlasts the watchdog.
    void expectRefusedInTime(const char* connectFailure, const std::function<void()>& letGo) {
        capturedLines().clear();
        const TimedCall call = timedGroupInfoCall(letGo);
        EXPECT_EQ(OVRA_E_NOT_CONNECTED, call.status);
        EXPECT_LT(call.took, seconds(15)) << call.tookText();
        EXPECT_TRUE(logged(16, "Failed to connect to DiskServiceMgr (rvtqr)")) << ::testing::PrintToString(messages());
        EXPECT_TRUE(loggedStarting(32, connectFailure, "ovralibp_connect_ovra"))
            << ::testing::PrintToString(messages());
    }
    // Lets a frozen stand-in go on.
    std::function<void()> thaw() {
        return [this] { server().thawServer(); };
    }
};

// First call of the process, so nothing is cached: the lookup finds the
// silent port and the first contact with it runs out.
TEST_F(UnresponsiveServer, SilentPortBoundAsTheManagerWithNothingCached) {
    SilentServer silent;
    const std::string real = server().managerIor();
    server().bindManager(iorAt(real, "127.0.0.1", silent.port()));
    expectRefusedInTime("CORBA exception: TIMEOUT", [&] { silent.stop(); });
    EXPECT_GE(silent.accepted(), 1);

    server().bindManager(real);
    server().script("getDiskGroupInfo", groupInfoAnswer());
    EXPECT_EQ(0, timedGroupInfoCall(thaw()).status);
}

// The cached reference's probe runs out, then the locate's first contact;
// with nothing cached any more, the next call runs into the first contact.
TEST_F(UnresponsiveServer, FrozenBetweenTwoCallsThenThawed) {
    server().script("getDiskGroupInfo", groupInfoAnswer());
    ASSERT_EQ(0, timedGroupInfoCall(thaw()).status);

    server().freezeServer();
    expectRefusedInTime("CORBA exception: TIMEOUT", thaw());
    EXPECT_TRUE(logged(16, "Invalid DiskServerMgr connection; Reconnecting..."));
    expectRefusedInTime("CORBA exception: TIMEOUT", thaw());
    EXPECT_FALSE(logged(16, "Invalid DiskServerMgr connection; Reconnecting..."));
    server().thawServer();

    capturedLines().clear();
    EXPECT_EQ(0, timedGroupInfoCall(thaw()).status) << ::testing::PrintToString(messages());
}

// The host sets no call time-out here, so an accepted operation waits for
// its answer, both right after a locate and after a probe: neither leaves
// its bound on the reference.
TEST_F(UnresponsiveServer, AcceptedOperationOutlastsTheConnectionBound) {
    ovralibp_release_connection();
    server().script("getDiskGroupInfo", delayed(groupInfoAnswer(), 6500));
    for (const char* after : {"a locate", "a probe"}) {
        SCOPED_TRACE(after);
        const TimedCall call = timedGroupInfoCall(thaw());
        EXPECT_EQ(0, call.status) << ::testing::PrintToString(messages());
        EXPECT_GE(call.took, std::chrono::milliseconds(6500)) << call.tookText();
    }
    EXPECT_EQ(1u, calls("ping").size());
}

}  // namespace
