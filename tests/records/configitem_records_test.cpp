// Configuration item records: ovral_extract_storageserverconfig and
// ovral_populate_storageserverconfig.
#include "records_support.h"

namespace recordtest {
namespace {

using ovratest::makeConfigItem;

// Checks the conversion between a server's configuration item and the flat ovra_configitem_t
// record, in both directions. Extract copies name, value, data type and the properties for
// description and fixed mark into a record; populate sends back name, value and type but no
// properties. The tests preset the target with values the routine must overwrite or keep, call it,
// then compare the members and the log. The fixture adds nothing to RecordTest.
class ConfigItemRecords : public RecordTest {};

// A fresh item as the callers create it, every member given a value.
DS::StorageServerConfigItem_var fresh_item(CORBA::Long cdtype) { return makeConfigItem("", "", cdtype); }

// The two numberings of the data types, both ways.
TEST_F(ConfigItemRecords, DataTypeMappingBothWays) {
    // The numberings run in different orders, so no fixed offset links them: cdtype 2 becomes
    // data_type 1, but cdtype 3 becomes 4.
    const struct {
        CORBA::Long cdtype;
        int data_type;
    } known[] = {{2, 1}, {1, 2}, {0, 3}, {3, 4}};
    for (const auto& c : known) {
        SCOPED_TRACE(c.cdtype);
        ovra_configitem_t record = cleared<ovra_configitem_t>();
        ASSERT_EQ(0, ovral_extract_storageserverconfig(makeConfigItem("n", "v", c.cdtype), &record));
        EXPECT_EQ(c.data_type, record.data_type);
        // The record just extracted is fed back. The item starts at -99, outside the table, so a
        // populate that left cdtype alone would fail.
        DS::StorageServerConfigItem_var item = fresh_item(-99);
        ASSERT_EQ(0, ovral_populate_storageserverconfig(&record, item));
        EXPECT_EQ(c.cdtype, item->cdtype());
    }
    for (CORBA::Long unknown : {4, 7, -1}) {
        SCOPED_TRACE(unknown);
        ovra_configitem_t record = cleared<ovra_configitem_t>();
        // The 9 shows that an unknown cdtype is stored as 0 and not merely left alone; the call
        // still answers 0.
        record.data_type = 9;
        ASSERT_EQ(0, ovral_extract_storageserverconfig(makeConfigItem("n", "v", unknown), &record));
        EXPECT_EQ(0, record.data_type);
    }
}

// A record of an unknown data type is refused with one error line; the item
// still carries the name and value and no unset member but its cdtype.
TEST_F(ConfigItemRecords, PopulateRefusesUnknownDataType) {
    // Values just below and just above the valid range 1 to 4, and a negative. 0 is also what
    // extraction stores for an unknown cdtype, so such a record cannot be sent back.
    for (int data_type : {0, 5, -1}) {
        SCOPED_TRACE(data_type);
        clear_log();
        ovra_configitem_t record = cleared<ovra_configitem_t>();
        put(record.name, "Item");
        put(record.value, "Val");
        record.data_type = data_type;
        // The members start out filled, so the checks below tell cleared from untouched: property,
        // objId and type are reset, while 42 stays.
        DS::StorageServerConfigItem_var item = makeConfigItem("x", "y", 42, {{"p", "q"}});
        item->objId("old");
        item->type(3);
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_populate_storageserverconfig(&record, item));
        EXPECT_STREQ("Item", item->name());
        EXPECT_STREQ("Val", item->value());
        EXPECT_EQ(42, item->cdtype());
        EXPECT_STREQ("", item->objId());
        EXPECT_EQ(0, item->type());
        EXPECT_EQ(0u, item->properties().length());
        EXPECT_EQ((std::vector<std::string>{"Failed to populate StorageServerConfigItem (error=invalid data type)"}),
                  messages(OVRA_LOG_ERROR));
    }
}

// Description and fixed mark are read from the server but not sent: both are set in the record
// here, yet the item ends without properties, and even the mark it held before is gone.
TEST_F(ConfigItemRecords, PopulatedItemSendsNoDescriptionOrFixedMark) {
    ovra_configitem_t record = cleared<ovra_configitem_t>();
    put(record.name, std::string(65, 'n'));     // unterminated: value follows
    put(record.value, std::string(1025, 'v'));  // unterminated: padding follows
    record.data_type = 1;
    put(record.description, "desc");
    record.fixed = 1;
    DS::StorageServerConfigItem_var item = makeConfigItem("x", "y", 0, {{"OVRA::ConfigFixed", "y"}});
    ASSERT_EQ(0, ovral_populate_storageserverconfig(&record, item));
    EXPECT_EQ(std::string(65, 'n'), item->name());
    EXPECT_EQ(std::string(1025, 'v'), item->value());
    EXPECT_STREQ("", item->objId());
    EXPECT_EQ(0, item->type());
    EXPECT_EQ(0u, item->properties().length());
    EXPECT_TRUE(lines().empty());
}

TEST_F(ConfigItemRecords, FixedMarkIsExactlyLowerCaseY) {
    const struct {
        const char* text;
        int fixed;
    } cases[] = {{"y", 1}, {"Y", 0}, {"yes", 0}, {"", 0}, {"n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ovra_configitem_t record = cleared<ovra_configitem_t>();
        // 7 is neither outcome, so a 0 below must have been written by the routine.
        record.fixed = 7;
        ASSERT_EQ(0, ovral_extract_storageserverconfig(makeConfigItem("n", "v", 0, {{"OVRA::ConfigFixed", c.text}}),
                                                       &record));
        EXPECT_EQ(c.fixed, record.fixed);
    }
    // Without the property the field is not written at all, so a record that is used again carries
    // its earlier mark over.
    ovra_configitem_t record = cleared<ovra_configitem_t>();
    record.fixed = 7;
    ASSERT_EQ(0, ovral_extract_storageserverconfig(makeConfigItem("n", "v", 0), &record));
    EXPECT_EQ(7, record.fixed);
}

// Widths include the terminator: 65 bytes of name keep 64 characters, 1025 bytes of value or
// description keep 1024. The second description replaces the first, hence e and not d. Cutting is
// not logged.
TEST_F(ConfigItemRecords, ExtractCutsTextsAndWritesNoTrace) {
    ovra_configitem_t record = cleared<ovra_configitem_t>();
    ASSERT_EQ(0, ovral_extract_storageserverconfig(
                     makeConfigItem(std::string(100, 'n').c_str(), std::string(2000, 'v').c_str(), 1,
                                    {{"OVRA::ConfigDescription", std::string(1500, 'd')},
                                     {"OVRA::ConfigDescription", std::string(1500, 'e')}}),
                     &record));
    EXPECT_EQ(std::string(64, 'n'), text_of(record.name));
    EXPECT_EQ(std::string(1024, 'v'), text_of(record.value));
    EXPECT_EQ(std::string(1024, 'e'), text_of(record.description));
    EXPECT_TRUE(lines().empty());
}

// Nil entries are skipped silently, entries without name or value warned.
TEST_F(ConfigItemRecords, MalformedEntries) {
    DS::StorageServerConfigItem_var item = makeConfigItem("n", "v", 0);
    item->properties(entries({{"nil", nullptr, nullptr},
                              {"novalue", "OVRA::ConfigDescription", nullptr},
                              {"ok", "OVRA::ConfigDescription", "good"}}));
    ovra_configitem_t record = cleared<ovra_configitem_t>();
    ASSERT_EQ(0, ovral_extract_storageserverconfig(item, &record));
    EXPECT_EQ("good", text_of(record.description));
    // The nil entry still counts towards the index, so the warning names [1].
    EXPECT_EQ((std::vector<std::string>{"configitem.properties[1] is invalid"}), messages(OVRA_LOG_WARNING));
    EXPECT_EQ(1u, lines().size());
}

// An item without a name or a value answers 5; only what came before it is
// written.
TEST_F(ConfigItemRecords, ItemWithoutNameOrValue) {
    ovra_configitem_t record = cleared<ovra_configitem_t>();
    // 2 differs from the 3 that cdtype 0 would give, so it shows that the routine stopped before
    // the type. The mark y is not read either, which leaves fixed at 0.
    record.data_type = 2;
    put(record.description, "kept");
    DS::StorageServerConfigItem_var no_value = makeConfigItem("named", "v", 0, {{"OVRA::ConfigFixed", "y"}});
    no_value->value(static_cast<const char*>(nullptr));
    EXPECT_EQ(5, ovral_extract_storageserverconfig(no_value, &record));
    EXPECT_EQ("named", text_of(record.name));
    EXPECT_EQ(2, record.data_type);
    EXPECT_EQ("kept", text_of(record.description));
    EXPECT_EQ(0, record.fixed);

    ovra_configitem_t untouched = cleared<ovra_configitem_t>();
    // The name is checked first, so the value v is not stored either, though it is present.
    DS::StorageServerConfigItem_var no_name = makeConfigItem("n", "v", 0);
    no_name->name(static_cast<const char*>(nullptr));
    EXPECT_EQ(5, ovral_extract_storageserverconfig(no_name, &untouched));
    EXPECT_EQ("", text_of(untouched.name));
    EXPECT_EQ("", text_of(untouched.value));
}

}  // namespace
}  // namespace recordtest
