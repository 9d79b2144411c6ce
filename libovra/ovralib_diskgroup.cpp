// Exported disk group operations: lists, info and member lists, creation,
// import, merge, deletion, storage server membership, updates and the
// property readers of a held DiskGroupInfo.
#include "ovralib_operation.h"
#include "ovralib_popext.h"

#include "rvbase.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace ovralib;
using DiskService::DiskServiceHelper;
using DiskService::DiskServiceMgr_var;

namespace {

// ---------------------------------------------------------------------------
// Lists of a set of storage servers

struct GroupListCall {
    // Names the remote call in both the call trace and the nil-result line, so the two log lines
    // of one request can be matched.
    const char* op;           // remote operation
    const char* result_type;  // for the nil-result line
    // The two list functions put the prefix of the count line first and the name of one entry
    // second; both are handed on to fill_list through `fill`.
    ListTexts texts;
};

// Steps shared by ovra_get_diskgroup_list and ovra_get_diskgroupinfo_list;
// `invoke` makes the remote call, `fill` converts the returned sequence.
template <class Invoke, class Fill>
int get_group_list(const Operation& op, const GroupListCall& call, const ovra_storageserver_t* stservers,
                   int num_stservers, int flag1, int flag2, int dbmode, ovra_diskgroupinfo_t* diskgroups,
                   int num_alloc_diskgroups, int* num_avail_diskgroups, Invoke&& invoke, Fill&& fill) {
    // Arguments are checked before the guarded part, so a bad one costs no connection. A count of
    // 0 passes the not_negative checks, but the array pointers must be non-NULL even then.
    // Throughout these functions a helper status of 0 means go on, and the first other value is
    // returned as it is.
    if (int rc = op.check_args({not_null(stservers, "stservers"), not_negative(num_stservers, "num_stservers"),
                                not_null(diskgroups, "diskgroups"),
                                not_negative(num_alloc_diskgroups, "num_alloc_diskgroups"),
                                not_null(num_avail_diskgroups, "num_avail_diskgroups")}))
        return rc;
    // The whole remote part runs inside this lambda, and its return value becomes the status of
    // the call. The _var locals live in here too, so each early return releases what was built up
    // to that point.
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::StorageServerSeq_var servers;
        // Converts the caller's array into the sequence that the remote call takes. `servers` owns
        // that sequence, and `invoke` only borrows it through servers.in().
        if (int rc = op.populate_stslist(stservers, num_stservers, servers)) return rc;
        CORBA::Long mode;
        // The caller's dbmode is translated to the server's value here; `invoke` must be given
        // `mode`, not the raw number.
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        op.trace_call(call.op);
        // `result` is a _var returned by value, so it owns the sequence until this lambda ends;
        // `fill` may therefore read it but must not keep pointers into it without taking its own
        // reference. The int flags become bools, so 2 and -1 both count as set.
        auto result = invoke(ovra, servers.in(), flag1 != 0, flag2 != 0, mode);
        // A nil sequence has to be caught before result.in(), which would otherwise hand `fill` a
        // reference to nothing.
        if (int rc = op.nil_result(result.operator->(), call.op, call.result_type)) return rc;
        return fill(result.in(), call.texts);
    });
}

// Operations are constants at namespace scope because helpers, lambdas and the static MemberList
// tables refer to them by reference and would dangle with a shorter-lived object.
constexpr Operation kGetDiskGroupList("ovra_get_diskgroup_list", kUnitDiskGroup);
constexpr Operation kGetDiskGroupInfoList("ovra_get_diskgroupinfo_list", kUnitDiskGroup);

// ---------------------------------------------------------------------------
// Lists by storage unit label

constexpr Operation kGetInfoListByLabel("ovra_get_diskgroupinfo_list_by_storage_unit_label", kUnitDiskGroup);
constexpr Operation kGetLsuListByLabel("ovra_get_QPT_LSU_list_by_storage_unit_label", kUnitDiskGroup);
// Shared by the trace, the nil-result line and, with its prefix text below, the count line of both
// lists, which make the same remote call and differ in what they build from the answer.
constexpr char kByLabelOp[] = "getDiskGroupInfoListByStorageUnitLabel";
constexpr char kByLabelCount[] = "getDiskGroupInfoListByStorageUnitLabel - #diskgroups = ";

// Connection, input trace and the remote call of both lists by label.
// Answers the status; `result` receives the sequence.
int call_by_label(const Operation& op, const char* master_server, const char* storage_unit_label,
                  const char* server_type, int option, DiskService::DiskGroupInfoSeq_var& result) {
    // NULL and an empty string are treated alike: both are sent as "". The filter is replaced
    // before the logging below, which therefore shows the value actually sent and never streams a
    // NULL pointer.
    const char* type_filter = (server_type && *server_type) ? server_type : "";
    DiskServiceMgr_var ovra;
    // The callers have already refused a NULL master_server or storage_unit_label; a new caller
    // must do the same, since both are logged and sent here unchecked.
    if (int rc = op.connect(ovra)) return rc;
    if (logging()) {
        op.log(LOG_TRACE, Msg() << "master_server = " << master_server);
        op.log(LOG_TRACE, Msg() << "storage_unit_label = " << storage_unit_label);
        op.log(LOG_TRACE, Msg() << "server_type = " << type_filter);
    }
    op.trace_call(kByLabelOp);
    // The caller's _var takes over the returned sequence. Element pointers and strings that the
    // callers pick out of it stay valid only while that variable lives.
    result = ovra->getDiskGroupInfoListByStorageUnitLabel(master_server, storage_unit_label, type_filter, option, "");
    return op.nil_result(result.operator->(), kByLabelOp, "DiskGroupInfo");
}

// Bytes for `count` records, or false when that does not fit a size_t or
// the count an int.
bool block_size(size_t count, size_t record_size, size_t& bytes) {
    // Dividing instead of multiplying keeps the test itself from overflowing. With a 32-bit size_t
    // and records of 1000 bytes, SIZE_MAX / 1000 is 4294967, so 4294968 records are refused,
    // whereas with 64 bits the INT_MAX limit is reached first. `record_size` must not be 0, and
    // `bytes` is left unset when the answer is false.
    if (count > static_cast<size_t>(INT_MAX) || count > SIZE_MAX / record_size) return false;
    bytes = count * record_size;
    return true;
}

