/*
 * Sends messages through the lumr logging calls and checks what reaches a journal that the tests
 * can read back. Arguments are gathered in a Lis, send() lends that list to a message and posts
 * it, and lumr_test_sent() returns the recorded messages for comparison. The fixture empties the
 * journal and opens a handle before each test, and compares the number of live argument cells
 * afterwards, so a test that leaves a cell allocated fails even when its own checks pass.
 */
#include "lumr.hh"

#include <gtest/gtest.h>

namespace {

using Lumarin::L10N::Lis;
using Lumarin::L10N::LisX;

class LumrTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumr_test_clear();
        handle_ = lumrLogOpen(178, "ovra");
    }
    void TearDown() override {
        lumrLogClose(handle_);
        // The test body has returned by now, so its local Lis objects are destroyed and their
        // cells must be gone from the count.
        EXPECT_EQ(lumr_test_live_cells(), liveAtStart_) << "argument cells leaked";
    }
    lumrLogHandle_t handle_ = nullptr;
    // Taken while the fixture is constructed, before the test body can allocate a cell.
    long liveAtStart_ = lumr_test_live_cells();
};

// Sends the way an application message goes out: init, borrow, attribute, send, free.
int send(lumrLogHandle_t h, const Lis& args, int flags = 0, int appAttr = 2) {
    Lumarin::Logging::AppMsg msg;
    // Has to come first: lumrLogSetAppAttr and lumrLogMsg answer LUMR_E_STATE for a record that
    // was never initialised.
    lumrLogInitMsg(&msg.rec(), h, 2, 0);
    msg.borrowArgs(args);
    lumrLogSetAppAttr(&msg.rec(), appAttr);
    return lumrLogMsg(h, flags, &msg.rec());
}

TEST_F(LumrTest, JournalKeepsArgumentsInOrderWithKinds) {
    Lis args(1);
    args.addString("buildProperty():1255");
    args.addLongLong(2050001LL * 1000);
    args.addInt(-7);
    ASSERT_EQ(send(handle_, args), LUMR_OK);

    auto sent = lumr_test_sent();
    ASSERT_EQ(sent.size(), 1u);
    // Originator and channel come from lumrLogOpen in SetUp, msgno from Lis(1), severity and
    // options from the init call in send().
    const LumrSentMsg& m = sent[0];
    EXPECT_EQ(m.originator, 178);
    EXPECT_EQ(m.channel, "ovra");
    EXPECT_EQ(m.msgno, 1);
    EXPECT_EQ(m.severity, 2);
    EXPECT_EQ(m.options, 0);
    EXPECT_EQ(m.appAttr, 2);
    EXPECT_EQ(m.flags, 0);
    ASSERT_EQ(m.args.size(), 3u);
    EXPECT_EQ(m.args[0].kind, LUMR_LIS_STRING);
    EXPECT_EQ(m.args[0].text, "buildProperty():1255");
    EXPECT_EQ(m.args[1].kind, LUMR_LIS_LONGLONG);
    EXPECT_EQ(m.args[1].number, 2050001000LL);
    EXPECT_EQ(m.args[2].kind, LUMR_LIS_INT);
    EXPECT_EQ(m.args[2].number, -7);

    lumr_test_clear();
    EXPECT_TRUE(lumr_test_sent().empty());
}

TEST_F(LumrTest, BorrowedArgumentsSurviveTheMessageAndAreFreedByTheirList) {
    Lis args(18);
    args.addString("name");
    send(handle_, args);
    // The AppMsg inside send() is already gone, so a message that freed what it had borrowed would
    // show here.
    ASSERT_NE(args.record().head, nullptr);
    EXPECT_STREQ(args.record().head->v.s, "name");
    send(handle_, args);  // still usable after the first message went
    EXPECT_EQ(lumr_test_sent().size(), 2u);
}

// A host that logs on every call must not grow with the journal: it keeps
// the latest messages, oldest first.
TEST_F(LumrTest, JournalKeepsOnlyTheLatestMessages) {
    const int total = LUMR_SENT_BOUND + 100;
    for (int n = 0; n < total; ++n) {
        Lis args(n);
        ASSERT_EQ(send(handle_, args), LUMR_OK);
    }
    auto sent = lumr_test_sent();
    ASSERT_EQ(sent.size(), static_cast<size_t>(LUMR_SENT_BOUND));
    // Messages 0 to 99 have been dropped: total is the bound plus 100, so the oldest one kept is
    // number 100.
    EXPECT_EQ(sent.front().msgno, total - LUMR_SENT_BOUND);
    EXPECT_EQ(sent.back().msgno, total - 1);
}

