// Replies reach the handler on ORB threads that go on a little after the
// handler has recorded them: the POA lets go of a deactivated handler, the
// call releases its values. The program shuts its ORB down before it exits,
// which waits for that work, so none of it still runs while the process's
// statics (omniORB's among them) are destroyed.
#include "standin_server.h"

#include <gtest/gtest.h>

namespace {

class OrbShutdown : public ::testing::Environment {
public:
    void TearDown() override { ovratest::clientOrb()->shutdown(true); }
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new OrbShutdown);

}  // namespace
