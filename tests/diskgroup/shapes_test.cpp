// Functions with shapes of their own: the lists by storage unit label and
// their comparator, merge, unimport, the updates and the property readers.
#include "diskgroup_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace dgtest {
namespace {

// Checks the disk group calls that do not follow the plain list or fetch pattern: lookups by
// storage unit label, the record comparator, create, merge, delete and import, property updates
// and property readers. A test scripts the server's answer, makes the call, then inspects the sent
// arguments, the return code, the log and the output record. Update tests first measure how many
// properties a plain update sends, and compare only what comes after them. Ownership runs through
// the whole: label lookups return allocated blocks, and info records hold counted references that
// must be released before their memory goes.
DS::DiskGroupInfoSeq infoSeq(const std::vector<DS::DiskGroupInfo_var>& infos) {
    DS::DiskGroupInfoSeq seq;
    seq.length(static_cast<CORBA::ULong>(infos.size()));
    for (size_t i = 0; i < infos.size(); ++i) {
        // The sequence element takes over a reference on assignment, so one is added for it and
        // the vector keeps its own. Nil entries have nothing to count and stay nil.
        if (infos[i].in()) infos[i]->_add_ref();
        seq[i] = infos[i].in();
    }
    return seq;
}

// ---- lists by storage unit label ------------------------------------------------------

class ByLabelTest : public DiskGroupTest {
protected:
    // A non-null marker that was never allocated. It lets a test see that the call really wrote
    // null, and TearDown must not free it.
    ovra_diskgroupinfo_t* groups = reinterpret_cast<ovra_diskgroupinfo_t*>(0x1);
    int numGroups = -1;
    ovra_QPT_lsu_t* lsus = nullptr;
    int numLsus = -1;

    void answer(const std::vector<DS::DiskGroupInfo_var>& infos, int times = 1) {
        scriptTimes("getDiskGroupInfoListByStorageUnitLabel", times, [&] { return answerWith(infoSeq(infos)); });
    }
    // The defaults suit most tests; the option 3 is expected unchanged as argument 3 of the remote
    // call.
    int getGroups(const char* serverType = "Pellumont", int option = 3) {
        return ovra_get_diskgroupinfo_list_by_storage_unit_label("master1", "stu1", serverType, option, &groups,
                                                                 &numGroups);
    }
    int getLsus(const char* serverType = "Pellumont") {
        return ovra_get_QPT_LSU_list_by_storage_unit_label("master1", "stu1", serverType, 3, nullptr, &lsus, &numLsus);
    }
    // References are released before the block is freed, since the pointers to the held objects
    // live inside it. The marker and null are skipped, and free accepts a null lsus.
    void TearDown() override {
        if (groups != reinterpret_cast<ovra_diskgroupinfo_t*>(0x1) && groups) {
            ovra_removeref_diskgroupinfo_list(groups, numGroups);
            std::free(groups);
        }
        std::free(lsus);
        DiskGroupTest::TearDown();
    }
};

TEST_F(ByLabelTest, GroupListIsAllocatedAndEveryRecordHoldsOneReference) {
    answer({groupInfo("a"), groupInfo("b"), groupInfo("c")});
    ASSERT_EQ(0, getGroups());
    ASSERT_EQ(3, numGroups);
    ASSERT_NE(nullptr, groups);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(1, 'a' + i), groups[i].diskgroup.name);
        EXPECT_EQ(1u, refs(groups[i]));
    }
    // The length line appears once per group here, so three groups give it three times. The lists
    // that fill a caller's array log it once.
    EXPECT_EQ(3, countMessage("getDiskGroupInfoListByStorageUnitLabel - #diskgroups = 3"));
    auto c = calls("getDiskGroupInfoListByStorageUnitLabel");
    ASSERT_EQ(1u, c.size());
    EXPECT_EQ("master1", c[0].str(0));
    EXPECT_EQ("stu1", c[0].str(1));
    EXPECT_EQ("Pellumont", c[0].str(2));
    EXPECT_EQ(3, c[0].lng(3));
    // A fifth string goes out empty although the caller supplies nothing for it.
    EXPECT_EQ("", c[0].str(4));
    EXPECT_EQ(1, countMessage("master_server = master1"));
    EXPECT_EQ(1, countMessage("storage_unit_label = stu1"));
    EXPECT_EQ(1, countMessage("server_type = Pellumont"));
}

TEST_F(ByLabelTest, NoMatchingGroupGivesNullAndZero) {
    // Two answers, as both lookups below make their own remote call.
    answer({}, 2);
    ASSERT_EQ(0, getGroups());
    // The marker has been overwritten with null, so an empty result leaves the caller nothing to
    // free.
    EXPECT_EQ(nullptr, groups);
    EXPECT_EQ(0, numGroups);
    // No groups means no length line at all, which fits its being logged per group.
    EXPECT_FALSE(hasMessageStarting("getDiskGroupInfoListByStorageUnitLabel - #diskgroups"));
    ASSERT_EQ(0, getLsus());
    EXPECT_EQ(nullptr, lsus);
    EXPECT_EQ(0, numLsus);
}

