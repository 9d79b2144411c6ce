// Reading and writing the configuration items of a storage server.
#include "storageserver_fixture.h"

#include <cstring>

namespace sstest {
namespace {

// Covers configuration items in both directions: from getStorageServerConfig into the caller's
// array, and from the caller's array into updateStorageServerConfig. `item` builds the caller's
// side and `configAnswer` the server's side; the tests script an answer, call the library and
// check the output or the recorded request. The audit reason and the audit result both ride as
// properties on the first item, so an empty list has nowhere to carry them. Bad input has to be
// refused before an update request goes out.
class ConfigItemTest : public StorageServerTest {};

// Sets description and fixed although an update does not send them as properties; the tests below
// expect the later items' property lists to be empty. Zeroing first gives the remaining bytes a
// defined value.
ovra_configitem_t item(const char* name, const char* value, int dataType) {
    ovra_configitem_t r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.name, name);
    std::strcpy(r.value, value);
    r.data_type = dataType;
    std::strcpy(r.description, "not sent");
    r.fixed = 1;
    return r;
}

// The audit goes on item 0 only, so with n = 0 it is dropped. cdtype runs from 0 to 3 and starts
// over, item 4 getting 0 again. _retn hands each reference to the sequence without raising its
// count.
DS::StorageServerConfigItemSeq configAnswer(int n, const char* audit = nullptr) {
    DS::StorageServerConfigItemSeq seq;
    seq.length(n);
    for (int i = 0; i < n; ++i) {
        Props props = {{"OVRA::ConfigDescription", "item " + std::to_string(i)}, {"OVRA::ConfigFixed", "y"}};
        if (i == 0 && audit) props.push_back({"OVRA::AuditSucess", audit});
        std::string name = "item" + std::to_string(i);
        seq[i] = makeConfigItem(name.c_str(), "v", i % 4, props)._retn();
    }
    return seq;
}

TEST_F(ConfigItemTest, ReadFillsUpToCapacityAndCountsAll) {
    struct Case {
        int capacity;
        int filled;
    };
    // The filled count is the smaller of the capacity and the three answered items, with a
    // negative capacity acting as 0: -1 gives 0 and 5 gives 3.
    for (const Case& c : std::vector<Case>{{2, 2}, {0, 0}, {-1, 0}, {5, 3}}) {
        SCOPED_TRACE(c.capacity);
        server().reset();
        server().script("getStorageServerConfig", answerWith(configAnswer(3)));
        ovra_storageserver_t ss = stserverRecord("ss1");
        ovra_configitem_t out[5];
        // The byte 0x5A marks entries the call has not written.
        std::memset(out, 0x5A, sizeof out);
        int avail = -1;
        ASSERT_EQ(ovra_get_storageserver_configitems(&ss, 1, out, c.capacity, &avail), 0) << logDump();
        EXPECT_EQ(avail, 3);
        for (int i = 0; i < c.filled; ++i) {
            EXPECT_EQ(out[i].name, "item" + std::to_string(i));
            EXPECT_EQ(out[i].fixed, 1);
        }
        // The first entry past the filled ones stays untouched even when capacity remains: for
        // capacity 5 that is out[3].
        EXPECT_EQ(static_cast<unsigned char>(out[c.filled].name[0]), 0x5A);
        EXPECT_EQ(calls("getStorageServerConfig")[0].lng(1), 1);
        EXPECT_STREQ(sentServer("getStorageServerConfig")->name(), "ss1");
    }
    EXPECT_TRUE(logged(2, "getStorageServerConfig - #configitems = 3"));
}

// Data types 1, 2, 3 and 4 travel as cdtype 2, 1, 0 and 3.
TEST_F(ConfigItemTest, ReasonTravelsOnTheFirstItemOnly) {
    server().script("updateStorageServerConfig", answerWith(configAnswer(1)));
    ovra_storageserver_t ss = stserverRecord("ss1", "Pellumont", "media1");
    const ovra_configitem_t items[4] = {item("a", "1", 1), item("b", "2", 2), item("c", "3", 4), item("d", "4", 3)};

    ASSERT_EQ(ovra_update_storageserver_configitems(&ss, 2, items, 4, "tuning"), 0) << logDump();
    std::vector<RecordedCall> c = calls("updateStorageServerConfig");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(propsOf(c[0].value<DS::StorageServer>(0)->properties()), (Props{{"OVRA::mediaServer", "media1"}}));
    DS::StorageServerConfigItemSeq sent = c[0].seq<DS::StorageServerConfigItemSeq>(1);
    ASSERT_EQ(sent.length(), 4u);
    EXPECT_EQ(propsOf(sent[0]->properties()), (Props{{"OVRA::AuditReason", "tuning"}}));
    EXPECT_TRUE(propsOf(sent[1]->properties()).empty());
    EXPECT_TRUE(propsOf(sent[2]->properties()).empty());
    EXPECT_TRUE(propsOf(sent[3]->properties()).empty());
    EXPECT_STREQ(sent[1]->name(), "b");
    EXPECT_STREQ(sent[1]->value(), "2");
    EXPECT_EQ(sent[0]->cdtype(), 2);
    EXPECT_EQ(sent[1]->cdtype(), 1);
    EXPECT_EQ(sent[2]->cdtype(), 3);
    EXPECT_EQ(sent[3]->cdtype(), 0);
    EXPECT_EQ(c[0].lng(2), 2);
    EXPECT_TRUE(logged(2, "Calling ovra->updateStorageServerConfig()"));
}

TEST_F(ConfigItemTest, EmptyUpdateSendsNoReason) {
    server().script("updateStorageServerConfig", answerWith(configAnswer(0)));
    ovra_storageserver_t ss = stserverRecord("ss1");
    ovra_configitem_t none[1];
    // With a count of 0 the array has no element to read, so it needs no contents. The request is
    // still made, with an empty sequence.
    ASSERT_EQ(ovra_update_storageserver_configitems(&ss, 0, none, 0, "tuning"), 0) << logDump();
    std::vector<RecordedCall> c = calls("updateStorageServerConfig");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].seq<DS::StorageServerConfigItemSeq>(1).length(), 0u);
    EXPECT_TRUE(propsOf(c[0].value<DS::StorageServer>(0)->properties()).empty());
}

