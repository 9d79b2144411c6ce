// What every conversion routine shares: the names its log lines carry, and
// what stays written when its body fails half-way.
#include "records_support.h"

#include "DiskServiceHelperInternal.h"

#include <functional>

namespace recordtest {
namespace {

using ovratest::propsOf;

// Checks behaviour that the record routines share, by running many of them from tables of small
// lambdas. One table makes routines log and compares the function and file name on the lines;
// another nulls string members and checks which fields survive. The last two tests replace the
// property maker with one that fails at a chosen call, to see what a populate routine leaves
// behind. That maker and its two counters are global, so fail_property_from must run right before
// the call under test, and the fixture takes the maker out again after each test.
class ConversionFrame : public RecordTest {
protected:
    // The maker outlives the test, so a failing one left in place would break later tests that
    // create properties.
    void TearDown() override {
        DS::setPropertyMakerForTesting(nullptr);
        RecordTest::TearDown();
    }
};

// Each routine, run so that it logs at least one line of each kind it has.
TEST_F(ConversionFrame, EveryLineNamesItsRoutineAndUnit) {
    // A nil entry, one without a name and a complete one. Which of them gets a line differs by
    // routine: the one for configuration items passes over nil entries and traces nothing, so
    // there the nameless entry supplies the line.
    const DS::PropertySeq bad = entries({{"nil", nullptr, nullptr}, {"noname", nullptr, "v"}, {"ok", "p", "q"}});
    const struct {
        const char* function;
        std::function<int()> run;
    } cases[] = {
        {"ovral_populate_diskgroup",
         [] {
             // An empty key is enough, because the routine traces empty fields too.
             ovra_diskgroup_t key = cleared<ovra_diskgroup_t>();
             DS::DiskGroup_var value = ovratest::makeDiskGroup("", "");
             return ovral_populate_diskgroup(&key, value);
         }},
        {"ovral_extract_diskgroup",
         [&] {
             ovra_diskgroupinfo_t r = cleared<ovra_diskgroupinfo_t>();
             DS::DiskGroup_var value = ovratest::makeDiskGroup("dg", "id");
             value->properties(bad);
             return ovral_extract_diskgroup(value, &r);
         }},
        {"ovral_extract_diskgroupinfo",
         [&] {
             ovra_diskgroupinfo_t r = cleared<ovra_diskgroupinfo_t>();
             DS::DiskGroup_var group = ovratest::makeDiskGroup("dg", "id");
             // The entries hang on the group, since that is where this routine looks for
             // properties.
             group->properties(bad);
             return ovral_extract_diskgroupinfo(ovratest::makeDiskGroupInfo(group), &r);
         }},
        {"ovral_extract_diskvolume",
         [&] {
             ovra_diskvolumeinfo_t r = cleared<ovra_diskvolumeinfo_t>();
             DS::DiskVolume_var value = ovratest::makeDiskVolume("v", "i");
             value->properties(bad);
             return ovral_extract_diskvolume(value, &r);
         }},
        {"ovral_extract_diskvolumeinfo",
         [&] {
             ovra_diskvolumeinfo_t r = cleared<ovra_diskvolumeinfo_t>();
             DS::DiskVolume_var volume = ovratest::makeDiskVolume("v", "i");
             volume->properties(bad);
             return ovral_extract_diskvolumeinfo(ovratest::makeDiskVolumeInfo(volume), &r);
         }},
        {"ovral_populate_diskvolume",
         [] {
             ovra_diskvolumeinfo_t r = cleared<ovra_diskvolumeinfo_t>();
             DS::DiskVolume_var value = ovratest::makeDiskVolume("", "");
             return ovral_populate_diskvolume(&r, value);
         }},
        {"ovral_extract_storageserver",
         [&] {
             ovra_storageserver_t r = cleared<ovra_storageserver_t>();
             DS::StorageServer_var value = ovratest::makeStorageServer("s", "t");
             value->properties(bad);
             return ovral_extract_storageserver(value, &r);
         }},
        {"ovral_populate_stslist",
         [] {
             ovra_storageserver_t r = cleared<ovra_storageserver_t>();
             DS::StorageServerSeq seq;
             return ovral_populate_stslist(&r, 1, seq);
         }},
        {"ovral_extract_storageserverconfig",
         [&] {
             ovra_configitem_t r = cleared<ovra_configitem_t>();
             DS::StorageServerConfigItem_var value = ovratest::makeConfigItem("n", "v", 0);
             value->properties(bad);
             return ovral_extract_storageserverconfig(value, &r);
         }},
        {"ovral_populate_storageserverconfig",
         [] {
             ovra_configitem_t r = cleared<ovra_configitem_t>();
             DS::StorageServerConfigItem_var value = ovratest::makeConfigItem("", "", 0);
             // This routine writes no line on success, so the case provokes its error line:
             // data_type 0 is refused. The refusal is mapped to 0 because the loop expects 0 from
             // each case.
             return ovral_populate_storageserverconfig(&r, value) == OVRA_E_INVALID_ARGUMENT ? 0 : -1;
         }},
        {"ovral_extract_enclosure",
         [&] {
             ovra_enclosure_t r = cleared<ovra_enclosure_t>();
             DS::Enclosure_var value = ovratest::makeEnclosure("e");
             value->properties(bad);
             return ovral_extract_enclosure(value, &r);
         }},
        {"ovral_extract_enclosureinfo",
         [&] {
             ovra_enclosureinfo_t r = cleared<ovra_enclosureinfo_t>();
             // A missing enclosure is no failure here, and the properties sit on the info itself.
             // A disk group info without its group, by contrast, answers OVRA_E_NULL_RESULT.
             DS::EnclosureInfo_var value = ovratest::makeEnclosureInfo(nullptr);
             value->properties(bad);
             return ovral_extract_enclosureinfo(value, &r);
         }},
        {"ovral_extract_disk",
         [&] {
             ovra_disk_t r = cleared<ovra_disk_t>();
             DS::Disk_var value = ovratest::makeDisk("d");
             value->properties(bad);
             return ovral_extract_disk(value, &r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        clear_log();
        EXPECT_EQ(0, c.run());
        // Without this check a routine that logged nothing would pass, as the loop below would
        // have no lines to compare.
        ASSERT_FALSE(lines().empty());
        for (const LogLine& l : lines()) {
            EXPECT_EQ(c.function, l.function) << l.message;
            EXPECT_EQ("ovralib_popext", l.file) << l.message;
        }
    }
}

// A string member that the value leaves null: its field keeps what it held,
// and the routine still answers 0.
TEST_F(ConversionFrame, NullStringMembersLeaveTheirFields) {
    const char* const none = nullptr;
    const struct {
        const char* function;
        // The lambdas return nothing and make their own checks, as the fields differ from case to
        // case.
        std::function<void()> run;
    } cases[] = {
        {"ovral_extract_diskgroup",
         [&] {
             ovra_diskgroupinfo_t r = cleared<ovra_diskgroupinfo_t>();
             // The earlier text makes the difference visible: a routine that wrote an empty string
             // for a null member would wipe it.
             put(r.diskgroup.name, "earlier");
             put(r.diskgroup.id, "earlier-id");
             DS::DiskGroup_var value = ovratest::makeDiskGroup("dg", "id");
             value->name(none);
             value->objId(none);
             EXPECT_EQ(0, ovral_extract_diskgroup(value, &r));
             EXPECT_EQ("earlier", text_of(r.diskgroup.name));
             EXPECT_EQ("earlier-id", text_of(r.diskgroup.id));
         }},
        {"ovral_extract_diskgroupinfo",
         [&] {
             // The fields start empty here, because this routine fills name, id, master and server
             // type only when they are empty; earlier text would stay in any case and prove
             // nothing. The group does have a name and an id, and neither is used in place of the
             // info's null ones.
             ovra_diskgroupinfo_t r = cleared<ovra_diskgroupinfo_t>();
             DS::DiskGroupInfo_var value = ovratest::makeDiskGroupInfo(ovratest::makeDiskGroup("dg", "id"));
             value->name(none);
             value->id(none);
             value->master_server(none);
             value->servertype(none);
             EXPECT_EQ(0, ovral_extract_diskgroupinfo(value, &r));
             EXPECT_EQ("", text_of(r.diskgroup.name));
             EXPECT_EQ("", text_of(r.diskgroup.id));
             EXPECT_EQ("", text_of(r.diskgroup.master_server));
             EXPECT_EQ("", text_of(r.diskgroup.server_type));
             // a null master or server type is not traced at all
             for (const std::string& m : messages(OVRA_LOG_TRACE)) {
                 // A search with rfind from position 0 can match only at the very beginning, so a
                 // result other than 0 means that the line does not begin with this text.
                 EXPECT_NE(0u, m.rfind("diskgroup.master_server = ", 0)) << m;
                 EXPECT_NE(0u, m.rfind("diskgroup.server_type = ", 0)) << m;
             }
         }},
        {"ovral_extract_diskvolume",
         [&] {
             ovra_diskvolumeinfo_t r = cleared<ovra_diskvolumeinfo_t>();
             put(r.diskvolume.name, "earlier");
             put(r.diskvolume.id, "earlier-id");
             DS::DiskVolume_var value = ovratest::makeDiskVolume("v", "i");
             value->name(none);
             value->objId(none);
             EXPECT_EQ(0, ovral_extract_diskvolume(value, &r));
             EXPECT_EQ("earlier", text_of(r.diskvolume.name));
             EXPECT_EQ("earlier-id", text_of(r.diskvolume.id));
         }},
        {"ovral_extract_diskvolumeinfo",
         [&] {
             ovra_diskvolumeinfo_t r = cleared<ovra_diskvolumeinfo_t>();
             DS::DiskVolume_var volume = ovratest::makeDiskVolume("v", "i");
             // The id is nulled on the volume, the name on the info. The volume's own name v does
             // not fill in for the info's null name.
             volume->objId(none);
             DS::DiskVolumeInfo_var value = ovratest::makeDiskVolumeInfo(volume);
             value->name(none);
             EXPECT_EQ(0, ovral_extract_diskvolumeinfo(value, &r));
             EXPECT_EQ("", text_of(r.diskvolume.name));
             EXPECT_EQ("", text_of(r.diskvolume.id));
         }},
        {"ovral_extract_storageserver",
         [&] {
             ovra_storageserver_t r = cleared<ovra_storageserver_t>();
             put(r.name, "earlier");
             put(r.id, "earlier-id");
             put(r.server_type, "earlier-type");
             DS::StorageServer_var value = ovratest::makeStorageServer("s", "t");
             value->name(none);
             value->objId(none);
             value->servertype(none);
             EXPECT_EQ(0, ovral_extract_storageserver(value, &r));
             EXPECT_EQ("earlier", text_of(r.name));
             EXPECT_EQ("earlier-id", text_of(r.id));
             EXPECT_EQ("earlier-type", text_of(r.server_type));
         }},
        {"ovral_extract_enclosure",
         [&] {
             ovra_enclosure_t r = cleared<ovra_enclosure_t>();
             put(r.name, "earlier");
             put(r.id, "earlier-id");
             DS::Enclosure_var value = ovratest::makeEnclosure("e", "i");
             value->name(none);
             value->objId(none);
             EXPECT_EQ(0, ovral_extract_enclosure(value, &r));
             EXPECT_EQ("earlier", text_of(r.name));
             EXPECT_EQ("earlier-id", text_of(r.id));
         }},
        {"ovral_extract_enclosureinfo",
         [&] {
             ovra_enclosureinfo_t r = cleared<ovra_enclosureinfo_t>();
             put(r.enclosure.name, "earlier");
             put(r.enclosure.id, "earlier-id");
             put(r.enclosure.server_type, "earlier-type");
             DS::EnclosureInfo_var value = ovratest::makeEnclosureInfo(nullptr);
             value->name(none);
             value->id(none);
             value->servertype(none);
             EXPECT_EQ(0, ovral_extract_enclosureinfo(value, &r));
             EXPECT_EQ("earlier", text_of(r.enclosure.name));
             EXPECT_EQ("earlier-id", text_of(r.enclosure.id));
             EXPECT_EQ("earlier-type", text_of(r.enclosure.server_type));
         }},
        {"ovral_extract_disk",
         [&] {
             ovra_disk_t r = cleared<ovra_disk_t>();
             put(r.name, "earlier");
             put(r.id, "earlier-id");
             DS::Disk_var value = ovratest::makeDisk("d", "i");
             value->name(none);
             value->objId(none);
             EXPECT_EQ(0, ovral_extract_disk(value, &r));
             EXPECT_EQ("earlier", text_of(r.name));
             EXPECT_EQ("earlier-id", text_of(r.id));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        clear_log();
        c.run();
        // A null member counts as absent, not as malformed, so it raises no warning. A property
        // without a name does, and a configuration item without a name or value even answers 5.
        EXPECT_TRUE(messages(OVRA_LOG_WARNING).empty());
        EXPECT_TRUE(messages(OVRA_LOG_EXCEPTION).empty());
    }
}

// A property maker that fails from its `fail_at`-th call on (counted from 1).
int g_calls = 0;
// The first call to be refused; set through fail_property_from together with the counter.
int g_fail_at = 0;
// Counts first and compares afterwards, so calls after the first refusal are refused as well. With
// g_fail_at 3, calls 1 and 2 reach DS::makeProperty and call 3 returns null, which the populate
// routines below report as OVRA_E_OBJECT_NOT_CREATED.
DS::Property* failing_maker(const char* name, const char* value) {
    if (++g_calls >= g_fail_at) return nullptr;
    return DS::makeProperty(name, value);
}
// Restarts the count, so properties made earlier by the test's own set-up do not matter. Call it
// last before the routine under test: properties that go through the maker after it use up the
// allowance.
void fail_property_from(int call) {
    g_calls = 0;
    g_fail_at = call;
    DS::setPropertyMakerForTesting(failing_maker);
}

// A failure while appending properties: the status of the failure, and
// everything set before it stays set, the new volume attached to the info.
TEST_F(ConversionFrame, PopulateDiskVolumeInfoKeepsWhatItSetBeforeAFailure) {
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    put(record.diskvolume.name, "vol");
    put(record.diskvolume.id, "vol-id");
    // Used space is derived from these two: 100 total less 30 free gives 70.
    record.total_capacity = 100;
    record.free_space = 30;
    record.potential_free_space = 5;
    record.committed_space = 6;
    ovratest::DiskVolumeInfoFields f;
    f.servertype = "Pellumont";
    f.storage_server_name = "sts1";
    // This 11 belongs to the info's own member, while the record's potential_free_space of 5
    // travels as a property of the volume. The member therefore stays at 11.
    f.potential_free = 11;
    f.stsState = 3;
    f.state = 4;
    // The info starts without a volume, so a non-null one afterwards was created and attached by
    // the routine.
    DS::DiskVolumeInfo_var info = ovratest::makeDiskVolumeInfo(nullptr, f);

    // The properties for potential free and committed space go through and the third fails. The
    // two stay in the list; nothing is rolled back.
    fail_property_from(3);
    EXPECT_EQ(OVRA_E_OBJECT_NOT_CREATED, ovral_populate_diskvolumeinfo(&record, info));
    ASSERT_NE(nullptr, info->volume());
    EXPECT_STREQ("vol", info->volume()->name());
    EXPECT_STREQ("vol-id", info->volume()->objId());
    EXPECT_STREQ("vol", info->name());
    EXPECT_EQ(100, info->capacity());
    EXPECT_EQ(70, info->used());
    EXPECT_EQ((ovratest::Props{{"OVRA::potentialFreeSpace", "5"}, {"OVRA::committedSpace", "6"}}),
              propsOf(info->volume()->properties()));
    // the members the routine never sets keep the caller's values
    EXPECT_STREQ("Pellumont", info->servertype());
    EXPECT_STREQ("sts1", info->storage_server_name());
    EXPECT_EQ(11, info->potential_free());
    EXPECT_EQ(3, info->stsState());
    EXPECT_EQ(4, info->state());
    EXPECT_EQ(1u, messages(OVRA_LOG_ERROR).size());
}

// A failure at the second record: the sequence keeps its full length, the
// first slot filled and the second empty.
TEST_F(ConversionFrame, PopulateStsListKeepsLengthAfterAFailure) {
    ovra_storageserver_t records[2];
    std::memset(records, 0, sizeof records);
    put(records[0].name, "ss0");
    // The media server gives each record one property, so the second call to the maker is the one
    // for the second record.
    put(records[0].access_media_server, "m0");
    put(records[1].name, "ss1");
    put(records[1].access_media_server, "m1");
    DS::StorageServerSeq seq;
    fail_property_from(2);
    EXPECT_EQ(OVRA_E_OBJECT_NOT_CREATED, ovral_populate_stslist(records, 2, seq));
    // The length covers both records despite the failure, so a caller has to go by the status, not
    // by the length, before using a slot.
    ASSERT_EQ(2u, seq.length());
    ASSERT_NE(nullptr, seq[0].in());
    EXPECT_STREQ("ss0", seq[0]->name());
    EXPECT_EQ((ovratest::Props{{"OVRA::mediaServer", "m0"}}), propsOf(seq[0]->properties()));
    // The failed record is not stored half-filled: its slot stays nil, and in() gives the bare
    // pointer to test for that.
    EXPECT_EQ(nullptr, seq[1].in());
}

}  // namespace
}  // namespace recordtest