// A malloc'ed block of disk group records not yet handed out: on an early
// exit it gives back the references of the filled entries and the block.
struct PendingGroupBlock {
    // Owned by this struct until release(). The struct must not be copied, since both copies would
    // free the same block.
    ovra_diskgroupinfo_t* block = nullptr;
    // Counts the leading entries whose object_ref has been set. Entries beyond it are raw malloc
    // memory, so the destructor must not look at their slots.
    int filled = 0;
    ~PendingGroupBlock() {
        if (!block) return;
        // The references go first, because the slots that hold them lie inside the block freed
        // next.
        for (int i = 0; i < filled; ++i) release_slot<DiskService::DiskGroupInfo>(block[i].object_ref);
        std::free(block);
    }
    // Passes the block and the references in its entries to the caller. Clearing `block` turns the
    // destructor into a no-op, so call this only once nothing can fail any more.
    ovra_diskgroupinfo_t* release() {
        ovra_diskgroupinfo_t* out = block;
        block = nullptr;
        return out;
    }
};

// A malloc'ed block of QPT LSU records, grown per disk group and freed
// unless handed out.
struct LsuBlock {
    // NULL until the first reserve(). Growing may move it, so a pointer or reference to an entry
    // holds only until the next reserve().
    ovra_QPT_lsu_t* block = nullptr;
    // Entries the block has room for, not entries in use; the caller counts those itself. It is
    // meaningful only while `block` is set.
    size_t capacity = 0;  // entries
    ~LsuBlock() { std::free(block); }

    // Room for `entries` in all; never asks realloc for 0 bytes (that would
    // free the block) and keeps the old block when growing fails.
    int reserve(const Operation& op, size_t entries) {
        // Sizes are exact, with no spare room. For groups of 0, 5 and 3 volumes the requests are
        // 0, 5 and 8 entries: malloc of 1 byte with capacity 0, then realloc to 5, then realloc to
        // 8.
        size_t bytes;
        if (!block) {
            // block_size must come first in the condition, since `bytes` has no value until it
            // succeeds. A request for 0 entries still allocates 1 byte, so `block` becomes
            // non-NULL and a NULL from malloc can only mean failure.
            if (!block_size(entries, sizeof(ovra_QPT_lsu_t), bytes) ||
                !(block = static_cast<ovra_QPT_lsu_t*>(std::malloc(bytes ? bytes : 1)))) {
                op.log(LOG_TRACE, "malloc failed for ovra_QPT_lsu_t list");
                return OVRA_E_OBJECT_NOT_CREATED;
            }
            capacity = entries;
            return 0;
        }
        // Also catches a request for 0 entries on an existing block. Skipped volumes can leave
        // room over: with 4 reserved and 3 used, a following group of 1 volume asks for 3 + 1 = 4
        // and needs no growth.
        if (entries <= capacity) return 0;
        void* grown = nullptr;
        // The result goes to `grown` first: assigning a failed realloc straight to `block` would
        // lose the only pointer to the old records, which the destructor still has to free.
        if (!block_size(entries, sizeof(ovra_QPT_lsu_t), bytes) || !(grown = std::realloc(block, bytes))) {
            op.log(LOG_TRACE, "realloc failed for ovra_QPT_lsu_t list");
            return OVRA_E_OBJECT_NOT_CREATED;
        }
        block = static_cast<ovra_QPT_lsu_t*>(grown);
        capacity = entries;
        return 0;
    }
    ovra_QPT_lsu_t* release() {
        ovra_QPT_lsu_t* out = block;
        block = nullptr;
        return out;
    }
};

// ---------------------------------------------------------------------------
// Disk group info and its members

constexpr Operation kGetDiskGroupInfo("ovra_get_diskgroupinfo", kUnitDiskGroup);

// Names and texts of one member reader.
struct MemberList {
    // A reference, so it must name an object that outlives the table; the tables are
    // function-local statics and refer to the namespace-scope constants.
    const Operation& op;
    // This name and the two after it are the parameter names of the exported function, so that a
    // failed check reports the argument as its caller knows it.
    const char* array_name;
    const char* alloc_name;
    const char* avail_name;
    ListTexts texts;
};

// The shape of the four member readers: checks, held-object check, and a
// clearing list fill over the member sequence that `member` picks.
template <class Entry, class Member, class Extract>
int read_members(const MemberList& list, const ovra_diskgroupinfo_t* diskgroupinfo, Entry* entries, int num_alloc,
                 int* num_avail, Member&& member, Extract&& extract) {
    const Operation& op = list.op;
    // The pointer to the record must be checked before the lambda below reads its object_ref.
    if (int rc = op.check_args({not_null(diskgroupinfo, "diskgroupinfo"), not_null(entries, list.array_name),
                                not_negative(num_alloc, list.alloc_name), not_null(num_avail, list.avail_name)}))
        return rc;
    return op.guarded([&]() -> int {
        // Members are read from the object held in the record's object_ref, without op.connect or
        // a request to the manager. The record must therefore have been filled by a call that
        // holds the object, such as ovra_get_diskgroupinfo; one filled by hand has nothing to
        // read.
        auto* info = op.held<DiskService::DiskGroupInfo>(diskgroupinfo->object_ref, "DiskGroupInfo");
        if (!info) return OVRA_E_INVALID_ARGUMENT;
        // `member` answers a reference into the held object, so no copy of the sequence is made
        // and the record has to keep its object for the duration of the fill.
        return op.fill_list<ListForm::Clearing>(member(info), entries, num_alloc, num_avail, list.texts, extract);
    });
}

constexpr Operation kGetVolumes("ovra_get_diskgroup_volumes", kUnitDiskGroup);
constexpr Operation kGetStservers("ovra_get_diskgroup_stservers", kUnitDiskGroup);
constexpr Operation kGetDatamovers("ovra_get_diskgroup_datamovers", kUnitDiskGroup);
constexpr Operation kGetDisks("ovra_get_diskgroup_disks", kUnitDiskGroup);

// ---------------------------------------------------------------------------
// Creation, import, merge, deletion

