// Out-of-line pieces of the exported operation frame.
#include "ovralib_operation.h"
#include "ovralib_popext.h"

namespace ovralib {

using DiskService::DiskServiceHelper;

// The String_var takes over the string that getPropertyByName returns and frees it once parseLong
// has read it.
CORBA::Long audit_number(const DiskService::PropertySeq& properties) {
    CORBA::String_var value = DiskServiceHelper::getPropertyByName(properties, kAuditResultProperty);
    return DiskServiceHelper::parseLong(value.in());
}

void add_audit_reason(DiskService::PropertySeq& properties, const char* reason) {
    if (reason) DiskServiceHelper::addProperty(properties, kAuditReasonProperty, reason);
}

// The new sequence goes into the caller's _var before anything is filled in, so it is released
// with that _var even when the populate fails halfway. `servers.operator->()` only lends the
// pointer.
int Operation::populate_stslist(const ovra_storageserver_t* stservers, int num_stservers,
                                DiskService::StorageServerSeq_var& servers, int line) const {
    servers = new DiskService::StorageServerSeq;
    return populated("StorageServerSeq", ovral_populate_stslist(stservers, num_stservers, servers.operator->()), line);
}

int Operation::populate_stserver(const ovra_storageserver_t* stserver, DiskService::StorageServerSeq_var& servers,
                                 int line) const {
    servers = new DiskService::StorageServerSeq;
    // The single record is treated as an array of one. A NULL record is refused inside with a
    // non-zero status, which also skips the check on the next line.
    int status = ovral_populate_stslist(stserver, 1, servers.operator->());
    // Callers send element 0, so a zero status is not enough: an empty sequence or a nil first
    // element is turned into an error before populated() logs the outcome.
    if (status == 0 && (servers->length() < 1 || !servers[0].in())) status = OVRA_E_OBJECT_NOT_CREATED;
    return populated("StorageServer", status, line);
}

int Operation::populate_diskgroup(const ovra_diskgroup_t* diskgroup, DiskService::DiskGroup_var& group,
                                  int line) const {
    group = DiskService::makeDiskGroup("");
    return populated("DiskGroup", ovral_populate_diskgroup(diskgroup, group.in()), line);
}

int Operation::populate_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, DiskService::DiskVolume_var& volume,
                                   int line) const {
    volume = DiskService::makeDiskVolume("");
    return populated("DiskVolume", ovral_populate_diskvolume(diskvolume, volume.in()), line);
}

namespace {
// Resets the three members that both value types built below share; each maker then sets whatever
// its own type has beyond them.
template <class T>
void clear_objspec(T* value) {
    value->objId("");
    value->type(0);
    value->name("");
}
}  // namespace

DiskService::Enclosure* new_enclosure() {
    auto* value = new OBV_Talvoren::Ravelstow::DL::DiskService::Enclosure;
    clear_objspec(value);
    return value;
}

DiskService::StorageServerConfigItem* new_configitem() {
    auto* value = new OBV_Talvoren::Ravelstow::DL::DiskService::StorageServerConfigItem;
    clear_objspec(value);
    value->value("");
    value->cdtype(0);
    return value;
}

DiskService::DiskVolumeInfo* new_diskvolumeinfo() {
    auto* value = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskVolumeInfo;
    value->capacity(0);
    value->stsState(0);
    // This _var drops its reference at the end of the function, which leaves the reference held by
    // the info as the one that keeps the volume alive.
    DiskService::DiskVolume_var volume = DiskService::makeDiskVolume("");
    value->volume(volume.in());  // the setter adds its own reference
    value->servertype("");
    value->storage_server_name("");
    value->state(0);
    value->potential_free(0);
    value->name("");
    value->used(0);
    return value;
}

}  // namespace ovralib
