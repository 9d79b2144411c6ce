// Disk volumes, mount points, server type translation and global
// attributes. These functions belong to the disk group unit as the field
// knows it, so they log under its file name.
#include "ovralib_internal.h"
#include "ovralib_operation.h"
#include "ovralib_popext.h"

#include "DiskServiceHelper.h"
#include "rvbase.h"

#include <cstdint>
#include <cstring>
#include <string>

using ovralib::copy_into;
using ovralib::decimal;
using ovralib::field_text;
using ovralib::LOG_ERROR;
using ovralib::LOG_TRACE;
using ovralib::LOG_WARNING;
using ovralib::Msg;
using ovralib::not_negative;
using ovralib::not_null;
using ovralib::Operation;
using ovralib::or_empty;

namespace DiskService = ::Talvoren::Ravelstow::DL::DiskService;
using DiskService::DiskServiceHelper;

namespace {

// Passed to each Operation constant in this unit, so that changing the log unit name is a matter
// of this one line.
constexpr const char* kUnit = ovralib::kUnitDiskGroup;

// Property names are matched as whole strings, as the strcmp in ovra_get_diskvolume_rep shows, so
// prefix and letter case count. This one is looked up both on volumes and on mount points.
const char kFlagsProperty[] = "OVRA::flags";
const char kDiskGroupNameProperty[] = "OVRA::diskGroupName";
const char kMasterProperty[] = "OVRA::master";
const char kServerTypeProperty[] = "OVRA::servertype";
const char kSourceSpecProperty[] = "OVRA::ReplicationSourceSpec";
const char kTargetSpecProperty[] = "OVRA::ReplicationTargetSpec";
// One counter for both kinds of specification: adding a source or a target raises the same number.
// It therefore gives the sum of the two and cannot tell how many sources there are.
const char kSpecCountProperty[] = "OVRAi::ReplicationSourceAndTargetSpecCount";
const char kVolumeConfigProperty[] = "volume_config";

// A property value looked up by name, freed on every exit.
class PropertyValue {
public:
    // The lookup hands over a string that the caller must free, and m_value takes ownership of it.
    // The text is thus independent of the property list and stays valid if the list is changed
    // later.
    PropertyValue(const DiskService::PropertySeq& properties, const char* name)
        : m_value(DiskServiceHelper::getPropertyByName(properties, name)) {}
    bool present() const { return m_value.in() != nullptr; }
    // Null when the property was not found, so present() has to be asked first. The pointer is
    // borrowed and ends with this object; copy the text if it must live longer.
    const char* text() const { return m_value.in(); }

private:
    CORBA::String_var m_value;
};

// Properties of the volume a DiskVolumeInfo carries; a value that arrived
// without its volume reads as having none.
const DiskService::PropertySeq& volume_properties(const DiskService::DiskVolumeInfo* info) {
    // A static list, because the function returns a reference and an empty local one would be gone
    // on return. In the other case the reference points into the volume, so it is valid only while
    // the caller keeps the DiskVolumeInfo alive.
    static const DiskService::PropertySeq kNone;
    const DiskService::DiskVolume* volume = info ? info->volume() : nullptr;
    return volume ? volume->properties() : kNone;
}

// The pointer is borrowed: the record's slot goes on owning the object. Do not put the result into
// a _var, which would release a reference that the slot still counts on.
DiskService::DiskVolumeInfo* held_diskvolumeinfo(const ovra_diskvolumeinfo_t* record) {
    return ovralib::held_object<DiskService::DiskVolumeInfo>(record->object_ref);
}

// The record's disk group key follows the volume into the output record.
void copy_diskgroup(const ovra_diskvolumeinfo_t* from, ovra_diskvolumeinfo_t* to) {
    // Callers may pass the same record as input and output. The key is then already in place, and
    // memcpy on overlapping memory would be undefined behaviour.
    if (from != to) std::memcpy(&to->diskgroup, &from->diskgroup, sizeof(to->diskgroup));
}

// The output step of the changes that return a DiskVolume: the record
// keeps no object, is filled from the answer and takes the input's group.
void fill_from_changed_volume(const Operation& op, DiskService::DiskVolume* result, const ovra_diskvolumeinfo_t* input,
                              ovra_diskvolumeinfo_t* output) {
    // The answer is a DiskVolume, while the slot is read elsewhere as a DiskVolumeInfo, so it
    // cannot be kept there. The slot is overwritten without a release: an object the output record
    // still held must be released by its owner beforehand.
    output->object_ref = nullptr;
    // The extraction status goes to op.extracted and no return code is built from it here, which
    // is why this function returns nothing and its callers go on to report success or the audit
    // status.
    op.extracted(ovral_extract_diskvolume(result, output), "diskvolumeinfo", input->diskvolume.name);
    copy_diskgroup(input, output);
}

// The lookups by media id, name and volume id: the record is cleared,
// filled from the answer, and its disk group key comes from the volume's
// properties and the answer's server type.
void fill_from_looked_up_volume(const Operation& op, DiskService::DiskVolumeInfo* result, ovra_diskvolumeinfo_t* record,
                                const char* looked_up_by) {
    // The clearing also empties object_ref without releasing anything, so a record that still
    // holds an object must be released before a lookup. It also means that a group field whose
    // property is missing below does not show text from an earlier use of the record.
    std::memset(record, 0, sizeof(*record));
    op.extracted(ovral_extract_diskvolumeinfo(result, record), "diskvolumeinfo", std::string(or_empty(looked_up_by)));

    // The properties are borrowed from result, which the calling function keeps in a _var until
    // this one has returned.
    const DiskService::PropertySeq& properties = volume_properties(result);
    PropertyValue group_name(properties, kDiskGroupNameProperty);
    // A missing group name, master or server type is logged as an error but does not fail the
    // lookup. The three are handled one by one, so a volume with a master and no group name still
    // gets its master server filled in, and the caller sees a return of 0.
    if (group_name.present()) {
        op.log(LOG_TRACE, Msg() << "diskvolumeinfo.diskgroup.name = " << group_name.text());
        copy_into(record->diskgroup.name, group_name.text());
    } else {
        op.log(LOG_ERROR, "DiskServiceHelper::getPropertyByName returned NULL OVRA::diskGroupName");
    }
    PropertyValue master(properties, kMasterProperty);
    if (master.present()) {
        op.log(LOG_TRACE, Msg() << "diskvolumeinfo.diskgroup.master_server = " << master.text());
        copy_into(record->diskgroup.master_server, master.text());
    } else {
        op.log(LOG_ERROR, "DiskServiceHelper::getPropertyByName returned NULL OVRA::master");
    }
    // Unlike the two values above, the server type comes from the answer itself and not from the
    // volume's properties. result is dereferenced here without a test, so callers must have passed
    // it through op.nil_result first, as they do.
    const char* server_type = result->servertype();
    if (server_type) {
        op.log(LOG_TRACE, Msg() << "diskvolumeinfo.diskgroup.server_type = " << server_type);
        copy_into(record->diskgroup.server_type, server_type);
    } else {
        op.log(LOG_ERROR, "DiskVolumeInfo returned NULL servertype");
    }
}

// A request about the volume a key record names: the connection, the
// volume and group built from the record, and the converted mode.
struct KeyedRequest {
    // The three _var members own their references and release them when the request goes out of
    // scope, on error returns and exceptions too. Callers pass the members straight to the service
    // call and release nothing themselves.
    DiskService::DiskServiceMgr_var ovra;
    DiskService::DiskVolume_var volume;
    DiskService::DiskGroup_var group;
    // Holds the mode in the service's form, not the caller's dbmode. It stays 0 until the last
    // step of start, so it may be used only after start has returned 0.
    CORBA::Long mode = 0;

