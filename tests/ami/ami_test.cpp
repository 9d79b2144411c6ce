// Asynchronous calls of DiskServiceMgr against the stand-in TQR server:
// replies and exception replies at the handler, the exception holder, and
// the nil value and NULL string that the generated requests would not send.
#include "ami_handler.h"
#include "operation_samples.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <omniORB4/CORBA.h>

#include <set>
#include <string>
#include <thread>

namespace {

using namespace ovratest;
namespace FW = Talvoren::Ravelstow::TL::Framework;
namespace ops = ovra::dsm_ops;

// Replies reach a handler only through an active POA manager.
PortableServer::POA_ptr clientPoa() {
    // The lambda runs on the first call only, so the manager is activated before any caller gets
    // the POA. The narrowed reference stays in the static and is never released; callers borrow it
    // and must not release it either.
    static PortableServer::POA_ptr poa = [] {
        CORBA::Object_var obj = clientOrb()->resolve_initial_references("RootPOA");
        PortableServer::POA_ptr root = PortableServer::POA::_narrow(obj);
        PortableServer::POAManager_var manager = root->the_POAManager();
        manager->activate();
        return root;
    }();
    return poa;
}

// Gives each test a fresh RecordingHandler, activated in the client's own RootPOA, and passes its
// reference as the reply target of the sendc_ calls. Replies arrive on ORB threads and land in the
// handler's event list; the test thread waits for them there and then checks them.
class AmiTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        clientPoa();
        handler_ = new RecordingHandler;
        // Activation makes the POA take its own reference on the servant, beside the one that came
        // with new.
        PortableServer::ObjectId_var id = clientPoa()->activate_object(handler_);
        CORBA::Object_var obj = clientPoa()->id_to_reference(id);
        ref_ = DS::AMI_DiskServiceMgrHandler::_narrow(obj);
        mgr_ = standin().manager();
    }
    void TearDown() override {
        // The servant is still active here, so this looks up the id from SetUp, which was not
        // kept.
        PortableServer::ObjectId_var id = clientPoa()->servant_to_id(handler_);
        clientPoa()->deactivate_object(id);
        // Gives up the reference from new. The POA drops its own once requests in progress have
        // finished, so a late reply still finds a live servant.
        handler_->_remove_ref();
    }

    // For tests that expect exactly one event so far. A timeout fails the check and yields an
    // empty event, which avoids indexing an empty vector; callers that use the holder must
    // therefore test it first.
    HandlerEvent single() {
        std::vector<HandlerEvent> events = handler_->waitFor(1);
        EXPECT_EQ(1u, events.size());
        return events.empty() ? HandlerEvent{} : events[0];
    }

    // Holds the reference from new until TearDown; the POA's reference is separate.
    RecordingHandler* handler_ = nullptr;
    DS::AMI_DiskServiceMgrHandler_var ref_;
    DS::DiskServiceMgr_var mgr_;
};

// Raises through fn and answers the exception's repository id.
template <class Fn>
std::string raisedId(Fn fn) {
    try {
        fn();
    } catch (const CORBA::Exception& e) {
        // The id is copied into the returned string before the caught exception is destroyed.
        return e._rep_id();
    }
    // Matches no repository id, so a call that fails to raise shows up as a mismatch in the
    // caller's comparison.
    return "<nothing raised>";
}

const std::string kServiceId = FW::ServiceException::_PD_repoId;
const std::string kIllegalId = FW::IllegalArgumentException::_PD_repoId;
// What a raise_<op> call is expected to give when the held user exception is not declared by that
// operation.
const std::string kUnknownId = "IDL:omg.org/CORBA/UNKNOWN:1.0";

