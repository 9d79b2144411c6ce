// The common steps as every disk group function runs them: argument
// checks, database mode, audit reason, audit rules and the exception kinds.
#include "diskgroup_fixture.h"

#include <functional>
#include <map>

namespace dgtest {
namespace {

// Records every case may point at.
struct Records {
    // Each case gets a fresh set, so nothing one call writes can reach the next. The arrays are
    // sized for the counts the cases pass, such as 4 for list and 2 for servers.
    ovra_diskgroup_t group = keyRecord("dg1");
    ovra_diskgroup_t other = keyRecord("dg2");
    ovra_storageserver_t servers[2] = {stserverRecord("ss1"), stserverRecord("ss2")};
    ovra_disk_t disks[1] = {};
    ovra_diskgroupinfo_t info = {};
    ovra_diskgroupinfo_t list[4] = {};
    ovra_diskvolumeinfo_t volumes[2] = {};
    ovra_storageserver_t members[2] = {};
    ovra_datamover_t movers[2] = {};
    ovra_disk_t diskList[2] = {};
    unsigned char mask[3] = {1, 1, 1};
    // A marker that no tested call is expected to write: finding -7 afterwards proves that the
    // out-count was left alone, where 0 could be a real result.
    int avail = -7;
    int64_t number = 0;
    uint64_t unsignedNumber = 0;
    ovra_diskgroupinfo_t* groupBlock = nullptr;
    ovra_QPT_lsu_t* lsuBlock = nullptr;
    // ovra_update_diskgroup takes its group from an info record, so that record needs the same key
    // as group.
    Records() { info.diskgroup = group; }
};

// ---- argument checks ----------------------------------------------------------

struct BadArgs {
    // The name the log line carries, which may differ from the function called:
    // ovra_unimport_diskgroup logs as ovra_delete_diskgroup, and the two flag getters log as
    // _ovra_diskgroup_payload.
    const char* function;
    std::function<int(Records&)> call;
    const char* message;  // the only line expected
};

// Many rows pass several bad arguments at once to pin the order of the checks. For example,
// ovra_create_diskgroup with -1 servers and null disks must name num_stservers, and
// ovra_delete_diskgroup with mode 9 and a null info record must name the record, not the mode.
// Changing the order of checks in the library therefore breaks rows here even if each check still
// exists.
std::vector<BadArgs> badArgCases() {
    // clang-format off
    return {
        {"ovra_get_diskgroup_list",
         [](Records& r) { return ovra_get_diskgroup_list(nullptr, 0, 0, 0, 0, r.list, 4, &r.avail); },
         "Input argument 'stservers' is NULL"},
        {"ovra_get_diskgroup_list",
         [](Records& r) { return ovra_get_diskgroup_list(r.servers, -1, 0, 0, 0, nullptr, -1, nullptr); },
         "Input argument 'num_stservers' is negative (-1)"},
        {"ovra_get_diskgroupinfo_list",
         [](Records& r) { return ovra_get_diskgroupinfo_list(r.servers, 0, 0, 0, 0, nullptr, -1, nullptr); },
         "Input argument 'diskgroups' is NULL"},
        {"ovra_get_diskgroupinfo_list",
         [](Records& r) { return ovra_get_diskgroupinfo_list(r.servers, 0, 0, 0, 0, r.list, -3, nullptr); },
         "Input argument 'num_alloc_diskgroups' is negative (-3)"},
        {"ovra_get_diskgroupinfo_list",
         [](Records& r) { return ovra_get_diskgroupinfo_list(r.servers, 0, 0, 0, 0, r.list, 0, nullptr); },
         "Input argument 'num_avail_diskgroups' is NULL"},
        {"ovra_get_diskgroupinfo_list_by_storage_unit_label",
         [](Records&) {
             // Every pointer that is checked is null here, so the expected text shows that
             // master_server comes first.
             return ovra_get_diskgroupinfo_list_by_storage_unit_label(nullptr, nullptr, "", 0, nullptr, nullptr);
         },
         "Input argument 'master_server' is NULL"},
        {"ovra_get_diskgroupinfo_list_by_storage_unit_label",
         [](Records& r) {
             return ovra_get_diskgroupinfo_list_by_storage_unit_label("m", nullptr, "", 0, &r.groupBlock, &r.avail);
         },
         "Input argument 'storage_unit_label' is NULL"},
        {"ovra_get_diskgroupinfo_list_by_storage_unit_label",
         [](Records& r) { return ovra_get_diskgroupinfo_list_by_storage_unit_label("m", "l", "", 0, nullptr, &r.avail); },
         "Input argument 'diskgroups' is NULL"},
        {"ovra_get_diskgroupinfo_list_by_storage_unit_label",
         [](Records& r) { return ovra_get_diskgroupinfo_list_by_storage_unit_label("m", "l", "", 0, &r.groupBlock, nullptr); },
         "Input argument 'num_diskgroups' is NULL"},
        {"ovra_get_QPT_LSU_list_by_storage_unit_label",
         [](Records&) { return ovra_get_QPT_LSU_list_by_storage_unit_label(nullptr, "l", "", 0, nullptr, nullptr, nullptr); },
         "Input argument 'master_server' is NULL"},
        {"ovra_get_QPT_LSU_list_by_storage_unit_label",
         [](Records& r) { return ovra_get_QPT_LSU_list_by_storage_unit_label("m", "l", "", 0, nullptr, nullptr, &r.avail); },
         "Input argument 'lsus' is NULL"},
        {"ovra_get_QPT_LSU_list_by_storage_unit_label",
         [](Records& r) { return ovra_get_QPT_LSU_list_by_storage_unit_label("m", "l", "", 0, nullptr, &r.lsuBlock, nullptr); },
         "Input argument 'num_lsus' is NULL"},
        {"ovra_get_diskgroupinfo", [](Records&) { return ovra_get_diskgroupinfo(nullptr, 0, nullptr); },
         "Input argument 'diskgroup' is NULL"},
        {"ovra_get_diskgroupinfo", [](Records& r) { return ovra_get_diskgroupinfo(&r.group, 0, nullptr); },
         "Input argument 'diskgroupinfo' is NULL"},
        {"ovra_get_diskgroup_volumes",
         [](Records&) { return ovra_get_diskgroup_volumes(nullptr, nullptr, -1, nullptr); },
         "Input argument 'diskgroupinfo' is NULL"},
        {"ovra_get_diskgroup_volumes",
         [](Records& r) { return ovra_get_diskgroup_volumes(&r.info, r.volumes, -1, nullptr); },
         "Input argument 'num_alloc_diskvolumes' is negative (-1)"},
        {"ovra_get_diskgroup_stservers",
         [](Records& r) { return ovra_get_diskgroup_stservers(&r.info, nullptr, 2, &r.avail); },
         "Input argument 'stservers' is NULL"},
        {"ovra_get_diskgroup_datamovers",
         [](Records& r) { return ovra_get_diskgroup_datamovers(&r.info, r.movers, 2, nullptr); },
         "Input argument 'num_avail_datamovers' is NULL"},
        {"ovra_get_diskgroup_disks", [](Records& r) { return ovra_get_diskgroup_disks(&r.info, r.diskList, -2, &r.avail); },
         "Input argument 'num_alloc_disks' is negative (-2)"},
        {"ovra_create_diskgroup",
         [](Records& r) { return ovra_create_diskgroup(&r.group, r.servers, -1, nullptr, 0, 0, &r.info, nullptr); },
         "Input argument 'num_stservers' is negative (-1)"},
        {"ovra_create_diskgroup",
         [](Records& r) { return ovra_create_diskgroup(&r.group, r.servers, 0, nullptr, 0, 0, &r.info, nullptr); },
         "Input argument 'disks' is NULL"},
        {"ovra_create_diskgroup",
         [](Records& r) { return ovra_create_diskgroup(&r.group, r.servers, 0, r.disks, -4, 0, nullptr, nullptr); },
         "Input argument 'num_disks' is negative (-4)"},
        {"ovra_import_diskgroup", [](Records& r) { return ovra_import_diskgroup(&r.group, nullptr, -1, nullptr); },
         "Input argument 'stservers' is NULL"},
        {"ovra_merge_diskgroups", [](Records& r) { return ovra_merge_diskgroups(&r.group, nullptr, nullptr, "x"); },
         "Input argument 'secondary_diskgroup' is NULL"},
        {"ovra_delete_diskgroup", [](Records& r) { return ovra_delete_diskgroup(&r.group, 9, nullptr, nullptr); },
         "Input argument 'diskgroupinfo' is NULL"},
        {"ovra_delete_diskgroup", [](Records& r) { return ovra_unimport_diskgroup(nullptr, &r.info); },
         "Input argument 'diskgroup' is NULL"},
        {"ovra_add_diskgroup_stserver", [](Records& r) { return ovra_add_diskgroup_stserver(&r.group, nullptr, nullptr); },
         "Input argument 'stserver' is NULL"},
        {"ovra_remove_diskgroup_stserver",
         [](Records&) { return ovra_remove_diskgroup_stserver(nullptr, nullptr, nullptr); },
         "Input argument 'diskgroup' is NULL"},
        {"ovra_update_diskgroup", [](Records& r) { return ovra_update_diskgroup(&r.info, nullptr, 0, nullptr, nullptr); },
         "Input argument 'update_mask' is NULL"},
        {"ovra_update_diskgroup", [](Records& r) { return ovra_update_diskgroup(&r.info, r.mask, 0, nullptr, nullptr); },
         "Input argument 'diskgroupinfo_out' is NULL"},
        {"ovra_update_diskgroup_state",
         [](Records& r) { return ovra_update_diskgroup_state(&r.group, 7, 0, nullptr, nullptr); },
         "Input argument 'diskgroupinfo' is NULL"},
        {"ovra_update_diskgroup_flags", [](Records&) { return ovra_update_diskgroup_flags(nullptr, 1, 9, nullptr, nullptr); },
         "Input argument 'diskgroup' is NULL"},
        {"ovra_update_diskgroup_flagsext",
         [](Records& r) { return ovra_update_diskgroup_flagsext(nullptr, 1, 0, &r.info, nullptr); },
         "Input argument 'diskgroup' is NULL"},
        {"ovra_update_diskgroup_max_io_streams",
         [](Records&) { return ovra_update_diskgroup_max_io_streams(nullptr, 1, 0, nullptr, nullptr); },
         "Input argument 'diskgroup' is NULL"},
        {"ovra_refresh_diskgroup_replication_props",
         [](Records& r) { return ovra_refresh_diskgroup_replication_props(nullptr, &r.info, nullptr); },
         "Input argument 'diskgroup' is NULL"},
        {"_ovra_diskgroup_payload", [](Records& r) { return ovra_diskgroup_flags(nullptr, &r.number); },
         "Input argument 'diskgroupinfo' is NULL"},
        {"_ovra_diskgroup_payload", [](Records& r) { return ovra_diskgroup_flagsext(nullptr, &r.unsignedNumber); },
         "Input argument 'diskgroupinfo' is NULL"},
    };
    // clang-format on
}

class FrameTest : public DiskGroupTest {};

TEST_F(FrameTest, FirstBadArgumentIsTheOnlyLineAndNothingIsCalled) {
    for (const BadArgs& c : badArgCases()) {
        SCOPED_TRACE(std::string(c.function) + ": " + c.message);
        Records r;
        capturedLines().clear();
        // The journal is emptied so that a single entry after the call, even a probe, would show
        // that the server was contacted before the arguments were checked.
        server().clearJournal();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, c.call(r));
        // Must stop the test on failure, because the lines below read element 0.
        ASSERT_EQ(1u, capturedLines().size()) << ::testing::PrintToString(messages());
        EXPECT_EQ(c.message, capturedLines()[0].message);
        EXPECT_EQ(16, capturedLines()[0].level);
        EXPECT_EQ(c.function, capturedLines()[0].function);
        EXPECT_EQ(".\\ovralib_diskgroup.cpp", capturedLines()[0].file);
        EXPECT_TRUE(server().journal().empty()) << "a connection was made";
        // This also holds for the lists by storage unit label, which set their count to 0 only
        // once the arguments have passed; compare the exception test further down, where they
        // leave 0.
        EXPECT_EQ(-7, r.avail) << "out-count written";
        EXPECT_EQ(nullptr, r.groupBlock);
    }
}

// Zero is a valid count on both sides: no servers to filter by and no room for results. The call
// goes out with an empty server sequence although the array pointer is not null.
TEST_F(FrameTest, CountOfZeroPassesTheNegativeCheck) {
    Records r;
    server().script("getDiskGroupList", answerWith(DS::DiskGroupSeq()));
    EXPECT_EQ(0, ovra_get_diskgroup_list(r.servers, 0, 0, 0, 0, r.list, 0, &r.avail));
    EXPECT_EQ(0, r.avail);
    ASSERT_EQ(1u, calls("getDiskGroupList").size());
    EXPECT_EQ(0u, calls("getDiskGroupList")[0].seq<DS::StorageServerSeq>(0).length());
}

// ---- from the connection on, over every function that calls the server --------

struct Remote {
    const char* function;  // the name its lines carry
    const char* op;
    // One signature for all functions. A row whose function takes no mode or no reason ignores
    // that parameter, and the two flags below let a test pass over such rows.
    std::function<int(Records&, int dbmode, const char* reason)> call;
    bool hasDbMode;
    bool hasReason;
    // Read only for rows with hasReason set.
    int groupArg;  // argument of op that carries the audit reason, -1 none
};

// Several rows share one operation: five functions send updateDiskGroup, and delete and unimport
// both send deleteDiskGroup. A test that scripts by operation name must therefore clear or use up
// the replies of one row before the next. The attribute updates pass null for the out record, so
// checks on r.info mean nothing for them, while ovra_update_diskgroup uses r.info as both input
// and output.
std::vector<Remote> remoteCases() {
    // clang-format off
    return {
        {"ovra_get_diskgroup_list", "getDiskGroupList",
         [](Records& r, int m, const char*) { return ovra_get_diskgroup_list(r.servers, 2, 0, 0, m, r.list, 4, &r.avail); },
         true, false, -1},
        {"ovra_get_diskgroupinfo_list", "getDiskGroupInfoList",
         [](Records& r, int m, const char*) {
             return ovra_get_diskgroupinfo_list(r.servers, 2, 1, 0, m, r.list, 4, &r.avail);
         },
         true, false, -1},
        {"ovra_get_diskgroupinfo_list_by_storage_unit_label", "getDiskGroupInfoListByStorageUnitLabel",
         [](Records& r, int, const char*) {
             return ovra_get_diskgroupinfo_list_by_storage_unit_label("m", "stu", nullptr, 0, &r.groupBlock, &r.avail);
         },
         false, false, -1},
        {"ovra_get_QPT_LSU_list_by_storage_unit_label", "getDiskGroupInfoListByStorageUnitLabel",
         [](Records& r, int, const char*) {
             // Shares its operation with the row above but hands out lsuBlock, so groupBlock stays
             // null here.
             return ovra_get_QPT_LSU_list_by_storage_unit_label("m", "stu", nullptr, 0, nullptr, &r.lsuBlock, &r.avail);
         },
         false, false, -1},
        {"ovra_get_diskgroupinfo", "getDiskGroupInfo",
         [](Records& r, int m, const char*) { return ovra_get_diskgroupinfo(&r.group, m, &r.info); }, true, false, -1},
        {"ovra_create_diskgroup", "createDiskGroup",
         [](Records& r, int m, const char* why) {
             return ovra_create_diskgroup(&r.group, r.servers, 2, r.disks, 1, m, &r.info, why);
         },
         true, true, 0},
        {"ovra_import_diskgroup", "importDiskGroup",
         [](Records& r, int, const char*) { return ovra_import_diskgroup(&r.group, r.servers, 1, &r.info); }, false,
         false, -1},
        {"ovra_merge_diskgroups", "mergeDiskGroups",
         [](Records& r, int, const char* why) { return ovra_merge_diskgroups(&r.group, &r.other, &r.info, why); },
         false, true, 0},
        {"ovra_delete_diskgroup", "deleteDiskGroup",
         [](Records& r, int m, const char* why) { return ovra_delete_diskgroup(&r.group, m, &r.info, why); }, true,
         true, 0},
        {"ovra_add_diskgroup_stserver", "addStorageServer",
         [](Records& r, int, const char* why) { return ovra_add_diskgroup_stserver(&r.group, &r.servers[0], why); },
         false, true, 0},
        {"ovra_remove_diskgroup_stserver", "deleteStorageServer",
         [](Records& r, int, const char* why) { return ovra_remove_diskgroup_stserver(&r.group, &r.servers[0], why); },
         false, true, 0},
        {"ovra_update_diskgroup", "updateDiskGroup",
         [](Records& r, int m, const char* why) { return ovra_update_diskgroup(&r.info, r.mask, m, &r.info, why); },
         true, true, 0},
        {"ovra_update_diskgroup_state", "updateDiskGroupState",
         [](Records& r, int m, const char* why) { return ovra_update_diskgroup_state(&r.group, 1, m, &r.info, why); },
         true, true, 0},
        {"ovra_update_diskgroup_flags", "updateDiskGroup",
         [](Records& r, int m, const char* why) { return ovra_update_diskgroup_flags(&r.group, 4, m, nullptr, why); },
         true, true, 0},
        {"ovra_update_diskgroup_flagsext", "updateDiskGroup",
         [](Records& r, int m, const char* why) { return ovra_update_diskgroup_flagsext(&r.group, 4, m, nullptr, why); },
         true, true, 0},
        {"ovra_update_diskgroup_max_io_streams", "updateDiskGroup",
         [](Records& r, int m, const char* why) {
             return ovra_update_diskgroup_max_io_streams(&r.group, 4, m, nullptr, why);
         },
         true, true, 0},
        {"ovra_refresh_diskgroup_replication_props", "updateDiskGroup",
         [](Records& r, int, const char* why) { return ovra_refresh_diskgroup_replication_props(&r.group, nullptr, why); },
         false, true, 0},
        {"ovra_delete_diskgroup", "deleteDiskGroup",
         [](Records& r, int, const char*) { return ovra_unimport_diskgroup(&r.group, &r.info); }, false, false, 0},
    };
    // clang-format on
}

TEST_F(FrameTest, NoConnectionAnswersNotConnected) {
    // the connection step is one piece for all: a few shapes show it
    for (const Remote& c : remoteCases()) {
        std::string f = c.function;
        // Compared by full name, so ovra_update_diskgroup_flagsext is not picked up along with the
        // flags function.
        if (f != "ovra_get_diskgroupinfo" && f != "ovra_update_diskgroup_flags" && f != "ovra_get_diskgroup_list")
            continue;
        SCOPED_TRACE(f);
        // Both have to go: without the server the cached reference fails, and without the naming
        // service the library cannot look up a new one.
        server().stopNaming();
        server().killServer();  // the cached reference fails its probe
        Records r;
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_NOT_CONNECTED, c.call(r, 0, nullptr));
        const LogLine* line = findMessage("Failed to connect to DiskServiceMgr (rvtqr)");
        ASSERT_NE(nullptr, line) << ::testing::PrintToString(messages());
        EXPECT_EQ(16, line->level);
        EXPECT_EQ(c.function, line->function);
        EXPECT_EQ(-7, r.avail);
        EXPECT_FALSE(hasMessageStarting("Calling ovra->"));
        // the connection comes before the database mode
        capturedLines().clear();
        // Mode 3 is itself invalid, so getting the connection status again, with no conversion
        // line, proves which step runs first.
        EXPECT_EQ(OVRA_E_NOT_CONNECTED, c.call(r, 3, nullptr));
        EXPECT_FALSE(hasMessageStarting("Failed to convert DbMode"));
        // Brought back within the loop, since the next row and the later tests need a running
        // server.
        server().startNaming();
        server().restartServer();
    }
}

