// Stand-ins of the configuration database, the client library and the device mappings.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "rvclient.h"
#include "rvmappings.h"
#include "xdb.h"

namespace {

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "fb_" + std::to_string(getpid()) + "_" + name;
}

// Each test works on a fresh database named after it. The count of attached records is taken
// before the test body and compared afterwards, so a test that fills a record must free it, and a
// failed get must not leave one attached.
class XdbStore : public testing::Test {
protected:
    void SetUp() override {
        path_ = temp_path(testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".db"));
        // A file left by an earlier run that stopped half way would otherwise bring its rows into
        // this test.
        std::remove(path_.c_str());
        ASSERT_EQ(XDB_OK, xdb_create_database(path_.c_str()));
        xdb_set_database(path_.c_str());
        baseline_ = xdb_attached_records();
    }
    void TearDown() override {
        EXPECT_EQ(baseline_, xdb_attached_records()) << "a record was not released";
        xdb_set_database(nullptr);
        std::remove(path_.c_str());
    }
    std::string path_;
    int baseline_ = 0;
};

TEST_F(XdbStore, StorageUnitRoundTrip) {
    ASSERT_EQ(XDB_OK, xdb_add_stunit("stu1", 6, 6, "pool1"));
    ASSERT_EQ(XDB_OK, xdb_add_stunit("nopool", 0, 5, nullptr));

    STUNIT_REC rec;
    // The record starts as garbage, so the nullptr expected below can come only from the init
    // function, not from memory that happened to be zero.
    memset(&rec, 0xA5, sizeof rec);
    ASSERT_EQ(XDB_OK, db_initSTUNIT_REC(&rec, 1));
    EXPECT_EQ(nullptr, rec.disk_pool_name);
    ASSERT_EQ(XDB_OK, db_getSTUNIT("stu1", &rec));
    // A filled record counts as one attached record until db_STUNITfree takes it back.
    EXPECT_EQ(baseline_ + 1, xdb_attached_records());
    EXPECT_STREQ("stu1", rec.label);
    EXPECT_EQ(6, rec.media_type);
    EXPECT_EQ(6, rec.sub_media_type);
    EXPECT_STREQ("pool1", rec.disk_pool_name);
    db_STUNITfree(&rec);
    EXPECT_EQ(nullptr, rec.disk_pool_name);

    db_initSTUNIT_REC(&rec, 1);
    ASSERT_EQ(XDB_OK, db_getSTUNIT("nopool", &rec));
    EXPECT_EQ(0, rec.media_type);
    EXPECT_EQ(5, rec.sub_media_type);
    // A pool stored as nullptr comes back as nullptr and not as an empty string, so callers can
    // tell an absent pool from a named one.
    EXPECT_EQ(nullptr, rec.disk_pool_name);
    db_STUNITfree(&rec);

    db_initSTUNIT_REC(&rec, 1);
    EXPECT_EQ(XDB_E_NOT_FOUND, db_getSTUNIT("missing", &rec));
    EXPECT_EQ(XDB_E_ARGUMENT, db_getSTUNIT(nullptr, &rec));
    EXPECT_EQ(XDB_E_ARGUMENT, db_getSTUNIT("stu1", nullptr));
    db_STUNITfree(&rec);  // on an unfilled record: harmless
    db_STUNITfree(nullptr);
}

