// Array types of a held storage server info and of a data mover.
#include "storageserver_fixture.h"

#include <cstring>
#include <string>

namespace sstest {
namespace {

class ArrayTypeTest : public StorageServerTest {};

using Names = char[OVRA_ARRAYTYPE_NAME_LEN];

// One property value and what the split must make of it: the display name is the text after the
// last colon, the name is the text before it.
struct Split {
    std::string value;
    // False when no colon is left in the first 1024 characters; such a value is neither counted
    // nor copied here.
    bool counted;
    std::string display;
    std::string name;
};

// The cut comes first and decides what the split sees. Of "t:" and 1500 x's, 1024 characters stay,
// so 1022 x's remain. With 1100 y's in front, the cut removes the colon itself and the value does
// not count. After 1000 n's and a colon, 23 x's are left. An empty part on either side of the
// colon is accepted.
TEST_F(ArrayTypeTest, ValuesSplitAtTheLastColon) {
    const std::string longTail(1500, 'x');
    const std::vector<Split> cases = {
        {"a:b", true, "b", "a"},
        {"a:b:c", true, "c", "a:b"},
        {"abc", false, "", ""},
        {":b", true, "b", ""},
        {"a:", true, "", "a"},
        // cut to 1024 characters before the split
        {"t:" + longTail, true, std::string(1022, 'x'), "t"},
        {std::string(1100, 'y') + ":late", false, "", ""},
        {std::string(1000, 'n') + ":" + longTail, true, std::string(23, 'x'), std::string(1000, 'n')},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20));
        auto record = infoRecord();
        // The array types are given only when this field holds exactly this text, so the test sets
        // it before the call.
        std::strcpy(record->stserver.server_type, "Corravinth");
        DS::StorageServerInfo_var info = serverInfo("ss1", {{"Arraytype.List", c.value}}, "Corravinth");
        // The _var keeps its ownership, as in() only lends the reference. What the record holds is
        // given back with ovra_removeref_storageserver at the end of the pass.
        holdIn(record->object_ref, info.in());
        Names display[2], names[2];
        // A fill that no expected text starts with, so a slot that still begins with it was not
        // written.
        std::memset(display, 0x5A, sizeof display);
        std::memset(names, 0x5A, sizeof names);
        int avail = -1;
        ASSERT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, names, 2, &avail), 0) << logDump();
        EXPECT_EQ(avail, c.counted ? 1 : 0);
        if (c.counted) {
            EXPECT_EQ(display[0], c.display);
            EXPECT_EQ(names[0], c.name);
        } else {
            EXPECT_EQ(static_cast<unsigned char>(display[0][0]), 0x5A);
        }
        // One value can fill one slot at most, even though the capacity of 2 leaves room for
        // another.
        EXPECT_EQ(static_cast<unsigned char>(display[1][0]), 0x5A);
        ovra_removeref_storageserver(record.get());
    }
}

