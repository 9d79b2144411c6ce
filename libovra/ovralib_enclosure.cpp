// Exported enclosure and storage server operations: enclosure lists and
// members, enclosure import, storage server info, changes, configuration
// items and array types.
#include "ovralib_enclosure.h"

#include "ovralib_operation.h"
#include "ovralib_popext.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace ovralib;
using DiskService::DiskServiceHelper;
using DiskService::DiskServiceMgr_var;

// The array type query accepts this server type alone, and the data mover lookup writes the same
// text into the record it sends, so both uses have to change together.
constexpr char kServerTypeWithArrayTypes[] = "Corravinth";
// A host may carry this property several times, one array type per occurrence, each value written
// as name, colon, display name.
constexpr char kArrayTypeProperty[] = "Arraytype.List";
// Added with the value "true" to a lookup request when its validate argument is non-zero; a lookup
// without validation leaves the property out altogether.
constexpr char kMustExistProperty[] = "OVRA::StorageServerMustExist";
// Storage type of the record a data mover is looked up with.
constexpr int kDataMoverStorageType = 6;

// The start of a request about one storage server: the connection, the
// one-element sequence whose element 0 is sent, the converted database mode.
struct SingleServer {
    // The _var members own the connection reference and the sequence, so an early return from the
    // calling lambda releases whatever open() had obtained by then.
    DiskServiceMgr_var ovra;
    DiskService::StorageServerSeq_var servers;
    // Holds the converted mode only after open() has returned 0, because the conversion is its
    // last step.
    CORBA::Long mode = 0;

    // Stops at the first step that fails and returns that step's code. Callers must test the
    // result before they use server() or mode, since a failed connect leaves the sequence
    // unfilled.
    int open(const Operation& op, const ovra_storageserver_t* stserver, int dbmode) {
        if (int rc = op.connect(ovra)) return rc;
        if (int rc = op.populate_stserver(stserver, servers)) return rc;
        return op.db_mode(dbmode, mode);
    }
    // Lends the pointer without giving up ownership: the sequence keeps the record, so it is valid
    // only while this SingleServer lives. Properties added through it go out with the next remote
    // call.
    DiskService::StorageServer* server() { return servers[0].in(); }
};

// The host of a held StorageServerInfo; NULL (logged) when it has none.
DiskService::StorageServer* host_of(const Operation& op, DiskService::StorageServerInfo* info) {
    // The host still belongs to the info object. Callers must not release it, and must not use it
    // after the info object is gone.
    DiskService::StorageServer* host = info->host();
    if (!host) op.log(LOG_ERROR, "StorageServerInfo object has no host");
    return host;
}

// ---------------------------------------------------------------------------
// Enclosure lists

template <ListForm Form, class Entry, class Invoke, class Extract>
int list_enclosures(const Operation& op, const char* remote_op, const char* result_type, const ListTexts& texts,
                    const ovra_storageserver_t* stservers, int num_stservers, Entry* enclosures,
                    int num_alloc_enclosures, int* num_avail_enclosures, Invoke&& invoke, Extract&& extract) {
    // These checks run before any connection is made. A count of zero passes, for the servers as
    // well as for the capacity, but both array pointers must be non-NULL even then.
    if (int rc = op.check_args({not_null(stservers, "stservers"), not_negative(num_stservers, "num_stservers"),
                                not_null(enclosures, "enclosures"),
                                not_negative(num_alloc_enclosures, "num_alloc_enclosures"),
                                not_null(num_avail_enclosures, "num_avail_enclosures")}))
        return rc;
    // Connecting, converting and calling all happen inside the lambda given to guarded(), and the
    // _var objects declared there are released when it ends, whichever return is taken.
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::StorageServerSeq_var servers;
        if (int rc = op.populate_stslist(stservers, num_stservers, servers)) return rc;
        // The traced text is a fixed string. It has to stay in step with the literal true that
        // both exported callers pass as the second argument of their remote call.
        op.trace_call(remote_op, "provide_union=true");
        // The invoke lambda must return a _var and not a raw pointer: result owns the sequence
        // until fill_list has read it, and the next lines rely on the _var accessors.
        auto result = invoke(ovra, servers.in());
        // For a sequence _var, operator-> yields the plain pointer, which can be tested for NULL,
        // while in() yields a reference and would dereference it. The nil test therefore has to
        // come before in() is used below.
        if (int rc = op.nil_result(result.operator->(), remote_op, result_type)) return rc;
        return op.fill_list<Form>(result.in(), enclosures, num_alloc_enclosures, num_avail_enclosures, texts, extract);
    });
}

// The plain enclosure list is filled in the Clearing form and the info list in the ClearingHolding
// form. Only the info records are later used to reach a held object through object_ref.
constexpr Operation kGetEnclosureList("ovra_get_enclosure_list", kUnitEnclosure);
constexpr Operation kGetEnclosureInfoList("ovra_get_enclosureinfo_list", kUnitEnclosure);

// ---------------------------------------------------------------------------
// Members of a held EnclosureInfo