TEST_F(ByLabelTest, NullAndEmptyServerTypeSendTheSameEmptyFilter) {
    answer({}, 3);
    ASSERT_EQ(0, getGroups(nullptr));
    ASSERT_EQ(0, getGroups(""));
    ASSERT_EQ(0, getLsus(nullptr));
    auto c = calls("getDiskGroupInfoListByStorageUnitLabel");
    ASSERT_EQ(3u, c.size());
    // Null and "" must look the same on the wire, for the group lookup as well as the LSU lookup.
    for (auto& call : c) EXPECT_EQ("", call.str(2));
}

TEST_F(ByLabelTest, NilGroupInTheAnswerIsHeldAsNothing) {
    answer({groupInfo("a"), DS::DiskGroupInfo_var(), groupInfo("c")});
    ASSERT_EQ(0, getGroups());
    // The nil element keeps its place and its count. Record 1 is zeroed and holds no reference,
    // and group c stays at index 2.
    ASSERT_EQ(3, numGroups);
    EXPECT_EQ(nullptr, groups[1].object_ref);
    EXPECT_EQ('\0', groups[1].diskgroup.name[0]);
    EXPECT_EQ(1, countMessage("Failed to extract diskgroupinfo #1"));
    EXPECT_STREQ("c", groups[2].diskgroup.name);
}

TEST_F(ByLabelTest, LsusFollowGroupAndVolumeOrderSkippingEmptyGroups) {
    // g0 and g2 have no volumes, so the result is 2 + 3 = 5 records. g1 has two hosts, to show
    // which of them is used.
    answer({groupInfoWithVolumes("g0", 0), groupInfoWithVolumes("g1", 2, {"ss1", "ss9"}), groupInfoWithVolumes("g2", 0),
            groupInfoWithVolumes("g3", 3, {"ss3"})});
    ASSERT_EQ(0, getLsus());
    ASSERT_EQ(5, numLsus);
    const char* expected[][2] = {
        {"g1-vol0", "g1"}, {"g1-vol1", "g1"}, {"g3-vol0", "g3"}, {"g3-vol1", "g3"}, {"g3-vol2", "g3"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i][0], lsus[i].lsu_name);
        EXPECT_STREQ(expected[i][1], lsus[i].disk_group);
        // Records 0 and 1 belong to g1 and name its first host, ss1; ss9 does not appear. The
        // other three come from g3.
        EXPECT_STREQ(i < 2 ? "ss1" : "ss3", lsus[i].storage_server_name);
        EXPECT_STREQ("Pellumont", lsus[i].server_type);
        EXPECT_STREQ("master1", lsus[i].master_server);
    }
    EXPECT_EQ(4, countMessage("getDiskGroupInfoListByStorageUnitLabel - #diskgroups = 4"));
    EXPECT_EQ(1, countMessage("lsu name = g3-vol2"));
    // The trace is written per LSU, not per group, so g1's two volumes give two lines with the
    // same server.
    EXPECT_EQ(2, countMessage("storage server name = ss1"));
}

TEST_F(ByLabelTest, GroupsWithoutVolumesGiveAnEmptyBlockToFree) {
    answer({groupInfoWithVolumes("g0", 0), groupInfoWithVolumes("g1", 0)});
    ASSERT_EQ(0, getLsus());
    // Unlike an answer without groups, which gives null, groups without volumes still give a block
    // with a count of 0. Callers have to free on the pointer, not on the count.
    EXPECT_EQ(0, numLsus);
    EXPECT_NE(nullptr, lsus) << "an allocated block, freed by the caller";
}

TEST_F(ByLabelTest, GroupWithVolumesButNoStorageServerNamesNone) {
    answer({groupInfoWithVolumes("g0", 2, {})});
    ASSERT_EQ(0, getLsus());
    ASSERT_EQ(2, numLsus);
    // With no host to take a name from, the field is an empty string and the volume is still
    // listed.
    EXPECT_STREQ("", lsus[0].storage_server_name);
    EXPECT_STREQ("g0-vol1", lsus[1].lsu_name);
}

TEST_F(ByLabelTest, NilGroupsVolumesAndHostsDoNotCrash) {
    DS::DiskGroupInfo_var odd = groupInfoWithVolumes("g1", 3, {"ss1"});
    // Nil in the middle of the volumes, so a loop that stopped at the first nil would lose
    // g1-vol2.
    odd->volumes()[1] = static_cast<DS::DiskVolume*>(nullptr);
    DS::DiskGroupInfo_var nilHost = groupInfoWithVolumes("g2", 1, {"x"});
    nilHost->hosts()[0] = static_cast<DS::StorageServer*>(nullptr);
    answer({DS::DiskGroupInfo_var(), odd, nilHost});
    ASSERT_EQ(0, getLsus());
    // The nil group adds nothing, g1 adds two of its three volumes and g2 adds one. The count
    // covers records actually written, without gaps for the nil elements.
    ASSERT_EQ(3, numLsus);
    EXPECT_STREQ("g1-vol0", lsus[0].lsu_name);
    EXPECT_STREQ("g1-vol2", lsus[1].lsu_name);
    EXPECT_STREQ("g2-vol0", lsus[2].lsu_name);
    // A nil first host is treated like having no host: the volume stays and the server name is
    // empty.
    EXPECT_STREQ("", lsus[2].storage_server_name);
}

