/*
 * Exercises the ORB wrapper against a real omniNames process and against sockets that refuse or
 * never answer. All connecting tests share one initialised wrapper, while the naming suite starts
 * one server, waits for its port and gives each test a fresh reference to the root context. Calls
 * that could block run on a separate thread under a time limit. The last tests cover the
 * process-wide state around the ORB: repeated initialisation, the installed service and the logger
 * registry, which they restore before they end.
 */
#include "rvorb.h"

#include <gtest/gtest.h>
#include <omniORB4/Naming.hh>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// One ORB wrapper per test process, as in the product.
Orb& testOrb() {
    // Allocated once and never deleted, so no ORB teardown runs among the static destructors at
    // exit.
    static Orb* orb = [] {
        Orb* o = new Orb(false, "", "", false, 1024);
        // Without init the wrapper has no ORB and connecting raises BAD_INV_ORDER.
        o->init(nullptr);
        return o;
    }();
    return *orb;
}

// Leaves the port at 0 so that bind lets the kernel choose one, then reads the choice back with
// getsockname. After close nothing holds the port, which is what both users need: the server binds
// it, and the refused-connection test wants nobody there.
int freeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// A completed connect means something is listening; it is used to poll until the naming service is
// up.
bool portAccepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Process id of the running naming service, or 0 for none. The zero makes stopNamingService
// harmless to repeat, as it is called from the suite teardown, at exit and by the hang guard.
pid_t g_namesPid = 0;

