// Configuration-database client stand-in backed by a SQLite file.
#include "xdb.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// Answers policy, storage unit, storage group and lifecycle policy lookups from a SQLite file,
// filling caller-allocated records with heap copies. A get call opens a read-only connection,
// finds the named row, reads child rows into a linked list where the record has one, and attaches
// the results only after every read succeeded; the matching free call releases them. The insert
// helpers take the same route over a writable connection. Shared state is the mutex-guarded
// database path and an atomic count of filled records. A path must be set with xdb_set_database
// before any lookup or insert can succeed.
static_assert(sizeof(void*) == 8, "the record layouts assume 8-byte pointers");

namespace {

std::mutex g_path_mutex;
std::string g_path;
bool g_path_set = false;
// A successful get adds one and releasing that record takes it off again, so matched get and free
// calls bring the count back to 0.
std::atomic<int> g_attached{0};

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS policy(name TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS schedule(id INTEGER PRIMARY KEY, policy TEXT NOT NULL,"
    " name TEXT, copies INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS schedule_residence(schedule_id INTEGER NOT NULL,"
    " copy_index INTEGER NOT NULL, residence TEXT);"
    "CREATE TABLE IF NOT EXISTS stunit(name TEXT PRIMARY KEY, media_type INTEGER NOT NULL,"
    " sub_media_type INTEGER NOT NULL, disk_pool TEXT);"
    "CREATE TABLE IF NOT EXISTS stgroup(name TEXT PRIMARY KEY, selection_method INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS stgroup_member(id INTEGER PRIMARY KEY, grp TEXT NOT NULL, stu TEXT);"
    "CREATE TABLE IF NOT EXISTS slp(name TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS slp_operation(id INTEGER PRIMARY KEY, slp TEXT NOT NULL,"
    " kind INTEGER NOT NULL, storage TEXT);"
    "CREATE TABLE IF NOT EXISTS policy_type(type INTEGER PRIMARY KEY, feature_bits INTEGER NOT NULL);";

// Returns a copy, so the mutex is not held while SQLite opens the file and a concurrent path
// change cannot disturb the string in use.
std::string current_path(bool* set) {
    std::lock_guard<std::mutex> lock(g_path_mutex);
    *set = g_path_set;
    return g_path;
}

// One connection per call: the file may be rewritten by a test between calls.
class Db {
public:
    // A failure leaves db_ null instead of throwing; a Stmt built on it then reports !ok(), so
    // callers need only that one check. Neither mode passes the create flag, so a missing file is
    // an error and is not made.
    explicit Db(bool writable) {
        bool set = false;
        std::string path = current_path(&set);
        if (!set) return;
        int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails, and it must be closed
            // too. Clearing db_ afterwards keeps the destructor from closing it twice.
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Owns one prepared statement. Declare it after its Db: locals are destroyed in reverse order, and
// sqlite3_close refuses to close a connection that still has unfinalized statements.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    // Parameter numbers start at 1, while the column numbers used for reading start at 0.
    // SQLITE_TRANSIENT makes SQLite take its own copy, so v need not outlive the call; a null v is
    // stored as SQL NULL.
    void bind_text(int i, const char* v) {
        if (v)
            sqlite3_bind_text(st_, i, v, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st_, i);
    }
    void bind_int(int i, long long v) { sqlite3_bind_int64(st_, i, v); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(st_); }

private:
    sqlite3_stmt* st_ = nullptr;
};

// Heap copy of a text column; NULL stays NULL. Sets *oom on allocation failure.
char* column_dup(sqlite3_stmt* st, int col, bool* oom) {
    // The text belongs to the statement and is lost at its next step, reset or finalize, hence the
    // heap copy. Records are released with free(), which matches strdup.
    const unsigned char* t = sqlite3_column_text(st, col);
    if (!t) return nullptr;
    char* s = strdup(reinterpret_cast<const char*>(t));
    if (!s) *oom = true;
    return s;
}

// Runs a statement that looks one row up by name; answers SQLITE_ROW, SQLITE_DONE or an error.
int lookup(Stmt& st, const char* name) {
    if (!st.ok()) return SQLITE_ERROR;
    st.bind_text(1, name);
    return st.step();
}

// These overloads let run_insert choose the binding by argument type: strings go to bind_text, and
// an int widens to long long.
void bind_value(Stmt& st, int i, const char* v) { st.bind_text(i, v); }
void bind_value(Stmt& st, int i, long long v) { st.bind_int(i, v); }

// Runs an INSERT whose parameters ?1, ?2, ... are the values in order.
template <typename... Values>
int run_insert(const char* sql, Values... values) {
    // Any failure to open the file or prepare the SQL shows up as !st.ok() below. A broken
    // constraint shows up at step(): adding the same policy name twice gives XDB_E_DATABASE the
    // second time.
    Db db(true);
    Stmt st(db.get(), sql);
    if (!st.ok()) return XDB_E_DATABASE;
    // The comma fold below runs left to right, so the values get parameters 1, 2, 3 in argument
    // order. The order of arguments must therefore match the ?n numbers in the SQL.
    int parameter = 0;
    (bind_value(st, ++parameter, values), ...);
    return st.step() == SQLITE_DONE ? XDB_OK : XDB_E_DATABASE;
}

void free_members(STGROUP_MEMBER* m) {
    while (m) {
        // The link is read before the node is freed, because m->next is gone afterwards.
        STGROUP_MEMBER* next = m->next;
        free(m->stu_name);
        free(m);
        m = next;
    }
}

void free_operations(SS_OPERATION* op) {
    while (op) {
        SS_OPERATION* next = op->next;
        free(op->storage);
        free(op);
        op = next;
    }
}

void free_schedules(SCHED_REC* s) {
    while (s) {
        SCHED_REC* next = s->next;
        free(s->name);
        // Every slot is freed, not just the first `copies` ones: residences are stored by
        // copy_index whatever the copies value says. Unused slots are null from calloc, and free
        // ignores null.
        for (char* r : s->residences) free(r);
        free(s);
        s = next;
    }
}

// Looks one row up by name: XDB_OK with the row in st, else the status of the get call.
int find(Stmt& st, const char* name) {
    // Callers return any non-zero result at once, before they have allocated anything, so these
    // early returns need no clean-up.
    int rc = lookup(st, name);
    if (rc == SQLITE_DONE) return XDB_E_NOT_FOUND;
    return rc == SQLITE_ROW ? XDB_OK : XDB_E_DATABASE;
}

// Reads the rows that `sql` selects for `owner` into a list of new nodes, in
// order; fill reads the statement's current row into its node and answers
// false when a read below it failed.  On failure the nodes and the record's
// name are freed and *head stays NULL.
template <class Node, class Fill>
int read_nodes(const Db& db, const char* sql, const char* owner, char* name, Node** head, void (*free_nodes)(Node*),
               Fill fill) {
    *head = nullptr;
    Stmt st(db.get(), sql);
    if (!st.ok()) {
        free(name);
        return XDB_E_DATABASE;
    }
    st.bind_text(1, owner);
    // tail points at the link to be written next: first *head, then the next field of the newest
    // node. Rows A and B thus give head -> A -> B without walking the list.
    Node** tail = head;
    bool oom = false;
    bool failed = false;
    int rc = SQLITE_DONE;
    // The flags are tested before step(), so a failed fill stops the loop without fetching another
    // row and leaves rc at SQLITE_ROW. A normal end leaves SQLITE_DONE.
    while (!oom && !failed && (rc = st.step()) == SQLITE_ROW) {
        // calloc matters here: a null next ends the list, and null strings let free_nodes release
        // a node that was only partly filled.
        auto* node = static_cast<Node*>(calloc(1, sizeof(Node)));
        if (!node) {
            oom = true;
            break;
        }
        *tail = node;
        // The node is linked before fill runs, so a failure inside fill still frees it with the
        // rest of the list.
        tail = &node->next;
        failed = !fill(st.get(), node, &oom);
    }
    if (oom || failed || (rc != SQLITE_DONE && rc != SQLITE_ROW)) {
        free_nodes(*head);
        *head = nullptr;
        // Ownership of name passes here on failure only. Callers return the status without freeing
        // name; on success they still own it and attach it to the record.
        free(name);
        return oom ? XDB_E_NOMEM : XDB_E_DATABASE;
    }
    return XDB_OK;
}

template <class Rec>
int init_record(Rec* rec, int version) {
    if (!rec) return XDB_E_ARGUMENT;
    // Overwrites pointers without freeing them, so use this on a new or already released record,
    // not on a filled one.
    memset(rec, 0, sizeof *rec);
    rec->version = version;
    return XDB_OK;
}

// A get call attached something exactly when it set the record's name.
template <class Rec, class FreeLists>
void release_record(Rec* rec, char* Rec::*name, FreeLists free_lists) {
    if (!rec) return;
    // Read before the memset below clears the name. Thanks to that clearing, a second release of
    // the same record frees nothing and does not lower the count again.
    bool attached = rec->*name != nullptr;
    free(rec->*name);
    free_lists(*rec);
    memset(rec, 0, sizeof *rec);
    if (attached) --g_attached;
}

}  // namespace

extern "C" {

void xdb_set_database(const char* path) {
    std::lock_guard<std::mutex> lock(g_path_mutex);
    // A separate flag records "no database", since a std::string cannot hold null.
    g_path_set = path != nullptr;
    g_path = path ? path : "";
}

const char* xdb_get_database(void) {
    // Valid until the next xdb_set_database.
    std::lock_guard<std::mutex> lock(g_path_mutex);
    return g_path_set ? g_path.c_str() : nullptr;
}

// Only creates the tables; it does not make path the current database, so xdb_set_database must
// still be called for it.
int xdb_create_database(const char* path) {
    if (!path) return XDB_E_ARGUMENT;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    // Runs on success and failure alike, since a failed open can also leave a handle to close.
    sqlite3_close(db);
    return rc == SQLITE_OK ? XDB_OK : XDB_E_DATABASE;
}

int xdb_exec(const char* sql) {
    if (!sql) return XDB_E_ARGUMENT;
    Db db(true);
    if (!db.get()) return XDB_E_DATABASE;
    return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK ? XDB_OK : XDB_E_DATABASE;
}

int xdb_add_policy(const char* name) { return run_insert("INSERT INTO policy(name) VALUES(?1)", name); }

long long xdb_add_schedule(const char* policy, const char* name, int copies) {
    // Does not use run_insert, because the new id has to be read from the same connection that
    // made the insert, before it is closed.
    Db db(true);
    Stmt st(db.get(), "INSERT INTO schedule(policy, name, copies) VALUES(?1, ?2, ?3)");
    if (!st.ok()) return -1;
    st.bind_text(1, policy);
    st.bind_text(2, name);
    st.bind_int(3, copies);
    if (st.step() != SQLITE_DONE) return -1;
    return sqlite3_last_insert_rowid(db.get());
}

int xdb_add_schedule_residence(long long schedule_id, int copy_index, const char* residence) {
    return run_insert("INSERT INTO schedule_residence(schedule_id, copy_index, residence) VALUES(?1, ?2, ?3)",
                      schedule_id, copy_index, residence);
}

int xdb_add_stunit(const char* name, int media_type, int sub_media_type, const char* disk_pool) {
    return run_insert("INSERT INTO stunit(name, media_type, sub_media_type, disk_pool) VALUES(?1, ?2, ?3, ?4)", name,
                      media_type, sub_media_type, disk_pool);
}

int xdb_add_stgroup(const char* name, int selection_method) {
    return run_insert("INSERT INTO stgroup(name, selection_method) VALUES(?1, ?2)", name, selection_method);
}

int xdb_add_stgroup_member(const char* group, const char* stu) {
    return run_insert("INSERT INTO stgroup_member(grp, stu) VALUES(?1, ?2)", group, stu);
}

int xdb_add_slp(const char* name) { return run_insert("INSERT INTO slp(name) VALUES(?1)", name); }

int xdb_add_slp_operation(const char* slp, int kind, const char* storage) {
    return run_insert("INSERT INTO slp_operation(slp, kind, storage) VALUES(?1, ?2, ?3)", slp, kind, storage);
}

int xdb_add_policy_type(int type, int feature_bits) {
    // OR REPLACE lets a later call change the bits of a type already stored, where a plain INSERT
    // would fail on the primary key.
    return run_insert("INSERT OR REPLACE INTO policy_type(type, feature_bits) VALUES(?1, ?2)", type, feature_bits);
}

int xdb_attached_records(void) { return g_attached.load(); }

// --- storage units ---------------------------------------------------------

int db_initSTUNIT_REC(STUNIT_REC* rec, int version) { return init_record(rec, version); }

int db_getSTUNIT(const char* stu_name, STUNIT_REC* rec) {
    if (!stu_name || !rec) return XDB_E_ARGUMENT;
    Db db(false);
    Stmt st(db.get(), "SELECT name, media_type, sub_media_type, disk_pool FROM stunit WHERE name = ?1");
    if (int rc = find(st, stu_name)) return rc;
    bool oom = false;
    char* label = column_dup(st.get(), 0, &oom);
    char* pool = column_dup(st.get(), 3, &oom);
    // Both copies are tried before the check, so either may have succeeded; free ignores the one
    // that is null.
    if (oom) {
        free(label);
        free(pool);
        return XDB_E_NOMEM;
    }
    rec->label = label;
    rec->media_type = sqlite3_column_int(st.get(), 1);
    // The record field is 16 bits wide, so values must lie within -32768 to 32767 to be kept
    // unchanged.
    rec->sub_media_type = static_cast<int16_t>(sqlite3_column_int(st.get(), 2));
    rec->disk_pool_name = pool;
    ++g_attached;
    return XDB_OK;
}

void db_STUNITfree(STUNIT_REC* rec) {
    release_record(rec, &STUNIT_REC::label, [](STUNIT_REC& r) { free(r.disk_pool_name); });
}

// --- storage groups --------------------------------------------------------

int db_initSTGROUP(STGROUP_REC* rec, int version) { return init_record(rec, version); }

int db_getSTGROUP(const char* group_name, STGROUP_REC* rec) {
    if (!group_name || !rec) return XDB_E_ARGUMENT;
    Db db(false);
    Stmt st(db.get(), "SELECT name, selection_method FROM stgroup WHERE name = ?1");
    if (int rc = find(st, group_name)) return rc;
    bool oom = false;
    char* name = column_dup(st.get(), 0, &oom);
    int method = sqlite3_column_int(st.get(), 1);
    // Nothing to free: the name is the only copy made so far, and it is null when oom is set.
    if (oom) return XDB_E_NOMEM;
    STGROUP_MEMBER* head = nullptr;
    int count = 0;
    if (int rc = read_nodes(db, "SELECT stu FROM stgroup_member WHERE grp = ?1 ORDER BY id", group_name, name, &head,
                            free_members, [&](sqlite3_stmt* row, STGROUP_MEMBER* m, bool* node_oom) {
                                m->stu_name = column_dup(row, 0, node_oom);
                                // Counts rows, including members whose stu is NULL, so
                                // member_count equals the length of the list.
                                ++count;
                                return true;
                            }))
        return rc;
    rec->name = name;
    rec->selection_method = method;
    rec->members = head;
    rec->member_count = count;
    ++g_attached;
    return XDB_OK;
}

void db_STGROUPfree(STGROUP_REC* rec) {
    release_record(rec, &STGROUP_REC::name, [](STGROUP_REC& r) { free_members(r.members); });
}

// --- storage lifecycle policies --------------------------------------------

int db_initSS_REC(SS_REC* rec, int version) { return init_record(rec, version); }

int db_getStorageService(const char* slp_name, SS_REC* rec) {
    if (!slp_name || !rec) return XDB_E_ARGUMENT;
    Db db(false);
    Stmt st(db.get(), "SELECT name FROM slp WHERE name = ?1");
    if (int rc = find(st, slp_name)) return rc;
    bool oom = false;
    char* name = column_dup(st.get(), 0, &oom);
    if (oom) return XDB_E_NOMEM;
    SS_OPERATION* head = nullptr;
    if (int rc = read_nodes(db, "SELECT kind, storage FROM slp_operation WHERE slp = ?1 ORDER BY id", slp_name, name,
                            &head, free_operations, [](sqlite3_stmt* row, SS_OPERATION* op, bool* node_oom) {
                                op->kind = sqlite3_column_int(row, 0);
                                op->storage = column_dup(row, 1, node_oom);
                                return true;
                            }))
        return rc;
    rec->name = name;
    rec->operations = head;
    ++g_attached;
    return XDB_OK;
}

void db_freeSS_REC(SS_REC* rec) {
    release_record(rec, &SS_REC::name, [](SS_REC& r) { free_operations(r.operations); });
}

// --- policies --------------------------------------------------------------

int db_getCLASS(CLASS_REC* rec, const char* policy_name) {
    if (!rec || !policy_name) return XDB_E_ARGUMENT;
    // Policies have no init call, so the record is cleared here, even when the lookup then fails.
    // A record that is still filled must go through db_freeCLASS first, or its lists are lost.
    memset(rec, 0, sizeof *rec);
    Db db(false);
    Stmt st(db.get(), "SELECT name FROM policy WHERE name = ?1");
    if (int rc = find(st, policy_name)) return rc;
    bool oom = false;
    char* name = column_dup(st.get(), 0, &oom);
    if (oom) return XDB_E_NOMEM;

    // Prepared once and run again for each schedule, while read_nodes steps its own statement over
    // the schedules on the same connection.
    Stmt rs(db.get(),
            "SELECT copy_index, residence FROM schedule_residence WHERE schedule_id = ?1"
            " ORDER BY copy_index");
    if (!rs.ok()) {
        free(name);
        return XDB_E_DATABASE;
    }
    SCHED_REC* head = nullptr;
    auto fill = [&](sqlite3_stmt* row, SCHED_REC* s, bool* node_oom) {
        s->name = column_dup(row, 1, node_oom);
        s->copies = sqlite3_column_int(row, 2);
        // SQLite rejects new bindings on a statement that has been stepped and not reset, so the
        // reset must come before bind_int.
        sqlite3_reset(rs.get());
        rs.bind_int(1, sqlite3_column_int64(row, 0));
        int rr = SQLITE_DONE;
        while (!*node_oom && (rr = rs.step()) == SQLITE_ROW) {
            // The stored index picks the slot, so gaps stay null: rows for copies 0 and 2 fill
            // residences[0] and [2] and leave [1] null.
            int idx = sqlite3_column_int(rs.get(), 0);
            // The record has room for a fixed number of copies; the rest cannot be held.
            if (idx < 0 || idx >= XDB_MAX_SCHED_COPIES) continue;
            // Nothing in the table forbids two rows for the same copy; the later one read replaces
            // the earlier, whose string is freed here.
            free(s->residences[idx]);
            s->residences[idx] = column_dup(rs.get(), 1, node_oom);
        }
        // Running out of memory answers true, because read_nodes learns of it through node_oom and
        // reports XDB_E_NOMEM. False is left for a failed read, which becomes XDB_E_DATABASE.
        return *node_oom || rr == SQLITE_DONE;
    };
    if (int rc = read_nodes(db, "SELECT id, name, copies FROM schedule WHERE policy = ?1 ORDER BY id", policy_name,
                            name, &head, free_schedules, fill))
        return rc;
    rec->name = name;
    rec->schedules = head;
    ++g_attached;
    return XDB_OK;
}

void db_freeCLASS(CLASS_REC* rec) {
    release_record(rec, &CLASS_REC::name, [](CLASS_REC& r) { free_schedules(r.schedules); });
}

int grey_boxes(int policy_type, int mask, int flags) {
    (void)mask;
    (void)flags;
    Db db(false);
    Stmt st(db.get(), "SELECT feature_bits FROM policy_type WHERE type = ?1");
    // Errors and unknown types both answer 0, so a caller cannot tell them from a type stored with
    // no bits set.
    if (!st.ok()) return 0;
    st.bind_int(1, policy_type);
    if (st.step() != SQLITE_ROW) return 0;
    return static_cast<int>(sqlite3_column_int64(st.get(), 0));
}

}  // extern "C"
