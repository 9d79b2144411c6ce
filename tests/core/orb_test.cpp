// Switching value-factory registration off, handing over the host's ORB
// after the private one, and releasing the cached reference after the ORB
// was destroyed. The context is process-wide: these tests run in file order
// in their own process.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "rvorb.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using ovratest::LogCapture;
using DS = ::Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr;

std::unique_ptr<ovratest::StandInServer> g_server;
void* g_private = nullptr;

std::string address(const void* p) {
    std::ostringstream out;
    out << p;
    return out.str();
}

struct Expected {
    int level;
    std::string message;
    const char* function;
};

void expectLines(const LogCapture& log, const std::vector<Expected>& expected) {
    ASSERT_EQ(expected.size(), log.lines().size()) << ::testing::PrintToString(log.messages());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].level, log.lines()[i].level) << log.lines()[i].message;
        EXPECT_EQ(expected[i].message, log.lines()[i].message);
        EXPECT_EQ(expected[i].function, log.lines()[i].function);
        EXPECT_EQ("ovralib_common", log.lines()[i].file);
    }
}

TEST(OrbContext, NoRegistrationCreatesThePrivateOrbAtOnce) {
    LogCapture log;
    EXPECT_FALSE(ovralib_set_noOBVregistration());
    ASSERT_EQ(2u, log.lines().size());
    g_private = ovralib_set_orb(nullptr);  // the ORB in use, without a line
    ASSERT_NE(nullptr, g_private);
    expectLines(log, {{4, "Using ovralib private orb", "ovralibp_get_orb"},
                      {4, "Skipping registration of OBV factories with orb " + address(g_private),
                       "ovralibp_register_factories"}});
}

// The stand-in's client ORB registers every factory, as a host must.
TEST(OrbContext, ConnectionRegistersNothingAndStillNarrows) {
    g_server.reset(new ovratest::StandInServer);
    std::string host = g_server->tqrHost();
    ovralib_set_tqrserver(host.c_str());
    LogCapture log;
    DS::_var_type mgr = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(mgr.in()));
    EXPECT_NO_THROW(mgr->ping());
    expectLines(log, {{4, "Connecting to DiskServiceMgr on " + host, "ovralibp_connect_ovra"},
                      {4, "Connecting to RVOVRAFSM using orb " + address(g_private), "ovralibp_connect_ovra"}});
}

// The handed-over ORB becomes the one in use; the reference located through
// the private one stays cached until the next locate.
TEST(OrbContext, HandedOverOrbServesOnlyTheNextLocate) {
    Orb* mine = new Orb(false, "", "", false, 0);  // the host's: never deleted by the library
    mine->init(nullptr);
    LogCapture log;
    EXPECT_EQ(static_cast<void*>(mine), ovralib_set_orb(mine));
    EXPECT_EQ(static_cast<void*>(mine), ovralib_set_orb(nullptr));
    expectLines(log, {{4, "Using external orb " + address(mine), "ovralibp_get_orb"}});

    log.clear();
    DS::_var_type cached = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(cached.in()));
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.messages());

    std::string other = "localhost:" + std::to_string(g_server->namingPort());
    ovralib_set_tqrserver(other.c_str());
    log.clear();
    DS::_var_type relocated = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(relocated.in()));
    expectLines(log, {{4, "TQR server setting has changed; Reconnecting...", "ovralibp_connect_ovra"},
                      {4, "Connecting to DiskServiceMgr on " + other, "ovralibp_connect_ovra"},
                      {4, "Connecting to RVOVRAFSM using orb " + address(mine), "ovralibp_connect_ovra"}});
}

// A host may destroy the ORB before it exits: releasing the cached
// reference then, and again at exit, must not fail.
TEST(OrbContext, ReleaseSurvivesADestroyedOrb) {
    DS::_var_type mgr = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(mgr.in()));
    mgr = DS::_nil();
    g_server.reset();
    CORBA::ORB_var orb = CORBA::ORB::_duplicate(ovratest::clientOrb());
    orb->destroy();
    EXPECT_NO_THROW(ovralibp_release_connection());
    EXPECT_NO_THROW(ovralibp_release_connection());
}

}  // namespace
