// Conversion between the exported C records and the DiskService values.
//
// ovral_extract_*: a value received from the server into a record.
// ovral_populate_*: a record into a value to send (the caller creates the
// value; the routine sets its members).
//
// Source first, destination second. Each answers 0, or the status of the
// exception frame that caught a failure. None clears a record or touches
// its object_ref slot: an extract writes only the fields whose source it
// finds (callers that fill arrays clear each element first).
//
// A NULL record or destination answers OVRA_E_INVALID_ARGUMENT; a nil value,
// or a nil nested value (the group of a DiskGroupInfo, the volume of a
// DiskVolumeInfo, the host of a StorageServerInfo), answers
// OVRA_E_NULL_RESULT after a warning line; the fields that do not depend on
// the missing part are still written.
//
// Text read from a caller's record never runs past the field's width, even
// when the caller left the field unterminated.
#ifndef OVRALIB_POPEXT_H
#define OVRALIB_POPEXT_H

#include "ovralib.h"

#include "DiskService.hh"

namespace ovral_ds = ::Talvoren::Ravelstow::DL::DiskService;

// ---- disk groups ----

// Sets name, objId, type 0, size 0 and the properties "OVRA::master",
// "OVRA::servertype" and, when not empty, "OVRA::mediaServer".
int ovral_populate_diskgroup(const ovra_diskgroup_t* diskgroup, ovral_ds::DiskGroup* value);
int ovral_extract_diskgroup(const ovral_ds::DiskGroup* value, ovra_diskgroupinfo_t* diskgroupinfo);
// Keeps a non-empty name, id, server_type and master_server of the record.
int ovral_extract_diskgroupinfo(const ovral_ds::DiskGroupInfo* value, ovra_diskgroupinfo_t* diskgroupinfo);

// ---- disk volumes ----

int ovral_extract_diskvolume(const ovral_ds::DiskVolume* value, ovra_diskvolumeinfo_t* diskvolumeinfo);
// Keeps a non-empty name and id of the record.
int ovral_extract_diskvolumeinfo(const ovral_ds::DiskVolumeInfo* value, ovra_diskvolumeinfo_t* diskvolumeinfo);
// Sets name, objId, type 0, size 0 and an empty property list.
int ovral_populate_diskvolume(const ovra_diskvolume_t* diskvolume, ovral_ds::DiskVolume* value);
// Callers hand over the whole disk volume record; only its key part is read.
inline int ovral_populate_diskvolume(const ovra_diskvolumeinfo_t* diskvolumeinfo, ovral_ds::DiskVolume* value) {
    return ovral_populate_diskvolume(diskvolumeinfo ? &diskvolumeinfo->diskvolume : nullptr, value);
}
// Builds the info's volume from the record; with a held DiskVolumeInfo in
// object_ref, also copies its flags and replication specifications. The
// info's stsState, servertype, storage_server_name, state and
// potential_free are not set: the caller gives them their values.
int ovral_populate_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolumeinfo, ovral_ds::DiskVolumeInfo* value);

// ---- storage servers ----

int ovral_extract_storageserver(const ovral_ds::StorageServer* value, ovra_storageserver_t* stserver);
// The stserver part from the value's host, property_flags from its
// "OVRA::flags".
int ovral_extract_storageserverinfo(const ovral_ds::StorageServerInfo* value, ovra_storageserverinfo_t* stserverinfo);
// Sets the length of `seq` to num_stservers and fills each slot with a new
// StorageServer made from the matching record.
int ovral_populate_stslist(const ovra_storageserver_t* stservers, int num_stservers, ovral_ds::StorageServerSeq& seq);
// The same through a pointer (a NULL sequence answers OVRA_E_INVALID_ARGUMENT).
int ovral_populate_stslist(const ovra_storageserver_t* stservers, int num_stservers, ovral_ds::StorageServerSeq* seq);

// ---- configuration items ----

// Answers 5 when the item has no name or no value.
int ovral_extract_storageserverconfig(const ovral_ds::StorageServerConfigItem* value, ovra_configitem_t* configitem);
// Answers OVRA_E_INVALID_ARGUMENT for a data_type outside 1 to 4 (the item
// then carries name, value, an empty objId, type 0 and no properties; its
// cdtype stays as the caller made it).
int ovral_populate_storageserverconfig(const ovra_configitem_t* configitem, ovral_ds::StorageServerConfigItem* value);

// ---- enclosures and disks ----

int ovral_extract_enclosure(const ovral_ds::Enclosure* value, ovra_enclosure_t* enclosure);
int ovral_extract_enclosureinfo(const ovral_ds::EnclosureInfo* value, ovra_enclosureinfo_t* enclosureinfo);
int ovral_extract_disk(const ovral_ds::Disk* value, ovra_disk_t* disk);

#endif