struct MemberArgs {
    // The parameter names of the exported function, passed to the argument checks so that a failed
    // check names the caller's own parameter, for example "disks" or "stservers".
    const char* entries;
    const char* num_alloc;
    const char* num_avail;
};

// Answers from the EnclosureInfo held behind the caller's record, with no connection and no remote
// call, so the result is as old as the lookup that filled the record. The members function picks
// the sequence to list and should return a reference into the held object.
template <class Entry, class Members, class Extract>
int list_members(const Operation& op, const MemberArgs& names, const ListTexts& texts,
                 const ovra_enclosureinfo_t* enclosureinfo, Entry* entries, int num_alloc, int* num_avail,
                 Members&& members, Extract&& extract) {
    // Only the record pointer itself is tested here. Whether an object is held behind it is found
    // out inside the guarded part.
    if (int rc = op.check_args({not_null(enclosureinfo, "enclosureinfo"), not_null(entries, names.entries),
                                not_negative(num_alloc, names.num_alloc), not_null(num_avail, names.num_avail)}))
        return rc;
    return op.guarded([&]() -> int {
        // The object is looked up through object_ref, not rebuilt from the plain fields of the
        // record. A record without a held EnclosureInfo is therefore an invalid argument, even if
        // its visible fields were filled in by hand.
        auto* info = op.held<DiskService::EnclosureInfo>(enclosureinfo->object_ref, "EnclosureInfo");
        if (!info) return OVRA_E_INVALID_ARGUMENT;
        return op.fill_list<ListForm::Clearing>(members(info), entries, num_alloc, num_avail, texts, extract);
    });
}

// These operations work on an EnclosureInfo obtained earlier. The two queries stay local, while
// the import also connects and sends the held data.
constexpr Operation kGetEnclosureDisks("ovra_get_enclosure_disks", kUnitEnclosure);
constexpr Operation kGetEnclosureStservers("ovra_get_enclosure_stservers", kUnitEnclosure);
constexpr Operation kImportEnclosure("ovra_import_enclosure", kUnitEnclosure);

// The enclosure to send: a copy of the held one, so that the names added for
// one import never travel with the next.
DiskService::Enclosure* copy_enclosure(const DiskService::Enclosure* held) {
    // The _var frees the half-built copy if one of the setters throws. _retn() then passes
    // ownership to the caller, who has to store the pointer in a _var of its own. The held
    // enclosure must not be NULL, as it is dereferenced without a test.
    DiskService::Enclosure_var copy = new_enclosure();
    copy->objId(held->objId());
    copy->type(held->type());
    copy->name(held->name());
    // The import adds its disk group and master names to this sequence. If they went into the held
    // enclosure's properties instead, a second import from the same record would send the first
    // one's names as well.
    copy->properties(held->properties());
    copy->expansion(held->expansion());
    return copy._retn();
}

// ---------------------------------------------------------------------------
// Storage server info

constexpr Operation kGetStorageServerInfoList("ovra_get_storageserverinfo_list", kUnitEnclosure);
// Both single-server lookups log under this one name.
constexpr Operation kGetStorageServerInfo("ovra_get_storageserverinfo", kUnitEnclosure);

// The three readers below share read_host_property and differ in the property they ask for and in
// how they turn its text into a number.
constexpr Operation kStorageServerState("ovra_storageserver_state", kUnitEnclosure);
constexpr Operation kStorageServerFlags("ovra_storageserver_flags", kUnitEnclosure);
constexpr Operation kStorageServerFlagsExt("ovra_storageserver_flagsext", kUnitEnclosure);

