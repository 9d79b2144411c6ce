/*
 * Tests the base helpers one group at a time: bounded string functions, the configuration reader,
 * message translation, status texts, and logging with its journal. The string tests fill a buffer
 * with X and look at the byte past the permitted end. The configuration tests write a temporary
 * file, point the reader at it and compare the record it returns. Translation, logging and
 * configuration failures also leave entries in a journal shared by the whole process, so tests
 * that count entries clear it first.
 */
#include "rvbase.h"

#include <gtest/gtest.h>
#include <omniORB4/CORBA.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The result is the length of the source, not of the copy, so a result of at least size means the
// text was cut: "abcd" with size 4 stores "abc" and returns 4, while "abc" fits and returns 3. A
// null source is treated as empty.
TEST(RvbaseStrings, StrlcpyCutsAndAlwaysTerminates) {
    struct Case {
        const char* src;
        size_t size;
        const char* want;
        size_t result;
    };
    // clang-format off
    const Case cases[] = {
        {"abcdef", 4, "abc", 6},
        {"abc", 4, "abc", 3},
        {"abcd", 4, "abc", 4},
        {"", 4, "", 0},
        {"abc", 1, "", 3},
        {nullptr, 4, "", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        char buf[8];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(L_strlcpy(buf, c.src, c.size), c.result) << c.size;
        EXPECT_STREQ(buf, c.want);
        // The byte just past the permitted size must keep its filling; the largest size is 4, so
        // the index stays inside the 8 bytes.
        EXPECT_EQ(buf[c.size], 'X') << "wrote past size " << c.size;
    }
}

// With size 0 there is no room even for a terminator, yet the source length is still returned.
TEST(RvbaseStrings, StrlcpyWithSizeZeroWritesNothing) {
    char buf[2] = {'X', 'Y'};
    EXPECT_EQ(L_strlcpy(buf, "abc", 0), 3u);
    EXPECT_EQ(buf[0], 'X');
}

// Here n counts characters without the terminator, so up to n + 1 bytes are written. "ABCDEFGHIJ"
// with n = 8 stores eight letters, the terminator at index 8, and leaves index 9 alone; the
// destination must have that extra byte.
TEST(RvbaseStrings, StrlncpyCopiesAtMostNAndTerminates) {
    struct Case {
        const char* src;
        size_t n;
        const char* want;
    };
    const Case cases[] = {{"QPT", 8, "QPT"}, {"ABCDEFGHIJ", 8, "ABCDEFGH"}, {"", 4, ""}, {"abc", 0, ""}};
    for (const Case& c : cases) {
        char buf[12];
        std::memset(buf, 'X', sizeof buf);
        L_strlncpy(buf, c.src, c.n);
        EXPECT_STREQ(buf, c.want);
        EXPECT_EQ(buf[c.n + 1], 'X');
    }
}

TEST(RvbaseStrings, SnprintfCutsToSizeMinusOne) {
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // The full text "abc-42" has 6 characters, but 4 is returned: the number stored, where the
    // standard snprintf would return 6.
    EXPECT_EQ(L_snprintf(buf, 5, "%s-%d", "abc", 42), 4);
    EXPECT_STREQ(buf, "abc-");
    EXPECT_EQ(buf[5], 'X');
    EXPECT_EQ(L_snprintf(buf, sizeof buf, "%d", 7), 1);
    EXPECT_STREQ(buf, "7");
    EXPECT_EQ(L_snprintf(nullptr, 4, "x"), -1);
    // Size 0 is an error and touches nothing, so the "7" of the earlier call remains.
    EXPECT_EQ(L_snprintf(buf, 0, "x"), -1);
    EXPECT_EQ(buf[0], '7');
}

// Gives each test its own empty configuration file and makes it the current one. The file name is
// process-wide state, so TearDown puts the default back for the tests that follow.
class RvconfTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rvconfXXXXXX";
        // mkstemp creates the file and replaces the XXXXXX in tmpl with the unique name, which is
        // why tmpl is a writable array. The descriptor is not needed, as write() opens the file by
        // path.
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = tmpl;
        rvconf_set_file(path_.c_str());
        rvbase_test_journal_clear();
    }
    void TearDown() override {
        std::remove(path_.c_str());
        rvconf_set_file(nullptr);
    }
    // Opening truncates the file, so each call replaces the earlier text; the temporary stream
    // closes at the end of the statement, before the reader opens the file.
    void write(const std::string& text) { std::ofstream(path_) << text; }
    std::string path_;
};

