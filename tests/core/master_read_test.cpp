// The first master server read loads the configuration; its own process so
// the master name is still unset.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "rvbase.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>

namespace {

// The load behind the master read must not replace the caller's TQR server.
TEST(MasterRead, KeepsTheTqrServerTheCallerSet) {
    std::string path = "/tmp/ovra_master_read_" + std::to_string(getpid()) + ".conf";
    std::ofstream(path) << "TQR_SERVER = from-config\nSERVER = master-x\nSERVER = other\n";
    rvconf_set_file(path.c_str());
    EXPECT_STREQ("callers-tqr", ovralib_set_tqrserver("callers-tqr"));
    ovratest::LogCapture log;
    EXPECT_STREQ("master-x", ovralib_get_masterserver());
    EXPECT_STREQ("callers-tqr", ovralib_get_tqrserver());
    EXPECT_EQ((std::vector<std::string>{"Master server set to master-x"}), log.messages());
    unlink(path.c_str());
}

}  // namespace