TEST_F(ByLabelTest, WithoutALoggerTheRecordsAreFilledAlike) {
    // trace lines are skipped while nobody listens; the copies they sit beside are not
    ovralib_set_logger(nullptr, "C");
    answer({groupInfoWithVolumes("g0", 2, {"ss1"}), groupInfoWithVolumes("g1", 1, {"ss2"})}, 2);
    ASSERT_EQ(0, getLsus());
    ASSERT_EQ(3, numLsus);
    EXPECT_STREQ("g0-vol1", lsus[1].lsu_name);
    EXPECT_STREQ("ss2", lsus[2].storage_server_name);
    EXPECT_STREQ("g1", lsus[2].disk_group);
    EXPECT_STREQ("Pellumont", lsus[2].server_type);
    EXPECT_STREQ("master1", lsus[2].master_server);
    // The same groups go through the other lookup, which also has to fill names and take
    // references with no logger set.
    ASSERT_EQ(0, getGroups());
    ASSERT_EQ(2, numGroups);
    EXPECT_STREQ("g1", groups[1].diskgroup.name);
    EXPECT_EQ(1u, refs(groups[1]));

    ovra_diskgroup_t key = keyRecord("g0");
    ovra_diskgroupinfo_t record{};
    // Built anew per call, so the second fetch has a different object to store and an older one to
    // release.
    scriptTimes("getDiskGroupInfo", 2, [] { return answerWith(groupInfo("g0")); });
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
    void* first = record.object_ref;
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
    EXPECT_NE(first, record.object_ref);
    // One reference after replacing the object shows that the counting does not depend on the
    // trace lines.
    EXPECT_EQ(1u, refs(record));
    ovra_removeref_diskgroupinfo(&record);
    EXPECT_TRUE(capturedLines().empty());
}

TEST_F(ByLabelTest, LsuNamesComeFromTheDiskGroupInfoNotItsGroup) {
    DS::DiskGroupInfo_var info = groupInfoWithVolumes("group-name", 1, {"host0"});
    // These four fields now differ from what the inner group carries, so each expectation below
    // shows where its value came from.
    info->name("info-name");
    info->servertype("Ostraquin");
    info->master_server("info-master");
    info->storage_server_name("info-server");
    answer({info});
    ASSERT_EQ(0, getLsus());
    ASSERT_EQ(1, numLsus);
    EXPECT_STREQ("info-name", lsus[0].disk_group);
    EXPECT_STREQ("Ostraquin", lsus[0].server_type);
    EXPECT_STREQ("info-master", lsus[0].master_server);
    EXPECT_STREQ("host0", lsus[0].storage_server_name) << "the first host, not the info's own server name";
}

TEST_F(ByLabelTest, LongNamesAreCutToTheFieldButTracedWhole) {
    std::string longName(5000, 'v');
    DS::DiskGroupInfo_var info = groupInfoWithVolumes("g0", 1);
    info->volumes()[0]->name(longName.c_str());
    answer({info});
    ASSERT_EQ(0, getLsus());
    ASSERT_EQ(1, numLsus);
    // 5000 characters are cut to 4096. Building the string reads up to the terminator, so this
    // also shows that the cut name is terminated.
    EXPECT_EQ(std::string(4096, 'v'), std::string(lsus[0].lsu_name));
    EXPECT_EQ(1, countMessage("lsu name = " + longName));
}

// ---- comparator -------------------------------------------------------------------------------

ovra_QPT_lsu_t lsu(const char* server, const char* type, const char* name = "lsu") {
    ovra_QPT_lsu_t r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.storage_server_name, server);
    std::strcpy(r.server_type, type);
    std::strcpy(r.lsu_name, name);
    return r;
}

TEST(QptComparator, OrdersByServerNameThenTypeAnswering) {
    struct Case {
        ovra_QPT_lsu_t a, b;
        int expected;
    };
    // The server name decides first, so alpha/Zeta comes before beta/Alpha, and a prefix such as
    // ab comes before abc whatever the type. Bytes compare as unsigned: 0xE9 is 233 and sorts
    // after z at 122, where a signed char would make it -23 and sort it first. Records that differ
    // only in lsu_name are equal.
    const Case cases[] = {
        {lsu("alpha", "Zeta"), lsu("beta", "Alpha"), -1},
        {lsu("beta", "Alpha"), lsu("alpha", "Zeta"), 1},
        {lsu("same", "Alpha"), lsu("same", "Beta"), -1},
        {lsu("same", "Beta"), lsu("same", "Alpha"), 1},
        {lsu("same", "Type", "one"), lsu("same", "Type", "two"), 0},
        {lsu("ab", "T"), lsu("abc", "A"), -1},
        {lsu("a\xE9", "T"), lsu("az", "T"), 1},
        {lsu("z", "T"), lsu("\xE9", "T"), -1},
        {lsu("aaaa", "T"), lsu("zzzz", "T"), -1},  // never the difference of the bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.storage_server_name) + "/" + c.a.server_type + " vs " + c.b.storage_server_name +
                     "/" + c.b.server_type);
        // Checked for the exact values -1, 0 and 1, which is stricter than the sign qsort needs.
        EXPECT_EQ(c.expected, ovra_sort_QPT_lsu_list_by_ssname_sstype(&c.a, &c.b));
    }
}