constexpr Operation kCreate("ovra_create_diskgroup", kUnitDiskGroup);
constexpr Operation kImport("ovra_import_diskgroup", kUnitDiskGroup);
constexpr Operation kMerge("ovra_merge_diskgroups", kUnitDiskGroup);
constexpr Operation kDelete("ovra_delete_diskgroup", kUnitDiskGroup);

// The end of an audited change answered with a DiskGroup: the nil check,
// the audit number read from the result, the single record (zero-filled
// first when `cleared`) and the audit status; `name` is read after the
// extraction.
int audited_change(const Operation& op, const char* remote_op, DiskService::DiskGroup* result,
                   ovra_diskgroupinfo_t* record, const decltype(ovra_diskgroup_t::name)& name, bool cleared = false) {
    // The nil check comes before any use of `record`, so a nil answer leaves the caller's record
    // as it was. `result` is borrowed; the caller's _var still owns it.
    if (int rc = op.nil_result(result, remote_op, "DiskGroup")) return rc;
    // The audit number travels back as a property of the returned group and becomes the status at
    // the end. The change has already been made on the server by then, so a nonzero answer from
    // audit_status does not mean that nothing was changed.
    CORBA::Long audit = audit_number(result->properties());
    if (cleared) std::memset(record, 0, sizeof *record);
    // `name` is a reference to the array itself, not a copy, so it may lie inside `record`;
    // ovra_delete_diskgroup relies on this. The status returned below comes from the audit number,
    // not from the extraction.
    op.extracted(ovral_extract_diskgroup(result, record), "diskgroupinfo", name);
    return audit_status(audit);
}

// ---------------------------------------------------------------------------
// Storage server membership

constexpr Operation kAddStserver("ovra_add_diskgroup_stserver", kUnitDiskGroup);
constexpr Operation kRemoveStserver("ovra_remove_diskgroup_stserver", kUnitDiskGroup);

// The shape of both membership changes: populate the group and the server, attach the reason, make
// the call through `invoke`. The remote answer is a number, not a DiskGroup, so there is no nil
// check, no audit number and no record to fill; membership_status turns the number into the
// status.
template <class Invoke>
int change_membership(const Operation& op, const char* remote_op, const char* refused_text,
                      const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver, const char* reason,
                      Invoke&& invoke) {
    if (int rc = op.check_args({not_null(diskgroup, "diskgroup"), not_null(stserver, "stserver")})) return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        DiskService::StorageServerSeq_var servers;
        // A single server is still populated as a sequence, and its first element is what the call
        // below sends.
        if (int rc = op.populate_stserver(stserver, servers)) return rc;
        // The reason rides on the group's properties, so it must be added after populate_diskgroup
        // has created the group and before the remote call.
        add_audit_reason(group->properties(), reason);
        op.trace_call(remote_op);
        CORBA::Long answer = invoke(ovra, group.in(), servers[0].in());
        return op.membership_status(answer, refused_text);
    });
}

// ---------------------------------------------------------------------------
// Updates

constexpr Operation kUpdate("ovra_update_diskgroup", kUnitDiskGroup);
constexpr Operation kUpdateState("ovra_update_diskgroup_state", kUnitDiskGroup);
constexpr Operation kUpdateFlags("ovra_update_diskgroup_flags", kUnitDiskGroup);
constexpr Operation kUpdateFlagsExt("ovra_update_diskgroup_flagsext", kUnitDiskGroup);
constexpr Operation kUpdateMaxIoStreams("ovra_update_diskgroup_max_io_streams", kUnitDiskGroup);
constexpr Operation kRefreshReplication("ovra_refresh_diskgroup_replication_props", kUnitDiskGroup);

// The shape of the single-attribute updates: the property `name` (NULL:
// none) with `value`, sent through updateDiskGroup without a call trace,
// then a non-NULL diskgroupinfo read afresh with ovra_get_diskgroupinfo.
int update_attribute(const Operation& op, const ovra_diskgroup_t* diskgroup, int dbmode, const char* name,
                     const std::string& value, ovra_diskgroupinfo_t* diskgroupinfo, const char* reason) {
    // `diskgroupinfo` is deliberately not checked: NULL is accepted here and means that the caller
    // wants only the status, unlike in the other updates.
    if (int rc = op.check_args({not_null(diskgroup, "diskgroup")})) return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        // The property is added to the populated copy that is sent; the caller's record is not
        // changed. Without a name the request carries just the group and the audit reason, which
        // is how the replication refresh uses it.
        if (name) DiskServiceHelper::addProperty(group->properties(), name, value.c_str());
        add_audit_reason(group->properties(), reason);
        // Declared outside the block below because it has to outlive the result it is read from.
        CORBA::Long audit;
        {
            // The returned group serves only for the nil check and the audit number; the inner
            // block releases it before the second request. The record is not filled from it.
            DiskService::DiskGroup_var result = ovra->updateDiskGroup(group.in(), mode);
            if (int rc = op.nil_result(result.in(), "updateDiskGroup", "DiskGroup")) return rc;
            audit = audit_number(result->properties());
        }
        if (diskgroupinfo) {
            // Receives the caller's raw dbmode, because ovra_get_diskgroupinfo translates it
            // itself and opens its own connection. If this read fails, its status is returned in
            // place of the audit status although the update has already been carried out.
            if (int rc = ovra_get_diskgroupinfo(diskgroup, dbmode, diskgroupinfo)) return rc;
        }
        return audit_status(audit);
    });
}

// ---------------------------------------------------------------------------
// Property readers

constexpr Operation kPayload("_ovra_diskgroup_payload", kUnitDiskGroup);