void stopNamingService() {
    if (g_namesPid > 0) {
        kill(g_namesPid, SIGTERM);
        int status;
        // Waits at most 50 times 100 ms, about 5 seconds, for a normal exit.
        for (int i = 0; i < 50 && waitpid(g_namesPid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // If the loop already collected the child, waitpid now returns -1 rather than 0, so
        // SIGKILL is sent only to a process that is still running.
        if (waitpid(g_namesPid, &status, WNOHANG) == 0) {
            kill(g_namesPid, SIGKILL);
            waitpid(g_namesPid, &status, 0);
        }
        g_namesPid = 0;
    }
}

// Runs `f` and fails (stopping the process, since a stuck ORB call cannot be
// cancelled) when it has not returned after `limit`: a hang guard.
void mustReturn(std::function<void()> f, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // Shared with the detached thread, so the promise stays alive whichever side finishes last.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> fut = done->get_future();
    std::thread([f, done] {
        // An exception leaving f would terminate the process, since it runs at the top of a
        // thread; callers catch CORBA exceptions inside f.
        f();
        done->set_value();
    }).detach();
    if (fut.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "call did not return";
        // _Exit runs no atexit handlers, so the server has to be stopped by hand first.
        stopNamingService();
        std::_Exit(1);
    }
}

// One naming service serves the whole suite, so bindings made by one test are still there in the
// next; tests therefore set up the names they depend on themselves.
class NamingServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        port_ = freeLoopbackPort();
        char tmpl[] = "/tmp/rvorbnamesXXXXXX";
        dir_ = mkdtemp(tmpl);
        std::string port = std::to_string(port_);
        std::string endpoint = "giop:tcp:127.0.0.1:" + port;
        pid_t pid = fork();
        if (pid == 0) {
            std::string log = dir_ + "/omniNames.out";
            freopen(log.c_str(), "w", stdout);
            // Opened for appending so that it does not truncate the file stdout has just been
            // directed to.
            freopen(log.c_str(), "a", stderr);
            execl(OMNINAMES_PATH, "omniNames", "-start", port.c_str(), "-datadir", dir_.c_str(), "-ORBendPoint",
                  endpoint.c_str(), static_cast<char*>(nullptr));
            // Reached when execl fails. _exit keeps the child from running the parent's exit
            // handlers and flushing its buffers.
            _exit(127);
        }
        g_namesPid = pid;
        // Covers a process that exits before the suite teardown has run.
        std::atexit(stopNamingService);
        // Allows up to 100 times 100 ms, about 10 seconds. Running out of tries is reported by the
        // assertion in SetUp, not here.
        for (int i = 0; i < 100 && !portAccepts(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    static void TearDownTestSuite() {
        // The server goes first, so it no longer writes into the directory being removed.
        stopNamingService();
        std::string rm = "rm -rf '" + dir_ + "'";
        if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
    }
    void SetUp() override {
        ASSERT_TRUE(portAccepts(port_)) << "omniNames did not start on port " << port_;
        std::string loc = "corbaloc::127.0.0.1:" + std::to_string(port_) + "/NameService";
        CORBA::Object_var obj = testOrb().orb()->string_to_object(loc.c_str());
        root_ = CosNaming::NamingContext::_narrow(obj);
        ASSERT_FALSE(CORBA::is_nil(root_));
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    // Binds the root context itself as RVOVRAFSM/DiskService.DiskServiceMgr.
    void bindObject() {
        CosNaming::Name ctx;
        ctx.length(1);
        ctx[0].id = "RVOVRAFSM";
        ctx[0].kind = "";
        CosNaming::NamingContext_var sub;
        // A binding needs its parent context to exist. An earlier test may have left the context
        // behind, in which case the existing one is looked up and used.
        try {
            sub = root_->bind_new_context(ctx);
        } catch (const CosNaming::NamingContext::AlreadyBound&) {
            CORBA::Object_var o = root_->resolve(ctx);
            sub = CosNaming::NamingContext::_narrow(o);
        }
        // rebind replaces an earlier binding of the same name, where bind would raise
        // AlreadyBound.
        sub->rebind(objectName(), root_.in());
    }
    // The name that callers write as "DiskService.DiskServiceMgr": the part before the dot is the
    // id, the part after it the kind.
    static CosNaming::Name objectName() {
        CosNaming::Name n;
        n.length(1);
        n[0].id = "DiskService";
        n[0].kind = "DiskServiceMgr";
        return n;
    }
    // Removes just the object's binding and keeps its context. A name that is already gone is
    // accepted.
    void unbindObject() {
        CosNaming::Name full;
        full.length(2);
        full[0].id = "RVOVRAFSM";
        full[0].kind = "";
        full[1] = objectName()[0];
        try {
            root_->unbind(full);
        } catch (const CosNaming::NamingContext::NotFound&) {}
    }

    static int port_;
    static std::string dir_;
    CosNaming::NamingContext_var root_;
};

int NamingServiceTest::port_ = 0;
std::string NamingServiceTest::dir_;

TEST_F(NamingServiceTest, BoundNameIsFound) {
    bindObject();
    CORBA::Object_var found = testOrb().connectToObject(host(), "RVOVRAFSM", "DiskService.DiskServiceMgr",
                                                        ACE_Time_Value(5), ACE_Time_Value::zero);
    ASSERT_FALSE(CORBA::is_nil(found));
    EXPECT_TRUE(found->_is_equivalent(root_));
    // This asks the server itself, so it shows that the reference can be used and not merely that
    // it was returned.
    EXPECT_FALSE(found->_non_existent());
}

TEST_F(NamingServiceTest, UnboundNamesAnswerNil) {
    // Binding and then unbinding makes sure the context exists and the object does not, whatever
    // ran before.
    bindObject();
    unbindObject();
    struct Case {
        const char* service;
        const char* object;
    };
    const Case cases[] = {
        {"RVOVRAFSM", "DiskService.DiskServiceMgr"},  // context there, object gone
        {"NOSUCHCONTEXT", "DiskService.DiskServiceMgr"},
        {"RVOVRAFSM", "DiskService"},  // kind matters
    };
    for (const Case& c : cases) {
        CORBA::Object_var found =
            testOrb().connectToObject(host(), c.service, c.object, ACE_Time_Value(5), ACE_Time_Value::zero);
        EXPECT_TRUE(CORBA::is_nil(found)) << c.service << "/" << c.object;
    }
}

TEST(OrbConnect, NothingListeningReturns) {
    int port = freeLoopbackPort();
    bool returned = false;
    // Capturing locals by reference works because mustReturn either sees the thread finish or ends
    // the process.
    mustReturn([&] {
        try {
            CORBA::Object_var o =
                testOrb().connectToObject("127.0.0.1:" + std::to_string(port), "RVOVRAFSM",
                                          "DiskService.DiskServiceMgr", ACE_Time_Value(1), ACE_Time_Value::zero);
            // Nil and a CORBA system exception are both accepted; what matters is that the call
            // comes back.
            EXPECT_TRUE(CORBA::is_nil(o));
        } catch (const CORBA::SystemException&) {}
        returned = true;
    });
    EXPECT_TRUE(returned);
}

// Hosts that never answer: one accepts the connection and stays silent, one
// has its accept queue full so connecting itself stalls. The lookup must be
// bounded by the connect time value and raise.
TEST(OrbConnect, SilentHostsRaiseInsteadOfHanging) {
    struct Case {
        const char* what;
        int extraClients;
    };
    const Case cases[] = {{"silent listener", 0}, {"accept queue full", 4}};
    for (const Case& c : cases) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Nothing here ever calls accept. With a backlog of 8 the kernel still completes the
        // connection, so the request is sent and gets no reply; with a backlog of 0 the four extra
        // clients use up the queue and the connection itself stalls.
        ASSERT_EQ(listen(s, c.extraClients ? 0 : 8), 0);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        std::vector<int> clients;
        for (int i = 0; i < c.extraClients; ++i) {
            // Non-blocking, so that a client finding the queue full does not stall the test
            // itself.
            int cl = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(cl, reinterpret_cast<sockaddr*>(&a), sizeof a);
            clients.push_back(cl);
        }
        std::string h = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        bool raised = false;
        mustReturn([&] {
            try {
                CORBA::Object_var o = testOrb().connectToObject(h, "RVOVRAFSM", "DiskService.DiskServiceMgr",
                                                                ACE_Time_Value(1), ACE_Time_Value::zero);
            } catch (const CORBA::SystemException&) {
                raised = true;
            }
        });
        EXPECT_TRUE(raised) << c.what;
        // The clients stay open until the lookup is over, since they are what keeps the queue
        // occupied.
        for (int cl : clients) close(cl);
        close(s);
    }
}

TEST(OrbConnect, BadArgumentsRaiseBadParam) {
    struct Case {
        const char* host;
        const char* service;
        const char* object;
    };
    // An empty host, service or object, an object with no id before the dot, and a service path
    // with an empty step between slashes.
    const Case cases[] = {{"", "RVOVRAFSM", "DiskService.DiskServiceMgr"},
                          {"127.0.0.1", "", "DiskService.DiskServiceMgr"},
                          {"127.0.0.1", "RVOVRAFSM", ""},
                          {"127.0.0.1", "RVOVRAFSM", ".DiskServiceMgr"},
                          {"127.0.0.1", "RVOVRAFSM//x", "DiskService.DiskServiceMgr"}};
    for (const Case& c : cases) {
        EXPECT_THROW(CORBA::Object_var o = testOrb().connectToObject(c.host, c.service, c.object, ACE_Time_Value(1),
                                                                     ACE_Time_Value::zero),
                     CORBA::BAD_PARAM)
            << c.host << "#" << c.service << "/" << c.object;
    }
}

TEST(OrbInit, UninitialisedWrapperHasNoOrbAndRefusesToConnect) {
    Orb orb(false, "", "", false, 1024);
    EXPECT_TRUE(CORBA::is_nil(orb.orb()));
    EXPECT_THROW(CORBA::Object_var o = orb.connectToObject("127.0.0.1", "RVOVRAFSM", "DiskService.DiskServiceMgr",
                                                           ACE_Time_Value(1), ACE_Time_Value::zero),
                 CORBA::BAD_INV_ORDER);
}

TEST(OrbInit, AllowsBigMessagesAndActivatesThePoaManager) {
    Orb& orb = testOrb();
    ASSERT_FALSE(CORBA::is_nil(orb.orb()));
    // The limit is global to omniORB, not a property of one wrapper.
    EXPECT_GE(omniORB::giopMaxMsgSize(), Orb::kMaxMessageSize);
    CORBA::Object_var obj = orb.orb()->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(obj);
    PortableServer::POAManager_var mgr = poa->the_POAManager();
    // A POA manager starts out holding requests, so the wrapper must have activated it for
    // incoming calls to be dispatched.
    EXPECT_EQ(mgr->get_state(), PortableServer::POAManager::ACTIVE);
    EXPECT_EQ(orb.init(nullptr), 0);  // again: nothing changes
}

TEST(OrbInit, SecondWrapperSharesTheProcessOrb) {
    Orb& first = testOrb();
    std::unique_ptr<Orb> second(new Orb(false, "", "", false, 1024));
    EXPECT_EQ(second->init(nullptr), 0);
    EXPECT_TRUE(first.orb()->_is_equivalent(second->orb()));
    // Destroying the second wrapper must not shut down the ORB both share; the first still has to
    // resolve its root POA afterwards.
    second.reset();
    EXPECT_NO_THROW(CORBA::Object_var o = first.orb()->resolve_initial_references("RootPOA"));
}

TEST(OrbServiceTest, InstallAndAnswerTheOrb) {
    EXPECT_EQ(OrbService::Instance(), nullptr);
    OrbService svc(&testOrb());
    // install returns the service that was there before, null at first and &svc in the later call.
    EXPECT_EQ(OrbService::install(&svc), nullptr);
    ASSERT_EQ(OrbService::Instance(), &svc);
    EXPECT_EQ(OrbService::Instance()->getOrb(), &testOrb());
    // The service lives on the stack, so it is taken out before the test returns.
    EXPECT_EQ(OrbService::install(nullptr), &svc);
    EXPECT_EQ(OrbService::Instance(), nullptr);
}

TEST(RVLogFactoryTest, SharedPerOriginatorPrivateOnRequestOverridable) {
    RVLogFactory* f = RVLogFactory::Instance();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(RVLogFactory::Instance(), f);
    RVLogger* a = f->getLogger(178, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->originator(), 178);
    ASSERT_NE(a->appChannel(), nullptr);
    EXPECT_EQ(lumrLogOriginator(a->appChannel()->handle), 178);
    EXPECT_EQ(f->getLogger(178, false), a);
    RVLogger* b = f->getLogger(261, false);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->originator(), 261);

    // A private logger belongs to the caller, hence the unique_ptr; shared ones stay with the
    // factory.
    std::unique_ptr<RVLogger> mine(f->getLogger(178, true));
    EXPECT_NE(mine.get(), a);

    RVLogger custom(178, false);
    f->setLogger(178, &custom);
    EXPECT_EQ(f->getLogger(178, false), &custom);
    // A null override is an override too: the lookup then answers null instead of falling back to
    // the shared logger.
    f->setLogger(178, nullptr);
    EXPECT_EQ(f->getLogger(178, false), nullptr);
    // Drops the overrides, including any pointer to the local custom, and brings back the same
    // shared logger as before.
    f->clearLoggers();
    EXPECT_EQ(f->getLogger(178, false), a);
}

}  // namespace
