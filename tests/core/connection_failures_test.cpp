// Connections that cannot be made: naming service down, name unbound,
// narrowing answering nil, no TQR server name. Own process.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "rvbase.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace {

using ovratest::LogCapture;
using ovratest::startsWith;
using DS = ::Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr;

// Measures f on the steady clock and checks the time only after f has returned. A slow failure is
// reported, but a call that never comes back is not interrupted here.
template <class F>
void expectBounded(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Has to run before the tests below: they store a server name, and with a stored name the missing
// configuration file would no longer decide the outcome.
TEST(ConnectionFailure, NoTqrServerName) {
    rvconf_set_file("/nonexistent/jx.conf");
    LogCapture log;
    DS::_var_type mgr = ovralibp_connect_ovra();
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    EXPECT_EQ("Failed to determine TQR server name", log.lines().back().message);
    EXPECT_EQ(16, log.lines().back().level);
}

TEST(ConnectionFailure, NamingServiceDown) {
    ovratest::StandInServer server;
    std::string host = server.tqrHost();
    // The address is read before naming stops, so the library is given an endpoint that was being
    // served until now.
    server.stopNaming();
    ovralib_set_tqrserver(host.c_str());
    LogCapture log;
    DS::_var_type mgr;
    expectBounded([&] { mgr = ovralibp_connect_ovra(); });
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    EXPECT_EQ(32, log.lines().back().level);
    EXPECT_TRUE(startsWith(log.lines().back().message, "CORBA exception: ")) << log.lines().back().message;
}

TEST(ConnectionFailure, NothingListeningAtAll) {
    ovralib_set_tqrserver("127.0.0.1:1");
    LogCapture log;
    DS::_var_type mgr;
    expectBounded([&] { mgr = ovralibp_connect_ovra(); });
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    EXPECT_TRUE(startsWith(log.lines().back().message, "CORBA exception: ")) << log.lines().back().message;
}

// Shared by the next two tests: NameNotBound creates the server, and the narrowing test restarts
// and finally destroys it. The latter dereferences the pointer unchecked, so it cannot run alone.
std::unique_ptr<ovratest::StandInServer> g_server;

TEST(ConnectionFailure, NameNotBound) {
    g_server.reset(new ovratest::StandInServer);
    // a naming service on which nothing is bound: the stand-in's is bound,
    // so use the unbound spelling of the server's host through another port
    g_server->stopServer();
    // ORB_var releases its reference on leaving scope, so it gets a duplicate and the count behind
    // clientOrb() stays balanced.
    CORBA::ORB_var orb = CORBA::ORB::_duplicate(ovratest::clientOrb());
    std::string uri = "corbaloc::" + g_server->tqrHost() + "/NameService";
    CORBA::Object_var nc = orb->string_to_object(uri.c_str());
    CosNaming::NamingContext_var ctx = CosNaming::NamingContext::_narrow(nc);
    // Two components: the context RVOVRAFSM, then the binding inside it. Unbinding removes just
    // that last binding and leaves the context in place.
    CosNaming::Name name;
    name.length(2);
    name[0].id = "RVOVRAFSM";
    name[0].kind = "";
    name[1].id = "DiskService";
    name[1].kind = "DiskServiceMgr";
    // If the name is already gone, unbind raises, yet the wanted state holds. Another failure
    // would show up in the message expected below.
    try {
        ctx->unbind(name);
    } catch (...) {}
    ovralib_set_tqrserver(g_server->tqrHost().c_str());
    LogCapture log;
    DS::_var_type mgr;
    expectBounded([&] { mgr = ovralibp_connect_ovra(); });
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    EXPECT_EQ("DiskServiceMgr not found on " + g_server->tqrHost(), log.lines().back().message);
    EXPECT_EQ(16, log.lines().back().level);
}

void* narrowsToNil(void*) { return nullptr; }
int g_narrowCalls = 0;
// Delegates to the default narrowing, so the connection is real while the counter proves that the
// caller's function was used, and used once.
void* countingNarrow(void* object) {
    ++g_narrowCalls;
    return ovralibp_default_narrow(object);
}

TEST(ConnectionFailure, NarrowingAnsweringNilAndRecovery) {
    // The server must be back before connecting; otherwise the attempt would fail earlier than the
    // narrowing step under test.
    g_server->restartServer();
    ovralib_set_tqrserver(g_server->tqrHost().c_str());
    ovralib_set_OVRA_context(narrowsToNil);
    LogCapture log;
    DS::_var_type mgr = ovralibp_connect_ovra();
    EXPECT_TRUE(CORBA::is_nil(mgr.in()));
    EXPECT_EQ("Failed to narrow DiskServiceMgr remote object", log.lines().back().message);
    EXPECT_EQ(32, log.lines().back().level);

    // the next call locates again, through the caller's new function
    ovralib_set_OVRA_context(countingNarrow);
    log.clear();
    mgr = ovralibp_connect_ovra();
    ASSERT_FALSE(CORBA::is_nil(mgr.in()));
    EXPECT_EQ(1, g_narrowCalls);
    EXPECT_TRUE(startsWith(log.lines().at(0).message, "Connecting to DiskServiceMgr on "));
    // Ends the server inside the test instead of leaving it to static destruction.
    g_server.reset();
}

}  // namespace
