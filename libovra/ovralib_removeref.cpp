// Release of the server objects that the info and mount point records hold.
#include "ovralib.h"

#include "ovralib_operation.h"

namespace DS = ::Talvoren::Ravelstow::DL::DiskService;

namespace {

using ovralib::not_negative;
using ovralib::not_null;
using ovralib::Operation;

// The file name the logger receives for this unit.
constexpr char kUnit[] = "ovralib_removeref";

// Drops the one reference the record holds and empties the slot.
template <class Held, class Record>
int release_record(Record* record, const char* function, const char* record_name) {
    // A refused argument returns here, before the slot is read, so a NULL record is never
    // dereferenced on the next line.
    if (int rc = Operation(function, kUnit).check_args({not_null(record, record_name)})) return rc;
    // No parameter mentions Held, so it cannot be deduced: every caller has to name the server
    // type that belongs to its record type.
    ovralib::release_slot<Held>(record->object_ref);
    return 0;
}

// Checks the array and the count once, then empties the slots one by one. A count of 0 passes the
// sign check and releases nothing, but the array pointer is still checked.
template <class Held, class Record>
int release_records(Record* records, int count, const char* function, const char* array_name, const char* count_name) {
    if (int rc =
            Operation(function, kUnit).check_args({not_null(records, array_name), not_negative(count, count_name)}))
        return rc;
    // The per-record status is dropped: the array has passed its NULL check, so no element address
    // can fail the same check again.
    for (int i = 0; i < count; ++i) release_record<Held>(&records[i], function, array_name);
    return 0;
}

}  // namespace

// The function and parameter names go along as text because the shared template cannot know which
// exported call it is serving.
int ovra_removeref_diskgroupinfo(ovra_diskgroupinfo_t* diskgroupinfo) {
    return release_record<DS::DiskGroupInfo>(diskgroupinfo, "ovra_removeref_diskgroupinfo", "diskgroupinfo");
}

// The array itself is not freed; only the references in its first num_diskgroups records are
// dropped.
int ovra_removeref_diskgroupinfo_list(ovra_diskgroupinfo_t* diskgroups, int num_diskgroups) {
    return release_records<DS::DiskGroupInfo>(diskgroups, num_diskgroups, "ovra_removeref_diskgroupinfo_list",
                                              "diskgroups", "num_diskgroups");
}

int ovra_removeref_diskvolumeinfo(ovra_diskvolumeinfo_t* diskvolumeinfo) {
    return release_record<DS::DiskVolumeInfo>(diskvolumeinfo, "ovra_removeref_diskvolumeinfo", "diskvolumeinfo");
}

int ovra_removeref_diskvolumeinfo_list(ovra_diskvolumeinfo_t* diskvolumes, int num_diskvolumes) {
    return release_records<DS::DiskVolumeInfo>(diskvolumes, num_diskvolumes, "ovra_removeref_diskvolumeinfo_list",
                                               "diskvolumes", "num_diskvolumes");
}

// Takes the full ovra_storageserverinfo_t, which carries the slot, although the name speaks only
// of a storage server.
int ovra_removeref_storageserver(ovra_storageserverinfo_t* stserverinfo) {
    return release_record<DS::StorageServerInfo>(stserverinfo, "ovra_removeref_storageserver", "stserverinfo");
}

// Records beyond num_stservers keep their references, so the count must cover every filled record.
int ovra_removeref_storageserver_list(ovra_storageserverinfo_t* stserverinfo, int num_stservers) {
    return release_records<DS::StorageServerInfo>(stserverinfo, num_stservers, "ovra_removeref_storageserver_list",
                                                  "stserverinfo", "num_stservers");
}

int ovra_removeref_enclosureinfo(ovra_enclosureinfo_t* enclosureinfo) {
    return release_record<DS::EnclosureInfo>(enclosureinfo, "ovra_removeref_enclosureinfo", "enclosureinfo");
}

int ovra_removeref_enclosureinfo_list(ovra_enclosureinfo_t* enclosures, int num_enclosures) {
    return release_records<DS::EnclosureInfo>(enclosures, num_enclosures, "ovra_removeref_enclosureinfo_list",
                                              "enclosures", "num_enclosures");
}

// Here the mount point record carries the slot itself; there is no separate info record as for
// groups, volumes and enclosures.
int ovra_removeref_mountpoint(ovra_mountpoint_t* mountpoint) {
    return release_record<DS::MountPoint>(mountpoint, "ovra_removeref_mountpoint", "mountpoint");
}

int ovra_removeref_mountpoint_list(ovra_mountpoint_t* mountpoints, int num_mountpoints) {
    return release_records<DS::MountPoint>(mountpoints, num_mountpoints, "ovra_removeref_mountpoint_list",
                                           "mountpoints", "num_mountpoints");
}
