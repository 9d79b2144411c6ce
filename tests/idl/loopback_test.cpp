// Values and exceptions over loopback GIOP through the stand-in server.
#include "cause_chain.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace ovratest;

class LoopbackTest : public StandInTest {
protected:
    DS::DiskServiceMgr_var mgr() {
        DS::DiskServiceMgr_var m = standin().manager();
        EXPECT_FALSE(CORBA::is_nil(m));
        return m;
    }
};

TEST_F(LoopbackTest, DiskGroupDeclaredAsObjSpecNarrowsBack) {
    DS::DiskGroup_var group = makeDiskGroup("dg1", "id-1", {{"OVRA::flags", "5"}}, 1234, 7);
    DS::ObjSpec_var plain = makeObjSpec("obj", "id-2");
    // Both elements travel in a sequence declared with the base type, so the kind of the first can
    // survive only through the repository id in its header.
    standin().script("getObjectsByMachine", answerWith(seqOf<DS::ObjSpecSeq>(group, plain)));

    DS::ObjSpecSeq_var objs = mgr()->getObjectsByMachine("host1", true);
    ASSERT_EQ(2u, objs->length());
    // _downcast adds no reference, so back is valid only as long as objs holds the element.
    DS::DiskGroup* back = DS::DiskGroup::_downcast(objs[0].in());
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("dg1", back->name());
    EXPECT_STREQ("id-1", back->objId());
    EXPECT_EQ(1234, back->size());
    EXPECT_EQ(7, back->type());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Props{{"OVRA::flags", "5"}}), propsOf(back->properties()));
    // a plain ObjSpec stays one
    EXPECT_EQ(nullptr, DS::DiskGroup::_downcast(objs[1].in()));
    EXPECT_STREQ("obj", objs[1]->name());
}

TEST_F(LoopbackTest, ServiceExceptionCarriesDiskServiceDetails) {
    standin().script("getDiskGroupInfo", serviceException(2000123, "no such disk group", 2));
    DS::DiskGroup_var group = makeDiskGroup("dg", "");
    try {
        DS::DiskGroupInfo_var info = mgr()->getDiskGroupInfo(group, 0);
        // Reached only if the call returned normally. FAIL then ends the test, so a missing
        // exception cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const FW::ServiceException& e) {
        // The cast succeeds only if the details were rebuilt as the derived type. Details that had
        // shrunk to the base type would give null here.
        auto* details = dynamic_cast<DS::DiskServiceExceptionDetails*>(e.details.in());
        ASSERT_NE(nullptr, details);
        EXPECT_EQ(2000123, details->errorCode());
        EXPECT_STREQ("no such disk group", details->errorText());
        EXPECT_EQ(2, details->errorDomain());
        EXPECT_STREQ("ServiceException", details->exceptionClassName());
    }
}

// Each cause travels with its own repository id, so derived causes stay derived.
TEST_F(LoopbackTest, RootCausesKeepTheirKindsAtEveryLevel) {
    standin().script("deleteDiskGroup", serviceExceptionWith(makeCauseChain()));
    DS::DiskGroup_var group = makeDiskGroup("dg", "");
    try {
        DS::DiskGroup_var r = mgr()->deleteDiskGroup(group, 0);
        FAIL() << "no exception";
    } catch (const FW::ServiceException& e) {
        // makeCauseChain above and expectCauseChain are a pair from the same header: one builds
        // the chain on the server's side, the other checks what arrived. A change to one needs the
        // same change to the other.
        expectCauseChain(e.details.in());
    }
}

// A reply of 10,000 values needs the raised message size limit on both ends.
TEST_F(LoopbackTest, TenThousandValuesFitInOneReply) {
    const CORBA::ULong count = 10000;
    DS::DiskGroupInfoSeq infos;
    infos.length(count);
    for (CORBA::ULong i = 0; i < count; ++i) {
        DiskGroupInfoFields f;
        f.name = "dg-" + std::to_string(i);
        f.servertype = "AdvancedDisk";
        DS::DiskGroup_var group = makeDiskGroup(f.name.c_str(), "", {{"OVRA::flags", "1"}});
        // _retn gives up the reference held by the temporary and the sequence element takes it
        // over, so the value lives as long as infos does.
        infos[i] = makeDiskGroupInfo(group, f)._retn();
    }
    standin().script("getDiskGroupInfoList", answerWith(infos));
    DS::DiskGroupInfoSeq_var got = mgr()->getDiskGroupInfoList(DS::StorageServerSeq(), false, false, 0);
    ASSERT_EQ(count, got->length());
    // The last element is the one that would be lost if the reply were cut short. Its group is
    // checked as well, because it is a separate value nested inside.
    EXPECT_STREQ("dg-9999", got[count - 1]->name());
    EXPECT_STREQ("dg-9999", got[count - 1]->group()->name());
}