TEST_F(ConfigItemTest, AuditOfTheFirstReturnedItem) {
    struct Case {
        const char* label;
        DS::StorageServerConfigItemSeq answer;
        int status;
    };
    // Of these, "1" alone gives 2000053. The answers have two items though one was sent, because
    // the status is read from the answer's first item; an empty answer has none to read and counts
    // as success.
    const std::vector<Case> cases = {
        {"set", configAnswer(2, "1"), 2000053},
        {"zero", configAnswer(2, "0"), 0},
        {"absent", configAnswer(2), 0},
        {"empty answer", configAnswer(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server().reset();
        server().script("updateStorageServerConfig", answerWith(c.answer));
        ovra_storageserver_t ss = stserverRecord("ss1");
        const ovra_configitem_t items[1] = {item("a", "1", 3)};
        EXPECT_EQ(ovra_update_storageserver_configitems(&ss, 0, items, 1, nullptr), c.status) << logDump();
    }
}

// A half-filled item is never sent: the populate status ends the call.
TEST_F(ConfigItemTest, BadDataTypeRefusesTheWholeUpdate) {
    // The values just outside the accepted range of 1 to 4, and a negative one.
    for (int badType : {0, 5, -1}) {
        SCOPED_TRACE(badType);
        server().reset();
        capturedLines().clear();
        server().script("updateStorageServerConfig", answerWith(configAnswer(1)));
        ovra_storageserver_t ss = stserverRecord("ss1");
        // The first item is valid, so the refusal of the second shows that nothing is sent in
        // part.
        const ovra_configitem_t items[2] = {item("a", "1", 1), item("b", "2", badType)};
        EXPECT_EQ(ovra_update_storageserver_configitems(&ss, 0, items, 2, "r"), OVRA_E_INVALID_ARGUMENT) << logDump();
        EXPECT_TRUE(logged(16, "Failed to populate StorageServerConfig (error=2050200)"));
        EXPECT_TRUE(calls("updateStorageServerConfig").empty());
    }
}

TEST_F(ConfigItemTest, NegativeItemCountIsRefused) {
    ovra_storageserver_t ss = stserverRecord("ss1");
    const ovra_configitem_t items[1] = {item("a", "1", 1)};
    EXPECT_EQ(ovra_update_storageserver_configitems(&ss, 0, items, -1, "r"), OVRA_E_INVALID_ARGUMENT);
    EXPECT_TRUE(logged(16, "Input argument 'num_configitems' is negative (-1)"));
    // An empty journal means the count is checked before any connection is tried.
    EXPECT_TRUE(server().journal().empty());
}

}  // namespace
}  // namespace sstest