TEST(QptComparator, SortsAListWithQsort) {
    // All four server and type pairs differ. qsort does not keep the order of equal elements, so a
    // tie would make the expected order unpredictable.
    std::vector<ovra_QPT_lsu_t> list = {lsu("beta", "B"), lsu("alpha", "Z"), lsu("beta", "A"), lsu("alpha", "A")};
    std::qsort(list.data(), list.size(), sizeof(ovra_QPT_lsu_t), ovra_sort_QPT_lsu_list_by_ssname_sstype);
    std::vector<std::string> order;
    for (auto& r : list) order.push_back(std::string(r.storage_server_name) + "/" + r.server_type);
    EXPECT_EQ((std::vector<std::string>{"alpha/A", "alpha/Z", "beta/A", "beta/B"}), order);
}

// Exported, so callers may hand it anything: NULL orders first.
TEST(QptComparator, NullRecordOrdersBeforeAnyOther) {
    // The smallest record that is not null, so the test shows that null comes before even empty
    // names.
    const ovra_QPT_lsu_t empty = lsu("", "");
    EXPECT_EQ(-1, ovra_sort_QPT_lsu_list_by_ssname_sstype(nullptr, &empty));
    EXPECT_EQ(1, ovra_sort_QPT_lsu_list_by_ssname_sstype(&empty, nullptr));
    EXPECT_EQ(0, ovra_sort_QPT_lsu_list_by_ssname_sstype(nullptr, nullptr));
}

TEST(QptComparator, UnterminatedFieldsAreNotReadPastTheirEnd) {
    ovra_QPT_lsu_t a = lsu("", "T"), b = lsu("", "T");
    // Filled to the last byte with no terminator, so the comparison has to stop at the field size.
    // The names are then equal, the types are too, and the answer is 0.
    std::memset(a.storage_server_name, 'q', sizeof a.storage_server_name);
    std::memset(b.storage_server_name, 'q', sizeof b.storage_server_name);
    EXPECT_EQ(0, ovra_sort_QPT_lsu_list_by_ssname_sstype(&a, &b));
}

// ---- creation, merge, deletion ----------------------------------------------------------------

class ChangeTest : public DiskGroupTest {
protected:
    ovra_diskgroup_t primary = keyRecord("dg1");
    ovra_diskgroup_t secondary = keyRecord("dg2", "dg2-id");
    ovra_storageserver_t servers[2] = {stserverRecord("ss1"), stserverRecord("ss2")};
    ovra_disk_t disks[1] = {};
    ovra_diskgroupinfo_t out{};
};

TEST_F(ChangeTest, CreateSendsServersAnEmptyDiskListAndTheMode) {
    server().script("createDiskGroup", answerWith(groupAnswer("dg1")));
    // A named disk is passed with a count of 1, yet the expected disk list is empty: the disks
    // argument does not reach the server.
    std::strcpy(disks[0].name, "disk1");
    ASSERT_EQ(0, ovra_create_diskgroup(&primary, servers, 2, disks, 1, 2, &out, nullptr));
    auto c = calls("createDiskGroup");
    ASSERT_EQ(1u, c.size());
    EXPECT_EQ(2u, c[0].seq<DS::StorageServerSeq>(1).length());
    EXPECT_EQ(0u, c[0].seq<DS::DiskSeq>(2).length());
    EXPECT_EQ(2, c[0].lng(3));
    EXPECT_STREQ("dg1", out.diskgroup.name);
    EXPECT_NE(nullptr, findMessage("Calling ovra->createDiskGroup()"));
}

TEST_F(ChangeTest, MergeSendsTheReasonWithThePrimaryAndClearsTheRecord) {
    // The second argument of the answer leads to the return code 2000053 although the merge went
    // through and the record is filled. Callers must not take every nonzero code as a failed
    // change.
    server().script("mergeDiskGroups", answerWith(groupAnswer("dg1", "1")));
    // Stale values in two fields that the answer does not fill, to tell a cleared record from one
    // that is only partly overwritten.
    out.diskgroup.reserved = 77;
    std::strcpy(out.system_tag, "stale");
    ASSERT_EQ(2000053, ovra_merge_diskgroups(&primary, &secondary, &out, "joining"));
    auto c = calls("mergeDiskGroups");
    ASSERT_EQ(1u, c.size());
    ASSERT_EQ(3u, c[0].args.size());
    // a recorded value argument can be read once
    DS::DiskGroup_var sentPrimary = c[0].value<DS::DiskGroup>(0);
    DS::DiskGroup_var sentSecondary = c[0].value<DS::DiskGroup>(1);
    Props primaryProps = propsOf(sentPrimary->properties());
    // The reason is appended after the group's own properties, so it is the last one. It belongs
    // to the primary group alone, and the loop below checks that the secondary does not carry it.
    EXPECT_EQ(std::make_pair(std::string("OVRA::AuditReason"), std::string("joining")), primaryProps.back());
    for (auto& p : propsOf(sentSecondary->properties())) EXPECT_NE("OVRA::AuditReason", p.first);
    EXPECT_STREQ("dg2", sentSecondary->name());
    EXPECT_EQ(0u, c[0].seq<DS::PropertySeq>(2).length());
    EXPECT_EQ(0, out.diskgroup.reserved) << "merge clears the whole record";
    EXPECT_STREQ("", out.system_tag);
    EXPECT_STREQ("dg1", out.diskgroup.name);
}

TEST_F(ChangeTest, DeleteKeepsFieldsItDoesNotWrite) {
    server().script("deleteDiskGroup", answerWith(groupAnswer("dg1", "1")));
    out.diskgroup.reserved = 77;
    EXPECT_EQ(2000053, ovra_delete_diskgroup(&primary, 0, &out, "gone"));
    // Delete writes only the fields it has values for, so the marker survives, whereas merge
    // resets it to 0.
    EXPECT_EQ(77, out.diskgroup.reserved);
    EXPECT_STREQ("dg1", out.diskgroup.name);
}