TEST_F(XdbStore, StorageGroupKeepsMemberOrder) {
    ASSERT_EQ(XDB_OK, xdb_add_stgroup("grp", XDB_STGROUP_FAILOVER));
    ASSERT_EQ(XDB_OK, xdb_add_stgroup_member("grp", "c"));
    ASSERT_EQ(XDB_OK, xdb_add_stgroup_member("grp", "a"));
    // A member without a name is kept as a node of its own and is counted: c, a and the nameless
    // one make a member_count of 3.
    ASSERT_EQ(XDB_OK, xdb_add_stgroup_member("grp", nullptr));
    // The group "other" was not added, yet the row is accepted; it must not turn up among the
    // members of "grp".
    ASSERT_EQ(XDB_OK, xdb_add_stgroup_member("other", "x"));
    ASSERT_EQ(XDB_OK, xdb_add_stgroup("empty", 1));

    STGROUP_REC rec;
    db_initSTGROUP(&rec, 1);
    ASSERT_EQ(XDB_OK, db_getSTGROUP("grp", &rec));
    EXPECT_EQ(XDB_STGROUP_FAILOVER, rec.selection_method);
    ASSERT_NE(nullptr, rec.members);
    // The order is that of insertion: "c" was added before "a", so a reader that sorted by name
    // would fail here.
    EXPECT_STREQ("c", rec.members->stu_name);
    ASSERT_NE(nullptr, rec.members->next);
    EXPECT_STREQ("a", rec.members->next->stu_name);
    ASSERT_NE(nullptr, rec.members->next->next);
    EXPECT_EQ(nullptr, rec.members->next->next->stu_name);
    EXPECT_EQ(nullptr, rec.members->next->next->next);
    EXPECT_EQ(3, rec.member_count);
    db_STGROUPfree(&rec);

    db_initSTGROUP(&rec, 1);
    ASSERT_EQ(XDB_OK, db_getSTGROUP("empty", &rec));
    EXPECT_EQ(1, rec.selection_method);
    EXPECT_EQ(nullptr, rec.members);
    db_STGROUPfree(&rec);

    db_initSTGROUP(&rec, 1);
    EXPECT_EQ(XDB_E_NOT_FOUND, db_getSTGROUP("stu", &rec));
}

TEST_F(XdbStore, LifecyclePolicyOperations) {
    ASSERT_EQ(XDB_OK, xdb_add_slp("slp"));
    ASSERT_EQ(XDB_OK, xdb_add_slp_operation("slp", 2, "dup"));
    // A backup operation without storage still takes its place in the list, between "dup" and
    // "grp", so a caller that walks the list has to expect a nullptr storage.
    ASSERT_EQ(XDB_OK, xdb_add_slp_operation("slp", XDB_SLP_OP_BACKUP, nullptr));
    ASSERT_EQ(XDB_OK, xdb_add_slp_operation("slp", XDB_SLP_OP_BACKUP, "grp"));
    ASSERT_EQ(XDB_OK, xdb_add_slp("bare"));

    SS_REC rec;
    db_initSS_REC(&rec, 0);
    ASSERT_EQ(XDB_OK, db_getStorageService("slp", &rec));
    const SS_OPERATION* op = rec.operations;
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(2, op->kind);
    EXPECT_STREQ("dup", op->storage);
    op = op->next;
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(0, op->kind);
    EXPECT_EQ(nullptr, op->storage);
    op = op->next;
    ASSERT_NE(nullptr, op);
    EXPECT_STREQ("grp", op->storage);
    EXPECT_EQ(nullptr, op->next);
    db_freeSS_REC(&rec);

    db_initSS_REC(&rec, 0);
    ASSERT_EQ(XDB_OK, db_getStorageService("bare", &rec));
    EXPECT_EQ(nullptr, rec.operations);
    db_freeSS_REC(&rec);
    EXPECT_EQ(XDB_E_NOT_FOUND, db_getStorageService("nope", &rec));
}

