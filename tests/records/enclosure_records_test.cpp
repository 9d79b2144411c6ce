// Enclosure and disk records: ovral_extract_enclosure,
// ovral_extract_enclosureinfo, ovral_extract_disk.
#include "records_support.h"

namespace recordtest {
namespace {

using ovratest::makeDisk;
using ovratest::makeEnclosure;
using ovratest::makeEnclosureInfo;

// Feeds values built in memory to the three extract routines and checks the return code, the C
// record and the captured log lines. A test clears a record, builds the value, calls the routine
// and compares the fields with text_of, which also copes with a field that has no terminator. The
// log is shared by all calls of a test, so counts and trace lists cover the whole test unless
// clear_log runs in between. Expected trace lists are compared as whole vectors, so the order of
// the lines matters as much as their text.
class EnclosureRecords : public RecordTest {};

// The server type is fixed to "FromMember" so that a test which also passes an "OVRA::servertype"
// property can tell which source reached the record. The info gets no enclosure, only its own
// members.
DS::EnclosureInfo_var info_with(const ovratest::Props& props, CORBA::LongLong capacity = 0) {
    ovratest::EnclosureInfoFields f;
    f.name = "enc";
    f.id = "enc-id";
    f.servertype = "FromMember";
    f.capacity = capacity;
    f.properties = props;
    return makeEnclosureInfo(nullptr, f);
}

// "Availability" and "Connectivity" of an enclosure: y is 1, n is 2.
TEST_F(EnclosureRecords, YesNoCodes) {
    // Each row names one property and both expected codes, so it also shows that the other code
    // stays 0. Case does not matter and whole words work: "Yes" gives 1 and "no" gives 2, while ""
    // and "x" give 0.
    const struct {
        const char* property;
        const char* text;
        int availability;
        int connectivity;
    } cases[] = {
        {"Availability", "y", 1, 0},  {"Availability", "Yes", 1, 0}, {"Availability", "N", 2, 0},
        {"Availability", "no", 2, 0}, {"Availability", "", 0, 0},    {"Availability", "x", 0, 0},
        {"Connectivity", "Y", 0, 1},  {"Connectivity", "n", 0, 2},   {"Connectivity", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=" + c.text);
        // A new record for each row, or a code left by the row before could pass for this one.
        ovra_enclosureinfo_t record = cleared<ovra_enclosureinfo_t>();
        ASSERT_EQ(0, ovral_extract_enclosureinfo(info_with({{c.property, c.text}}), &record));
        EXPECT_EQ(c.availability, record.availability);
        EXPECT_EQ(c.connectivity, record.connectivity);
    }
    // The log runs on over all nine rows. The count is still 1 because count() compares the whole
    // message: the trace carries the text as given, so "y" and "Yes" make different lines.
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "enclosureinfo.availability = Yes"));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "enclosureinfo.connectivity = n"));
}