TEST_F(ChangeTest, UnimportIsADeleteInModeOneWithoutReason) {
    server().script("deleteDiskGroup", answerWith(groupAnswer("dg1")));
    ASSERT_EQ(0, ovra_unimport_diskgroup(&primary, &out));
    auto c = calls("deleteDiskGroup");
    ASSERT_EQ(1u, c.size());
    // Argument 1 is the mode. Unimport takes none from its caller and sends 1.
    EXPECT_EQ(1, c[0].lng(1));
    for (auto& p : propsOf(c[0].value<DS::DiskGroup>(0)->properties())) EXPECT_NE("OVRA::AuditReason", p.first);
    const LogLine* trace = findMessage("Calling ovra->deleteDiskGroup()");
    ASSERT_NE(nullptr, trace);
    // The trace carries the delete function's name, which shows that unimport goes through it
    // rather than calling the server itself.
    EXPECT_EQ("ovra_delete_diskgroup", trace->function);
}

TEST_F(ChangeTest, ImportSendsNeitherModeNorReason) {
    server().script("importDiskGroup", answerWith(groupAnswer("dg1")));
    // Two server records exist but the count is 0, so the count alone decides and an empty list is
    // sent.
    ASSERT_EQ(0, ovra_import_diskgroup(&primary, servers, 0, &out));
    auto c = calls("importDiskGroup");
    ASSERT_EQ(1u, c.size());
    // Only the group and the server list are sent, which leaves no argument for a mode.
    EXPECT_EQ(2u, c[0].args.size());
    EXPECT_EQ(0u, c[0].seq<DS::StorageServerSeq>(1).length());
}

TEST_F(ChangeTest, MembershipSendsTheOneStorageServer) {
    server().script("addStorageServer", answerLong(0));
    // The second array element is passed, so receiving ss2 shows that the record pointed to is the
    // one sent.
    ASSERT_EQ(0, ovra_add_diskgroup_stserver(&primary, &servers[1], nullptr));
    auto c = calls("addStorageServer");
    ASSERT_EQ(1u, c.size());
    DS::StorageServer_var sent = c[0].value<DS::StorageServer>(1);
    EXPECT_STREQ("ss2", sent->name());
    for (auto& p : propsOf(sent->properties())) EXPECT_NE("OVRA::mediaServer", p.first);
}

