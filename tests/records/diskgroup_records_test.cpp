// Disk group records: ovral_extract_diskgroup, ovral_extract_diskgroupinfo,
// ovral_populate_diskgroup.
#include "records_support.h"

namespace recordtest {
namespace {

using ovratest::makeDiskGroup;
using ovratest::makeDiskGroupInfo;

// Checks the three disk group routines: two that fill an ovra_diskgroupinfo_t from what the server
// returns, and one that turns an ovra_diskgroup_t key into a DiskGroup to send. The plain group
// routine takes its data from the group's members and properties; the info routine traces its own
// members first, then the properties of the group inside it, then the member counts. Several tests
// run the same group through both routines. Some compare the complete list of trace lines, so
// moving a traced step in a routine shows up here. The fixture adds nothing to RecordTest.
class DiskGroupRecords : public RecordTest {};

// The disk group state of "OVRA::state", through both extract routines.
TEST_F(DiskGroupRecords, StateConversion) {
    // The results fit a test of the number's low four bits: 2 gives state 1, 3 gives 2, the rest
    // give 3. So 18 (16 + 2) counts as 2, 19 as 3, and -14, whose two's complement ends in 0010,
    // as 2. Text is read as atoi does it: leading blanks are skipped, reading stops at the first
    // non-digit, and text without a number counts as 0, which gives 3.
    const struct {
        const char* text;
        int state;
    } cases[] = {
        {"2", 1},
        {"3", 2},
        {"18", 1},
        {"19", 2},
        {"0", 3},
        {"1", 3},
        {"4", 3},
        {"", 3},
        {"abc", 3},
        {" 2", 1},
        {"3xyz", 2},
        {"-14", 1},
        // beyond the int range: a defined number (INT_MAX, low bits 15)
        {"99999999999999999999", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
        DS::DiskGroup_var group = makeDiskGroup("dg", "id", {{"OVRA::state", c.text}});
        EXPECT_EQ(0, ovral_extract_diskgroup(group, &record));
        EXPECT_EQ(c.state, record.rvu_state);

        // A second cleared record, so a state left over from the first routine cannot pass for the
        // second one's result.
        ovra_diskgroupinfo_t from_info = cleared<ovra_diskgroupinfo_t>();
        DS::DiskGroupInfo_var info = makeDiskGroupInfo(group);
        EXPECT_EQ(0, ovral_extract_diskgroupinfo(info, &from_info));
        EXPECT_EQ(c.state, from_info.rvu_state);
    }
    // The log runs on through the whole table, and both routines write this line once for the text
    // 19. It shows the property's text and not the resulting state 2.
    EXPECT_EQ(2, count(OVRA_LOG_TRACE, "diskgroupinfo.rvu_state = conv_fn(19)"));
}

// "OVRA::imported" and "Connectivity" code y and n in opposite directions.
TEST_F(DiskGroupRecords, YesNoCodes) {
    // Yes gives availability 2 but connectivity 1, no gives 1 and 2. Upper and lower case count
    // alike, and other text such as true ends as 0. Each row checks both fields, so a property
    // stored in the other's field is caught.
    const struct {
        const char* property;
        const char* text;
        int availability;
        int connectivity;
    } cases[] = {
        {"OVRA::imported", "yes", 2, 0}, {"OVRA::imported", "Y", 2, 0}, {"OVRA::imported", "No", 1, 0},
        {"OVRA::imported", "n", 1, 0},   {"OVRA::imported", "", 0, 0},  {"OVRA::imported", "true", 0, 0},
        {"Connectivity", "Y", 0, 1},     {"Connectivity", "yes", 0, 1}, {"Connectivity", "n", 0, 2},
        {"Connectivity", "NO", 0, 2},    {"Connectivity", "", 0, 0},    {"Connectivity", "1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=" + c.text);
        ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
        DS::DiskGroup_var group = makeDiskGroup("dg", "id", {{c.property, c.text}});
        EXPECT_EQ(0, ovral_extract_diskgroup(group, &record));
        EXPECT_EQ(c.availability, record.availability);
        EXPECT_EQ(c.connectivity, record.connectivity);

        ovra_diskgroupinfo_t from_info = cleared<ovra_diskgroupinfo_t>();
        DS::DiskGroupInfo_var info = makeDiskGroupInfo(group);
        EXPECT_EQ(0, ovral_extract_diskgroupinfo(info, &from_info));
        EXPECT_EQ(c.availability, from_info.availability);
        EXPECT_EQ(c.connectivity, from_info.connectivity);
    }
    // The trace puts a ! before the property's text to mark the inverted coding. This line
    // therefore comes from the row with the text yes, stored as 2, and not from a negative answer.
    EXPECT_EQ(2, count(OVRA_LOG_TRACE, "diskgroupinfo.availability = !yes"));  // once per routine
    EXPECT_EQ(2, count(OVRA_LOG_TRACE, "diskgroupinfo.connectivity = NO"));
}

// Every field a DiskGroup carries, with the trace lines in order.
TEST_F(DiskGroupRecords, ExtractDiskGroupFillsAndTraces) {
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    // Marker values for fields that this routine does not fill; the checks below show that they
    // come through unchanged. The volume count is among them, as only the info routine writes the
    // counts.
    record.diskgroup.reserved = 0x5a5a5a5a;
    record.reserved = 0x3c3c3c3c;
    record.num_diskvolumes = 7;
    record.object_ref = reinterpret_cast<void*>(0x1234);  // never touched, never read
    DS::DiskGroup_var group = makeDiskGroup("dg1", "dg-id",
                                            {{"OVRA::servertype", "Pellumont"},
                                             {"OVRA::master", "master1"},
                                             {"OVRA::mediaServer", "media1"},
                                             {"OVRA::usedSpace", "-9000000000"},
                                             {"OVRA::highWaterMark", "98"},
                                             {"OVRA::lowWaterMark", "80abc"},
                                             {"OVRA::systemTag", "sys"},
                                             {"OVRA::userTag", "user"},
                                             {"OVRA::other", "x"}},
                                            123456789012LL, 4);
    ASSERT_EQ(0, ovral_extract_diskgroup(group, &record));

    EXPECT_EQ("dg1", text_of(record.diskgroup.name));
    EXPECT_EQ("dg-id", text_of(record.diskgroup.id));
    EXPECT_EQ("Pellumont", text_of(record.diskgroup.server_type));
    EXPECT_EQ("master1", text_of(record.diskgroup.master_server));
    EXPECT_EQ("media1", text_of(record.diskgroup.access_media_server));
    EXPECT_EQ(4, record.type);
    EXPECT_EQ(123456789012LL, record.total_capacity);
    // This number and the capacity lie beyond the 32-bit range, and used space can be negative, so
    // both need a signed 64-bit field.
    EXPECT_EQ(-9000000000LL, record.used_space);
    EXPECT_EQ(98, record.high_watermark);
    // The text 80abc is read up to the first non-digit, while the trace below keeps it whole.
    EXPECT_EQ(80, record.low_watermark);
    EXPECT_EQ("sys", text_of(record.system_tag));
    EXPECT_EQ("user", text_of(record.user_tag));
    EXPECT_EQ(0x5a5a5a5a, record.diskgroup.reserved);
    EXPECT_EQ(0x3c3c3c3c, record.reserved);
    EXPECT_EQ(7, record.num_diskvolumes);
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), record.object_ref);

