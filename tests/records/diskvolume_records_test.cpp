// Disk volume records: ovral_extract_diskvolume, ovral_extract_diskvolumeinfo,
// ovral_populate_diskvolume, ovral_populate_diskvolumeinfo.
#include "records_support.h"

#include <climits>
#include <locale>

namespace recordtest {
namespace {

using ovratest::makeDiskVolume;
using ovratest::makeDiskVolumeInfo;
using ovratest::propsOf;

// Adds nothing to RecordTest; it only gives these tests their suite name. The log helpers used
// below (count, messages, lines, clear_log) read what the routine under test has logged, so a test
// that loops and counts lines must either clear the log each round or count a text that only one
// round can produce.
class DiskVolumeRecords : public RecordTest {};

// The state text is read as a leading integer and its low two bits decide: an odd number gives 1,
// otherwise a set second bit gives 2, otherwise 0. So "3" (binary 11) gives 1 because the lowest
// bit wins, "6" (110) gives 2 and "4" (100) gives 0. Leading blanks and trailing characters do not
// matter, and text without a number counts as 0.
TEST_F(DiskVolumeRecords, StateConversion) {
    const struct {
        const char* text;
        int state;
    } cases[] = {
        {"1", 1},
        {"3", 1},
        {"-1", 1},
        {"2", 2},
        {"6", 2},
        {"0", 0},
        {"4", 0},
        {"x", 0},
        {"", 0},
        {" 5z", 1},
        // beyond the int range: INT_MAX (odd) and INT_MIN (no low bits)
        {"99999999999", 1},
        {"-99999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
        // 99 is no valid result, so the cases that expect 0 prove that the field was written and
        // not merely left cleared.
        record.rvu_state = 99;
        DS::DiskVolume_var volume = makeDiskVolume("dv", "id", {{"OVRA::state", c.text}});
        EXPECT_EQ(0, ovral_extract_diskvolume(volume, &record));
        EXPECT_EQ(c.state, record.rvu_state);
    }
    // The log is not cleared inside the loop, so this counts over all rounds; only the case with
    // text "6" can produce the line. The trace shows the received text, not the converted state 2.
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskvolumeinfo.rvu_state = conv_fn(6)"));
}

// The property table of both extract routines.
TEST_F(DiskVolumeRecords, ExtractDiskVolumeFieldsAndTraces) {
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    // The disk group, the reserved word and the object reference have no source in a DiskVolume.
    // They get recognisable contents here so that the checks below can show that extraction leaves
    // them alone.
    std::memset(&record.diskgroup, 'G', sizeof record.diskgroup);
    record.reserved = 0x11223344;
    record.object_ref = reinterpret_cast<void*>(0x99);
    // The texts are chosen for their conversions: "0100" must be read as decimal 100, not octal
    // 64; "junk" becomes 0; "2x" keeps its leading 2; and 9223372036854775807 is the largest value
    // the 64-bit field can hold. The final 5000 is the volume size, which becomes the total
    // capacity.
    DS::DiskVolume_var volume = makeDiskVolume("vol", "vol-id",
                                               {{"OVRA::freeSpace", "0100"},
                                                {"OVRA::potentialFreeSpace", "-20"},
                                                {"OVRA::committedSpace", "9223372036854775807"},
                                                {"OVRA::preCommittedSpace", "junk"},
                                                {"OVRA::diskMediaId", "@aaab1"},
                                                {"OVRA::maxReaders", "4"},
                                                {"OVRA::currentReaders", "1"},
                                                {"OVRA::maxWriters", "8"},
                                                {"OVRA::currentWriters", "2x"},
                                                {"OVRA::systemTag", "tag"},
                                                {"Volume Layout String", "layout"}},
                                               5000);
    ASSERT_EQ(0, ovral_extract_diskvolume(volume, &record));
    EXPECT_EQ("vol", text_of(record.diskvolume.name));
    EXPECT_EQ("vol-id", text_of(record.diskvolume.id));
    EXPECT_EQ(5000, record.total_capacity);
    EXPECT_EQ(100, record.free_space);
    EXPECT_EQ(-20, record.potential_free_space);
    EXPECT_EQ(LLONG_MAX, record.committed_space);
    EXPECT_EQ(0, record.precommitted_space);
    EXPECT_EQ("@aaab1", text_of(record.disk_media_id));
    EXPECT_EQ(4, record.max_read_mounts);
    EXPECT_EQ(1, record.num_read_mounts);
    EXPECT_EQ(8, record.max_write_mounts);
    EXPECT_EQ(2, record.num_write_mounts);
    EXPECT_EQ("layout", text_of(record.system_tag));  // the later of the two
    EXPECT_EQ(0x11223344, record.reserved);
    EXPECT_EQ(reinterpret_cast<void*>(0x99), record.object_ref);
    // ASSERT stops at the first differing byte and prints its index, instead of reporting every
    // byte of the struct.
    for (std::size_t i = 0; i < sizeof record.diskgroup; ++i)
        ASSERT_EQ('G', reinterpret_cast<const char*>(&record.diskgroup)[i]) << i;

    // Traces carry the text before conversion: the field holds 100, but the line still says 0100.
    // Both system tag properties are traced as well, although the second overwrites the first.
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskvolumeinfo.free_space = 0100"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskvolumeinfo.system_tag = tag"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskvolumeinfo.system_tag (config_string) = layout"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskvolumeinfo.num_write_mounts = 2x"));
    // every line, in list order, each property as received
    const std::vector<std::string> traces = {
        "diskvolume.name = vol",
        "diskvolume.id = vol-id",
        "diskvolumeinfo.total_capacity = 5000",
        "diskvolumeinfo.free_space = 0100",
        "diskvolumeinfo.potential_free_space = -20",
        "diskvolumeinfo.committed_space = 9223372036854775807",
        "diskvolumeinfo.precommitted_space = junk",
        "diskvolumeinfo.disk_media_id = @aaab1",
        "diskvolumeinfo.max_read_mounts = 4",
        "diskvolumeinfo.num_read_mounts = 1",
        "diskvolumeinfo.max_write_mounts = 8",
        "diskvolumeinfo.num_write_mounts = 2x",
        "diskvolumeinfo.system_tag = tag",
        "diskvolumeinfo.system_tag (config_string) = layout",
    };
    // Comparing the whole list pins the order and also rules out extra lines. No state line is
    // expected because the volume has no "OVRA::state" property: a property that is absent is not
    // traced.
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
}

// A property that is absent leaves its field as the caller had it; it is not reset to zero.
// Callers that want defaults must therefore clear the record before extracting.
TEST_F(DiskVolumeRecords, EmptyPropertyListFillsOnlyKeyAndCapacity) {
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    // A non-zero fill makes a stray write of zero visible, which a cleared record would hide.
    std::memset(&record, 0x7f, sizeof record);
    DS::DiskVolume_var volume = makeDiskVolume("v", "i", {}, 12);
    // The snapshot has to be taken after the fill and before the extraction, since it is the
    // reference for the comparison below.
    ovra_diskvolumeinfo_t before = record;
    ASSERT_EQ(0, ovral_extract_diskvolume(volume, &record));
    EXPECT_EQ("v", text_of(record.diskvolume.name));
    EXPECT_EQ("i", text_of(record.diskvolume.id));
    EXPECT_EQ(12, record.total_capacity);
    // everything after the key and the capacity is as it was
    record.total_capacity = before.total_capacity;
    // The comparison starts right behind the key, which relies on the key being the first member
    // of the record. The capacity was put back just before, so any difference left is a write that
    // should not have happened.
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&record) + sizeof(ovra_diskvolume_t),
                             reinterpret_cast<const char*>(&before) + sizeof(ovra_diskvolume_t),
                             sizeof record - sizeof(ovra_diskvolume_t)));
}

