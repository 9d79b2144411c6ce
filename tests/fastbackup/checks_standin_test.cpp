// The fast-backup checks end to end: the library talks to the stand-in TQR
// server, which answers getDiskGroupInfo and getStorageServerInfoList as each
// case scripts. DiskGroupInfo and StorageServerInfo values are made by
// counting factories, so a reference the checks keep shows as a live value.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "fb_test_env.h"
#include "ovra_fast_backup.h"
#include "ovralib.h"
#include "standin_fixture.h"

namespace {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace OBV_DS = OBV_Talvoren::Ravelstow::DL::DiskService;
using fbtest::Line;
using fbtest::lines;
using fbtest::logged;
using ovratest::Props;

// Each counter rises in a constructor and drops in the matching destructor, so it reads as the
// number of factory-made values that still have a holder. The counters are atomic, so the counts
// stay right even when values are created or destroyed on a thread other than the test's.
std::atomic<int> g_groups_live{0};
std::atomic<int> g_servers_live{0};

// The count drops when the last reference goes away and the virtual destructor runs. A check that
// forgets one release therefore leaves the counter at 1.
struct CountedDiskGroupInfo : OBV_DS::DiskGroupInfo {
    CountedDiskGroupInfo() { ++g_groups_live; }
    ~CountedDiskGroupInfo() override { --g_groups_live; }
};
struct CountedDiskGroupInfoFactory : DS::DiskGroupInfo_init {
    // The ORB calls this when a value of the type arrives in a reply, then fills in the members.
    // The new object starts with one reference, which passes to the caller.
    CORBA::ValueBase* create_for_unmarshal() override { return new CountedDiskGroupInfo; }
};
struct CountedStorageServerInfo : OBV_DS::StorageServerInfo {
    CountedStorageServerInfo() { ++g_servers_live; }
    ~CountedStorageServerInfo() override { --g_servers_live; }
};
struct CountedStorageServerInfoFactory : DS::StorageServerInfo_init {
    CORBA::ValueBase* create_for_unmarshal() override { return new CountedStorageServerInfo; }
};

// Registers a factory under a repository id and leaves the ORB as its sole owner.
template <class Factory>
void install(CORBA::ORB_ptr orb, const char* id) {
    CORBA::ValueFactoryBase* f = new Factory;
    // Registration takes a reference of its own and returns whatever factory held the id before,
    // which the caller must release. The _var does that, and it copes with a nil result as well.
    CORBA::ValueFactoryBase_var previous = orb->register_value_factory(id, f);
    // The count is 1 after new and 2 after registration. Dropping the creator's reference brings
    // it back to 1, the ORB's.
    f->_remove_ref();
}

const char* const kFast = "1048576";  // OVRA::flags with the fast-backup bit

// Builds the answer to one getDiskGroupInfo call. A NULL flags argument leaves the property out
// altogether, which the checks report differently from a flags value with the bit off. The group's
// name is the pool that the fixture's storage unit points to.
StandIn::Reply group_reply(const char* flags, const char* server_type) {
    Props props;
    if (flags) props.push_back({"OVRA::flags", flags});
    props.push_back({"OVRA::servertype", server_type});
    DS::DiskGroup_var g = ovratest::makeDiskGroup("dg", "dg-id", props);
    ovratest::DiskGroupInfoFields f;
    f.name = "dg";
    f.id = "dg-id";
    f.servertype = server_type;
    f.master_server = "master1";
    DS::DiskGroupInfo_var info = ovratest::makeDiskGroupInfo(g.in(), f);
    return ovratest::answerWith(info.in());
}

struct Server {
    const char* name;
    const char* server_type;
    const char* state;  // OVRA::state; NULL: absent
};

// Builds a list reply with one info value per entry, in the given order. An empty vector gives a
// sequence of length 0, the answer of a server that knows no storage servers.
StandIn::Reply servers_reply(const std::vector<Server>& servers) {
    DS::StorageServerInfoSeq seq;
    // The length has to be set before any element is assigned, because indexing does not extend a
    // sequence.
    seq.length(static_cast<CORBA::ULong>(servers.size()));
    for (size_t i = 0; i < servers.size(); ++i) {
        Props props;
        if (servers[i].state) props.push_back({"OVRA::state", servers[i].state});
        DS::StorageServer_var host = ovratest::makeStorageServer(servers[i].name, servers[i].server_type, props);
        DS::StorageServerInfo_var info = ovratest::makeStorageServerInfo(host.in(), servers[i].name);
        // Assigning a raw pointer to a sequence element hands over a reference without adding one,
        // while the _var releases its own at the end of the round. The extra reference keeps the
        // element alive after that.
        info->_add_ref();
        seq[static_cast<CORBA::ULong>(i)] = info.in();
    }
    return ovratest::answerWith(seq);
}

// Joins two sets of surroundings: the ORB and scripted server from StandInTest, and the database,
// mappings file and journal from Surroundings. The second base is not driven by the test
// framework, so SetUp and TearDown call its up() and down() themselves.
class FastBackupStandIn : public ovratest::StandInTest, public fbtest::Surroundings {
public:
    // The order matters. A later registration under the same repository id replaces an earlier
    // one, so the counting factories go in last, once the base has set up its client ORB.
    static void SetUpTestSuite() {
        // The test registers every factory itself, two of them counting.
        ovralib_set_noOBVregistration();
        ovratest::StandInTest::SetUpTestSuite();
        CORBA::ORB_ptr orb = ovratest::clientOrb();
        install<CountedDiskGroupInfoFactory>(orb, DS::DiskGroupInfo::_PD_repoId);
        install<CountedStorageServerInfoFactory>(orb, DS::StorageServerInfo::_PD_repoId);
    }

protected:
    void SetUp() override {
        ovratest::StandInTest::SetUp();
        // Directs the library to the scripted server, so that a check started from a storage unit
        // name ends in a call recorded there. The unit "stu" on pool "dg" added below is what most
        // cases start from.
        ovralib_set_tqrserver(standin().tqrHost().c_str());
        up(fbtest::current_test_name());
        stu("stu", "dg");
    }
    void TearDown() override {
        // A non-fatal expectation, so down() still runs when a value has leaked.
        EXPECT_EQ(0, g_groups_live.load()) << "a DiskGroupInfo is still held";
        down();
    }
    std::vector<ovratest::RecordedCall> group_calls() { return standin().calls("getDiskGroupInfo"); }
};

// --- disk pool ---------------------------------------------------------------

TEST_F(FastBackupStandIn, DiskPoolCheck) {
    // This line is logged before the server is asked, so it precedes the lines of every case, the
    // failing ones included.
    const Line head = {2, "validating master server master1, disk group name dg"};
    struct Case {
        const char* what;
        // The flags travel as decimal text. 1048575 is 0xFFFFF, with the low twenty bits set and
        // the feature bit 0x100000 clear, so it is refused. -1 has all bits set, so the feature
        // bit is found in a negative number too.
        StandIn::Reply reply;
        bool remove_mappings;
        int answer;
        std::vector<Line> after_head;
    };
    // clang-format off
    const Case cases[] = {
        {"service exception", ovratest::serviceException(4711, "no such group", 1), false, 0,
         {{16, "get disk group info failed"}}},
        {"nil result", ovratest::nilAnswer(), false, 0, {{16, "get disk group info failed"}}},
        {"flags property absent", group_reply(nullptr, "PureDisk"), false, 0,
         {{16, "get disk group flags failed"}}},
        {"feature bit off", group_reply("1048575", "PureDisk"), false, 0,
         {{16, "disk group does not support fast backup"}}},
        {"mappings file missing", group_reply(kFast, "PureDisk"), true, 0,
         {{2, "disk group support fast backup"}, {16, "Initialize Mappings error(2)"}}},
        {"server type unknown", group_reply(kFast, "Elsewhere"), false, 0,
         {{2, "disk group support fast backup"}}},
        {"enabled", group_reply("-1", "PureDisk"), false, 1,
         {{2, "disk group support fast backup"},
          {2, "MAPPINGS LOADED FOR PureDisk"},
          {2, "MAPPINGS FEATURE VELOXIMATOR ENABLED"}}},
        {"disabled", group_reply(kFast, "AdvancedDisk"), false, 0,
         {{2, "disk group support fast backup"},
          {2, "MAPPINGS LOADED FOR AdvancedDisk"},
          {16, "MAPPINGS FEATURE VELOXIMATOR DISABLED"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin().reset();
        rvbase_test_journal_clear();
        // Written anew each round, because the "mappings file missing" case deletes the file and
        // the cases after it need its contents.
        write_mappings(fbtest::kDefaultMappings);
        if (c.remove_mappings) std::remove(map_path_.c_str());
        standin().script("getDiskGroupInfo", c.reply);

        // Starts at -1 so that the 1 expected below proves the flag was written. It tells what
        // kind of name was given, not whether the feature is supported, and so it is 1 in the
        // refused cases as well.
        int is_stu = -1;
        EXPECT_EQ(c.answer, storage_unit_support_fast_backup("stu", &is_stu));
        EXPECT_EQ(1, is_stu);
        std::vector<Line> want = {head};
        want.insert(want.end(), c.after_head.begin(), c.after_head.end());
        // Compares the complete list of lines, so an extra or missing line fails as much as a
        // wrong text.
        EXPECT_EQ(want, lines("diskpool_support_fast_backup"));
        // Checked in each round as well as in TearDown, so that a leak is reported under the case
        // that caused it.
        EXPECT_EQ(0, g_groups_live.load()) << "DiskGroupInfo still held";

        std::vector<ovratest::RecordedCall> calls = group_calls();
        ASSERT_EQ(1u, calls.size());
        // The first argument is the key the library built from the storage unit's pool and the
        // master server name. The properties are searched rather than compared as a list, so their
        // order and any further ones do not matter.
        DS::DiskGroup_var sent = calls[0].value<DS::DiskGroup>(0);
        ASSERT_NE(nullptr, sent.in());
        EXPECT_STREQ("dg", sent->name());
        Props props = ovratest::propsOf(sent->properties());
        EXPECT_NE(props.end(), std::find(props.begin(), props.end(),
                                         std::make_pair(std::string("OVRA::servertype"), std::string("DiskPool"))));
        EXPECT_NE(props.end(), std::find(props.begin(), props.end(),
                                         std::make_pair(std::string("OVRA::master"), std::string("master1"))));
        EXPECT_EQ(1, calls[0].lng(1));
    }
}

// --- storage groups and lifecycle policies -----------------------------------

TEST_F(FastBackupStandIn, StorageGroupStopsAtItsFirstFailingMember) {
    stu("stu2", "dg");
    stu("stu3", "dg");
    group("grp", XDB_STGROUP_FAILOVER, {"stu", "stu2", "stu3"});
    // The replies are used up in order, one per member, even though the three units share a pool.
    // The second reply has the feature bit but a server type whose mapping is disabled, so the
    // walk ends there and the third reply stays unused: two calls.
    standin().script("getDiskGroupInfo",
                     std::vector<StandIn::Reply>{group_reply(kFast, "PureDisk"), group_reply(kFast, "AdvancedDisk"),
                                                 group_reply(kFast, "PureDisk")});
    int is_group = -1;
    EXPECT_EQ(0, storage_group_support_fast_backup("grp", &is_group));
    EXPECT_EQ(1, is_group);
    EXPECT_EQ(2u, group_calls().size());
    EXPECT_TRUE(
        logged("storage_group_support_fast_backup", 16, "the STU stu2 in the group grp does not support veloximator"));
}

TEST_F(FastBackupStandIn, LifecyclePolicyFirstSupportingGroupDecides) {
    stu("stu_other", "dg");
    group("grp", XDB_STGROUP_FAILOVER, {"stu"});
    // The first operation is not a backup and is skipped. The second names a group whose single
    // member is supported, and that settles the policy with 1. The third would draw the reply with
    // flags "0" and fail, so one recorded call shows it was not reached.
    slp("slp", {{1, "stu_other"}, {XDB_SLP_OP_BACKUP, "grp"}, {XDB_SLP_OP_BACKUP, "stu_other"}});
    standin().script("getDiskGroupInfo",
                     std::vector<StandIn::Reply>{group_reply(kFast, "PureDisk"), group_reply("0", "PureDisk")});
    EXPECT_EQ(1, residence_support_fast_backup("slp"));
    EXPECT_EQ(1u, group_calls().size());
    EXPECT_TRUE(logged("residence_support_fast_backup", 2, "SLP slp supports veloximator "));
}

// --- policy validation -------------------------------------------------------

TEST_F(FastBackupStandIn, PolicyValidationAsksTheServerForEachStorage) {
    ASSERT_EQ(XDB_OK, xdb_add_policy_type(13, 0x48000000));
    // The policy gets no schedules, so the storage selections in attr are the ones examined.
    ASSERT_EQ(XDB_OK, xdb_add_policy("pol"));
    CLASS_ATTR attr;
    // Zeroing the plain C record switches client encryption and compression off and leaves the
    // unused selections NULL.
    memset(&attr, 0, sizeof attr);
    attr.policy_type = 13;
    attr.veloximator = 1;
    char stu_name[] = "stu";
    attr.residences[0] = stu_name;
    // The same unit is selected twice on purpose: each selection asks the server again, so the two
    // can be given different answers.
    attr.residences[1] = stu_name;
    attr.residence_count = 2;
    struct Case {
        const char* what;
        std::vector<StandIn::Reply> replies;
        int status;
        // The first refused selection ends the validation. With the first one failing there is a
        // single call, with the second one failing there are two, and both end in 5302.
        size_t calls;
    };
    const Case cases[] = {
        {"both selections supported", {group_reply(kFast, "PureDisk"), group_reply(kFast, "PureDisk")}, 0, 2},
        {"second selection refused", {group_reply(kFast, "PureDisk"), group_reply(kFast, "AdvancedDisk")}, 5302, 2},
        {"server refuses the first", {ovratest::serviceException(4711, "gone", 1)}, 5302, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin().reset();
        standin().script("getDiskGroupInfo", c.replies);
        rvbase_test_journal_clear();
        EXPECT_EQ(c.status, validate_fast_backup_by_classname("pol", &attr)) << ::testing::PrintToString(lines());
        EXPECT_EQ(c.calls, group_calls().size());
    }
}

// --- storage server query ----------------------------------------------------

class StorageServerQuery : public FastBackupStandIn {
protected:
    void TearDown() override {
        EXPECT_EQ(0, g_servers_live.load()) << "a StorageServerInfo is still held";
        FastBackupStandIn::TearDown();
    }
    // Also checks the arguments of each recorded list call, so the tests that count calls through
    // it cover those as well.
    std::vector<ovratest::RecordedCall> list_calls() {
        std::vector<ovratest::RecordedCall> calls = standin().calls("getStorageServerInfoList");
        for (const auto& c : calls) {
            EXPECT_EQ("", c.str(0));
            EXPECT_EQ(1, c.lng(1));
        }
        return calls;
    }
    // A pointer value that is compared but never dereferenced. Together with -7 it shows whether a
    // query wrote its outputs: success replaces both, failure must leave both as they are.
    ovra_storageserverinfo_t* buf = reinterpret_cast<ovra_storageserverinfo_t*>(0x1);
    int count = -7;
};

TEST_F(StorageServerQuery, NoStorageServer) {
    standin().script("getStorageServerInfoList", servers_reply({}));
    EXPECT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    EXPECT_EQ(nullptr, buf);
    EXPECT_EQ(0, count);
    EXPECT_EQ(1u, list_calls().size());
}

TEST_F(StorageServerQuery, GrowsFromOneToThreeInExactlyTwoCalls) {
    // One scripted reply answers both calls. The first asks with room for one record and learns of
    // three, the second asks with room for three.
    standin().script("getStorageServerInfoList",
                     servers_reply({{"a", "PureDisk", "1"}, {"b", "PureDisk", "2"}, {"c", "PureDisk", "1"}}));
    ASSERT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    EXPECT_EQ(2u, list_calls().size());
    EXPECT_TRUE(logged("get_all_storage_servers", 2, "needs to make another call with 3 storage servers"));
    ASSERT_EQ(3, count);
    EXPECT_STREQ("a", buf[0].stserver.name);
    EXPECT_STREQ("b", buf[1].stserver.name);
    EXPECT_STREQ("c", buf[2].stserver.name);
    // Three live values, not four: what the first call put into the smaller array has been
    // released.
    EXPECT_EQ(3, g_servers_live.load());
    query_storage_server_free(buf);
}

TEST_F(StorageServerQuery, SelectionKeepsTheOrder) {
    standin().script("getStorageServerInfoList", servers_reply({{"s1", "PureDisk", "0"},
                                                                {"s2", "PureDisk", "1"},
                                                                {"s3", "AdvancedDisk", "1"},
                                                                {"s4", "PureDisk", "2"},
                                                                {"s5", "PureDisk", nullptr}}));
    // The load count runs on through the process, so the difference is taken. s2, s3 and s4
    // consult the mappings, giving 3. s1 with state 0 and s5 without a state are dropped
    // beforehand, and s3 is then dropped for its server type.
    int loads = mappings_load_count();
    ASSERT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    ASSERT_EQ(2, count);
    EXPECT_STREQ("s2", buf[0].stserver.name);
    EXPECT_STREQ("PureDisk", buf[0].stserver.server_type);
    EXPECT_STREQ("s4", buf[1].stserver.name);
    EXPECT_EQ(3, mappings_load_count() - loads) << "state 0 records consult no mappings";
    EXPECT_EQ(2, g_servers_live.load());
    int state = 0;
    // The second record was moved forward from fourth place, and reading its state proves that its
    // reference moved along with it.
    EXPECT_EQ(0, ovra_storageserver_state(&buf[1], &state));
    EXPECT_EQ(2, state);
    query_storage_server_free(buf);
}

TEST_F(StorageServerQuery, FailingListCallLeavesTheOutputsUnwritten) {
    struct Case {
        const char* what;
        std::vector<StandIn::Reply> replies;
        // A service exception hands its own code through to the caller, whereas a system exception
        // is turned into a general CORBA status.
        int status;
        size_t calls;
    };
    // clang-format off
    const Case cases[] = {
        {"service exception", {ovratest::serviceException(4711, "refused", 1)}, 4711, 1},
        {"system exception", {ovratest::systemException("NO_MEMORY")}, OVRA_E_CORBA_EXCEPTION, 1},
        {"fails after growing", {servers_reply({{"a", "PureDisk", "1"}, {"b", "PureDisk", "1"}}),
                                 ovratest::serviceException(4712, "refused", 1)}, 4712, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin().reset();
        standin().script("getStorageServerInfoList", c.replies);
        buf = reinterpret_cast<ovra_storageserverinfo_t*>(0x1);
        count = -7;
        EXPECT_EQ(c.status, query_storage_server_support_fast_backup(&buf, &count));
        EXPECT_EQ(reinterpret_cast<ovra_storageserverinfo_t*>(0x1), buf);
        EXPECT_EQ(-7, count);
        EXPECT_EQ(c.calls, list_calls().size());
        // In "fails after growing" the first call has already delivered data, so this also covers
        // the release on the way out of a failed second call.
        EXPECT_EQ(0, g_servers_live.load());
    }
}

TEST_F(StorageServerQuery, UnreachableServer) {
    standin().stopServer();
    standin().stopNaming();
    EXPECT_EQ(OVRA_E_NOT_CONNECTED, query_storage_server_support_fast_backup(&buf, &count));
    EXPECT_EQ(reinterpret_cast<ovra_storageserverinfo_t*>(0x1), buf);
    EXPECT_EQ(-7, count);
    // Both services come back in the reverse order of stopping, for the tests that follow. The
    // expectations above do not end the test on failure, so these lines are reached either way.
    standin().startNaming();
    standin().restartServer();
}

}  // namespace
