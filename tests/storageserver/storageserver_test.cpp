// Storage server info lookups, the readers of the held object, and the
// storage server changes.
#include "storageserver_fixture.h"

#include "ovralib_enclosure.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace sstest {
namespace {

// Adds nothing to its base; it only gives the tests below a suite name of their own.
class StorageServerInfoTest : public StorageServerTest {};

// Builds n hosts that can be told apart by position: n = 4 gives ss0 to ss3 with flags 10 to 13.
// None carries a media server, which the list test relies on.
DS::StorageServerInfoSeq serverInfos(int n) {
    DS::StorageServerInfoSeq seq;
    seq.length(n);
    for (int i = 0; i < n; ++i)
        seq[i] = serverInfo(("ss" + std::to_string(i)).c_str(), {{"OVRA::flags", std::to_string(10 + i)}})._retn();
    return seq;
}

// Four entries are answered for a capacity of three, so the count reported and the number of
// records filled must differ.
TEST_F(StorageServerInfoTest, InfoListFillsUpToCapacityAndHoldsEachEntry) {
    server().script("getStorageServerInfoList", answerWith(serverInfos(4)));
    ovra_storageserverinfo_t out[4];
    // A pattern other than zero shows both which records were cleared and which were never
    // touched.
    std::memset(out, 0x5A, sizeof out);
    int avail = -1;

    ASSERT_EQ(ovra_get_storageserverinfo_list("host1", 2, out, 3, &avail), 0) << logDump();
    // The count is what the server has, not what fitted into the array.
    EXPECT_EQ(avail, 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].stserver.name, "ss" + std::to_string(i));
        EXPECT_EQ(out[i].property_flags, 10 + i);
        EXPECT_EQ(out[i].stserver.access_media_server[0], '\0') << "entry not cleared before filling";
        // The record is the sole owner of its object: the answer's own references are gone by now,
        // and one is left for the caller to release.
        EXPECT_EQ(refs<DS::StorageServerInfo>(out[i].object_ref), 1u);
    }
    // The fourth record lies past the capacity and must still hold the fill pattern.
    EXPECT_EQ(static_cast<unsigned char>(out[3].stserver.name[0]), 0x5A);
    EXPECT_TRUE(logged(2, "getStorageServerInfoList - #stservers = 4"));
    std::vector<RecordedCall> c = calls("getStorageServerInfoList");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].str(0), "host1");
    EXPECT_EQ(c[0].lng(1), 2);
    // The count must be 3, not 4: the last record's object_ref is still made of 0x5A bytes and is
    // no pointer to release.
    ovra_removeref_storageserver_list(out, 3);
}

// With capacity 0 the call serves as a size query: it reports two entries and leaves the array
// alone, so there is nothing to release afterwards.
TEST_F(StorageServerInfoTest, InfoListWithNoCapacityOnlyCounts) {
    server().script("getStorageServerInfoList", answerWith(serverInfos(2)));
    ovra_storageserverinfo_t out[1];
    std::memset(out, 0x5A, sizeof out);
    int avail = -1;
    ASSERT_EQ(ovra_get_storageserverinfo_list("host1", 0, out, 0, &avail), 0);
    EXPECT_EQ(avail, 2);
    EXPECT_EQ(static_cast<unsigned char>(out[0].stserver.name[0]), 0x5A);
}