TEST_F(AmiTest, EachReplyKindReachesTheHandlerWithItsValue) {
    struct Case {
        const char* op;
        StandIn::Reply reply;
        std::function<void()> send;
        std::string value;
    };
    DS::DiskSeq disks = seqOf<DS::DiskSeq>(makeDisk("d1"), makeDisk("d2"));
    DiskGroupInfoFields pool;
    pool.name = "pool";
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(makeDiskGroup("dg", "g"), pool);
    DS::DiskGroup_var group = makeDiskGroup("dg", "g");
    // Each value is the text RecordingHandler makes of the reply: disks d1 and d2 are joined to
    // "d1,d2", a nil DiskInfo becomes "<nil>", the long -5 becomes "-5", and a void reply leaves
    // the text empty.
    const Case cases[] = {
        {"getDiskList", answerWith(disks), [&] { mgr_->sendc_getDiskList(ref_, DS::StorageServerSeq(), true, false); },
         "d1,d2"},
        {"getDiskGroupInfo", answerWith(info.in()), [&] { mgr_->sendc_getDiskGroupInfo(ref_, group, 1); }, "pool"},
        {"getDiskInfo", nilAnswer(),
         [&] { mgr_->sendc_getDiskInfo(ref_, makeDisk("d1"), makeStorageServer("s", "t")); }, "<nil>"},
        {"mountDiskVolume", answerLong(-5),
         [&] { mgr_->sendc_mountDiskVolume(ref_, nullptr, nullptr, nullptr, nullptr, 0); }, "-5"},
        {"setGlobalAttribute", answerString("previous"), [&] { mgr_->sendc_setGlobalAttribute(ref_, "attr", "new"); },
         "previous"},
        {"ping", voidAnswer(), [&] { mgr_->sendc_ping(ref_); }, ""},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        standin().script(c.op, c.reply);
        c.send();
        // The handler's list is never cleared, so the expected count grows with each case: the
        // third waits for three events. Waiting before the next send also ensures that back()
        // belongs to this case.
        std::vector<HandlerEvent> events = handler_->waitFor(++expected);
        ASSERT_EQ(expected, events.size()) << c.op;
        EXPECT_EQ(c.op, events.back().op);
        EXPECT_EQ(c.value, events.back().value) << c.op;
    }
}

TEST_F(AmiTest, UserExceptionsArriveAtExcepAndRaiseAgainThroughTheirOperation) {
    struct Case {
        StandIn::Reply reply;
        std::string id;
    };
    const Case cases[] = {{serviceException(2050999, "no such group", 3), kServiceId},
                          {illegalArgument("group"), kIllegalId}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        standin().script("getDiskGroupInfo", c.reply);
        // Must be read before the send. Read afterwards, it could already include the new reply,
        // and waitFor would then wait for one event too many.
        const size_t before = handler_->events().size();
        mgr_->sendc_getDiskGroupInfo(ref_, makeDiskGroup("dg", "g"), 1);
        std::vector<HandlerEvent> events = handler_->waitFor(before + 1);
        ASSERT_EQ(before + 1, events.size());
        const HandlerEvent& e = events.back();
        EXPECT_EQ("getDiskGroupInfo_excep", e.op);
        ASSERT_TRUE(e.holder.in());
        EXPECT_FALSE(e.holder->is_system_exception());
        // the handler kept the holder past its call: it must still raise, twice alike
        EXPECT_EQ(c.id, raisedId([&] { e.holder->raise_getDiskGroupInfo(); }));
        EXPECT_EQ(c.id, raisedId([&] { e.holder->raise_getDiskGroupInfo(); }));
        EXPECT_EQ(c.id, raisedId([&] { e.holder->raise_exception(); }));
        // other operations know only what they declare
        EXPECT_EQ(kUnknownId, raisedId([&] { e.holder->raise_ping(); }));
        // This operation declares ServiceException but not IllegalArgumentException, so the first
        // case comes back as itself and the second as UNKNOWN.
        EXPECT_EQ(c.id == kServiceId ? kServiceId : kUnknownId,
                  raisedId([&] { e.holder->raise_resetPreCommittedSpaceOnAllVolumes(); }));
    }
}

TEST_F(AmiTest, ServiceExceptionDetailsSurviveTheHolder) {
    standin().script("getDiskGroupInfo", serviceException(2050123, "busy", 7));
    mgr_->sendc_getDiskGroupInfo(ref_, makeDiskGroup("dg", "g"), 0);
    HandlerEvent e = single();
    ASSERT_TRUE(e.holder.in());
    // The second round shows that raising leaves the held exception and its details value intact.
    for (int round = 0; round < 2; ++round) {
        try {
            e.holder->raise_getDiskGroupInfo();
            // Without this, a raise that simply returned would skip the catch block and the test
            // would pass.
            ADD_FAILURE() << "nothing raised";
        } catch (const FW::ServiceException& ex) {
            // The downcast adds no reference: details belongs to ex and is valid only inside this
            // catch block. It is null if the value has another type, hence the check before use.
            auto* details = DS::DiskServiceExceptionDetails::_downcast(ex.details.in());
            ASSERT_NE(nullptr, details);
            EXPECT_EQ(2050123, details->errorCode());
            EXPECT_STREQ("busy", details->errorText());
        }
    }
}