    // Members come first, then the properties in the order of the sequence. The type is stored but
    // not traced, and an unknown name gets the property.name form.
    const std::vector<std::string> expected = {
        "diskgroup.name = dg1",
        "diskgroup.id = dg-id",
        "diskgroupinfo.total_capacity = 123456789012",
        "diskgroup.server_type = Pellumont",
        "diskgroup.master_server = master1",
        "diskgroup.access_media_server = media1",
        "diskgroupinfo.used_space = -9000000000",
        "diskgroupinfo.high_watermark = 98",
        "diskgroupinfo.low_watermark = 80abc",
        "diskgroupinfo.system_tag = sys",
        "diskgroupinfo.user_tag = user",
        "property.name=OVRA::other, property.value=x",
    };
    EXPECT_EQ(expected, messages(OVRA_LOG_TRACE));
    for (const LogLine& l : lines()) {
        EXPECT_EQ("ovral_extract_diskgroup", l.function);
        EXPECT_EQ("ovralib_popext", l.file);
    }
}

// Names are matched whole and case-sensitively; the last duplicate wins.
TEST_F(DiskGroupRecords, PropertyNamesExactAndLastDuplicateWins) {
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    // The two near misses differ from OVRA::servertype by case and by a trailing blank.
    DS::DiskGroup_var group = makeDiskGroup("dg", "id",
                                            {{"OVRA::userTag", "first"},
                                             {"ovra::servertype", "lower"},
                                             {"OVRA::servertype ", "blank"},
                                             {"OVRA::userTag", "second"}});
    ASSERT_EQ(0, ovral_extract_diskgroup(group, &record));
    EXPECT_EQ("second", text_of(record.user_tag));
    EXPECT_EQ("", text_of(record.diskgroup.server_type));
    // Both duplicates are traced, since the walk stores each in turn and the later one overwrites
    // the earlier.
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskgroupinfo.user_tag = first"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskgroupinfo.user_tag = second"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=ovra::servertype, property.value=lower"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=OVRA::servertype , property.value=blank"));
}