TEST_F(DiskVolumeRecords, NilAndInvalidEntriesAndUnknownNames) {
    DS::DiskVolume_var volume = makeDiskVolume("v", "i");
    // The list mixes usable entries with a nil one at index 2 and one without a value at index 3.
    // A usable entry comes last to show that extraction goes on after the bad ones and still
    // returns 0.
    volume->properties(entries({{"ok", "OVRA::maxReaders", "3"},
                                {"ok", "Other", "thing"},
                                {"nil", nullptr, nullptr},
                                {"novalue", "OVRA::maxWriters", nullptr},
                                {"ok", "OVRA::currentReaders", "2"}}));
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    ASSERT_EQ(0, ovral_extract_diskvolume(volume, &record));
    EXPECT_EQ(3, record.max_read_mounts);
    EXPECT_EQ(2, record.num_read_mounts);
    // 0 is the cleared value: an entry that has a name but no value must not reach its field.
    EXPECT_EQ(0, record.max_write_mounts);
    // The index in each warning is the zero-based position in the list, and a nil entry is worded
    // differently from an incomplete one. The unknown name "Other" causes no warning, only a trace
    // with its name and value.
    EXPECT_EQ((std::vector<std::string>{"diskvolume.properties[2] is NULL", "diskvolume.properties[3] is invalid"}),
              messages(OVRA_LOG_WARNING));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=Other, property.value=thing"));
}