TEST_F(LoopbackTest, ServiceExceptionWithPlainOrNilDetails) {
    FW::ServiceExceptionDetails_var plain = makeServiceDetails("TQR", "Plain");
    // Two replies are queued for one operation, so the two try blocks below must keep this order:
    // the first call gets the plain details and the second gets none.
    standin().script("updateDiskGroup", {serviceExceptionWith(plain), serviceExceptionWith(nullptr)});
    DS::DiskGroup_var group = makeDiskGroup("dg", "");
    try {
        DS::DiskGroup_var r = mgr()->updateDiskGroup(group, 1);
        FAIL() << "no exception";
    } catch (const FW::ServiceException& e) {
        ASSERT_NE(nullptr, e.details.in());
        // Plain details must stay plain. Code that looks for the derived type has to be ready for
        // null here even though details are present.
        EXPECT_EQ(nullptr, dynamic_cast<DS::DiskServiceExceptionDetails*>(e.details.in()));
        EXPECT_STREQ("TQR", e.details->originatingService());
    }
    try {
        DS::DiskGroup_var r = mgr()->updateDiskGroup(group, 1);
        FAIL() << "no exception";
    } catch (const FW::ServiceException& e) {
        // The exception itself still arrives when its details are nil, so a handler must test the
        // pointer before using it.
        EXPECT_EQ(nullptr, e.details.in());
    }
}

TEST_F(LoopbackTest, IllegalArgumentExceptionArrives) {
    standin().script("getDiskVolumeInfoByMediaId", illegalArgument("mediaId"));
    try {
        DS::DiskVolumeInfo_var info = mgr()->getDiskVolumeInfoByMediaId("@aaaab");
        FAIL() << "no exception";
    } catch (const FW::IllegalArgumentException& e) {
        ASSERT_NE(nullptr, e.details.in());
        EXPECT_STREQ("mediaId", e.details->argumentName());
    }
}

TEST_F(LoopbackTest, EmptySequenceAndNilValueArrive) {
    // A sequence has no nil form, so "nothing found" is a length of zero, whereas a value result
    // can be a null pointer. Callers have to tell the two apart.
    standin().script("getDiskGroupList", answerWith(DS::DiskGroupSeq()));
    standin().script("getDiskGroupInfo", nilAnswer());
    DS::DiskGroupSeq_var list = mgr()->getDiskGroupList(DS::StorageServerSeq(), true, false, 0);
    EXPECT_EQ(0u, list->length());
    DS::DiskGroup_var group = makeDiskGroup("dg", "");
    DS::DiskGroupInfo_var info = mgr()->getDiskGroupInfo(group, 0);
    EXPECT_EQ(nullptr, info.in());
}

TEST_F(LoopbackTest, UnscriptedOperationRaisesNoImplementButPingAnswers) {
    // An operation without a script fails loudly instead of returning a default, so a test that
    // forgets a script is noticed. ping is the exception and needs none.
    EXPECT_THROW(mgr()->resetPreCommittedSpaceOnAllVolumes(), CORBA::NO_IMPLEMENT);
    EXPECT_NO_THROW(mgr()->ping());
}

TEST_F(LoopbackTest, QueuedRepliesAnswerInTurnAndTheLastSticks) {
    // Three replies serve four calls: 0, then TRANSIENT, then 2000053, and 2000053 again because
    // the last reply is not used up. The TRANSIENT in the middle does not stop the queue.
    standin().script("addStorageServer", {answerLong(0), systemException("TRANSIENT"), answerLong(2000053)});
    DS::DiskGroup_var group = makeDiskGroup("dg", "");
    DS::StorageServer_var server = makeStorageServer("ss", "AdvancedDisk");
    EXPECT_EQ(0, mgr()->addStorageServer(group, server));
    EXPECT_THROW(mgr()->addStorageServer(group, server), CORBA::TRANSIENT);
    EXPECT_EQ(2000053, mgr()->addStorageServer(group, server));
    EXPECT_EQ(2000053, mgr()->addStorageServer(group, server));
}