TEST_F(FrameTest, DatabaseModeThreeIsRefusedAfterConnecting) {
    for (const Remote& c : remoteCases()) {
        if (!c.hasDbMode) continue;
        SCOPED_TRACE(c.function);
        Records r;
        capturedLines().clear();
        // Rows share operation names, so a call left in the journal by an earlier row would spoil
        // the check that this one sent nothing.
        server().clearJournal();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, c.call(r, 3, nullptr));
        // Two lines are expected: the converter's own, naming the mode, and then the one of the
        // calling function with the error code, which is the line that must carry that function's
        // name.
        EXPECT_EQ(1, countMessage("Unknown ovra_dbmode (dbmode=3)")) << ::testing::PrintToString(messages());
        const LogLine* line = findMessage("Failed to convert DbMode (error=2050200)");
        ASSERT_NE(nullptr, line);
        EXPECT_EQ(16, line->level);
        EXPECT_EQ(c.function, line->function);
        EXPECT_TRUE(calls(c.op).empty());
        EXPECT_FALSE(hasMessageStarting("Calling ovra->"));
        EXPECT_EQ(-7, r.avail);
    }
}

TEST_F(FrameTest, ModesZeroToTwoReachTheServerUnchanged) {
    Records r;
    // Three replies for three calls, each with its own value, because a scripted reply can carry
    // its value only once.
    scriptTimes("getDiskGroupInfo", 3, [] { return answerWith(groupInfo("dg1")); });
    for (int mode : {0, 1, 2}) {
        server().clearJournal();
        ASSERT_EQ(0, ovra_get_diskgroupinfo(&r.group, mode, &r.info));
        // The mode is the second argument of the operation, after the group. at(0) throws if no
        // call was recorded, which fails the test instead of reading past the end.
        EXPECT_EQ(mode, calls("getDiskGroupInfo").at(0).lng(1));
    }
    // The record still holds an object from the last call, and that reference belongs to the
    // caller.
    ovra_removeref_diskgroupinfo(&r.info);
}