// Reuses one record for two lookups. The second must release the object held from the first and
// store the new one, while fields the new answer lacks are left as they were.
TEST_F(StorageServerInfoTest, SecondLookupReplacesTheHeldObject) {
    server().script("getStorageServerInfo",
                    std::vector<StandIn::Reply>{answerWith(serverInfo("first", {{"OVRA::mediaServer", "media1"}})),
                                                answerWith(serverInfo("second"))});
    ovra_storageserver_t ss = stserverRecord("ss1");
    auto record = infoRecord();

    ASSERT_EQ(ovra_get_storageserverinfo(&ss, 0, record.get()), 0) << logDump();
    auto* first = static_cast<DS::StorageServerInfo*>(record->object_ref);
    ASSERT_NE(first, nullptr);
    // One reference means that only the record holds the object.
    EXPECT_EQ(first->_refcount_value(), 1u);
    // This makes the count 2, so the release during the second lookup brings it down to 1. Without
    // the extra reference the object would be destroyed there, and reading its count afterwards
    // would touch freed memory.
    first->_add_ref();  // keep it alive to see the record let go of it

    ASSERT_EQ(ovra_get_storageserverinfo(&ss, 0, record.get()), 0) << logDump();
    EXPECT_NE(record->object_ref, first);
    EXPECT_EQ(first->_refcount_value(), 1u) << "the older object was not released";
    first->_remove_ref();
    EXPECT_EQ(refs<DS::StorageServerInfo>(record->object_ref), 1u);
    EXPECT_STREQ(record->stserver.name, "second");
    // not cleared: what the second answer lacks keeps the first's value
    EXPECT_STREQ(record->stserver.access_media_server, "media1");
    // One removal against two stores, because the first lookup found an empty slot.
    EXPECT_EQ(countMessage("Found older StorageServerInfo object reference, removing it"), 1);
    EXPECT_EQ(countMessage("Storing new StorageServerInfo object reference"), 2);
    ovra_removeref_storageserver(record.get());
}

// A lookup that fails must leave the record as it was, both the object and the copied fields,
// whether the answer is nil or an exception.
TEST_F(StorageServerInfoTest, FailedLookupKeepsTheHeldObject) {
    const std::vector<ReplyCase> cases = {
        {"nil", nilAnswer(), OVRA_E_NULL_RESULT},
        {"unknown server", serviceException(2050010, "unknown", 1), 2050010},
        {"illegal argument", illegalArgument("server"), OVRA_E_INVALID_ARGUMENT},
    };
    forEachReply("getStorageServerInfo", cases, [&](const ReplyCase& c) {
        ovra_storageserver_t ss = stserverRecord("ss1");
        auto record = infoRecord();
        DS::StorageServerInfo_var held = serverInfo("old");
        // Puts the old object into the slot with a reference of its own, next to the one `held`
        // owns.
        holdIn(record->object_ref, held.in());
        std::strcpy(record->stserver.name, "old");
        EXPECT_EQ(ovra_get_storageserverinfo(&ss, 0, record.get()), c.status) << logDump();
        EXPECT_EQ(record->object_ref, held.in());
        // Two references, one of `held` and one of the record: a failed lookup neither drops nor
        // adds any.
        EXPECT_EQ(held->_refcount_value(), 2u);
        EXPECT_STREQ(record->stserver.name, "old");
        ovra_removeref_storageserver(record.get());
    });
}