TEST_F(LumrTest, FreeingAMessageReleasesArgumentsItOwns) {
    lumrLis_t list{5, nullptr};
    // Allocated on the heap because the cell passes to the list and then, through lumrLogSetArgs,
    // to the message that frees it; the test never frees it itself.
    auto* c = static_cast<lumrLisAny_t*>(std::malloc(sizeof(lumrLisAny_t)));
    ASSERT_EQ(lumrLisAny_string(c, "owned"), LUMR_OK);
    ASSERT_EQ(lumrLisAddArg(&list, c), LUMR_OK);
    EXPECT_EQ(lumr_test_live_cells(), liveAtStart_ + 1);
    lumrLogMsg_t msg;
    lumrLogInitMsg(&msg, handle_, 2, 0);
    lumrLogSetArgs(&msg, &list);
    lumrLogFreeMsg(&msg);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(LumrTest, RefusesBadInput) {
    lumrLisAny_t cell;
    lumrLis_t list{0, nullptr};
    EXPECT_EQ(lumrLisAny_int(nullptr, 1), LUMR_E_ARG);
    EXPECT_EQ(lumrLisAny_longlong(nullptr, 1), LUMR_E_ARG);
    EXPECT_EQ(lumrLisAny_string(&cell, nullptr), LUMR_E_ARG);
    EXPECT_EQ(lumrLisAddArg(nullptr, &cell), LUMR_E_ARG);
    EXPECT_EQ(lumrLisAddArg(&list, nullptr), LUMR_E_ARG);
    lumrLisFree(nullptr);

    lumrLogMsg_t uninit{};
    EXPECT_EQ(lumrLogMsg(handle_, 0, &uninit), LUMR_E_STATE);
    EXPECT_EQ(lumrLogSetAppAttr(&uninit, 2), LUMR_E_STATE);
    lumrLogMsg_t msg;
    lumrLogInitMsg(&msg, handle_, 2, 0);
    // A missing handle is an argument error, while a missing message counts as a state error, like
    // an uninitialised one.
    EXPECT_EQ(lumrLogMsg(nullptr, 0, &msg), LUMR_E_ARG);
    EXPECT_EQ(lumrLogMsg(handle_, 0, nullptr), LUMR_E_STATE);
    lumrLogFreeMsg(&msg);
    lumrLogFreeMsg(&msg);  // twice is harmless
    EXPECT_TRUE(lumr_test_sent().empty());
}

TEST_F(LumrTest, MessageWithoutArgumentsHasNoNumber) {
    lumrLogMsg_t msg;
    lumrLogInitMsg(&msg, handle_, 2, 0);
    ASSERT_EQ(lumrLogMsg(handle_, 0, &msg), LUMR_OK);
    lumrLogFreeMsg(&msg);
    auto sent = lumr_test_sent();
    ASSERT_EQ(sent.size(), 1u);
    // The number travels with the argument list, so without a list it is reported as -1.
    EXPECT_EQ(sent[0].msgno, -1);
    EXPECT_TRUE(sent[0].args.empty());
}

TEST_F(LumrTest, InjectedFailureRaisesLisXAndLeavesTheListAlone) {
    struct Case {
        int result;
        bool throws;
    };
    // The sign does not decide which results raise: 2 throws, while -1 and -5 pass quietly.
    const Case cases[] = {{-7, true}, {-3, true}, {2, true}, {-5, false}, {1, false}, {-1, false}};
    for (const Case& c : cases) {
        Lis args(20);
        args.addInt(1);
        lumr_test_fail_next(c.result);
        if (c.throws) {
            try {
                args.addString("x");
                ADD_FAILURE() << "no LisX for " << c.result;
            } catch (const LisX& x) {
                EXPECT_EQ(x.code(), c.result);
            }
            // Only the cell from addInt(1) may be linked; the refused string must not follow it.
            EXPECT_EQ(args.record().head->next, nullptr) << c.result;
        } else {
            EXPECT_NO_THROW(args.addInt(2)) << c.result;
        }
        args.addInt(3);  // the failure is one-shot
    }
}

}  // namespace
