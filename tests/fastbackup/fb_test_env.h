// Test surroundings of the fast-backup checks: a configuration database, a
// device mappings file and a master server name, plus readers of the
// logmsg journal.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "rvbase.h"
#include "rvclient.h"
#include "rvmappings.h"
#include "xdb.h"

namespace fbtest {

struct Line {
    int level;
    std::string text;
    bool operator==(const Line& o) const { return level == o.level && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.level << ", \"" << l.text << "\"}";
}

// logmsg lines of one function (all functions when fn is empty), in order.
inline std::vector<Line> lines(const std::string& fn = "") {
    std::vector<Line> out;
    for (const RvJournalEntry& e : rvbase_test_journal())
        if (e.kind == "logmsg" && (fn.empty() || e.function == fn)) out.push_back({e.level, e.text});
    return out;
}

// The match is on the whole text, not a part of it, and an empty fn accepts a line from any
// function.
inline bool logged(const std::string& fn, int level, const std::string& text) {
    for (const Line& l : lines(fn))
        if (l.level == level && l.text == text) return true;
    return false;
}

inline std::vector<std::string> texts_at(int level) {
    std::vector<std::string> out;
    for (const Line& l : lines())
        if (l.level == level) out.push_back(l.text);
    return out;
}

// AdvancedDisk is listed but off, which is a different case from a server type with no line at
// all.
inline const char* kDefaultMappings =
    "# test mappings\n"
    "QPT PureDisk     veloximator=on\n"
    "QPT AdvancedDisk veloximator=off\n"
    "QPT ThisServerTypeIs veloximator=on\n";

// Fresh database, mappings file and master server name; up() before a test, down() after.
class Surroundings {
public:
    void up(const std::string& tag) {
        // The process id and the tag keep test programs that run side by side from sharing files.
        const std::string base = testing::TempDir() + "fbchk_" + std::to_string(getpid()) + "_" + tag;
        db_path_ = base + ".db";
        map_path_ = base + ".map";
        std::remove(db_path_.c_str());
        ASSERT_EQ(XDB_OK, xdb_create_database(db_path_.c_str()));
        xdb_set_database(db_path_.c_str());
        write_mappings(kDefaultMappings);
        mappings_set_file(map_path_.c_str());
        rvclient_set_master_server("master1");
        records_before_ = xdb_attached_records();
        // Cleared last, so that lines logged by the set-up do not show up in a test's
        // expectations.
        rvbase_test_journal_clear();
    }
    void down() {
        EXPECT_EQ(records_before_, xdb_attached_records()) << "a database record was not released";
        xdb_set_database(nullptr);
        mappings_set_file(nullptr);
        rvclient_set_master_server(nullptr);
        std::remove(db_path_.c_str());
        std::remove(map_path_.c_str());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load reads it.
    void write_mappings(const std::string& text) { std::ofstream(map_path_) << text; }

    // A storage unit of disk media on a dynamic storage server, naming pool.
    static void stu(const char* name, const char* pool, int media = 6, int sub = 6) {
        // A failed ASSERT leaves just this helper; the calling test goes on, marked as failed.
        ASSERT_EQ(XDB_OK, xdb_add_stunit(name, media, sub, pool));
    }
    static void group(const char* name, int method, std::vector<const char*> members) {
        ASSERT_EQ(XDB_OK, xdb_add_stgroup(name, method));
        // Members are added in the order given, which the database keeps.
        for (const char* m : members) ASSERT_EQ(XDB_OK, xdb_add_stgroup_member(name, m));
    }
    struct Op {
        int kind;
        const char* storage;
    };
    static void slp(const char* name, std::vector<Op> ops) {
        ASSERT_EQ(XDB_OK, xdb_add_slp(name));
        for (const Op& o : ops) ASSERT_EQ(XDB_OK, xdb_add_slp_operation(name, o.kind, o.storage));
    }

protected:
    std::string db_path_, map_path_;
    int records_before_ = 0;
};

inline std::string current_test_name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

class Env : public testing::Test, public Surroundings {
protected:
    void SetUp() override { up(current_test_name()); }
    void TearDown() override { down(); }
};

}  // namespace fbtest