TEST_F(FrameTest, AuditReasonNullSendsNoneAndEmptySendsAnEmptyOneLast) {
    for (const Remote& c : remoteCases()) {
        if (!c.hasReason) continue;
        SCOPED_TRACE(c.function);
        // Drops replies and calls left by the row before, which may have used the same operation.
        server().reset();
        // addStorageServer and deleteStorageServer answer a number; the other operations with a
        // reason answer a DiskGroup. A reply of the wrong type could not be decoded.
        const bool numeric = std::string(c.op).find("StorageServer") != std::string::npos;
        scriptTimes(c.op, 3, [&] { return numeric ? answerLong(0) : answerWith(groupAnswer("dg1")); });
        // The cast gives all three elements one type; a bare nullptr beside string literals would
        // keep the compiler from deducing the list.
        for (const char* reason : {static_cast<const char*>(nullptr), "", "because"}) {
            Records r;
            // sentGroupProps throws unless exactly one call is recorded, so the journal is emptied
            // for each reason.
            server().clearJournal();
            ASSERT_EQ(0, c.call(r, 0, reason));
            Props sent = sentGroupProps(c.op, c.groupArg);
            int reasons = 0;
            // Each match adds 1, so a reason sent twice is caught as well as a missing one.
            for (auto& p : sent) reasons += p.first == "OVRA::AuditReason";
            if (!reason) {
                EXPECT_EQ(0, reasons);
            } else {
                EXPECT_EQ(1, reasons);
                ASSERT_FALSE(sent.empty());
                // Comparing with the last property pins the position too: the reason is appended
                // after the group's own properties, and an empty reason is still sent as an empty
                // value.
                EXPECT_EQ(std::make_pair(std::string("OVRA::AuditReason"), std::string(reason)), sent.back());
            }
        }
    }
}