// Runs the three lookup entry points on the same input. Only the validating one may add
// OVRA::StorageServerMustExist; the media server is sent by all three.
TEST_F(StorageServerInfoTest, ValidateSendsTheExistenceCheck) {
    struct Case {
        const char* label;
        // Lambdas bring the entry points to one signature, since the common one takes an extra
        // validate argument.
        std::function<int(const ovra_storageserver_t*, ovra_storageserverinfo_t*)> lookup;
        Props sent;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"validate", [](auto* s, auto* r) { return ovra_get_storageserverinfo(s, 1, r); },
         {{"OVRA::mediaServer", "media1"}, {"OVRA::StorageServerMustExist", "true"}}},
        {"novalidate", [](auto* s, auto* r) { return ovra_get_storageserverinfo_novalidate(s, 1, r); },
         {{"OVRA::mediaServer", "media1"}}},
        {"common, validate 0", [](auto* s, auto* r) { return ovra_get_storageserverinfo_common(s, 1, r, 0); },
         {{"OVRA::mediaServer", "media1"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server().reset();
        // Log lines pile up across cases, and the check of function names below must see only
        // those of this case.
        capturedLines().clear();
        server().script("getStorageServerInfo", answerWith(serverInfo("ss1", {}, "Corravinth")));
        ovra_storageserver_t ss = stserverRecord("ss1", "Corravinth", "media1");
        auto record = infoRecord();
        ASSERT_EQ(c.lookup(&ss, record.get()), 0) << logDump();
        DS::StorageServer_var sent = sentServer("getStorageServerInfo");
        EXPECT_STREQ(sent->name(), "ss1");
        EXPECT_STREQ(sent->servertype(), "Corravinth");
        EXPECT_EQ(propsOf(sent->properties()), c.sent);
        // The dbmode of 1 given to the lookup arrives as the second argument of the call.
        EXPECT_EQ(calls("getStorageServerInfo")[0].lng(1), 1);
        // Whichever entry point was used, lines logged from this source file must carry the one
        // name ovra_get_storageserverinfo.
        for (const LogLine& l : capturedLines())
            if (l.file == ".\\ovralib_enclosure.cpp") {
                EXPECT_EQ(l.function, "ovra_get_storageserverinfo");
            }
        ovra_removeref_storageserver(record.get());
    }
}

// A dbmode of 3 is refused inside the library: both the cause and the failed conversion are
// logged, and no lookup reaches the server. The slot stays null, so there is nothing to release.
TEST_F(StorageServerInfoTest, UnknownDbModeIsRefusedAfterConnecting) {
    ovra_storageserver_t ss = stserverRecord("ss1");
    auto record = infoRecord();
    EXPECT_EQ(ovra_get_storageserverinfo(&ss, 3, record.get()), OVRA_E_INVALID_ARGUMENT);
    EXPECT_TRUE(logged(16, "Unknown ovra_dbmode (dbmode=3)")) << logDump();
    EXPECT_TRUE(logged(16, "Failed to convert DbMode (error=2050200)"));
    EXPECT_TRUE(calls("getStorageServerInfo").empty());
    EXPECT_EQ(record->object_ref, nullptr);
}

// ---- readers of the held object --------------------------------------------

struct ReaderCase {
    // Properties put on the host; the three fields after it are the values the readers must give
    // for them.
    Props props;
    int state;
    uint64_t flags;
    uint64_t flagsext;
};

// States 1 and 2 pass through, while 3, 0 and text all read as 0. Flags accept signed and unsigned
// 64-bit text: "-1" gives UINT64_MAX, and "-9223372036854775808" gives the same top bit as
// "9223372036854775808". Text that is no number reads as 0.
TEST_F(StorageServerInfoTest, ReadersConvertTheHostProperties) {
    // clang-format off
    const std::vector<ReaderCase> cases = {
        {{}, 0, 0, 0},
        {{{"OVRA::state", "1"}, {"OVRA::flags", "5"}, {"OVRA::flagsExt", "6"}}, 1, 5, 6},
        {{{"OVRA::state", "2"}, {"OVRA::flags", "-1"}, {"OVRA::flagsExt", "18446744073709551615"}},
         2, UINT64_MAX, UINT64_MAX},
        {{{"OVRA::state", "3"}, {"OVRA::flags", "-9223372036854775808"}, {"OVRA::flagsExt", "9223372036854775808"}},
         0, 0x8000000000000000ull, 0x8000000000000000ull},
        {{{"OVRA::state", "0"}, {"OVRA::flags", "junk"}, {"OVRA::flagsExt", "-"}}, 0, 0, 0},
        {{{"OVRA::state", "abc"}}, 0, 0, 0},
        // the first of two properties of one name counts
        {{{"OVRA::state", "2"}, {"OVRA::state", "1"}}, 2, 0, 0},
    };
    // clang-format on
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto record = infoRecord();
        DS::StorageServerInfo_var info = serverInfo("ss1", cases[i].props);
        holdIn(record->object_ref, info.in());
        // No case expects these starting values, so a reader that returned 0 without writing its
        // result would be caught, even where the result is zero.
        int state = -1;
        uint64_t flags = 1, flagsext = 1;
        EXPECT_EQ(ovra_storageserver_state(record.get(), &state), 0);
        EXPECT_EQ(ovra_storageserver_flags(record.get(), &flags), 0);
        EXPECT_EQ(ovra_storageserver_flagsext(record.get(), &flagsext), 0);
        EXPECT_EQ(state, cases[i].state);
        EXPECT_EQ(flags, cases[i].flags);
        EXPECT_EQ(flagsext, cases[i].flagsext);
        // The readers only borrow the object: the count is still the local reference plus the
        // record's.
        EXPECT_EQ(info->_refcount_value(), 2u);
        ovra_removeref_storageserver(record.get());
    }
    // Everything was read from the held object, without asking the server.
    EXPECT_TRUE(remoteCalls().empty());
}

// Covers two different refusals: a record that holds no object is an invalid argument, whereas an
// object without a host gives a null result.
TEST_F(StorageServerInfoTest, ReadersRefuseAnEmptySlotOrAHostlessObject) {
    auto record = infoRecord();
    // None of the outputs may be written on failure, so all three must still be 7 at the end.
    int state = 7;
    uint64_t flags = 7, flagsext = 7;
    EXPECT_EQ(ovra_storageserver_state(record.get(), &state), OVRA_E_INVALID_ARGUMENT);
    EXPECT_EQ(ovra_storageserver_flags(record.get(), &flags), OVRA_E_INVALID_ARGUMENT);
    EXPECT_EQ(ovra_storageserver_flagsext(record.get(), &flagsext), OVRA_E_INVALID_ARGUMENT);
    // One message from each of the three readers.
    EXPECT_EQ(countMessage("StorageServerInfo object reference is NULL"), 3);

    DS::StorageServerInfo_var hostless = makeStorageServerInfo(nullptr, "ss1");
    // The slot was empty until here, so no earlier object has to be released first.
    holdIn(record->object_ref, hostless.in());
    EXPECT_EQ(ovra_storageserver_state(record.get(), &state), OVRA_E_NULL_RESULT);
    EXPECT_EQ(ovra_storageserver_flags(record.get(), &flags), OVRA_E_NULL_RESULT);
    EXPECT_EQ(ovra_storageserver_flagsext(record.get(), &flagsext), OVRA_E_NULL_RESULT);
    EXPECT_EQ(state, 7);
    EXPECT_EQ(flags, 7u);
    EXPECT_EQ(flagsext, 7u);
    ovra_removeref_storageserver(record.get());
}

// ---- create, update, delete ----------------------------------------------

struct ChangeCase {
    // Used only in the trace of a failing case.
    const char* label;
    // Name of the remote operation; it serves to script the answer, to find the recorded call and
    // to build the expected log text.
    const char* op;
    // The library function under test, taking the record, the dbmode and the reason, which may be
    // null.
    int (*change)(const ovra_storageserver_t*, int, const char*);
};
// The three changes share one signature and one set of rules, so the tests below run each of them
// through the same checks. An entry's operation must be the one its function calls.
const std::vector<ChangeCase> kChanges = {
    {"create", "createStorageServer", ovra_create_storageserver},
    {"update", "updateStorageServer", ovra_update_storageserver},
    {"delete", "removeStorageServer", ovra_delete_storageserver},
};

// The status of a change depends on the audit property of the answer: absent or "0" is success,
// while "1" and "108" both give 2000053 even though the server answered normally.
TEST_F(StorageServerInfoTest, ChangesSendTheReasonAndReadTheAudit) {
    struct Audit {
        const char* value;
        int status;
    };
    const std::vector<Audit> audits = {{nullptr, 0}, {"0", 0}, {"1", 2000053}, {"108", 2000053}};
    for (const ChangeCase& c : kChanges) {
        for (const Audit& a : audits) {
            // The null check is needed because a std::string cannot be built from a null pointer.
            SCOPED_TRACE(std::string(c.label) + " audit " + (a.value ? a.value : "absent"));
            // sentServer() insists on exactly one call, so calls of the previous pass must not be
            // counted.
            server().reset();
            capturedLines().clear();
            server().script(c.op, answerWith(serverAnswer(a.value)));
            ovra_storageserver_t ss = stserverRecord("ss1", "Pellumont", "media1");
            EXPECT_EQ(c.change(&ss, 2, "maintenance"), a.status) << logDump();
            // Compares the whole property list, so an additional property would fail as well as a
            // missing one.
            EXPECT_EQ(sentServerProps(c.op),
                      (Props{{"OVRA::mediaServer", "media1"}, {"OVRA::AuditReason", "maintenance"}}));
            EXPECT_EQ(calls(c.op)[0].lng(1), 2);
            EXPECT_TRUE(logged(2, std::string("Calling ovra->") + c.op + "()"));
        }
    }
}

// With a null reason and an empty media server neither property may be sent, not even with an
// empty value.
TEST_F(StorageServerInfoTest, ChangesWithoutReasonSendNone) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        server().script(c.op, answerWith(serverAnswer()));
        ovra_storageserver_t ss = stserverRecord("ss1");
        EXPECT_EQ(c.change(&ss, 0, nullptr), 0) << logDump();
        EXPECT_TRUE(sentServerProps(c.op).empty());
        // Some printf implementations print a null string argument as "(null)"; the missing reason
        // must not reach the log that way.
        for (const LogLine& l : capturedLines()) EXPECT_EQ(l.message.find("(null)"), std::string::npos) << l.message;
    }
}

