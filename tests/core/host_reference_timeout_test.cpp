// A host's narrowing function gives the manager's reference a call time-out
// of its own. The liveness probe goes through a reference of the library's
// own to the same object, so the host's bound holds on every call, not only
// on the first, and the probe still shares the host reference's connection.
// The narrowing function stays installed: these tests run in file order in
// their own process.
#include "ovralib_internal.h"

#include "giop_wire.h"
#include "library_fixture.h"
#include "loopback_servers.h"
#include "timed_call.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace ovratest;
using std::chrono::milliseconds;

constexpr CORBA::ULong kHostBoundMs = 1000;

// What a host installs: the usual narrowing, then its own bound.
void* narrowWithHostBound(void* object) {
    DS::DiskServiceMgr_ptr narrowed = DS::DiskServiceMgr::_narrow(static_cast<CORBA::Object_ptr>(object));
    if (!CORBA::is_nil(narrowed)) omniORB::setClientCallTimeout(narrowed, kHostBoundMs);
    return narrowed;
}

class HostReferenceTimeout : public LibraryTest {
public:
    static void SetUpTestSuite() {
        LibraryTest::SetUpTestSuite();
        ovralib_set_OVRA_context(narrowWithHostBound);
    }
};

// An operation the stand-in answers after 3 s is cut off by the host's 1 s
// on the first call (right after a locate) and on each call after a probe.
TEST_F(HostReferenceTimeout, HostBoundCutsOffEveryCall) {
    server().script("getDiskGroupInfo", delayed(groupInfoAnswer(), 3000));
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        capturedLines().clear();
        const TimedCall cut = timedGroupInfoCall([] {});
        EXPECT_EQ(OVRA_E_CORBA_EXCEPTION, cut.status) << ::testing::PrintToString(messages());
        EXPECT_GE(cut.took, milliseconds(kHostBoundMs)) << cut.tookText();
        EXPECT_LT(cut.took, milliseconds(2500)) << cut.tookText();
        EXPECT_TRUE(loggedStarting(32, "CORBA exception: TIMEOUT", "ovra_get_diskgroupinfo"))
            << ::testing::PrintToString(messages());
    }
    // each later call was probed once, and the probes went through
    EXPECT_EQ(2u, server().calls("ping").size());
    EXPECT_FALSE(logged(16, "Invalid DiskServerMgr connection; Reconnecting..."));
}

// The probe and the operations reach the server over one connection: a
// proxy in front of the stand-in counts the connections it accepts.
TEST_F(HostReferenceTimeout, ProbeSharesTheConnectionOfTheHostReference) {
    const std::string real = server().managerIor();
    const IiopAddress address = iorAddress(real);
    SpoilingProxy proxy(address.host, address.port);
    server().bindManager(iorAt(real, "127.0.0.1", proxy.port()));
    ovralibp_release_connection();
    server().script("getDiskGroupInfo", groupInfoAnswer());
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(0, timedGroupInfoCall([&] { proxy.stop(); }).status) << ::testing::PrintToString(messages());
    }
    EXPECT_EQ(2u, server().calls("ping").size());
    EXPECT_EQ(1, proxy.accepted());
    server().bindManager(real);
    ovralibp_release_connection();
}

}  // namespace
