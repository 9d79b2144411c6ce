// Enclosure lists, the member lists of a held EnclosureInfo, and the
// enclosure import.
#include "storageserver_fixture.h"

#include <cstring>

namespace sstest {
namespace {

class EnclosureTest : public StorageServerTest {};

// Puts the server type into a property, since the list call is expected to copy OVRA::servertype
// into server_type. _retn passes the reference on to the sequence.
DS::EnclosureSeq enclosures(int n) {
    DS::EnclosureSeq seq;
    seq.length(n);
    for (int i = 0; i < n; ++i) {
        std::string name = "enc" + std::to_string(i);
        seq[i] = makeEnclosure(name.c_str(), (name + "-id").c_str(), {{"OVRA::servertype", "Pellumont"}})._retn();
    }
    return seq;
}

DS::EnclosureInfoSeq enclosureInfos(int n) {
    DS::EnclosureInfoSeq seq;
    seq.length(n);
    // Entry i has i + 1 disks, so the disk counts 1, 2, 3 tell which object filled which entry.
    for (int i = 0; i < n; ++i) seq[i] = enclosureInfo(("enc" + std::to_string(i)).c_str(), {}, i + 1, {"ss1"})._retn();
    return seq;
}

TEST_F(EnclosureTest, EnclosureListFillsUpToCapacityAndCountsAll) {
    server().script("getEnclosureList", answerWith(enclosures(3)));
    ovra_storageserver_t sss[2] = {stserverRecord("ss1"), stserverRecord("ss2", "Corravinth", "media1")};
    ovra_enclosure_t out[3];
    std::memset(out, 0x5A, sizeof out);
    int avail = -1;

    // Capacity 2 against three answered enclosures: two entries are written, yet avail reports 3,
    // which tells a caller how many entries a full list needs.
    ASSERT_EQ(ovra_get_enclosure_list(sss, 2, out, 2, &avail), 0) << logDump();
    EXPECT_EQ(avail, 3);
    EXPECT_STREQ(out[0].name, "enc0");
    EXPECT_STREQ(out[1].id, "enc1-id");
    EXPECT_STREQ(out[1].server_type, "Pellumont");
    EXPECT_EQ(static_cast<unsigned char>(out[2].name[0]), 0x5A) << "entry past the capacity was written";
    EXPECT_TRUE(logged(2, "Calling ovra->getEnclosureList(provide_union=true)"));
    EXPECT_TRUE(logged(2, "getEnclosureList - #enclosures = 3"));

    std::vector<RecordedCall> c = calls("getEnclosureList");
    ASSERT_EQ(c.size(), 1u);
    // Both servers of the array must arrive in order; the flag after them is provide_union.
    DS::StorageServerSeq sent = c[0].seq<DS::StorageServerSeq>(0);
    ASSERT_EQ(sent.length(), 2u);
    EXPECT_STREQ(sent[1]->name(), "ss2");
    EXPECT_TRUE(c[0].flag(1));
}

TEST_F(EnclosureTest, EnclosureListWithNoServersAndNoCapacity) {
    server().script("getEnclosureList", answerWith(enclosures(2)));
    ovra_storageserver_t none[1];
    ovra_enclosure_t out[1];
    std::memset(out, 0x5A, sizeof out);
    int avail = -1;
    // Neither zero ends the call early: the server is asked with an empty sequence and avail still
    // becomes 2.
    ASSERT_EQ(ovra_get_enclosure_list(none, 0, out, 0, &avail), 0);
    EXPECT_EQ(avail, 2);
    EXPECT_EQ(static_cast<unsigned char>(out[0].name[0]), 0x5A);
    EXPECT_EQ(calls("getEnclosureList")[0].seq<DS::StorageServerSeq>(0).length(), 0u);
}

TEST_F(EnclosureTest, EnclosureInfoListClearsAndHoldsEachEntry) {
    server().script("getEnclosureInfoList", answerWith(enclosureInfos(3)));
    ovra_storageserver_t sss[1] = {stserverRecord("ss1")};
    ovra_enclosureinfo_t out[3];
    // The pattern also lands in object_ref, so the list call has to overwrite the slot without
    // releasing what it finds there. Held objects must therefore be released before an array is
    // reused.
    std::memset(out, 0x5A, sizeof out);
    int avail = -1;

    ASSERT_EQ(ovra_get_enclosureinfo_list(sss, 1, out, 2, &avail), 0) << logDump();
    EXPECT_EQ(avail, 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The record's reference is the sole one left, so the caller's release frees the object.
        EXPECT_EQ(refs<DS::EnclosureInfo>(out[i].object_ref), 1u);
        EXPECT_EQ(out[i].num_disks, i + 1);
        EXPECT_EQ(out[i].num_stservers, 1);
        EXPECT_EQ(out[i].en_type[0], '\0') << "entry not cleared before filling";
    }
    EXPECT_EQ(static_cast<unsigned char>(out[2].enclosure.name[0]), 0x5A);
    EXPECT_TRUE(logged(2, "getEnclosureInfoList - #enclosures = 3"));
    // Two entries and not three: out[2] still has the pattern in object_ref, which is no pointer
    // to release.
    EXPECT_EQ(ovra_removeref_enclosureinfo_list(out, 2), 0);
}

TEST_F(EnclosureTest, MemberListsReadTheHeldObject) {
    auto record = enclosureRecord();
    DS::EnclosureInfo_var info = enclosureInfo("enc", {}, 3, {"ss1", "ss2"});
    // Gives the record a reference beside the one in `info`, which makes the count 2.
    holdIn(record->object_ref, info.in());

    ovra_disk_t disks[3];
    std::memset(disks, 0x5A, sizeof disks);
    int avail = -1;
    // Three disks in the object, room for two: disks[0] and disks[1] are written and avail reads
    // 3.
    ASSERT_EQ(ovra_get_enclosure_disks(record.get(), disks, 2, &avail), 0) << logDump();
    EXPECT_EQ(avail, 3);
    EXPECT_STREQ(disks[1].name, "enc-disk1");
    EXPECT_EQ(disks[0].availability, OVRA_AVAILABLE);
    EXPECT_EQ(disks[1].availability, OVRA_NOT_AVAILABLE);
    EXPECT_EQ(disks[1].volume_config[0], '\0');
    EXPECT_EQ(static_cast<unsigned char>(disks[2].name[0]), 0x5A);
    EXPECT_TRUE(logged(2, "EnclosureInfo - #disks = 3"));

    ovra_storageserver_t hosts[2];
    std::memset(hosts, 0x5A, sizeof hosts);
    ASSERT_EQ(ovra_get_enclosure_stservers(record.get(), hosts, 2, &avail), 0);
    EXPECT_EQ(avail, 2);
    EXPECT_STREQ(hosts[1].name, "ss2");
    EXPECT_EQ(hosts[1].access_media_server[0], '\0');
    EXPECT_TRUE(logged(2, "EnclosureInfo - #stservers = 2"));

    // Reading the member lists neither takes nor drops a reference: `info` and the record still
    // own one each.
    EXPECT_EQ(info->_refcount_value(), 2u) << "the readers changed the held count";
    EXPECT_TRUE(remoteCalls().empty());

    // released: both readers refuse the empty slot
    ASSERT_EQ(ovra_removeref_enclosureinfo(record.get()), 0);
    // Starts the message count afresh, so 2 below means one refusal from each reader.
    capturedLines().clear();
    EXPECT_EQ(ovra_get_enclosure_disks(record.get(), disks, 2, &avail), OVRA_E_INVALID_ARGUMENT);
    EXPECT_EQ(ovra_get_enclosure_stservers(record.get(), hosts, 2, &avail), OVRA_E_INVALID_ARGUMENT);
    EXPECT_EQ(countMessage("EnclosureInfo object reference is NULL"), 2);
}

TEST_F(EnclosureTest, MemberListsOfAnEmptyEnclosureCountNone) {
    auto record = enclosureRecord();
    DS::EnclosureInfo_var info = enclosureInfo("enc");
    holdIn(record->object_ref, info.in());
    ovra_disk_t disks[1];
    ovra_storageserver_t hosts[1];
    std::memset(disks, 0x5A, sizeof disks);
    std::memset(hosts, 0x5A, sizeof hosts);
    int avail = -1;
    EXPECT_EQ(ovra_get_enclosure_disks(record.get(), disks, 1, &avail), 0) << logDump();
    EXPECT_EQ(avail, 0);
    EXPECT_TRUE(logged(2, "EnclosureInfo - #disks = 0"));
    // Back to -1, so that the 0 checked next comes from the host reader and not from the disk
    // reader.
    avail = -1;
    EXPECT_EQ(ovra_get_enclosure_stservers(record.get(), hosts, 1, &avail), 0) << logDump();
    EXPECT_EQ(avail, 0);
    EXPECT_TRUE(logged(2, "EnclosureInfo - #stservers = 0"));
    EXPECT_EQ(static_cast<unsigned char>(disks[0].name[0]), 0x5A);
    EXPECT_EQ(static_cast<unsigned char>(hosts[0].name[0]), 0x5A);
    ovra_removeref_enclosureinfo(record.get());
}

TEST_F(EnclosureTest, ImportRefusesAnEmptySlotWithoutConnecting) {
    auto record = enclosureRecord();
    ovra_storageserver_t sss[1] = {stserverRecord("ss1")};
    ovra_diskgroupinfo_t dg;
    std::memset(&dg, 0x5A, sizeof dg);
    // With an empty slot the import ends before it connects, hence the empty journal, and it does
    // not clear the out record first.
    EXPECT_EQ(ovra_import_enclosure(record.get(), "dg", "master1", sss, 1, 0, &dg), OVRA_E_INVALID_ARGUMENT);
    EXPECT_TRUE(logged(16, "EnclosureInfo object reference is NULL")) << logDump();
    EXPECT_TRUE(server().journal().empty());
    EXPECT_EQ(static_cast<unsigned char>(dg.diskgroup.name[0]), 0x5A);
}

TEST_F(EnclosureTest, ImportRefusesAHeldObjectWithoutEnclosure) {
    auto record = enclosureRecord();
    DS::EnclosureInfo_var info = enclosureInfo("enc");
    // The slot is filled but the object inside has no enclosure. That gives OVRA_E_NULL_RESULT,
    // where the empty slot gives OVRA_E_INVALID_ARGUMENT.
    info->enclosure(nullptr);
    holdIn(record->object_ref, info.in());
    ovra_storageserver_t sss[1] = {stserverRecord("ss1")};
    ovra_diskgroupinfo_t dg;
    std::memset(&dg, 0x5A, sizeof dg);
    EXPECT_EQ(ovra_import_enclosure(record.get(), "dg", "master1", sss, 1, 0, &dg), OVRA_E_NULL_RESULT);
    EXPECT_TRUE(logged(16, "EnclosureInfo object has no enclosure")) << logDump();
    EXPECT_TRUE(server().journal().empty());
    EXPECT_EQ(static_cast<unsigned char>(dg.diskgroup.name[0]), 0x5A);
    ovra_removeref_enclosureinfo(record.get());
}

// One way to pass the disk group name; an empty string must act like NULL and add no
// OVRA::diskGroupName.
struct ImportCase {
    const char* label;
    const char* diskgroup_name;
    Props added;  // what the import appends to the enclosure's own properties
    const char* trace;
};

TEST_F(EnclosureTest, ImportSendsNamesDisksAndServers) {
    // clang-format off
    const std::vector<ImportCase> cases = {
        {"named", "dg-new", {{"OVRA::diskGroupName", "dg-new"}, {"OVRA::master", "master1"}},
         "Specified diskgroup name = dg-new"},
        {"NULL name", nullptr, {{"OVRA::master", "master1"}},
         "Diskgroup name is not specified; Default to the enclosure name"},
        {"empty name", "", {{"OVRA::master", "master1"}},
         "Diskgroup name is not specified; Default to the enclosure name"},
    };
    // clang-format on
    const Props own = {{"Enclosure Type", "array"}};
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        server().script("importEnclosure", answerWith(makeDiskGroup("dg-new", "dg-new-id")));
        auto record = enclosureRecord();
        DS::EnclosureInfo_var info = enclosureInfo("enc", own, 2);
        // A value set by hand, so that its arrival in the request shows the type is carried over
        // too.
        info->enclosure()->type(7);
        holdIn(record->object_ref, info.in());
        ovra_storageserver_t sss[2] = {stserverRecord("ss1"), stserverRecord("ss2")};
        ovra_diskgroupinfo_t dg;
        std::memset(&dg, 0x5A, sizeof dg);
        // Starts as null, so the null check after the import tells that no object was stored here.
        dg.object_ref = nullptr;

        ASSERT_EQ(ovra_import_enclosure(record.get(), c.diskgroup_name, "master1", sss, 2, 4, &dg), 0) << logDump();
        EXPECT_TRUE(logged(2, c.trace));
        EXPECT_TRUE(logged(2, "Specified master server = master1"));
        EXPECT_TRUE(logged(2, "Calling ovra->importEnclosure()"));

        std::vector<RecordedCall> sent = calls("importEnclosure");
        ASSERT_EQ(sent.size(), 1u);
        DS::Enclosure_var enclosure = sent[0].value<DS::Enclosure>(0);
        ASSERT_TRUE(enclosure.in());
        // Order counts: the enclosure's own properties, then the group name if there is one, then
        // the master.
        Props expected = own;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(propsOf(enclosure->properties()), expected);
        EXPECT_STREQ(enclosure->name(), "enc");
        EXPECT_STREQ(enclosure->objId(), "enc-id");
        EXPECT_EQ(enclosure->type(), 7);
        // The disks come from the held object; the caller passes none.
        DS::DiskSeq disks = sent[0].seq<DS::DiskSeq>(1);
        ASSERT_EQ(disks.length(), 2u);
        EXPECT_STREQ(disks[1]->name(), "enc-disk1");
        EXPECT_EQ(sent[0].seq<DS::StorageServerSeq>(2).length(), 2u);
        EXPECT_EQ(sent[0].lng(3), 4);
        EXPECT_EQ(sent[0].seq<DS::PropertySeq>(4).length(), 0u);

        // the out record is cleared, then filled; it holds nothing
        EXPECT_STREQ(dg.diskgroup.name, "dg-new");
        EXPECT_EQ(dg.diskgroup.reserved, 0);
        EXPECT_EQ(dg.reserved, 0);
        EXPECT_EQ(dg.object_ref, nullptr);
        // Still one reference in `info` and one in the record: the import leaves no reference
        // behind.
        EXPECT_EQ(info->_refcount_value(), 2u);
        ovra_removeref_enclosureinfo(record.get());
    }
}

// The names of one import are sent on a copy: the held object keeps its
// own properties, and a second import sends only its own names.
TEST_F(EnclosureTest, SecondImportThroughTheSameRecordSendsOnlyItsOwnNames) {
    // one reply per call: a repeated value reply fails in the stand-in
    server().script("importEnclosure", std::vector<StandIn::Reply>{answerWith(makeDiskGroup("dg", "dg-id")),
                                                                   answerWith(makeDiskGroup("dg", "dg-id"))});
    auto record = enclosureRecord();
    DS::EnclosureInfo_var info = enclosureInfo("enc", {{"Enclosure Type", "array"}});
    holdIn(record->object_ref, info.in());
    ovra_storageserver_t sss[1] = {stserverRecord("ss1")};
    ovra_diskgroupinfo_t dg;

    ASSERT_EQ(ovra_import_enclosure(record.get(), "first", "m1", sss, 1, 0, &dg), 0) << logDump();
    // Same record, new names. If the first import had added its names to the held enclosure, this
    // request would carry "first" and "m1" as well, five properties where three are expected.
    ASSERT_EQ(ovra_import_enclosure(record.get(), "second", "m2", sss, 1, 0, &dg), 0) << logDump();

    std::vector<RecordedCall> sent = calls("importEnclosure");
    ASSERT_EQ(sent.size(), 2u);
    const Props second = {{"Enclosure Type", "array"}, {"OVRA::diskGroupName", "second"}, {"OVRA::master", "m2"}};
    EXPECT_EQ(propsOf(sent[1].value<DS::Enclosure>(0)->properties()), second);
    // The held object ends with the single property it started with.
    EXPECT_EQ(propsOf(info->enclosure()->properties()), (Props{{"Enclosure Type", "array"}}));
    ovra_removeref_enclosureinfo(record.get());
}

TEST_F(EnclosureTest, ImportFailuresLeaveTheOutRecord) {
    const std::vector<ReplyCase> cases = {
        {"nil", nilAnswer(), OVRA_E_NULL_RESULT},
        {"service exception", serviceException(2050010, "no such enclosure", 1), 2050010},
        {"transient", systemException("TRANSIENT"), OVRA_E_CORBA_EXCEPTION},
    };
    // The record is built inside the callback, so each reply meets a freshly held object and a
    // newly patterned dg.
    forEachReply("importEnclosure", cases, [&](const ReplyCase& c) {
        auto record = enclosureRecord();
        DS::EnclosureInfo_var info = enclosureInfo("enc");
        holdIn(record->object_ref, info.in());
        ovra_storageserver_t sss[1] = {stserverRecord("ss1")};
        ovra_diskgroupinfo_t dg;
        std::memset(&dg, 0x5A, sizeof dg);
        EXPECT_EQ(ovra_import_enclosure(record.get(), "dg", "m", sss, 1, 0, &dg), c.status) << logDump();
        // The out record may be cleared only once a disk group has arrived; all three failures
        // leave the pattern in it.
        EXPECT_EQ(static_cast<unsigned char>(dg.diskgroup.name[0]), 0x5A);
        ovra_removeref_enclosureinfo(record.get());
    });
}

}  // namespace
}  // namespace sstest