TEST_F(DiskVolumeRecords, TruncationOfKeyMediaIdAndTag) {
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    // Each text is longer than its field. Extraction keeps the last byte for the terminator, so
    // the 257-byte name holds 256 characters and the 33-byte media id holds 32. Cutting a text is
    // not an error; the call still returns 0.
    DS::DiskVolume_var volume =
        makeDiskVolume(std::string(300, 'n').c_str(), std::string(5000, 'i').c_str(),
                       {{"OVRA::diskMediaId", std::string(40, 'm')}, {"OVRA::systemTag", std::string(300, 't')}});
    ASSERT_EQ(0, ovral_extract_diskvolume(volume, &record));
    EXPECT_EQ(std::string(256, 'n'), text_of(record.diskvolume.name));
    EXPECT_EQ(std::string(4096, 'i'), text_of(record.diskvolume.id));
    EXPECT_EQ(std::string(32, 'm'), text_of(record.disk_media_id));
    EXPECT_EQ(std::string(256, 't'), text_of(record.system_tag));
}

// A DiskVolumeInfo: name and id only into empty fields, free space as
// capacity - used (the volume's "OVRA::freeSpace" is unknown there).
TEST_F(DiskVolumeRecords, ExtractInfoKeepsKeyAndComputesFreeSpace) {
    DS::DiskVolume_var volume =
        makeDiskVolume("volume-name", "volume-id", {{"OVRA::freeSpace", "1"}, {"OVRA::committedSpace", "30"}});
    ovratest::DiskVolumeInfoFields f;
    // The info's name differs from the volume's so that the checks can tell the sources apart: the
    // name comes from the info, while the id comes from the volume inside it.
    f.name = "info-name";
    f.capacity = 1000;
    f.used = 250;
    DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(volume, f);

    ovra_diskvolumeinfo_t empty = cleared<ovra_diskvolumeinfo_t>();
    ASSERT_EQ(0, ovral_extract_diskvolumeinfo(info, &empty));
    EXPECT_EQ("info-name", text_of(empty.diskvolume.name));
    EXPECT_EQ("volume-id", text_of(empty.diskvolume.id));
    EXPECT_EQ(1000, empty.total_capacity);
    // 1000 - 250 = 750. Had the volume's "OVRA::freeSpace" been applied, the field would hold 1.
    EXPECT_EQ(750, empty.free_space);
    EXPECT_EQ(30, empty.committed_space);
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskvolumeinfo.free_space = 750"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=OVRA::freeSpace, property.value=1"));
    // The computed free space is traced before the volume's properties, and "OVRA::freeSpace"
    // appears only as the generic line for an unknown name.
    const std::vector<std::string> traces = {
        "diskvolume.name = info-name",
        "diskvolume.id = volume-id",
        "diskvolumeinfo.total_capacity = 1000",
        "diskvolumeinfo.free_space = 750",
        "property.name=OVRA::freeSpace, property.value=1",
        "diskvolumeinfo.committed_space = 30",
    };
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));

    // The first extraction logged the very name and id lines that must be absent after the second,
    // so the log has to be emptied in between.
    clear_log();
    ovra_diskvolumeinfo_t filled = cleared<ovra_diskvolumeinfo_t>();
    put(filled.diskvolume.name, "mine");
    put(filled.diskvolume.id, "my-id");
    ASSERT_EQ(0, ovral_extract_diskvolumeinfo(info, &filled));
    EXPECT_EQ("mine", text_of(filled.diskvolume.name));
    EXPECT_EQ("my-id", text_of(filled.diskvolume.id));
    // A key field that is kept is not traced either. rfind with position 0 can match only at the
    // start of the message, so it returns 0 exactly when the message begins with that prefix.
    for (const std::string& m : messages(OVRA_LOG_TRACE)) {
        EXPECT_NE(0u, m.rfind("diskvolume.name = ", 0)) << m;
        EXPECT_NE(0u, m.rfind("diskvolume.id = ", 0)) << m;
    }
}