// Reads property `name` of the held object's group as a signed or an
// unsigned number, into whichever out pointer is not NULL.
int diskgroup_payload(const ovra_diskgroupinfo_t* diskgroupinfo, const char* name, int64_t* signed_out,
                      uint64_t* unsigned_out) {
    // One Operation serves all five readers, so it does not tell which of them was called; `name`
    // is what differs.
    const Operation& op = kPayload;
    if (int rc = op.check_args({not_null(diskgroupinfo, "diskgroupinfo")})) return rc;
    return op.guarded([&]() -> int {
        auto* info = op.held<DiskService::DiskGroupInfo>(diskgroupinfo->object_ref, "DiskGroupInfo");
        // The held object is required even when no value is asked for, so a reader called with a
        // NULL out pointer still tests whether the record holds one.
        if (!info) return OVRA_E_INVALID_ARGUMENT;
        // With no out pointer there is nothing to store, and the answer is 0 whether or not the
        // property exists.
        if (!signed_out && !unsigned_out) return 0;
        DiskService::DiskGroup* group = info->group();
        if (!group) {
            op.log(LOG_ERROR, "DiskGroupInfo carries no DiskGroup");
            return OVRA_E_INVALID_ARGUMENT;
        }
        // The _var releases the string on every way out, including when parsing throws.
        CORBA::String_var value = DiskServiceHelper::getPropertyByName(group->properties(), name);
        // A group without the property is an error, not a value of 0, and the out variable keeps
        // its old content.
        if (!value.in()) return OVRA_E_INVALID_ARGUMENT;
        // The signed pointer wins if both are given. The readers below pass at most one, and the
        // choice also selects the parser: a value above 9223372036854775807 needs the unsigned
        // one.
        if (signed_out)
            *signed_out = DiskServiceHelper::parseLongLong(value.in());
        else
            *unsigned_out = DiskServiceHelper::parseULongLong(value.in());
        return 0;
    });
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Lists of a set of storage servers

int ovra_get_diskgroup_list(const ovra_storageserver_t* stservers, int num_stservers, int flag1, int flag2, int dbmode,
                            ovra_diskgroupinfo_t* diskgroups, int num_alloc_diskgroups, int* num_avail_diskgroups) {
    const Operation& op = kGetDiskGroupList;
    // Static and const, so the texts are set up once and `call` stays valid for as long as the
    // helper refers to it.
    static const GroupListCall call{
        "getDiskGroupList", "DiskGroupSeq", {"getDiskGroupList - #diskgroups = ", "diskgroup"}};
    return get_group_list(
        op, call, stservers, num_stservers, flag1, flag2, dbmode, diskgroups, num_alloc_diskgroups,
        num_avail_diskgroups,
        [](DiskServiceMgr_var& ovra, const DiskService::StorageServerSeq& servers, bool f1, bool f2, CORBA::Long mode) {
            // Wrapping the raw pointer in a _var at once gives it an owner before it leaves the
            // lambda; get_group_list then tests that _var for nil.
            return DiskService::DiskGroupSeq_var(ovra->getDiskGroupList(servers, f1, f2, mode));
        },
        [&](const DiskService::DiskGroupSeq& seq, const ListTexts& texts) {
            // `op` and the output arguments are captured by reference, which is sound because
            // get_group_list calls this before it returns. The entries here are DiskGroup objects,
            // not the DiskGroupInfo that the member and property readers look for in a record.
            return op.fill_list<ListForm::Clearing>(seq, diskgroups, num_alloc_diskgroups, num_avail_diskgroups, texts,
                                                    ovral_extract_diskgroup);
        });
}

int ovra_get_diskgroupinfo_list(const ovra_storageserver_t* stservers, int num_stservers, int flag1, int flag2,
                                int dbmode, ovra_diskgroupinfo_t* diskgroups, int num_alloc_diskgroups,
                                int* num_avail_diskgroups) {
    const Operation& op = kGetDiskGroupInfoList;
    static const GroupListCall call{
        "getDiskGroupInfoList", "DiskGroupInfoSeq", {"getDiskGroupInfoList - #diskgroups = ", "diskgroupinfo"}};
    return get_group_list(
        op, call, stservers, num_stservers, flag1, flag2, dbmode, diskgroups, num_alloc_diskgroups,
        num_avail_diskgroups,
        [](DiskServiceMgr_var& ovra, const DiskService::StorageServerSeq& servers, bool f1, bool f2, CORBA::Long mode) {
            return DiskService::DiskGroupInfoSeq_var(ovra->getDiskGroupInfoList(servers, f1, f2, mode));
        },
        [&](const DiskService::DiskGroupInfoSeq& seq, const ListTexts& texts) {
            // The Holding form goes with DiskGroupInfo elements, the type that read_members and
            // diskgroup_payload ask for when they open a record's object_ref.
            return op.fill_list<ListForm::Holding>(seq, diskgroups, num_alloc_diskgroups, num_avail_diskgroups, texts,
                                                   ovral_extract_diskgroupinfo);
        });
}

// ---------------------------------------------------------------------------
// Lists by storage unit label

int ovra_get_diskgroupinfo_list_by_storage_unit_label(const char* master_server, const char* storage_unit_label,
                                                      const char* server_type, int option,
                                                      ovra_diskgroupinfo_t** diskgroups, int* num_diskgroups) {
    const Operation& op = kGetInfoListByLabel;
    // server_type is left out of the checks because NULL is a legal value for it, meaning no
    // filter; call_by_label turns it into "".
    if (int rc =
            op.check_args({not_null(master_server, "master_server"), not_null(storage_unit_label, "storage_unit_label"),
                           not_null(diskgroups, "diskgroups"), not_null(num_diskgroups, "num_diskgroups")}))
        return rc;
    *num_diskgroups = 0;
    *diskgroups = nullptr;
    // Both outputs have been reset by now, so every failure from here on leaves the caller with a
    // count of 0 and a NULL list. After a failed argument check they are untouched, since they may
    // themselves be NULL.
    return op.guarded([&]() -> int {
        DiskService::DiskGroupInfoSeq_var result;
        if (int rc = call_by_label(op, master_server, storage_unit_label, server_type, option, result)) return rc;
        const CORBA::ULong length = result->length();
        // An empty list is a success without an allocation: the caller keeps NULL and 0, and
        // malloc is never asked for 0 bytes.
        if (length == 0) return 0;
        size_t bytes;
        const CallLog call(op);
        // Declared before the allocation and after `result`, so on an early exit it is destroyed
        // first and gives back its references while the sequence still exists.
        PendingGroupBlock pending;
        if (!block_size(length, sizeof(ovra_diskgroupinfo_t), bytes) ||
            !(pending.block = static_cast<ovra_diskgroupinfo_t*>(std::malloc(bytes)))) {
            op.log(LOG_TRACE, "malloc failed for ovra_diskgroupinfo_t list");
            return OVRA_E_OBJECT_NOT_CREATED;
        }
        for (CORBA::ULong i = 0; i < length; ++i) {
            if (call.listening()) call.log(LOG_TRACE, Msg() << kByLabelCount << length);
            ovra_diskgroupinfo_t& entry = pending.block[i];
            // Borrowed from `result`, and possibly NULL for a single element; that case is handled
            // where the status is computed.
            DiskService::DiskGroupInfo* info = result[i].in();
            // malloc leaves the entry undefined, so it must be cleared before the slot is stored;
            // clearing afterwards would wipe the reference just put there.
            std::memset(&entry, 0, sizeof entry);
            store_in_slot(entry.object_ref, info);
            // Raised only after the slot is set, and before the extraction: if that throws, the
            // destructor releases this entry too, while entries not yet reached are left alone.
            pending.filled = static_cast<int>(i) + 1;
            int status = info ? ovral_extract_diskgroupinfo(info, &entry) : OVRA_E_NULL_RESULT;
            // A failed entry is logged but kept, so entry i of the list still matches element i of
            // the answer. With 3 elements of which one fails, the caller gets a count of 3 and
            // status 0.
            if (status != 0) op.log(LOG_WARNING, Msg() << "Failed to extract diskgroupinfo #" << i);
        }
        *num_diskgroups = static_cast<int>(length);
        *diskgroups = pending.release();
        return 0;
    });
}

int ovra_get_QPT_LSU_list_by_storage_unit_label(const char* master_server, const char* storage_unit_label,
                                                const char* server_type, int option, void* /*reserved*/,
                                                ovra_QPT_lsu_t** lsus, int* num_lsus) {
    const Operation& op = kGetLsuListByLabel;
    if (int rc =
            op.check_args({not_null(master_server, "master_server"), not_null(storage_unit_label, "storage_unit_label"),
                           not_null(lsus, "lsus"), not_null(num_lsus, "num_lsus")}))
        return rc;
    *num_lsus = 0;
    // Only the count has been reset here; *lsus is written on success alone, so after a failure
    // the caller must go by the status or the count and not read the pointer.
    return op.guarded([&]() -> int {
        DiskService::DiskGroupInfoSeq_var result;
        if (int rc = call_by_label(op, master_server, storage_unit_label, server_type, option, result)) return rc;
        const CORBA::ULong length = result->length();
        const CallLog call(op);
        LsuBlock lsu;
        // Records written so far over all groups. It is both the next free index and the final
        // count, and it falls behind the number of volumes when NULL ones are skipped.
        size_t count = 0;
        // Flattens groups into one record per volume. Groups of 2 and 3 volumes give 5 records; if
        // one volume of the second is NULL, they give 4, without a gap.
        for (CORBA::ULong g = 0; g < length; ++g) {
            if (call.listening()) call.log(LOG_TRACE, Msg() << kByLabelCount << length);
            DiskService::DiskGroupInfo* info = result[g].in();
            if (!info) {
                op.log(LOG_WARNING, Msg() << "Failed to extract diskgroupinfo #" << g);
                continue;
            }
            const DiskService::DiskVolumeSeq& volumes = info->volumes();
            // Room for the whole group is made before its volumes are walked, so no growth can
            // move the block while an entry is being filled. A failure ends the call, and LsuBlock
            // frees the records already collected.
            if (int rc = lsu.reserve(op, count + volumes.length())) return rc;
            // a group without storage servers names none
            const DiskService::StorageServerSeq& hosts = info->hosts();
            // Only the first storage server is named, and every volume of the group gets the same
            // name. The text belongs to `result`, so the pointer stays good for the loop below.
            const char* host_name = (hosts.length() > 0 && hosts[0].in()) ? hosts[0]->name() : "";
            for (CORBA::ULong v = 0; v < volumes.length(); ++v) {
                DiskService::DiskVolume* volume = volumes[v].in();
                if (!volume) {
                    op.log(LOG_WARNING, Msg() << "Failed to extract diskvolume #" << v);
                    continue;
                }
                // Indexed by `count`, not `v`, since records of earlier groups come first and NULL
                // volumes take no place.
                ovra_QPT_lsu_t& entry = lsu.block[count];
                // malloc and realloc leave new entries undefined; clearing gives every byte that
                // the copies do not reach a known value.
                std::memset(&entry, 0, sizeof entry);
                copy_traced(entry.lsu_name, volume->name(), call, "lsu name = ");
                copy_traced(entry.storage_server_name, host_name, call, "storage server name = ");
                copy_traced(entry.disk_group, info->name(), call, "disk group = ");
                copy_traced(entry.server_type, info->servertype(), call, "server type = ");
                copy_traced(entry.master_server, info->master_server(), call, "master server = ");
                // Counted last, once the record is complete.
                ++count;
            }
        }
        *num_lsus = static_cast<int>(count);
        *lsus = lsu.release();
        // With no groups at all reserve() never ran, so the caller gets a NULL list; with groups
        // that have no volumes it gets a non-NULL block and a count of 0. The list should be read
        // by its count, and a non-NULL block has to be freed in both cases. The count fits an int
        // because block_size refuses larger requests.
        return 0;
    });
}

// A comparison function in the form qsort takes: negative, 0 or positive, by storage server name
// and then by server type. Records equal in both answer 0 and may end up in either order, since
// qsort is not stable.
int ovra_sort_QPT_lsu_list_by_ssname_sstype(const void* a, const void* b) {
    // a NULL record orders before any other
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    // strcmp order over unsigned bytes, never past the field
    auto compare = [](const char* x, const char* y, size_t size) {
        // The bound lets a field that is filled to its last byte, without a terminator, be
        // compared as well.
        for (size_t i = 0; i < size; ++i) {
            // Plain char may be signed, which would put byte 0xE9 before 'z' as a negative number;
            // as unsigned values 233 comes after 122.
            unsigned char cx = static_cast<unsigned char>(x[i]);
            unsigned char cy = static_cast<unsigned char>(y[i]);
            if (cx != cy) return cx < cy ? -1 : 1;
            // Both bytes are equal here, so a 0 ends both strings at once, and whatever lies
            // behind the terminators does not influence the order.
            if (cx == 0) break;
        }
        return 0;
    };
    const auto* x = static_cast<const ovra_QPT_lsu_t*>(a);
    const auto* y = static_cast<const ovra_QPT_lsu_t*>(b);
    // Server type matters only between equal names: "hostA" against "hostB" is decided here with
    // -1, whatever the types are.
    if (int order = compare(x->storage_server_name, y->storage_server_name, sizeof x->storage_server_name))
        return order;
    return compare(x->server_type, y->server_type, sizeof x->server_type);
}

// ---------------------------------------------------------------------------
// Disk group info and its members

int ovra_get_diskgroupinfo(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo) {
    const Operation& op = kGetDiskGroupInfo;
    if (int rc = op.check_args({not_null(diskgroup, "diskgroup"), not_null(diskgroupinfo, "diskgroupinfo")})) return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        op.trace_call("getDiskGroupInfo");
        DiskService::DiskGroupInfo_var result = ovra->getDiskGroupInfo(group.in(), mode);
        if (int rc = op.nil_result(result.in(), "getDiskGroupInfo", "DiskGroupInfo")) return rc;
        // Puts the object into object_ref, from where the member and property readers fetch it
        // later. `result` gives up its own reference when the lambda ends, so those readers depend
        // on this step.
        op.hold(diskgroupinfo->object_ref, result.in(), "DiskGroupInfo");
        // The status stays 0 whatever the extraction answers: the object is already held by then,
        // and the outcome is passed to op.extracted.
        op.extracted(ovral_extract_diskgroupinfo(result.in(), diskgroupinfo), "diskgroupinfo",
                     diskgroupinfo->diskgroup.name);
        return 0;
    });
}