// Names shorter than every recognised one, and a recognised name cut at
// either end, are other properties: traced as such, nothing stored.
TEST_F(DiskGroupRecords, ShortAndCutPropertyNamesAreOthers) {
    // Besides the short names and the bare prefix, these are userTag without its last character,
    // without its first, and with one too many. A comparison of only part of the name would accept
    // some of them.
    const char* const names[] = {"", "u", "OVRA::", "OVRA::userTa", "VRA::userTag", "OVRA::userTag2"};
    Props props;
    for (const char* name : names) props.push_back({name, "v"});
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    DS::DiskGroup_var group = makeDiskGroup("dg", "id", props);
    ASSERT_EQ(0, ovral_extract_diskgroup(group, &record));
    EXPECT_EQ("", text_of(record.user_tag));
    for (const char* name : names)
        EXPECT_EQ(1, count(OVRA_LOG_TRACE, std::string("property.name=") + name + ", property.value=v")) << name;
}

// Nil and malformed entries: one warning each, the walk goes on.
TEST_F(DiskGroupRecords, NilAndInvalidPropertyEntries) {
    DS::DiskGroup_var group = makeDiskGroup("dg", "id");
    // Broken entries stand before and between the good ones, so the tag and the watermark show
    // that the walk carries on.
    group->properties(entries({{"nil", nullptr, nullptr},
                               {"ok", "OVRA::userTag", "tag"},
                               {"noname", nullptr, "v"},
                               {"novalue", "OVRA::systemTag", nullptr},
                               {"ok", "OVRA::lowWaterMark", "5"}}));
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    ASSERT_EQ(0, ovral_extract_diskgroup(group, &record));
    EXPECT_EQ("tag", text_of(record.user_tag));
    EXPECT_EQ("", text_of(record.system_tag));
    EXPECT_EQ(5, record.low_watermark);
    // The index is the position in the sequence. A nil entry is warned about here, whereas the
    // configuration item routine passes over it in silence.
    const std::vector<std::string> warnings = {"diskgroup.properties[0] is NULL", "diskgroup.properties[2] is invalid",
                                               "diskgroup.properties[3] is invalid"};
    EXPECT_EQ(warnings, messages(OVRA_LOG_WARNING));

    // The warnings are compared as a whole list, so those of the first routine must go before the
    // second runs.
    clear_log();
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(group);
    ovra_diskgroupinfo_t from_info = cleared<ovra_diskgroupinfo_t>();
    ASSERT_EQ(0, ovral_extract_diskgroupinfo(info, &from_info));
    EXPECT_EQ("tag", text_of(from_info.user_tag));
    // The same entries, but the path in the message starts at the info, which tells the two
    // routines apart in a log.
    const std::vector<std::string> info_warnings = {"diskgroupinfo.diskgroup.properties[0] is NULL",
                                                    "diskgroupinfo.diskgroup.properties[2] is invalid",
                                                    "diskgroupinfo.diskgroup.properties[3] is invalid"};
    EXPECT_EQ(info_warnings, messages(OVRA_LOG_WARNING));
}

