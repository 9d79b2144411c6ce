// The argument checks of every function: the first bad argument in the
// fixed order is refused with 2050200 and its one message, before any
// connection is made.
#include "storageserver_fixture.h"

#include <cstdint>
#include <functional>

namespace sstest {
namespace {

// One refused call with the message it must log. The call is kept as a closure, so building the
// table runs nothing; it runs in the loop below, after the log and the journal were cleared for
// it.
struct ArgCase {
    const char* label;
    // Captures the test's locals by reference, so a case must not outlive the test body.
    // Expressions such as encinfo.get() are evaluated when the closure runs, not when the table is
    // built.
    std::function<int()> call;
    // Compared whole, so it holds the argument's name in quotes and, for a negative count, the
    // value passed, as in 'num_stservers' is negative (-2).
    std::string message;
};

class ArgumentCheckTest : public StorageServerTest {};

// Many rows pass more than one bad argument, and the expected message tells which check comes
// first. The import row with num_stservers -1 and num_share_stservers -1 must name num_stservers;
// the one with num_share_stservers -7 and a null diskgroupinfo must name num_share_stservers.
// Swapping two such checks fails here even though both are still made.
TEST_F(ArgumentCheckTest, FirstBadArgumentIsRefusedBeforeConnecting) {
    ovra_storageserver_t ss = stserverRecord("ss1");
    // Lets a row get past the null check on 'stservers'. The count passed beside it is what
    // varies: -1 and -2 are refused, while 0 and 1 pass.
    ovra_storageserver_t sss[1] = {ss};
    // The output arrays stay uninitialised: a row needs only a pointer that is not null, and the
    // call is expected to stop before using it.
    ovra_enclosure_t enc[1];
    auto encinfo = enclosureRecord();
    ovra_enclosureinfo_t encinfos[1];
    ovra_disk_t disks[1];
    ovra_storageserver_t members[1];
    auto info = infoRecord();
    ovra_storageserverinfo_t infos[1];
    ovra_diskgroupinfo_t dg;
    // Zeroed, because the update rows pass this array as input, while the arrays above are for
    // results only.
    ovra_configitem_t items[1] = {};
    char names[1][OVRA_ARRAYTYPE_NAME_LEN];
    // The rows share avail and its value is not checked here; its address serves to pass the null
    // check, so that another argument is the one refused.
    int avail = 0, state = 0;
    uint64_t flags = 0;
    // Serves as a null diskgroup_name. The import row that uses it expects the message for
    // master_server, the next argument, so a null group name is not refused by these checks.
    const char* none = nullptr;

    // A count is refused only below zero: the enclosureinfo row with both counts 0 gets as far as
    // the null num_avail_enclosures. Some arguments are let through: the configitems row with
    // capacity -1 ends at num_avail_configitems, and the arraytypes row with null at_names ends at
    // num_avail_names. A new check on one of these would change the expected message.
    const std::vector<ArgCase> cases = {
        {"enclosure list: stservers", [&] { return ovra_get_enclosure_list(nullptr, 1, enc, 1, &avail); },
         "Input argument 'stservers' is NULL"},
        {"enclosure list: two bad, first wins",
         [&] { return ovra_get_enclosure_list(nullptr, -1, nullptr, 1, nullptr); },
         "Input argument 'stservers' is NULL"},
        {"enclosure list: num_stservers", [&] { return ovra_get_enclosure_list(sss, -1, enc, 1, &avail); },
         "Input argument 'num_stservers' is negative (-1)"},
        {"enclosure list: enclosures", [&] { return ovra_get_enclosure_list(sss, 1, nullptr, -3, &avail); },
         "Input argument 'enclosures' is NULL"},
        {"enclosure list: num_alloc", [&] { return ovra_get_enclosure_list(sss, 1, enc, -3, nullptr); },
         "Input argument 'num_alloc_enclosures' is negative (-3)"},
        {"enclosure list: num_avail", [&] { return ovra_get_enclosure_list(sss, 1, enc, 1, nullptr); },
         "Input argument 'num_avail_enclosures' is NULL"},
        {"enclosureinfo list: num_stservers", [&] { return ovra_get_enclosureinfo_list(sss, -2, nullptr, 1, &avail); },
         "Input argument 'num_stservers' is negative (-2)"},
        {"enclosureinfo list: num_avail", [&] { return ovra_get_enclosureinfo_list(sss, 0, encinfos, 0, nullptr); },
         "Input argument 'num_avail_enclosures' is NULL"},
        {"enclosure disks: enclosureinfo", [&] { return ovra_get_enclosure_disks(nullptr, nullptr, 1, &avail); },
         "Input argument 'enclosureinfo' is NULL"},
        {"enclosure disks: disks", [&] { return ovra_get_enclosure_disks(encinfo.get(), nullptr, -1, &avail); },
         "Input argument 'disks' is NULL"},
        {"enclosure disks: num_alloc", [&] { return ovra_get_enclosure_disks(encinfo.get(), disks, -1, nullptr); },
         "Input argument 'num_alloc_disks' is negative (-1)"},
        {"enclosure disks: num_avail", [&] { return ovra_get_enclosure_disks(encinfo.get(), disks, 1, nullptr); },
         "Input argument 'num_avail_disks' is NULL"},
        {"enclosure stservers: stservers",
         [&] { return ovra_get_enclosure_stservers(encinfo.get(), nullptr, 1, &avail); },
         "Input argument 'stservers' is NULL"},
        {"enclosure stservers: num_alloc",
         [&] { return ovra_get_enclosure_stservers(encinfo.get(), members, -5, &avail); },
         "Input argument 'num_alloc_stservers' is negative (-5)"},
        {"enclosure stservers: num_avail",
         [&] { return ovra_get_enclosure_stservers(encinfo.get(), members, 1, nullptr); },
         "Input argument 'num_avail_stservers' is NULL"},
        {"import: enclosureinfo", [&] { return ovra_import_enclosure(nullptr, "dg", nullptr, sss, 1, 0, &dg); },
         "Input argument 'enclosureinfo' is NULL"},
        {"import: master_server (diskgroup_name unchecked)",
         [&] { return ovra_import_enclosure(encinfo.get(), none, nullptr, nullptr, 1, 0, &dg); },
         "Input argument 'master_server' is NULL"},
        {"import: stservers", [&] { return ovra_import_enclosure(encinfo.get(), "dg", "m", nullptr, 1, 0, &dg); },
         "Input argument 'stservers' is NULL"},
        {"import: num_stservers", [&] { return ovra_import_enclosure(encinfo.get(), "dg", "m", sss, -1, -1, &dg); },
         "Input argument 'num_stservers' is negative (-1)"},
        {"import: num_share_stservers",
         [&] { return ovra_import_enclosure(encinfo.get(), "dg", "m", sss, 1, -7, nullptr); },
         "Input argument 'num_share_stservers' is negative (-7)"},
        {"import: diskgroupinfo", [&] { return ovra_import_enclosure(encinfo.get(), "dg", "m", sss, 1, 0, nullptr); },
         "Input argument 'diskgroupinfo' is NULL"},
        {"info list: machine_name", [&] { return ovra_get_storageserverinfo_list(nullptr, 0, nullptr, 1, &avail); },
         "Input argument 'machine_name' is NULL"},
        {"info list: stservers", [&] { return ovra_get_storageserverinfo_list("m", 0, nullptr, 1, &avail); },
         "Input argument 'stservers' is NULL"},
        {"info list: num_alloc", [&] { return ovra_get_storageserverinfo_list("m", 0, infos, -1, nullptr); },
         "Input argument 'num_alloc_stservers' is negative (-1)"},
        {"info list: num_avail", [&] { return ovra_get_storageserverinfo_list("m", 0, infos, 1, nullptr); },
         "Input argument 'num_avail_stservers' is NULL"},
        {"info: stserver", [&] { return ovra_get_storageserverinfo(nullptr, 0, nullptr); },
         "Input argument 'stserver' is NULL"},
        {"info: stserverinfo", [&] { return ovra_get_storageserverinfo(&ss, 0, nullptr); },
         "Input argument 'stserverinfo' is NULL"},
        {"info novalidate: stserverinfo", [&] { return ovra_get_storageserverinfo_novalidate(&ss, 0, nullptr); },
         "Input argument 'stserverinfo' is NULL"},
        {"create", [&] { return ovra_create_storageserver(nullptr, 0, "r"); }, "Input argument 'stserver' is NULL"},
        {"update", [&] { return ovra_update_storageserver(nullptr, 0, "r"); }, "Input argument 'stserver' is NULL"},
        {"delete", [&] { return ovra_delete_storageserver(nullptr, 0, "r"); }, "Input argument 'stserver' is NULL"},
        {"state reader: stserverinfo", [&] { return ovra_storageserver_state(nullptr, nullptr); },
         "Input argument 'stserverinfo' is NULL"},
        {"state reader: rvu_state", [&] { return ovra_storageserver_state(info.get(), nullptr); },
         "Input argument 'rvu_state' is NULL"},
        {"flags reader: rvu_flags", [&] { return ovra_storageserver_flags(info.get(), nullptr); },
         "Input argument 'rvu_flags' is NULL"},
        {"flagsext reader: rvu_flagsext", [&] { return ovra_storageserver_flagsext(info.get(), nullptr); },
         "Input argument 'rvu_flagsext' is NULL"},
        {"update flags", [&] { return ovra_update_storageserver_flags(nullptr, 1, 0, info.get(), "r"); },
         "Input argument 'stserver' is NULL"},
        {"update flagsext", [&] { return ovra_update_storageserver_flagsext(nullptr, 1, 0, nullptr, nullptr); },
         "Input argument 'stserver' is NULL"},
        {"update state", [&] { return ovra_update_storageserver_state(nullptr, 1, 9, nullptr, nullptr); },
         "Input argument 'stserver' is NULL"},
        {"configitems: stserver", [&] { return ovra_get_storageserver_configitems(nullptr, 0, nullptr, 1, nullptr); },
         "Input argument 'stserver' is NULL"},
        {"configitems: configitems", [&] { return ovra_get_storageserver_configitems(&ss, 0, nullptr, -1, &avail); },
         "Input argument 'configitems' is NULL"},
        {"configitems: num_avail (capacity unchecked)",
         [&] { return ovra_get_storageserver_configitems(&ss, 0, items, -1, nullptr); },
         "Input argument 'num_avail_configitems' is NULL"},
        {"update configitems: stserver",
         [&] { return ovra_update_storageserver_configitems(nullptr, 0, nullptr, 1, "r"); },
         "Input argument 'stserver' is NULL"},
        {"update configitems: configitems",
         [&] { return ovra_update_storageserver_configitems(&ss, 0, nullptr, -1, "r"); },
         "Input argument 'configitems' is NULL"},
        {"update configitems: num_configitems",
         [&] { return ovra_update_storageserver_configitems(&ss, 0, items, -4, "r"); },
         "Input argument 'num_configitems' is negative (-4)"},
        {"arraytypes: stserverinfo",
         [&] { return ovra_get_storageserver_arraytypes(nullptr, nullptr, nullptr, 1, nullptr); },
         "Input argument 'stserverinfo' is NULL"},
        {"arraytypes: at_display_names (at_names unchecked)",
         [&] { return ovra_get_storageserver_arraytypes(info.get(), nullptr, nullptr, -1, &avail); },
         "Input argument 'at_display_names' is NULL"},
        {"arraytypes: num_avail_names",
         [&] { return ovra_get_storageserver_arraytypes(info.get(), names, nullptr, 1, nullptr); },
         "Input argument 'num_avail_names' is NULL"},
        {"datamover arraytypes: datamover",
         [&] { return ovra_get_datamover_arraytypes(nullptr, nullptr, names, 1, nullptr); },
         "Input argument 'datamover' is NULL"},
        {"datamover arraytypes: at_display_names",
         [&] { return ovra_get_datamover_arraytypes("dm", nullptr, names, 1, &avail); },
         "Input argument 'at_display_names' is NULL"},
        {"datamover arraytypes: num_avail_names",
         [&] { return ovra_get_datamover_arraytypes("dm", names, names, 1, nullptr); },
         "Input argument 'num_avail_names' is NULL"},
    };
    (void)state;
    (void)flags;
    // The rows run in table order within one test. The log and the journal are emptied at the
    // start of each pass, so what is checked at its end belongs to that row alone.
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(c.label);
        capturedLines().clear();
        // Without this, a connection made in one row would be held against the rows after it.
        server().clearJournal();
        // One status serves for all the bad arguments, so it cannot tell which was refused; the
        // message check below does that.
        EXPECT_EQ(c.call(), OVRA_E_INVALID_ARGUMENT);
        // Ends the whole test on failure, because the checks below index the first line. A second
        // line fails too, as the call must stop at the first bad argument and report nothing more.
        ASSERT_EQ(capturedLines().size(), 1u) << logDump();
        EXPECT_EQ(capturedLines()[0].level, 16);
        EXPECT_EQ(capturedLines()[0].message, c.message);
        // The same file name is expected for every row, also for the storage server and data mover
        // calls. The doubled backslash is one character in the logged text.
        EXPECT_EQ(capturedLines()[0].file, ".\\ovralib_enclosure.cpp");
        // Has to hold even for rows whose server record is valid: the call must be refused before
        // the connection, not merely fail.
        EXPECT_TRUE(server().journal().empty()) << "a connection was made";
    }
}

}  // namespace
}  // namespace sstest