TEST_F(XdbStore, PolicySchedulesAndResidences) {
    ASSERT_EQ(XDB_OK, xdb_add_policy("pol"));
    // The returned id ties residences to their schedule; a value of 0 or below would mean that the
    // row was not added.
    long long s1 = xdb_add_schedule("pol", "full", 3);
    long long s2 = xdb_add_schedule("pol", "incr", 0);
    ASSERT_GT(s1, 0);
    ASSERT_GT(s2, 0);
    ASSERT_EQ(XDB_OK, xdb_add_schedule_residence(s1, 0, "stu1"));
    // "*NULL*" is ordinary text to the database and comes back unchanged, whereas slot 1, for
    // which nothing was stored, comes back as nullptr.
    ASSERT_EQ(XDB_OK, xdb_add_schedule_residence(s1, 2, "*NULL*"));
    // Beyond the record's room: dropped by the reader, not written past the array.
    ASSERT_EQ(XDB_OK, xdb_add_schedule_residence(s1, XDB_MAX_SCHED_COPIES, "far"));
    // A negative copy number is accepted by the writer but must not reach a slot before the start
    // of the array.
    ASSERT_EQ(XDB_OK, xdb_add_schedule_residence(s1, -1, "neg"));
    ASSERT_EQ(XDB_OK, xdb_add_policy("noschedule"));

    CLASS_REC rec;
    // Unlike the other readers, this one takes the record first and is called on a record that was
    // not initialised.
    ASSERT_EQ(XDB_OK, db_getCLASS(&rec, "pol"));
    const SCHED_REC* s = rec.schedules;
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("full", s->name);
    EXPECT_EQ(3, s->copies);
    EXPECT_STREQ("stu1", s->residences[0]);
    EXPECT_EQ(nullptr, s->residences[1]);
    EXPECT_STREQ("*NULL*", s->residences[2]);
    for (int i = 3; i < XDB_MAX_SCHED_COPIES; ++i) EXPECT_EQ(nullptr, s->residences[i]);
    s = s->next;
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("incr", s->name);
    EXPECT_EQ(0, s->copies);
    EXPECT_EQ(nullptr, s->next);
    db_freeCLASS(&rec);

    ASSERT_EQ(XDB_OK, db_getCLASS(&rec, "noschedule"));
    EXPECT_EQ(nullptr, rec.schedules);
    db_freeCLASS(&rec);
    EXPECT_EQ(XDB_E_NOT_FOUND, db_getCLASS(&rec, "absent"));
    EXPECT_EQ(XDB_E_ARGUMENT, db_getCLASS(&rec, nullptr));
}

TEST_F(XdbStore, GreyBoxesAnswersStoredBits) {
    // The answer is the whole stored word, not the part that matches the asked bit: asking for
    // 0x40000000 gives 0x48000000. An unknown type such as 99 gives 0.
    ASSERT_EQ(XDB_OK, xdb_add_policy_type(13, 0x48000000));
    EXPECT_EQ(0x48000000, grey_boxes(13, 0x40000000, 0));
    EXPECT_EQ(0, grey_boxes(99, 0x40000000, 0));
    // A stored 1 shares no bit with 0x40000000 and is still returned, which proves that nothing is
    // masked; it also shows that the value is read afresh on each call.
    ASSERT_EQ(XDB_OK, xdb_exec("UPDATE policy_type SET feature_bits = 1 WHERE type = 13"));
    EXPECT_EQ(1, grey_boxes(13, 0x40000000, 0));
}

// Every get call refuses a database that is not set, missing, not SQLite, or lacks the schema.
TEST(XdbUnreadable, EveryReaderReportsTheDatabase) {
    const std::string garbage = temp_path("garbage.db");
    const std::string empty = temp_path("noschema.db");
    {
        std::ofstream(garbage) << "this is not a database file, just some text that fills a page";
        std::remove(empty.c_str());
        // SQLite opens a file of length zero as a valid empty database, so this case fails later
        // than the garbage one, when the tables are looked up.
        std::ofstream(empty).flush();
    }
    const char* paths[] = {nullptr, "/nonexistent/dir/x.db", garbage.c_str(), empty.c_str()};
    for (const char* p : paths) {
        SCOPED_TRACE(p ? p : "(not set)");
        xdb_set_database(p);
        STUNIT_REC su;
        db_initSTUNIT_REC(&su, 1);
        EXPECT_EQ(XDB_E_DATABASE, db_getSTUNIT("x", &su));
        STGROUP_REC sg;
        db_initSTGROUP(&sg, 1);
        EXPECT_EQ(XDB_E_DATABASE, db_getSTGROUP("x", &sg));
        SS_REC ss;
        db_initSS_REC(&ss, 0);
        EXPECT_EQ(XDB_E_DATABASE, db_getStorageService("x", &ss));
        CLASS_REC cl;
        EXPECT_EQ(XDB_E_DATABASE, db_getCLASS(&cl, "x"));
        // This function has no way to report an error: an unreadable database looks the same as a
        // type without features.
        EXPECT_EQ(0, grey_boxes(1, 0x40000000, 0));
        EXPECT_EQ(XDB_E_DATABASE, xdb_add_stunit("x", 0, 6, "p"));
    }
    xdb_set_database(nullptr);
    std::remove(garbage.c_str());
    std::remove(empty.c_str());
}