// Reads one property of the held object's host into *out through `convert`.
template <class Out, class Convert>
int read_host_property(const Operation& op, const ovra_storageserverinfo_t* stserverinfo, Out* out,
                       const char* out_name, const char* property, Convert&& convert) {
    // The output is written as the last step, so every error return of this function leaves the
    // caller's variable as it was.
    if (int rc = op.check_args({not_null(stserverinfo, "stserverinfo"), not_null(out, out_name)})) return rc;
    return op.guarded([&]() -> int {
        // Reads the object stored by an earlier lookup, so a change made on the server since then
        // shows up only after the record has been filled again.
        auto* info = op.held<DiskService::StorageServerInfo>(stserverinfo->object_ref, "StorageServerInfo");
        if (!info) return OVRA_E_INVALID_ARGUMENT;
        DiskService::StorageServer* host = host_of(op, info);
        if (!host) return OVRA_E_NULL_RESULT;
        // The String_var frees the text at the end of the lambda. The convert function must
        // therefore produce a value that stands on its own and must not keep the pointer.
        CORBA::String_var value = DiskServiceHelper::getPropertyByName(host->properties(), property);
        *out = convert(value.in());
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Storage server changes

constexpr Operation kCreateStorageServer("ovra_create_storageserver", kUnitEnclosure);
// Update and delete share change_storageserver with create. Only create asks for its reason to be
// traced.
constexpr Operation kUpdateStorageServer("ovra_update_storageserver", kUnitEnclosure);
constexpr Operation kDeleteStorageServer("ovra_delete_storageserver", kUnitEnclosure);

// Create, update and delete: send the record, read the audit result.
template <class Invoke>
int change_storageserver(const Operation& op, const char* remote_op, const ovra_storageserver_t* stserver, int dbmode,
                         const char* reason, bool trace_reason, Invoke&& invoke) {
    // The reason is left unchecked on purpose of the interface: a NULL one is accepted here, and
    // the trace below passes it through or_empty before streaming it.
    if (int rc = op.check_args({not_null(stserver, "stserver")})) return rc;
    return op.guarded([&]() -> int {
        SingleServer call;
        // After this returns 0 the record, the connection and the mode are all ready, so the rest
        // of the lambda can use them without further tests.
        if (int rc = call.open(op, stserver, dbmode)) return rc;
        if (trace_reason) op.log(LOG_TRACE, Msg() << "reason  #create sts= " << or_empty(reason));
        DiskService::StorageServer* server = call.server();
        // The reason travels as part of the record's properties, so it has to be added before
        // invoke sends the record.
        add_audit_reason(server->properties(), reason);
        op.trace_call(remote_op);
        // The returned record is a separate object owned by this _var; the one that was sent stays
        // with call. The invoke lambda therefore returns a pointer that is ours to release.
        DiskService::StorageServer_var result = invoke(call.ovra, server, call.mode);
        if (int rc = op.nil_result(result.in(), remote_op, "StorageServer")) return rc;
        // The audit number is read from the properties of the returned record, not from those
        // sent. A completed remote call thus ends in whatever code audit_status derives from that
        // number, not in a fixed 0.
        return audit_status(audit_number(result->properties()));
    });
}

// All three send updateStorageServer through update_attribute. They differ in the property name,
// in the text form of the value, and in whether the call is traced.
constexpr Operation kUpdateFlags("ovra_update_storageserver_flags", kUnitEnclosure);
constexpr Operation kUpdateFlagsExt("ovra_update_storageserver_flagsext", kUnitEnclosure);
constexpr Operation kUpdateState("ovra_update_storageserver_state", kUnitEnclosure);

// Flags, extended flags and state: send one attribute as a property, then
// refill the caller's info record when one is given.
int update_attribute(const Operation& op, const ovra_storageserver_t* stserver, int dbmode,
                     ovra_storageserverinfo_t* stserverinfo, const char* reason, const char* property,
                     const std::string& value, bool trace_call) {
    // Neither stserverinfo nor reason is checked: a NULL stserverinfo just means that the caller
    // wants no refreshed record.
    if (int rc = op.check_args({not_null(stserver, "stserver")})) return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        // Left without a value until db_mode succeeds; a failure returns at once, so the unset
        // variable is not read.
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        DiskService::StorageServerSeq_var servers;
        if (int rc = op.populate_stserver(stserver, servers)) return rc;
        DiskService::StorageServer* server = servers[0].in();
        // The new value goes out as a named property on top of the record built from stserver.
        // Both this and the audit reason must be in place before the remote call below.
        DiskServiceHelper::addProperty(server->properties(), property, value.c_str());
        add_audit_reason(server->properties(), reason);
        if (trace_call) op.log(LOG_TRACE, "Calling ovra->updateStorageServer");
        // Declared outside the block because the number is needed after the reply has been
        // released.
        CORBA::Long audit = 0;
        {
            // The block ends the life of the reply before the refill starts, so only the audit
            // number is carried over from it.
            DiskService::StorageServer_var result = ovra->updateStorageServer(server, mode);
            if (int rc = op.nil_result(result.in(), "updateStorageServer", "StorageServerInfo")) return rc;
            audit = audit_number(result->properties());
        }
        if (stserverinfo) {
            // The refill is a complete lookup with its own connection, so it takes the caller's
            // dbmode and not the converted mode. It runs after the update, and a failure here
            // returns the lookup's code although the update call has already been made.
            if (int rc = ovra_get_storageserverinfo_common(stserver, dbmode, stserverinfo, 1)) return rc;
        }
        // Reported last, so that the caller's info record is refilled even when the audit number
        // leads to a non-zero result.
        return audit_status(audit);
    });
}

// ---------------------------------------------------------------------------
// Configuration items and array types

constexpr Operation kGetConfigItems("ovra_get_storageserver_configitems", kUnitEnclosure);
// Items are read and written through one SingleServer request each; the array type queries below
// work from a server's info object instead.
constexpr Operation kUpdateConfigItems("ovra_update_storageserver_configitems", kUnitEnclosure);
constexpr Operation kGetArrayTypes("ovra_get_storageserver_arraytypes", kUnitEnclosure);
constexpr Operation kGetDataMoverArrayTypes("ovra_get_datamover_arraytypes", kUnitEnclosure);

}  // namespace