TEST_F(FrameTest, AuditPropertyOfTheResultGivesTheAuditStatus) {
    struct Expect {
        const char* audit;
        int status;
    };
    // Any number other than zero gives the audit status, whatever its size or sign: "108" and "-1"
    // both end as 2000053. A missing property, "0" and text that is no number all count as plain
    // success.
    const Expect expectations[] = {{nullptr, 0},     {"0", 0},        {"1", 2000053},
                                   {"108", 2000053}, {"-1", 2000053}, {"junk", 0}};
    for (const Remote& c : remoteCases()) {
        // The membership operations answer a number, which has no properties to carry an audit
        // result.
        if (!c.hasReason || std::string(c.op).find("StorageServer") != std::string::npos) continue;
        SCOPED_TRACE(c.function);
        for (const Expect& e : expectations) {
            SCOPED_TRACE(e.audit ? e.audit : "(absent)");
            Records r;
            // The answered name differs from the key "dg1", so finding it in the record proves
            // that the record was filled from the reply.
            server().script(c.op, answerWith(groupAnswer("answered", e.audit)));
            EXPECT_EQ(e.status, c.call(r, 0, "why"));
            // the audited status never skips the single record (the attribute updates pass none here)
            const std::string f = c.function;
            // "_flags" covers both the flags and the flagsext function; together with the other
            // two searches this leaves out exactly the rows that pass a null out record.
            if (f.find("_flags") == std::string::npos && f.find("max_io") == std::string::npos &&
                f.find("refresh") == std::string::npos) {
                EXPECT_STREQ("answered", r.info.diskgroup.name);
            }
        }
    }
}

