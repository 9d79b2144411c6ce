// The frame every exported disk service function runs in, as pieces that
// each function configures: argument checks, connection, populate, database
// mode, audit reason, call trace, nil-result check, audit results, result
// conversion (single record, list filling, held object) and the five
// exception handlers. A function built on it reads as its own steps.
//
// An Operation is the function's log site: every piece logs under its
// function name and unit, with the line of the statement that called it
// (the default argument `line` is taken at the call site).
//
// Example (a single-record call whose record keeps the returned object). A
// unit defines its Operations in its anonymous namespace and its exported
// functions in one extern "C" block:
//
//   namespace {
//   constexpr ovralib::Operation kGetInfo("ovra_get_diskgroupinfo", ovralib::kUnitDiskGroup);
//   }  // namespace
//
//   extern "C" {
//   int ovra_get_diskgroupinfo(const ovra_diskgroup_t* diskgroup, int dbmode,
//                              ovra_diskgroupinfo_t* diskgroupinfo) {
//       const auto& op = kGetInfo;
//       if (int rc = op.check_args({ovralib::not_null(diskgroup, "diskgroup"),
//                                   ovralib::not_null(diskgroupinfo, "diskgroupinfo")}))
//           return rc;
//       return op.guarded([&]() -> int {
//           DiskService::DiskServiceMgr_var ovra;
//           if (int rc = op.connect(ovra)) return rc;
//           DiskService::DiskGroup_var group;
//           if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
//           CORBA::Long mode;
//           if (int rc = op.db_mode(dbmode, mode)) return rc;
//           op.trace_call("getDiskGroupInfo");
//           DiskService::DiskGroupInfo_var result = ovra->getDiskGroupInfo(group, mode);
//           if (int rc = op.nil_result(result.in(), "getDiskGroupInfo", "DiskGroupInfo")) return rc;
//           op.hold(diskgroupinfo->object_ref, result.in(), "DiskGroupInfo");
//           op.extracted(ovral_extract_diskgroupinfo(result, diskgroupinfo), "diskgroupinfo",
//                        diskgroupinfo->diskgroup.name);
//           return 0;
//       });
//   }
//   }  // extern "C"
//
// Lists: op.fill_list<ovralib::ListForm::Clearing>(*seq, entries, num_alloc, num_avail,
//            {"getDiskGroupList - #diskgroups = ", "diskgroup"}, ovral_extract_diskgroup);
// Audit: CORBA::Long n = ovralib::audit_number(result->properties());
//        ... extract ...; return ovralib::audit_status(n);
#ifndef OVRALIB_OPERATION_H
#define OVRALIB_OPERATION_H

#include "ovralib_internal.h"

#include "DiskServiceHelper.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace ovralib {

// The file names the logger receives, as the units are known to the field.
inline constexpr char kUnitDiskGroup[] = ".\\ovralib_diskgroup.cpp";
inline constexpr char kUnitEnclosure[] = ".\\ovralib_enclosure.cpp";

// Property names the frame itself exchanges (spelled as the server does).
inline constexpr char kAuditReasonProperty[] = "OVRA::AuditReason";
inline constexpr char kAuditResultProperty[] = "OVRA::AuditSucess";

// The ORB aborts on a NULL string: every string argument goes through this.
inline const char* or_empty(const char* text) { return text ? text : ""; }

// One argument check, made before anything else.
struct ArgCheck {
    bool failed;
    const char* name;
    bool is_count;  // message "is negative (<n>)" instead of "is NULL"
    int value;
};
inline ArgCheck not_null(const void* pointer, const char* name) { return {pointer == nullptr, name, false, 0}; }
inline ArgCheck not_negative(int count, const char* name) { return {count < 0, name, true, count}; }

// How a list fills the caller's entries.
enum class ListForm {
    Clearing,         // entry zero-filled, then converted
    Holding,          // entry keeps its bytes; its slot receives the element (+1 reference)
    ClearingHolding,  // zero-filled first, then receives the element
};

// Texts of one list: the count line ("... #diskgroups = ") and the record
// kind of the failure line "Failed to extract <what> #<i>" (NULL: none).
struct ListTexts {
    const char* count_text;
    const char* what;
};

