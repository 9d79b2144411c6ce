// The list filling rule in both forms, the held-object rule, and the
// member readers of a held DiskGroupInfo.
#include "diskgroup_fixture.h"

#include <algorithm>
#include <functional>

namespace dgtest {
namespace {

// Drives the disk group list calls, the single fetch and the member readers against a scripted
// server, then checks what was sent, logged and written into caller memory. Buffers are painted
// with a byte pattern or zeroed first, so a test can tell a slot that was cleared from one that
// was left alone. The scripted answer must be in place before the call, and journal and log lines
// are emptied between steps so that counts cover one call. A filled record may hold a counted
// reference to a server object, and much of the checking concerns who owns that reference and when
// it is given back.
constexpr unsigned char kUntouched = 0xAB;

class ListTest : public DiskGroupTest {
protected:
    ovra_storageserver_t servers[1] = {stserverRecord("ss1")};
    ovra_diskgroupinfo_t entries[6];
    // Starts at a value no list length can have, so a count that was never written shows up.
    int avail = -1;

    void SetUp() override {
        DiskGroupTest::SetUp();
        // The pattern also lands in object_ref, where it is no real pointer, so tests of the
        // holding form zero the slots they fill.
        std::memset(entries, kUntouched, sizeof entries);
    }
    // Compares the whole record byte by byte, padding included, so even a one-byte write into the
    // slot makes it false.
    static bool untouched(const ovra_diskgroupinfo_t& e) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&e);
        for (size_t i = 0; i < sizeof e; ++i)
            if (p[i] != kUntouched) return false;
        return true;
    }
    // Scripts answers of equal length for both list forms, so one test body can loop over the two.
    // With n = 4 and nilAt = 2 the answers are dg0, dg1, nil, dg3.
    void scriptGroups(int n, int nilAt = -1) {
        DS::DiskGroupSeq groups;
        DS::DiskGroupInfoSeq infos;
        groups.length(n);
        infos.length(n);
        for (int i = 0; i < n; ++i) {
            // Skipping the assignment leaves the nil reference that a freshly lengthened sequence
            // starts with, while the element still counts towards the length.
            if (i == nilAt) continue;
            std::string name = "dg" + std::to_string(i);
            // _retn gives up the temporary's ownership, and the sequence element takes it over.
            // Without it both would release the same reference.
            groups[i] = makeDiskGroup(name.c_str(), (name + "-id").c_str())._retn();
            infos[i] = groupInfo(name.c_str())._retn();
        }
        server().script("getDiskGroupList", answerWith(groups));
        server().script("getDiskGroupInfoList", answerWith(infos));
    }
    // The flags 7 and -1 are deliberately neither 0 nor 1, which lets the flag test see that a
    // nonzero value arrives as true.
    int list(bool info, int capacity) {
        return info ? ovra_get_diskgroupinfo_list(servers, 1, 7, -1, 1, entries, capacity, &avail)
                    : ovra_get_diskgroup_list(servers, 1, 7, -1, 1, entries, capacity, &avail);
    }
};

TEST_F(ListTest, CapacityZeroReportsTheLengthAndWritesNothing) {
    scriptGroups(5);
    for (bool info : {false, true}) {
        SCOPED_TRACE(info ? "info list" : "group list");
        // Reset for each form, or the second pass could succeed on the count left by the first.
        avail = -1;
        EXPECT_EQ(0, list(info, 0));
        EXPECT_EQ(5, avail);
        EXPECT_TRUE(untouched(entries[0]));
    }
}