// The same property value "1" turns the other group operations into the audit status; import
// answers plain 0.
TEST_F(FrameTest, ImportIgnoresTheAuditProperty) {
    Records r;
    server().script("importDiskGroup", answerWith(groupAnswer("dg1", "1")));
    EXPECT_EQ(0, ovra_import_diskgroup(&r.group, r.servers, 1, &r.info));
}

TEST_F(FrameTest, MembershipChangesAcceptZeroAndTheAuditStatusOnly) {
    struct Expect {
        CORBA::Long answer;
        int status;
    };
    // The server's 2000053 is turned into 0 here, unlike the audit property of a group answer,
    // which reaches the caller as 2000053. Any other number, positive or negative, becomes the
    // null result status.
    const Expect expectations[] = {{0, 0}, {2000053, 0}, {5, OVRA_E_NULL_RESULT}, {-1, OVRA_E_NULL_RESULT}};
    struct Twin {
        const char* op;
        const char* text;
        bool add;
    };
    // The texts end in a space, and findMessage compares the whole message, so the space is part
    // of what is expected.
    const Twin twins[] = {{"addStorageServer", "addStorageServer (ROVRA) returned NULL ", true},
                          {"deleteStorageServer", "deleteStorageServer (ROVRA) returned NULL ", false}};
    for (const Twin& t : twins) {
        for (const Expect& e : expectations) {
            SCOPED_TRACE(std::string(t.op) + " answering " + std::to_string(e.answer));
            Records r;
            capturedLines().clear();
            server().script(t.op, answerLong(e.answer));
            int rc = t.add ? ovra_add_diskgroup_stserver(&r.group, &r.servers[0], nullptr)
                           : ovra_remove_diskgroup_stserver(&r.group, &r.servers[0], nullptr);
            EXPECT_EQ(e.status, rc);
            const LogLine* line = findMessage(t.text);
            // The line must appear exactly when the call fails, so an accepted 2000053 may not log
            // it either.
            EXPECT_EQ(e.status != 0, line != nullptr);
            if (line) {
                EXPECT_EQ(16, line->level);
            }
        }
    }
}