// Reads "OVRA::AuditSucess" as a number (absent or not a number: 0).
CORBA::Long audit_number(const DiskService::PropertySeq& properties);
// What an audited change of a disk group or storage server answers: the
// audit status when the number is set, else 0.
inline int audit_status(CORBA::Long number) { return number != 0 ? OVRA_AUDIT_STATUS : 0; }
// What a disk volume deletion or state change answers: the audit status for
// 108, otherwise the number itself.
inline int volume_audit_status(CORBA::Long number) { return number == 108 ? OVRA_AUDIT_STATUS : number; }

// Appends the caller's audit reason to `properties`; NULL adds nothing.
void add_audit_reason(DiskService::PropertySeq& properties, const char* reason);

// New values to send, every member set (the OBV_ constructors leave numbers
// unset). One reference, owned by the caller (keep it in the _var). Disk
// groups and disk volumes are made by DiskServiceHelper's makeDiskGroup and
// makeDiskVolume.
DiskService::Enclosure* new_enclosure();
DiskService::StorageServerConfigItem* new_configitem();
DiskService::DiskVolumeInfo* new_diskvolumeinfo();

// The object a record's slot holds (NULL when empty).
template <class T>
T* held_object(const void* slot) {
    return static_cast<T*>(const_cast<void*>(slot));
}
// Stores `object` in a slot with one added reference; whatever the slot
// held is overwritten, not released.
template <class T>
void store_in_slot(void*& slot, T* object) {
    if (object) object->_add_ref();
    slot = object;
}

// Drops the one reference a slot holds and empties it.
template <class T>
void release_slot(void*& slot) {
    if (slot) held_object<T>(slot)->_remove_ref();
    slot = nullptr;
}

class Operation : public LogSite {
public:
    constexpr Operation(const char* function, const char* unit) : LogSite(function, unit) {}

    // The argument checks, in order: the first failing one logs at level 16
    // and answers OVRA_E_INVALID_ARGUMENT; 0 when all pass.
    int check_args(std::initializer_list<ArgCheck> checks, int line = __builtin_LINE()) const {
        for (const ArgCheck& c : checks) {
            if (!c.failed) continue;
            if (c.is_count)
                log(LOG_ERROR, Msg() << "Input argument '" << c.name << "' is negative (" << c.value << ")", line);
            else
                log(LOG_ERROR, Msg() << "Input argument '" << c.name << "' is NULL", line);
            return OVRA_E_INVALID_ARGUMENT;
        }
        return 0;
    }

    // Everything after the argument checks: runs `body` (answering the
    // status) inside the five handlers, which all log `line`.
    template <class Body>
    int guarded(Body&& body, int line = __builtin_LINE()) const {
        return ::ovralib::guarded(function(), unit(), line, std::forward<Body>(body));
    }

    // The connected reference into `ovra`; OVRA_E_NOT_CONNECTED when there
    // is none.
    int connect(DiskService::DiskServiceMgr_var& ovra, int line = __builtin_LINE()) const {
        ovra = ovralibp_connect_ovra();
        if (CORBA::is_nil(ovra)) {
            log(LOG_ERROR, "Failed to connect to DiskServiceMgr (rvtqr)", line);
            return OVRA_E_NOT_CONNECTED;
        }
        return 0;
    }

    // Passes a populate routine's status through, logging a failure.
    int populated(const char* type, int status, int line = __builtin_LINE()) const {
        if (status != 0) log(LOG_ERROR, Msg() << "Failed to populate " << type << " (error=" << status << ")", line);
        return status;
    }