// capacity - used beyond the 64-bit range gives the nearest limit and a
// warning, not undefined behaviour.
TEST_F(DiskVolumeRecords, FreeSpaceDifferenceIsClamped) {
    // LLONG_MAX - (-1) and LLONG_MIN - 1 each miss the range by one and are clamped with a
    // warning. -1 - LLONG_MAX is exactly LLONG_MIN, so it fits and must not warn. A negative used
    // value is taken as it is: 100 - (-50) = 150.
    const struct {
        long long capacity, used, free_space;
        bool warned;
    } cases[] = {
        {LLONG_MAX, -1, LLONG_MAX, true},
        {LLONG_MIN, 1, LLONG_MIN, true},
        {-1, LLONG_MAX, LLONG_MIN, false},  // exactly the lowest number
        {100, -50, 150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // The warning count below covers everything logged, so each round must start with an empty
        // log.
        clear_log();
        ovratest::DiskVolumeInfoFields f;
        f.capacity = c.capacity;
        f.used = c.used;
        DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(makeDiskVolume("v", "i"), f);
        ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
        ASSERT_EQ(0, ovral_extract_diskvolumeinfo(info, &record));
        EXPECT_EQ(c.free_space, record.free_space);
        EXPECT_EQ(c.warned ? 1u : 0u, messages(OVRA_LOG_WARNING).size());
    }
}

TEST_F(DiskVolumeRecords, NilValueAndNilVolume) {
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_diskvolume(nullptr, &record));
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_diskvolumeinfo(nullptr, &record));

    ovratest::DiskVolumeInfoFields f;
    f.name = "lonely";
    f.capacity = 10;
    f.used = 4;
    DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr, f);
    // The missing volume is noticed only after the info's own fields have been stored. The call
    // fails, yet the record already holds the name and the free space 10 - 4 = 6, while the id,
    // which would come from the volume, stays empty. Callers must not take an error to mean an
    // untouched record.
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_diskvolumeinfo(info, &record));
    EXPECT_EQ("lonely", text_of(record.diskvolume.name));
    EXPECT_EQ("", text_of(record.diskvolume.id));
    EXPECT_EQ(6, record.free_space);
    EXPECT_EQ(1, count(OVRA_LOG_WARNING, "DiskVolumeInfo.volume is NULL"));
}

TEST_F(DiskVolumeRecords, PopulateDiskVolumeResetsTheValue) {
    ovra_diskvolumeinfo_t record = cleared<ovra_diskvolumeinfo_t>();
    // 257 characters fill the name field completely and leave no terminator. The reader must stop
    // at the field width; a plain C string read would run on into the id.
    put(record.diskvolume.name, std::string(257, 'n'));  // unterminated: id follows
    put(record.diskvolume.id, "the-id");
    record.total_capacity = 400;
    // The value starts with a property, size 77 and type 3, so that each reset to empty or 0 can
    // be seen. The record's capacity of 400 must not turn up as the size either.
    DS::DiskVolume_var value = makeDiskVolume("old", "old-id", {{"x", "1"}}, 77, 3);
    ASSERT_EQ(0, ovral_populate_diskvolume(&record, value));
    EXPECT_EQ(std::string(257, 'n'), value->name());
    EXPECT_STREQ("the-id", value->objId());
    EXPECT_EQ(0, value->type());
    EXPECT_EQ(0, value->size());
    EXPECT_EQ(0u, value->properties().length());
    // Only the name is traced; the id is copied without a line of its own.
    EXPECT_EQ((std::vector<std::string>{"diskvolume.name = " + std::string(257, 'n')}), messages(OVRA_LOG_TRACE));
}