TEST_F(FrameTest, NilResultAnswersNullResultWithTheOperationsText) {
    // Keyed by operation, not function, so the five functions that send updateDiskGroup share one
    // text. The membership operations have no entry because a number cannot be nil.
    const std::map<std::string, std::string> texts = {
        {"getDiskGroupInfo", "getDiskGroupInfo returned NULL DiskGroupInfo"},
        {"createDiskGroup", "createDiskGroup returned NULL DiskGroup"},
        {"importDiskGroup", "importDiskGroup returned NULL DiskGroup"},
        {"mergeDiskGroups", "mergeDiskGroups returned NULL DiskGroup"},
        {"deleteDiskGroup", "deleteDiskGroup returned NULL DiskGroup"},
        {"updateDiskGroup", "updateDiskGroup returned NULL DiskGroup"},
        {"updateDiskGroupState", "updateDiskGroupState returned NULL DiskGroup"},
    };
    for (const Remote& c : remoteCases()) {
        auto text = texts.find(c.op);
        if (text == texts.end()) continue;  // sequences answer empty, not nil, over GIOP
        SCOPED_TRACE(c.function);
        Records r;
        // A pattern of non-zero bytes makes any write visible, including one that only clears a
        // field.
        std::memset(&r.info, 0x5a, sizeof r.info);
        // The pattern would make this a wild pointer, and a call that releases or reads the held
        // object would follow it.
        r.info.object_ref = nullptr;
        const ovra_diskgroupinfo_t before = r.info;
        capturedLines().clear();
        server().script(c.op, nilAnswer());
        EXPECT_EQ(OVRA_E_NULL_RESULT, c.call(r, 0, nullptr));
        const LogLine* line = findMessage(text->second);
        ASSERT_NE(nullptr, line) << ::testing::PrintToString(messages());
        EXPECT_EQ(16, line->level);
        // Compares every byte of the record, so a partial fill before the nil check would be
        // noticed.
        EXPECT_EQ(0, std::memcmp(&before, &r.info, sizeof before)) << "record touched";
        EXPECT_EQ(-7, r.avail);
    }
}