// Text longer than a field is cut at width - 1 and terminated; the next
// field is not touched.
TEST_F(DiskGroupRecords, TruncationAtEachWidth) {
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    // Filling with Z instead of zero means that no terminator is there by chance: the lengths
    // below come out right only if the routine wrote one. It also marks the padding checked
    // further down.
    std::memset(&record, 'Z', sizeof record);
    // The lengths lie around the widths: 256 characters fit a tag exactly, 257 and 1025 lose one,
    // the rest lose more.
    DS::DiskGroup_var group = makeDiskGroup(std::string(300, 'n').c_str(), std::string(400, 'i').c_str(),
                                            {{"OVRA::servertype", std::string(70, 's')},
                                             {"OVRA::master", std::string(2000, 'm')},
                                             {"OVRA::mediaServer", std::string(1025, 'a')},
                                             {"OVRA::systemTag", std::string(257, 't')},
                                             {"OVRA::userTag", std::string(256, 'u')}});
    ASSERT_EQ(0, ovral_extract_diskgroup(group, &record));
    const ovra_diskgroup_t& key = record.diskgroup;
    EXPECT_EQ(std::string(256, 'n'), text_of(key.name));
    EXPECT_EQ(std::string(256, 'i'), text_of(key.id));
    EXPECT_EQ(std::string(64, 's'), text_of(key.server_type));
    EXPECT_EQ(std::string(1024, 'm'), text_of(key.master_server));
    EXPECT_EQ(std::string(1024, 'a'), text_of(key.access_media_server));
    EXPECT_EQ(std::string(256, 't'), text_of(record.system_tag));
    EXPECT_EQ(std::string(256, 'u'), text_of(record.user_tag));
    // the padding after access_media_server is the caller's
    EXPECT_EQ('Z', reinterpret_cast<const char*>(&key)[2629]);
    // the trace shows the whole text
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskgroup.master_server = " + std::string(2000, 'm')));
}

// A DiskGroupInfo fills name, id, master and server type only into empty
// fields; the group's "OVRA::servertype", "OVRA::master" and
// "OVRA::usedSpace" are not recognised there.
TEST_F(DiskGroupRecords, ExtractInfoFillsOnlyEmptyKeyFields) {
    // Group and info disagree in name, id, master, server type, capacity and used space, so the
    // values in the record tell where they were taken from.
    DS::DiskGroup_var group = makeDiskGroup("group-name", "group-id",
                                            {{"OVRA::servertype", "FromProperty"},
                                             {"OVRA::master", "prop-master"},
                                             {"OVRA::usedSpace", "1"},
                                             {"OVRA::mediaServer", "media"}},
                                            999, 6);
    ovratest::DiskGroupInfoFields f;
    f.name = "info-name";
    f.id = "info-id";
    f.servertype = "Strandmere";
    f.master_server = "info-master";
    f.capacity = 5000;
    f.used = 1200;
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(group, f);

    ovra_diskgroupinfo_t empty = cleared<ovra_diskgroupinfo_t>();
    ASSERT_EQ(0, ovral_extract_diskgroupinfo(info, &empty));
    EXPECT_EQ("info-name", text_of(empty.diskgroup.name));
    EXPECT_EQ("info-id", text_of(empty.diskgroup.id));
    EXPECT_EQ("Strandmere", text_of(empty.diskgroup.server_type));
    EXPECT_EQ("info-master", text_of(empty.diskgroup.master_server));
    EXPECT_EQ("media", text_of(empty.diskgroup.access_media_server));
    // The type comes from the group, as does the media server. Capacity and used space come from
    // the info, not from the group's size 999 or its property 1.
    EXPECT_EQ(6, empty.type);
    EXPECT_EQ(5000, empty.total_capacity);
    EXPECT_EQ(1200, empty.used_space);
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskgroup.name = info-name"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=OVRA::servertype, property.value=FromProperty"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=OVRA::master, property.value=prop-master"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=OVRA::usedSpace, property.value=1"));
    // The info's own members, then the group's properties, then the counts. Three properties that
    // the plain group routine would store appear here in the form for unknown names.
    const std::vector<std::string> traces = {
        "diskgroup.name = info-name",
        "diskgroup.id = info-id",
        "diskgroup.master_server = info-master",
        "diskgroup.server_type = Strandmere",
        "diskgroupinfo.total_capacity = 5000",
        "diskgroupinfo.used_space = 1200",
        "property.name=OVRA::servertype, property.value=FromProperty",
        "property.name=OVRA::master, property.value=prop-master",
        "property.name=OVRA::usedSpace, property.value=1",
        "diskgroup.access_media_server = media",
        "diskgroupinfo.num_diskvolumes = 0",
        "diskgroupinfo.num_disks = 0",
        "diskgroupinfo.num_stservers = 0",
    };
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));

    clear_log();
    // The same info again, now with the four key fields filled: text already in the record wins
    // over what the server sends.
    ovra_diskgroupinfo_t filled = cleared<ovra_diskgroupinfo_t>();
    put(filled.diskgroup.name, "kept-name");
    put(filled.diskgroup.id, "kept-id");
    put(filled.diskgroup.server_type, "kept-type");
    put(filled.diskgroup.master_server, "kept-master");
    ASSERT_EQ(0, ovral_extract_diskgroupinfo(info, &filled));
    EXPECT_EQ("kept-name", text_of(filled.diskgroup.name));
    EXPECT_EQ("kept-id", text_of(filled.diskgroup.id));
    EXPECT_EQ("kept-type", text_of(filled.diskgroup.server_type));
    EXPECT_EQ("kept-master", text_of(filled.diskgroup.master_server));
    // A kept field is not traced either, so no line may begin with one of these prefixes.
    for (const char* prefix :
         {"diskgroup.name = ", "diskgroup.id = ", "diskgroup.server_type = ", "diskgroup.master_server = "})
        for (const std::string& m : messages(OVRA_LOG_TRACE)) EXPECT_NE(0u, m.rfind(prefix, 0)) << m;
}