// A record that fills every field the info carries.
ovra_diskvolumeinfo_t full_record() {
    // The media id, system tag and object reference stay cleared, so by default no text properties
    // are sent and there is no held value to copy from. Tests that need them set them afterwards.
    // Capacity 1000 and free space 400 make the used space 600.
    ovra_diskvolumeinfo_t r = cleared<ovra_diskvolumeinfo_t>();
    put(r.diskvolume.name, "vol");
    put(r.diskvolume.id, "vol-id");
    r.total_capacity = 1000;
    r.free_space = 400;
    r.potential_free_space = -3;
    r.committed_space = 20;
    // More than 32 bits can hold, so a narrowing on the way to the property text would show.
    r.precommitted_space = 9000000000LL;
    r.rvu_state = 2;
    r.max_read_mounts = 4;
    r.num_read_mounts = 1;
    r.max_write_mounts = 6;
    r.num_write_mounts = 2;
    return r;
}

TEST_F(DiskVolumeRecords, PopulateInfoPropertiesWithoutHeldValue) {
    // The expected list is built in two parts because the optional texts go between them. The 3
    // properties here and the 5 of the tail are sent for every record, which gives the 8 that the
    // held-value tests skip.
    const ovratest::Props always_head = {
        {"OVRA::potentialFreeSpace", "-3"}, {"OVRA::committedSpace", "20"}, {"OVRA::preCommittedSpace", "9000000000"}};
    const ovratest::Props always_tail = {{"OVRA::state", "2"},
                                         {"OVRA::maxReaders", "4"},
                                         {"OVRA::currentReaders", "1"},
                                         {"OVRA::maxWriters", "6"},
                                         {"OVRA::currentWriters", "2"}};
    ovratest::Props with_texts = always_head;
    // One system tag is sent under two names with the same value. Empty texts are left out
    // altogether rather than sent as empty properties.
    with_texts.insert(with_texts.end(),
                      {{"OVRA::diskMediaId", "@m1"}, {"OVRA::systemTag", "tag"}, {"Volume Layout String", "tag"}});
    with_texts.insert(with_texts.end(), always_tail.begin(), always_tail.end());
    ovratest::Props without_texts = always_head;
    without_texts.insert(without_texts.end(), always_tail.begin(), always_tail.end());

    for (bool texts : {false, true}) {
        SCOPED_TRACE(texts);
        clear_log();
        ovra_diskvolumeinfo_t record = full_record();
        if (texts) {
            put(record.disk_media_id, "@m1");
            put(record.system_tag, "tag");
        }
        // The info starts without a volume; the populate routine has to create one and attach it.
        DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
        ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info));
        ASSERT_NE(nullptr, info->volume());
        EXPECT_STREQ("vol", info->name());
        EXPECT_EQ(1000, info->capacity());
        EXPECT_EQ(600, info->used());
        EXPECT_STREQ("vol", info->volume()->name());
        EXPECT_STREQ("vol-id", info->volume()->objId());
        // The capacity travels in the info alone; the size of the new volume stays 0.
        EXPECT_EQ(0, info->volume()->size());
        EXPECT_EQ(texts ? with_texts : without_texts, propsOf(info->volume()->properties()));
        // the info is the new volume's only owner
        EXPECT_EQ(1u, info->volume()->_refcount_value());
        // its one trace line; the volume's own comes from ovral_populate_diskvolume
        std::vector<std::string> own;
        for (const LogLine& l : lines())
            if (l.function == "ovral_populate_diskvolumeinfo") own.push_back(l.message);
        EXPECT_EQ((std::vector<std::string>{"diskvolumeinfo.name = vol"}), own);
    }
}

TEST_F(DiskVolumeRecords, PopulateInfoStateTextAndUsedOverflow) {
    // Unlike extraction, this direction does not look at bits: just 1 and 2 are sent as they are,
    // and every other state tried here becomes "0". So 3 is sent as "0", although the text "3" is
    // extracted as 1.
    const struct {
        int state;
        const char* text;
    } cases[] = {{1, "1"}, {2, "2"}, {0, "0"}, {3, "0"}, {5, "0"}, {-1, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ovra_diskvolumeinfo_t record = full_record();
        record.rvu_state = c.state;
        DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
        ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info));
        CORBA::String_var sent = DS::DiskServiceHelper::getPropertyByName(info->volume()->properties(), "OVRA::state");
        EXPECT_STREQ(c.text, sent.in());
    }

    ovra_diskvolumeinfo_t record = full_record();
    // LLONG_MIN - 1 does not fit, so the used space stops at LLONG_MIN, the same clamping as for
    // free space on extraction. The call still succeeds.
    record.total_capacity = LLONG_MIN;
    record.free_space = 1;
    DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
    ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info));
    EXPECT_EQ(LLONG_MIN, info->used());
}