TEST_F(ListTest, FiveGroupsIntoThreeSlotsFillThreeAndReportFive) {
    scriptGroups(5);
    for (bool info : {false, true}) {
        SCOPED_TRACE(info ? "info list" : "group list");
        // The first pass has already written here, so the pattern is laid again before slots 3 and
        // 4 are checked for the second form.
        std::memset(entries, kUntouched, sizeof entries);
        // the holding form writes into what the caller left: start it empty
        if (info) std::memset(entries, 0, 3 * sizeof entries[0]);
        capturedLines().clear();
        EXPECT_EQ(0, list(info, 3));
        // The count is the length of the answer, not the number of slots filled: five groups into
        // three slots gives 5.
        EXPECT_EQ(5, avail);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ("dg" + std::to_string(i), entries[i].diskgroup.name);
            if (info) {
                EXPECT_EQ(1u, refs(entries[i])) << "entry " << i << " holds exactly one reference";
            } else {
                EXPECT_EQ(nullptr, entries[i].object_ref) << "cleared entries hold nothing";
                EXPECT_EQ(0, entries[i].num_diskvolumes);
            }
        }
        EXPECT_TRUE(untouched(entries[3]));
        EXPECT_TRUE(untouched(entries[4]));
        EXPECT_EQ(1,
                  countMessage(info ? "getDiskGroupInfoList - #diskgroups = 5" : "getDiskGroupList - #diskgroups = 5"));
        // Only the three filled records are released. Slots 3 and 4 still carry pattern bytes
        // where a reference would be.
        if (info) ovra_removeref_diskgroupinfo_list(entries, 3);
    }
}

TEST_F(ListTest, FlagsAreSentAsBooleansAndTheModeUnchanged) {
    scriptGroups(1);
    // The group list runs first and clears entry 0, so the holding form that follows finds an
    // empty record without a separate memset.
    ASSERT_EQ(0, list(false, 1));
    ASSERT_EQ(0, list(true, 1));
    for (const char* op : {"getDiskGroupList", "getDiskGroupInfoList"}) {
        auto c = calls(op);
        ASSERT_EQ(1u, c.size());
        EXPECT_TRUE(c[0].flag(1));
        EXPECT_TRUE(c[0].flag(2));
        EXPECT_EQ(1, c[0].lng(3));
        // Argument 0 carries the server records passed in, here the single ss1.
        auto sent = c[0].seq<DS::StorageServerSeq>(0);
        ASSERT_EQ(1u, sent.length());
        EXPECT_STREQ("ss1", sent[0]->name());
    }
    ovra_removeref_diskgroupinfo_list(entries, 1);
}

TEST_F(ListTest, NilElementInTheMiddleIsSkippedWithItsLineAndTheRestFilled) {
    scriptGroups(4, 2);
    for (bool info : {false, true}) {
        SCOPED_TRACE(info ? "info list" : "group list");
        std::memset(entries, kUntouched, sizeof entries);
        // Slots 0, 1 and 3 start empty for the holding form, but slot 2 keeps its pattern, to show
        // below what the call does to the slot of a nil element.
        if (info)
            for (int i : {0, 1, 3}) std::memset(&entries[i], 0, sizeof entries[i]);
        capturedLines().clear();
        EXPECT_EQ(0, list(info, 4));
        // The nil element is counted as well, and later groups keep their own index: dg3 lands in
        // slot 3, not in slot 2.
        EXPECT_EQ(4, avail);
        for (int i : {0, 1, 3}) EXPECT_EQ("dg" + std::to_string(i), entries[i].diskgroup.name);
        const LogLine* line =
            findMessage(info ? "Failed to extract diskgroupinfo #2" : "Failed to extract diskgroup #2");
        ASSERT_NE(nullptr, line) << ::testing::PrintToString(messages());
        EXPECT_EQ(8, line->level);
        // Exactly one line of this level, so the three good elements add none.
        EXPECT_EQ(1, std::count_if(capturedLines().begin(), capturedLines().end(),
                                   [](const LogLine& l) { return l.level == 8; }));
        if (info) {
            // The reference is set to null although the rest of the slot keeps its pattern. That
            // is what lets all four records be handed to the release call below.
            EXPECT_EQ(nullptr, entries[2].object_ref);
            EXPECT_EQ(kUntouched, static_cast<unsigned char>(entries[2].diskgroup.name[0]))
                << "holding form does not clear";
            ovra_removeref_diskgroupinfo_list(entries, 4);
        } else {
            EXPECT_EQ('\0', entries[2].diskgroup.name[0]) << "clearing form zero-fills";
        }
    }
}

