// Fast-backup eligibility: does the storage behind a policy, schedule, storage
// unit, storage group or lifecycle policy support Veloximator, and which
// storage servers do.  These checks call the library's exported functions
// like any caller and log only through logmsg.
#include "validate_fast_backup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ovralib.h"
#include "rvbase.h"
#include "rvclient.h"
#include "rvmappings.h"
#include "xdb.h"

namespace {

// Also the size of the buffer inside FB_LOG, so it must stay the larger of the two sizes: a site
// with a bigger text_size would let the formatter write past that buffer.
constexpr size_t kCheckText = 2148;  // storage and policy checks
constexpr size_t kQueryText = 1024;  // storage server query

const int kDbMode = 1;
const int64_t kFastBackupFlag = OVRA_DISKGROUP_FLAG_FAST_BACKUP;
const int kGreyBoxMask = 0x40000000;
// Two bits, 0x40000000 and 0x08000000; validate_fast_backup_enabled demands both.
const int kFastBackupBits = 0x48000000;

// The levels of the base library's logmsg that the checks write.
enum LogmsgLevel { kTrace = 2, kError = 16 };

// Where a routine's lines go: logmsg under the routine's own name, each text
// formatted with L_snprintf into `text_size` bytes (longer texts are cut).
struct LogmsgSite {
    const char* function;
    size_t text_size;  // kCheckText or kQueryText
};
static_assert(kQueryText <= kCheckText, "FB_LOG's buffer holds the longest text");

// The one way a line reaches logmsg: FB_LOG(kLog, kError, "format", ...).
#define FB_LOG(site, level, ...)                             \
    do {                                                     \
        char fb_text_[kCheckText];                           \
        L_snprintf(fb_text_, (site).text_size, __VA_ARGS__); \
        logmsg(level, fb_text_, (site).function);            \
    } while (0)

// Passing a null pointer to a %s conversion is undefined, so names that may be missing go through
// here before they are logged.
const char* nz(const char* s) { return s ? s : "(null)"; }

// A missing pointer, an empty text and the literal *NULL* all count as no selection made.
bool empty_selection(const char* s) { return !s || !*s || strcmp(s, "*NULL*") == 0; }

// Device mappings part of the disk pool and storage server checks; the
// mappings are read afresh on every call, as the file may change under us.
int mappings_support_fast_backup(const char* server_type, const LogmsgSite& kLog) {
    MAPPINGS_HANDLE handle = 0;
    if (!InitializeMappings_C_(&handle, getQuendarString("DEVICE_MAPPINGS_FILE"))) {
        // After a failed start the error number is taken from the leading four bytes of the handle
        // variable; copying bytes works whatever type the handle has.
        int32_t err = 0;
        memcpy(&err, &handle, sizeof err);
        FB_LOG(kLog, kError, "Initialize Mappings error(%d)", static_cast<int>(err));
        return 0;
    }
    MAPPINGS_ATTR_QUERY query;
    // Clearing first means that no field, the veloximator answer included, starts with leftover
    // stack data.
    memset(&query, 0, sizeof query);
    // The limit leaves out the last byte, which the memset has already set to 0, so a name that
    // fills the field still ends in a terminator.
    L_strlncpy(query.technology, "QPT", sizeof query.technology - 1);
    L_strlncpy(query.server_type, server_type, sizeof query.server_type - 1);
    L_strlncpy(query.third_key, "", sizeof query.third_key - 1);
    query.selector = MAPPINGS_SELECT_FEATURES;
    // A server type whose attributes cannot be read counts as unsupported, and this is the one
    // negative answer here that writes no line.
    if (!GetExtendedAttributes_C_(&query, &handle)) return 0;
    FB_LOG(kLog, kTrace, "MAPPINGS LOADED FOR %s", query.server_type);
    if (query.veloximator) {
        FB_LOG(kLog, kTrace, "MAPPINGS FEATURE VELOXIMATOR ENABLED");
        return 1;
    }
    FB_LOG(kLog, kError, "MAPPINGS FEATURE VELOXIMATOR DISABLED");
    return 0;
}

// The query's arrays carry their capacity in front, so that
// query_storage_server_free can release every reference they still hold.
struct RecordsHeader {
    // Counts the allocated slots, not the filled ones: an array with 8 slots and 3 selected
    // servers still says 8.
    size_t capacity;
    size_t reserved;  // keeps the records 16-byte aligned
};
static_assert(sizeof(RecordsHeader) == 16, "records must stay aligned behind the header");

const size_t kRecord = sizeof(ovra_storageserverinfo_t);

// Steps back exactly one header. It is valid only for arrays from fb_records_alloc or
// records_resize; with any other pointer it would read memory in front of the block.
RecordsHeader* header_of(ovra_storageserverinfo_t* records) { return reinterpret_cast<RecordsHeader*>(records) - 1; }

ovra_storageserverinfo_t* records_of(RecordsHeader* h) { return reinterpret_cast<ovra_storageserverinfo_t*>(h + 1); }

// Dividing the limit instead of multiplying n keeps the test itself from wrapping around, which
// would let a huge n pass as a small allocation.
bool records_fit(size_t n) { return n <= (SIZE_MAX - sizeof(RecordsHeader)) / kRecord; }

// Grows or shrinks; new records are zeroed. NULL on failure, the old array untouched.
ovra_storageserverinfo_t* records_resize(ovra_storageserverinfo_t* records, size_t n) {
    if (!records_fit(n)) return nullptr;
    RecordsHeader* old = header_of(records);
    size_t had = old->capacity;
    // realloc carries the records over byte for byte, so the references they hold move along.
    // After success the old pointer is dead and the caller must use the returned one.
    auto* h = static_cast<RecordsHeader*>(realloc(old, sizeof(RecordsHeader) + n * kRecord));
    if (!h) return nullptr;
    h->capacity = n;
    // Only the added tail is cleared. Growing from 1 to 5 zeroes slots 1 to 4, so that
    // records_release finds no stray pointers there.
    if (n > had) memset(records_of(h) + had, 0, (n - had) * kRecord);
    return records_of(h);
}

// Releases what every record still holds; the records stay allocated.
void records_release(ovra_storageserverinfo_t* records) {
    // Goes by the capacity in the header, so it needs no count from the caller and also reaches
    // slots beyond the number of servers reported. Unused slots are zero and are passed over.
    size_t n = header_of(records)->capacity;
    for (size_t i = 0; i < n; ++i)
        if (records[i].object_ref) ovra_removeref_storageserver(&records[i]);
}

// References go first, because the slots that hold them vanish with the block. The pointer given
// to free is the header, which is where the allocation begins.
void records_free(ovra_storageserverinfo_t* records) {
    if (!records) return;
    records_release(records);
    free(header_of(records));
}

// NULL arguments of the storage checks answer as a name of another kind: 1,
// with the flag 0 when it can be written.  True when they were handled.
bool null_arguments(const LogmsgSite& kLog, const char* name, const char* name_arg, int* flag, const char* flag_arg,
                    int* answer) {
    if (name && flag) return false;
    // With both missing, the line names the name argument. With only the flag missing, the answer
    // is still 1, but nothing can be written back.
    FB_LOG(kLog, kError, "%s is NULL", name ? flag_arg : name_arg);
    if (flag) *flag = 0;
    *answer = 1;
    return true;
}

// How one kind of configuration record is read and released.
template <class Rec>
struct Lookup {
    // Member functions of the database layer differ only in record type, so each check supplies a
    // table of them; get answers 0 when the name was found.
    int (*init)(Rec*, int);
    int version;
    int (*get)(const char*, Rec*);
    void (*release)(Rec*);
    const char* kind;  // "%s is not a <kind>"
};

// Reads `name` as that kind: not found answers 1 with the flag 0, found sets
// the flag and lets `examine` answer.  The record is released on every path.
template <class Rec, class Examine>
int with_record(const LogmsgSite& kLog, const Lookup<Rec>& lookup, const char* name, int* flag, Examine examine) {
    Rec rec;
    // Runs before the lookup because release is called even when nothing was found, and must then
    // meet an initialised record.
    lookup.init(&rec, lookup.version);
    int answer = 1;
    if (lookup.get(name, &rec) != 0) {
        FB_LOG(kLog, kTrace, "%s is not a %s", name, lookup.kind);
        *flag = 0;
    } else {
        *flag = 1;
        // The flag is already 1 here, so a caller can tell a known name that lacks support (answer
        // 0, flag 1) from an unknown one (answer 1, flag 0).
        answer = examine(rec);
    }
    lookup.release(&rec);
    return answer;
}

}  // namespace