TEST_F(ChangeTest, SingleRecordChangesKeepTheHeldObjectAndMergeDropsIt) {
    // the returned DiskGroup is only copied: what the record holds stays, merge clears the slot unreleased
    struct Case {
        const char* op;
        std::function<int()> call;
        bool drops;
    };
    // Selects only the first of the optional properties. The update row below also passes out as
    // both source and destination.
    const unsigned char mask[3] = {1, 0, 0};
    const Case cases[] = {
        {"createDiskGroup", [&] { return ovra_create_diskgroup(&primary, servers, 1, disks, 0, 0, &out, nullptr); },
         false},
        {"importDiskGroup", [&] { return ovra_import_diskgroup(&primary, servers, 1, &out); }, false},
        {"deleteDiskGroup", [&] { return ovra_delete_diskgroup(&primary, 0, &out, nullptr); }, false},
        {"updateDiskGroup", [&] { return ovra_update_diskgroup(&out, mask, 0, &out, nullptr); }, false},
        {"updateDiskGroupState",
         [&] { return ovra_update_diskgroup_state(&primary, OVRA_STATE_DOWN, 0, &out, nullptr); }, false},
        {"mergeDiskGroups", [&] { return ovra_merge_diskgroups(&primary, &secondary, &out, nullptr); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Drops the previous row's scripts and journal, so each row starts with one fetch answer
        // and one answer for its own call.
        server().reset();
        server().script("getDiskGroupInfo", answerWith(groupInfo("dg1")));
        server().script(c.op, answerWith(groupAnswer("answered")));
        out = ovra_diskgroupinfo_t{};
        ASSERT_EQ(0, ovra_get_diskgroupinfo(&primary, 0, &out));
        // Takes over the record's reference, and the _add_ref that follows restores one for the
        // record. The count of 2 is checked again after the call.
        DS::DiskGroupInfo_var held = heldInfo(out);
        held->_add_ref();  // watch its count beside the record's
        capturedLines().clear();
        ASSERT_EQ(0, c.call());
        // The name comes from the new answer while the held object is still the one fetched
        // earlier, so the two can describe different states until the next fetch.
        EXPECT_STREQ("answered", out.diskgroup.name);
        EXPECT_FALSE(hasMessageStarting("Found older")) << "no held-object rule here";
        EXPECT_EQ(2u, held->_refcount_value()) << "nothing released";
        if (c.drops) {
            EXPECT_EQ(nullptr, out.object_ref);
            // Merge nulled the pointer without releasing it, so the record can no longer give this
            // reference back. The test does it by hand, or the object would leak.
            held->_remove_ref();  // the reference the cleared record dropped
        } else {
            EXPECT_EQ(held.in(), out.object_ref);
            ovra_removeref_diskgroupinfo(&out);
        }
    }
}

// ---- updates -------------------------------------------------------------------------------------

class UpdateTest : public ChangeTest {
protected:
    ovra_diskgroupinfo_t in{};
    void SetUp() override {
        ChangeTest::SetUp();
        // Set up after the base class. The negative high watermark shows that the value is sent
        // signed.
        in.diskgroup = primary;
        in.high_watermark = -5;
        in.low_watermark = 40;
        std::strcpy(in.user_tag, "tag one");
    }
    // The properties sent after those populate put there.
    Props appended(const Props& sent, size_t populated) {
        // Skips the leading properties every update sends. The caller must pass at least that
        // many, or the range would start past the end.
        return Props(sent.begin() + static_cast<long>(populated), sent.end());
    }
    // Measures the baseline instead of fixing a number: an update with an empty mask and no reason
    // sends only the populated properties. It also scripts eight answers and uses one, leaving
    // seven for the test. The journal is emptied at the end, so the test's own call comes first in
    // it.
    size_t populatedCount() {
        scriptTimes("updateDiskGroup", 8, [] { return answerWith(groupAnswer("dg1")); });
        const unsigned char none[3] = {0, 0, 0};
        server().clearJournal();
        EXPECT_EQ(0, ovra_update_diskgroup(&in, none, 0, &out, nullptr));
        size_t n = sentGroupProps("updateDiskGroup").size();
        server().clearJournal();
        return n;
    }
};

TEST_F(UpdateTest, MaskChoosesThePropertiesInOrder) {
    const size_t populated = populatedCount();
    // The three mask bytes stand for high watermark, low watermark and user tag, in that order.
    // Any nonzero byte selects, as the 9 shows, and the audit reason comes last whatever was
    // chosen.
    struct Case {
        unsigned char mask[3];
        Props expected;
    };
    // clang-format off
    const Case cases[] = {
        {{0, 0, 0}, {{"OVRA::AuditReason", "r"}}},
        {{1, 0, 1}, {{"OVRA::highWaterMark", "-5"}, {"OVRA::userTag", "tag one"}, {"OVRA::AuditReason", "r"}}},
        {{0, 9, 0}, {{"OVRA::lowWaterMark", "40"}, {"OVRA::AuditReason", "r"}}},
        {{1, 1, 1},
         {{"OVRA::highWaterMark", "-5"}, {"OVRA::lowWaterMark", "40"}, {"OVRA::userTag", "tag one"},
          {"OVRA::AuditReason", "r"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.expected));
        // Each case must find its own call at index 0 of the journal.
        server().clearJournal();
        ASSERT_EQ(0, ovra_update_diskgroup(&in, c.mask, 1, &out, "r"));
        EXPECT_EQ(c.expected, appended(sentGroupProps("updateDiskGroup"), populated));
        EXPECT_EQ(1, calls("updateDiskGroup")[0].lng(1));
    }
}

TEST_F(UpdateTest, UnterminatedUserTagIsSentCut) {
    const size_t populated = populatedCount();
    // No terminator anywhere in the field, so reading it as a plain C string would run on past its
    // end.
    std::memset(in.user_tag, 't', sizeof in.user_tag);
    const unsigned char mask[3] = {0, 0, 1};
    ASSERT_EQ(0, ovra_update_diskgroup(&in, mask, 0, &out, nullptr));
    Props sent = appended(sentGroupProps("updateDiskGroup"), populated);
    // With only the tag selected and no reason given, the tag is the one property beyond the
    // baseline.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::string(256, 't'), sent[0].second);
}

TEST_F(UpdateTest, StateIsConvertedBeforeConnecting) {
    struct Case {
        int state;
        int sent;
    };
    scriptTimes("updateDiskGroupState", 2, [] { return answerWith(groupAnswer("dg1")); });
    // The caller's states are not the server's: 1 is sent as 2 and 2 as 3.
    for (const Case& c : {Case{1, 2}, Case{2, 3}}) {
        server().clearJournal();
        ASSERT_EQ(0, ovra_update_diskgroup_state(&primary, c.state, 0, &out, nullptr));
        EXPECT_EQ(c.sent, calls("updateDiskGroupState").at(0).lng(2));
        EXPECT_EQ(0, calls("updateDiskGroupState").at(0).lng(1));
    }
    // Values just outside the accepted 1 and 2, plus a negative one.
    for (int bad : {0, 3, -1}) {
        SCOPED_TRACE(bad);
        server().clearJournal();
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_update_diskgroup_state(&primary, bad, 0, &out, nullptr));
        EXPECT_EQ(std::vector<std::string>{"Failed to convert State (error=2050200)"}, messages());
        EXPECT_EQ(16, capturedLines().at(0).level);
        // An empty journal shows that a bad state is refused before anything reaches the server.
        // The single message above shows that no later step ran and logged.
        EXPECT_TRUE(server().journal().empty());
    }
}

// One row for a function that changes a single attribute. The common call signature lets the tests
// below loop over functions whose own parameters differ.
struct Attribute {
    const char* function;
    std::function<int(const ovra_diskgroup_t*, int, ovra_diskgroupinfo_t*, const char*)> call;
    const char* property;  // nullptr: none
    const char* value;
    int sentMode;  // -1: the caller's
};

std::vector<Attribute> attributeCases() {
    return {
        {"ovra_update_diskgroup_flags",
         [](const ovra_diskgroup_t* g, int m, ovra_diskgroupinfo_t* o, const char* r) {
             return ovra_update_diskgroup_flags(g, -1, m, o, r);
         },
         "OVRA::flags", "-1", -1},
        {"ovra_update_diskgroup_flags",
         [](const ovra_diskgroup_t* g, int m, ovra_diskgroupinfo_t* o, const char* r) {
             // The lowest 64-bit value has to go out with all its digits, which a narrower type on
             // the way would break.
             return ovra_update_diskgroup_flags(g, INT64_MIN, m, o, r);
         },
         "OVRA::flags", "-9223372036854775808", -1},
        {"ovra_update_diskgroup_flagsext",
         [](const ovra_diskgroup_t* g, int m, ovra_diskgroupinfo_t* o, const char* r) {
             // The flags here are unsigned. Passed through a signed type, this value would be sent
             // as -1.
             return ovra_update_diskgroup_flagsext(g, UINT64_MAX, m, o, r);
         },
         "OVRA::flagsExt", "18446744073709551615", -1},
        {"ovra_update_diskgroup_max_io_streams",
         [](const ovra_diskgroup_t* g, int m, ovra_diskgroupinfo_t* o, const char* r) {
             return ovra_update_diskgroup_max_io_streams(g, 1234567, m, o, r);
         },
         "OVRA::maxIOStreams", "1234567", -1},
        {"ovra_refresh_diskgroup_replication_props",
         [](const ovra_diskgroup_t* g, int, ovra_diskgroupinfo_t* o, const char* r) {
             // Takes no mode, so the lambda drops the one it is given and the row expects 2
             // instead. It sends no property of its own either.
             return ovra_refresh_diskgroup_replication_props(g, o, r);
         },
         nullptr, nullptr, 2},
    };
}

class AttributeTest : public UpdateTest {};

TEST_F(AttributeTest, SendsItsPropertyAndReReadsTheGroupInTheSameMode) {
    // Taken before the loop, whose reset discards the answers this leaves behind.
    const size_t populated = populatedCount();
    for (const Attribute& a : attributeCases()) {
        SCOPED_TRACE(std::string(a.function) + " " + (a.value ? a.value : ""));
        server().reset();
        server().script("updateDiskGroup", answerWith(groupAnswer("dg1", "1")));
        // The re-read answers with flags 5, which the update's answer does not contain, so reading
        // 5 below shows which answer filled the record.
        server().script("getDiskGroupInfo", answerWith(groupInfo("dg1", {{"OVRA::flags", "5"}})));
        ovra_diskgroupinfo_t record{};
        capturedLines().clear();
        // The status of the update is returned even though a successful re-read follows it.
        EXPECT_EQ(2000053, a.call(&primary, 1, &record, "why"));
        Props expected;
        if (a.property) expected.push_back({a.property, a.value});
        expected.push_back({"OVRA::AuditReason", "why"});
        EXPECT_EQ(expected, appended(sentGroupProps("updateDiskGroup"), populated));
        // The update and the re-read must use the same mode: the caller's 1, or the fixed value of
        // the row.
        const int mode = a.sentMode < 0 ? 1 : a.sentMode;
        EXPECT_EQ(mode, calls("updateDiskGroup").at(0).lng(1));
        ASSERT_EQ(1u, calls("getDiskGroupInfo").size());
        EXPECT_EQ(mode, calls("getDiskGroupInfo")[0].lng(1));
        // The order matters, since a fetch made before the update would fill the record with the
        // old values.
        EXPECT_EQ((std::vector<std::string>{"updateDiskGroup", "getDiskGroupInfo"}), [&] {
            std::vector<std::string> ops;
            for (auto& c : remoteCalls()) ops.push_back(c.op);
            return ops;
        }());
        EXPECT_FALSE(hasMessageStarting("Calling ovra->updateDiskGroup()")) << "no call trace here";
        EXPECT_EQ(1u, refs(record));
        int64_t flags = 0;
        EXPECT_EQ(0, ovra_diskgroup_flags(&record, &flags));
        EXPECT_EQ(5, flags);
        ovra_removeref_diskgroupinfo(&record);
    }
}

TEST_F(AttributeTest, WithoutARecordOneCallAndTheAuditStatus) {
    for (const Attribute& a : attributeCases()) {
        SCOPED_TRACE(a.function);
        server().reset();
        server().script("updateDiskGroup", answerWith(groupAnswer("dg1", "0")));
        EXPECT_EQ(0, a.call(&primary, 0, nullptr, nullptr));
        // Without a record to fill there is no reason to re-read, so the update is the only remote
        // call.
        EXPECT_EQ(1u, remoteCalls().size());
    }
}

TEST_F(AttributeTest, FailuresOfTheUpdateLeaveTheRecordAndSkipTheReRead) {
    for (const Attribute& a : attributeCases()) {
        SCOPED_TRACE(a.function);
        ovra_diskgroupinfo_t record;
        // Recognisable bytes show any write to the record, but object_ref is set to null because
        // the fetch treats a non-null value there as an object to release.
        std::memset(&record, 0x33, sizeof record);
        record.object_ref = nullptr;
        const ovra_diskgroupinfo_t before = record;

        server().reset();
        server().script("updateDiskGroup", nilAnswer());
        capturedLines().clear();
        // An answer without a group counts as a failure, although the server raised no error.
        EXPECT_EQ(OVRA_E_NULL_RESULT, a.call(&primary, 0, &record, nullptr));
        EXPECT_EQ(1, countMessage("updateDiskGroup returned NULL DiskGroup"));
        EXPECT_TRUE(calls("getDiskGroupInfo").empty());

        server().script("updateDiskGroup", serviceException(2050010, "no", 1));
        EXPECT_EQ(2050010, a.call(&primary, 0, &record, nullptr));
        EXPECT_TRUE(calls("getDiskGroupInfo").empty());
        // Compared after both failures, so neither the nil answer nor the exception may have
        // written a byte.
        EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));

        if (a.sentMode < 0) {  // the caller's mode: checked before anything is built
            capturedLines().clear();
            server().clearJournal();
            // 7 is not a valid mode. The row with a fixed mode is left out, as it never looks at
            // the caller's.
            EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, a.call(&primary, 7, &record, nullptr));
            EXPECT_FALSE(hasMessageStarting("Failed to populate"));
            EXPECT_EQ(1, countMessage("Failed to convert DbMode (error=2050200)"));
            EXPECT_TRUE(calls("updateDiskGroup").empty());
        }
    }
}