    // The value to send for a caller's array of storage servers: a new,
    // empty StorageServerSeq filled by ovral_populate_stslist.
    int populate_stslist(const ovra_storageserver_t* stservers, int num_stservers,
                         DiskService::StorageServerSeq_var& servers, int line = __builtin_LINE()) const;
    // The value to send for one storage server: the one-element sequence
    // whose element 0 is what is sent; an empty one is a failed populate.
    int populate_stserver(const ovra_storageserver_t* stserver, DiskService::StorageServerSeq_var& servers,
                          int line = __builtin_LINE()) const;
    // The value to send for a disk group key record: a new DiskGroup filled
    // by ovral_populate_diskgroup.
    int populate_diskgroup(const ovra_diskgroup_t* diskgroup, DiskService::DiskGroup_var& group,
                           int line = __builtin_LINE()) const;
    // The value to send for the key part of a disk volume record: a new
    // DiskVolume filled by ovral_populate_diskvolume.
    int populate_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, DiskService::DiskVolume_var& volume,
                            int line = __builtin_LINE()) const;

    // The caller's database mode into `converted`.
    int db_mode(int dbmode, CORBA::Long& converted, int line = __builtin_LINE()) const {
        int status = ovralibp_db_mode(dbmode, &converted);
        if (status != 0) log(LOG_ERROR, Msg() << "Failed to convert DbMode (error=" << status << ")", line);
        return status;
    }

    // The trace before the remote call: "Calling ovra-><op>()" (or the note
    // given after the name).
    void trace_call(const char* op, const char* note = "", int line = __builtin_LINE()) const {
        if (logging()) log(LOG_TRACE, Msg() << "Calling ovra->" << op << "(" << note << ")", line);
    }

    // A nil answer: "<op> returned NULL <Type>" and OVRA_E_NULL_RESULT.
    int nil_result(const void* result, const char* op, const char* type, int line = __builtin_LINE()) const {
        if (result) return 0;
        log(LOG_ERROR, Msg() << op << " returned NULL " << type, line);
        return OVRA_E_NULL_RESULT;
    }

    // The answer of a storage server membership change: 0 and the audit
    // status are success; anything else logs `text` and answers
    // OVRA_E_NULL_RESULT.
    int membership_status(CORBA::Long answer, const char* text, int line = __builtin_LINE()) const {
        if (answer == 0 || answer == OVRA_AUDIT_STATUS) return 0;
        log(LOG_ERROR, text, line);
        return OVRA_E_NULL_RESULT;
    }

    // The conversion into a single record: logs "Failed to extract <what>
    // for <name>" at level 8 for a failed extraction; the status is not
    // returned.
    void extracted(int status, const char* what, const std::string& name, int line = __builtin_LINE()) const {
        if (status != 0) log(LOG_WARNING, Msg() << "Failed to extract " << what << " for " << name, line);
    }
    // The same, naming the record by one of the caller's fields, read no
    // further than its width.
    template <std::size_t N>
    void extracted(int status, const char* what, const char (&name)[N], int line = __builtin_LINE()) const {
        if (status != 0) extracted(status, what, field_text(name), line);
    }

    // Keeping the returned object in the record (before the extraction):
    // releases what the slot held and stores `result` with one added
    // reference.
    template <class T>
    void hold(void*& slot, T* result, const char* type, int line = __builtin_LINE()) const {
        const bool tracing = logging();
        if (slot) {
            if (tracing) log(LOG_TRACE, Msg() << "Found older " << type << " object reference, removing it", line);
            release_slot<T>(slot);
        }
        if (tracing) log(LOG_TRACE, Msg() << "Storing new " << type << " object reference", line);
        store_in_slot(slot, result);
    }

    // Held-object check of the readers: the held object, or NULL after
    // logging "<Type> object reference is NULL" (then answer
    // OVRA_E_INVALID_ARGUMENT).
    template <class T>
    T* held(const void* slot, const char* type, int line = __builtin_LINE()) const {
        if (!slot) log(LOG_ERROR, Msg() << type << " object reference is NULL", line);
        return held_object<T>(slot);
    }

    // Filling a list: the out-count receives the length, the
    // count is logged, and entries below both length and capacity are
    // filled in order by `extract(element, &entry)` (an int status). A nil
    // element counts as a failed extraction. Entries from there on are
    // untouched. Answers 0.
    template <ListForm Form, class Seq, class Entry, class Extract>
    int fill_list(const Seq& seq, Entry* entries, int capacity, int* num_avail, const ListTexts& texts,
                  Extract&& extract, int line = __builtin_LINE()) const {
        const CORBA::ULong length = seq.length();
        *num_avail = static_cast<int>(length);
        if (logging()) log(LOG_TRACE, Msg() << texts.count_text << length, line);
        const CORBA::ULong limit = capacity < 0 ? 0 : static_cast<CORBA::ULong>(capacity);
        for (CORBA::ULong i = 0; i < length && i < limit; ++i) {
            Entry& entry = entries[i];
            auto* element = seq[i].in();
            if constexpr (Form != ListForm::Holding) std::memset(&entry, 0, sizeof(Entry));
            if constexpr (Form != ListForm::Clearing) store_in_slot(entry.object_ref, element);
            int status = element ? extract(element, &entry) : OVRA_E_NULL_RESULT;
            if (status != 0 && texts.what)
                log(LOG_WARNING, Msg() << "Failed to extract " << texts.what << " #" << i, line);
        }
        return 0;
    }
};

}  // namespace ovralib

#endif
