// Broken replies: the library reaches the stand-in through a proxy that
// spoils one chosen reply (cut short with the connection closed, another
// request id, a reply status that does not exist). The call answers a
// non-zero status with its line and the next call goes through. omniORB
// drops a reply whose request id nobody asked for and goes on waiting, so
// the host's call time-out (set in the environment for this process) is what
// ends that call. Own process.
#include "giop_wire.h"
#include "library_fixture.h"
#include "loopback_servers.h"
#include "timed_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace ovratest;

class HostCallTimeout : public ::testing::Environment {
public:
    void SetUp() override { setenv("ORBclientCallTimeOutPeriod", "3000", 1); }
};
::testing::Environment* const g_setting = ::testing::AddGlobalTestEnvironment(new HostCallTimeout);

class SpoiledReply : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (!proxy_) {
            const std::string real = server().managerIor();
            const IiopAddress address = iorAddress(real);
            proxy_ = std::make_unique<SpoilingProxy>(address.host, address.port);
            server().bindManager(iorAt(real, "127.0.0.1", proxy_->port()));
        }
    }
    static void TearDownTestSuite() {
        proxy_.reset();
        LibraryTest::TearDownTestSuite();
    }
    // A call that outlasts the watchdog is let go by closing the proxy.
    static TimedCall groupInfoCall() {
        return timedGroupInfoCall([] { proxy_->stop(); });
    }

    static std::unique_ptr<SpoilingProxy> proxy_;
};
std::unique_ptr<SpoilingProxy> SpoiledReply::proxy_;

struct Case {
    Spoil how;
    const char* line;  // how the ORB reports it
};
const Case kCases[] = {
    {Spoil::CutShort, "CORBA exception: COMM_FAILURE"},
    {Spoil::ForeignRequestId, "CORBA exception: TIMEOUT"},
    {Spoil::UnknownReplyStatus, "CORBA exception: COMM_FAILURE"},
};

TEST_F(SpoiledReply, OperationAnswersTheOrbExceptionAndTheNextCallGoesThrough) {
    server().script("getDiskGroupInfo", groupInfoAnswer());
    for (const Case& c : kCases) {
        SCOPED_TRACE(spoilName(c.how));
        ASSERT_EQ(0, groupInfoCall().status) << ::testing::PrintToString(messages());
        const int before = proxy_->spoiled();
        proxy_->spoilNext("getDiskGroupInfo", c.how);
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_CORBA_EXCEPTION, groupInfoCall().status);
        EXPECT_EQ(before + 1, proxy_->spoiled());
        EXPECT_TRUE(loggedStarting(32, c.line, "ovra_get_diskgroupinfo")) << ::testing::PrintToString(messages());
        capturedLines().clear();
        EXPECT_EQ(0, groupInfoCall().status) << ::testing::PrintToString(messages());
    }
}

// The probe's reply spoiled: a failed probe, so the library reconnects and
// the call itself goes through.
TEST_F(SpoiledReply, SpoiledProbeIsAFailedProbe) {
    server().script("getDiskGroupInfo", groupInfoAnswer());
    for (const Case& c : kCases) {
        SCOPED_TRACE(spoilName(c.how));
        ASSERT_EQ(0, groupInfoCall().status) << ::testing::PrintToString(messages());
        proxy_->spoilNext("ping", c.how);
        capturedLines().clear();
        EXPECT_EQ(0, groupInfoCall().status) << ::testing::PrintToString(messages());
        EXPECT_TRUE(logged(16, "Invalid DiskServerMgr connection; Reconnecting..."));
        EXPECT_TRUE(loggedStarting(4, "Connecting to DiskServiceMgr on ", "ovralibp_connect_ovra"));
    }
}

}  // namespace