// Shared by both single-server lookups and the flag and state updates;
// C++ linkage keeps it out of the exported interface.
int ovra_get_storageserverinfo_common(const ovra_storageserver_t* stserver, int dbmode,
                                      ovra_storageserverinfo_t* stserverinfo, int validate) {
    // Every caller shares this operation, so a refill after a flag update or the lookup for a data
    // mover is also logged as ovra_get_storageserverinfo.
    const auto& op = kGetStorageServerInfo;
    if (int rc = op.check_args({not_null(stserver, "stserver"), not_null(stserverinfo, "stserverinfo")})) return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        DiskService::StorageServerSeq_var servers;
        if (int rc = op.populate_stserver(stserver, servers)) return rc;
        DiskService::StorageServer* server = servers[0].in();
        // The request for validation is itself a property of the record that is sent, so it has to
        // be added before the remote call. With validate 0 nothing is added.
        if (validate) DiskServiceHelper::addProperty(server->properties(), kMustExistProperty, "true");
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        op.trace_call("getStorageServerInfo");
        DiskService::StorageServerInfo_var result = ovra->getStorageServerInfo(server, mode);
        if (int rc = op.nil_result(result.in(), "getStorageServerInfo", "StorageServerInfo")) return rc;
        // Ties the returned object to the record's object_ref. The state, flag and array type
        // queries find it there later, long after the local result has gone out of scope.
        op.hold(stserverinfo->object_ref, result.in(), "StorageServerInfo");
        // The plain fields are filled from the same object that was just held. The server name is
        // passed along as the label for this record, and the lambda then returns 0 without testing
        // the extraction's outcome.
        op.extracted(ovral_extract_storageserverinfo(result.in(), stserverinfo), "stserverinfo", stserver->name);
        return 0;
    });
}