int ovra_get_diskgroup_volumes(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_diskvolumeinfo_t* diskvolumes,
                               int num_alloc_diskvolumes, int* num_avail_diskvolumes) {
    static const MemberList list{kGetVolumes,
                                 "diskvolumes",
                                 "num_alloc_diskvolumes",
                                 "num_avail_diskvolumes",
                                 {"DiskGroupInfo - #diskvolumes = ", "diskvolume"}};
    // The lambdas capture by reference or not at all, and read_members runs them before it
    // returns. The extractor needs diskgroupinfo to copy the group's key into each volume record.
    return read_members(
        list, diskgroupinfo, diskvolumes, num_alloc_diskvolumes, num_avail_diskvolumes,
        [](DiskService::DiskGroupInfo* info) -> const DiskService::DiskVolumeSeq& { return info->volumes(); },
        [&](DiskService::DiskVolume* volume, ovra_diskvolumeinfo_t* entry) {
            int status = ovral_extract_diskvolume(volume, entry);
            entry->diskgroup = diskgroupinfo->diskgroup;  // the group's key record, also after a failure
            return status;
        });
}

int ovra_get_diskgroup_stservers(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_storageserver_t* stservers,
                                 int num_alloc_stservers, int* num_avail_stservers) {
    static const MemberList list{kGetStservers,
                                 "stservers",
                                 "num_alloc_stservers",
                                 "num_avail_stservers",
                                 {"DiskGroupInfo - #stservers = ", "stserver"}};
    // The storage server extractor already has the form fill_list needs, so it is passed directly
    // and nothing is added to the entries.
    return read_members(
        list, diskgroupinfo, stservers, num_alloc_stservers, num_avail_stservers,
        [](DiskService::DiskGroupInfo* info) -> const DiskService::StorageServerSeq& { return info->hosts(); },
        ovral_extract_storageserver);
}