TEST_F(RvconfTest, ReadsTqrServerAndServerListInOrder) {
    // Covers a comment, a blank line, a lower-case key with blanks around it, and assignments with
    // and without spaces.
    write("# product configuration\n\n  tqr_server = tqr01  \nSERVER=master1\nSERVER = media2\n");
    rvconf_info_t* info = nullptr;
    ASSERT_EQ(rvconf_get_info(&info), RVCONF_OK);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->tqr_server, "tqr01");
    ASSERT_EQ(info->num_servers, 2);
    EXPECT_STREQ(info->servers[0], "master1");
    EXPECT_STREQ(info->servers[1], "media2");
    // The array is closed by a null entry in addition to the count.
    EXPECT_EQ(info->servers[2], nullptr);
    rvconf_free_info(&info);
    EXPECT_EQ(info, nullptr);
}

// A key with an empty value counts as absent: "SERVER =" adds no server, and with no servers the
// array itself is null rather than empty.
TEST_F(RvconfTest, MissingPiecesAreNull) {
    struct Case {
        const char* text;
        bool tqr;
        int servers;
    };
    const Case cases[] = {
        {"SERVER = m1\n", false, 1},
        {"TQR_SERVER = t\n", true, 0},
        {"TQR_SERVER =\nSERVER =\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        write(c.text);
        // Must start as null: the reader refuses a pointer that already holds a record.
        rvconf_info_t* info = nullptr;
        ASSERT_EQ(rvconf_get_info(&info), RVCONF_OK) << c.text;
        EXPECT_EQ(info->tqr_server != nullptr, c.tqr) << c.text;
        EXPECT_EQ(info->num_servers, c.servers) << c.text;
        EXPECT_EQ(info->servers != nullptr, c.servers > 0) << c.text;
        rvconf_free_info(&info);
    }
}

TEST_F(RvconfTest, FailuresLeaveNoRecordAndAreJournalled) {
    rvconf_info_t* info = nullptr;
    rvconf_set_file("/nonexistent/dir/jx.conf");
    EXPECT_EQ(rvconf_get_info(&info), RVCONF_E_OPEN);
    EXPECT_EQ(info, nullptr);

    rvconf_set_file(path_.c_str());
    write("TQR_SERVER = t\nbogus line\n");
    EXPECT_EQ(rvconf_get_info(&info), RVCONF_E_SYNTAX);
    EXPECT_EQ(info, nullptr);
    write("COLOR = blue\n");
    EXPECT_EQ(rvconf_get_info(&info), RVCONF_E_SYNTAX);

    EXPECT_EQ(rvconf_get_info(nullptr), RVCONF_E_ARG);
    rvconf_info_t dummy{};
    // A pointer already in use is refused and left as it was, so an earlier record is not
    // overwritten and lost.
    rvconf_info_t* notNull = &dummy;
    EXPECT_EQ(rvconf_get_info(&notNull), RVCONF_E_ARG);
    EXPECT_EQ(notNull, &dummy);

    auto j = rvbase_test_journal();
    // One entry for each refused call: one open error, two syntax errors and two argument errors.
    ASSERT_EQ(j.size(), 5u);
    for (const auto& e : j) EXPECT_EQ(e.kind, "rvconf");
    EXPECT_NE(j[0].text.find("/nonexistent/dir/jx.conf"), std::string::npos);
    // The bad line is the second of its file, and the entry names that line number.
    EXPECT_NE(j[1].text.find(":2:"), std::string::npos) << j[1].text;
    rvconf_free_info(nullptr);  // harmless
}

TEST(RvconfFile, DefaultAndSetter) {
    rvconf_set_file(nullptr);
    EXPECT_STREQ(rvconf_get_file(), RVCONF_DEFAULT_FILE);
    rvconf_set_file("/tmp/x.conf");
    EXPECT_STREQ(rvconf_get_file(), "/tmp/x.conf");
    rvconf_set_file(nullptr);
}

// Builds an argument list the way the localisation library's callers do.
struct Args {
    lumrLis_t rec{};
    explicit Args(int msgno) { rec.msgno = msgno; }
    // The list owns its cells once they are added, so freeing it here releases them even when an
    // assertion leaves the test early.
    ~Args() { lumrLisFree(&rec); }
    // Appends a string and returns the object by reference so calls can be chained in placeholder
    // order. A copied Args would share the cells and free them a second time.
    Args& s(const char* v) {
        auto* c = cell();
        lumrLisAny_string(c, v);
        lumrLisAddArg(&rec, c);
        return *this;
    }
    Args& i(int v) {
        auto* c = cell();
        lumrLisAny_int(c, v);
        lumrLisAddArg(&rec, c);
        return *this;
    }
    Args& ll(long long v) {
        auto* c = cell();
        lumrLisAny_longlong(c, v);
        lumrLisAddArg(&rec, c);
        return *this;
    }
    static lumrLisAny_t* cell() { return static_cast<lumrLisAny_t*>(std::malloc(sizeof(lumrLisAny_t))); }
};

TEST(RvbaseXlatemsg, SubstitutesArgumentsInOrder) {
    rvbase_test_journal_clear();
    Args a(1);
    a.s("buildProperty():1255").s("Property").i(1).ll(2050001);
    char* text = nullptr;
    // The text is handed over to the caller, who releases it with CORBA::string_free.
    ASSERT_EQ(xlatemsg(a.rec, 178, &text, "C"), XLATE_OK);
    EXPECT_STREQ(text,
                 "Service exception raised in buildProperty():1255: Property (error domain 1, error code 2050001)");
    CORBA::string_free(text);

    auto j = rvbase_test_journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].kind, "xlatemsg");
    EXPECT_EQ(j[0].msgno, 1);
    EXPECT_EQ(j[0].originator, 178);
    EXPECT_EQ(j[0].file, "C");
    // For this kind of entry, line carries the result code and file the locale that was passed.
    EXPECT_EQ(j[0].line, XLATE_OK);
    EXPECT_EQ(j[0].args, (std::vector<std::string>{"string:buildProperty():1255", "string:Property", "int:1",
                                                   "longlong:2050001"}));
}