extern "C" {

// Gives an array that the resize, release and free routines can handle. With n of 0 the result is
// a header without records, which is not NULL and still has to be freed.
ovra_storageserverinfo_t* fb_records_alloc(int n) {
    if (n < 0 || !records_fit(static_cast<size_t>(n))) return nullptr;
    // Zeroed memory makes each object_ref start out empty, which records_release depends on.
    auto* h = static_cast<RecordsHeader*>(calloc(1, sizeof(RecordsHeader) + n * kRecord));
    if (!h) return nullptr;
    h->capacity = static_cast<size_t>(n);
    return records_of(h);
}

// --- storage checks ----------------------------------------------------------

int diskpool_support_fast_backup(const char* master_server, const char* disk_group_name) {
    // Support needs two things: the fast-backup flag on the disk group, and a device mapping for
    // its server type with the feature enabled. Any failed lookup on the way answers 0.
    static const LogmsgSite kLog = {"diskpool_support_fast_backup", kCheckText};
    if (!master_server) {
        FB_LOG(kLog, kError, "master_server is NULL");
        return 0;
    }
    if (!disk_group_name) {
        FB_LOG(kLog, kError, "disk_group_name is NULL");
        return 0;
    }
    FB_LOG(kLog, kTrace, "validating master server %s, disk group name %s", master_server, disk_group_name);

    ovra_diskgroup_t key;
    memset(&key, 0, sizeof key);
    L_strlcpy(key.name, disk_group_name, sizeof key.name);
    L_strlcpy(key.server_type, "DiskPool", sizeof key.server_type);
    L_strlcpy(key.master_server, master_server, sizeof key.master_server);
    ovra_diskgroupinfo_t info;
    // The failure path below also releases this record, so its object_ref must be empty should the
    // lookup fail before storing anything.
    memset(&info, 0, sizeof info);
    if (ovra_get_diskgroupinfo(&key, kDbMode, &info) != 0) {
        FB_LOG(kLog, kError, "get disk group info failed");
        // A lookup that fails after storing its result would otherwise leak it.
        ovra_removeref_diskgroupinfo(&info);
        return 0;
    }

    // From here on the record may hold a reference, so the branches only set the answer and all
    // meet at the one release below.
    int answer = 0;
    int64_t flags = 0;
    if (ovra_diskgroup_flags(&info, &flags) != 0) {
        FB_LOG(kLog, kError, "get disk group flags failed");
    } else if (!(flags & kFastBackupFlag)) {
        FB_LOG(kLog, kError, "disk group does not support fast backup");
    } else {
        FB_LOG(kLog, kTrace, "disk group support fast backup");
        // Uses the server type from the fetched record, not the "DiskPool" text of the lookup key.
        answer = mappings_support_fast_backup(info.diskgroup.server_type, kLog);
    }
    ovra_removeref_diskgroupinfo(&info);
    return answer;
}

int storage_unit_support_fast_backup(const char* stu_name, int* is_stu) {
    static const LogmsgSite kLog = {"storage_unit_support_fast_backup", kCheckText};
    int answer = 0;
    if (null_arguments(kLog, stu_name, "stu_name", is_stu, "is_stu", &answer)) return answer;
    char master[257];
    memset(master, 0, sizeof master);
    // Failure here leaves the caller's flag untouched. The callers in these checks set it to 0
    // beforehand, so they read a defined value next to the answer 0.
    if (db_getservernameEx(master, sizeof master) != 0) {
        FB_LOG(kLog, kError, "get master server name failed");
        return 0;
    }
    static const Lookup<STUNIT_REC> kStorageUnit = {db_initSTUNIT_REC, 1, db_getSTUNIT, db_STUNITfree, "storage unit"};
    return with_record(kLog, kStorageUnit, stu_name, is_stu, [&](const STUNIT_REC& rec) {
        // Either disk media type will do, but the sub media type must be STSDYNAMIC as well, since
        // only then is the disk pool looked up.
        bool disk = rec.media_type == XDB_MEDIA_DISK || rec.media_type == XDB_MEDIA_DISK_ALT;
        if (!disk || rec.sub_media_type != XDB_SUBMEDIA_STSDYNAMIC) {
            FB_LOG(kLog, kTrace, "%s is not a disk media or the sub media type is not STSDYNAMIC", stu_name);
            return 0;
        }
        if (!diskpool_support_fast_backup(master, rec.disk_pool_name)) {
            FB_LOG(kLog, kError, "the STU %s does not support veloximator", stu_name);
            return 0;
        }
        return 1;
    });
}

// A known group must use the FAILOVER method and each of its members must be a known, supporting
// storage unit. The first member that fails ends the walk; a group with no members answers 1.
int storage_group_support_fast_backup(const char* group_name, int* is_group) {
    static const LogmsgSite kLog = {"storage_group_support_fast_backup", kCheckText};
    int answer = 0;
    if (null_arguments(kLog, group_name, "group_name", is_group, "is_group", &answer)) return answer;
    static const Lookup<STGROUP_REC> kStorageGroup = {db_initSTGROUP, 1, db_getSTGROUP, db_STGROUPfree,
                                                      "storage group"};
    return with_record(kLog, kStorageGroup, group_name, is_group, [&](const STGROUP_REC& rec) {
        if (rec.selection_method != XDB_STGROUP_FAILOVER) {
            FB_LOG(kLog, kError,
                   "the storage group %s does not support veloximator because its selection "
                   "method is not FAILOVER",
                   group_name);
            return 0;
        }
        for (const STGROUP_MEMBER* m = rec.members; m; m = m->next) {
            int member_is_stu = 0;
            if (!storage_unit_support_fast_backup(m->stu_name, &member_is_stu)) {
                FB_LOG(kLog, kError, "the STU %s in the group %s does not support veloximator", nz(m->stu_name),
                       group_name);
                return 0;
            }
            // An unknown unit answers 1 with the flag 0, so the answer alone would let it through.
            // A member without a name ends here too.
            if (!member_is_stu) {
                FB_LOG(kLog, kError, "the STU %s in the group %s is not a valid STU", nz(m->stu_name), group_name);
                return 0;
            }
        }
        return 1;
    });
}

// Walks the backup operations in list order and ignores the other kinds. Each storage is tried as
// a group first, then as a unit. A supporting group ends the walk with 1, and a failing or unknown
// storage ends it with 0.
int slp_support_fast_backup(const char* slp_name, int* is_slp) {
    static const LogmsgSite kLog = {"slp_support_fast_backup", kCheckText};
    int answer = 0;
    if (null_arguments(kLog, slp_name, "slp_name", is_slp, "is_slp", &answer)) return answer;
    static const Lookup<SS_REC> kLifecyclePolicy = {db_initSS_REC, 0, db_getStorageService, db_freeSS_REC, "SLP"};
    return with_record(kLog, kLifecyclePolicy, slp_name, is_slp, [&](const SS_REC& rec) {
        // Stays 1 when the policy has no backup operation, so such a policy counts as supporting.
        int last = 1;
        for (const SS_OPERATION* op = rec.operations; op; op = op->next) {
            if (op->kind != XDB_SLP_OP_BACKUP) continue;
            if (!op->storage) {
                FB_LOG(kLog, kError, "a backup storage in SLP %s must be specified", slp_name);
                return 0;
            }
            int is_group = 0;
            if (!storage_group_support_fast_backup(op->storage, &is_group)) {
                FB_LOG(kLog, kError, "the storage group %s in the SLP %s does not support veloximator", op->storage,
                       slp_name);
                return 0;
            }
            if (is_group) {
                // The first backup storage that is a supporting group decides.
                FB_LOG(kLog, kTrace, "the storage group %s in the SLP %s supports veloximator", op->storage, slp_name);
                return 1;
            }
            // Reached when the group check answered 1 with its flag 0, meaning that the name is no
            // group and may still be a unit.
            int is_stu = 0;
            last = storage_unit_support_fast_backup(op->storage, &is_stu);
            if (!last) {
                FB_LOG(kLog, kError, "the STU %s in the SLP %s does not support veloximator", op->storage, slp_name);
                return 0;
            }
            if (!is_stu) {
                FB_LOG(kLog, kError, "the STU %s in the SLP %s is neither storage unit nor storage group", op->storage,
                       slp_name);
                return 0;
            }
        }
        return last;
    });
}

// Tries the name as a lifecycle policy, then as a storage group, then as a storage unit. For a
// plain unit, the first two checks answer 1 with the flag 0 and the third decides; a name that
// none of them knows answers 0.
int residence_support_fast_backup(const char* residence) {
    static const LogmsgSite kLog = {"residence_support_fast_backup", kCheckText};
    if (!residence) {
        FB_LOG(kLog, kError, "residence is NULL");
        return 0;
    }
    // The first kind that knows the name decides.
    static const struct {
        int (*check)(const char*, int*);
        const char* kind;
    } kKinds[] = {{slp_support_fast_backup, "SLP"},
                  {storage_group_support_fast_backup, "storage group"},
                  {storage_unit_support_fast_backup, "storage unit"}};
    for (const auto& k : kKinds) {
        int found = 0;
        // An answer of 0 stops the search even if the flag was never set, as when the master
        // server name cannot be read.
        if (!k.check(residence, &found)) {
            FB_LOG(kLog, kTrace, "%s %s does not support veloximator ", k.kind, residence);
            return 0;
        }
        if (found) {
            FB_LOG(kLog, kTrace, "%s %s supports veloximator ", k.kind, residence);
            return 1;
        }
    }
    FB_LOG(kLog, kError, "%s is not a valid residence", residence);
    return 0;
}

// --- policy validation -------------------------------------------------------

int validate_fast_backup_residence(const CLASS_REC* policy, const CLASS_ATTR* attributes) {
    static const LogmsgSite kLog = {"validate_fast_backup_residence", kCheckText};
    if (!policy || !attributes) {
        FB_LOG(kLog, kError, "%s is NULL", policy ? "policy attributes" : "policy");
        return OVRA_FB_E_NULL_ARGUMENT;
    }
    // Just 0 skips the checks here, whereas validate_fast_backup_enabled goes on only for exactly
    // 1.
    if (attributes->veloximator == 0) return OVRA_FB_OK;

    bool any_schedule = false;
    bool every_schedule_selects = true;
    for (const SCHED_REC* s = policy->schedules; s; s = s->next) {
        any_schedule = true;
        // A stored count of 0 is read as one copy, so the first residence is still looked at.
        int copies = s->copies == 0 ? 1 : s->copies;
        if (copies > XDB_MAX_SCHED_COPIES) {
            // The record has no room for more; the count itself is damaged.
            FB_LOG(kLog, kError, "schedule %s has %d copies, checking the first %d", nz(s->name), copies,
                   XDB_MAX_SCHED_COPIES);
            copies = XDB_MAX_SCHED_COPIES;
        }
        bool selects = false;
        for (int i = 0; i < copies; ++i) {
            const char* r = s->residences[i];
            if (empty_selection(r)) continue;
            selects = true;
            FB_LOG(kLog, kTrace, "validating %s in schedule", r);
            if (!residence_support_fast_backup(r)) return OVRA_FB_E_SCHEDULE_STORAGE;
        }
        // One selected copy is enough for a schedule to count as selecting: with copies of "unit1"
        // and an empty name, only "unit1" is checked and the schedule still overrides the policy.
        if (!selects) every_schedule_selects = false;
    }
    // The policy's own selections matter as soon as one schedule leaves its storage open. With two
    // schedules of which one selects, the code goes on to the policy list; any_schedule keeps a
    // policy without schedules from passing here.
    if (any_schedule && every_schedule_selects) {
        FB_LOG(kLog, kTrace, "all schedules overwrite the policy storage selections");
        return OVRA_FB_OK;
    }

    int count = attributes->residence_count;
    if (count <= 0) return OVRA_FB_OK;
    if (count > XDB_MAX_POLICY_RESIDENCES) {
        FB_LOG(kLog, kError, "the policy has %d storage selections, checking the first %d", count,
               XDB_MAX_POLICY_RESIDENCES);
        count = XDB_MAX_POLICY_RESIDENCES;
    }
    for (int i = 0; i < count; ++i) {
        const char* r = attributes->residences[i];
        // Unlike in a schedule, an empty entry is an error here, because there is no further level
        // to fall back on.
        if (empty_selection(r)) {
            FB_LOG(kLog, kError, "you must select a storage with a veloximator enabled policy");
            return OVRA_FB_E_NO_STORAGE;
        }
        FB_LOG(kLog, kTrace, "validating %s", r);
        if (!residence_support_fast_backup(r)) return OVRA_FB_E_POLICY_STORAGE;
    }
    return OVRA_FB_OK;
}

// Tests policy type, encryption and compression before the storage, so the database and server
// lookups run only for a policy that passes the attribute tests.
int validate_fast_backup_enabled(const CLASS_REC* policy, const CLASS_ATTR* attributes) {
    static const LogmsgSite kLog = {"validate_fast_backup_enabled", kCheckText};
    if (!policy || !attributes) {
        FB_LOG(kLog, kError, "%s is NULL", policy ? "policy attributes" : "policy");
        return OVRA_FB_E_NULL_ARGUMENT;
    }
    if (attributes->veloximator != 1) return OVRA_FB_OK;
    int bits = grey_boxes(attributes->policy_type, kGreyBoxMask, 0);
    // Comparing with the whole mask requires both bits: a result of 0x40000000 alone is turned
    // down.
    if ((bits & kFastBackupBits) != kFastBackupBits) {
        FB_LOG(kLog, kError, "veloximator is not supported for policy type");
        return OVRA_FB_E_NOT_SUPPORTED;
    }
    if (attributes->client_encrypt) {
        FB_LOG(kLog, kError, "veloximator is not supported with client encryption");
        return OVRA_FB_E_NOT_SUPPORTED;
    }
    if (attributes->client_compress) {
        FB_LOG(kLog, kError, "veloximator is not supported with client compress");
        return OVRA_FB_E_NOT_SUPPORTED;
    }
    return validate_fast_backup_residence(policy, attributes);
}

// The attributes judged are the caller's; the record read from the database contributes only its
// schedules.
int validate_fast_backup_by_classname(const char* policy_name, const CLASS_ATTR* attributes) {
    static const LogmsgSite kLog = {"validate_fast_backup_by_classname", kCheckText};
    if (!policy_name || !attributes) {
        FB_LOG(kLog, kError, "%s is NULL", policy_name ? "policy attributes" : "policy name");
        return OVRA_FB_E_NULL_ARGUMENT;
    }
    CLASS_REC policy;
    memset(&policy, 0, sizeof policy);
    int status = db_getCLASS(&policy, policy_name);
    if (status != 0) {
        FB_LOG(kLog, kError, "db_getCLASS failed: %s (%d)", getECmsg(status), status);
        // The database status is passed on unchanged, so callers can receive values other than the
        // OVRA_FB codes.
        return status;
    }
    status = validate_fast_backup_enabled(&policy, attributes);
    db_freeCLASS(&policy);
    return status;
}

// --- storage server query ----------------------------------------------------

int storage_server_support_fast_backup(ovra_storageserverinfo_t* record) {
    static const LogmsgSite kLog = {"storage_server_support_fast_backup", kQueryText};
    if (!record) return 0;
    return mappings_support_fast_backup(record->stserver.server_type, kLog);
}

// Default test for select_storage_servers: a server is kept when its state is not 0 and its type
// has the feature. State starts at 0, so a state call that writes nothing rejects the server.
int storage_server_filter(ovra_storageserverinfo_t* record) {
    if (!record) return 0;
    int state = 0;
    ovra_storageserver_state(record, &state);
    return state != 0 && storage_server_support_fast_backup(record) == 1;
}

// Fetches the complete list, growing the array until it fits. From capacity 1 with 5 servers, the
// first call reports 5, the array grows to 5 and the second call fills it. Afterwards capacity
// holds the number of servers. Once fetching has begun, a failure frees the array and sets the
// caller's pointer to NULL; refused arguments leave the array alone.
int get_all_storage_servers(ovra_storageserverinfo_t** records, int* capacity) {
    static const LogmsgSite kLog = {"get_all_storage_servers", kQueryText};
    // The header is read last, after the pointers were tested. A capacity above the allocated one
    // is refused, as the memset and the fetch would write past the block.
    if (!records || !capacity || !*records || *capacity < 0 ||
        static_cast<size_t>(*capacity) > header_of(*records)->capacity) {
        FB_LOG(kLog, kError, "function is missing some of the required parameter values, returning");
        return OVRA_FB_E_NULL_ARGUMENT;
    }
    int avail = 0;
    for (int call = 1;; ++call) {
        FB_LOG(kLog, kTrace, "calling ovra_get_storageserverinfo_list for %d storage servers", *capacity);
        // A refetch replaces the records: give back what the last round stored.
        records_release(*records);
        // Must follow the release: wiping the slots first would lose the references they hold.
        memset(*records, 0, static_cast<size_t>(*capacity) * kRecord);
        avail = 0;
        int status = ovra_get_storageserverinfo_list("", kDbMode, *records, *capacity, &avail);
        if (status != 0) {
            FB_LOG(kLog, kError, "ovra_get_storageserverinfo_list call failed, jx_status = %d", status);
            records_free(*records);
            *records = nullptr;
            return status;
        }
        if (avail < 0) avail = 0;
        // An exact fit is complete; only a larger number forces another round.
        if (avail <= *capacity) break;
        if (call == FB_MAX_LIST_CALLS) {
            // The list grew on every call; an answer from any one of them would be incomplete.
            FB_LOG(kLog, kError, "storage server list still growing after %d calls, giving up", call);
            records_free(*records);
            *records = nullptr;
            return OVRA_E_NULL_RESULT;
        }
        *capacity = avail;
        FB_LOG(kLog, kTrace, "needs to make another call with %d storage servers", *capacity);
        ovra_storageserverinfo_t* grown = records_resize(*records, static_cast<size_t>(*capacity));
        if (!grown) {
            FB_LOG(kLog, kError, "ovra_get_storageserverinfo_list call failed, jx_status = %d", OVRA_FB_E_NO_MEMORY);
            // A failed resize leaves the old array alive with the references of the last fetch, so
            // it still has to be freed here.
            records_free(*records);
            *records = nullptr;
            return OVRA_FB_E_NO_MEMORY;
        }
        *records = grown;
    }
    FB_LOG(kLog, kTrace, "ovra_get_storageserverinfo_list returned %d storage servers, jx_status = %d", avail, 0);
    *capacity = avail;
    return OVRA_FB_OK;
}

// Fetches all servers and packs those that pass the test to the front, in their old order. Success
// with nothing selected gives a NULL array and a count of 0, so callers must look at the count
// before using the array.
int select_storage_servers(ovra_storageserverinfo_t** records, int* count, storage_server_test_fn test) {
    static const LogmsgSite kLog = {"select_storage_servers", kQueryText};
    if (!test) {
        FB_LOG(kLog, kError, "function is missing some of the required parameter values, returning");
        return OVRA_FB_E_NULL_ARGUMENT;
    }
    // The fetch checks the array and the count itself.
    int status = get_all_storage_servers(records, count);
    if (status != 0) return status;

    ovra_storageserverinfo_t* a = *records;
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        if (!test(&a[i])) {
            // A rejected record gives up its reference at once, so its slot can be overwritten
            // later without a leak.
            ovra_removeref_storageserver(&a[i]);
            continue;
        }
        // With keep, drop, keep, record 0 stays, record 1 is released and record 2 is copied into
        // slot 1. Without clearing the source slot, freeing the array would release that reference
        // twice.
        if (kept != i) {
            memcpy(&a[kept], &a[i], kRecord);
            a[i].object_ref = nullptr;  // the reference moved with the record
        }
        ++kept;
    }
    if (kept > 0) {
        // The array is not shrunk. Its header keeps the full capacity, and the slots behind the
        // kept records have been emptied, so freeing it later releases each kept reference once.
        FB_LOG(kLog, kTrace, "%d records of server selected", kept);
        *count = kept;
        return OVRA_FB_OK;
    }
    records_free(*records);
    *records = nullptr;
    *count = 0;
    return OVRA_FB_OK;
}