TEST_F(ListTest, HoldingFormOverwritesTheSlotWithoutReleasing) {
    // The answer is built anew for each call, so the two fetches return different objects and
    // their pointers can be compared.
    scriptTimes("getDiskGroupInfoList", 2, [] { return answerWith(seqOf<DS::DiskGroupInfoSeq>(groupInfo("dg0"))); });
    std::memset(entries, 0, sizeof entries);
    ASSERT_EQ(0, list(true, 1));
    DS::DiskGroupInfo_var first = heldInfo(entries[0]);  // takes over the entry's reference
    // The entry still points at the first object but no longer owns a reference to it. If this
    // call released the old pointer, the count of 1 checked below would drop.
    ASSERT_EQ(0, list(true, 1));
    EXPECT_NE(first.in(), heldInfo(entries[0]));
    EXPECT_EQ(1u, first->_refcount_value()) << "the old object is the caller's to release";
    EXPECT_EQ(1u, refs(entries[0]));
    ovra_removeref_diskgroupinfo_list(entries, 1);
}

// ---- held-object rule -----------------------------------------------------------

class HeldObjectTest : public DiskGroupTest {
protected:
    ovra_diskgroup_t key = keyRecord("dg1", "id1", "Pellumont", "master1", "media1");
    // Zeroed, so the first fetch into it finds no older object to release.
    ovra_diskgroupinfo_t record{};
};

TEST_F(HeldObjectTest, SecondFetchReleasesTheOlderAndHoldsOneReferenceToTheNew) {
    // Two queued answers, one for each fetch.
    server().script("getDiskGroupInfo", {answerWith(groupInfo("dg1")), answerWith(groupInfo("dg1"))});
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
    EXPECT_EQ(0, countMessage("Found older DiskGroupInfo object reference, removing it"));
    EXPECT_EQ(1, countMessage("Storing new DiskGroupInfo object reference"));
    // Takes over the record's reference without raising the count. The extra _add_ref then makes
    // it 2, one for this variable and one for the record.
    DS::DiskGroupInfo_var first = heldInfo(record);
    first->_add_ref();  // keep it alive to watch its count
    EXPECT_EQ(2u, first->_refcount_value());

    capturedLines().clear();
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
    // The release line has to come before the store line. Messages about anything else are
    // filtered out, so other traces do not disturb the comparison.
    EXPECT_EQ((std::vector<std::string>{"Found older DiskGroupInfo object reference, removing it",
                                        "Storing new DiskGroupInfo object reference"}),
              [] {
                  std::vector<std::string> held;
                  for (auto& m : messages())
                      if (m.find("object reference") != std::string::npos) held.push_back(m);
                  return held;
              }());
    EXPECT_EQ(1u, first->_refcount_value()) << "the record gave its reference back";
    EXPECT_NE(first.in(), heldInfo(record));
    EXPECT_EQ(1u, refs(record));
    // Releasing also nulls the pointer, so the record no longer refers to an object it does not
    // own.
    EXPECT_EQ(0, ovra_removeref_diskgroupinfo(&record));
    EXPECT_EQ(nullptr, record.object_ref);
}

TEST_F(HeldObjectTest, FailedFetchKeepsTheOldObject) {
    server().script("getDiskGroupInfo", answerWith(groupInfo("dg1")));
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
    void* before = record.object_ref;
    // Two ways to fail: the server throws, or it answers without an object. Neither may touch the
    // held reference, so the old object goes only once a new one has arrived.
    for (const StandIn::Reply& failure : {serviceException(2050010, "gone", 1), nilAnswer()}) {
        server().script("getDiskGroupInfo", failure);
        EXPECT_NE(0, ovra_get_diskgroupinfo(&key, 0, &record));
        EXPECT_EQ(before, record.object_ref);
        EXPECT_EQ(1u, refs(record));
    }
    ovra_removeref_diskgroupinfo(&record);
}

TEST_F(HeldObjectTest, FetchSendsTheKeyRecordAndLeavesUnwrittenFields) {
    server().script("getDiskGroupInfo", answerWith(groupInfo("dg1")));
    // A marker in a field the fetch does not write. A call that cleared the record first would
    // turn it into 0.
    record.diskgroup.reserved = 4242;
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 2, &record));
    auto c = calls("getDiskGroupInfo");
    ASSERT_EQ(1u, c.size());
    DS::DiskGroup_var sent = c[0].value<DS::DiskGroup>(0);
    EXPECT_STREQ("dg1", sent->name());
    EXPECT_STREQ("id1", sent->objId());
    EXPECT_EQ(2, c[0].lng(1));
    EXPECT_EQ(4242, record.diskgroup.reserved) << "single records are not cleared";
    EXPECT_STREQ("dg1", record.diskgroup.name);
    EXPECT_NE(nullptr, findMessage("Calling ovra->getDiskGroupInfo()"));
    ovra_removeref_diskgroupinfo(&record);
}