// Each change is tried against a nil answer, a service exception and a system exception. The
// service exception's own code becomes the status, while the system exception maps to a fixed one.
TEST_F(StorageServerInfoTest, ChangeFailures) {
    struct Case {
        const char* label;
        StandIn::Reply reply;
        int status;
        // Text expected after the operation name, as in "createStorageServer returned NULL
        // StorageServer"; null where no log line is checked.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"nil", nilAnswer(), OVRA_E_NULL_RESULT, " returned NULL StorageServer"},
        {"refused", serviceException(2050099, "refused", 1), 2050099, nullptr},
        {"no memory", systemException("NO_MEMORY"), OVRA_E_CORBA_EXCEPTION, nullptr},
    };
    for (const ChangeCase& change : kChanges) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(change.label) + " " + c.label);
            server().reset();
            capturedLines().clear();
            server().script(change.op, c.reply);
            ovra_storageserver_t ss = stserverRecord("ss1");
            EXPECT_EQ(change.change(&ss, 0, "r"), c.status) << logDump();
            if (c.message) {
                EXPECT_TRUE(logged(16, change.op + std::string(c.message)));
            }
        }
    }
}

// Two answers are scripted because both calls run without a reset in between.
TEST_F(StorageServerInfoTest, CreateTracesTheReason) {
    server().script("createStorageServer",
                    std::vector<StandIn::Reply>{answerWith(serverAnswer()), answerWith(serverAnswer())});
    ovra_storageserver_t ss = stserverRecord("ss1");
    ASSERT_EQ(ovra_create_storageserver(&ss, 0, "new array"), 0);
    EXPECT_TRUE(logged(2, "reason  #create sts= new array")) << logDump();
    // Drops the first call's lines so that the check below looks only at the second call.
    capturedLines().clear();
    ASSERT_EQ(ovra_create_storageserver(&ss, 0, nullptr), 0) << logDump();
    // A null reason is traced as nothing after the equals sign and the space.
    EXPECT_TRUE(logged(2, "reason  #create sts= ")) << logDump();
}

}  // namespace
}  // namespace sstest