// ---- the five handlers -----------------------------------------------------------

struct Raised {
    const char* name;
    StandIn::Reply reply;
    int status;
    // An empty start matches any text, so for the user exceptions the first line is checked by
    // level, function and line number, not by wording.
    std::vector<std::pair<int, std::string>> lines;  // level and start of each line, in order
};

// A usable code from the server becomes the status as it is, like 2050010. Without one the status
// is -1 and a second line reports the failed extraction. A negative code sits between the two: -20
// is still returned, but the extraction line is logged as well.
std::vector<Raised> raisedCases() {
    // clang-format off
    return {
        {"ServiceException with a code", serviceException(2050010, "no such group", 1), 2050010, {{16, ""}}},
        {"ServiceException with plain details", serviceExceptionWith(makeServiceDetails().in()), -1,
         {{16, ""}, {32, "Failed to extract error code from ServiceExeption"}}},
        {"ServiceException without details", serviceExceptionWith(nullptr), -1,
         {{16, ""}, {32, "Failed to extract error code from ServiceExeption"}}},
        {"ServiceException with a negative code", serviceException(-20, "odd", 1), -20,
         {{16, ""}, {32, "Failed to extract error code from ServiceExeption"}}},
        {"IllegalArgumentException", illegalArgument("group"), OVRA_E_INVALID_ARGUMENT, {{16, ""}}},
        {"system exception", systemException("TRANSIENT", 2, CORBA::COMPLETED_NO), OVRA_E_CORBA_EXCEPTION,
         {{32, "CORBA exception: "}}},
    };
    // clang-format on
}