TEST_F(HeldObjectTest, InfoWithoutGroupDoesNotCrashAnyReader) {
    // The info object exists but the group inside it is nil, so the fetch succeeds and the record
    // holds an object.
    server().script("getDiskGroupInfo", answerWith(makeDiskGroupInfo(nullptr)));
    ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
    ASSERT_NE(nullptr, record.object_ref);
    int64_t n = 99;
    uint64_t u = 99;
    // The flag readers need the group's properties and refuse without a group, leaving the output
    // at 99. The volume reader works from the info object itself and succeeds with a count of 0.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_diskgroup_flags(&record, &n));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_diskgroup_flagsext(&record, &u));
    EXPECT_EQ(99, n);
    ovra_diskvolumeinfo_t volumes[1];
    int avail = -1;
    EXPECT_EQ(0, ovra_get_diskgroup_volumes(&record, volumes, 1, &avail));
    EXPECT_EQ(0, avail);
    ovra_removeref_diskgroupinfo(&record);
}

// ---- member readers ------------------------------------------------------------------

class MemberTest : public HeldObjectTest {
protected:
    // Leaves the record holding info, then empties journal and log so that a test sees only what
    // its readers do. A failed ASSERT in here returns from this helper alone, not from the calling
    // test.
    void fetch(DS::DiskGroupInfo* info) {
        server().script("getDiskGroupInfo", answerWith(info));
        ASSERT_EQ(0, ovra_get_diskgroupinfo(&key, 0, &record));
        server().clearJournal();
        capturedLines().clear();
    }
    // Released here rather than in each test, so the reference is given back even when an ASSERT
    // ends a test early.
    void TearDown() override {
        ovra_removeref_diskgroupinfo(&record);
        HeldObjectTest::TearDown();
    }
};

TEST_F(MemberTest, VolumesBeyondTheCapacityAreCountedAndEachEntryCarriesTheGroupKey) {
    DS::DiskGroupInfo_var info = groupInfoWithVolumes("dg1", 3);
    fetch(info.in());
    ovra_diskvolumeinfo_t volumes[3];
    std::memset(volumes, kUntouched, sizeof volumes);
    int avail = -1;
    // Three volumes into room for two: slots 0 and 1 are filled, the count is 3, and slot 2 keeps
    // its pattern.
    EXPECT_EQ(0, ovra_get_diskgroup_volumes(&record, volumes, 2, &avail));
    EXPECT_EQ(3, avail);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("dg1-vol" + std::to_string(i), volumes[i].diskvolume.name);
        // The group key is compared as raw bytes, so the volume entry has to carry an exact copy
        // of the record's key.
        EXPECT_EQ(0, std::memcmp(&volumes[i].diskgroup, &record.diskgroup, sizeof(ovra_diskgroup_t)));
        EXPECT_EQ(nullptr, volumes[i].object_ref) << "entries are zero-filled";
    }
    EXPECT_EQ(kUntouched, reinterpret_cast<unsigned char*>(&volumes[2])[0]);
    EXPECT_EQ(1, countMessage("DiskGroupInfo - #diskvolumes = 3"));
    // fetch emptied the journal, so an empty one here shows that the volumes were read from the
    // held object.
    EXPECT_TRUE(remoteCalls().empty()) << "member readers call nothing";
    EXPECT_EQ(1u, refs(record));
}