int ovra_get_diskgroup_datamovers(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_datamover_t* datamovers,
                                  int num_alloc_datamovers, int* num_avail_datamovers) {
    static const MemberList list{kGetDatamovers,
                                 "datamovers",
                                 "num_alloc_datamovers",
                                 "num_avail_datamovers",
                                 {"DiskGroupInfo - #datamovers = ", nullptr}};
    // ovra_datamover_t takes the name directly through copy_into, so it needs no extractor
    // function. A missing name becomes an empty one, and since the lambda answers 0 for each
    // entry, the second list text is left as nullptr.
    return read_members(
        list, diskgroupinfo, datamovers, num_alloc_datamovers, num_avail_datamovers,
        [](DiskService::DiskGroupInfo* info) -> const DiskService::DataMoverSeq& { return info->datamovers(); },
        [](DiskService::DataMover* mover, ovra_datamover_t* entry) {
            copy_into(*entry, or_empty(mover->name()));
            return 0;
        });
}

int ovra_get_diskgroup_disks(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_disk_t* disks, int num_alloc_disks,
                             int* num_avail_disks) {
    static const MemberList list{
        kGetDisks, "disks", "num_alloc_disks", "num_avail_disks", {"DiskGroupInfo - #disks = ", "disk"}};
    return read_members(
        list, diskgroupinfo, disks, num_alloc_disks, num_avail_disks,
        [](DiskService::DiskGroupInfo* info) -> const DiskService::DiskSeq& { return info->disks(); },
        ovral_extract_disk);
}

// ---------------------------------------------------------------------------
// Creation, import, merge, deletion