TEST_F(FrameTest, EachExceptionKindMapsToItsStatusOnOneSharedLine) {
    for (const Remote& c : remoteCases()) {
        SCOPED_TRACE(c.function);
        // Collected over all exception kinds of one function and started afresh for the next,
        // since different functions may log from different lines.
        std::vector<int> handlerLines;
        for (const Raised& e : raisedCases()) {
            SCOPED_TRACE(e.name);
            Records r;
            server().reset();
            server().script(c.op, e.reply);
            capturedLines().clear();
            EXPECT_EQ(e.status, c.call(r, 0, nullptr));
            // the exception's lines come last
            ASSERT_GE(capturedLines().size(), e.lines.size()) << ::testing::PrintToString(messages());
            // Counted from the end because connecting and calling log lines of their own first.
            // With 5 captured lines and 2 expected, the comparison starts at index 3. The size
            // check above keeps this subtraction from wrapping below zero.
            size_t first = capturedLines().size() - e.lines.size();
            for (size_t i = 0; i < e.lines.size(); ++i) {
                const LogLine& l = capturedLines()[first + i];
                EXPECT_EQ(e.lines[i].first, l.level) << l.message;
                // rfind with position 0 can match only at the very start, so a result of 0 means
                // that the message begins with the expected text.
                EXPECT_EQ(0u, l.message.rfind(e.lines[i].second, 0)) << l.message;
                EXPECT_EQ(c.function, l.function);
                handlerLines.push_back(l.line);
            }
            const LogLine& top = capturedLines()[first];
            // The first expected line tells the kinds apart: level 16 for the two user exceptions,
            // 32 for the system exception.
            EXPECT_EQ(e.lines[0].first == 16, top.hasLocalized) << "localized text only for the user exceptions";
            // the lists by label reset their count before connecting
            EXPECT_EQ(std::string(c.function).find("by_storage_unit_label") != std::string::npos ? 0 : -7, r.avail);
            EXPECT_EQ(nullptr, r.groupBlock);
        }
        // The handlers must log through one shared place in each function; giving an exception
        // kind its own logging statement changes its line number and fails here.
        for (int line : handlerLines) EXPECT_EQ(handlerLines.front(), line);
    }
}

// Passing the code on unchanged would hand the caller 0, which reads as success with an unfilled
// record. It is answered with -1, the same status as an exception that carries no code.
TEST_F(FrameTest, ServiceExceptionCodeZeroIsNotSuccess) {
    Records r;
    server().script("getDiskGroupInfo", serviceException(0, "zero", 1));
    EXPECT_EQ(-1, ovra_get_diskgroupinfo(&r.group, 0, &r.info));
    EXPECT_EQ(nullptr, r.info.object_ref);
}

}  // namespace
}  // namespace dgtest
