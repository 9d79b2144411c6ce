// The first master server read loads the configuration; its own process so
// the master name is still unset. The tests run in file order: the first
// leaves it unset.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "lumr.h"
#include "rvbase.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>

namespace {

// With no configuration file every read loads again and is journalled by the
// platform stand-ins: a long-running host must not grow with them.
TEST(MasterRead, RepeatedReadsWithoutAConfigurationLeaveTheJournalsBounded) {
    rvconf_set_file(("/tmp/ovra_master_read_absent_" + std::to_string(getpid()) + ".conf").c_str());
    for (int read = 0; read < 3 * RVBASE_JOURNAL_BOUND; ++read) ASSERT_STREQ("", ovralib_get_masterserver());
    const std::vector<RvJournalEntry> journal = rvbase_test_journal();
    EXPECT_EQ(static_cast<size_t>(RVBASE_JOURNAL_BOUND), journal.size());
    EXPECT_EQ("rvconf", journal.back().kind);  // the latest kept, the oldest dropped
    EXPECT_LE(lumr_test_sent().size(), static_cast<size_t>(LUMR_SENT_BOUND));
}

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