TEST_F(AttributeTest, FailedReReadIsReturnedInPlaceOfTheAuditStatus) {
    server().script("updateDiskGroup", answerWith(groupAnswer("dg1", "1")));
    server().script("getDiskGroupInfo", serviceException(2050011, "vanished", 1));
    ovra_diskgroupinfo_t record{};
    // The update was answered with the status that otherwise gives 2000053, but the failed re-read
    // takes its place. An error from these functions therefore does not prove that the group is
    // unchanged.
    EXPECT_EQ(2050011, ovra_update_diskgroup_flagsext(&primary, 1, 0, &record, nullptr));
    EXPECT_EQ(nullptr, record.object_ref);
    const LogLine* line = nullptr;
    // Without a break, the last matching line is the one kept.
    for (const LogLine& l : capturedLines())
        if (l.level == 16 && l.hasLocalized) line = &l;
    ASSERT_NE(nullptr, line);
    EXPECT_EQ("ovra_get_diskgroupinfo", line->function) << "the re-read logs under its own name";
}

// ---- property readers -------------------------------------------------------------------------------

class ReaderTest : public DiskGroupTest {
protected:
    ovra_diskgroup_t key = keyRecord("dg1");
    ovra_diskgroupinfo_t record{};
    // Empties the log after fetching, so a test can require that the readers themselves log
    // nothing.
    void fetch(const Props& props) {
        server().script("getDiskGroupInfo", answerWith(groupInfo("dg1", props)));
        ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
        capturedLines().clear();
    }
    // Gives back the reference taken by fetch, also when an ASSERT has ended the test early.
    void TearDown() override {
        ovra_removeref_diskgroupinfo(&record);
        DiskGroupTest::TearDown();
    }
};