    // Runs connect, volume, group and mode in that order and stops at the first non-zero code,
    // which the caller returns unchanged. With the connection first, a service that cannot be
    // reached is reported before problems in the record. key is dereferenced here, so it must have
    // been checked for null.
    int start(const Operation& op, const ovra_diskvolumeinfo_t* key, int dbmode) {
        if (int rc = op.connect(ovra)) return rc;
        if (int rc = op.populate_diskvolume(key, volume)) return rc;
        if (int rc = op.populate_diskgroup(&key->diskgroup, group)) return rc;
        return op.db_mode(dbmode, mode);
    }
};

// The audited changes of a key record (deletion, state change): the reason
// rides on the volume, and the audit number is read from the result before
// the record is filled from it.
template <class Call>
int audited_volume_change(const Operation& op, const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                          ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason, const char* remote_op,
                          Call&& call) {
    // Checked before the guarded part, because start reads through diskvolume and the fill step
    // writes through diskvolumeinfo. The two may be the same record.
    if (int rc = op.check_args({not_null(diskvolume, "diskvolume"), not_null(diskvolumeinfo, "diskvolumeinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        KeyedRequest request;
        if (int rc = request.start(op, diskvolume, dbmode)) return rc;
        // The reason can be added only after start, which creates the volume, and must be added
        // before the call, which sends it. Creation differs: there the reason goes on the group.
        ovralib::add_audit_reason(request.volume->properties(), reason);
        op.trace_call(remote_op);
        // The callback gets the whole request and returns a new reference, which the _var takes
        // over. A callback must therefore not return one of the request's own members, or that
        // object would be released twice.
        DiskService::DiskVolume_var result = call(request);
        if (int rc = op.nil_result(result.in(), remote_op, "DiskVolume")) return rc;
        CORBA::Long audit = ovralib::audit_number(result->properties());
        fill_from_changed_volume(op, result, diskvolume, diskvolumeinfo);
        // The output record is already filled at this point. A non-zero return derived from the
        // audit number therefore still comes with a record that shows the answer, unlike the
        // earlier error returns, which leave the record untouched.
        return ovralib::volume_audit_status(audit);
    });
}

// ---------------------------------------------------------------------------
// Lookups

constexpr Operation kGetDiskVolumeInfoWorker("_get_diskvolumeinfo", kUnit);

// Shared by the two key-record lookups and ovra_add_diskvolume. With hold
// set the record keeps the answer; otherwise its slot is emptied. An older
// object in the slot is not released.
int _get_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolume, int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo,
                        bool hold) {
    // A fixed Operation instead of a parameter: both key-record lookups and ovra_add_diskvolume
    // run under the worker's name. The media id helper below does the reverse and works under the
    // name of the function that was called.
    const Operation& op = kGetDiskVolumeInfoWorker;
    // Checks for all callers, since the two exported key-record lookups pass their arguments on
    // without looking at them.
    if (int rc = op.check_args({not_null(diskvolume, "diskvolume"), not_null(diskvolumeinfo, "diskvolumeinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        KeyedRequest request;
        if (int rc = request.start(op, diskvolume, dbmode)) return rc;
        op.trace_call("getDiskVolumeInfo");
        DiskService::DiskVolumeInfo_var result =
            request.ovra->getDiskVolumeInfo(request.volume, request.group, request.mode);
        if (int rc = op.nil_result(result.in(), "getDiskVolumeInfo", "DiskVolumeInfo")) return rc;
        // The slot is touched only after a non-nil answer, so a failed lookup leaves the record as
        // it was, held object included. ovra_diskvolume_load behaves differently and empties the
        // slot first.
        if (hold)
            ovralib::store_in_slot(diskvolumeinfo->object_ref, result.in());
        else
            diskvolumeinfo->object_ref = nullptr;
        op.extracted(ovral_extract_diskvolumeinfo(result, diskvolumeinfo), "diskvolumeinfo",
                     diskvolume->diskvolume.name);
        // The key used for the request is copied last, so it replaces whatever group data the
        // extraction wrote. Input and output may be one record, in which case nothing is copied.
        copy_diskgroup(diskvolume, diskvolumeinfo);
        return 0;
    });
}

// The media id lookups; `flags` is NULL for the plain one.
int get_diskvolumeinfo_by_mediaid(const Operation& op, const char* diskvolume_mediaid,
                                  ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* flags) {
    // Runs inside the guarded part of its two callers, which have also checked the pointers.
    // Neither is repeated here, so a new caller must do both.
    DiskService::DiskServiceMgr_var ovra;
    if (int rc = op.connect(ovra)) return rc;
    op.log(LOG_TRACE, Msg() << "diskvolume media ID = " << diskvolume_mediaid);
    op.trace_call("getDiskVolumeInfoByMediaId");
    DiskService::DiskVolumeInfo_var result = ovra->getDiskVolumeInfoByMediaId(diskvolume_mediaid);
    if (int rc = op.nil_result(result.in(), "getDiskVolumeInfoByMediaId", "DiskVolumeInfo")) return rc;
    fill_from_looked_up_volume(op, result, diskvolumeinfo, diskvolume_mediaid);
    // The test comes after the record is filled, so both variants produce the same record and
    // differ only in the extra value.
    if (!flags) return 0;
    PropertyValue value(volume_properties(result), kFlagsProperty);
    // Without the property, *flags keeps the value it had on entry and the function still returns
    // 0. A caller that has to tell the cases apart must preset the variable. The number is parsed
    // as signed and its bits are kept: the text \"-1\" arrives as 0xFFFFFFFFFFFFFFFF.
    if (value.present()) {
        op.log(LOG_TRACE, Msg() << "diskvolumeinfo.volume.flags = " << value.text());
        *flags = static_cast<uint64_t>(DiskServiceHelper::parseLongLong(value.text()));
    } else {
        op.log(LOG_ERROR, "DiskServiceHelper::getPropertyByName returned NULL OVRA::flags");
    }
    return 0;
}

// Two Operations for one helper: each exported function passes its own, so the shared steps run
// under the name the caller used.
constexpr Operation kGetByMediaId("ovra_get_diskvolumeinfo_by_mediaid", kUnit);
constexpr Operation kGetAndFlagsByMediaId("ovra_get_diskvolumeinfo_and_flags_by_mediaid", kUnit);

int check_lookup_by_name_args(const Operation& op, const char* master_server, const ovra_storageserver_t* stserver,
                              const char* diskvolumeid, const ovra_diskvolumeinfo_t* diskvolumeinfo) {
    // Kept in one place because both lookups take the same arguments and read stserver->name and
    // stserver->server_type straight afterwards. It has to run before either of them enters its
    // guarded part.
    return op.check_args({not_null(master_server, "master_server"), not_null(stserver, "stserver"),
                          not_null(diskvolumeid, "diskvolumeid"), not_null(diskvolumeinfo, "diskvolumeinfo")});
}

constexpr Operation kGetByName("ovra_get_diskvolumeinfo_by_name", kUnit);
constexpr Operation kGetByVolumeId("ovra_get_diskvolumeinfo_by_volumeid", kUnit);
constexpr Operation kGetList("ovra_get_diskvolumeinfo_list", kUnit);

// ---------------------------------------------------------------------------
// The held disk volume object

constexpr Operation kLoad("ovra_diskvolume_load", kUnit);
constexpr Operation kSetFlags("ovra_set_diskvolume_flags", kUnit);
constexpr Operation kPayload("_ovra_diskvolume_payload", kUnit);

// One numeric property of the held object's volume, as the 64 bits of a
// signed number. A missing property answers OVRA_E_INVALID_ARGUMENT silently.
int _ovra_diskvolume_payload(const ovra_diskvolumeinfo_t* diskvolumeinfo, const char* property, uint64_t* payload) {
    // Reads only the object in the record, without any service call. The numbers are therefore as
    // old as the answer that delivered the object; load the volume again to get current ones.
    const Operation& op = kPayload;
    if (int rc = op.check_args({not_null(diskvolumeinfo, "diskvolumeinfo"), not_null(payload, "payload")})) return rc;
    return op.guarded([&]() -> int {
        // The record's plain fields are no substitute here: a record filled by a lookup that does
        // not hold its answer ends in OVRA_E_INVALID_ARGUMENT.
        auto* held = op.held<DiskService::DiskVolumeInfo>(diskvolumeinfo->object_ref, "DiskVolumeInfo");
        if (!held) return OVRA_E_INVALID_ARGUMENT;
        PropertyValue value(volume_properties(held), property);
        // *payload is written only after this test, so on an error return the caller's variable
        // keeps its old value. ovra_update_diskvolume relies on that when it starts from 0.
        if (!value.present()) return OVRA_E_INVALID_ARGUMENT;
        *payload = static_cast<uint64_t>(DiskServiceHelper::parseLongLong(value.text()));
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Replication specifications of the held object

enum ReplicationKind { kReplicationSource = 0, kReplicationTarget = 1 };

// An unknown kind gives null, and the two users report it differently: the getter skips its scan
// and answers OVRA_E_REPLICATION_SPEC_NOT_FOUND, the setter returns OVRA_E_INVALID_ARGUMENT before
// it changes anything.
const char* replication_property(int kind) {
    switch (kind) {
    case kReplicationSource: return kSourceSpecProperty;
    case kReplicationTarget: return kTargetSpecProperty;
    default: return nullptr;
    }
}

constexpr Operation kGetRep("ovra_get_diskvolume_rep", kUnit);

int ovra_get_diskvolume_rep(int kind, const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname,
                            int length) {
    const Operation& op = kGetRep;
    // A negative length would clear far past the caller's buffer; 0 fits
    // nothing and so receives nothing.
    if (int rc = op.check_args(
            {not_null(diskvolumeinfo, "diskvolumeinfo"), not_null(repname, "repname"), not_negative(length, "length")}))
        return rc;
    // On each error return from here on repname is left untouched, since it is cleared only once a
    // match has been found. Do not read it without looking at the return code.
    return op.guarded([&]() -> int {
        auto* held = op.held<DiskService::DiskVolumeInfo>(diskvolumeinfo->object_ref, "diskvolumeinfo");
        if (!held) return OVRA_E_INVALID_ARGUMENT;
        const char* wanted = replication_property(kind);
        const DiskService::PropertySeq& properties = volume_properties(held);
        // Counts only properties of the wanted kind. With source A, target B and source C in the
        // list, source index 1 passes A (match 0), skips B by name and stops at C (match 1). A
        // negative index, or one past the last match, finds nothing.
        int match = 0;
        for (CORBA::ULong i = 0; wanted && i < properties.length(); ++i) {
            const DiskService::Property* p = properties[i].in();
            // The null tests must stand before strcmp, which may not be given a null pointer. An
            // entry skipped here does not use up an index, so damaged entries leave no gaps in the
            // caller's numbering.
            if (!p || !p->name() || !p->value() || std::strcmp(p->name(), wanted) != 0) continue;
            // The increment happens whether or not this is the wanted entry. Moving it behind the
            // comparison would leave match at 0 and make every index above 0 unreachable.
            if (match++ != index) continue;
            std::memset(repname, 0, static_cast<size_t>(length));
            L_strlcpy(repname, p->value(), static_cast<size_t>(length));
            return 0;
        }
        return OVRA_E_REPLICATION_SPEC_NOT_FOUND;
    });
}

constexpr Operation kSetRep("ovra_set_diskvolume_rep", kUnit);

// Appends one replication source or target and counts it in the shared counter.
int ovra_set_diskvolume_rep(int kind, ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname) {
    const Operation& op = kSetRep;
    if (int rc = op.check_args({not_null(diskvolumeinfo, "diskvolumeinfo"), not_null(repname, "repname")})) return rc;
    return op.guarded([&]() -> int {
        auto* held = op.held<DiskService::DiskVolumeInfo>(diskvolumeinfo->object_ref, "diskvolumeinfo");
        if (!held) return OVRA_E_INVALID_ARGUMENT;
        // The kind is settled before the volume is touched, so an unknown one changes neither the
        // list nor the counter.
        const char* name = replication_property(kind);
        if (!name) return OVRA_E_INVALID_ARGUMENT;
        DiskService::DiskVolume* volume = held->volume();
        if (!volume) {
            op.log(LOG_ERROR, "DiskVolumeInfo object carries no DiskVolume");
            return OVRA_E_INVALID_ARGUMENT;
        }
        // Taken by reference, so that the additions land in the volume the record holds. With a
        // copy they would be lost on return. Nothing is sent to the service here.
        DiskService::PropertySeq& properties = volume->properties();
        DiskServiceHelper::addProperty(properties, name, repname);
        // Looked up again on each call, because the number lives in the properties and not in this
        // library. The first specification creates it as \"1\"; adding a target after that source
        // makes it \"2\".
        PropertyValue count(properties, kSpecCountProperty);
        if (!count.present()) {
            op.log(LOG_TRACE, "add new OVRA_iPROP_REPL_SOURCE_AND_TARGET_SPEC_COUNT");
            DiskServiceHelper::addProperty(properties, kSpecCountProperty, "1");
        } else {
            // The cast stands before the addition so that the sum is formed in 64 bits and the
            // largest int can still be raised by one.
            const int64_t updated = static_cast<int64_t>(DiskServiceHelper::parseInt(count.text())) + 1;
            op.log(LOG_TRACE, Msg() << "update existing OVRA_iPROP_REPL_SOURCE_AND_TARGET_SPEC_COUNT to" << updated);
            DiskServiceHelper::updateProperty(properties, kSpecCountProperty, decimal(updated).c_str(), true);
        }
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Creation and deletion

// The end both creations share: the mode, an empty disk list (the disk
// records are never sent), the reason on the group, the call and the
// output step. No audit result is read.
int create_volume(const Operation& op, DiskService::DiskServiceMgr_ptr ovra, DiskService::DiskVolume* volume,
                  DiskService::DiskGroup* group, int dbmode, const char* reason, const ovra_diskvolumeinfo_t* input,
                  ovra_diskvolumeinfo_t* output) {
    CORBA::Long mode;
    // mode has no value until this succeeds, so the early return also keeps an unset number from
    // reaching the call. The conversion comes before the reason is added, so a bad dbmode leaves
    // the group unchanged.
    if (int rc = op.db_mode(dbmode, mode)) return rc;
    DiskService::DiskSeq no_disks;
    // The reason travels on the group's properties here, while deletion and state changes put it
    // on the volume. Callers without a reason pass null, as ovra_create_diskvolume and
    // ovra_add_diskvolume do.
    ovralib::add_audit_reason(group->properties(), reason);
    op.trace_call("createDiskVolume");
    DiskService::DiskVolume_var result = ovra->createDiskVolume(volume, group, no_disks, mode);
    if (int rc = op.nil_result(result.in(), "createDiskVolume", "DiskVolume")) return rc;
    // input supplies the group key for the output record, so it must be the record the group was
    // built from. Otherwise the output would pair the new volume with a foreign key.
    fill_from_changed_volume(op, result, input, output);
    return 0;
}

constexpr Operation kCreateFromInfo("ovra_create_diskvolume_from_diskvolumeinfo", kUnit);
constexpr Operation kCreate("ovra_create_diskvolume", kUnit);
constexpr Operation kAdd("ovra_add_diskvolume", kUnit);
constexpr Operation kDelete("ovra_delete_diskvolume", kUnit);

// ---------------------------------------------------------------------------
// Update with an update mask

constexpr Operation kUpdate("ovra_update_diskvolume", kUnit);

// ---------------------------------------------------------------------------
// State changes

constexpr Operation kRealState("_ovra_update_real_diskvolume_state", kUnit);

// `state` is already the service's number.
int _ovra_update_real_diskvolume_state(const ovra_diskvolumeinfo_t* diskvolume, int state, int dbmode,
                                       ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason) {
    // Only the service call is specific to this change; argument checks, request, audit handling
    // and the output step come from audited_volume_change. The state is captured by value, since
    // the callback receives nothing but the request.
    return audited_volume_change(
        kRealState, diskvolume, dbmode, diskvolumeinfo, reason, "updateDiskVolumeState",
        [state](KeyedRequest& r) { return r.ovra->updateDiskVolumeState(r.volume, r.group, r.mode, state); });
}

constexpr Operation kResetSpace("_ovra_reset_committed_precommitted_space", kUnit);

int _ovra_reset_committed_precommitted_space(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                             ovra_diskvolumeinfo_t* diskvolumeinfo) {
    const Operation& op = kResetSpace;
    if (int rc = op.check_args({not_null(diskvolume, "diskvolume"), not_null(diskvolumeinfo, "diskvolumeinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        KeyedRequest request;
        // A fresh request is built from the record, so this call shares neither connection nor
        // volume with the state change that may follow it.
        if (int rc = request.start(op, diskvolume, dbmode)) return rc;
        // Both properties carry the text \"0\". They are added to the volume that start has just
        // built and must be there before updateDiskVolume is called, because the volume is what
        // carries them to the service.
        const std::string zero = decimal(static_cast<int64_t>(0));
        DiskServiceHelper::addProperty(request.volume->properties(), "OVRA::committedSpace", zero.c_str());
        DiskServiceHelper::addProperty(request.volume->properties(), "OVRA::preCommittedSpace", zero.c_str());
        op.trace_call("updateDiskVolume");
        DiskService::DiskVolume_var result =
            request.ovra->updateDiskVolume(request.volume, request.group, request.mode);
        // A nil answer returns before the output record is touched, so the record then still shows
        // the values it had before.
        if (int rc = op.nil_result(result.in(), "updateDiskVolume", "DiskVolume")) return rc;
        // The group key stays as the record had it.
        diskvolumeinfo->object_ref = nullptr;
        op.extracted(ovral_extract_diskvolume(result, diskvolumeinfo), "diskvolumeinfo", diskvolume->diskvolume.name);
        return 0;
    });
}

// The caller's state 1 or 2 in the service's numbering; 0 for any other.
int service_state(const Operation& op, int state, int for_one, int for_two) {
    // The callers choose the targets. ovra_update_diskvolume_state passes 2 and 3, so its state 1
    // is sent as 2 and its state 2 as 3; the internal variant passes 4 and 5. 0 can mean failure
    // only because no caller uses it as a target, and a new one must not either.
    if (state == 1) return for_one;
    if (state == 2) return for_two;
    op.log(LOG_ERROR, Msg() << "Failed to convert State (error=" << OVRA_E_INVALID_ARGUMENT << ")");
    return 0;
}

constexpr Operation kUpdateState("ovra_update_diskvolume_state", kUnit);
constexpr Operation kUpdateInternalState("ovra_update_diskvolume_internal_state", kUnit);

// ---------------------------------------------------------------------------
// Mount points

constexpr Operation kMountPoints("ovra_get_diskgroup_mountpoints", kUnit);
constexpr Operation kMountPointDvName("ovra_mountpoint_dvname", kUnit);
constexpr Operation kMountPointFlags("ovra_mountpoint_flags", kUnit);

// ---------------------------------------------------------------------------
// Server types and global attributes

constexpr Operation kStorageServerType("ovra_get_storageserver_type", kUnit);
constexpr Operation kDiskSubtype("ovra_get_disk_subtype", kUnit);
constexpr Operation kGlobalAttribute("ovra_set_global_attribute", kUnit);

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Lookups

int ovra_get_diskvolumeinfoEX(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                              ovra_diskvolumeinfo_t* diskvolumeinfo) {
    // The record comes back holding the answer, which the flag, capacity, stream count and
    // replication functions need. The holder of the record has to release the object in the end,
    // and before reusing the slot for another lookup.
    return _get_diskvolumeinfo(diskvolume, dbmode, diskvolumeinfo, true);
}

int ovra_get_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                            ovra_diskvolumeinfo_t* diskvolumeinfo) {
    // Only the plain fields are returned and object_ref ends up null. Use the EX variant or
    // ovra_diskvolume_load when the functions that work on the held object are to be called next.
    return _get_diskvolumeinfo(diskvolume, dbmode, diskvolumeinfo, false);
}

int ovra_get_diskvolumeinfo_by_mediaid(const char* diskvolume_mediaid, ovra_diskvolumeinfo_t* diskvolumeinfo) {
    const Operation& op = kGetByMediaId;
    if (int rc = op.check_args(
            {not_null(diskvolume_mediaid, "diskvolume_mediaid"), not_null(diskvolumeinfo, "diskvolumeinfo")}))
        return rc;
    // The null in the last place tells the helper to skip the flags, including the log entry it
    // would write for a missing property.
    return op.guarded(
        [&]() -> int { return get_diskvolumeinfo_by_mediaid(op, diskvolume_mediaid, diskvolumeinfo, nullptr); });
}

int ovra_get_diskvolumeinfo_and_flags_by_mediaid(const char* diskvolume_mediaid, ovra_diskvolumeinfo_t* diskvolumeinfo,
                                                 uint64_t* flags) {
    const Operation& op = kGetAndFlagsByMediaId;
    // flags is checked too: the answer is written through it.
    if (int rc = op.check_args({not_null(diskvolume_mediaid, "diskvolume_mediaid"),
                                not_null(diskvolumeinfo, "diskvolumeinfo"), not_null(flags, "flags")}))
        return rc;
    return op.guarded(
        [&]() -> int { return get_diskvolumeinfo_by_mediaid(op, diskvolume_mediaid, diskvolumeinfo, flags); });
}

int ovra_get_diskvolumeinfo_by_name(const char* master_server, const ovra_storageserver_t* stserver,
                                    const char* diskvolumeid, ovra_diskvolumeinfo_t* diskvolumeinfo) {
    const Operation& op = kGetByName;
    if (int rc = check_lookup_by_name_args(op, master_server, stserver, diskvolumeid, diskvolumeinfo)) return rc;
    return op.guarded([&]() -> int {
        const std::string server_name = field_text(stserver->name);
        const std::string server_type = field_text(stserver->server_type);
        // Written once before and once after connecting, so the key of the lookup is in the trace
        // even when no connection comes about. The storage server name is logged only after the
        // connection.
        auto trace_key = [&] {
            op.log(LOG_TRACE, Msg() << "master_server = " << master_server);
            op.log(LOG_TRACE, Msg() << "server_type = " << server_type);
            op.log(LOG_TRACE, Msg() << "diskvolume ID = " << diskvolumeid);
        };
        trace_key();
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        trace_key();
        op.log(LOG_TRACE, Msg() << "storage_server = " << server_name);
        op.trace_call("getDiskVolumeInfoByName");
        // Mind the argument order: master, server type, volume, server name.
        // getDiskVolumeInfoByLegacyInfo takes master, server name, server type, volume. All of
        // them are strings, so a mix-up would compile without complaint.
        DiskService::DiskVolumeInfo_var result =
            ovra->getDiskVolumeInfoByName(master_server, server_type.c_str(), diskvolumeid, server_name.c_str());
        if (int rc = op.nil_result(result.in(), "getDiskVolumeInfoByName", "DiskVolumeInfo")) return rc;
        fill_from_looked_up_volume(op, result, diskvolumeinfo, diskvolumeid);
        return 0;
    });
}

int ovra_get_diskvolumeinfo_by_volumeid(const char* master_server, const ovra_storageserver_t* stserver,
                                        const char* diskvolumeid, ovra_diskvolumeinfo_t* diskvolumeinfo) {
    const Operation& op = kGetByVolumeId;
    if (int rc = check_lookup_by_name_args(op, master_server, stserver, diskvolumeid, diskvolumeinfo)) return rc;
    return op.guarded([&]() -> int {
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        // Fixed-size record fields are turned into strings of their own first. These must be
        // locals, because the c_str() pointers handed to the call below have to stay valid until
        // it returns.
        const std::string server_name = field_text(stserver->name);
        const std::string server_type = field_text(stserver->server_type);
        op.log(LOG_TRACE, Msg() << "master_server = " << master_server);
        op.log(LOG_TRACE, Msg() << "storage_server = " << server_name);
        op.log(LOG_TRACE, Msg() << "server_type = " << server_type);
        op.log(LOG_TRACE, Msg() << "diskvolume ID = " << diskvolumeid);
        op.trace_call("getDiskVolumeInfoByLegacyInfo");
        // The server name comes before the server type and the volume id last, unlike in
        // getDiskVolumeInfoByName. Keep this in mind when moving code between the two lookups,
        // which are otherwise alike.
        DiskService::DiskVolumeInfo_var result =
            ovra->getDiskVolumeInfoByLegacyInfo(master_server, server_name.c_str(), server_type.c_str(), diskvolumeid);
        if (int rc = op.nil_result(result.in(), "getDiskVolumeInfoByLegacyInfo", "DiskVolumeInfo")) return rc;
        fill_from_looked_up_volume(op, result, diskvolumeinfo, diskvolumeid);
        return 0;
    });
}

int ovra_get_diskvolumeinfo_list(const ovra_storageserver_t* stservers, int num_stservers,
                                 const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskvolumeinfo_t* diskvolumes,
                                 int num_alloc_diskvolumes, int* num_avail_diskvolumes) {
    const Operation& op = kGetList;
    if (int rc = op.check_args({not_null(stservers, "stservers"), not_negative(num_stservers, "num_stservers"),
                                not_null(diskgroup, "diskgroup"), not_null(diskvolumes, "diskvolumes"),
                                not_negative(num_alloc_diskvolumes, "num_alloc_diskvolumes"),
                                not_null(num_avail_diskvolumes, "num_avail_diskvolumes")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::StorageServerSeq_var servers;
        // stservers must not be null even when num_stservers is 0; a count of 0 passes the
        // argument check and reaches this step like any other.
        if (int rc = op.populate_stslist(stservers, num_stservers, servers)) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(diskgroup, group)) return rc;
        CORBA::Long mode;
        // The servers, the group and the mode all have to be ready before the call, and the first
        // step that fails ends the function with its code and leaves the output array and the
        // count unwritten.
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        op.trace_call("getDiskVolumeInfoList");
        DiskService::DiskVolumeInfoSeq_var result = ovra->getDiskVolumeInfoList(servers.in(), group, mode);
        // in() of a sequence _var yields a reference, so the nil test needs operator->, which
        // gives the bare pointer. Only after this test may result.in() be used below.
        if (int rc = op.nil_result(result.operator->(), "getDiskVolumeInfoList", "DiskVolumeInfoSeq")) return rc;
        // The callback turns one element into one entry, while the capacity and the place for the
        // number available are given to fill_list. The caller has to read num_avail_diskvolumes
        // along with the return code to know how many volumes there were.
        return op.fill_list<ovralib::ListForm::ClearingHolding>(
            result.in(), diskvolumes, num_alloc_diskvolumes, num_avail_diskvolumes,
            {"getDiskVolumeInfoList - #diskvolumes = ", "diskvolumeinfo"},
            [&](DiskService::DiskVolumeInfo* element, ovra_diskvolumeinfo_t* entry) -> int {
                // The status is kept aside so that the group key is copied whatever the extraction
                // reports. Each entry gets the key of the request and not one from the answer.
                // diskgroup is read again for each element, so it must not point into the
                // diskvolumes array that is being written.
                int status = ovral_extract_diskvolumeinfo(element, entry);
                std::memcpy(&entry->diskgroup, diskgroup, sizeof(entry->diskgroup));
                return status;
            });
    });
}

// ---------------------------------------------------------------------------
// The held disk volume object

int ovra_diskvolume_load(ovra_diskvolumeinfo_t* diskvolumeinfo, int fill_record) {
    const Operation& op = kLoad;
    if (int rc = op.check_args({not_null(diskvolumeinfo, "diskvolumeinfo")})) return rc;
    return op.guarded([&]() -> int {
        // The older object goes before anything is sent: a failure from here
        // on leaves the record holding nothing.
        if (diskvolumeinfo->object_ref) op.log(LOG_TRACE, "Found older DiskVolumeInfo object reference, remomving it");
        // Called without a test for null, so a record that never held an object may be loaded too.
        // object_ref must be null or a valid object: a record with leftover bytes in that field
        // cannot be passed in.
        ovralib::release_slot<DiskService::DiskVolumeInfo>(diskvolumeinfo->object_ref);
        // Only a reference into the record, so it must be used up before the extraction further
        // down overwrites the fields. The group properties are built from it right away for that
        // reason.
        const ovra_diskgroup_t& key = diskvolumeinfo->diskgroup;
        DiskService::DiskGroup_var group = DiskService::makeDiskGroup(field_text(key.name).c_str());
        // Drops whatever properties the new group came with, so that it carries just the master
        // server and the server type added next.
        group->properties().length(0);
        DiskServiceHelper::addProperty(group->properties(), kMasterProperty, field_text(key.master_server).c_str());
        DiskServiceHelper::addProperty(group->properties(), kServerTypeProperty, field_text(key.server_type).c_str());
        DiskService::DiskVolume_var volume =
            DiskService::makeDiskVolume(field_text(diskvolumeinfo->diskvolume.name).c_str());

        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        op.trace_call("getDiskVolumeInfo");
        // The mode is the literal 1 and does not pass through op.db_mode, since this function has
        // no dbmode parameter.
        DiskService::DiskVolumeInfo_var result = ovra->getDiskVolumeInfo(volume, group, 1);
        if (int rc = op.nil_result(result.in(), "getDiskVolumeInfo", "DiskVolumeInfo")) return rc;
        ovralib::store_in_slot(diskvolumeinfo->object_ref, result.in());
        // With fill_record 0 only the object is renewed and the plain fields stay as the caller
        // had them, so the two may then differ. The object is stored before this step and is held
        // in both cases.
        if (fill_record)
            op.extracted(ovral_extract_diskvolumeinfo(result, diskvolumeinfo), "diskvolumeinfo",
                         diskvolumeinfo->diskvolume.name);
        return 0;
    });
}

// Nothing is sent: the flags ride on the held object to a later call.
int ovra_set_diskvolume_flags(ovra_diskvolumeinfo_t* diskvolumeinfo, int64_t flags) {
    const Operation& op = kSetFlags;
    if (int rc = op.check_args({not_null(diskvolumeinfo, "diskvolumeinfo")})) return rc;
    return op.guarded([&]() -> int {
        // A record that was filled by hand holds no object yet. One is built from its fields, so
        // that the flags have a volume to ride on; an object already there is kept along with its
        // other properties.
        if (!diskvolumeinfo->object_ref) {
            DiskService::DiskVolumeInfo_var created = ovralib::new_diskvolumeinfo();
            ovral_populate_diskvolumeinfo(diskvolumeinfo, created);
            ovralib::store_in_slot(diskvolumeinfo->object_ref, created.in());
        }
        // The slot has been filled by the block above if it was empty, which is why the object is
        // used here without a further test. An object may still come without a volume, and that
        // case is caught next.
        DiskService::DiskVolume* volume = held_diskvolumeinfo(diskvolumeinfo)->volume();
        if (!volume) {
            op.log(LOG_ERROR, "DiskVolumeInfo object carries no DiskVolume");
            return OVRA_E_INVALID_ARGUMENT;
        }
        // Every reader takes the first "OVRA::flags": replace it rather
        // than append one that nobody would read.
        DiskServiceHelper::updateProperty(volume->properties(), kFlagsProperty, decimal(flags).c_str(), true);
        return 0;
    });
}

int ovra_diskvolume_flags(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload) {
    // Returns the bits of a signed number: flags set as -1 are stored as \"-1\" and come back as
    // 0xFFFFFFFFFFFFFFFF. After ovra_set_diskvolume_flags this shows the new value, even though
    // the service has not seen it yet.
    return _ovra_diskvolume_payload(diskvolumeinfo, kFlagsProperty, payload);
}

int ovra_diskvolume_physcapacity(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload) {
    // Read from the property on the held object. The record's own total_capacity field is a
    // different value and is not consulted.
    return _ovra_diskvolume_payload(diskvolumeinfo, "OVRA::totalPhysicalCapacity", payload);
}

int ovra_diskvolume_freephys(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload) {
    return _ovra_diskvolume_payload(diskvolumeinfo, "OVRA::freePhysicalSpace", payload);
}

int ovra_diskvolume_num_active_read_streams(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload) {
    // The count dates from the moment the object was fetched and does not follow the streams as
    // they open and close. To poll it, call ovra_diskvolume_load before each reading.
    return _ovra_diskvolume_payload(diskvolumeinfo, "OVRA::activeReadStreams", payload);
}

int ovra_diskvolume_num_active_write_streams(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload) {
    return _ovra_diskvolume_payload(diskvolumeinfo, "OVRA::activeWriteStreams", payload);
}

// ---------------------------------------------------------------------------
// Replication specifications of the held object

int ovra_get_diskvolume_repsource(const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname, int length) {
    // index counts sources only, starting at 0, however sources and targets are mixed in the
    // property list. To list them all, raise it until OVRA_E_REPLICATION_SPEC_NOT_FOUND comes
    // back.
    return ovra_get_diskvolume_rep(kReplicationSource, diskvolumeinfo, index, repname, length);
}

int ovra_get_diskvolume_reptarget(const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname, int length) {
    return ovra_get_diskvolume_rep(kReplicationTarget, diskvolumeinfo, index, repname, length);
}

int ovra_set_diskvolume_repsource(ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname) {
    // Adds without looking for an equal entry, so the same name given twice appears under two
    // indexes and counts twice.
    return ovra_set_diskvolume_rep(kReplicationSource, diskvolumeinfo, repname);
}

int ovra_set_diskvolume_reptarget(ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname) {
    return ovra_set_diskvolume_rep(kReplicationTarget, diskvolumeinfo, repname);
}

// ---------------------------------------------------------------------------
// Creation and deletion

int ovra_create_diskvolume_from_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolumeinfo_in, const ovra_disk_t* disks,
                                               int num_disks, int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo,
                                               const char* reason) {
    const Operation& op = kCreateFromInfo;
    // The disks are checked but not used after that: disks must be non-null even with num_disks 0,
    // and their contents have no effect on the volume created.
    if (int rc = op.check_args({not_null(diskvolumeinfo_in, "diskvolumeinfo_in"), not_null(disks, "disks"),
                                not_negative(num_disks, "num_disks"), not_null(diskvolumeinfo, "diskvolumeinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        // Must stay alive until create_volume has returned, because info->volume() only lends the
        // volume. The volume is built by way of a whole DiskVolumeInfo here, where
        // ovra_create_diskvolume fills a bare DiskVolume.
        DiskService::DiskVolumeInfo_var info = ovralib::new_diskvolumeinfo();
        if (int rc = op.populated("DiskVolume", ovral_populate_diskvolumeinfo(diskvolumeinfo_in, info))) return rc;
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(&diskvolumeinfo_in->diskgroup, group)) return rc;
        // The input record is passed on as well, since the output step takes the group key from
        // it. Connection, volume and group remain owned by this function's _vars.
        return create_volume(op, ovra, info->volume(), group, dbmode, reason, diskvolumeinfo_in, diskvolumeinfo);
    });
}

int ovra_create_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, const ovra_disk_t* disks, int num_disks, int dbmode,
                           ovra_diskvolumeinfo_t* diskvolumeinfo) {
    const Operation& op = kCreate;
    if (int rc = op.check_args({not_null(diskvolume, "diskvolume"), not_null(disks, "disks"),
                                not_negative(num_disks, "num_disks"), not_null(diskvolumeinfo, "diskvolumeinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::DiskVolume_var volume;
        if (int rc = op.populate_diskvolume(diskvolume, volume)) return rc;
        // The configuration text of the first disk, when there is one.
        if (num_disks > 0) {
            // Only disks[0] is read; the configuration of further disks is ignored. Empty text
            // adds no property at all, so the service sees the difference between no configuration
            // and one that was given.
            const std::string text = field_text(disks[0].volume_config);
            if (!text.empty())
                DiskServiceHelper::addProperty(volume->properties(), kVolumeConfigProperty, text.c_str());
        }
        DiskService::DiskGroup_var group;
        if (int rc = op.populate_diskgroup(&diskvolume->diskgroup, group)) return rc;
        // The null stands for the reason, which this function has no parameter for. Callers that
        // must give one have to use ovra_create_diskvolume_from_diskvolumeinfo.
        return create_volume(op, ovra, volume, group, dbmode, nullptr, diskvolume, diskvolumeinfo);
    });
}

// Looks the volume up (mode 0) and creates it from what came back (mode 1).
int ovra_add_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, const ovra_disk_t* disks, int num_disks,
                        ovra_diskvolumeinfo_t* diskvolumeinfo_out) {
    const Operation& op = kAdd;
    if (int rc =
            op.check_args({not_null(diskvolume, "diskvolume"), not_null(disks, "disks"),
                           not_negative(num_disks, "num_disks"), not_null(diskvolumeinfo_out, "diskvolumeinfo_out")}))
        return rc;
    // Zeroed first, so that object_ref is null from the start. If the lookup fails before it
    // stores anything, the release at the end then meets an empty slot and not stray bytes.
    ovra_diskvolumeinfo_t looked_up;
    std::memset(&looked_up, 0, sizeof(looked_up));
    // The lookup's object lives only for this call.
    struct ReleaseHeld {
        ovra_diskvolumeinfo_t& record;
        ~ReleaseHeld() { ovralib::release_slot<DiskService::DiskVolumeInfo>(record.object_ref); }
    } release{looked_up};
    // The release object is declared outside the guarded part, so the held object is given back
    // after it has ended, whichever way it ended. Up to then looked_up is complete for the
    // creation step.
    return op.guarded([&]() -> int {
        // Holding is requested so that the creation can work from the object as well as from the
        // plain fields. The lookup also copies the caller's group key into looked_up, and the
        // creation copies it on into the output record.
        if (int rc = _get_diskvolumeinfo(diskvolume, 0, &looked_up, true)) {
            op.log(LOG_TRACE, Msg() << "_get_diskvolumeinfo returned an error=" << rc);
            return rc;
        }
        // Each of the two steps makes its own connection and checks its own arguments. If this one
        // fails, the lookup has changed nothing at the service, so there is nothing to undo.
        if (int rc = ovra_create_diskvolume_from_diskvolumeinfo(&looked_up, disks, num_disks, 1, diskvolumeinfo_out,
                                                                nullptr)) {
            op.log(LOG_TRACE, Msg() << "ovra_create_diskvolume_from_diskvolumeinfo failed, error=" << rc);
            return rc;
        }
        return 0;
    });
}

int ovra_delete_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo,
                           const char* reason) {
    // The volume to delete is identified by the record's volume and group key, not by an object it
    // may hold. The output record, which may be the same one, is filled from the volume that the
    // service returns.
    return audited_volume_change(kDelete, diskvolume, dbmode, diskvolumeinfo, reason, "deleteDiskVolume",
                                 [](KeyedRequest& r) { return r.ovra->deleteDiskVolume(r.volume, r.group, r.mode); });
}

// ---------------------------------------------------------------------------
// Update with an update mask

int ovra_update_diskvolume(const ovra_diskvolumeinfo_t* diskvolumeinfo_in, const unsigned char* update_mask, int dbmode,
                           ovra_diskvolumeinfo_t* diskvolumeinfo_out) {
    const Operation& op = kUpdate;
    // update_mask is an array of bytes indexed by the OVRA_DV_UPDATE_ constants, and any non-zero
    // byte selects its field. All six positions used below are read on each call, so the array
    // must reach past the highest of them, with unused bytes set to 0.
    if (int rc = op.check_args({not_null(diskvolumeinfo_in, "diskvolumeinfo_in"), not_null(update_mask, "update_mask"),
                                not_null(diskvolumeinfo_out, "diskvolumeinfo_out")}))
        return rc;
    return op.guarded([&]() -> int {
        KeyedRequest request;
        if (int rc = request.start(op, diskvolumeinfo_in, dbmode)) return rc;

        // Space fields travel as the signed 64-bit text of their bits.
        const struct {
            int mask_byte;
            const char* property;
            int64_t value;
        } spaces[] = {
            {OVRA_DV_UPDATE_TOTAL_CAPACITY, "OVRA::totalCapacity", diskvolumeinfo_in->total_capacity},
            {OVRA_DV_UPDATE_FREE_SPACE, "OVRA::freeSpace", diskvolumeinfo_in->free_space},
            {OVRA_DV_UPDATE_POTENTIAL_FREE_SPACE, "OVRA::potentialFreeSpace", diskvolumeinfo_in->potential_free_space},
            {OVRA_DV_UPDATE_COMMITTED_SPACE, "OVRA::committedSpace", diskvolumeinfo_in->committed_space},
            {OVRA_DV_UPDATE_PRECOMMITTED_SPACE, "OVRA::preCommittedSpace", diskvolumeinfo_in->precommitted_space},
        };
        DiskService::PropertySeq& properties = request.volume->properties();
        // Fields that are not selected get no property from this loop, so a space value of 0 is
        // sent as \"0\" only when its mask byte asks for it.
        for (const auto& space : spaces)
            if (update_mask[space.mask_byte])
                DiskServiceHelper::addProperty(properties, space.property, decimal(space.value).c_str());
        // The flags come from the object the input record holds, where ovra_set_diskvolume_flags
        // puts them. Call that first and then this function with the flags byte set. A stored
        // \"-1\" passes through the unsigned variable and is cast back, so \"-1\" is sent again.
        if (update_mask[OVRA_DV_UPDATE_FLAGS]) {
            uint64_t flags = 0;
            _ovra_diskvolume_payload(diskvolumeinfo_in, kFlagsProperty, &flags);
            DiskServiceHelper::addProperty(properties, kFlagsProperty, decimal(static_cast<int64_t>(flags)).c_str());
        }
        op.trace_call("updateDiskVolume");
        DiskService::DiskVolume_var result =
            request.ovra->updateDiskVolume(request.volume, request.group, request.mode);
        if (int rc = op.nil_result(result.in(), "updateDiskVolume", "DiskVolume")) return rc;
        fill_from_changed_volume(op, result, diskvolumeinfo_in, diskvolumeinfo_out);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// State changes

int ovra_update_diskvolume_state(const ovra_diskvolumeinfo_t* diskvolume, int state, int dbmode,
                                 ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason) {
    const Operation& op = kUpdateState;
    return op.guarded([&]() -> int {
        // The state is judged first, so an unknown one is refused before any request is built. The
        // records are checked further down, in audited_volume_change.
        int sent = service_state(op, state, 2, 3);
        if (!sent) return OVRA_E_INVALID_ARGUMENT;
        return _ovra_update_real_diskvolume_state(diskvolume, sent, dbmode, diskvolumeinfo, reason);
    });
}

// The committed and pre-committed space are zeroed before the state moves.
int ovra_update_diskvolume_internal_state(const ovra_diskvolumeinfo_t* diskvolume, int internal_state, int dbmode,
                                          ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason) {
    const Operation& op = kUpdateInternalState;
    return op.guarded([&]() -> int {
        int sent = service_state(op, internal_state, 4, 5);
        if (!sent) return OVRA_E_INVALID_ARGUMENT;
        // Two separate service calls, and the state moves only if the first returned 0. A failure
        // of the second does not undo the zeroing. If both arguments are the same record, the
        // second request is built from what the first one wrote back into it.
        if (int rc = _ovra_reset_committed_precommitted_space(diskvolume, dbmode, diskvolumeinfo)) return rc;
        return _ovra_update_real_diskvolume_state(diskvolume, sent, dbmode, diskvolumeinfo, reason);
    });
}

// ---------------------------------------------------------------------------
// Mount points

int ovra_get_diskgroup_mountpoints(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_mountpoint_t* mountpoints,
                                   int num_alloc_mps, int* num_avail_mps) {
    const Operation& op = kMountPoints;
    if (int rc =
            op.check_args({not_null(diskgroupinfo, "diskgroupinfo"), not_null(mountpoints, "mountpoints"),
                           not_negative(num_alloc_mps, "num_alloc_mps"), not_null(num_avail_mps, "num_avail_mps")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        // The group is taken from the object held by the diskgroupinfo record, so the record must
        // come from a call that left one there. Its plain fields are not used.
        auto* held = op.held<DiskService::DiskGroupInfo>(diskgroupinfo->object_ref, "DiskGroupInfo");
        if (!held) return OVRA_E_INVALID_ARGUMENT;
        DiskService::MountPointSeq_var result = ovra->getMountPointList(held->group());
        // The list is a sequence, so as in ovra_get_diskvolumeinfo_list the pointer for the nil
        // test comes from operator->.
        if (int rc = op.nil_result(result.operator->(), "getMountPointList", "MountPointSeq")) return rc;
        // A nil element leaves its entry cleared and holding nothing.
        return op.fill_list<ovralib::ListForm::Clearing>(
            result.in(), mountpoints, num_alloc_mps, num_avail_mps, {"getMountPointList - #mountpoints = ", nullptr},
            [&](DiskService::MountPoint* element, ovra_mountpoint_t* entry) -> int {
                copy_into(entry->path, element->path());
                const DiskService::PropertySeq properties = element->properties();
                // The list is walked once for both values instead of being searched twice. If a
                // name occurs more than once, the last one wins. Names other than the two below
                // are passed over, and a value that does not occur leaves its field as clearing
                // left it.
                for (CORBA::ULong j = 0; j < properties.length(); ++j) {
                    const DiskService::Property* p = properties[j].in();
                    // A null or incomplete property costs only itself: it is logged and the rest
                    // of the list is still read. Both tests must come before strcmp and copy_into
                    // use the pointers.
                    if (!p) {
                        op.log(LOG_WARNING, Msg() << "mountpont.properties[" << j << "] is NULL");
                        continue;
                    }
                    if (!p->name() || !p->value()) {
                        op.log(LOG_WARNING, Msg() << "mountpont.properties[" << j << "] is invalid");
                        continue;
                    }
                    if (std::strcmp(p->name(), "OVRA::storageServer") == 0) {
                        copy_into(entry->machine_name, p->value());
                        op.log(LOG_TRACE, Msg() << "mountpoint.machine_name = " << p->value());
                    } else if (std::strcmp(p->name(), "OVRA::state") == 0) {
                        entry->state = DiskServiceHelper::parseIntClamped(p->value());
                        op.log(LOG_TRACE, Msg() << "mountpoint.state = " << p->value());
                    }
                }
                // Stored last, so an entry holds its object only after its fields were filled.
                // ovra_mountpoint_dvname and ovra_mountpoint_flags work on this object, and the
                // holder of the array has to release it.
                ovralib::store_in_slot(entry->object_ref, element);
                return 0;
            });
    });
}

int ovra_mountpoint_dvname(const ovra_mountpoint_t* mountpoint, char* diskvolume_name, int length) {
    const Operation& op = kMountPointDvName;
    if (int rc = op.check_args({not_null(mountpoint, "mountpoint"), not_null(diskvolume_name, "diskvolume_name")}))
        return rc;
    // Refused before the buffer is touched, so after this return its old contents are still there.
    if (length < OVRA_MOUNTPOINT_DVNAME_MIN_LEN) return OVRA_E_INVALID_ARGUMENT;
    return op.guarded([&]() -> int {
        auto* held = op.held<DiskService::MountPoint>(mountpoint->object_ref, "mountpoint");
        if (!held) return OVRA_E_INVALID_ARGUMENT;
        PropertyValue name(held->properties(), "OVRA::diskVolumeName");
        // Cleared over its full length before the name is tested, so a mount point without a
        // volume name returns an error together with an empty string. ovra_get_diskvolume_rep, by
        // contrast, leaves its buffer alone when it finds nothing.
        std::memset(diskvolume_name, 0, static_cast<size_t>(length));
        if (!name.present()) return OVRA_E_INVALID_ARGUMENT;
        L_strlcpy(diskvolume_name, name.text(), 256);
        return 0;
    });
}

int ovra_mountpoint_flags(const ovra_mountpoint_t* mountpoint, uint64_t* rvu_flags) {
    const Operation& op = kMountPointFlags;
    if (int rc = op.check_args({not_null(mountpoint, "mountpoint"), not_null(rvu_flags, "rvu_flags")})) return rc;
    return op.guarded([&]() -> int {
        auto* held = op.held<DiskService::MountPoint>(mountpoint->object_ref, "mountpoint");
        if (!held) return OVRA_E_INVALID_ARGUMENT;
        PropertyValue flags(held->properties(), kFlagsProperty);
        // *rvu_flags keeps its old value when the property is missing. The text is parsed as an
        // unsigned number here, while the volume flags of the same property name are read as
        // signed.
        if (!flags.present()) return OVRA_E_INVALID_ARGUMENT;
        *rvu_flags = DiskServiceHelper::parseULongLong(flags.text());
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Server types and global attributes

int ovra_get_storageserver_type(int disk_subtype, char* storageserver_type, int sts_type_len) {
    const Operation& op = kStorageServerType;
    if (int rc = op.check_args({not_negative(disk_subtype, "disk_subtype"),
                                not_null(storageserver_type, "storageserver_type"),
                                not_negative(sts_type_len, "sts_type_len")}))
        return rc;
    return op.guarded([&]() -> int {
        op.log(LOG_TRACE, Msg() << "disk_subtype = " << disk_subtype);
        op.log(LOG_TRACE, Msg() << "sts_type_len (caller allocated mem-size) " << sts_type_len);
        // The reverse of ovra_get_disk_subtype. The name is borrowed, not freed here, and copied
        // into the caller's buffer at once. A name that does not fit is cut to sts_type_len
        // without an error, so the buffer should be sized for the longest one.
        const char* name = DiskServiceHelper::identifyStuServerType(disk_subtype);
        op.log(LOG_TRACE, Msg() << "DiskServiceHelperidentifyStuServerType() = " << name);
        L_strlcpy(storageserver_type, name, static_cast<size_t>(sts_type_len));
        return 0;
    });
}

int ovra_get_disk_subtype(const char* storageserver_type, int* disk_subtype) {
    const Operation& op = kDiskSubtype;
    if (int rc =
            op.check_args({not_null(storageserver_type, "storageserver_type"), not_null(disk_subtype, "disk_subtype")}))
        return rc;
    return op.guarded([&]() -> int {
        op.log(LOG_TRACE, Msg() << "storageserver_type = " << storageserver_type);
        // The type is tested first because the conversion below has only its number to answer
        // with. An unknown type returns an error and leaves *disk_subtype as it was.
        if (!DiskServiceHelper::isKnownServerType(storageserver_type)) {
            op.log(LOG_ERROR, Msg() << "Unknown storager server type: " << storageserver_type);
            return OVRA_E_INVALID_ARGUMENT;
        }
        *disk_subtype = DiskServiceHelper::identifyStuSubtype(storageserver_type);
        op.log(LOG_TRACE, Msg() << "DiskServiceHelper::identifyStuSubtype() = " << *disk_subtype);
        return 0;
    });
}

// An empty or NULL value only reads the attribute.
int ovra_set_global_attribute(const char* name, const char* value, char* old_value, int old_value_len) {
    const Operation& op = kGlobalAttribute;
    if (int rc = op.check_args(
            {not_null(name, "name"), not_null(old_value, "old_value"), not_negative(old_value_len, "old_value_len")}))
        return rc;
    return op.guarded([&]() -> int {
        op.log(LOG_TRACE, Msg() << "name = " << name);
        // Decides only what is logged. The same call is made in both cases, so clearing an
        // attribute by passing an empty string is not possible through this function.
        if (!value || !*value)
            op.log(LOG_TRACE, "value = empty - Getting value");
        else
            op.log(LOG_TRACE, Msg() << "value = " << value);
        DiskService::DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        op.trace_call("setGlobalAttribute");
        // One call does both jobs: it sends the new value and returns the previous one. A null
        // value goes out as an empty string. The returned string belongs to the _var and is freed
        // on exit, hence the copy into old_value, which is cut to old_value_len if it is longer.
        CORBA::String_var previous = ovra->setGlobalAttribute(name, or_empty(value));
        L_strlcpy(old_value, previous.in(), static_cast<size_t>(old_value_len));
        // A zero-sized buffer received nothing and is not read back.
        op.log(LOG_TRACE, Msg() << "old_value = " << (old_value_len > 0 ? old_value : ""));
        return 0;
    });
}

}  // extern "C"