// The numbers go to the server as plain decimal text, whatever digit
// grouping the host's global locale has.
TEST_F(DiskVolumeRecords, PopulateInfoNumbersIgnoreTheHostsGrouping) {
    // Groups of three digits separated by commas: a stream that follows this locale would write
    // 123456 as "123,456".
    struct Grouping : std::numpunct<char> {
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return ','; }
    };
    ovra_diskvolumeinfo_t record = full_record();
    // The other mount counts have a single digit and could not show any grouping.
    record.max_read_mounts = 123456;
    // A stream takes over the global locale when it is constructed, so the locale must be in place
    // before the call. The new locale object owns the facet and deletes it, so there is no delete
    // here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
    // The status is kept and checked only after the old locale is back. A failing ASSERT returns
    // from the test at once and would leave the grouping locale active for the tests that follow.
    const int status = ovral_populate_diskvolumeinfo(&record, info);
    std::locale::global(previous);
    ASSERT_EQ(0, status);
    const ovratest::Props sent = propsOf(info->volume()->properties());
    EXPECT_EQ((ovratest::Props{{"OVRA::potentialFreeSpace", "-3"},
                               {"OVRA::committedSpace", "20"},
                               {"OVRA::preCommittedSpace", "9000000000"},
                               {"OVRA::state", "2"},
                               {"OVRA::maxReaders", "123456"},
                               {"OVRA::currentReaders", "1"},
                               {"OVRA::maxWriters", "6"},
                               {"OVRA::currentWriters", "2"}}),
              sent);
}

// With a held DiskVolumeInfo, its flags and (when counted) its replication
// specifications follow the record's own properties.
TEST_F(DiskVolumeRecords, PopulateInfoCopiesFromHeldValue) {
    // "Noise" lies between the specifications and is never expected in the output, which shows
    // that entries are picked by name. Target and source specifications are mixed so that the copy
    // order can be checked.
    const ovratest::Props specs = {{"OVRA::ReplicationTargetSpec", "t1"},
                                   {"Noise", "n"},
                                   {"OVRA::ReplicationSourceSpec", "s1"},
                                   {"OVRA::ReplicationTargetSpec", "t2"}};
    // clang-format off
    const struct {
        const char* label;
        // The counter acts as a switch, not as a limit: without one, or with "0", no
        // specifications are copied, while "1" lets all three through.
        ovratest::Props held;
        // What must follow the record's own properties: flags first, then the counter if there is
        // one, then the specifications in their held order, wherever they stood in the held list.
        // Flags are sent even when the held value has none, then as an empty text.
        ovratest::Props appended;
    } cases[] = {
        {"no counter", {{"OVRA::flags", "64"}, specs[0], specs[2]}, {{"OVRA::flags", "64"}}},
        {"no flags", {}, {{"OVRA::flags", ""}}},
        {"counter 0",
         {{"OVRAi::ReplicationSourceAndTargetSpecCount", "0"}, {"OVRA::flags", "1"}, specs[0]},
         {{"OVRA::flags", "1"}, {"OVRAi::ReplicationSourceAndTargetSpecCount", "0"}}},
        {"counter 1, three specs",
         {specs[0], specs[1], {"OVRA::flags", "5"}, specs[2], {"OVRAi::ReplicationSourceAndTargetSpecCount", "1"},
          specs[3]},
         {{"OVRA::flags", "5"},
          {"OVRAi::ReplicationSourceAndTargetSpecCount", "1"},
          {"OVRA::ReplicationTargetSpec", "t1"},
          {"OVRA::ReplicationSourceSpec", "s1"},
          {"OVRA::ReplicationTargetSpec", "t2"}}},
        {"first flags wins", {{"OVRA::flags", "7"}, {"OVRA::flags", "8"}}, {{"OVRA::flags", "7"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DS::DiskVolumeInfo_var held = makeDiskVolumeInfo(makeDiskVolume("held", "held-id", c.held));
        ovra_diskvolumeinfo_t record = full_record();
        // The record stores a plain pointer and takes no reference, so the held variable must stay
        // alive until the populate call is done.
        record.object_ref = held.in();
        const CORBA::ULong held_refs = held->_refcount_value();
        DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
        ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info));
        ovratest::Props sent = propsOf(info->volume()->properties());
        // This has to be an ASSERT: the next check builds an iterator at begin() + 8, which is
        // valid only if the list has at least 8 entries.
        ASSERT_EQ(8u + c.appended.size(), sent.size());
        EXPECT_EQ(c.appended, ovratest::Props(sent.begin() + 8, sent.end()));
        EXPECT_EQ(held.in(), record.object_ref);
        // Together with the unchanged pointer, an equal count shows that populating neither
        // releases the held value nor keeps an extra reference to it.
        EXPECT_EQ(held_refs, held->_refcount_value());
        EXPECT_EQ(c.held, propsOf(held->volume()->properties()));  // the held value is only read
    }
}

// Malformed entries of the held list are skipped; a held info without a
// volume counts as one without properties.
TEST_F(DiskVolumeRecords, PopulateInfoWithDamagedHeldValue) {
    DS::DiskVolume_var held_volume = makeDiskVolume("held", "id");
    // The counter says 2, but only the last specification has both a name and a value. The counter
    // is passed on as it stands and is not adjusted to the one specification that is copied.
    held_volume->properties(entries({{"ok", "OVRAi::ReplicationSourceAndTargetSpecCount", "2"},
                                     {"nil", nullptr, nullptr},
                                     {"novalue", "OVRA::ReplicationTargetSpec", nullptr},
                                     {"noname", nullptr, "x"},
                                     {"ok", "OVRA::ReplicationSourceSpec", "s"}}));
    DS::DiskVolumeInfo_var held = makeDiskVolumeInfo(held_volume);
    ovra_diskvolumeinfo_t record = full_record();
    record.object_ref = held.in();
    DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
    ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info));
    ovratest::Props sent = propsOf(info->volume()->properties());
    EXPECT_EQ((ovratest::Props{{"OVRA::flags", ""},
                               {"OVRAi::ReplicationSourceAndTargetSpecCount", "2"},
                               {"OVRA::ReplicationSourceSpec", "s"}}),
              ovratest::Props(sent.begin() + 8, sent.end()));

    // A held info without a volume is no error here: the call returns 0, logs a warning and sends
    // the empty flags. Extraction, by contrast, fails for an info without a volume.
    DS::DiskVolumeInfo_var no_volume = makeDiskVolumeInfo(nullptr);
    record.object_ref = no_volume.in();
    DS::DiskVolumeInfo_var info2 = makeDiskVolumeInfo(nullptr);
    ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info2));
    sent = propsOf(info2->volume()->properties());
    EXPECT_EQ((ovratest::Props{{"OVRA::flags", ""}}), ovratest::Props(sent.begin() + 8, sent.end()));
    EXPECT_EQ(1, count(OVRA_LOG_WARNING, "DiskVolumeInfo object reference has no volume"));
}