TEST_F(AmiTest, PingHolderRaisesOnlySystemExceptions) {
    standin().script("ping", systemException("NO_RESOURCES", 4, CORBA::COMPLETED_NO));
    mgr_->sendc_ping(ref_);
    HandlerEvent e = single();
    EXPECT_EQ("ping_excep", e.op);
    ASSERT_TRUE(e.holder.in());
    EXPECT_TRUE(e.holder->is_system_exception());
    try {
        e.holder->raise_ping();
        ADD_FAILURE() << "nothing raised";
    } catch (const CORBA::NO_RESOURCES& ex) {
        EXPECT_EQ(4u, ex.minor());
    }

    // a user exception handed to raise_ping comes out as UNKNOWN
    DS::AMI_DiskServiceMgrExceptionHolder_var user = new DS::AMI_DiskServiceMgrExceptionHolder(FW::ServiceException());
    try {
        user->raise_ping();
        ADD_FAILURE() << "nothing raised";
    } catch (const CORBA::UNKNOWN& ex) {
        // A user exception is a completed reply from the operation, and the UNKNOWN that replaces
        // it keeps that status.
        EXPECT_EQ(CORBA::COMPLETED_YES, ex.completed());
    }
}

// Every raise_<op> against the raises clause of its operation: a declared
// user exception as itself, an undeclared one as UNKNOWN, a system
// exception always as itself; the holder is unchanged by raising.
TEST(ExceptionHolderTable, EachRaiseKnowsOnlyItsOperationsExceptions) {
    using Raise = void (DS::AMI_DiskServiceMgrExceptionHolder::*)();
    struct Row {
        const char* op;
        Raise raise;
    };
// Name and member pointer come from the same token, so they cannot drift apart: ping expands to
// Row{"ping", &DS::AMI_DiskServiceMgrExceptionHolder::raise_ping}.
#define OVRA_ROW(op) Row{#op, &DS::AMI_DiskServiceMgrExceptionHolder::raise_##op},
    const Row rows[] = {OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_ROW)};
#undef OVRA_ROW
    // Fixes the size of the operation list. A change in the number of operations must be followed
    // here and in the out-of-range index at the end of this test.
    ASSERT_EQ(63u, sizeof rows / sizeof rows[0]);

    DS::AMI_DiskServiceMgrExceptionHolder_var service =
        new DS::AMI_DiskServiceMgrExceptionHolder(FW::ServiceException());
    DS::AMI_DiskServiceMgrExceptionHolder_var illegal =
        new DS::AMI_DiskServiceMgrExceptionHolder(FW::IllegalArgumentException());
    // Minor code 3 and COMPLETED_MAYBE are checked below, to show that both survive the holder.
    DS::AMI_DiskServiceMgrExceptionHolder_var system =
        new DS::AMI_DiskServiceMgrExceptionHolder(CORBA::TIMEOUT(3, CORBA::COMPLETED_MAYBE));
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        const Row& r = rows[k];
        SCOPED_TRACE(r.op);
        const std::string op = r.op;
        // The expected raises clauses: ping declares neither exception,
        // resetPreCommittedSpaceOnAllVolumes only ServiceException, and every other row both.
        const bool declaresService = op != "ping";
        const bool declaresIllegal = declaresService && op != "resetPreCommittedSpaceOnAllVolumes";
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(declaresService ? kServiceId : kUnknownId, raisedId([&] { ((*service).*r.raise)(); }));
            EXPECT_EQ(declaresIllegal ? kIllegalId : kUnknownId, raisedId([&] { ((*illegal).*r.raise)(); }));
            EXPECT_EQ("IDL:omg.org/CORBA/TIMEOUT:1.0", raisedId([&] { ((*system).*r.raise)(); }));
        }
        // Here the operation is chosen by number instead of by method, so the order of the rows
        // must match the numbering that raise_for_operation uses.
        EXPECT_EQ(declaresIllegal ? kIllegalId : kUnknownId, raisedId([&] { illegal->raise_for_operation(k); }));
    }
    try {
        illegal->raise_ping();
    } catch (const CORBA::UNKNOWN& e) {
        EXPECT_EQ(CORBA::COMPLETED_YES, e.completed());
        EXPECT_EQ(0x4f4d0001u, e.minor());
    }
    try {
        system->raise_getDiskList();
    } catch (const CORBA::TIMEOUT& e) {
        EXPECT_EQ(3u, e.minor());
        EXPECT_EQ(CORBA::COMPLETED_MAYBE, e.completed());
    }
    // With 63 operations the valid numbers are 0 to 62, so 63 is the first one past the end.
    EXPECT_THROW(service->raise_for_operation(63), CORBA::BAD_PARAM);
}