// used_space always comes from the info; a DiskGroup without
// "OVRA::usedSpace" leaves it alone. Member counts include nil elements.
TEST_F(DiskGroupRecords, UsedSpaceSourcesAndCounts) {
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    // 77 survives the first call, as the group has no such property, and is replaced in the
    // second: a 0 from the info counts as a value.
    record.used_space = 77;
    DS::DiskGroup_var group = makeDiskGroup("dg", "id");
    ASSERT_EQ(0, ovral_extract_diskgroup(group, &record));
    EXPECT_EQ(77, record.used_space);

    ovratest::DiskGroupInfoFields f;
    f.used = 0;
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(group, f);
    // Setting a length creates nil elements; the counts go by the length and do not look at the
    // elements.
    info->volumes().length(3);
    info->disks().length(2);
    info->hosts().length(1);
    // -1 is not a possible count, so a field left unwritten would show.
    record.num_diskvolumes = record.num_disks = record.num_stservers = -1;
    ASSERT_EQ(0, ovral_extract_diskgroupinfo(info, &record));
    EXPECT_EQ(0, record.used_space);
    EXPECT_EQ(3, record.num_diskvolumes);
    EXPECT_EQ(2, record.num_disks);
    EXPECT_EQ(1, record.num_stservers);
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "diskgroupinfo.num_diskvolumes = 3"));

    // Empty sequences must write 0 over the 3, 2 and 1 that the record still holds.
    DS::DiskGroupInfo_var bare = makeDiskGroupInfo(group);
    ASSERT_EQ(0, ovral_extract_diskgroupinfo(bare, &record));
    EXPECT_EQ(0, record.num_diskvolumes);
    EXPECT_EQ(0, record.num_disks);
    EXPECT_EQ(0, record.num_stservers);
}

// Nil values from the server: a status and a warning, never a crash; what
// does not need the group is still written.
TEST_F(DiskGroupRecords, NilValueAndNilGroup) {
    // The record is shared by the calls below. The two refused ones leave its name empty, which is
    // why orphan can be filled in later.
    ovra_diskgroupinfo_t record = cleared<ovra_diskgroupinfo_t>();
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_diskgroup(nullptr, &record));
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_diskgroupinfo(nullptr, &record));
    EXPECT_EQ(1, count(OVRA_LOG_WARNING, "DiskGroup is NULL"));
    EXPECT_EQ(1, count(OVRA_LOG_WARNING, "DiskGroupInfo is NULL"));

    ovratest::DiskGroupInfoFields f;
    f.name = "orphan";
    f.capacity = 10;
    // The group is missing but the info has data of its own: name, capacity and the host count are
    // stored although the call fails. The type would come from the group, so 42 stays.
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(nullptr, f);
    info->hosts().length(2);
    record.type = 42;
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_diskgroupinfo(info, &record));
    EXPECT_EQ("orphan", text_of(record.diskgroup.name));
    EXPECT_EQ(10, record.total_capacity);
    EXPECT_EQ(2, record.num_stservers);
    EXPECT_EQ(42, record.type);
    EXPECT_EQ(1, count(OVRA_LOG_WARNING, "DiskGroupInfo.group is NULL"));

    // The status tells the two sides apart: a missing value from the server is OVRA_E_NULL_RESULT
    // with a warning, a missing record from the caller is OVRA_E_INVALID_ARGUMENT with an error
    // line.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_extract_diskgroup(makeDiskGroup("dg", "id"), nullptr));
    EXPECT_EQ(1, count(OVRA_LOG_ERROR, "Input argument 'diskgroupinfo' is NULL"));
}