TEST_F(LoopbackTest, StickyValueReplyAnswersEveryCall) {
    // One stored value has to be written out for three separate calls, so sending it must not
    // consume or alter it. The nested group is checked each time for the same reason.
    standin().script("getDiskGroupInfo", answerWith(makeDiskGroupInfo(makeDiskGroup("dg", "id1"), {})));
    DS::DiskGroup_var group = makeDiskGroup("dg", "");
    for (int call = 0; call < 3; ++call) {
        DS::DiskGroupInfo_var info = mgr()->getDiskGroupInfo(group, 0);
        ASSERT_NE(nullptr, info.in()) << "call " << call;
        ASSERT_NE(nullptr, info->group()) << "call " << call;
        EXPECT_STREQ("dg", info->group()->name());
    }
}

TEST_F(LoopbackTest, JournalKeepsNilValueArguments) {
    standin().script("getDiskGroupInfo", nilAnswer());
    // A null pointer is a legal value argument and reaches the server as nil. The journal has to
    // keep it as a nil of the declared type at position 0, not drop it and shift the long to that
    // place.
    DS::DiskGroupInfo_var info = mgr()->getDiskGroupInfo(nullptr, 1);
    std::vector<RecordedCall> calls = standin().calls("getDiskGroupInfo");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(nullptr, calls[0].value<DS::DiskGroup>(0).in());
    EXPECT_EQ(1, calls[0].lng(1));
}

TEST_F(LoopbackTest, JournalKeepsCallsAndArgumentsInOrder) {
    standin().script("getDiskVolumeInfoByName", nilAnswer());
    standin().script("createDiskGroup", nilAnswer());
    // The properties are deliberately out of alphabetical order, "b" before "a", so a journal or
    // stream that sorted them would fail the comparison below.
    DS::DiskGroup_var group = makeDiskGroup("dg", "id9", {{"b", "2"}, {"a", "1"}}, 99, 3);
    DS::StorageServerSeq servers = seqOf<DS::StorageServerSeq>(makeStorageServer("ss1", "PureDisk"));
    DS::DiskSeq disks = seqOf<DS::DiskSeq>(makeDisk("d1", "x", true));
    DS::DiskServiceMgr_var m = mgr();
    DS::DiskVolumeInfo_var v = m->getDiskVolumeInfoByName("master", "type", "vol", "server");
    DS::DiskGroup_var g = m->createDiskGroup(group, servers, disks, 2);

    // journal() gives the calls of all operations in order of arrival, while calls(name) picks out
    // those of one. The size of 2 also shows that getting the manager reference leaves no entry.
    std::vector<RecordedCall> calls = standin().journal();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("getDiskVolumeInfoByName", calls[0].op);
    EXPECT_EQ("master", calls[0].str(0));
    EXPECT_EQ("type", calls[0].str(1));
    EXPECT_EQ("vol", calls[0].str(2));
    EXPECT_EQ("server", calls[0].str(3));
    EXPECT_EQ("createDiskGroup", calls[1].op);
    DS::DiskGroup_var sent = calls[1].value<DS::DiskGroup>(0);
    ASSERT_NE(nullptr, sent.in());
    EXPECT_STREQ("dg", sent->name());
    EXPECT_EQ(99, sent->size());
    EXPECT_EQ((Props{{"b", "2"}, {"a", "1"}}), propsOf(sent->properties()));
    DS::DiskGroup_var again = calls[1].value<DS::DiskGroup>(0);  // a second read sees the same
    ASSERT_NE(nullptr, again.in());
    EXPECT_STREQ("dg", again->name());
    DS::StorageServerSeq sentServers = calls[1].seq<DS::StorageServerSeq>(1);
    ASSERT_EQ(1u, sentServers.length());
    EXPECT_STREQ("PureDisk", sentServers[0]->servertype());
    DS::DiskSeq sentDisks = calls[1].seq<DS::DiskSeq>(2);
    ASSERT_EQ(1u, sentDisks.length());
    EXPECT_TRUE(sentDisks[0]->used());
    EXPECT_EQ(2, calls[1].lng(3));
    // Argument 0 is a DiskGroup. Reading it as a string must throw, so a wrong index in a test
    // cannot pass as an empty string.
    EXPECT_THROW(calls[1].str(0), std::runtime_error);
}

}  // namespace

