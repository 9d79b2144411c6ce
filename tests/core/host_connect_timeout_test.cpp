// A host's connect time-out (here ORBclientConnectTimeOutPeriod in the
// environment, read when the library's private ORB is made) takes over from
// the library's 5 s wherever a connection is opened: a first call against a
// manager bound to a port that accepts no connection answers 2050201 after
// the host's 20 s, not after 5 s. The setting is process-wide: this test
// runs in its own process.
#include "giop_wire.h"
#include "library_fixture.h"
#include "loopback_servers.h"
#include "timed_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace ovratest;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kHostConnectMs = 20000;

// Before any ORB exists: the environment, then the library's private ORB.
class PrivateOrbWithHostConnectTimeout : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("ORBclientConnectTimeOutPeriod", std::to_string(kHostConnectMs).c_str(), 1);
        ASSERT_NE(nullptr, ovralib_set_orb(nullptr));
    }
};
::testing::Environment* const g_setting = ::testing::AddGlobalTestEnvironment(new PrivateOrbWithHostConnectTimeout);

class HostConnectTimeout : public LibraryTest {};

TEST_F(HostConnectTimeout, FirstContactWaitsForTheHostConnectTimeOut) {
    UnacceptingPort unaccepting;
    const std::string real = server().managerIor();
    server().bindManager(iorAt(real, "127.0.0.1", unaccepting.port()));
    const TimedCall call = timedGroupInfoCall([&] { unaccepting.close(); }, seconds(30));
    EXPECT_EQ(OVRA_E_NOT_CONNECTED, call.status);
    // the host's time-out, not the library's 5 s, and not much more
    EXPECT_GE(call.took, milliseconds(kHostConnectMs - 500)) << call.tookText();
    EXPECT_LT(call.took, milliseconds(kHostConnectMs + 5000)) << call.tookText();
    EXPECT_TRUE(loggedStarting(32, "CORBA exception: TIMEOUT", "ovralibp_connect_ovra"))
        << ::testing::PrintToString(messages());
    EXPECT_TRUE(logged(16, "Failed to connect to DiskServiceMgr (rvtqr)")) << ::testing::PrintToString(messages());
    server().bindManager(real);
}

}  // namespace