int ovra_create_diskgroup(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stservers, int num_stservers,
                          const ovra_disk_t* disks, int num_disks, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo,
                          const char* reason) {
    const Operation& op = kCreate;
    // `disks` has to be non-NULL and `num_disks` non-negative even though no disk is sent.
    if (int rc = op.check_args({not_null(diskgroup, "diskgroup"), not_null(stservers, "stservers"),
                                not_negative(num_stservers, "num_stservers"), not_null(disks, "disks"),
                                not_negative(num_disks, "num_disks"), not_null(diskgroupinfo, "diskgroupinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::StorageServerSeq_var servers;
        if (int rc = op.populate_stslist(stservers, num_stservers, servers)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        // Must stay after populate_diskgroup, which creates the group, and before the call that
        // sends it.
        add_audit_reason(group->properties(), reason);
        // the disks are chosen by the server: none are sent
        DiskService::DiskSeq no_disks;
        no_disks.length(0);
        op.trace_call("createDiskGroup");
        DiskService::DiskGroup_var result = ovra->createDiskGroup(group.in(), servers.in(), no_disks, mode);
        // The return value is the audit status, so a caller must not read every nonzero answer as
        // a group that was not created.
        return audited_change(op, "createDiskGroup", result.in(), diskgroupinfo, diskgroup->name);
    });
}

int ovra_import_diskgroup(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stservers, int num_stservers,
                          ovra_diskgroupinfo_t* diskgroupinfo) {
    const Operation& op = kImport;
    if (int rc =
            op.check_args({not_null(diskgroup, "diskgroup"), not_null(stservers, "stservers"),
                           not_negative(num_stservers, "num_stservers"), not_null(diskgroupinfo, "diskgroupinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        DiskService::StorageServerSeq_var servers;
        if (int rc = op.populate_stslist(stservers, num_stservers, servers)) return rc;
        op.trace_call("importDiskGroup");
        DiskService::DiskGroup_var result = ovra->importDiskGroup(group.in(), servers.in());
        if (int rc = op.nil_result(result.in(), "importDiskGroup", "DiskGroup")) return rc;
        // An import takes no reason and reads no audit number, so unlike creation it answers a
        // plain 0 on success and does not go through audited_change.
        op.extracted(ovral_extract_diskgroup(result.in(), diskgroupinfo), "diskgroupinfo", diskgroup->name);
        return 0;
    });
}

int ovra_merge_diskgroups(const ovra_diskgroup_t* primary_diskgroup, const ovra_diskgroup_t* secondary_diskgroup,
                          ovra_diskgroupinfo_t* diskgroupinfo, const char* reason) {
    const Operation& op = kMerge;
    if (int rc = op.check_args({not_null(primary_diskgroup, "primary_diskgroup"),
                                not_null(secondary_diskgroup, "secondary_diskgroup"),
                                not_null(diskgroupinfo, "diskgroupinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var primary, secondary;
        // The order matters to the meaning of the request: the first group is sent as the primary
        // one, and it is also the one that carries the audit reason.
        if (int rc = op.populate_diskgroup(primary_diskgroup, primary)) return rc;
        if (int rc = op.populate_diskgroup(secondary_diskgroup, secondary)) return rc;
        DiskService::PropertySeq no_properties;
        no_properties.length(0);
        // The reason is attached to the primary group alone; the secondary one is sent as
        // populated.
        add_audit_reason(primary->properties(), reason);
        op.trace_call("mergeDiskGroups");
        DiskService::DiskGroup_var result = ovra->mergeDiskGroups(primary.in(), secondary.in(), no_properties);
        // the whole record is cleared, its held object dropped without a release
        return audited_change(op, "mergeDiskGroups", result.in(), diskgroupinfo, primary_diskgroup->name, true);
    });
}

int ovra_delete_diskgroup(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo,
                          const char* reason) {
    const Operation& op = kDelete;
    if (int rc = op.check_args({not_null(diskgroup, "diskgroup"), not_null(diskgroupinfo, "diskgroupinfo")})) return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        add_audit_reason(group->properties(), reason);
        op.trace_call("deleteDiskGroup");
        DiskService::DiskGroup_var result = ovra->deleteDiskGroup(group.in(), mode);
        // The name passed is the one inside the output record. audited_change takes it by
        // reference and reads it after the extraction, so it sees the record's name as it stands
        // then, not the one the caller had there before.
        return audited_change(op, "deleteDiskGroup", result.in(), diskgroupinfo, diskgroupinfo->diskgroup.name);
    });
}

int ovra_unimport_diskgroup(const ovra_diskgroup_t* diskgroup, ovra_diskgroupinfo_t* diskgroupinfo) {
    // A deletion with a fixed dbmode of 1 and no audit reason. It has no Operation of its own, so
    // checks and log lines are those of ovra_delete_diskgroup, and the status is an audit status
    // as well.
    return ovra_delete_diskgroup(diskgroup, 1, diskgroupinfo, nullptr);
}

// ---------------------------------------------------------------------------
// Storage server membership

int ovra_add_diskgroup_stserver(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver,
                                const char* reason) {
    // The lambda's raw pointers are borrowed from the _var variables in change_membership, which
    // keep ownership across the call.
    return change_membership(kAddStserver, "addStorageServer", "addStorageServer (ROVRA) returned NULL ", diskgroup,
                             stserver, reason,
                             [](DiskServiceMgr_var& ovra, DiskService::DiskGroup* group,
                                DiskService::StorageServer* server) { return ovra->addStorageServer(group, server); });
}

int ovra_remove_diskgroup_stserver(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver,
                                   const char* reason) {
    // Differs from the addition only in the remote operation and the text for a refusal; checks,
    // order of steps and status mapping are shared.
    return change_membership(
        kRemoveStserver, "deleteStorageServer", "deleteStorageServer (ROVRA) returned NULL ", diskgroup, stserver,
        reason, [](DiskServiceMgr_var& ovra, DiskService::DiskGroup* group, DiskService::StorageServer* server) {
            return ovra->deleteStorageServer(group, server);
        });
}

// ---------------------------------------------------------------------------
// Updates

int ovra_update_diskgroup(const ovra_diskgroupinfo_t* diskgroupinfo_in, const unsigned char* update_mask, int dbmode,
                          ovra_diskgroupinfo_t* diskgroupinfo_out, const char* reason) {
    const Operation& op = kUpdate;
    // `update_mask` is indexed with the OVRA_DG_UPDATE_ constants and carries no length, so the
    // caller's array must reach at least the highest index used below.
    if (int rc = op.check_args({not_null(diskgroupinfo_in, "diskgroupinfo_in"), not_null(update_mask, "update_mask"),
                                not_null(diskgroupinfo_out, "diskgroupinfo_out")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var group;
        // The group to change is identified by the key record inside the input; the other input
        // fields count only where the mask selects them.
        if (int rc = op.populate_diskgroup(&diskgroupinfo_in->diskgroup, group)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        DiskService::PropertySeq& properties = group->properties();
        // Any nonzero byte selects the field. Fields left out are not sent as properties at all,
        // so a mask of zeros sends the group with the audit reason alone.
        if (update_mask[OVRA_DG_UPDATE_HIGH_WATERMARK])
            DiskServiceHelper::addProperty(properties, "OVRA::highWaterMark",
                                           decimal(diskgroupinfo_in->high_watermark).c_str());
        if (update_mask[OVRA_DG_UPDATE_LOW_WATERMARK])
            DiskServiceHelper::addProperty(properties, "OVRA::lowWaterMark",
                                           decimal(diskgroupinfo_in->low_watermark).c_str());
        if (update_mask[OVRA_DG_UPDATE_USER_TAG]) {
            // A local buffer as wide as the field, so the tag sent obeys the same limit as the tag
            // stored in a record.
            char user_tag[sizeof diskgroupinfo_in->user_tag];  // cut to width - 1
            copy_into(user_tag, field_text(diskgroupinfo_in->user_tag).c_str());
            DiskServiceHelper::addProperty(properties, "OVRA::userTag", user_tag);
        }
        add_audit_reason(properties, reason);
        op.trace_call("updateDiskGroup");
        DiskService::DiskGroup_var result = ovra->updateDiskGroup(group.in(), mode);
        // The output record is filled from the answer, not copied from the input, so it shows what
        // the server returned.
        return audited_change(op, "updateDiskGroup", result.in(), diskgroupinfo_out, diskgroupinfo_in->diskgroup.name);
    });
}

int ovra_update_diskgroup_state(const ovra_diskgroup_t* diskgroup, int state, int dbmode,
                                ovra_diskgroupinfo_t* diskgroupinfo, const char* reason) {
    const Operation& op = kUpdateState;
    if (int rc = op.check_args({not_null(diskgroup, "diskgroup"), not_null(diskgroupinfo, "diskgroupinfo")})) return rc;
    // Set by each accepted case below; the default case returns, so it is never sent without a
    // value.
    CORBA::Long server_state;
    switch (state) {
    // The library's state constants are not the server's numbers: OVRA_STATE_UP is sent as 2 and
    // OVRA_STATE_DOWN as 3. Any other state is refused here, before a connection is made.
    case OVRA_STATE_UP: server_state = 2; break;
    case OVRA_STATE_DOWN: server_state = 3; break;
    default:
        op.log(LOG_ERROR, Msg() << "Failed to convert State (error=" << OVRA_E_INVALID_ARGUMENT << ")");
        return OVRA_E_INVALID_ARGUMENT;
    }
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        add_audit_reason(group->properties(), reason);
        op.trace_call("updateDiskGroupState");
        // `mode` comes before `server_state`; both are CORBA::Long, so the compiler would not
        // notice if they were swapped.
        DiskService::DiskGroup_var result = ovra->updateDiskGroupState(group.in(), mode, server_state);
        return audited_change(op, "updateDiskGroupState", result.in(), diskgroupinfo, diskgroup->name);
    });
}

int ovra_update_diskgroup_flags(const ovra_diskgroup_t* diskgroup, int64_t flags, int dbmode,
                                ovra_diskgroupinfo_t* diskgroupinfo, const char* reason) {
    // The cast selects the signed 64-bit form of decimal() on platforms where int64_t is a plain
    // long as well. A flags value of -1 is sent as "-1", which ovra_diskgroup_flags parses as
    // signed.
    return update_attribute(kUpdateFlags, diskgroup, dbmode, "OVRA::flags", decimal(static_cast<long long>(flags)),
                            diskgroupinfo, reason);
}

int ovra_update_diskgroup_flagsext(const ovra_diskgroup_t* diskgroup, uint64_t flagsext, int dbmode,
                                   ovra_diskgroupinfo_t* diskgroupinfo, const char* reason) {
    // Must stay unsigned: with only the top bit set the text is "9223372036854775808", where a
    // signed conversion would send a negative number.
    return update_attribute(kUpdateFlagsExt, diskgroup, dbmode, "OVRA::flagsExt",
                            decimal(static_cast<unsigned long long>(flagsext)), diskgroupinfo, reason);
}

int ovra_update_diskgroup_max_io_streams(const ovra_diskgroup_t* diskgroup, int max_io_streams, int dbmode,
                                         ovra_diskgroupinfo_t* diskgroupinfo, const char* reason) {
    // The value is sent as given, without a range check; an int needs no cast for decimal(). It is
    // read back through ovra_diskgroup_max_io_streams, which stores an int64_t.
    return update_attribute(kUpdateMaxIoStreams, diskgroup, dbmode, "OVRA::maxIOStreams", decimal(max_io_streams),
                            diskgroupinfo, reason);
}

int ovra_refresh_diskgroup_replication_props(const ovra_diskgroup_t* diskgroup, ovra_diskgroupinfo_t* diskgroupinfo,
                                             const char* reason) {
    // A NULL name makes update_attribute add no property, so the empty string is not sent. The
    // fixed dbmode 2 is used for the update and for the reading back alike.
    return update_attribute(kRefreshReplication, diskgroup, 2, nullptr, std::string(), diskgroupinfo, reason);
}

// ---------------------------------------------------------------------------
// Property readers

int ovra_diskgroup_flags(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* flags) {
    // Reads the object held in the record, so a change made on the server after the record was
    // filled does not show until the record is read afresh.
    return diskgroup_payload(diskgroupinfo, "OVRA::flags", flags, nullptr);
}

int ovra_diskgroup_flagsext(const ovra_diskgroupinfo_t* diskgroupinfo, uint64_t* flagsext) {
    // The only reader that uses the unsigned out pointer, matching the unsigned text that
    // ovra_update_diskgroup_flagsext sends.
    return diskgroup_payload(diskgroupinfo, "OVRA::flagsExt", nullptr, flagsext);
}

int ovra_diskgroup_physcapacity(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* physcapacity) {
    // Passing NULL for the out pointer is allowed here as in the other readers, and then only the
    // record itself is checked.
    return diskgroup_payload(diskgroupinfo, "OVRA::totalPhysicalCapacity", physcapacity, nullptr);
}

int ovra_diskgroup_max_io_streams(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* max_io_streams) {
    return diskgroup_payload(diskgroupinfo, "OVRA::maxIOStreams", max_io_streams, nullptr);
}

int ovra_diskgroup_physused(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* physused) {
    return diskgroup_payload(diskgroupinfo, "OVRA::usedPhysicalSpace", physused, nullptr);
}

}  // extern "C"