TEST_F(EnclosureRecords, InfoFieldsCountsAndTraces) {
    ovra_enclosureinfo_t record = cleared<ovra_enclosureinfo_t>();
    // A marker that is only compared, never followed. It shows below that the routine leaves
    // object_ref to its caller.
    record.object_ref = reinterpret_cast<void*>(0x77);
    // Property names match by exact case: "Enclosure Type" fills en_type, while "enclosure type"
    // is only traced as a plain property. The server type property is traced the same way and does
    // not replace the member.
    DS::EnclosureInfo_var info = info_with({{"OVRA::servertype", "FromProperty"},
                                            {"Enclosure Type", "jbod"},
                                            {"enclosure type", "lower"},
                                            {"Enclosure Serial Number", std::string(300, 's')},
                                            {"Enclosure Array Type", "raid"}},
                                           -5);
    info->disks().length(3);  // nil elements count too
    // _retn hands the count over to the slot. Slots 0 and 2 stay nil, so the expected 3 is the
    // length of the sequence and not the number of disks in it.
    info->disks()[1] = makeDisk("d1")._retn();
    info->hosts().length(2);
    ASSERT_EQ(0, ovral_extract_enclosureinfo(info, &record));
    EXPECT_EQ("enc", text_of(record.enclosure.name));
    EXPECT_EQ("enc-id", text_of(record.enclosure.id));
    EXPECT_EQ("FromMember", text_of(record.enclosure.server_type));
    EXPECT_EQ("jbod", text_of(record.en_type));
    // The 300 characters are cut to 256 in the record, but the trace further down still shows all
    // 300.
    EXPECT_EQ(std::string(256, 's'), text_of(record.serial_number));
    EXPECT_EQ("raid", text_of(record.array_type));
    // A negative capacity is passed through without a check or a clamp.
    EXPECT_EQ(-5, record.storage_capacity);
    EXPECT_EQ(3, record.num_disks);
    EXPECT_EQ(2, record.num_stservers);
    EXPECT_EQ(reinterpret_cast<void*>(0x77), record.object_ref);
    // Member fields come first, then the properties in sequence order, then the two counts.
    const std::vector<std::string> traces = {
        "enclosure.name = enc",
        "enclosure.id = enc-id",
        "enclosure.server_type = FromMember",
        "enclosureinfo.storage_capacity = -5",
        "property.name=OVRA::servertype, property.value=FromProperty",
        "enclosureinfo.en_type = jbod",
        "property.name=enclosure type, property.value=lower",
        "enclosureinfo.serial_number = " + std::string(300, 's'),
        "enclosureinfo.array_type = raid",
        "enclosureinfo.num_disks = 3",
        "enclosureinfo.num_stservers = 2",
    };
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
}

// The info's own members fill the enclosure part; its enclosure is not read.
TEST_F(EnclosureRecords, InfoIgnoresItsEnclosureMember) {
    ovratest::EnclosureInfoFields f;
    f.name = "info-name";
    f.id = "info-id";
    f.servertype = "InfoType";
    // The inner enclosure differs in name, id and server type, so reading any of the three from it
    // would fail a check below.
    DS::EnclosureInfo_var info =
        makeEnclosureInfo(makeEnclosure("member-name", "member-id", {{"OVRA::servertype", "MemberType"}}), f);
    ovra_enclosureinfo_t record = cleared<ovra_enclosureinfo_t>();
    ASSERT_EQ(0, ovral_extract_enclosureinfo(info, &record));
    EXPECT_EQ("info-name", text_of(record.enclosure.name));
    EXPECT_EQ("info-id", text_of(record.enclosure.id));
    EXPECT_EQ("InfoType", text_of(record.enclosure.server_type));
}

TEST_F(EnclosureRecords, EnclosureServerTypeFromProperty) {
    ovra_enclosure_t record = cleared<ovra_enclosure_t>();
    ASSERT_EQ(0, ovral_extract_enclosure(makeEnclosure("e", "i"), &record));
    // Without the property the field stays as the caller cleared it, and the call still succeeds.
    EXPECT_EQ("", text_of(record.server_type));
    // Drops the lines of the first call, since the full list below holds only those of the second.
    clear_log();
    // Here the server type does come from the property, unlike in the info routine. Its 70
    // characters end up as 64 in the record and stay whole in the trace.
    DS::Enclosure_var typed = makeEnclosure("e", "i", {{"OVRA::servertype", std::string(70, 't')}, {"x", "y"}});
    ASSERT_EQ(0, ovral_extract_enclosure(typed, &record));
    EXPECT_EQ(std::string(64, 't'), text_of(record.server_type));
    EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=x, property.value=y"));
    const std::vector<std::string> traces = {
        "enclosure.name = e",
        "enclosure.id = i",
        "enclosure.server_type = " + std::string(70, 't'),
        "property.name=x, property.value=y",
    };
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
}