namespace {

using namespace ovratest;

// The fixture's own promises that later tests lean on.
class StandInFixtureTest : public StandInTest {};

TEST_F(StandInFixtureTest, KilledServerFailsThenRestartRebindsTheName) {
    DS::DiskServiceMgr_var before = standin().manager();
    before->ping();
    standin().killServer();
    // The base class is expected because the kind of system exception a dead server causes is not
    // part of the promise.
    EXPECT_THROW(before->ping(), CORBA::SystemException);
    standin().restartServer();
    // The name is looked up again after the restart, and the new reference is the one that has to
    // work. Nothing is asserted about the old one.
    DS::DiskServiceMgr_var after = standin().manager();
    EXPECT_NO_THROW(after->ping());
    // the new server starts with no scripts
    EXPECT_THROW(after->getDiskStorageUnitList(""), CORBA::NO_IMPLEMENT);
}

TEST_F(StandInFixtureTest, HeldCallAnswersOnlyAfterRelease) {
    standin().script("setGlobalAttribute", held(answerString("old")));
    DS::DiskServiceMgr_var mgr = standin().manager();
    std::string got;
    // The call blocks until the reply is released, so it needs a thread of its own. The lambda
    // uses got and mgr by reference, so it must be joined before they go out of scope.
    std::thread caller([&] {
        CORBA::String_var previous = mgr->setGlobalAttribute("name", "value");
        got = previous.in();
    });
    // Waits until one call is parked in the server. Without it the two checks below could run
    // before the request had even arrived.
    ASSERT_TRUE(standin().waitHeld(1));
    EXPECT_EQ("", got);
    ASSERT_EQ(1u, standin().calls("setGlobalAttribute").size());
    standin().release();
    // The join comes before got is read again: it ensures that the caller has finished writing and
    // that the new text is visible here.
    caller.join();
    EXPECT_EQ("old", got);
}

TEST_F(StandInFixtureTest, ScriptedSystemExceptionKeepsMinorAndCompletion) {
    // A script replaces the built-in answer of ping as well. The minor code 7 and COMPLETED_MAYBE
    // are chosen to be told apart from zeros and from a plain COMPLETED_NO.
    standin().script("ping", systemException("NO_MEMORY", 7, CORBA::COMPLETED_MAYBE));
    try {
        standin().manager()->ping();
        FAIL() << "no exception";
    } catch (const CORBA::NO_MEMORY& e) {
        EXPECT_EQ(7u, e.minor());
        EXPECT_EQ(CORBA::COMPLETED_MAYBE, e.completed());
    }
}

TEST_F(StandInFixtureTest, ScriptForAnUnknownOperationIsRefused) {
    // The name differs from getDiskGroupInfo in the case of one letter. Refusing it when the
    // script is set catches a typo that would otherwise show up later as an unscripted call.
    EXPECT_THROW(standin().script("getDiskgroupInfo", nilAnswer()), std::runtime_error);
}

TEST_F(StandInFixtureTest, DelayedReplyArrivesAfterItsDelay) {
    standin().script("ping", delayed(voidAnswer(), 200));
    const auto start = std::chrono::steady_clock::now();
    standin().manager()->ping();
    // Just the lower bound is checked, since a busy machine may take longer. steady_clock is used
    // because a change of the system time does not move it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(StandInFixtureTest, NamingServiceRestartKeepsTheBindings) {
    standin().stopNaming();
    // Getting the manager goes through the naming service, so the lookup itself fails although the
    // server is still running.
    EXPECT_THROW(standin().manager(), CORBA::SystemException);
    standin().startNaming();
    // The server is not restarted here, so the name can be found again only if the binding
    // outlived the naming service's restart.
    EXPECT_NO_THROW(standin().manager()->ping());
}

}  // namespace