TEST_F(DiskVolumeRecords, PopulateReadsTextsWithinTheirWidth) {
    ovra_diskvolumeinfo_t record = full_record();
    // As with the name, these texts fill their fields of 33 and 257 bytes and leave no room for a
    // terminator.
    put(record.disk_media_id, std::string(33, 'm'));  // unterminated: padding follows
    put(record.system_tag, std::string(257, 't'));    // unterminated
    // Puts non-zero bytes into the padding behind the two texts, at 7025 to 7031 and 7353 to 7359.
    // If the padding were zero it would end an overlong read by chance; this way such a read would
    // bring a P or Q into the result. The offsets follow from the record layout and must change
    // with it.
    std::memset(reinterpret_cast<char*>(&record) + 7025, 'P', 7);
    std::memset(reinterpret_cast<char*>(&record) + 7353, 'Q', 7);
    DS::DiskVolumeInfo_var info = makeDiskVolumeInfo(nullptr);
    ASSERT_EQ(0, ovral_populate_diskvolumeinfo(&record, info));
    const DS::PropertySeq& props = info->volume()->properties();
    CORBA::String_var media = DS::DiskServiceHelper::getPropertyByName(props, "OVRA::diskMediaId");
    CORBA::String_var tag = DS::DiskServiceHelper::getPropertyByName(props, "Volume Layout String");
    // Exact equality checks both directions: no character of the full field is lost, and nothing
    // from behind it is added.
    EXPECT_EQ(std::string(33, 'm'), media.in());
    EXPECT_EQ(std::string(257, 't'), tag.in());
}

}  // namespace
}  // namespace recordtest