TEST_F(AmiTest, UnreachableServerReachesExcepWithTransient) {
    CORBA::Object_var obj = clientOrb()->string_to_object("corbaloc::127.0.0.1:1/DiskService.DiskServiceMgr");
    // A plain _narrow may ask the server for its type and would then fail here, before the
    // asynchronous call under test is made.
    DS::DiskServiceMgr_var dead = DS::DiskServiceMgr::_unchecked_narrow(obj);
    // The failed connection must not surface at the sender; it arrives later at the handler as an
    // exception holder.
    ASSERT_NO_THROW(dead->sendc_getDiskGroupInfo(ref_, nullptr, 1));
    HandlerEvent e = single();
    EXPECT_EQ("getDiskGroupInfo_excep", e.op);
    ASSERT_TRUE(e.holder.in());
    EXPECT_THROW(e.holder->raise_getDiskGroupInfo(), CORBA::TRANSIENT);
}

TEST_F(AmiTest, NilValueAndNullStringAreSentWithoutACrash) {
    // A normal reply shows that the server could read the request.
    standin().script("getDiskGroupInfo", nilAnswer());
    standin().script("getDiskVolumeInfoByMediaId", nilAnswer());
    mgr_->sendc_getDiskGroupInfo(ref_, nullptr, 1);
    // A failed request would be recorded as "getDiskGroupInfo_excep", so the bare name proves a
    // normal reply.
    EXPECT_EQ("getDiskGroupInfo", single().op);
    // the stand-in cannot hand back a journal holding a nil value
    standin().clearJournal();

    mgr_->sendc_getDiskVolumeInfoByMediaId(ref_, nullptr);
    // The first reply is still in the list, so this waits for two events and the new one is at
    // index 1.
    ASSERT_EQ(2u, handler_->waitFor(2).size());
    EXPECT_EQ("getDiskVolumeInfoByMediaId", handler_->events()[1].op);
    std::vector<RecordedCall> mediaCalls = standin().calls("getDiskVolumeInfoByMediaId");
    ASSERT_EQ(1u, mediaCalls.size());
    // The NULL string reaches the server as an empty string.
    EXPECT_EQ("", mediaCalls[0].str(0));

    // the poller form is mended alike
    DS::AMI_DiskServiceMgrPoller_var poller = mgr_->sendp_getDiskGroupInfo(nullptr, 2);
    DS::DiskGroupInfo_var result;
    EXPECT_NO_THROW(poller->getDiskGroupInfo(10000, result.out()));
}