// Five properties carry the exact key; the lower-case one and "Other" are passed over. While there
// is room, a value without a colon is dropped; once the array is full, values are counted without
// that test. Capacity 2 copies One and Two, then counts "past" and "t3:Three", giving 4. Capacity
// 0 or -1 counts all five, and capacity 4 gives the three that split.
TEST_F(ArrayTypeTest, CapacityBoundsTheCopiesNotTheCount) {
    auto record = infoRecord();
    std::strcpy(record->stserver.server_type, "Corravinth");
    DS::StorageServerInfo_var info = serverInfo("ss1",
                                                {{"Arraytype.List", "t1:One"},
                                                 {"arraytype.list", "x:ignored"},
                                                 {"Arraytype.List", "nocolon"},
                                                 {"Other", "y:z"},
                                                 {"Arraytype.List", "t2:Two"},
                                                 {"Arraytype.List", "past"},
                                                 {"Arraytype.List", "t3:Three"}},
                                                "Corravinth");
    holdIn(record->object_ref, info.in());

    struct Case {
        int capacity;
        int avail;
        // Also the index of the first slot that must be untouched, so it has to stay below the
        // four slots of the arrays.
        int copied;
    };
    for (const Case& c : std::vector<Case>{{2, 4, 2}, {0, 5, 0}, {-1, 5, 0}, {4, 3, 3}}) {
        SCOPED_TRACE(c.capacity);
        Names display[4], names[4];
        std::memset(display, 0x5A, sizeof display);
        std::memset(names, 0x5A, sizeof names);
        int avail = -1;
        ASSERT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, names, c.capacity, &avail), 0);
        EXPECT_EQ(avail, c.avail);
        const char* expected[] = {"One", "Two", "Three"};
        for (int i = 0; i < c.copied; ++i) EXPECT_STREQ(display[i], expected[i]);
        EXPECT_EQ(static_cast<unsigned char>(display[c.copied][0]), 0x5A);
        EXPECT_EQ(static_cast<unsigned char>(names[c.copied][0]), 0x5A);
    }

    // without the names array only the display names are written
    Names display[4];
    int avail = -1;
    ASSERT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, nullptr, 4, &avail), 0);
    EXPECT_EQ(avail, 3);
    EXPECT_STREQ(display[1], "Two");
    // Covers all the calls above: reading from the held info asks nothing of the server.
    EXPECT_TRUE(remoteCalls().empty());
    ovra_removeref_storageserver(record.get());
}

// Both refusals give the same status, so the log text is what tells a wrong type from an empty
// reference.
TEST_F(ArrayTypeTest, OtherServerTypesAndEmptySlotsAreRefused) {
    auto record = infoRecord();
    std::strcpy(record->stserver.server_type, "Pellumont");
    DS::StorageServerInfo_var info = serverInfo("ss1", {{"Arraytype.List", "a:b"}});
    holdIn(record->object_ref, info.in());
    Names display[1];
    // Set once and checked again after later calls: a refused call leaves the caller's count as it
    // was.
    int avail = 9;
    EXPECT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, nullptr, 1, &avail), OVRA_E_INVALID_ARGUMENT);
    EXPECT_TRUE(logged(16, "Invalid servertype for storage serverPellumont")) << logDump();
    EXPECT_EQ(avail, 9);

    // the type is checked whole and with its case
    std::strcpy(record->stserver.server_type, "corravinth");
    EXPECT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, nullptr, 1, &avail), OVRA_E_INVALID_ARGUMENT);
    // Giving the object back also empties the record's reference, which sets up the last call: the
    // type is right but there is no object.
    ovra_removeref_storageserver(record.get());

    std::strcpy(record->stserver.server_type, "Corravinth");
    capturedLines().clear();
    EXPECT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, nullptr, 1, &avail), OVRA_E_INVALID_ARGUMENT);
    EXPECT_TRUE(logged(16, "StorageServerInfo object reference is NULL"));
    EXPECT_EQ(avail, 9);
}

TEST_F(ArrayTypeTest, HostlessObjectIsRefused) {
    auto record = infoRecord();
    std::strcpy(record->stserver.server_type, "Corravinth");
    // An info without a host gets past the type and reference checks and is refused with a status
    // of its own, not the one for a bad argument.
    DS::StorageServerInfo_var info = makeStorageServerInfo(nullptr, "ss1");
    holdIn(record->object_ref, info.in());
    Names display[1];
    int avail = 9;
    EXPECT_EQ(ovra_get_storageserver_arraytypes(record.get(), display, nullptr, 1, &avail), OVRA_E_NULL_RESULT);
    EXPECT_TRUE(logged(16, "StorageServerInfo object has no host")) << logDump();
    EXPECT_EQ(avail, 9);
    ovra_removeref_storageserver(record.get());
}

