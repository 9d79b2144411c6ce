// The host bounds operations through the omniORB settings that the
// library's private ORB reads: here ORBclientCallTimeOutPeriod in the
// environment, read when the private ORB is made. The setting is
// process-wide: these tests run in their own process.
#include "library_fixture.h"
#include "timed_call.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace ovratest;

// Before any ORB exists: the environment, then the library's private ORB.
class PrivateOrbWithHostSetting : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("ORBclientCallTimeOutPeriod", "1500", 1);
        ASSERT_NE(nullptr, ovralib_set_orb(nullptr));
    }
};
::testing::Environment* const g_setting = ::testing::AddGlobalTestEnvironment(new PrivateOrbWithHostSetting);

class HostTimeout : public LibraryTest {};

TEST_F(HostTimeout, EnvironmentSettingBoundsAnAcceptedOperation) { expectHeldOperationCutOffByHost(server()); }

}  // namespace
