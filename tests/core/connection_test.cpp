// Connecting to the stand-in TQR server: first connect, probe, name change,
// loss and return of the server. The cache is process-wide: these tests run
// in file order in their own process.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using ovratest::LogCapture;
using ovratest::startsWith;
using DS = ::Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr;

std::unique_ptr<ovratest::StandInServer> g_server;

ovratest::StandInServer& server() {
    if (!g_server) g_server.reset(new ovratest::StandInServer);
    return *g_server;
}

void expectLines(const LogCapture& log, const std::vector<std::pair<int, std::string>>& expected) {
    ASSERT_EQ(expected.size(), log.lines().size()) << ::testing::PrintToString(log.messages());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, log.lines()[i].level) << log.lines()[i].message;
        EXPECT_TRUE(startsWith(log.lines()[i].message, expected[i].second))
            << log.lines()[i].message << " / " << expected[i].second;
        EXPECT_EQ("ovralibp_connect_ovra" == log.lines()[i].function || "ovralibp_get_orb" == log.lines()[i].function ||
                      "ovralibp_register_factories" == log.lines()[i].function,
                  true)
            << log.lines()[i].function;
        EXPECT_FALSE(log.lines()[i].hasLocalized);
        // the unit's base name, as every line of this unit gives it
        EXPECT_EQ("ovralib_common", log.lines()[i].file);
    }
}

TEST(Connection, FirstConnectLogsEachStepInOrder) {
    std::string host = server().tqrHost();
    ovralib_set_tqrserver(host.c_str());
    LogCapture log;
    DS::_var_type mgr = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(mgr.in()));
    expectLines(log, {{4, "Connecting to DiskServiceMgr on " + host},
                      {4, "Using ovralib private orb"},
                      {4, "Connecting to RVOVRAFSM using orb 0x"},
                      {4, "Registerd Framework OBV factories with orb 0x"},
                      {4, "Registerd DiskServiceMgr OBV factories with orb 0x"}});
    EXPECT_NO_THROW(mgr->ping());
}

TEST(Connection, SecondCallSendsOnePingAndLogsNothing) {
    DS::_var_type first = ovralibp_connect_ovra();
    server().clearJournal();
    LogCapture log;
    DS::_var_type second = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(second.in()));
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.messages());
    std::vector<ovratest::RecordedCall> calls = server().journal();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("ping", calls[0].op);
    EXPECT_TRUE(second->_is_equivalent(first.in()));
}

TEST(Connection, ChangedServerNameReconnects) {
    DS::_var_type before = ovralibp_connect_ovra();
    // the same naming service under another spelling
    std::string other = "localhost:" + std::to_string(server().namingPort());
    ovralib_set_tqrserver(other.c_str());
    server().clearJournal();
    LogCapture log;
    DS::_var_type after = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(after.in()));
    expectLines(log, {{4, "TQR server setting has changed; Reconnecting..."},
                      {4, "Connecting to DiskServiceMgr on " + other},
                      {4, "Connecting to RVOVRAFSM using orb 0x"}});
    ASSERT_GE(server().calls("ping").size(), 1u);  // the old reference was probed first
    log.clear();
    DS::_var_type again = ovralibp_connect_ovra();
    EXPECT_TRUE(log.lines().empty());
}

// The TQR server's host goes away (server and naming service), then returns.
TEST(Connection, LostServerGivesNilAndTheNextCallAfterItsReturnConnects) {
    server().killServer();
    server().stopNaming();
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    DS::_var_type mgr = ovralibp_connect_ovra();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(16, log.lines()[0].level);
    EXPECT_EQ("Invalid DiskServerMgr connection; Reconnecting...", log.lines()[0].message);
    EXPECT_EQ(32, log.lines().back().level);
    EXPECT_TRUE(startsWith(log.lines().back().message, "CORBA exception: ")) << log.lines().back().message;

    // still down: no cached reference, so no probe line, another locate
    log.clear();
    mgr = ovralibp_connect_ovra();
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    EXPECT_TRUE(startsWith(log.lines().at(0).message, "Connecting to DiskServiceMgr on "));

    server().startNaming();
    server().restartServer();
    log.clear();
    mgr = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(mgr.in()));
    EXPECT_NO_THROW(mgr->ping());
    // factories were registered once already
    for (const ovratest::LogLine& l : log.lines()) EXPECT_FALSE(startsWith(l.message, "Registerd")) << l.message;
}

// Killed with its name still bound: the probe fails, and so does the first
// contact with the dead reference the name still leads to, so the
// connection answers nil (an exported call then answers 2050201 with
// "Failed to connect to DiskServiceMgr (rvtqr)"); after a restart the next
// call reconnects.
TEST(Connection, KilledServerIsProbedAndReconnectedAfterRestart) {
    DS::_var_type live = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(live.in()));
    server().killServer();
    // a changed name too: the probe fails before the names are compared
    std::string before = ovralib_get_tqrserver();
    std::string changed =
        before == server().tqrHost() ? "localhost:" + std::to_string(server().namingPort()) : server().tqrHost();
    ovralib_set_tqrserver(changed.c_str());
    LogCapture log;
    DS::_var_type dead = ovralibp_connect_ovra();
    EXPECT_TRUE(CORBA::is_nil(dead.in()));
    EXPECT_EQ("Invalid DiskServerMgr connection; Reconnecting...", log.lines().at(0).message);
    EXPECT_EQ(32, log.lines().back().level);
    EXPECT_TRUE(startsWith(log.lines().back().message, "CORBA exception: ")) << log.lines().back().message;
    for (const ovratest::LogLine& l : log.lines())
        EXPECT_NE("TQR server setting has changed; Reconnecting...", l.message);
    server().restartServer();
    log.clear();
    DS::_var_type back = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(back.in()));
    EXPECT_NO_THROW(back->ping());
}

TEST(Connection, ReleaseAtExitIsSafeTwice) {
    ovralibp_release_connection();
    ovralibp_release_connection();
    LogCapture log;
    DS::_var_type mgr = ovralibp_connect_ovra();  // connects afresh
    EXPECT_FALSE(CORBA::is_nil(mgr.in()));
    EXPECT_TRUE(startsWith(log.lines().at(0).message, "Connecting to DiskServiceMgr on "));
}

}  // namespace