TEST_F(ReaderTest, EachReaderReadsItsProperty) {
    // The values probe the types: -2 needs a signed result, the largest flagsExt an unsigned one,
    // and 9000000000 does not fit in 32 bits. OVRA::flags appears twice, and the later 3 must be
    // ignored.
    fetch({{"OVRA::flags", "1048576"},
           {"OVRA::flagsExt", "18446744073709551615"},
           {"OVRA::totalPhysicalCapacity", "-2"},
           {"OVRA::maxIOStreams", "17"},
           {"OVRA::usedPhysicalSpace", "9000000000"},
           {"OVRA::flags", "3"}});
    int64_t n = 0;
    uint64_t u = 0;
    EXPECT_EQ(0, ovra_diskgroup_flags(&record, &n));
    EXPECT_EQ(1048576, n) << "the first of two";
    EXPECT_EQ(0, ovra_diskgroup_flagsext(&record, &u));
    EXPECT_EQ(UINT64_MAX, u);
    EXPECT_EQ(0, ovra_diskgroup_physcapacity(&record, &n));
    EXPECT_EQ(-2, n);
    EXPECT_EQ(0, ovra_diskgroup_max_io_streams(&record, &n));
    EXPECT_EQ(17, n);
    EXPECT_EQ(0, ovra_diskgroup_physused(&record, &n));
    EXPECT_EQ(9000000000LL, n);
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_EQ(1u, refs(record)) << "readers keep the held object as it is";
}

TEST_F(ReaderTest, AbsentPropertyIsRefusedSilentlyAndNullOutIsANoOp) {
    fetch({{"OVRA::flags", "-1"}});
    int64_t n = 55;
    // An absent property gives the same code as an empty record, but without a log line, and n
    // keeps its 55.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_diskgroup_max_io_streams(&record, &n));
    EXPECT_EQ(55, n);
    EXPECT_TRUE(capturedLines().empty());
    // A null output pointer is accepted when the property is there, and the call returns 0 without
    // writing.
    EXPECT_EQ(0, ovra_diskgroup_flags(&record, nullptr));
    EXPECT_EQ(0, ovra_diskgroup_flags(&record, &n));
    EXPECT_EQ(-1, n);
    // Holds no object. The refusal below shows that the held object is checked before a null
    // output pointer can end the call with 0.
    ovra_diskgroupinfo_t empty{};
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_diskgroup_flags(&empty, nullptr)) << "the checks still run";
}

}  // namespace
}  // namespace dgtest
