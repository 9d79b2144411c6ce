// The storage server flag, extended-flag and state updates, with and
// without the refill of the caller's info record.
#include "storageserver_fixture.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace sstest {
namespace {

class AttributeUpdateTest : public StorageServerTest {};

using Update = std::function<int(const ovra_storageserver_t*, int, ovra_storageserverinfo_t*, const char*)>;

// Binds only the flag value; the loops supply record, mode, info and reason. The capture is by
// value, so the returned function stays valid after `flags` is gone.
Update flagsUpdate(uint64_t flags) {
    return [flags](auto* s, int mode, auto* info, const char* reason) {
        return ovra_update_storageserver_flags(s, flags, mode, info, reason);
    };
}
Update flagsExtUpdate(uint64_t flags) {
    return [flags](auto* s, int mode, auto* info, const char* reason) {
        return ovra_update_storageserver_flagsext(s, flags, mode, info, reason);
    };
}
Update stateUpdate(int state) {
    return [state](auto* s, int mode, auto* info, const char* reason) {
        return ovra_update_storageserver_state(s, state, mode, info, reason);
    };
}

struct SentCase {
    const char* label;
    Update update;
    const char* property;
    const char* value;
};

TEST_F(AttributeUpdateTest, AttributeTextsAtTheExtremes) {
    // The same bits give different texts: 0x8000000000000000 goes out signed as
    // -9223372036854775808 in OVRA::flags but unsigned as 9223372036854775808 in OVRA::flagsExt.
    // For the state, 1 becomes "1" while 2, 0 and -1 become "0".
    const std::vector<SentCase> cases = {
        {"flags top bit", flagsUpdate(0x8000000000000000ull), "OVRA::flags", "-9223372036854775808"},
        {"flags all bits", flagsUpdate(UINT64_MAX), "OVRA::flags", "-1"},
        {"flags largest positive", flagsUpdate(INT64_MAX), "OVRA::flags", "9223372036854775807"},
        {"flags zero", flagsUpdate(0), "OVRA::flags", "0"},
        {"flagsext top bit", flagsExtUpdate(0x8000000000000000ull), "OVRA::flagsExt", "9223372036854775808"},
        {"flagsext all bits", flagsExtUpdate(UINT64_MAX), "OVRA::flagsExt", "18446744073709551615"},
        {"flagsext grouping-free", flagsExtUpdate(1234567), "OVRA::flagsExt", "1234567"},
        {"state up", stateUpdate(1), "OVRA::AdminUp", "1"},
        {"state down", stateUpdate(2), "OVRA::AdminUp", "0"},
        {"state 0", stateUpdate(0), "OVRA::AdminUp", "0"},
        {"state -1", stateUpdate(-1), "OVRA::AdminUp", "0"},
    };
    for (const SentCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Without the reset, index 0 of the recorded calls below would still be the first case's
        // request.
        server().reset();
        capturedLines().clear();
        server().script("updateStorageServer", answerWith(serverAnswer()));
        ovra_storageserver_t ss = stserverRecord("ss1");
        // no info record: the update's own status, no read-back
        EXPECT_EQ(c.update(&ss, 1, nullptr, "why"), 0) << logDump();
        // The comparison is in order: the attribute comes first and the audit reason after it.
        EXPECT_EQ(sentServerProps("updateStorageServer"), (Props{{c.property, c.value}, {"OVRA::AuditReason", "why"}}));
        EXPECT_EQ(calls("updateStorageServer")[0].lng(1), 1);
        EXPECT_TRUE(calls("getStorageServerInfo").empty());
    }
}

TEST_F(AttributeUpdateTest, OnlyTheStateUpdateTracesTheCall) {
    const std::vector<std::pair<Update, bool>> cases = {
        {flagsUpdate(1), false}, {flagsExtUpdate(1), false}, {stateUpdate(1), true}};
    for (const auto& c : cases) {
        server().reset();
        capturedLines().clear();
        server().script("updateStorageServer", answerWith(serverAnswer()));
        ovra_storageserver_t ss = stserverRecord("ss1");
        ASSERT_EQ(c.first(&ss, 0, nullptr, nullptr), 0);
        EXPECT_EQ(logged(2, "Calling ovra->updateStorageServer"), c.second) << logDump();
        EXPECT_TRUE(sentServerProps("updateStorageServer").size() == 1u) << "a NULL reason was sent";
    }
}

struct RefillCase {
    const char* label;
    const char* audit;      // "OVRA::AuditSucess" of the update's answer
    StandIn::Reply refill;  // answer of getStorageServerInfo
    int status;
    // True when the record must hold the new object, false when it must keep the old one.
    bool refilled;
};

TEST_F(AttributeUpdateTest, RefillStatusTakesThePlaceOfTheAudit) {
    // The audit status 2000053 is returned only if the refill succeeds. With audit "1" and a
    // refused refill the call returns the refill's 2050010, and the audit status is not reported.
    const std::vector<RefillCase> cases = {
        {"audit unset, refill ok", nullptr, answerWith(serverInfo("fresh")), 0, true},
        {"audit set, refill ok", "1", answerWith(serverInfo("fresh")), 2000053, true},
        {"audit set, refill refused", "1", serviceException(2050010, "gone", 1), 2050010, false},
        {"audit unset, refill nil", nullptr, nilAnswer(), OVRA_E_NULL_RESULT, false},
        {"audit set, refill transient", "1", systemException("TRANSIENT"), OVRA_E_CORBA_EXCEPTION, false},
    };
    const std::vector<std::pair<const char*, Update>> updates = {
        {"flags", flagsUpdate(3)}, {"flagsext", flagsExtUpdate(3)}, {"state", stateUpdate(1)}};
    for (const auto& u : updates) {
        for (const RefillCase& c : cases) {
            SCOPED_TRACE(std::string(u.first) + ": " + c.label);
            server().reset();
            capturedLines().clear();
            server().script("updateStorageServer", answerWith(serverAnswer(c.audit)));
            server().script("getStorageServerInfo", c.refill);
            ovra_storageserver_t ss = stserverRecord("ss1");
            auto record = infoRecord();
            // Two references exist after holdIn, one in `old` and one in the record, so a released
            // slot shows as a count of 1.
            DS::StorageServerInfo_var old = serverInfo("old");
            holdIn(record->object_ref, old.in());

            EXPECT_EQ(u.second(&ss, 2, record.get(), "r"), c.status) << logDump();
            std::vector<RecordedCall> refill = calls("getStorageServerInfo");
            ASSERT_EQ(refill.size(), 1u);
            EXPECT_EQ(refill[0].lng(1), 2) << "the refill uses the caller's mode";
            // validation on, and none of the update's properties
            EXPECT_EQ(propsOf(refill[0].value<DS::StorageServer>(0)->properties()),
                      (Props{{"OVRA::StorageServerMustExist", "true"}}));
            // A successful refill drops the record's reference to the old object, 2 down to 1, and
            // gives the record the sole reference to the new one. A failed refill must leave the
            // old pointer in place.
            if (c.refilled) {
                EXPECT_NE(record->object_ref, old.in());
                EXPECT_EQ(old->_refcount_value(), 1u);
                EXPECT_EQ(refs<DS::StorageServerInfo>(record->object_ref), 1u);
                EXPECT_STREQ(record->stserver.name, "fresh");
            } else {
                EXPECT_EQ(record->object_ref, old.in());
            }
            // The record's object_ref is a raw counted pointer; destroying the record would not
            // release it.
            ovra_removeref_storageserver(record.get());
        }
    }
}

TEST_F(AttributeUpdateTest, FailedUpdateSkipsTheRefill) {
    struct Case {
        const char* label;
        StandIn::Reply reply;
        int dbmode;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"nil", nilAnswer(), 0, OVRA_E_NULL_RESULT, "updateStorageServer returned NULL StorageServerInfo"},
        {"refused", serviceException(2050077, "refused", 1), 0, 2050077, nullptr},
        {"db mode 3", answerWith(serverAnswer()), 3, OVRA_E_INVALID_ARGUMENT,
         "Failed to convert DbMode (error=2050200)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        server().script("updateStorageServer", c.reply);
        // A good refill answer is ready, so an empty list of getStorageServerInfo calls means the
        // failed update ended the path, not that an answer was lacking.
        server().script("getStorageServerInfo", answerWith(serverInfo("fresh")));
        ovra_storageserver_t ss = stserverRecord("ss1");
        auto record = infoRecord();
        DS::StorageServerInfo_var old = serverInfo("old");
        holdIn(record->object_ref, old.in());

        EXPECT_EQ(ovra_update_storageserver_flags(&ss, 1, c.dbmode, record.get(), "r"), c.status) << logDump();
        if (c.message) {
            EXPECT_EQ(countMessage(c.message), 1);
        }
        EXPECT_TRUE(calls("getStorageServerInfo").empty());
        // Mode 3 fails in the conversion, before the request goes out; in the other two cases the
        // server has been asked.
        if (c.dbmode == 3) {
            EXPECT_TRUE(calls("updateStorageServer").empty());
        }
        // The failed update leaves the old object in the record, which therefore still has to be
        // released.
        EXPECT_EQ(record->object_ref, old.in());
        ovra_removeref_storageserver(record.get());
    }
}

}  // namespace
}  // namespace sstest