// Two strings go to each number; as a placeholder without an argument is an error, success shows
// that none of these texts needs more than two.
TEST(RvbaseXlatemsg, CoversTheLibrarysMessageNumbers) {
    const int numbers178[] = {2, 8, 18, 20, 22, 23, 24, 25, 26, 27};
    for (int n : numbers178) {
        Args a(n);
        a.s("first").s("second");
        char* text = nullptr;
        EXPECT_EQ(xlatemsg(a.rec, 178, &text, ""), XLATE_OK) << n;
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::strlen(text), 0u);
        CORBA::string_free(text);
    }
    Args a(100);
    a.s("IDL:Talvoren/Ravelstow/DL/DiskService/Property:1.0");
    char* text = nullptr;
    ASSERT_EQ(xlatemsg(a.rec, 261, &text, nullptr), XLATE_OK);
    EXPECT_NE(std::string(text).find("IDL:Talvoren/Ravelstow/DL/DiskService/Property:1.0"), std::string::npos);
    CORBA::string_free(text);
}

TEST(RvbaseXlatemsg, FailuresLeaveTextAlone) {
    struct Case {
        int msgno;
        int originator;
        int args;
        int want;
    };
    const Case cases[] = {
        {20, 999, 1, XLATE_E_UNKNOWN},    // unknown originator
        {9999, 178, 1, XLATE_E_UNKNOWN},  // unknown number
        {18, 178, 0, XLATE_E_ARGS},       // placeholder without argument
        {1, 178, 3, XLATE_E_ARGS},
    };
    for (const Case& c : cases) {
        Args a(c.msgno);
        for (int k = 0; k < c.args; ++k) a.s("x");
        // A marker that is never dereferenced: it tells an output left alone from one set to null.
        char* text = reinterpret_cast<char*>(0x1);
        EXPECT_EQ(xlatemsg(a.rec, c.originator, &text, "C"), c.want) << c.msgno;
        EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
    }
    Args a(18);
    EXPECT_EQ(xlatemsg(a.rec, 178, nullptr, "C"), XLATE_E_ARG);
}