int query_storage_server_support_fast_backup(ovra_storageserverinfo_t** sts_info_buf, int* sts_avail_count) {
    static const LogmsgSite kLog = {"query_storage_server_support_fast_backup", kQueryText};
    if (!sts_info_buf || !sts_avail_count) {
        FB_LOG(kLog, kError, "sts_info_buf or sts_avail_count is NULL");
        return OVRA_FB_E_NULL_ARGUMENT;
    }
    // One slot is enough to start with, since the fetch enlarges the array to the number the
    // server reports.
    ovra_storageserverinfo_t* records = fb_records_alloc(1);
    if (!records) {
        FB_LOG(kLog, kError, "failed to alloc memory for storage server info");
        return OVRA_FB_E_NO_MEMORY;
    }
    int count = 1;
    int status = select_storage_servers(&records, &count, storage_server_filter);
    if (status != 0) {
        // After a failed fetch the pointer is usually NULL already, which records_free accepts; it
        // still frees the array if the arguments were refused. The caller's outputs are written
        // only on success.
        records_free(records);
        return status;
    }
    *sts_avail_count = count;
    *sts_info_buf = records;
    return OVRA_FB_OK;
}

// Accepts the NULL that a query without matches hands out. It also drops the references, so
// callers must not use plain free on the array.
void query_storage_server_free(ovra_storageserverinfo_t* sts_info_buf) { records_free(sts_info_buf); }

}  // extern "C"