// The lookup's answer fills a record and the array types are then read from that, so one scripted
// answer is enough for the whole call.
TEST_F(ArrayTypeTest, DataMoverIsLookedUpAsACorravinthServer) {
    server().script("getStorageServerInfo",
                    answerWith(serverInfo("dm1", {{"Arraytype.List", "r5:RAID 5"}, {"Arraytype.List", "r6:RAID 6"}},
                                          "Corravinth")));
    Names display[2], names[2];
    int avail = -1;
    ASSERT_EQ(ovra_get_datamover_arraytypes("dm1", display, names, 2, &avail), 0) << logDump();
    EXPECT_EQ(avail, 2);
    EXPECT_STREQ(display[1], "RAID 6");
    EXPECT_STREQ(names[0], "r5");

    DS::StorageServer_var sent = sentServer("getStorageServerInfo");
    EXPECT_STREQ(sent->name(), "dm1");
    EXPECT_STREQ(sent->servertype(), "Corravinth");
    EXPECT_EQ(sent->type(), 6);
    // The data mover's name is sent twice, as the server's name and as a property, next to the
    // demand that the server exists.
    EXPECT_EQ(propsOf(sent->properties()),
              (Props{{"OVRA::mediaServer", "dm1"}, {"OVRA::StorageServerMustExist", "true"}}));
    EXPECT_EQ(calls("getStorageServerInfo")[0].lng(1), 0);
}

// A name longer than the record's fields is cut to their width.
TEST_F(ArrayTypeTest, LongDataMoverNameIsCutToTheRecordFields) {
    // The answer has no properties, which is no error: the call succeeds with a count of 0, and
    // the request can be checked.
    server().script("getStorageServerInfo", answerWith(serverInfo("dm", {}, "Corravinth")));
    const std::string name(1500, 'd');
    Names display[1];
    int avail = -1;
    ASSERT_EQ(ovra_get_datamover_arraytypes(name.c_str(), display, nullptr, 1, &avail), 0) << logDump();
    EXPECT_EQ(avail, 0);
    DS::StorageServer_var sent = sentServer("getStorageServerInfo");
    // The first 1024 of the 1500 characters are sent. The property below must carry the same cut
    // name, not the full one.
    EXPECT_EQ(std::string(sent->name()), std::string(1024, 'd'));
    EXPECT_EQ(propsOf(sent->properties()),
              (Props{{"OVRA::mediaServer", std::string(1024, 'd')}, {"OVRA::StorageServerMustExist", "true"}}));
}

// The record the lookup filled decides: a data mover answered as another
// server type gives the array-type refusal, and the lookup's object is
// given back all the same.
TEST_F(ArrayTypeTest, DataMoverOfAnotherTypeGivesTheArrayTypeStatus) {
    DS::StorageServerInfo_var answer = serverInfo("dm1", {{"Arraytype.List", "r5:RAID 5"}}, "Pellumont");
    server().script("getStorageServerInfo", answerWith(answer));
    Names display[1];
    std::memset(display, 0x5A, sizeof display);
    int avail = -1;
    EXPECT_EQ(ovra_get_datamover_arraytypes("dm1", display, nullptr, 1, &avail), OVRA_E_INVALID_ARGUMENT) << logDump();
    bool found = false;
    // The lines are searched by hand because the function name is checked too: it shows that the
    // data mover call leaves the type check to ovra_get_storageserver_arraytypes.
    for (const LogLine& l : capturedLines())
        if (l.message == "Invalid servertype for storage serverPellumont") {
            found = true;
            EXPECT_EQ(l.level, 16);
            EXPECT_EQ(l.function, "ovra_get_storageserver_arraytypes");
        }
    EXPECT_TRUE(found) << logDump();
    EXPECT_EQ(avail, -1);
    EXPECT_EQ(static_cast<unsigned char>(display[0][0]), 0x5A);
}

TEST_F(ArrayTypeTest, UnknownDataMoverPassesTheLookupStatusOn) {
    // The code of the service exception comes back unchanged as the status, and the failed lookup
    // ends the call, so the count and the buffer keep their values.
    server().script("getStorageServerInfo", serviceException(2050010, "unknown storage server", 1));
    Names display[1];
    std::memset(display, 0x5A, sizeof display);
    int avail = -1;
    EXPECT_EQ(ovra_get_datamover_arraytypes("nobody", display, nullptr, 1, &avail), 2050010) << logDump();
    EXPECT_EQ(avail, -1);
    EXPECT_EQ(static_cast<unsigned char>(display[0][0]), 0x5A);
}

}  // namespace
}  // namespace sstest