TEST(RvbaseStatus, GetECmsgNeverNull) {
    const int known[] = {0, 20, 36, 144, 5300, 5301, 5302};
    for (int s : known) {
        ASSERT_NE(getECmsg(s), nullptr);
        EXPECT_EQ(std::string(getECmsg(s)).find("unknown"), std::string::npos) << s;
    }
    ASSERT_NE(getECmsg(-12345), nullptr);
    // The text for an unknown status includes the number itself.
    EXPECT_NE(std::string(getECmsg(-12345)).find("-12345"), std::string::npos);
}

TEST(RvbaseJournal, RecordsLogmsgLogAppAndTracer) {
    rvbase_test_journal_clear();
    RVLogger logger(261, false);
    int object = 0;
    logmsg(16, "get disk group info failed", "diskpool_support_fast_backup");
    logmsg(2, nullptr, nullptr);
    {
        Tracer t(&logger, &object, "DiskServiceRegistrar::init", "DiskServiceRegistrar", 42);
        logger.logApp("DiskServiceRegistrar::init", 3, 100, "IDL:x:1.0");
    }
    // This unnamed object is destroyed at the end of the statement, so its enter and exit entries
    // are adjacent. With no logger the originator is recorded as -1.
    Tracer(nullptr, nullptr, "DiskServiceHelper::mapError2Message", "DiskServiceHelper", 353);

    auto j = rvbase_test_journal();
    // Two logmsg entries, then enter, logApp and exit from the block, then enter and exit of the
    // temporary: 2 + 3 + 2 = 7.
    ASSERT_EQ(j.size(), 7u);
    EXPECT_EQ(j[0].kind, "logmsg");
    EXPECT_EQ(j[0].level, 16);
    EXPECT_EQ(j[0].text, "get disk group info failed");
    EXPECT_EQ(j[0].function, "diskpool_support_fast_backup");
    EXPECT_EQ(j[1].text, "");
    EXPECT_EQ(j[2].kind, "trace.enter");
    EXPECT_EQ(j[2].object, &object);
    EXPECT_EQ(j[2].originator, 261);
    EXPECT_EQ(j[2].file, "DiskServiceRegistrar");
    EXPECT_EQ(j[2].line, 42);
    EXPECT_EQ(j[3].kind, "logApp");
    EXPECT_EQ(j[3].level, 3);
    EXPECT_EQ(j[3].msgno, 100);
    EXPECT_EQ(j[3].originator, 261);
    EXPECT_EQ(j[3].text, "IDL:x:1.0");
    EXPECT_EQ(j[4].kind, "trace.exit");
    EXPECT_EQ(j[4].function, "DiskServiceRegistrar::init");
    EXPECT_EQ(j[5].kind, "trace.enter");
    EXPECT_EQ(j[5].originator, -1);
    EXPECT_EQ(j[5].line, 353);
    EXPECT_EQ(j[6].kind, "trace.exit");

    rvbase_test_journal_clear();
    EXPECT_TRUE(rvbase_test_journal().empty());
}

TEST(RvbaseLogger, ChannelOwnedSwappableAndNullable) {
    RVLogger with(178);
    ASSERT_NE(with.appChannel(), nullptr);
    EXPECT_EQ(lumrLogOriginator(with.appChannel()->handle), 178);
    EXPECT_EQ(with.appChannel()->disabled, 0);
    RVLogger without(178, false);
    EXPECT_EQ(without.appChannel(), nullptr);
    AppMsgChannel other{nullptr, 1};
    // The logger keeps the caller's pointer, so it is detached again below while other still
    // exists.
    without.setAppChannel(&other);
    EXPECT_EQ(without.appChannel(), &other);
    without.setAppChannel(nullptr);
    EXPECT_EQ(without.appChannel(), nullptr);
}

}  // namespace