TEST(RvclientMaster, SetterDrivesTheAnswer) {
    char buf[257];
    rvclient_set_master_server(nullptr);
    // Filling the buffer first shows that a failing call leaves it untouched.
    memset(buf, 'x', sizeof buf);
    EXPECT_NE(0, db_getservernameEx(buf, sizeof buf));
    EXPECT_EQ('x', buf[0]);

    rvclient_set_master_server("master.example");
    EXPECT_EQ(0, db_getservernameEx(buf, sizeof buf));
    EXPECT_STREQ("master.example", buf);

    char small[5];
    // Five bytes hold four characters and the terminator, so "master.example" is cut to "mast",
    // and the call still reports success.
    EXPECT_EQ(0, db_getservernameEx(small, sizeof small));
    EXPECT_STREQ("mast", small);

    EXPECT_NE(0, db_getservernameEx(nullptr, 10));
    EXPECT_NE(0, db_getservernameEx(buf, 0));
    rvclient_set_master_server(nullptr);
}

// SetUp only chooses the path; a test that needs the file writes it, so a missing file can be
// tested as well.
class MappingsFile : public testing::Test {
protected:
    void SetUp() override {
        path_ = temp_path(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".map");
    }
    void TearDown() override {
        mappings_set_file(nullptr);
        std::remove(path_.c_str());
    }
    void write(const std::string& text) { std::ofstream(path_) << text; }

    // On failure the load leaves an errno value in the first four bytes of the handle; memcpy
    // reads them without breaking the aliasing rules.
    static int32_t error_of(MAPPINGS_HANDLE h) {
        int32_t e;
        memcpy(&e, &h, sizeof e);
        return e;
    }
    // -1 not found, else the enabled flag.
    static int query(MAPPINGS_HANDLE* h, const char* tech, const char* stype, const char* key3 = "",
                     int selector = MAPPINGS_SELECT_FEATURES) {
        MAPPINGS_ATTR_QUERY q;
        // Zeroing first and copying one byte less than each array keeps the keys terminated.
        memset(&q, 0, sizeof q);
        strncpy(q.technology, tech, sizeof q.technology - 1);
        strncpy(q.server_type, stype, sizeof q.server_type - 1);
        strncpy(q.third_key, key3, sizeof q.third_key - 1);
        q.selector = selector;
        // 77 is a value no lookup gives, so a failed lookup that still wrote to the field shows as
        // -2 instead of -1.
        q.veloximator = 77;
        if (!GetExtendedAttributes_C_(&q, h)) return q.veloximator == 77 ? -1 : -2;
        return q.veloximator;
    }
    std::string path_;
};

TEST_F(MappingsFile, PathComesFromTheSetterOnly) {
    mappings_set_file(nullptr);
    EXPECT_EQ(nullptr, getQuendarString("DEVICE_MAPPINGS_FILE"));
    mappings_set_file(path_.c_str());
    EXPECT_STREQ(path_.c_str(), getQuendarString("DEVICE_MAPPINGS_FILE"));
    EXPECT_EQ(nullptr, getQuendarString("OTHER_PATH"));
    EXPECT_EQ(nullptr, getQuendarString(nullptr));
}

TEST_F(MappingsFile, ParsesEntries) {
    write(
        "# device mappings\n"
        "\n"
        "QPT  PureDisk       veloximator=on   # trailing comment\n"
        "QPT\tAdvancedDisk\tveloximator=off\n"
        "QPT  Plain\n"
        "QPT  Yes            color=blue veloximator=yes\n"
        "QPT  One            veloximator=1\n"
        "QPT  Twice          veloximator=on\n"
        "QPT  Twice          veloximator=no\n"
        "TAPE PureDisk       veloximator=off\n"
        "QPT  Sixteen_chars_xy veloximator=on\n");
    MAPPINGS_HANDLE h = 0;
    ASSERT_NE(0, InitializeMappings_C_(&h, path_.c_str()));

    // want follows query(): 1 is on, 0 is listed but off, -1 is not found. "Plain" has a line
    // without the attribute and gives 0, while "Unknown" has no line and gives -1.
    struct Case {
        const char* tech;
        const char* stype;
        const char* key3;
        int selector;
        int want;
    };
    // clang-format off
    const Case cases[] = {
        {"QPT", "PureDisk", "", 8, 1},
        {"QPT", "AdvancedDisk", "", 8, 0},
        {"QPT", "Plain", "", 8, 0},
        {"QPT", "Yes", "", 8, 1},
        {"QPT", "One", "", 8, 1},
        {"QPT", "Twice", "", 8, 0},        // later line wins
        {"TAPE", "PureDisk", "", 8, 0},
        {"QPT", "Sixteen_chars_xy", "", 8, 1},
        {"QPT", "puredisk", "", 8, -1},    // exact match
        {"QPT", "Unknown", "", 8, -1},
        {"QPT", "PureDisk", "x", 8, -1},   // entries have an empty third key
        {"QPT", "PureDisk", "", 7, -1},    // only the feature selector
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tech) + "/" + c.stype + "/" + c.key3 + "/" + std::to_string(c.selector));
        EXPECT_EQ(c.want, query(&h, c.tech, c.stype, c.key3, c.selector));
    }
}