TEST_F(MemberTest, StorageServersDisksAndDataMovers) {
    DS::DiskGroupInfo_var info = groupInfoWithVolumes("dg1", 0, {"ss-a", "ss-b"});
    info->disks().length(1);
    info->disks()[0] = makeDisk("disk-a", "disk-a-id")._retn();
    // Longer than a data mover entry can take: of the 1500 characters, 1024 are expected back.
    std::string longName(1500, 'm');
    info->datamovers().length(2);
    info->datamovers()[0] = makeDataMover("dm-a")._retn();
    info->datamovers()[1] = makeDataMover(longName.c_str())._retn();
    fetch(info.in());

    ovra_storageserver_t servers[4];
    int avail = -1;
    EXPECT_EQ(0, ovra_get_diskgroup_stservers(&record, servers, 4, &avail));
    EXPECT_EQ(2, avail);
    EXPECT_STREQ("ss-a", servers[0].name);
    EXPECT_STREQ("ss-b", servers[1].name);
    EXPECT_EQ(1, countMessage("DiskGroupInfo - #stservers = 2"));

    ovra_disk_t disks[1];
    EXPECT_EQ(0, ovra_get_diskgroup_disks(&record, disks, 1, &avail));
    EXPECT_EQ(1, avail);
    EXPECT_STREQ("disk-a", disks[0].name);
    EXPECT_EQ('\0', disks[0].volume_config[0]) << "disk entries are cleared";

    ovra_datamover_t movers[2];
    // With no zero byte left in the buffer, the terminator after the 1024 characters has to come
    // from the reader.
    std::memset(movers, 'x', sizeof movers);
    EXPECT_EQ(0, ovra_get_diskgroup_datamovers(&record, movers, 2, &avail));
    EXPECT_EQ(2, avail);
    EXPECT_STREQ("dm-a", movers[0]);
    EXPECT_EQ(std::string(1024, 'm'), std::string(movers[1]));
    EXPECT_EQ(1, countMessage("DiskGroupInfo - #datamovers = 2"));
}

TEST_F(MemberTest, EmptyMembersAndNilElements) {
    DS::DiskGroupInfo_var info = groupInfo("dg1");
    info->hosts().length(2);  // both nil
    fetch(info.in());
    ovra_datamover_t movers[1] = {"keep"};
    int avail = -1;
    // An empty member list is a success with a count of 0, and the caller's buffer is left as it
    // was.
    EXPECT_EQ(0, ovra_get_diskgroup_datamovers(&record, movers, 1, &avail));
    EXPECT_EQ(0, avail);
    EXPECT_STREQ("keep", movers[0]);
    ovra_storageserver_t servers[2];
    EXPECT_EQ(0, ovra_get_diskgroup_stservers(&record, servers, 2, &avail));
    // Nil hosts are counted like real ones. Their entries are zero-filled, and each index is named
    // in its own log line.
    EXPECT_EQ(2, avail);
    EXPECT_EQ(1, countMessage("Failed to extract stserver #1"));
    EXPECT_EQ('\0', servers[0].name[0]);
}

TEST_F(MemberTest, RecordHoldingNothingIsRefusedByEveryReader) {
    ovra_diskgroupinfo_t empty{};
    ovra_diskvolumeinfo_t v[1];
    ovra_storageserver_t s[1];
    ovra_datamover_t m[1];
    ovra_disk_t d[1];
    int avail = -1;
    int64_t n = 0;
    // Pairs the function name expected in the log with the call. The property reader in the last
    // row logs under the name of a shared helper, not its own.
    const std::vector<std::pair<const char*, std::function<int()>>> readers = {
        {"ovra_get_diskgroup_volumes", [&] { return ovra_get_diskgroup_volumes(&empty, v, 1, &avail); }},
        {"ovra_get_diskgroup_stservers", [&] { return ovra_get_diskgroup_stservers(&empty, s, 1, &avail); }},
        {"ovra_get_diskgroup_datamovers", [&] { return ovra_get_diskgroup_datamovers(&empty, m, 1, &avail); }},
        {"ovra_get_diskgroup_disks", [&] { return ovra_get_diskgroup_disks(&empty, d, 1, &avail); }},
        {"_ovra_diskgroup_payload", [&] { return ovra_diskgroup_physused(&empty, &n); }},
    };
    for (auto& r : readers) {
        SCOPED_TRACE(r.first);
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, r.second());
        ASSERT_EQ(1u, capturedLines().size());
        EXPECT_EQ("DiskGroupInfo object reference is NULL", capturedLines()[0].message);
        EXPECT_EQ(16, capturedLines()[0].level);
        EXPECT_EQ(r.first, capturedLines()[0].function);
        // The refusal comes before the count is written, so avail keeps its starting value.
        EXPECT_EQ(-1, avail);
    }
}

}  // namespace
}  // namespace dgtest
