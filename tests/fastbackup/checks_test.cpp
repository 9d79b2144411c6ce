// The fast-backup checks against in-process fakes of the disk group and
// storage server functions: every held reference they are handed must come
// back exactly once.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "fake_ovra.h"
#include "fb_test_env.h"
#include "ovra_fast_backup.h"
#include "validate_fast_backup.h"

namespace {

using fakeovra::world;
using fbtest::Line;
using fbtest::lines;
using fbtest::logged;

// The feature bit, 1048576 in decimal. It is held as a 64-bit number like the flags field of the
// fake disk group.
const long long kFlag = 0x100000;

// Gives each test two pools that both carry the feature bit and differ in server type alone.
// Whether a unit passes is therefore decided by the mappings: PureDisk is enabled there,
// AdvancedDisk is disabled.
class Checks : public fbtest::Env {
protected:
    void SetUp() override {
        fbtest::Env::SetUp();
        fakeovra::reset();
        pool("fastpool", kFlag, "PureDisk");
        pool("slowpool", kFlag, "AdvancedDisk");
        stu("stu_fast", "fastpool");
        stu("stu_fast2", "fastpool");
        stu("stu_slow", "slowpool");
    }
    // Two separate rules are checked here. The live set catches a reference that was never given
    // back. The bad_releases count catches one given back twice, which the live set alone would
    // not show, since it is empty in that case too. Both are read before the fake world is reset.
    void TearDown() override {
        EXPECT_TRUE(world().live.empty()) << world().live.size() << " held references not released";
        EXPECT_EQ(0, world().bad_releases) << "released something not held";
        fakeovra::reset();
        fbtest::Env::TearDown();
    }
    // Adds a pool or replaces the one of the same name. The two status arguments fail different
    // steps: get_status makes the lookup itself fail, while flags_status lets the lookup succeed
    // and fails the reading of the flags.
    static void pool(const char* name, long long flags, const char* type, int get_status = 0, int flags_status = 0) {
        fakeovra::DiskGroup g;
        g.flags = flags;
        g.server_type = type;
        g.get_status = get_status;
        g.flags_status = flags_status;
        world().disk_groups[name] = g;
    }
    // Lists the pools in the order they were asked for and keeps repeats. Two units on fastpool
    // give {"fastpool", "fastpool"}, so the list also shows that answers are not reused.
    static std::vector<std::string> pools_asked() {
        std::vector<std::string> v;
        for (const auto& c : world().dg_calls) v.push_back(c.name);
        return v;
    }
};

// --- disk pool ---------------------------------------------------------------

TEST_F(Checks, DiskPoolCheck) {
    const std::string head = "validating master server master1, disk group name dg";
    // MISSING keeps the path configured but deletes the file, UNSET configures no path at all, and
    // MALFORMED leaves a file whose contents cannot be parsed. The first two report the same error
    // number, the third a different one.
    enum Mappings { DEFAULT, MISSING, UNSET, MALFORMED };
    struct Case {
        const char* what;
        bool known;  // the server knows the group
        // The "feature bit off" case uses kFlag ^ -1LL, which sets every bit except the feature
        // bit, so no other bit can pass for it. The "enabled" case adds bit 0 to show that further
        // bits do no harm.
        long long flags;
        int flags_status;
        // The lookup key is cut to 16 characters: "ThisServerTypeIsLong" becomes
        // "ThisServerTypeIs". That case answers 1 because the default mappings have an entry under
        // the shortened name.
        const char* server_type;
        Mappings mappings;
        int answer;
        // True for failed loads as well, since the counter counts attempts. It is false where the
        // check stops earlier, at the lookup, the flags or the feature bit.
        bool loads_mappings;
        std::vector<Line> pool_lines;  // after the head line
    };
    // clang-format off
    const Case cases[] = {
        {"group unknown", false, 0, 0, "PureDisk", DEFAULT, 0, false,
         {{16, "get disk group info failed"}}},
        {"flags property absent", true, kFlag, OVRA_E_INVALID_ARGUMENT, "PureDisk", DEFAULT, 0, false,
         {{16, "get disk group flags failed"}}},
        {"feature bit off", true, kFlag ^ -1LL, 0, "PureDisk", DEFAULT, 0, false,
         {{16, "disk group does not support fast backup"}}},
        {"mappings file missing", true, kFlag, 0, "PureDisk", MISSING, 0, true,
         {{2, "disk group support fast backup"}, {16, "Initialize Mappings error(2)"}}},
        {"mappings file not set", true, kFlag, 0, "PureDisk", UNSET, 0, true,
         {{2, "disk group support fast backup"}, {16, "Initialize Mappings error(2)"}}},
        {"mappings file malformed", true, kFlag, 0, "PureDisk", MALFORMED, 0, true,
         {{2, "disk group support fast backup"}, {16, "Initialize Mappings error(22)"}}},
        {"server type unknown", true, kFlag, 0, "Elsewhere", DEFAULT, 0, true,
         {{2, "disk group support fast backup"}}},
        {"enabled", true, kFlag | 1, 0, "PureDisk", DEFAULT, 1, true,
         {{2, "disk group support fast backup"},
          {2, "MAPPINGS LOADED FOR PureDisk"},
          {2, "MAPPINGS FEATURE VELOXIMATOR ENABLED"}}},
        {"disabled", true, kFlag, 0, "AdvancedDisk", DEFAULT, 0, true,
         {{2, "disk group support fast backup"},
          {2, "MAPPINGS LOADED FOR AdvancedDisk"},
          {16, "MAPPINGS FEATURE VELOXIMATOR DISABLED"}}},
        {"long server type cut to the key width", true, kFlag, 0, "ThisServerTypeIsLong", DEFAULT, 1, true,
         {{2, "disk group support fast backup"},
          {2, "MAPPINGS LOADED FOR ThisServerTypeIs"},
          {2, "MAPPINGS FEATURE VELOXIMATOR ENABLED"}}},
    };
    // clang-format on
    stu("stu", "dg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeovra::reset();
        rvbase_test_journal_clear();
        if (c.known) pool("dg", c.flags, c.server_type, 0, c.flags_status);
        // The three steps build on one another: write the file, delete it again for MISSING, then
        // set the path. The path is set in each round because the UNSET case takes it away and
        // later cases rely on it.
        write_mappings(c.mappings == MALFORMED ? "QPT\n" : fbtest::kDefaultMappings);
        if (c.mappings == MISSING) std::remove(map_path_.c_str());
        mappings_set_file(c.mappings == UNSET ? nullptr : map_path_.c_str());
        // The counter is not reset between rounds, so the case looks at the increase.
        int loads = mappings_load_count();

        int is_stu = -1;
        EXPECT_EQ(c.answer, storage_unit_support_fast_backup("stu", &is_stu));
        EXPECT_EQ(1, is_stu);
        EXPECT_EQ(c.loads_mappings ? 1 : 0, mappings_load_count() - loads);
        std::vector<Line> want = {{2, head}};
        want.insert(want.end(), c.pool_lines.begin(), c.pool_lines.end());
        EXPECT_EQ(want, lines("diskpool_support_fast_backup"));
        // The unit's own error line must appear exactly when the answer is 0. Comparing two
        // booleans covers both directions, so a refusal without the line fails, and so does the
        // line next to a supported answer.
        EXPECT_EQ(c.answer == 0,
                  logged("storage_unit_support_fast_backup", 16, "the STU stu does not support veloximator"));
        ASSERT_EQ(1u, world().dg_calls.size());
        // The key carries the unit's pool and the configured master server, and the server type
        // "DiskPool" whatever type the pool itself reports.
        EXPECT_EQ("dg", world().dg_calls[0].name);
        EXPECT_EQ("DiskPool", world().dg_calls[0].server_type);
        EXPECT_EQ("master1", world().dg_calls[0].master_server);
        EXPECT_EQ(1, world().dg_calls[0].dbmode);
        // Repeated from TearDown because the reset at the top of the next round comes before it,
        // and a leak should be reported under its own case.
        EXPECT_TRUE(world().live.empty()) << "DiskGroupInfo still held";
        EXPECT_EQ(0, world().bad_releases);
    }
}

TEST_F(Checks, FailedLookupThatStillHoldsItsResultIsReleased) {
    fakeovra::DiskGroup g;
    g.flags = kFlag;
    g.server_type = "PureDisk";
    g.get_status = OVRA_E_STD_EXCEPTION;
    // The lookup reports a failure and still leaves a reference in the record. The check must
    // release it on the error path too, so a failing status alone does not mean there is nothing
    // to give back.
    g.held_on_failure = true;
    world().disk_groups["dg"] = g;
    stu("stu", "dg");
    int is_stu = -1;
    EXPECT_EQ(0, storage_unit_support_fast_backup("stu", &is_stu));
    EXPECT_EQ(1, is_stu);
    // The log is the same as for an ordinary failed lookup. The leftover reference makes a
    // difference to the release and to nothing the caller sees.
    EXPECT_EQ((std::vector<Line>{{2, "validating master server master1, disk group name dg"},
                                 {16, "get disk group info failed"}}),
              lines("diskpool_support_fast_backup"));
    EXPECT_TRUE(world().live.empty()) << "the DiskGroupInfo left in the record was not released";
    EXPECT_EQ(0, world().bad_releases);
}

// Each argument is checked before a key is built, so a NULL name gives 0, one error line and no
// request. The tests for units without a pool depend on this answer.
TEST_F(Checks, DiskPoolRefusesNullNames) {
    EXPECT_EQ(0, diskpool_support_fast_backup(nullptr, "fastpool"));
    EXPECT_EQ(0, diskpool_support_fast_backup("master1", nullptr));
    EXPECT_EQ((std::vector<Line>{{16, "master_server is NULL"}, {16, "disk_group_name is NULL"}}),
              lines("diskpool_support_fast_backup"));
    EXPECT_TRUE(world().dg_calls.empty());
}

TEST_F(Checks, MasterServerNameIsBoundedInTheKey) {
    // Longer than either buffer, so the narrower one decides. 257 bytes leave room for 256
    // characters and the terminating NUL. The answer of the check is ignored, because the key is
    // what counts here.
    std::string longname(2000, 'm');
    rvclient_set_master_server(longname.c_str());
    int is_stu = 0;
    storage_unit_support_fast_backup("stu_fast", &is_stu);
    ASSERT_EQ(1u, world().dg_calls.size());
    // The client library fills a 257-byte buffer; the key record field holds 1025.
    EXPECT_EQ(std::string(256, 'm'), world().dg_calls[0].master_server);
}

TEST_F(Checks, LongNamesAreCutInTheKeyAndInTheLog) {
    // A pool name too long for both the key and the log text. The two are cut at different
    // lengths, and the log is made from the full name rather than from the shortened key.
    const std::string pool_name(3000, 'p');
    stu("stu_long", pool_name.c_str());
    int is_stu = -1;
    EXPECT_EQ(0, storage_unit_support_fast_backup("stu_long", &is_stu));
    ASSERT_EQ(1u, world().dg_calls.size());
    // The key record's name field holds 257 bytes.
    EXPECT_EQ(std::string(256, 'p'), world().dg_calls[0].name);
    // The checks format their texts into 2148 bytes.
    const std::string head = "validating master server master1, disk group name " + pool_name;
    const std::vector<Line> got = lines("diskpool_support_fast_backup");
    ASSERT_FALSE(got.empty());
    // The text before the pool name has 50 characters, so the full line would be 3050 long. Cut to
    // 2147 characters plus a NUL it keeps 2097 of the 3000 letters. Just the first line is
    // compared, because the failed lookup logs another after it.
    EXPECT_EQ((Line{2, head.substr(0, 2147)}), got[0]);

    rvbase_test_journal_clear();
    const std::string nowhere(3000, 'n');
    EXPECT_EQ(0, residence_support_fast_backup(nowhere.c_str()));
    // With 3000 letters in front, the cut at 2147 falls inside the name. The expected text is
    // therefore nothing but the letter n, and the words that explain the refusal are gone.
    EXPECT_EQ((std::vector<Line>{{16, (nowhere + " is not a valid residence").substr(0, 2147)}}),
              lines("residence_support_fast_backup"));
}

// --- storage units -----------------------------------------------------------

TEST_F(Checks, StorageUnitMediaTypes) {
    // The pool is consulted when the sub type is 6 and the media type is 0 or 6. Any other pair in
    // the table is refused without a request, although fastpool itself would pass.
    struct Case {
        int media, sub;
        int answer;
        bool pool_checked;
    };
    const Case cases[] = {
        {0, 6, 1, true},  {6, 6, 1, true},  {0, 5, 0, false},  {6, 0, 0, false},
        {1, 6, 0, false}, {4, 4, 0, false}, {-1, 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("media " + std::to_string(c.media) + " sub " + std::to_string(c.sub));
        // The units stay in the database for the whole test, so each pair needs a name of its own,
        // such as "m0_6" or "m-1_6".
        std::string name = "m" + std::to_string(c.media) + "_" + std::to_string(c.sub);
        stu(name.c_str(), "fastpool", c.media, c.sub);
        world().dg_calls.clear();
        rvbase_test_journal_clear();
        int is_stu = -1;
        EXPECT_EQ(c.answer, storage_unit_support_fast_backup(name.c_str(), &is_stu));
        // A unit of the wrong media type is still a storage unit, so the flag is 1 although the
        // answer is 0. Callers need both values to tell "not mine" from "refused".
        EXPECT_EQ(1, is_stu);
        EXPECT_EQ(c.pool_checked ? 1u : 0u, world().dg_calls.size());
        EXPECT_EQ(!c.pool_checked, logged("storage_unit_support_fast_backup", 2,
                                          name + " is not a disk media or the sub media type is not STSDYNAMIC"));
    }
}

TEST_F(Checks, StorageUnitOtherAnswers) {
    // A name of another kind gets the answer 1 with the flag 0, meaning no objection. A caller has
    // to look at the flag before it reads the 1 as support.
    group("grp", XDB_STGROUP_FAILOVER, {});
    stu("nopool", nullptr);
    int is_stu = -1;

    EXPECT_EQ(1, storage_unit_support_fast_backup("grp", &is_stu));
    EXPECT_EQ(0, is_stu);
    EXPECT_TRUE(logged("storage_unit_support_fast_backup", 2, "grp is not a storage unit"));

    // Put back to -1 because the call before left a 0, and the next expectation must see a fresh
    // write.
    is_stu = -1;
    EXPECT_EQ(0, storage_unit_support_fast_backup("nopool", &is_stu));
    EXPECT_EQ(1, is_stu);
    EXPECT_TRUE(logged("diskpool_support_fast_backup", 16, "disk_group_name is NULL"));
    EXPECT_TRUE(logged("storage_unit_support_fast_backup", 16, "the STU nopool does not support veloximator"));

    // A refused unit followed by a supported one, in the same test and database, shows that no
    // answer is carried over from one call to the next.
    EXPECT_EQ(0, storage_unit_support_fast_backup("stu_slow", &is_stu));
    EXPECT_EQ(1, storage_unit_support_fast_backup("stu_fast", &is_stu));
    EXPECT_EQ(1, is_stu);
}

// Missing arguments count as "no objection", as an unknown name does, and not as a refusal.
// stu_slow would answer 0 if it were looked up, so the 1 for a NULL flag pointer shows that the
// arguments are tested first.
TEST_F(Checks, StorageUnitNullArgumentsAnswerAsAMissingName) {
    int is_stu = -1;
    EXPECT_EQ(1, storage_unit_support_fast_backup(nullptr, &is_stu));
    EXPECT_EQ(0, is_stu);
    EXPECT_EQ(1, storage_unit_support_fast_backup("stu_slow", nullptr));
    EXPECT_EQ((std::vector<Line>{{16, "stu_name is NULL"}, {16, "is_stu is NULL"}}),
              lines("storage_unit_support_fast_backup"));
    EXPECT_TRUE(world().dg_calls.empty());
}

TEST_F(Checks, StorageUnitWithoutMasterServer) {
    rvclient_set_master_server(nullptr);
    // The master server name is fetched before the unit is looked up, so when that fails the flag
    // is never written and keeps its 42. A caller that reads the flag after a 0 must have given it
    // a value beforehand.
    int is_stu = 42;
    EXPECT_EQ(0, storage_unit_support_fast_backup("stu_fast", &is_stu));
    EXPECT_EQ(42, is_stu);
    EXPECT_EQ((std::vector<Line>{{16, "get master server name failed"}}), lines("storage_unit_support_fast_backup"));
}

TEST_F(Checks, UnreadableDatabaseKnowsNoName) {
    // With the database unreadable, the three kind checks each report "not my kind", 1 with flag
    // 0, even for stu_fast. The residence check then has no kind left to try and turns that into a
    // refusal, so a database failure does not end up as support.
    xdb_set_database((db_path_ + ".missing").c_str());
    int flag = -1;
    EXPECT_EQ(1, storage_unit_support_fast_backup("stu_fast", &flag));
    EXPECT_EQ(0, flag);
    flag = -1;
    EXPECT_EQ(1, storage_group_support_fast_backup("grp", &flag));
    EXPECT_EQ(0, flag);
    flag = -1;
    EXPECT_EQ(1, slp_support_fast_backup("slp", &flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(0, residence_support_fast_backup("stu_fast"));
    EXPECT_TRUE(logged("residence_support_fast_backup", 16, "stu_fast is not a valid residence"));
}

// --- storage groups ----------------------------------------------------------

TEST_F(Checks, StorageGroups) {
    group("other_group", XDB_STGROUP_FAILOVER, {});
    // Each case stores a group named "g" and walks it. A selection method other than FAILOVER is
    // refused outright, an empty FAILOVER group passes because no member objects, and otherwise
    // the first bad member ends the walk.
    struct Case {
        const char* what;
        int method;
        std::vector<const char*> members;
        int answer;
        std::vector<std::string> pools;  // asked of the server, in order
        std::string error;               // level 16 line of the group check, "" for none
        // The count shows how far each member got. A member that is a group costs one lookup,
        // since the master server name is fetched before the kind is known. A NULL member costs
        // none, since it is rejected before that.
        int lookups;                     // master server name lookups: one per storage unit checked
    };
    // clang-format off
    const Case cases[] = {
        {"not FAILOVER", 1, {"stu_fast"}, 0, {},
         "the storage group g does not support veloximator because its selection method is not FAILOVER", 0},
        {"empty", XDB_STGROUP_FAILOVER, {}, 1, {}, "", 0},
        {"all members support", XDB_STGROUP_FAILOVER, {"stu_fast", "stu_fast2"}, 1,
         {"fastpool", "fastpool"}, "", 2},
        {"first failing member stops the walk", XDB_STGROUP_FAILOVER, {"stu_fast", "stu_slow", "stu_fast2"}, 0,
         {"fastpool", "slowpool"}, "the STU stu_slow in the group g does not support veloximator", 2},
        {"member is no storage unit", XDB_STGROUP_FAILOVER, {"other_group", "stu_fast"}, 0, {},
         "the STU other_group in the group g is not a valid STU", 1},
        {"member names nothing", XDB_STGROUP_FAILOVER, {nullptr, "stu_fast"}, 0, {},
         "the STU (null) in the group g is not a valid STU", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "g";
        // The name is reused in each round, so the rows of the previous case have to go first.
        // Otherwise its method and members would still be there.
        xdb_exec("DELETE FROM stgroup WHERE name = 'g'; DELETE FROM stgroup_member WHERE grp = 'g';");
        group(name.c_str(), c.method, c.members);
        world().dg_calls.clear();
        rvbase_test_journal_clear();
        int calls = rvclient_servername_calls();
        int is_group = -1;
        EXPECT_EQ(c.answer, storage_group_support_fast_backup("g", &is_group));
        EXPECT_EQ(1, is_group);
        EXPECT_EQ(c.pools, pools_asked());
        std::vector<std::string> errors;
        // Keeps the error lines and leaves out the progress lines, so a case states one expected
        // text or none.
        for (const Line& l : lines("storage_group_support_fast_backup"))
            if (l.level == 16) errors.push_back(l.text);
        EXPECT_EQ(c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error}, errors);
        // Names the rule that the method is judged before any member is touched. The general count
        // below would fail as well, but without saying why.
        if (c.method != XDB_STGROUP_FAILOVER) {
            EXPECT_EQ(calls, rvclient_servername_calls()) << "a member was checked";
        }
        EXPECT_EQ(c.lookups, rvclient_servername_calls() - calls);
    }
}

TEST_F(Checks, StorageGroupWithoutMasterServerFailsAtItsFirstMember) {
    group("g", XDB_STGROUP_FAILOVER, {"stu_fast", "stu_fast2"});
    // The unit check answers 0 here without writing its flag. The group must then report the
    // member as unsupported and not as an invalid unit, and it stops at stu_fast without trying
    // stu_fast2.
    rvclient_set_master_server(nullptr);
    int is_group = -1;
    EXPECT_EQ(0, storage_group_support_fast_backup("g", &is_group));
    EXPECT_EQ(1, is_group);
    EXPECT_EQ((std::vector<Line>{{16, "the STU stu_fast in the group g does not support veloximator"}}),
              lines("storage_group_support_fast_backup"));
}

// A name of another kind, a NULL name and a NULL flag: no objection (1), the
// flag 0 wherever it can be written.
void expect_other_kinds_pass(int (*check)(const char*, int*), const std::string& fn, const std::string& kind,
                             const std::string& name_arg, const std::string& flag_arg) {
    // The fixture's stu_fast exists as a storage unit and so is a known name of the wrong kind for
    // both callers. The NULL name still gets its flag written. With the NULL flag there is nothing
    // to write to, and the answer alone says "no objection".
    rvbase_test_journal_clear();
    int flag = -1;
    EXPECT_EQ(1, check("stu_fast", &flag));
    EXPECT_EQ(0, flag);
    EXPECT_TRUE(logged(fn, 2, "stu_fast is not a " + kind));
    flag = -1;
    EXPECT_EQ(1, check(nullptr, &flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(1, check("stu_fast", nullptr));
    EXPECT_TRUE(logged(fn, 16, name_arg + " is NULL"));
    EXPECT_TRUE(logged(fn, 16, flag_arg + " is NULL"));
}

TEST_F(Checks, StorageGroupOtherAnswers) {
    expect_other_kinds_pass(storage_group_support_fast_backup, "storage_group_support_fast_backup", "storage group",
                            "group_name", "is_group");
}

// --- storage lifecycle policies ---------------------------------------------

TEST_F(Checks, LifecyclePolicies) {
    // One group that passes and one that fails, each with a single member, so each group asks for
    // exactly one pool and pools_asked() shows which storages were reached.
    group("grp_fast", XDB_STGROUP_FAILOVER, {"stu_fast"});
    group("grp_slow", XDB_STGROUP_FAILOVER, {"stu_slow"});
    struct Case {
        const char* what;
        // Operations other than backup are skipped whatever storage they name, even when it is
        // slow or absent. A supporting group ends the walk with 1, while a supporting unit moves
        // on to the next operation. {grp_fast, stu_slow} therefore answers 1 after asking
        // fastpool, but {stu_fast, stu_slow, stu_fast2} answers 0 after asking slowpool.
        std::vector<Op> ops;
        int answer;
        std::vector<std::string> pools;
        Line last;  // last line of the SLP check; level 0: none
    };
    const int B = XDB_SLP_OP_BACKUP;
    // clang-format off
    const Case cases[] = {
        {"first backup naming a supporting group decides", {{B, "grp_fast"}, {B, "stu_slow"}}, 1, {"fastpool"},
         {2, "the storage group grp_fast in the SLP s supports veloximator"}},
        {"only non-backup operations", {{1, "stu_slow"}, {3, nullptr}}, 1, {}, {0, ""}},
        {"no operation", {}, 1, {}, {0, ""}},
        {"backup without storage", {{1, "stu_fast"}, {B, nullptr}, {B, "stu_fast"}}, 0, {},
         {16, "a backup storage in SLP s must be specified"}},
        {"supporting units go on to the next", {{B, "stu_fast"}, {B, "stu_fast2"}}, 1, {"fastpool", "fastpool"},
         {0, ""}},
        {"a failing unit stops", {{B, "stu_fast"}, {B, "stu_slow"}, {B, "stu_fast2"}}, 0,
         {"fastpool", "slowpool"}, {16, "the STU stu_slow in the SLP s does not support veloximator"}},
        {"a failing group", {{B, "grp_slow"}, {B, "stu_fast"}}, 0, {"slowpool"},
         {16, "the storage group grp_slow in the SLP s does not support veloximator"}},
        {"unknown storage", {{B, "nowhere"}}, 0, {},
         {16, "the STU nowhere in the SLP s is neither storage unit nor storage group"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied, since the policy "s" is stored again with new operations and
        // leftover rows would join them.
        xdb_exec("DELETE FROM slp; DELETE FROM slp_operation;");
        slp("s", c.ops);
        world().dg_calls.clear();
        rvbase_test_journal_clear();
        int is_slp = -1;
        EXPECT_EQ(c.answer, slp_support_fast_backup("s", &is_slp));
        EXPECT_EQ(1, is_slp);
        EXPECT_EQ(c.pools, pools_asked());
        // At most one line is expected from the policy check itself. A walk that runs through
        // without a deciding storage is silent, even when units were checked and passed.
        std::vector<Line> got = lines("slp_support_fast_backup");
        if (c.last.level == 0)
            EXPECT_TRUE(got.empty()) << ::testing::PrintToString(got);
        else
            EXPECT_EQ(std::vector<Line>{c.last}, got);
    }
}

TEST_F(Checks, LifecyclePolicyOtherAnswers) {
    expect_other_kinds_pass(slp_support_fast_backup, "slp_support_fast_backup", "SLP", "slp_name", "is_slp");
}

// --- residences --------------------------------------------------------------

TEST_F(Checks, ResidencePrecedence) {
    // "both" is an SLP that fails and an empty FAILOVER group that would pass.
    slp("both", {{XDB_SLP_OP_BACKUP, "stu_slow"}});
    // The name now exists twice with opposite results. The policy is asked first and its 0 is
    // final, so the group that would pass is not consulted.
    group("both", XDB_STGROUP_FAILOVER, {});
    // "gs" is a passing group and a failing storage unit.
    group("gs", XDB_STGROUP_FAILOVER, {});
    // Same arrangement one step down: the group comes before the storage unit, so the answer is
    // the group's 1 and not the unit's 0. Together the two names fix the order policy, group,
    // unit.
    stu("gs", "slowpool");
    slp("slp_ok", {{XDB_SLP_OP_BACKUP, "stu_fast"}});
    group("grp_slow", XDB_STGROUP_FAILOVER, {"stu_slow"});
    struct Case {
        const char* name;
        int answer;
        Line line;
    };
    const Case cases[] = {
        {"both", 0, {2, "SLP both does not support veloximator "}},
        {"slp_ok", 1, {2, "SLP slp_ok supports veloximator "}},
        {"gs", 1, {2, "storage group gs supports veloximator "}},
        {"grp_slow", 0, {2, "storage group grp_slow does not support veloximator "}},
        {"stu_fast", 1, {2, "storage unit stu_fast supports veloximator "}},
        {"stu_slow", 0, {2, "storage unit stu_slow does not support veloximator "}},
        {"nowhere", 0, {16, "nowhere is not a valid residence"}},
        {nullptr, 0, {16, "residence is NULL"}},
    };
    for (const Case& c : cases) {
        // A NULL name is one of the cases, so the trace text needs a replacement for it.
        SCOPED_TRACE(c.name ? c.name : "(null)");
        rvbase_test_journal_clear();
        EXPECT_EQ(c.answer, residence_support_fast_backup(c.name));
        // Exactly one line per call, from the kind that decided. The trailing space in the texts
        // is part of what is logged.
        EXPECT_EQ(std::vector<Line>{c.line}, lines("residence_support_fast_backup"));
    }
}

// --- policy validation -------------------------------------------------------

const int kGoodType = 13;
// A policy type qualifies when both bits are set. This type and the next carry one each, so a test
// for "either bit" would let one of them through.
const int kTypeNoLinked = 14;    // 0x40000000 without 0x08000000
const int kTypeOnlyLinked = 15;  // 0x08000000 without 0x40000000

// copies tells how many entries of residences the check should look at. It is separate from the
// size of the list so that cases can make the two disagree.
struct Sched {
    int copies;
    std::vector<const char*> residences;
};

// A policy record and its attributes built in memory, as a policy editor would.
struct Policy {
    // Owns the schedule records that rec.schedules and the next pointers lead to. The vector gets
    // its final size before any address is taken and is not resized afterwards, so the links stay
    // valid for the life of the object.
    std::vector<SCHED_REC> schedules;
    CLASS_REC rec;
    CLASS_ATTR attr;

    // A plain negative number would not do as the marker, because -3 is itself a count under test.
    static const int kAll = INT_MIN;  // count: as many as res holds

    Policy(int vswitch, int type, std::vector<Sched> scheds, std::vector<const char*> res, int count = kAll,
           int encrypt = 0, int compress = 0) {
        // Plain C records, cleared as a whole. Names that are never set stay NULL, which is why a
        // log text about such a schedule prints "(null)".
        memset(&rec, 0, sizeof rec);
        memset(&attr, 0, sizeof attr);
        schedules.resize(scheds.size());
        for (size_t i = 0; i < scheds.size(); ++i) {
            SCHED_REC& s = schedules[i];
            memset(&s, 0, sizeof s);
            s.copies = scheds[i].copies;
            // Copies the pointers and not the texts, so the strings must outlive the policy. There
            // is no bound here: the caller keeps the list within the record's array, and says so
            // through copies when it wants a larger count.
            for (size_t j = 0; j < scheds[i].residences.size(); ++j)
                s.residences[j] = const_cast<char*>(scheds[i].residences[j]);
            // Links each schedule to its successor and ends the chain with NULL. With three
            // schedules the chain is 0, 1, 2, NULL.
            s.next = i + 1 < scheds.size() ? &schedules[i + 1] : nullptr;
        }
        rec.schedules = schedules.empty() ? nullptr : &schedules[0];
        attr.veloximator = vswitch;
        attr.policy_type = type;
        attr.client_encrypt = encrypt;
        attr.client_compress = compress;
        for (size_t j = 0; j < res.size(); ++j) attr.residences[j] = const_cast<char*>(res[j]);
        // A count given by the caller is stored as it is, even if negative or larger than the
        // array, so that the checks' own limits can be tested.
        attr.residence_count = count == kAll ? static_cast<int>(res.size()) : count;
    }
    // A copy would keep pointing into the schedules of the original object, so copying is ruled
    // out.
    Policy(const Policy&) = delete;
};

class PolicyChecks : public Checks {
protected:
    // The types go into the database that the base fixture prepares, so the base comes first. The
    // good type carries two low bits besides the required pair, to show that additional bits do
    // not disqualify it.
    void SetUp() override {
        Checks::SetUp();
        ASSERT_EQ(XDB_OK, xdb_add_policy_type(kGoodType, 0x48000000 | 0x3));
        ASSERT_EQ(XDB_OK, xdb_add_policy_type(kTypeNoLinked, 0x40000000));
        ASSERT_EQ(XDB_OK, xdb_add_policy_type(kTypeOnlyLinked, 0x08000000));
    }
    // The "validating ..." lines of the residence check, in order.
    static std::vector<std::string> validated() {
        // The prefix "validating " is 11 characters long, so "validating stu_fast in schedule" is
        // returned as "stu_fast in schedule". The ending tells a storage taken from a schedule
        // from one taken from the policy.
        std::vector<std::string> v;
        for (const Line& l : lines("validate_fast_backup_residence"))
            if (l.level == 2 && l.text.rfind("validating ", 0) == 0) v.push_back(l.text.substr(11));
        return v;
    }
    // Gathers the errors of the two validation routines, those of the outer one first. Errors
    // logged by the checks beneath them are left out, which is why cases ending in 5301 or 5302
    // expect an empty list here.
    static std::vector<std::string> own_errors() {
        std::vector<std::string> v;
        for (const char* fn : {"validate_fast_backup_enabled", "validate_fast_backup_residence"})
            for (const Line& l : lines(fn))
                if (l.level == 16) v.push_back(l.text);
        return v;
    }
};

TEST_F(PolicyChecks, ValidateEnabled) {
    // Each case is one policy run through validate_fast_backup_enabled. The order of the tests
    // shows in the results: the switch, the policy type, encryption, compression, then the
    // schedules and last the policy's own selections.
    struct Case {
        const char* what;
        int vswitch, type, encrypt, compress;
        std::vector<Sched> scheds;
        std::vector<const char*> res;
        // Policy::kAll takes the number of listed selections. A count of 0 or -3 examines none of
        // them, so even stu_slow in the list does not matter then.
        int count;
        // 144 refuses the type, encryption or compression. 5300 means a policy selection is empty,
        // NULL or "*NULL*", 5301 that a schedule's storage lacks support, and 5302 that a policy
        // selection lacks it. Selections are taken in order, so {stu_fast, "*NULL*"} validates the
        // first and then returns 5300.
        int status;
        // Copies decide how far a schedule is read. {3, {stu_fast, stu_fast2, stu_slow, stu_slow}}
        // lists three names and fails on the third with 5301. 0 copies still reads the first
        // entry, and -1 reads none, so that schedule counts as selecting nothing.
        std::vector<std::string> validated;
        std::vector<std::string> errors;
        // Set when each schedule picks a storage of its own. The policy selections are then not
        // looked at, so an empty one that would give 5300 does no harm. One schedule without a
        // selection is enough to bring them back in.
        bool overrides = false;  // "all schedules overwrite ..." logged
    };
    const int A = Policy::kAll;
    const char* F = "stu_fast";
    const char* S = "stu_slow";
    // clang-format off
    const Case cases[] = {
        {"switch off", 0, kTypeNoLinked, 1, 1, {}, {S}, A, 0, {}, {}},
        {"switch 2 counts as off", 2, kTypeNoLinked, 1, 1, {}, {S}, A, 0, {}, {}},
        {"type without the second bit", 1, kTypeNoLinked, 1, 1, {}, {F}, A, 144, {},
         {"veloximator is not supported for policy type"}},
        {"type without the first bit", 1, kTypeOnlyLinked, 0, 0, {}, {F}, A, 144, {},
         {"veloximator is not supported for policy type"}},
        {"unknown type", 1, 999, 0, 0, {}, {F}, A, 144, {}, {"veloximator is not supported for policy type"}},
        {"encryption before compression", 1, kGoodType, 1, 1, {}, {F}, A, 144, {},
         {"veloximator is not supported with client encryption"}},
        {"compression", 1, kGoodType, 0, 1, {}, {F}, A, 144, {},
         {"veloximator is not supported with client compress"}},
        {"no schedule, supporting selection", 1, kGoodType, 0, 0, {}, {F}, A, 0, {"stu_fast"}, {}},
        {"second selection *NULL*", 1, kGoodType, 0, 0, {}, {F, "*NULL*"}, A, 5300, {"stu_fast"},
         {"you must select a storage with a veloximator enabled policy"}},
        {"empty selection", 1, kGoodType, 0, 0, {}, {""}, A, 5300, {},
         {"you must select a storage with a veloximator enabled policy"}},
        {"NULL selection", 1, kGoodType, 0, 0, {}, {nullptr}, A, 5300, {},
         {"you must select a storage with a veloximator enabled policy"}},
        {"policy selection does not support", 1, kGoodType, 0, 0, {}, {F, S}, A, 5302, {"stu_fast", "stu_slow"}, {}},
        {"a longer name beginning with *NULL* is a storage", 1, kGoodType, 0, 0, {}, {"*NULL*x"}, A, 5302,
         {"*NULL*x"}, {}},
        {"no selection at all", 1, kGoodType, 0, 0, {}, {}, 0, 0, {}, {}},
        {"negative selection count", 1, kGoodType, 0, 0, {}, {S}, -3, 0, {}, {}},
        {"every schedule overrides", 1, kGoodType, 0, 0, {{1, {F}}, {2, {"*NULL*", F}}, {3, {"", nullptr, F}}}, {""}, A, 0,
         {"stu_fast in schedule", "stu_fast in schedule", "stu_fast in schedule"}, {}, true},
        {"a schedule selecting nothing, no policy selection", 1, kGoodType, 0, 0, {{2, {"*NULL*", ""}}}, {}, 0, 0,
         {}, {}},
        {"a schedule selecting nothing falls back to the policy", 1, kGoodType, 0, 0, {{1, {F}}, {1, {nullptr}}},
         {F}, A, 0, {"stu_fast in schedule", "stu_fast"}, {}},
        {"schedule storage does not support", 1, kGoodType, 0, 0, {{1, {S}}}, {F}, A, 5301,
         {"stu_slow in schedule"}, {}},
        {"0 copies checks the first", 1, kGoodType, 0, 0, {{0, {F, S}}}, {}, 0, 0, {"stu_fast in schedule"}, {}, true},
        {"3 copies check three", 1, kGoodType, 0, 0, {{3, {F, "stu_fast2", S, S}}}, {}, 0, 5301,
         {"stu_fast in schedule", "stu_fast2 in schedule", "stu_slow in schedule"}, {}},
        {"negative copies select nothing", 1, kGoodType, 0, 0, {{-1, {S}}}, {F}, A, 0, {"stu_fast"}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rvbase_test_journal_clear();
        // Built afresh in each round, since the record points into the object's own schedules.
        Policy p(c.vswitch, c.type, c.scheds, c.res, c.count, c.encrypt, c.compress);
        EXPECT_EQ(c.status, validate_fast_backup_enabled(&p.rec, &p.attr));
        EXPECT_EQ(c.validated, validated());
        // Compared even when the status is 0, so an error line logged on the way to success fails
        // the case.
        EXPECT_EQ(c.errors, own_errors());
        EXPECT_EQ(c.overrides,
                  logged("validate_fast_backup_residence", 2, "all schedules overwrite the policy storage selections"));
    }
}

TEST_F(PolicyChecks, ResidenceCheckTreatsAnyNonZeroSwitchAsOn) {
    // The outer routine takes 2 as off, but this one takes any value except 0 as on and goes on to
    // the storage. It also does not look at the policy type: the type used here would be refused
    // by the outer routine, yet the result is 5302.
    Policy on2(2, kTypeNoLinked, {}, {"stu_slow"});
    EXPECT_EQ(5302, validate_fast_backup_residence(&on2.rec, &on2.attr));
    Policy off(0, kGoodType, {}, {"stu_slow"});
    EXPECT_EQ(0, validate_fast_backup_residence(&off.rec, &off.attr));
}

TEST_F(PolicyChecks, CountsBeyondTheRecordArraysAreBounded) {
    // Fills the whole array with a supporting unit. The count of 1000 then has to be cut to the
    // array's size, or the walk would run past the end of the record. The excess is logged as an
    // error but does not change the status, which stays 0.
    std::vector<const char*> full(XDB_MAX_POLICY_RESIDENCES, "stu_fast");
    Policy wide(1, kGoodType, {}, full, 1000);
    EXPECT_EQ(0, validate_fast_backup_residence(&wide.rec, &wide.attr));
    EXPECT_EQ(static_cast<size_t>(XDB_MAX_POLICY_RESIDENCES), validated().size());
    EXPECT_TRUE(
        logged("validate_fast_backup_residence", 16, "the policy has 1000 storage selections, checking the first 27"));

    rvbase_test_journal_clear();
    // The same limit for the copies of a schedule. The list fills the array exactly and the
    // claimed 5000 is cut to 20 checks.
    std::vector<const char*> copies(XDB_MAX_SCHED_COPIES, "stu_fast");
    Policy deep(1, kGoodType, {{5000, copies}}, {});
    EXPECT_EQ(0, validate_fast_backup_residence(&deep.rec, &deep.attr));
    EXPECT_EQ(static_cast<size_t>(XDB_MAX_SCHED_COPIES), validated().size());
    EXPECT_TRUE(logged("validate_fast_backup_residence", 16, "schedule (null) has 5000 copies, checking the first 20"));
}

TEST_F(PolicyChecks, NullArguments) {
    // A policy that would pass with both arguments present, so the 20 can come from nothing but
    // the missing one. The six calls leave one error line each and ask for no pool.
    Policy p(1, kGoodType, {}, {"stu_fast"});
    EXPECT_EQ(20, validate_fast_backup_enabled(nullptr, &p.attr));
    EXPECT_EQ(20, validate_fast_backup_enabled(&p.rec, nullptr));
    EXPECT_EQ(20, validate_fast_backup_residence(nullptr, &p.attr));
    EXPECT_EQ(20, validate_fast_backup_residence(&p.rec, nullptr));
    EXPECT_EQ(20, validate_fast_backup_by_classname(nullptr, &p.attr));
    EXPECT_EQ(20, validate_fast_backup_by_classname("pol", nullptr));
    EXPECT_EQ(6u, fbtest::texts_at(16).size());
    EXPECT_TRUE(world().dg_calls.empty());
}

TEST_F(PolicyChecks, ByClassnameReadsAndReleasesThePolicy) {
    ASSERT_EQ(XDB_OK, xdb_add_policy("pol"));
    // The returned id ties the residence to its schedule. One policy gets an unsupported storage
    // and the other a supported one, so the two results can be told apart by what was read from
    // the database.
    long long s = xdb_add_schedule("pol", "full", 1);
    ASSERT_EQ(XDB_OK, xdb_add_schedule_residence(s, 0, "stu_slow"));
    ASSERT_EQ(XDB_OK, xdb_add_policy("pol_ok"));
    s = xdb_add_schedule("pol_ok", "full", 0);
    ASSERT_EQ(XDB_OK, xdb_add_schedule_residence(s, 0, "stu_fast"));

    // The attributes come from memory and select no storage, while the schedules come from the
    // stored policy. The 5301 below can therefore only stem from a schedule that was read by name.
    Policy a(1, kGoodType, {}, {});
    EXPECT_EQ(5301, validate_fast_backup_by_classname("pol", &a.attr));
    EXPECT_EQ(0, validate_fast_backup_by_classname("pol_ok", &a.attr));
    // Compares the number of attached records with the one noted before the test. Both the refused
    // and the accepted policy must have been released by now.
    EXPECT_EQ(records_before_, xdb_attached_records());

    struct Case {
        const char* what;
        bool break_db;
        int status;
    };
    for (const Case& c :
         {Case{"unknown policy", false, XDB_E_NOT_FOUND}, Case{"unreadable database", true, XDB_E_DATABASE}}) {
        SCOPED_TRACE(c.what);
        // The database stays broken once this has run, so the case that needs it has to be the
        // last in the list.
        if (c.break_db) xdb_set_database((db_path_ + ".missing").c_str());
        rvbase_test_journal_clear();
        // A failure to read the policy is passed on as the database routine's own status and is
        // not mapped to one of the validation codes.
        EXPECT_EQ(c.status, validate_fast_backup_by_classname("nopolicy", &a.attr));
        EXPECT_EQ((std::vector<Line>{{16, std::string("db_getCLASS failed: ") + getECmsg(c.status) + " (" +
                                              std::to_string(c.status) + ")"}}),
                  lines("validate_fast_backup_by_classname"));
    }
}

// --- storage server query ----------------------------------------------------

fakeovra::ListReply servers(std::vector<fakeovra::StorageServer> s, int status = 0) {
    // Packs one scripted answer of the list function. A status other than 0 makes that call fail,
    // and the servers can then be left empty.
    fakeovra::ListReply r;
    r.status = status;
    r.servers = std::move(s);
    return r;
}

class Query : public Checks {
protected:
    // Returns the array size offered in each list call, in order, which shows how the query grew
    // its buffer. It checks the other two arguments of each call on the way.
    static std::vector<int> capacities() {
        std::vector<int> v;
        for (const auto& c : world().list_calls) {
            EXPECT_EQ("", c.machine_name);
            EXPECT_EQ(1, c.dbmode);
            v.push_back(c.capacity);
        }
        return v;
    }
    // Marker values: the pointer is compared but never followed. After a failed query both must
    // still be there.
    ovra_storageserverinfo_t* buf = reinterpret_cast<ovra_storageserverinfo_t*>(0x1);
    int count = -7;
};

TEST_F(Query, NoStorageServer) {
    // Zero servers fit into the first offer of one record, so there is no second call. The array
    // made for it is not handed out: the caller gets NULL and a count of 0.
    world().list_replies = {servers({})};
    EXPECT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    EXPECT_EQ(nullptr, buf);
    EXPECT_EQ(0, count);
    EXPECT_EQ(std::vector<int>{1}, capacities());
}

TEST_F(Query, GrowsFromOneToThreeInTwoCalls) {
    world().list_replies = {servers({{"a", "PureDisk", 1}, {"b", "PureDisk", 2}, {"c", "PureDisk", 1}})};
    ASSERT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    // The first offer is 1, the reply names 3, and the second offer is exactly that number.
    EXPECT_EQ((std::vector<int>{1, 3}), capacities());
    EXPECT_TRUE(logged("get_all_storage_servers", 2, "needs to make another call with 3 storage servers"));
    EXPECT_TRUE(logged("get_all_storage_servers", 2,
                       "ovra_get_storageserverinfo_list returned 3 storage servers, jx_status = 0"));
    // The complete dialogue in order. The first call logs no "returned" line, because its result
    // was too small to be used.
    EXPECT_EQ((std::vector<Line>{{2, "calling ovra_get_storageserverinfo_list for 1 storage servers"},
                                 {2, "needs to make another call with 3 storage servers"},
                                 {2, "calling ovra_get_storageserverinfo_list for 3 storage servers"},
                                 {2, "ovra_get_storageserverinfo_list returned 3 storage servers, jx_status = 0"}}),
              lines("get_all_storage_servers"));
    ASSERT_EQ(3, count);
    EXPECT_STREQ("a", buf[0].stserver.name);
    EXPECT_STREQ("b", buf[1].stserver.name);
    EXPECT_STREQ("c", buf[2].stserver.name);
    // The first call's record was replaced; only the three returned are held.
    EXPECT_EQ(3u, world().live.size());
    // The test owns the array and its references from here on. Without this call TearDown would
    // find three of them still live.
    query_storage_server_free(buf);
}

TEST_F(Query, SelectionKeepsOrderAndHoldsOnlyWhatItReturns) {
    // Expected to keep s2 and s4. s1 is dropped for its state, s3 because the feature is disabled
    // for its server type, and s5 because its type has no mapping.
    world().list_replies = {servers({{"s1", "PureDisk", 0},
                                     {"s2", "PureDisk", 1},
                                     {"s3", "AdvancedDisk", 1},
                                     {"s4", "PureDisk", 2},
                                     {"s5", "Elsewhere", 1}})};
    int loads = mappings_load_count();
    ASSERT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    ASSERT_EQ(2, count);
    EXPECT_STREQ("s2", buf[0].stserver.name);
    EXPECT_STREQ("s4", buf[1].stserver.name);
    // The record with state 0 did not consult the mappings.
    EXPECT_EQ(4, mappings_load_count() - loads);
    EXPECT_TRUE(logged("select_storage_servers", 2, "2 records of server selected"));
    // The records behind keep their contents but no longer hold anything.
    EXPECT_STREQ("s3", buf[2].stserver.name);
    // The selection closes the gaps in the same array. s2 moves to place 0 and s4 to place 1,
    // while the old contents of places 2 to 4 stay, so s4 can be read twice.
    EXPECT_STREQ("s4", buf[3].stserver.name);
    EXPECT_STREQ("s5", buf[4].stserver.name);
    // The copies left behind must not count as holders. s4 stands in places 1 and 3, and if both
    // kept the reference it would be released twice.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(nullptr, buf[i].object_ref) << i;
    EXPECT_EQ(2u, world().live.size());
    // Makes sure the two references still live belong to the two returned records and not to some
    // that were dropped.
    EXPECT_EQ(1u, world().live.count(buf[0].object_ref));
    EXPECT_EQ(1u, world().live.count(buf[1].object_ref));
    // The returned records still work with the storage server readers.
    int state = 0;
    EXPECT_EQ(0, ovra_storageserver_state(&buf[1], &state));
    EXPECT_EQ(2, state);
    query_storage_server_free(buf);
}

TEST_F(Query, CallerMayReleaseTheRecordsBeforeFreeing) {
    world().list_replies = {servers({{"s1", "PureDisk", 1}, {"s2", "PureDisk", 1}})};
    ASSERT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    ASSERT_EQ(2, count);
    // The caller gives the references back itself, and the array is freed afterwards. The free
    // must not release them again, which TearDown would count as a bad release. A NULL array is
    // accepted and ignored.
    EXPECT_EQ(0, ovra_removeref_storageserver_list(buf, count));
    query_storage_server_free(buf);
    query_storage_server_free(nullptr);
}

TEST_F(Query, StateZeroIsDroppedWithoutMappings) {
    // State 3 is dropped in the same way as state 0, while the tests above let 1 and 2 through.
    // The state is tested before the mappings file is read, so the load count does not move.
    world().list_replies = {servers({{"s1", "PureDisk", 0}, {"s2", "PureDisk", 3}})};
    int loads = mappings_load_count();
    EXPECT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    EXPECT_EQ(nullptr, buf);
    EXPECT_EQ(0, count);
    EXPECT_EQ(loads, mappings_load_count());
}

TEST_F(Query, MappingsFailureSelectsNothing) {
    // A missing mappings file makes each server count as unsupported. The query itself still
    // succeeds, so a caller sees status 0 with an empty result, and the reason is found in the log
    // alone.
    std::remove(map_path_.c_str());
    world().list_replies = {servers({{"s1", "PureDisk", 1}})};
    EXPECT_EQ(0, query_storage_server_support_fast_backup(&buf, &count));
    EXPECT_EQ(nullptr, buf);
    EXPECT_EQ(0, count);
    EXPECT_TRUE(logged("storage_server_support_fast_backup", 16, "Initialize Mappings error(2)"));
}

TEST_F(Query, FailuresLeaveTheOutputsUnwritten) {
    struct Case {
        const char* what;
        std::vector<fakeovra::ListReply> replies;
        int status;
        std::vector<int> caps;
    };
    // Reply n holds n servers, starting at 2, so each answer is one record larger than the room
    // offered. An offer of 1 meets 2 servers, an offer of 2 meets 3, and so on. There are more
    // replies than the call limit can use up.
    std::vector<fakeovra::ListReply> growing;
    for (int n = 2; n < 40; ++n)
        growing.push_back(servers(std::vector<fakeovra::StorageServer>(n, {"s", "PureDisk", 1})));
    std::vector<int> growing_caps = {1};
    // The offers follow the growth one by one until the limit on list calls: 1, 2, 3 and so on up
    // to 8, where the query gives up.
    for (int n = 2; n <= FB_MAX_LIST_CALLS; ++n) growing_caps.push_back(n);
    // clang-format off
    const Case cases[] = {
        {"first call fails", {servers({}, OVRA_E_NOT_CONNECTED)}, OVRA_E_NOT_CONNECTED, {1}},
        {"second call fails", {servers({{"a", "PureDisk", 1}, {"b", "PureDisk", 1}}), servers({}, 2050301)},
         2050301, {1, 2}},
        {"list keeps growing", growing, OVRA_E_NULL_RESULT, growing_caps},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each round, so the recorded calls and scripted replies of the case
        // before do not carry over.
        fakeovra::reset();
        world().list_replies = c.replies;
        rvbase_test_journal_clear();
        buf = reinterpret_cast<ovra_storageserverinfo_t*>(0x1);
        count = -7;
        EXPECT_EQ(c.status, query_storage_server_support_fast_backup(&buf, &count));
        EXPECT_EQ(reinterpret_cast<ovra_storageserverinfo_t*>(0x1), buf);
        EXPECT_EQ(-7, count);
        EXPECT_EQ(c.caps, capacities());
        // References delivered by earlier, successful calls have to be released before the failure
        // is returned. This matters for the second and third case, where such calls came first.
        EXPECT_TRUE(world().live.empty());
        std::string failed =
            c.status == OVRA_E_NULL_RESULT
                ? "storage server list still growing after 8 calls, giving up"
                : "ovra_get_storageserverinfo_list call failed, jx_status = " + std::to_string(c.status);
        EXPECT_TRUE(logged("get_all_storage_servers", 16, failed));
    }
}

TEST_F(Query, NullOutputs) {
    // One missing output is enough for a refusal. It comes before any list call, and the output
    // that was supplied stays unwritten.
    EXPECT_EQ(20, query_storage_server_support_fast_backup(nullptr, &count));
    EXPECT_EQ(20, query_storage_server_support_fast_backup(&buf, nullptr));
    EXPECT_EQ(-7, count);
    EXPECT_TRUE(world().list_calls.empty());
    EXPECT_EQ((std::vector<Line>{{16, "sts_info_buf or sts_avail_count is NULL"},
                                 {16, "sts_info_buf or sts_avail_count is NULL"}}),
              lines("query_storage_server_support_fast_backup"));
}

TEST_F(Query, InternalRoutinesRefuseMissingParameters) {
    int cap = 1;
    ovra_storageserverinfo_t* none = nullptr;
    EXPECT_EQ(20, get_all_storage_servers(nullptr, &cap));
    // A pointer to an array that does not exist is refused like a missing pointer: the fetch
    // replaces a larger array when needed but does not make the first one.
    EXPECT_EQ(20, get_all_storage_servers(&none, &cap));
    ovra_storageserverinfo_t* one = fb_records_alloc(1);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(20, get_all_storage_servers(&one, nullptr));
    cap = 5;  // more than the array holds
    // The count is compared with the size the array was allocated with. Offering 5 places on an
    // array of 1 is refused before the list function could write beyond it.
    EXPECT_EQ(20, get_all_storage_servers(&one, &cap));
    EXPECT_EQ(20, select_storage_servers(&one, &cap, nullptr));
    EXPECT_TRUE(world().list_calls.empty());
    // A missing array or count is the fetch's to report, under its own name.
    rvbase_test_journal_clear();
    EXPECT_EQ(20, select_storage_servers(nullptr, &cap, storage_server_filter));
    EXPECT_EQ(20, select_storage_servers(&one, nullptr, storage_server_filter));
    const Line missing = {16, "function is missing some of the required parameter values, returning"};
    EXPECT_EQ((std::vector<Line>{missing, missing}), lines("get_all_storage_servers"));
    EXPECT_TRUE(lines("select_storage_servers").empty());
    EXPECT_TRUE(world().list_calls.empty());
    // The refused calls leave the array with its creator, which still has to free it.
    query_storage_server_free(one);
    // A missing record counts as not supported, so neither routine needs a record to be checked by
    // its caller first.
    EXPECT_EQ(0, storage_server_filter(nullptr));
    EXPECT_EQ(0, storage_server_support_fast_backup(nullptr));
}

}  // namespace