extern "C" {

// ---------------------------------------------------------------------------
// Enclosures

int ovra_get_enclosure_list(const ovra_storageserver_t* stservers, int num_stservers, ovra_enclosure_t* enclosures,
                            int num_alloc_enclosures, int* num_avail_enclosures) {
    // No object is held for these entries, so they cannot serve as input to the disk, server or
    // import calls, which need an info record.
    return list_enclosures<ListForm::Clearing>(
        kGetEnclosureList, "getEnclosureList", "EnclosureSeq", {"getEnclosureList - #enclosures = ", "enclosure"},
        stservers, num_stservers, enclosures, num_alloc_enclosures, num_avail_enclosures,
        [](DiskServiceMgr_var& ovra, const DiskService::StorageServerSeq& servers) {
            // The _var takes over the sequence returned by the stub and frees it once
            // list_enclosures is done with it.
            return DiskService::EnclosureSeq_var(ovra->getEnclosureList(servers, true));
        },
        ovral_extract_enclosure);
}

// Fills records that can be passed on to ovra_get_enclosure_disks, ovra_get_enclosure_stservers
// and ovra_import_enclosure.
int ovra_get_enclosureinfo_list(const ovra_storageserver_t* stservers, int num_stservers,
                                ovra_enclosureinfo_t* enclosures, int num_alloc_enclosures, int* num_avail_enclosures) {
    // ClearingHolding is needed because those later calls start from object_ref; with the plain
    // Clearing form they would have no EnclosureInfo to work on.
    return list_enclosures<ListForm::ClearingHolding>(
        kGetEnclosureInfoList, "getEnclosureInfoList", "EnclosureInfoSeq",
        {"getEnclosureInfoList - #enclosures = ", "enclosureinfo"}, stservers, num_stservers, enclosures,
        num_alloc_enclosures, num_avail_enclosures,
        [](DiskServiceMgr_var& ovra, const DiskService::StorageServerSeq& servers) {
            return DiskService::EnclosureInfoSeq_var(ovra->getEnclosureInfoList(servers, true));
        },
        ovral_extract_enclosureinfo);
}

int ovra_get_enclosure_disks(const ovra_enclosureinfo_t* enclosureinfo, ovra_disk_t* disks, int num_alloc_disks,
                             int* num_avail_disks) {
    // The lambda spells out its reference return type. With a deduced type it would return a copy
    // of the whole disk sequence.
    return list_members(
        kGetEnclosureDisks, {"disks", "num_alloc_disks", "num_avail_disks"}, {"EnclosureInfo - #disks = ", "disk"},
        enclosureinfo, disks, num_alloc_disks, num_avail_disks,
        [](DiskService::EnclosureInfo* info) -> const DiskService::DiskSeq& { return info->disks(); },
        ovral_extract_disk);
}

int ovra_get_enclosure_stservers(const ovra_enclosureinfo_t* enclosureinfo, ovra_storageserver_t* stservers,
                                 int num_alloc_stservers, int* num_avail_stservers) {
    // Lists the hosts of the held enclosure as plain server records. As with the disks, the
    // explicit reference type avoids copying the sequence.
    return list_members(
        kGetEnclosureStservers, {"stservers", "num_alloc_stservers", "num_avail_stservers"},
        {"EnclosureInfo - #stservers = ", "stserver"}, enclosureinfo, stservers, num_alloc_stservers,
        num_avail_stservers,
        [](DiskService::EnclosureInfo* info) -> const DiskService::StorageServerSeq& { return info->hosts(); },
        ovral_extract_storageserver);
}

// Creates a disk group from a held enclosure: the disks come from the held object as they are, the
// enclosure goes out as a copy with the chosen names added, and the resulting group is written to
// diskgroupinfo.
int ovra_import_enclosure(ovra_enclosureinfo_t* enclosureinfo, const char* diskgroup_name, const char* master_server,
                          const ovra_storageserver_t* stservers, int num_stservers, int num_share_stservers,
                          ovra_diskgroupinfo_t* diskgroupinfo) {
    const auto& op = kImportEnclosure;
    // diskgroup_name is missing from the checks because NULL is a permitted value, handled further
    // down.
    if (int rc = op.check_args({not_null(enclosureinfo, "enclosureinfo"), not_null(master_server, "master_server"),
                                not_null(stservers, "stservers"), not_negative(num_stservers, "num_stservers"),
                                not_negative(num_share_stservers, "num_share_stservers"),
                                not_null(diskgroupinfo, "diskgroupinfo")}))
        return rc;
    return op.guarded([&]() -> int {
        auto* info = op.held<DiskService::EnclosureInfo>(enclosureinfo->object_ref, "EnclosureInfo");
        if (!info) return OVRA_E_INVALID_ARGUMENT;
        // Has to come before copy_enclosure, which dereferences this pointer.
        if (!info->enclosure()) {
            op.log(LOG_ERROR, "EnclosureInfo object has no enclosure");
            return OVRA_E_NULL_RESULT;
        }
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        // Takes ownership of the copy, which is released when the lambda ends, also after a failed
        // remote call. The held enclosure keeps its own properties.
        DiskService::Enclosure_var enclosure = copy_enclosure(info->enclosure());
        // NULL and "" are treated alike: no name property is added. With "dg1" the copy gains
        // OVRA::diskGroupName = dg1.
        if (!diskgroup_name || !*diskgroup_name) {
            op.log(LOG_TRACE, "Diskgroup name is not specified; Default to the enclosure name");
        } else {
            op.log(LOG_TRACE, Msg() << "Specified diskgroup name = " << diskgroup_name);
            DiskServiceHelper::addProperty(enclosure->properties(), "OVRA::diskGroupName", diskgroup_name);
        }
        op.log(LOG_TRACE, Msg() << "Specified master server = " << master_server);
        // Added for every import, unlike the group name, since a NULL master_server was already
        // refused by the argument checks.
        DiskServiceHelper::addProperty(enclosure->properties(), "OVRA::master", master_server);
        DiskService::StorageServerSeq_var servers;
        if (int rc = op.populate_stslist(stservers, num_stservers, servers)) return rc;
        // The remote call takes a further property sequence; it is sent empty because the names
        // travel on the enclosure itself.
        DiskService::PropertySeq no_properties;
        op.trace_call("importEnclosure");
        DiskService::DiskGroup_var result =
            ovra->importEnclosure(enclosure.in(), info->disks(), servers.in(), num_share_stservers, no_properties);
        if (int rc = op.nil_result(result.in(), "importEnclosure", "DiskGroup")) return rc;
        // Cleared only once a disk group has come back, so a failed import leaves the caller's
        // record untouched, and fields the extraction does not set read as zero.
        std::memset(diskgroupinfo, 0, sizeof(*diskgroupinfo));
        // The label given with the extraction is the enclosure's name, even if the caller chose a
        // different name for the disk group.
        op.extracted(ovral_extract_diskgroup(result.in(), diskgroupinfo), "diskgroupinfo",
                     enclosureinfo->enclosure.name);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Storage server info

int ovra_get_storageserverinfo_list(const char* machine_name, int dbmode, ovra_storageserverinfo_t* stservers,
                                    int num_alloc_stservers, int* num_avail_stservers) {
    const auto& op = kGetStorageServerInfoList;
    // The machine name is required but may be empty here; it is passed to the remote call as
    // given, without building a server record around it.
    if (int rc = op.check_args({not_null(machine_name, "machine_name"), not_null(stservers, "stservers"),
                                not_negative(num_alloc_stservers, "num_alloc_stservers"),
                                not_null(num_avail_stservers, "num_avail_stservers")}))
        return rc;
    return op.guarded([&]() -> int {
        DiskServiceMgr_var ovra;
        if (int rc = op.connect(ovra)) return rc;
        CORBA::Long mode;
        if (int rc = op.db_mode(dbmode, mode)) return rc;
        op.trace_call("getStorageServerInfoList");
        DiskService::StorageServerInfoSeq_var result = ovra->getStorageServerInfoList(machine_name, mode);
        if (int rc = op.nil_result(result.operator->(), "getStorageServerInfoList", "StorageServerInfoSeq")) return rc;
        // The holding form lets each returned record be used with the state, flag and array type
        // queries, just like a record filled by a single lookup.
        return op.fill_list<ListForm::ClearingHolding>(result.in(), stservers, num_alloc_stservers, num_avail_stservers,
                                                       {"getStorageServerInfoList - #stservers = ", "stsinfo"},
                                                       ovral_extract_storageserverinfo);
    });
}

int ovra_get_storageserverinfo(const ovra_storageserver_t* stserver, int dbmode,
                               ovra_storageserverinfo_t* stserverinfo) {
    // Asks for validation by passing 1, which adds the must-exist property to the request.
    return ovra_get_storageserverinfo_common(stserver, dbmode, stserverinfo, 1);
}

int ovra_get_storageserverinfo_novalidate(const ovra_storageserver_t* stserver, int dbmode,
                                          ovra_storageserverinfo_t* stserverinfo) {
    // Same lookup with validate 0, so the must-exist property is not sent and the server is not
    // told to insist on an existing record.
    return ovra_get_storageserverinfo_common(stserver, dbmode, stserverinfo, 0);
}

int ovra_storageserver_state(const ovra_storageserverinfo_t* stserverinfo, int* rvu_state) {
    // Values other than up and down are folded into OVRA_STATE_OTHER, so callers see one of three
    // results whatever number the property holds.
    return read_host_property(kStorageServerState, stserverinfo, rvu_state, "rvu_state", "OVRA::state",
                              [](const char* text) {
                                  int state = DiskServiceHelper::parseInt(text);
                                  return state == OVRA_STATE_UP || state == OVRA_STATE_DOWN ? state : OVRA_STATE_OTHER;
                              });
}

int ovra_storageserver_flags(const ovra_storageserverinfo_t* stserverinfo, uint64_t* rvu_flags) {
    // Parsed as signed to match how the flags are sent, then cast back to the same 64 bits: the
    // text "-1" gives 0xFFFFFFFFFFFFFFFF.
    return read_host_property(
        kStorageServerFlags, stserverinfo, rvu_flags, "rvu_flags", "OVRA::flags",
        [](const char* text) { return static_cast<uint64_t>(DiskServiceHelper::parseLongLong(text)); });
}

int ovra_storageserver_flagsext(const ovra_storageserverinfo_t* stserverinfo, uint64_t* rvu_flagsext) {
    // Unlike the plain flags, these are parsed as unsigned, matching the update below:
    // "9223372036854775808" gives a value with only the top bit set.
    return read_host_property(
        kStorageServerFlagsExt, stserverinfo, rvu_flagsext, "rvu_flagsext", "OVRA::flagsExt",
        [](const char* text) { return static_cast<uint64_t>(DiskServiceHelper::parseULongLong(text)); });
}

// ---------------------------------------------------------------------------
// Storage server changes

int ovra_create_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason) {
    // The true argument turns on the trace line for the reason, which the other two changes leave
    // out.
    return change_storageserver(kCreateStorageServer, "createStorageServer", stserver, dbmode, reason, true,
                                [](DiskServiceMgr_var& ovra, DiskService::StorageServer* server, CORBA::Long mode) {
                                    return ovra->createStorageServer(server, mode);
                                });
}

int ovra_update_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason) {
    // Uses the same remote call as the flag and state updates, but adds no attribute property and
    // does not refill an info record.
    return change_storageserver(kUpdateStorageServer, "updateStorageServer", stserver, dbmode, reason, false,
                                [](DiskServiceMgr_var& ovra, DiskService::StorageServer* server, CORBA::Long mode) {
                                    return ovra->updateStorageServer(server, mode);
                                });
}

int ovra_delete_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason) {
    // The remote operation is called removeStorageServer, so that name, not "delete", appears in
    // the trace and in a nil result message.
    return change_storageserver(kDeleteStorageServer, "removeStorageServer", stserver, dbmode, reason, false,
                                [](DiskServiceMgr_var& ovra, DiskService::StorageServer* server, CORBA::Long mode) {
                                    return ovra->removeStorageServer(server, mode);
                                });
}

// With only the top bit set, flags goes out as "-9223372036854775808"; ovra_storageserver_flags
// reverses this by parsing signed and casting. Both sides must keep the same convention.
int ovra_update_storageserver_flags(const ovra_storageserver_t* stserver, uint64_t flags, int dbmode,
                                    ovra_storageserverinfo_t* stserverinfo, const char* reason) {
    // signed on the wire: a set top bit travels as a negative number
    return update_attribute(kUpdateFlags, stserver, dbmode, stserverinfo, reason, "OVRA::flags",
                            decimal(static_cast<int64_t>(flags)), false);
}

int ovra_update_storageserver_flagsext(const ovra_storageserver_t* stserver, uint64_t flagsext, int dbmode,
                                       ovra_storageserverinfo_t* stserverinfo, const char* reason) {
    // Sent as an unsigned number, with no cast: a value with only the top bit set becomes
    // "9223372036854775808", the form that ovra_storageserver_flagsext reads back.
    return update_attribute(kUpdateFlagsExt, stserver, dbmode, stserverinfo, reason, "OVRA::flagsExt",
                            decimal(flagsext), false);
}

int ovra_update_storageserver_state(const ovra_storageserver_t* stserver, int state, int dbmode,
                                    ovra_storageserverinfo_t* stserverinfo, const char* reason) {
    // The state is written under OVRA::AdminUp, whereas ovra_storageserver_state reads
    // OVRA::state. Only OVRA_STATE_UP sends "1"; every other value, OVRA_STATE_OTHER included,
    // sends "0".
    return update_attribute(kUpdateState, stserver, dbmode, stserverinfo, reason, "OVRA::AdminUp",
                            state == OVRA_STATE_UP ? "1" : "0", true);
}

// ---------------------------------------------------------------------------
// Configuration items

int ovra_get_storageserver_configitems(const ovra_storageserver_t* stserver, int dbmode, ovra_configitem_t* configitems,
                                       int num_alloc_configitems, int* num_avail_configitems) {
    const auto& op = kGetConfigItems;
    // The capacity is left out of the checks, so a negative one is accepted here, in contrast to
    // the enclosure and server lists.
    if (int rc = op.check_args({not_null(stserver, "stserver"), not_null(configitems, "configitems"),
                                not_null(num_avail_configitems, "num_avail_configitems")}))
        return rc;
    return op.guarded([&]() -> int {
        SingleServer call;
        if (int rc = call.open(op, stserver, dbmode)) return rc;
        op.trace_call("getStorageServerConfig");
        DiskService::StorageServerConfigItemSeq_var result =
            call.ovra->getStorageServerConfig(call.server(), call.mode);
        // As with the other sequences, the pointer is tested through operator-> before in() turns
        // the result into a reference.
        if (int rc = op.nil_result(result.operator->(), "getStorageServerConfig", "StorageServerConfigItemSeq"))
            return rc;
        // a negative capacity fills nothing
        return op.fill_list<ListForm::Clearing>(result.in(), configitems, num_alloc_configitems, num_avail_configitems,
                                                {"getStorageServerConfig - #configitems = ", "configitem"},
                                                ovral_extract_storageserverconfig);
    });
}

int ovra_update_storageserver_configitems(const ovra_storageserver_t* stserver, int dbmode,
                                          const ovra_configitem_t* configitems, int num_configitems,
                                          const char* reason) {
    const auto& op = kUpdateConfigItems;
    // A count of zero is allowed and leads to a call with an empty sequence, though configitems
    // must still be non-NULL.
    if (int rc = op.check_args({not_null(stserver, "stserver"), not_null(configitems, "configitems"),
                                not_negative(num_configitems, "num_configitems")}))
        return rc;
    return op.guarded([&]() -> int {
        SingleServer call;
        if (int rc = call.open(op, stserver, dbmode)) return rc;
        DiskService::StorageServerConfigItemSeq items;
        // Reserves one empty slot per item, and the loop then fills them by index. The cast cannot
        // wrap, because negative counts were refused above.
        items.length(static_cast<CORBA::ULong>(num_configitems));
        for (int i = 0; i < num_configitems; ++i) {
            // Held in a _var while it is being filled, so the early return below frees it. Items
            // already stored are freed with the sequence, and nothing has been sent yet.
            DiskService::StorageServerConfigItem_var item = new_configitem();
            // a half-filled item must not reach the server
            if (int rc =
                    op.populated("StorageServerConfig", ovral_populate_storageserverconfig(&configitems[i], item.in())))
                return rc;
            // _retn() hands the item to the sequence slot, which owns it from here on; item no
            // longer refers to it.
            items[static_cast<CORBA::ULong>(i)] = item._retn();
        }
        op.trace_call("updateStorageServerConfig");
        // One reason covers the whole update, and it travels on the first item. The length test
        // guards items[0], as an empty update has no item to carry it.
        if (items.length() > 0) add_audit_reason(items[0]->properties(), reason);
        DiskService::StorageServerConfigItemSeq_var result =
            call.ovra->updateStorageServerConfig(call.server(), items, call.mode);
        if (int rc = op.nil_result(result.operator->(), "updateStorageServerConfig", "StorageServerConfigItemSeq"))
            return rc;
        CORBA::Long audit = 0;
        // The audit number is looked for in the first returned item, the same place where the
        // reason was sent. An empty reply, or one whose first element is nil, leaves audit at 0.
        if (result->length() > 0 && result[0].in()) audit = audit_number(result[0]->properties());
        return audit_status(audit);
    });
}

// ---------------------------------------------------------------------------
// Array types

int ovra_get_storageserver_arraytypes(const ovra_storageserverinfo_t* stserverinfo,
                                      char (*at_display_names)[OVRA_ARRAYTYPE_NAME_LEN],
                                      char (*at_names)[OVRA_ARRAYTYPE_NAME_LEN], int num_alloc_names,
                                      int* num_avail_names) {
    const auto& op = kGetArrayTypes;
    // at_names is optional and therefore not checked; a caller that wants only display names
    // passes NULL. A negative capacity is accepted too and makes this a pure count.
    if (int rc = op.check_args({not_null(stserverinfo, "stserverinfo"), not_null(at_display_names, "at_display_names"),
                                not_null(num_avail_names, "num_avail_names")}))
        return rc;
    return op.guarded([&]() -> int {
        const std::string server_type = field_text(stserverinfo->stserver.server_type);
        // An exact, case-sensitive comparison on the plain field of the record, made before the
        // held object is looked up. A refused type leaves *num_avail_names unchanged.
        if (server_type != kServerTypeWithArrayTypes) {
            op.log(LOG_ERROR, Msg() << "Invalid servertype for storage server" << server_type);
            return OVRA_E_INVALID_ARGUMENT;
        }
        auto* info = op.held<DiskService::StorageServerInfo>(stserverinfo->object_ref, "StorageServerInfo");
        if (!info) return OVRA_E_INVALID_ARGUMENT;
        // The array types come from the host's properties as held since the lookup, so no remote
        // call is made here.
        DiskService::StorageServer* host = host_of(op, info);
        if (!host) return OVRA_E_NULL_RESULT;
        *num_avail_names = 0;
        const DiskService::PropertySeq& properties = host->properties();
        // Walks all properties instead of asking for one by name, because each array type is a
        // separate property with the same name.
        for (CORBA::ULong i = 0; i < properties.length(); ++i) {
            const DiskService::Property* property = properties[i].in();
            // Nil elements, and properties without a name or a value, are passed over; strcmp and
            // copy_into below need real strings.
            if (!property || !property->name() || !property->value()) continue;
            if (std::strcmp(property->name(), kArrayTypeProperty) != 0) continue;
            // past the capacity (a negative one included) entries are only counted
            if (*num_avail_names >= num_alloc_names) {
                // Counting goes on so that the caller learns how much room is needed: with five
                // "name:display" values and a capacity of 2, two entries are filled and the count
                // ends at 5. A count above the capacity means that the list was cut short.
                ++*num_avail_names;
                continue;
            }
            // A writable copy is needed because the text is split in place by overwriting the
            // colon, and the held property must stay as it is.
            char work[OVRA_ARRAYTYPE_NAME_LEN];
            copy_into(work, property->value());
            // The split is at the last colon, so the name part may contain colons itself:
            // "a:b:Fast" gives the name "a:b" and the display name "Fast".
            char* colon = std::strrchr(work, ':');
            if (!colon) continue;
            *colon = '\0';
            // colon still points into work, one place before the display name, while work now ends
            // at the colon and holds just the name.
            copy_into(at_display_names[*num_avail_names], colon + 1);
            if (at_names) copy_into(at_names[*num_avail_names], work);
            // Raised only after both arrays are written, since it is also the index that keeps a
            // display name and its name in the same position.
            ++*num_avail_names;
        }
        return 0;
    });
}

int ovra_get_datamover_arraytypes(const char* datamover, char (*at_display_names)[OVRA_ARRAYTYPE_NAME_LEN],
                                  char (*at_names)[OVRA_ARRAYTYPE_NAME_LEN], int num_alloc_names,
                                  int* num_avail_names) {
    const auto& op = kGetDataMoverArrayTypes;
    // The same optional arguments apply as in ovra_get_storageserver_arraytypes, which receives
    // the arrays unchanged.
    if (int rc = op.check_args({not_null(datamover, "datamover"), not_null(at_display_names, "at_display_names"),
                                not_null(num_avail_names, "num_avail_names")}))
        return rc;
    return op.guarded([&]() -> int {
        ovra_storageserver_t stserver;
        // Zeroed first, as only some of the fields are set below and the whole record is then
        // converted for the request.
        std::memset(&stserver, 0, sizeof(stserver));
        // The data mover's name serves twice, as the server name here and as the access media
        // server further down.
        copy_into(stserver.name, datamover);
        copy_into(stserver.server_type, kServerTypeWithArrayTypes);
        stserver.storage_type = kDataMoverStorageType;
        copy_into(stserver.access_media_server, datamover);
        ovra_storageserverinfo_t stserverinfo;
        // Makes object_ref zero from the start, so that the release at the end does not read an
        // uninitialised field when the lookup fails before holding an object.
        std::memset(&stserverinfo, 0, sizeof(stserverinfo));
        // Looks the data mover up with dbmode 0 and with validation on. The server type tested
        // afterwards is the one in stserverinfo, not the one set in the request record.
        int status = ovra_get_storageserverinfo_common(&stserver, 0, &stserverinfo, 1);
        if (status == 0)
            status = ovra_get_storageserver_arraytypes(&stserverinfo, at_display_names, at_names, num_alloc_names,
                                                       num_avail_names);
        // Runs after success and failure alike, because the lookup may have held an object even if
        // the array type step then failed. It must stay behind that step, which reads the held
        // object; status is saved beforehand and returned unchanged.
        ovra_removeref_storageserver(&stserverinfo);
        return status;
    });
}

}  // extern "C"