TEST_F(MappingsFile, ReloadReplacesTheTable) {
    write("QPT PureDisk veloximator=on\n");
    MAPPINGS_HANDLE h1 = 0, h2 = 0;
    ASSERT_NE(0, InitializeMappings_C_(&h1, path_.c_str()));
    EXPECT_EQ(1, query(&h1, "QPT", "PureDisk"));
    write("QPT PureDisk veloximator=off\n");
    ASSERT_NE(0, InitializeMappings_C_(&h2, path_.c_str()));
    EXPECT_EQ(0, query(&h2, "QPT", "PureDisk"));
    // Both loads answer the same handle, so a holder of the first one reads the new table from
    // then on.
    EXPECT_EQ(h1, h2);
}

TEST_F(MappingsFile, FailuresLeaveTheErrorInTheHandle) {
    struct Case {
        const char* text;
        int err;
    };
    const Case cases[] = {
        {nullptr, ENOENT},                       // file not written
        {"QPT\n", EINVAL},                       // no server type
        {"QPT PureDisk veloximator\n", EINVAL},  // no '='
        {"QPT PureDisk veloximator=maybe\n", EINVAL},
        {"QPT PureDisk =on\n", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        // Removes the previous case's file, so that the case without text really meets a missing
        // one.
        std::remove(path_.c_str());
        if (c.text) write(c.text);
        // A non-zero start value shows that the error code was written by the load and was not
        // there before.
        MAPPINGS_HANDLE h = 0x1234567812345678ULL;
        int before = mappings_load_count();
        EXPECT_EQ(0, InitializeMappings_C_(&h, path_.c_str()));
        // Failed loads are counted too, so a test can use the counter to see whether a load was
        // tried.
        EXPECT_EQ(before + 1, mappings_load_count());
        EXPECT_EQ(c.err, error_of(h));
        EXPECT_EQ(-1, query(&h, "QPT", "PureDisk"));
    }
    MAPPINGS_HANDLE h = 0;
    EXPECT_EQ(0, InitializeMappings_C_(&h, nullptr));
    EXPECT_EQ(ENOENT, error_of(h));
    EXPECT_EQ(0, InitializeMappings_C_(nullptr, path_.c_str()));
    EXPECT_EQ(0, GetExtendedAttributes_C_(nullptr, &h));
    MAPPINGS_ATTR_QUERY q{};
    EXPECT_EQ(0, GetExtendedAttributes_C_(&q, nullptr));
    MAPPINGS_HANDLE never_loaded = 0;
    EXPECT_EQ(-1, query(&never_loaded, "QPT", "PureDisk"));
}

// Keys that fill their arrays without a terminator are read no further than the array.
TEST_F(MappingsFile, UnterminatedKeysStayInTheirFields) {
    write("QPT PureDisk veloximator=on\n");
    MAPPINGS_HANDLE h = 0;
    ASSERT_NE(0, InitializeMappings_C_(&h, path_.c_str()));
    MAPPINGS_ATTR_QUERY q;
    // Every key array is filled to its last byte, so the lookup must stop at the array's size; the
    // selector is set afterwards because memset overwrote it.
    memset(&q, 'Z', sizeof q);
    q.selector = MAPPINGS_SELECT_FEATURES;
    EXPECT_EQ(0, GetExtendedAttributes_C_(&q, &h));
}

}  // namespace