// The value sent for a key record: name, objId, type 0, size 0 and exactly
// two or three properties in order.
TEST_F(DiskGroupRecords, PopulateSendsTwoOrThreeProperties) {
    // The master property is sent even when empty, the media server only when it has text, which
    // makes the number two or three.
    const struct {
        const char* media;
        ovratest::Props expected;
    } cases[] = {
        {"", {{"OVRA::master", ""}, {"OVRA::servertype", "Ostraquin"}}},
        {"media7", {{"OVRA::master", ""}, {"OVRA::servertype", "Ostraquin"}, {"OVRA::mediaServer", "media7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        clear_log();
        ovra_diskgroup_t key = cleared<ovra_diskgroup_t>();
        put(key.name, "dg");
        put(key.id, "dg-id");
        put(key.server_type, "Ostraquin");
        put(key.access_media_server, c.media);
        // a value that already carries state: all of it is replaced
        DS::DiskGroup_var value =
            makeDiskGroup("old", "old-id", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, 55, 9);
        ASSERT_EQ(0, ovral_populate_diskgroup(&key, value));
        EXPECT_STREQ("dg", value->name());
        EXPECT_STREQ("dg-id", value->objId());
        // The old type 9 and size 55 must give way to 0.
        EXPECT_EQ(0, value->type());
        EXPECT_EQ(0, value->size());
        EXPECT_EQ(c.expected, ovratest::propsOf(value->properties()));
        // The media server is traced even when it is empty and therefore not sent, while the id is
        // set without a trace line.
        const std::vector<std::string> traces = {"diskgroup.name = dg",
                                                 "diskgroup.master_server = ", "diskgroup.server_type = Ostraquin",
                                                 std::string("diskgroup.access_media_server = ") + c.media};
        EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
    }
}

// Fields are read up to their terminator and never beyond their width: a
// field filled to the brim is taken whole, an unterminated one stops at its
// end instead of running into the next field.
TEST_F(DiskGroupRecords, PopulateReadsFieldsWithinTheirWidth) {
    // With 256 characters the name still has its terminator; the other fields are full to the last
    // byte, so a copy that relied on finding a zero would run on. Hence 257, 65 and 1025
    // characters arrive, one more than extraction stores in fields of these widths.
    ovra_diskgroup_t key = cleared<ovra_diskgroup_t>();
    put(key.name, std::string(256, 'n'));
    put(key.id, std::string(257, 'i'));              // unterminated
    put(key.server_type, std::string(65, 's'));      // unterminated
    put(key.master_server, std::string(1025, 'm'));  // unterminated
    put(key.access_media_server, std::string(1025, 'a'));
    key.reserved = 0x41414141;  // "AAAA" right after the last field
    DS::DiskGroup_var value = makeDiskGroup("", "");
    ASSERT_EQ(0, ovral_populate_diskgroup(&key, value));
    EXPECT_EQ(std::string(256, 'n'), value->name());
    EXPECT_EQ(std::string(257, 'i'), value->objId());
    EXPECT_EQ((ovratest::Props{{"OVRA::master", std::string(1025, 'm')},
                               {"OVRA::servertype", std::string(65, 's')},
                               {"OVRA::mediaServer", std::string(1025, 'a')}}),
              ovratest::propsOf(value->properties()));
}

// Null arguments are refused before the value is changed, so keep survives. Here a null value is
// the caller's mistake and answers OVRA_E_INVALID_ARGUMENT, not OVRA_E_NULL_RESULT as in the
// extract routines. The two refusals together write two error lines.
TEST_F(DiskGroupRecords, PopulateRefusesNullArguments) {
    ovra_diskgroup_t key = cleared<ovra_diskgroup_t>();
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_populate_diskgroup(&key, nullptr));
    DS::DiskGroup_var value = makeDiskGroup("keep", "");
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_populate_diskgroup(nullptr, value));
    EXPECT_STREQ("keep", value->name());
    EXPECT_EQ(2u, messages(OVRA_LOG_ERROR).size());
}

}  // namespace
}  // namespace recordtest