// Polls the journal (bounded) until op has been called n times.
size_t waitForCalls(StandInServer& server, const std::string& op, size_t n) {
    // Makes at most 500 tries with 10 ms pauses, about five seconds plus the time of the calls.
    // The last count seen is returned even if it is below or above n, so the caller must compare
    // it.
    size_t seen = 0;
    for (int i = 0; i < 500 && seen < n; ++i) {
        seen = server.calls(op).size();
        if (seen < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seen;
}

TEST_F(AmiTest, NilHandlerIsAcceptedAndTheReplyDropped) {
    EXPECT_NO_THROW(mgr_->sendc_ping(DS::AMI_DiskServiceMgrHandler::_nil()));
    EXPECT_NO_THROW(mgr_->sendc_getDiskVolumeInfoByMediaId(DS::AMI_DiskServiceMgrHandler::_nil(), "m"));
    // With a nil handler no event will ever arrive, so the server's journal is the only sign that
    // the request got through.
    EXPECT_EQ(1u, waitForCalls(standin(), "getDiskVolumeInfoByMediaId", 1));
    // later calls are answered normally, and only those reach the handler
    mgr_->sendc_ping(ref_);
    EXPECT_EQ("ping", single().op);
}

TEST_F(AmiTest, HandlerIdentity) {
    const char* const handlerId = "IDL:Talvoren/Ravelstow/DL/DiskService/AMI_DiskServiceMgrHandler:1.0";
    EXPECT_STREQ(handlerId, DS::AMI_DiskServiceMgrHandler::_PD_repoId);
    EXPECT_TRUE(ref_->_is_a(handlerId));
    // omniORB names the base "IDL:omg.org/Messaging/ReplyHandler:1.0"
    EXPECT_TRUE(ref_->_is_a("IDL:omg.org/Messaging/ReplyHandler:1.0"));
    EXPECT_FALSE(ref_->_is_a("IDL:Messaging/ReplyHandler:1.0"));
    EXPECT_TRUE(ref_->_is_a("IDL:omg.org/CORBA/Object:1.0"));
    EXPECT_FALSE(ref_->_is_a("IDL:Talvoren/Ravelstow/DL/DiskService/ami_DiskServiceMgrHandler:1.0"));
    // Together with the wrong-case id above, this shows that the whole id is compared exactly: one
    // extra character at the end is enough to be refused.
    EXPECT_FALSE(ref_->_is_a("IDL:Talvoren/Ravelstow/DL/DiskService/AMI_DiskServiceMgrHandler:1.0x"));
    EXPECT_FALSE(ref_->_is_a(DS::DiskServiceMgr::_PD_repoId));

    DS::AMI_DiskServiceMgrExceptionHolder_var holder = new DS::AMI_DiskServiceMgrExceptionHolder(CORBA::TRANSIENT());
    EXPECT_STREQ("IDL:Talvoren/Ravelstow/DL/DiskService/AMI_DiskServiceMgrExceptionHolder:1.0",
                 holder->_NP_repositoryId());
    // Borrowed from holder. Neither this conversion nor the downcasts below add a reference, so
    // nothing here needs releasing.
    Messaging::ExceptionHolder* base = holder.in();
    EXPECT_EQ(holder.in(), DS::AMI_DiskServiceMgrExceptionHolder::_downcast(base));
    EXPECT_EQ(base, Messaging::ExceptionHolder::_downcast(holder.in()));
    EXPECT_EQ(nullptr, DS::AMI_DiskServiceMgrExceptionHolder::_downcast(nullptr));
}

// Every operation, sent with nil values, empty sequences and short strings,
// is read by the server and answered at the handler exactly once.
template <class List>
struct Sender;
// Unpacks an operation's parameter types and passes one sample per type, in order: ParamList<A, B>
// becomes (mgr->*fn)(h, Sample<A>::get(), Sample<B>::get()). The general template has no body, so
// any other list type fails to compile.
template <class... P>
struct Sender<ovra::ParamList<P...>> {
    template <class Fn>
    static void send(DS::DiskServiceMgr_ptr mgr, DS::AMI_DiskServiceMgrHandler_ptr h, Fn fn) {
        (mgr->*fn)(h, Sample<P>::get()...);
    }
};

TEST_F(AmiTest, EveryOperationIsSentAndAnswered) {
    // Every operation needs its script before the first send, because the requests below go out
    // without waiting for replies.
    for (size_t k = 0; k < ovra::diskservicemgr_operation_count(); ++k)
        standin().script(ovra::diskservicemgr_operation(k).name, nilAnswer());
#define OVRA_SEND(op) Sender<ops::op::Params>::send(mgr_.in(), ref_.in(), &DS::_objref_DiskServiceMgr::sendc_##op);
    OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_SEND)
#undef OVRA_SEND
    const size_t count = ovra::diskservicemgr_operation_count();
    // Replies may arrive in any order, so they are checked as a set and not by position.
    std::vector<HandlerEvent> events = handler_->waitFor(count);
    ASSERT_EQ(count, events.size());
    // Normal replies only: the server could read every request.
    std::set<std::string> answered;
    for (const HandlerEvent& e : events) {
        // An exception reply is recorded with the "_excep" suffix, which is no operation's name,
        // so it fails this lookup.
        EXPECT_NE(nullptr, ovra::find_diskservicemgr_operation(e.op.c_str())) << e.op;
        // As many events as operations, all with known names and none repeated, means that each
        // operation was answered exactly once.
        EXPECT_TRUE(answered.insert(e.op).second) << e.op << " answered twice";
    }
}

}  // namespace
