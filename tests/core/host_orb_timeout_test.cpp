// A host that hands over its own ORB bounds operations with that ORB's own
// settings: the call time-out given at its ORB_init, or its calling
// thread's. The library's bounds on finding the server leave them as they
// are. The settings are process-wide: these tests run in file order in
// their own process.
#include "ovralib_internal.h"

#include "library_fixture.h"
#include "rvorb.h"
#include "timed_call.h"

#include <gtest/gtest.h>

namespace {

using namespace ovratest;

// The host's ORB, made before anything else, and its wrapper handed over.
class HostOrb : public ::testing::Environment {
public:
    void SetUp() override {
        const char* argv[] = {"host", "-ORBclientCallTimeOutPeriod", "1500", "-ORBsupportPerThreadTimeOut", "1",
                              nullptr};
        int argc = 5;
        CORBA::ORB_var orb = CORBA::ORB_init(argc, const_cast<char**>(argv));
        Orb* mine = new Orb(false, "", "", false, 0);  // the host's: the library never deletes it
        mine->init(nullptr);
        ASSERT_EQ(static_cast<void*>(mine), ovralib_set_orb(mine));
    }
};
::testing::Environment* const g_host = ::testing::AddGlobalTestEnvironment(new HostOrb);

class HostOrbTimeout : public LibraryTest {};

TEST_F(HostOrbTimeout, OrbWideSettingBoundsAnAcceptedOperation) { expectHeldOperationCutOffByHost(server()); }

TEST_F(HostOrbTimeout, ThreadSettingBoundsAnAcceptedOperation) {
    ovralibp_release_connection();
    omniORB::setClientCallTimeout(0);
    omniORB::setClientThreadCallTimeout(1500);
    expectHeldOperationCutOffByHost(server());
    omniORB::setClientThreadCallTimeout(0);
}

}  // namespace