TEST_F(EnclosureRecords, MalformedEntriesOfEachRoutine) {
    // entries() turns the first into an empty slot and the second into a property with value "v"
    // whose name is NULL.
    const std::vector<Entry> bad = {{"nil", nullptr, nullptr}, {"noname", nullptr, "v"}};
    ovra_enclosure_t enclosure = cleared<ovra_enclosure_t>();
    DS::Enclosure_var e = makeEnclosure("e");
    e->properties(entries(bad));
    // A malformed entry costs a warning, not the call: the status stays 0.
    ASSERT_EQ(0, ovral_extract_enclosure(e, &enclosure));

    ovra_enclosureinfo_t info_record = cleared<ovra_enclosureinfo_t>();
    DS::EnclosureInfo_var info = info_with({});
    info->properties(entries(bad));
    ASSERT_EQ(0, ovral_extract_enclosureinfo(info, &info_record));

    ovra_disk_t disk = cleared<ovra_disk_t>();
    DS::Disk_var d = makeDisk("d");
    d->properties(entries(bad));
    ASSERT_EQ(0, ovral_extract_disk(d, &disk));

    // The index is the place in the sequence, and the prefix tells which routine spoke. The log is
    // not cleared between the calls, so their order shows too.
    EXPECT_EQ((std::vector<std::string>{"enclosure.properties[0] is NULL", "enclosure.properties[1] is invalid",
                                        "enclosureinfo.properties[0] is NULL", "enclosureinfo.properties[1] is invalid",
                                        "disk.properties[0] is NULL", "disk.properties[1] is invalid"}),
              messages(OVRA_LOG_WARNING));
}

TEST_F(EnclosureRecords, DiskAvailabilityAndUntouchedRanges) {
    for (bool used : {false, true}) {
        SCOPED_TRACE(used);
        // Both rounds share one log, and the exact counts below hold for a single round only.
        clear_log();
        ovra_disk_t record = cleared<ovra_disk_t>();
        // Text put there beforehand shows that the routine does not write this field.
        put(record.volume_config, "caller's");
        DS::Disk_var disk = makeDisk(std::string(260, 'd').c_str(), "disk-id", used, {{"p", "q"}});
        ASSERT_EQ(0, ovral_extract_disk(disk, &record));
        // A used disk gets 2 and an unused one 1, so 0 remains the mark of a record that was not
        // filled.
        EXPECT_EQ(used ? 2 : 1, record.availability);
        EXPECT_EQ(std::string(256, 'd'), text_of(record.name));
        EXPECT_EQ("disk-id", text_of(record.id));
        EXPECT_EQ("caller's", text_of(record.volume_config));
        for (char c : record.reserved1) ASSERT_EQ(0, c);
        EXPECT_EQ(0, record.reserved2);
        // The trace prints the used flag behind a "!" and not the code: a used disk logs "!1"
        // while its record holds 2.
        EXPECT_EQ(1, count(OVRA_LOG_TRACE, std::string("diskinfo.availability = !") + (used ? "1" : "0")));
        EXPECT_EQ(1, count(OVRA_LOG_TRACE, "property.name=p, property.value=q"));
        const std::vector<std::string> traces = {
            "disk.name = " + std::string(260, 'd'),
            "disk.id = disk-id",
            std::string("diskinfo.availability = !") + (used ? "1" : "0"),
            "property.name=p, property.value=q",
        };
        EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
    }
}

TEST_F(EnclosureRecords, NilValues) {
    ovra_enclosure_t enclosure = cleared<ovra_enclosure_t>();
    ovra_enclosureinfo_t info = cleared<ovra_enclosureinfo_t>();
    ovra_disk_t disk = cleared<ovra_disk_t>();
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_enclosure(nullptr, &enclosure));
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_enclosureinfo(nullptr, &info));
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_disk(nullptr, &disk));
    // With a good value but no record the status is a different one, so callers can tell a missing
    // result from a bad argument.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_extract_disk(makeDisk("d"), nullptr));
    // Four calls fail, yet the whole test leaves three warnings.
    EXPECT_EQ(3u, messages(OVRA_LOG_WARNING).size());
}

}  // namespace
}  // namespace recordtest
