// Every exported function that takes a record, called with every character
// field of every record it is given filled to its full width without a
// terminator. Each field holds a byte of its own (0x80 and up); padding,
// reserved bytes and numbers hold kPad (only a configuration item's data
// type and the held-object slots need other values), and each record or
// array sits at the very end of a heap block of its own. A read past a field then shows two ways: past the
// end of a block AddressSanitizer stops it; inside a record, the text that
// reached the server or a log line carries the next field's (or kPad) bytes
// beside the field's own, or more of them than the field is wide. (A read
// whose text goes nowhere, a length count, and that stops at a NULL slot
// shows neither way.)
//
// The stand-in answers every operation so that each function runs to its
// end: the infos lack the member their extraction needs, so the failure
// lines that name the caller's record run; lists carry a nil element beside
// a whole one; changes answer an audit result. Held objects carry every
// property their readers look for. Each case says the status it ends with,
// so a case that stops before its end shows.
//
// The fast-backup checks take only the configuration database's records,
// whose text lies behind C-string pointers: they are not here.
#include "library_fixture.h"

#include <omniORB4/CORBA.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ovratest;

constexpr unsigned char kPad = 0xFF;

// The fill byte and width of every field filled so far, and the check of a
// text against them.
class Fills {
public:
    // Taking the field by reference to an array lets the compiler supply the declared width N, so
    // no size has to be kept in step by hand; a plain pointer would not compile.
    template <size_t N>
    void operator()(char (&field)[N], const std::string& name) {
        // Fill bytes run from 0x80 to 0xFE, which leaves room for 127 fields in one Records.
        // ovra_create_diskgroup, for example, uses 24: 5 for the group, 8 for two servers, 4 for
        // the disk and 7 for the result. Going further would reuse kPad and make a field look like
        // padding, so it throws instead.
        if (next_ >= kPad) throw std::runtime_error("out of fill bytes");
        const unsigned char fill = static_cast<unsigned char>(next_++);
        std::memset(field, fill, N);
        fields_[fill] = {name, N};
    }

    // Why `text` shows a field read past its width ("" when it does not).
    // Runs shorter than kShortestRun are numbers of the encoding (value
    // tags, offsets), not text: the narrowest field is 33 wide.
    std::string overRead(const std::string& text) const {
        // Walks the text one run at a time, where a run is a stretch of bytes of 0x80 and above.
        // Plain ASCII, such as the library's own wording around a field, separates the runs.
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                ++i;
                continue;
            }
            size_t end = i;
            bool mixed = false;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
                // Compares with the first byte of the run, so a single foreign byte anywhere in it
                // marks the whole run as mixed.
                mixed |= text[end] != text[i];
                ++end;
            }
            auto field = fields_.find(c);
            // The first byte of the run decides which field it is measured against. A run that
            // starts with a byte no field was given, kPad among them, is passed over.
            if (field != fields_.end() && end - i >= kShortestRun) {
                // A field of 33 bytes of 0x80 followed directly by 0x81 ends up here, because the
                // read went on into the neighbouring field.
                if (mixed) return field->second.name + " runs into the bytes after it";
                // Here the run is uniform but too long: 40 bytes of 0x80 for a field 33 wide give
                // "40 characters of 33". A run shorter than the field is accepted, since the
                // library may cut text.
                if (end - i > field->second.width)
                    return field->second.name + " gives " + std::to_string(end - i) + " characters of " +
                           std::to_string(field->second.width);
            }
            // Continues after the whole run, so its later bytes are not judged again as runs of
            // their own.
            i = end;
        }
        return "";
    }

private:
    static constexpr size_t kShortestRun = 16;
    // Kept for the failure message, so that a report names the record and member instead of a bare
    // byte value.
    struct Field {
        std::string name;
        size_t width;
    };
    std::map<unsigned char, Field> fields_;
    // Starts above ASCII so that a fill byte cannot be mistaken for ordinary text, and is wider
    // than a char so that it can be compared with kPad without wrapping.
    unsigned next_ = 0x80;
};

// Records filled as the file's comment says, made on demand and released
// (blocks freed, held objects given back through the removeref functions)
// at the end of the case.
class Records {
public:
    Records() = default;
    // A copy would carry the same blocks and release functions, and both destructors would then
    // free them.
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    // The release functions read the object slots inside the blocks, so they have to run before
    // the blocks are freed.
    ~Records() {
        for (auto& release : releases_) release();
        for (void* block : blocks_) std::free(block);
    }

    Fills fills;
    // This and the members below receive what the calls write through their pointer arguments.
    // They live in Records so that the one-line lambdas in cases() need no locals, and each case
    // starts with them at zero.
    int avail = 0;
    int64_t number = 0;
    uint64_t unsignedNumber = 0;
    int state = 0;
    char text[1025] = {};
    char names[2][OVRA_ARRAYTYPE_NAME_LEN] = {};
    char displayNames[2][OVRA_ARRAYTYPE_NAME_LEN] = {};
    // All eight entries are set, so that the update functions given this mask treat every member
    // it covers as changed.
    unsigned char mask[8] = {1, 1, 1, 1, 1, 1, 1, 1};

    // These records have no object slot, so unlike the info records they need no release function;
    // freeing the block is enough.
    ovra_diskgroup_t* groups(int n = 1) {
        auto* r = tail<ovra_diskgroup_t>(n);
        for (int i = 0; i < n; ++i) fillGroup(r[i], "diskgroup" + at(i));
        return r;
    }
    ovra_diskgroupinfo_t* groupInfos(int n = 1) {
        auto* r = tail<ovra_diskgroupinfo_t>(n);
        for (int i = 0; i < n; ++i) fillGroupInfo(r[i], "diskgroupinfo" + at(i));
        // The release is registered for the whole array before the call under test runs, so
        // whatever that call puts into the slots is given back even when an expectation fails. The
        // lambda keeps the address and not the contents, so it sees the slots as they are at the
        // end of the case.
        releases_.push_back([r, n] { ovra_removeref_diskgroupinfo_list(r, n); });
        return r;
    }
    ovra_diskgroupinfo_t* heldGroupInfo() {
        // groupInfos() has already registered the release, so the object stored below needs no
        // further clean-up.
        ovra_diskgroupinfo_t* r = groupInfos();
        // One property for each of the five group readers in cases(): flags, flagsExt, capacity,
        // stream limit and used space. Without its property a reader would not end with the status
        // 0 its case expects.
        DS::DiskGroup_var group = makeDiskGroup("dg", "g",
                                                {{"OVRA::flags", "1"},
                                                 {"OVRA::flagsExt", "1"},
                                                 {"OVRA::totalPhysicalCapacity", "1"},
                                                 {"OVRA::maxIOStreams", "1"},
                                                 {"OVRA::usedPhysicalSpace", "1"}});
        DS::DiskGroupInfo_var info = makeDiskGroupInfo(group);
        // The length has to be set before element 0 may be assigned. Each of the four lists gets
        // one member, so the functions that list volumes, servers, data movers and disks have
        // something to copy out.
        info->volumes().length(1);
        // _retn() gives up the temporary's reference and the sequence element takes it over, so it
        // is neither lost nor released twice.
        info->volumes()[0] = makeDiskVolume("dv", "v")._retn();
        info->hosts().length(1);
        info->hosts()[0] = makeStorageServer("ss", "Corravinth")._retn();
        info->datamovers().length(1);
        info->datamovers()[0] = makeDataMover("dm")._retn();
        info->disks().length(1);
        info->disks()[0] = makeDisk("disk")._retn();
        // From here on the record owns the object, which goes back through
        // ovra_removeref_diskgroupinfo_list in the destructor.
        r->object_ref = info._retn();
        return r;
    }
    ovra_diskvolumeinfo_t* volumes(int n = 1) {
        auto* r = tail<ovra_diskvolumeinfo_t>(n);
        for (int i = 0; i < n; ++i) fillVolume(r[i], "diskvolumeinfo" + at(i));
        releases_.push_back([r, n] { ovra_removeref_diskvolumeinfo_list(r, n); });
        return r;
    }
    ovra_diskvolumeinfo_t* heldVolume() {
        ovra_diskvolumeinfo_t* r = volumes();
        // Covers the volume readers in the same way as heldGroupInfo(): flags, two sizes, two
        // stream counts, and the replication source and target that the repsource and reptarget
        // functions return as text.
        DS::DiskVolume_var volume = makeDiskVolume("dv", "v",
                                                   {{"OVRA::flags", "1"},
                                                    {"OVRA::totalPhysicalCapacity", "1"},
                                                    {"OVRA::freePhysicalSpace", "1"},
                                                    {"OVRA::activeReadStreams", "1"},
                                                    {"OVRA::activeWriteStreams", "1"},
                                                    {"OVRA::ReplicationSourceSpec", "src"},
                                                    {"OVRA::ReplicationTargetSpec", "dst"}});
        // The info wraps the volume, so the readers find the properties through the held object
        // and not through the filled record.
        r->object_ref = makeDiskVolumeInfo(volume)._retn();
        return r;
    }
    ovra_storageserver_t* servers(int n = 1) {
        auto* r = tail<ovra_storageserver_t>(n);
        for (int i = 0; i < n; ++i) fillServer(r[i], "stserver" + at(i));
        return r;
    }
    ovra_storageserverinfo_t* serverInfos(int n = 1) {
        auto* r = tail<ovra_storageserverinfo_t>(n);
        for (int i = 0; i < n; ++i) {
            fillServer(r[i].stserver, "stserverinfo" + at(i) + ".stserver");
            // tail() left kPad in this slot, which would look like a pointer to an object; nullptr
            // marks the record as holding nothing.
            r[i].object_ref = nullptr;
        }
        // The matching release function is ovra_removeref_storageserver_list, although the record
        // type is the server info.
        releases_.push_back([r, n] { ovra_removeref_storageserver_list(r, n); });
        return r;
    }
    ovra_storageserverinfo_t* heldServerInfo() {
        ovra_storageserverinfo_t* r = serverInfos();
        // The state and the two flag words serve the server readers; "Arraytype.List" with "a:b"
        // serves the array type query, which is reached through arrayTypeServerInfo().
        DS::StorageServer_var host = makeStorageServer(
            "ss", "Corravinth",
            {{"OVRA::state", "1"}, {"OVRA::flags", "1"}, {"OVRA::flagsExt", "1"}, {"Arraytype.List", "a:b"}});
        r->object_ref = makeStorageServerInfo(host, "ss")._retn();
        return r;
    }
    ovra_configitem_t* items(int n = 1) {
        auto* r = tail<ovra_configitem_t>(n);
        for (int i = 0; i < n; ++i) {
            const std::string p = "configitem" + at(i);
            fills(r[i].name, p + ".name");
            fills(r[i].value, p + ".value");
            fills(r[i].description, p + ".description");
            // Replaces the kPad bytes that tail() left in the number; it is set after the text
            // fields, which do not touch it.
            r[i].data_type = 1;
        }
        return r;
    }
    ovra_disk_t* disks(int n = 1) {
        auto* r = tail<ovra_disk_t>(n);
        for (int i = 0; i < n; ++i) {
            const std::string p = "disk" + at(i);
            fills(r[i].name, p + ".name");
            fills(r[i].id, p + ".id");
            // The member is a character field like the others, so it gets a fill byte of its own
            // and is not left as padding.
            fills(r[i].reserved1, p + ".reserved1");
            fills(r[i].volume_config, p + ".volume_config");
        }
        return r;
    }
    ovra_enclosure_t* enclosures(int n = 1) {
        auto* r = tail<ovra_enclosure_t>(n);
        for (int i = 0; i < n; ++i) fillEnclosure(r[i], "enclosure" + at(i));
        return r;
    }
    // A held info whose record names the server type that has array types.
    ovra_storageserverinfo_t* arrayTypeServerInfo() {
        ovra_storageserverinfo_t* r = heldServerInfo();
        // Clears the fill bytes first, so that the short name is followed by zeros to the end of
        // the field. The remaining fields of the record keep their full width.
        std::memset(r->stserver.server_type, 0, sizeof r->stserver.server_type);
        std::strcpy(r->stserver.server_type, "Corravinth");
        return r;
    }
    ovra_enclosureinfo_t* enclosureInfos(int n = 1) {
        auto* r = tail<ovra_enclosureinfo_t>(n);
        for (int i = 0; i < n; ++i) {
            const std::string p = "enclosureinfo" + at(i);
            // The enclosure inside the info is filled by the same helper as a plain one, with a
            // longer prefix so that a report tells the two apart.
            fillEnclosure(r[i].enclosure, p + ".enclosure");
            fills(r[i].en_type, p + ".en_type");
            fills(r[i].serial_number, p + ".serial_number");
            fills(r[i].array_type, p + ".array_type");
            r[i].object_ref = nullptr;
        }
        releases_.push_back([r, n] { ovra_removeref_enclosureinfo_list(r, n); });
        return r;
    }
    ovra_enclosureinfo_t* heldEnclosureInfo() {
        ovra_enclosureinfo_t* r = enclosureInfos();
        DS::Enclosure_var enclosure = makeEnclosure("en", "e");
        // The host and disk lists are added below, because ovra_get_enclosure_disks and
        // ovra_get_enclosure_stservers read them from the held object without a remote call.
        DS::EnclosureInfo_var info = makeEnclosureInfo(enclosure, {"en", "e", "Corravinth", 1, {}});
        info->disks().length(1);
        info->disks()[0] = makeDisk("disk")._retn();
        info->hosts().length(1);
        info->hosts()[0] = makeStorageServer("ss", "Corravinth")._retn();
        r->object_ref = info._retn();
        return r;
    }
    ovra_mountpoint_t* mountpoints(int n = 1) {
        auto* r = tail<ovra_mountpoint_t>(n);
        for (int i = 0; i < n; ++i) {
            fills(r[i].path, "mountpoint" + at(i) + ".path");
            fills(r[i].machine_name, "mountpoint" + at(i) + ".machine_name");
            r[i].object_ref = nullptr;
        }
        releases_.push_back([r, n] { ovra_removeref_mountpoint_list(r, n); });
        return r;
    }
    ovra_mountpoint_t* heldMountpoint() {
        ovra_mountpoint_t* r = mountpoints();
        // The flags and the volume name are what ovra_mountpoint_flags and ovra_mountpoint_dvname
        // look up in the held object.
        r->object_ref = makeMountPoint("/mnt/dv", {{"OVRA::flags", "1"}, {"OVRA::diskVolumeName", "dv"}})._retn();
        return r;
    }
    ovra_datamover_t* movers(int n = 1) {
        auto* r = tail<ovra_datamover_t>(n);
        // The record is itself a character array, so it is filled directly and has no member to
        // name.
        for (int i = 0; i < n; ++i) fills(r[i], "datamover" + at(i));
        return r;
    }
    ovra_QPT_lsu_t* lsu() {
        auto* r = tail<ovra_QPT_lsu_t>(1);
        // The five fields take their bytes in this order, starting at 0x80 in a fresh Records. The
        // comparator test relies on that: two separate Records give equal fields equal bytes.
        fills(r->lsu_name, "lsu.lsu_name");
        fills(r->storage_server_name, "lsu.storage_server_name");
        fills(r->disk_group, "lsu.disk_group");
        fills(r->server_type, "lsu.server_type");
        fills(r->master_server, "lsu.master_server");
        return r;
    }

private:
    static std::string at(int i) { return "[" + std::to_string(i) + "]"; }

    // n records at the very end of a block of their own, every byte kPad.
    template <class T>
    T* tail(int n) {
        // The block is exactly as long as the records, so the first byte after the last one is
        // outside the allocation and AddressSanitizer reports a read of it. Rounding the size up
        // would hide such a read.
        void* block = std::malloc(sizeof(T) * static_cast<size_t>(n));
        // Filling everything first gives padding, numbers and reserved bytes their value; the fill
        // functions then overwrite the text fields. It also means that any pointer member must be
        // set before use.
        std::memset(block, kPad, sizeof(T) * static_cast<size_t>(n));
        blocks_.push_back(block);
        return static_cast<T*>(block);
    }

    // Shared by plain groups and by the groups nested in group and volume infos, so a new text
    // field of the group has to be added just here. A field left out would keep kPad, which
    // overRead() has no name for.
    void fillGroup(ovra_diskgroup_t& r, const std::string& p) {
        fills(r.name, p + ".name");
        fills(r.id, p + ".id");
        fills(r.server_type, p + ".server_type");
        fills(r.master_server, p + ".master_server");
        fills(r.access_media_server, p + ".access_media_server");
    }
    // Uses seven fill bytes, five of them for the nested group.
    void fillGroupInfo(ovra_diskgroupinfo_t& r, const std::string& p) {
        fillGroup(r.diskgroup, p + ".diskgroup");
        fills(r.system_tag, p + ".system_tag");
        fills(r.user_tag, p + ".user_tag");
        r.object_ref = nullptr;
    }
    void fillVolume(ovra_diskvolumeinfo_t& r, const std::string& p) {
        fills(r.diskvolume.name, p + ".diskvolume.name");
        fills(r.diskvolume.id, p + ".diskvolume.id");
        // A volume names its group as well, so the full-width group fields also travel through the
        // volume functions. The record takes nine fill bytes in all.
        fillGroup(r.diskgroup, p + ".diskgroup");
        fills(r.disk_media_id, p + ".disk_media_id");
        fills(r.system_tag, p + ".system_tag");
        r.object_ref = nullptr;
    }
    // Used both for plain servers and for the server inside an info record; the prefix tells them
    // apart in a report.
    void fillServer(ovra_storageserver_t& r, const std::string& p) {
        fills(r.name, p + ".name");
        fills(r.id, p + ".id");
        fills(r.server_type, p + ".server_type");
        fills(r.access_media_server, p + ".access_media_server");
    }
    void fillEnclosure(ovra_enclosure_t& r, const std::string& p) {
        fills(r.name, p + ".name");
        fills(r.id, p + ".id");
        fills(r.server_type, p + ".server_type");
    }

    // Plain addresses suffice here, because the records are C structures without destructors; the
    // objects they hold are the business of releases_.
    std::vector<void*> blocks_;
    std::vector<std::function<void()>> releases_;
};

// One row of the table. The function name is also the trace label, op and failure prove that the
// call got as far as it should, and call builds its arguments from the Records it is given. The
// order in which C++ evaluates those arguments is not fixed, so the byte a field receives may
// vary; reports therefore go by field name.
struct Case {
    const char* function;
    const char* op;       // the first remote operation it reaches; nullptr: none
    int status;           // what it answers at its end
    const char* failure;  // the record its "Failed to extract <record> for <name>" line names; nullptr: none
    std::function<int(Records&)> call;
};

constexpr int kAudit = OVRA_AUDIT_STATUS;
constexpr int kInvalid = OVRA_E_INVALID_ARGUMENT;

// Every exported function of ovralib.h that takes a record (the
// comparator has a test of its own below).
std::vector<Case> cases() {
    using R = Records;
    // clang-format off
    return {
        // disk groups
        {"ovra_get_diskgroup_list", "getDiskGroupList", 0, nullptr,
         [](R& r) { return ovra_get_diskgroup_list(r.servers(2), 2, 0, 0, 0, r.groupInfos(2), 2, &r.avail); }},
        {"ovra_get_diskgroupinfo_list", "getDiskGroupInfoList", 0, nullptr,
         [](R& r) { return ovra_get_diskgroupinfo_list(r.servers(2), 2, 0, 0, 0, r.groupInfos(2), 2, &r.avail); }},
        {"ovra_get_diskgroupinfo", "getDiskGroupInfo", 0, "diskgroupinfo",
         [](R& r) { return ovra_get_diskgroupinfo(r.groups(), 0, r.groupInfos()); }},
        {"ovra_get_diskgroup_volumes", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_diskgroup_volumes(r.heldGroupInfo(), r.volumes(2), 2, &r.avail); }},
        {"ovra_get_diskgroup_stservers", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_diskgroup_stservers(r.heldGroupInfo(), r.servers(2), 2, &r.avail); }},
        {"ovra_get_diskgroup_datamovers", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_diskgroup_datamovers(r.heldGroupInfo(), r.movers(2), 2, &r.avail); }},
        {"ovra_get_diskgroup_disks", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_diskgroup_disks(r.heldGroupInfo(), r.disks(2), 2, &r.avail); }},
        {"ovra_create_diskgroup", "createDiskGroup", kAudit, nullptr,
         [](R& r) { return ovra_create_diskgroup(r.groups(), r.servers(2), 2, r.disks(), 1, 0, r.groupInfos(), "why"); }},
        {"ovra_import_diskgroup", "importDiskGroup", 0, nullptr,
         [](R& r) { return ovra_import_diskgroup(r.groups(), r.servers(2), 2, r.groupInfos()); }},
        {"ovra_unimport_diskgroup", "deleteDiskGroup", kAudit, nullptr,
         [](R& r) { return ovra_unimport_diskgroup(r.groups(), r.groupInfos()); }},
        {"ovra_merge_diskgroups", "mergeDiskGroups", kAudit, nullptr,
         [](R& r) { return ovra_merge_diskgroups(r.groups(), r.groups(), r.groupInfos(), "why"); }},
        {"ovra_delete_diskgroup", "deleteDiskGroup", kAudit, nullptr,
         [](R& r) { return ovra_delete_diskgroup(r.groups(), 0, r.groupInfos(), "why"); }},
        {"ovra_add_diskgroup_stserver", "addStorageServer", 0, nullptr,
         [](R& r) { return ovra_add_diskgroup_stserver(r.groups(), r.servers(), "why"); }},
        {"ovra_remove_diskgroup_stserver", "deleteStorageServer", 0, nullptr,
         [](R& r) { return ovra_remove_diskgroup_stserver(r.groups(), r.servers(), "why"); }},
        {"ovra_update_diskgroup", "updateDiskGroup", kAudit, nullptr,
         [](R& r) { return ovra_update_diskgroup(r.groupInfos(), r.mask, 0, r.groupInfos(), "why"); }},
        {"ovra_update_diskgroup_state", "updateDiskGroupState", kAudit, nullptr,
         [](R& r) { return ovra_update_diskgroup_state(r.groups(), OVRA_STATE_UP, 0, r.groupInfos(), "why"); }},
        {"ovra_update_diskgroup_flags", "updateDiskGroup", kAudit, "diskgroupinfo",
         [](R& r) { return ovra_update_diskgroup_flags(r.groups(), 1, 0, r.groupInfos(), "why"); }},
        {"ovra_update_diskgroup_flagsext", "updateDiskGroup", kAudit, "diskgroupinfo",
         [](R& r) { return ovra_update_diskgroup_flagsext(r.groups(), 1, 0, r.groupInfos(), "why"); }},
        {"ovra_update_diskgroup_max_io_streams", "updateDiskGroup", kAudit, "diskgroupinfo",
         [](R& r) { return ovra_update_diskgroup_max_io_streams(r.groups(), 1, 0, r.groupInfos(), "why"); }},
        {"ovra_refresh_diskgroup_replication_props", "updateDiskGroup", kAudit, "diskgroupinfo",
         [](R& r) { return ovra_refresh_diskgroup_replication_props(r.groups(), r.groupInfos(), "why"); }},
        {"ovra_diskgroup_flags", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskgroup_flags(r.heldGroupInfo(), &r.number); }},
        {"ovra_diskgroup_flagsext", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskgroup_flagsext(r.heldGroupInfo(), &r.unsignedNumber); }},
        {"ovra_diskgroup_physcapacity", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskgroup_physcapacity(r.heldGroupInfo(), &r.number); }},
        {"ovra_diskgroup_max_io_streams", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskgroup_max_io_streams(r.heldGroupInfo(), &r.number); }},
        {"ovra_diskgroup_physused", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskgroup_physused(r.heldGroupInfo(), &r.number); }},
        // disk volumes and mount points
        {"ovra_get_diskvolumeinfo", "getDiskVolumeInfo", 0, "diskvolumeinfo",
         [](R& r) { return ovra_get_diskvolumeinfo(r.volumes(), 0, r.volumes()); }},
        {"ovra_get_diskvolumeinfoEX", "getDiskVolumeInfo", 0, "diskvolumeinfo",
         [](R& r) { return ovra_get_diskvolumeinfoEX(r.volumes(), 0, r.volumes()); }},
        {"ovra_get_diskvolumeinfo_by_mediaid", "getDiskVolumeInfoByMediaId", 0, "diskvolumeinfo",
         [](R& r) { return ovra_get_diskvolumeinfo_by_mediaid("media", r.volumes()); }},
        {"ovra_get_diskvolumeinfo_and_flags_by_mediaid", "getDiskVolumeInfoByMediaId", 0, "diskvolumeinfo",
         [](R& r) { return ovra_get_diskvolumeinfo_and_flags_by_mediaid("media", r.volumes(), &r.unsignedNumber); }},
        {"ovra_get_diskvolumeinfo_by_name", "getDiskVolumeInfoByName", 0, "diskvolumeinfo",
         [](R& r) { return ovra_get_diskvolumeinfo_by_name("master", r.servers(), "dv-id", r.volumes()); }},
        {"ovra_get_diskvolumeinfo_by_volumeid", "getDiskVolumeInfoByLegacyInfo", 0, "diskvolumeinfo",
         [](R& r) { return ovra_get_diskvolumeinfo_by_volumeid("master", r.servers(), "dv-id", r.volumes()); }},
        {"ovra_get_diskvolumeinfo_list", "getDiskVolumeInfoList", 0, nullptr,
         [](R& r) { return ovra_get_diskvolumeinfo_list(r.servers(2), 2, r.groups(), 0, r.volumes(2), 2, &r.avail); }},
        {"ovra_diskvolume_load", "getDiskVolumeInfo", 0, "diskvolumeinfo",
         [](R& r) { return ovra_diskvolume_load(r.volumes(), 1); }},
        {"ovra_create_diskvolume", "createDiskVolume", 0, nullptr,
         [](R& r) { return ovra_create_diskvolume(r.volumes(), r.disks(), 1, 0, r.volumes()); }},
        {"ovra_create_diskvolume_from_diskvolumeinfo", "createDiskVolume", 0, nullptr,
         [](R& r) { return ovra_create_diskvolume_from_diskvolumeinfo(r.volumes(), r.disks(), 1, 0, r.volumes(), "why"); }},
        {"ovra_add_diskvolume", "getDiskVolumeInfo", 0, "diskvolumeinfo",
         [](R& r) { return ovra_add_diskvolume(r.volumes(), r.disks(), 1, r.volumes()); }},
        {"ovra_delete_diskvolume", "deleteDiskVolume", kAudit, nullptr,
         [](R& r) { return ovra_delete_diskvolume(r.volumes(), 0, r.volumes(), "why"); }},
        {"ovra_update_diskvolume", "updateDiskVolume", 0, nullptr,
         [](R& r) { return ovra_update_diskvolume(r.volumes(), r.mask, 0, r.volumes()); }},
        {"ovra_update_diskvolume_state", "updateDiskVolumeState", kAudit, nullptr,
         [](R& r) { return ovra_update_diskvolume_state(r.volumes(), OVRA_STATE_UP, 0, r.volumes(), "why"); }},
        {"ovra_update_diskvolume_internal_state", "updateDiskVolume", kAudit, nullptr,
         [](R& r) { return ovra_update_diskvolume_internal_state(r.volumes(), OVRA_STATE_UP, 0, r.volumes(), "why"); }},
        {"ovra_set_diskvolume_flags", nullptr, 0, nullptr,
         [](R& r) { return ovra_set_diskvolume_flags(r.volumes(), 1); }},
        {"ovra_get_diskvolume_repsource", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_diskvolume_repsource(r.heldVolume(), 0, r.text, sizeof r.text); }},
        {"ovra_get_diskvolume_reptarget", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_diskvolume_reptarget(r.heldVolume(), 0, r.text, sizeof r.text); }},
        {"ovra_set_diskvolume_repsource", nullptr, 0, nullptr,
         [](R& r) { return ovra_set_diskvolume_repsource(r.heldVolume(), "src2"); }},
        {"ovra_set_diskvolume_reptarget", nullptr, 0, nullptr,
         [](R& r) { return ovra_set_diskvolume_reptarget(r.heldVolume(), "dst2"); }},
        {"ovra_diskvolume_flags", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskvolume_flags(r.heldVolume(), &r.unsignedNumber); }},
        {"ovra_diskvolume_physcapacity", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskvolume_physcapacity(r.heldVolume(), &r.unsignedNumber); }},
        {"ovra_diskvolume_freephys", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskvolume_freephys(r.heldVolume(), &r.unsignedNumber); }},
        {"ovra_diskvolume_num_active_read_streams", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskvolume_num_active_read_streams(r.heldVolume(), &r.unsignedNumber); }},
        {"ovra_diskvolume_num_active_write_streams", nullptr, 0, nullptr,
         [](R& r) { return ovra_diskvolume_num_active_write_streams(r.heldVolume(), &r.unsignedNumber); }},
        {"ovra_get_diskgroup_mountpoints", "getMountPointList", 0, nullptr,
         [](R& r) { return ovra_get_diskgroup_mountpoints(r.heldGroupInfo(), r.mountpoints(2), 2, &r.avail); }},
        {"ovra_mountpoint_dvname", nullptr, 0, nullptr,
         [](R& r) { return ovra_mountpoint_dvname(r.heldMountpoint(), r.text, sizeof r.text); }},
        {"ovra_mountpoint_flags", nullptr, 0, nullptr,
         [](R& r) { return ovra_mountpoint_flags(r.heldMountpoint(), &r.unsignedNumber); }},
        // enclosures and storage servers
        {"ovra_get_enclosure_list", "getEnclosureList", 0, nullptr,
         [](R& r) { return ovra_get_enclosure_list(r.servers(2), 2, r.enclosures(2), 2, &r.avail); }},
        {"ovra_get_enclosureinfo_list", "getEnclosureInfoList", 0, nullptr,
         [](R& r) { return ovra_get_enclosureinfo_list(r.servers(2), 2, r.enclosureInfos(2), 2, &r.avail); }},
        {"ovra_get_enclosure_disks", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_enclosure_disks(r.heldEnclosureInfo(), r.disks(2), 2, &r.avail); }},
        {"ovra_get_enclosure_stservers", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_enclosure_stservers(r.heldEnclosureInfo(), r.servers(2), 2, &r.avail); }},
        {"ovra_import_enclosure", "importEnclosure", 0, nullptr,
         [](R& r) { return ovra_import_enclosure(r.heldEnclosureInfo(), "dg", "master", r.servers(2), 2, 1, r.groupInfos()); }},
        {"ovra_get_storageserverinfo_list", "getStorageServerInfoList", 0, nullptr,
         [](R& r) { return ovra_get_storageserverinfo_list("host", 0, r.serverInfos(2), 2, &r.avail); }},
        {"ovra_get_storageserverinfo", "getStorageServerInfo", 0, "stserverinfo",
         [](R& r) { return ovra_get_storageserverinfo(r.servers(), 0, r.serverInfos()); }},
        {"ovra_get_storageserverinfo_novalidate", "getStorageServerInfo", 0, "stserverinfo",
         [](R& r) { return ovra_get_storageserverinfo_novalidate(r.servers(), 0, r.serverInfos()); }},
        {"ovra_create_storageserver", "createStorageServer", kAudit, nullptr,
         [](R& r) { return ovra_create_storageserver(r.servers(), 0, "why"); }},
        {"ovra_update_storageserver", "updateStorageServer", kAudit, nullptr,
         [](R& r) { return ovra_update_storageserver(r.servers(), 0, "why"); }},
        {"ovra_delete_storageserver", "removeStorageServer", kAudit, nullptr,
         [](R& r) { return ovra_delete_storageserver(r.servers(), 0, "why"); }},
        {"ovra_storageserver_state", nullptr, 0, nullptr,
         [](R& r) { return ovra_storageserver_state(r.heldServerInfo(), &r.state); }},
        {"ovra_storageserver_flags", nullptr, 0, nullptr,
         [](R& r) { return ovra_storageserver_flags(r.heldServerInfo(), &r.unsignedNumber); }},
        {"ovra_storageserver_flagsext", nullptr, 0, nullptr,
         [](R& r) { return ovra_storageserver_flagsext(r.heldServerInfo(), &r.unsignedNumber); }},
        {"ovra_update_storageserver_flags", "updateStorageServer", kAudit, "stserverinfo",
         [](R& r) { return ovra_update_storageserver_flags(r.servers(), 1, 0, r.serverInfos(), "why"); }},
        {"ovra_update_storageserver_flagsext", "updateStorageServer", kAudit, "stserverinfo",
         [](R& r) { return ovra_update_storageserver_flagsext(r.servers(), 1, 0, r.serverInfos(), "why"); }},
        {"ovra_update_storageserver_state", "updateStorageServer", kAudit, "stserverinfo",
         [](R& r) { return ovra_update_storageserver_state(r.servers(), OVRA_STATE_UP, 0, r.serverInfos(), "why"); }},
        {"ovra_get_storageserver_configitems", "getStorageServerConfig", 0, nullptr,
         [](R& r) { return ovra_get_storageserver_configitems(r.servers(), 0, r.items(2), 2, &r.avail); }},
        {"ovra_update_storageserver_configitems", "updateStorageServerConfig", kAudit, nullptr,
         [](R& r) { return ovra_update_storageserver_configitems(r.servers(), 0, r.items(2), 2, "why"); }},
        // a full-width server type is never the one with array types...
        {"ovra_get_storageserver_arraytypes", nullptr, kInvalid, nullptr,
         [](R& r) { return ovra_get_storageserver_arraytypes(r.heldServerInfo(), r.displayNames, r.names, 2, &r.avail); }},
        // ...so this one names it, to reach the host's array types
        {"ovra_get_storageserver_arraytypes of a Corravinth server", nullptr, 0, nullptr,
         [](R& r) { return ovra_get_storageserver_arraytypes(r.arrayTypeServerInfo(), r.displayNames, r.names, 2, &r.avail); }},
        // release
        {"ovra_removeref_diskgroupinfo", nullptr, 0, nullptr,
         [](R& r) { return ovra_removeref_diskgroupinfo(r.heldGroupInfo()); }},
        {"ovra_removeref_diskvolumeinfo", nullptr, 0, nullptr,
         [](R& r) { return ovra_removeref_diskvolumeinfo(r.heldVolume()); }},
        {"ovra_removeref_storageserver", nullptr, 0, nullptr,
         [](R& r) { return ovra_removeref_storageserver(r.heldServerInfo()); }},
        {"ovra_removeref_enclosureinfo", nullptr, 0, nullptr,
         [](R& r) { return ovra_removeref_enclosureinfo(r.heldEnclosureInfo()); }},
        {"ovra_removeref_mountpoint", nullptr, 0, nullptr,
         [](R& r) { return ovra_removeref_mountpoint(r.heldMountpoint()); }},
    };
    // clang-format on
}

// The raw CDR bytes of an argument: every string in it appears as it was sent.
std::string bytesOf(const CORBA::Any& argument) {
    // The argument is encoded into memory again, which makes text inside nested structures and
    // lists visible without knowing the argument's type.
    cdrMemoryStream stream;
    argument >>= stream;
    // The size is passed explicitly because the encoding contains zero bytes, at which a C string
    // would end.
    return std::string(static_cast<const char*>(stream.bufPtr()), stream.bufSize());
}

class FullWidthFields : public LibraryTest {};

// A list of `value` and a nil element.
template <class Seq, class V>
Seq withNil(const V& value) {
    // The list answers thus have two elements, one usable and one nil, so a list function must get
    // past the nil one and still end with status 0.
    Seq seq = seqOf<Seq>(value);
    seq.length(2);  // the added element is nil
    return seq;
}

// One answer for every operation the cases reach, each taking its functions
// to their end (the file's comment says how).
void scriptAnswers(StandInServer& server) {
    // Shared by the answers to changes of groups, servers and configuration items; their functions
    // find the audit result in this property.
    const Props audited = {{"OVRA::AuditSucess", "1"}};

    // The seven group operations share one answer. The import functions end with 0 on it, while
    // create, merge, delete and the updates end with the audit status, as the rows in cases()
    // state.
    DS::DiskGroup_var group = makeDiskGroup("dg", "g", audited);
    for (const char* op : {"createDiskGroup", "importDiskGroup", "mergeDiskGroups", "deleteDiskGroup",
                           "updateDiskGroup", "updateDiskGroupState", "importEnclosure"})
        server.script(op, answerWith(group));
    server.script("getDiskGroupList", answerWith(withNil<DS::DiskGroupSeq>(group)));
    // The info is built without a group, so the extraction fails and the warning that names the
    // caller's record is logged. The functions still end with their listed status, which is why
    // the test checks for the warning separately.
    DS::DiskGroupInfo_var groupInfo = makeDiskGroupInfo(nullptr);
    server.script("getDiskGroupInfo", answerWith(groupInfo));
    server.script("getDiskGroupInfoList", answerWith(withNil<DS::DiskGroupInfoSeq>(groupInfo)));
    // These two operations answer a number and not an object. The cases that use them expect 0, so
    // the audit value is not passed on to the caller.
    for (const char* op : {"addStorageServer", "deleteStorageServer"}) server.script(op, answerLong(OVRA_AUDIT_STATUS));

    // 108 is the audit result of a volume change
    DS::DiskVolume_var volume = makeDiskVolume("dv", "v", {{"OVRA::AuditSucess", "108"}});
    // One answer serves functions with different endings: ovra_create_diskvolume and
    // ovra_update_diskvolume return 0 on it, ovra_delete_diskvolume and the two state updates
    // return the audit status.
    for (const char* op : {"createDiskVolume", "deleteDiskVolume", "updateDiskVolume", "updateDiskVolumeState"})
        server.script(op, answerWith(volume));
    // As with the group info, the missing volume leads every lookup below into its failure line.
    DS::DiskVolumeInfo_var volumeInfo = makeDiskVolumeInfo(nullptr);
    for (const char* op : {"getDiskVolumeInfo", "getDiskVolumeInfoByMediaId", "getDiskVolumeInfoByName",
                           "getDiskVolumeInfoByLegacyInfo"})
        server.script(op, answerWith(volumeInfo));
    server.script("getDiskVolumeInfoList", answerWith(withNil<DS::DiskVolumeInfoSeq>(volumeInfo)));
    // These properties differ from those in heldMountpoint(): the listing looks at the server and
    // the state, the readers at the flags and the volume name.
    DS::MountPoint_var mountpoint = makeMountPoint("/mnt/dv", {{"OVRA::storageServer", "ss"}, {"OVRA::state", "1"}});
    server.script("getMountPointList", answerWith(withNil<DS::MountPointSeq>(mountpoint)));

    // The server type is given as a property here, since the plain enclosure has no other place
    // for it in this answer.
    DS::Enclosure_var enclosure = makeEnclosure("en", "e", {{"OVRA::servertype", "Corravinth"}});
    server.script("getEnclosureList", answerWith(withNil<DS::EnclosureSeq>(enclosure)));
    // Unlike the group and volume infos, this one is whole; no row in cases() expects a failure
    // line for an enclosure.
    DS::EnclosureInfo_var enclosureInfo = makeEnclosureInfo(enclosure, {"en", "e", "Corravinth", 1, {}});
    server.script("getEnclosureInfoList", answerWith(withNil<DS::EnclosureInfoSeq>(enclosureInfo)));
    DS::StorageServer_var host = makeStorageServer("ss", "Corravinth", audited);
    for (const char* op : {"createStorageServer", "updateStorageServer", "removeStorageServer"})
        server.script(op, answerWith(host));
    // The info carries a name but no server, so the three flag and state updates log their
    // extraction failure and still go on to updateStorageServer.
    DS::StorageServerInfo_var serverInfo = makeStorageServerInfo(nullptr, "ss");
    server.script("getStorageServerInfo", answerWith(serverInfo));
    server.script("getStorageServerInfoList", answerWith(withNil<DS::StorageServerInfoSeq>(serverInfo)));
    DS::StorageServerConfigItem_var item = makeConfigItem("item", "value", 2, audited);
    server.script("getStorageServerConfig", answerWith(withNil<DS::StorageServerConfigItemSeq>(item)));
    // The reply to the update holds the single audited item without a nil element, unlike the
    // listing above.
    server.script("updateStorageServerConfig", answerWith(seqOf<DS::StorageServerConfigItemSeq>(item)));
}

TEST_F(FullWidthFields, NoFieldIsReadPastItsWidth) {
    // Scripted once for all cases, so an answer has to serve repeated calls: getDiskGroupInfo, for
    // example, is reached by several rows.
    scriptAnswers(server());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.function);
        // Both journals are emptied before the arguments are built, so whatever is found below
        // belongs to this case. Lines written while the previous case's records were released are
        // dropped here too.
        server().clearJournal();
        capturedLines().clear();
        // Lives until the end of the loop body, because the checks below need its fills. Its
        // destructor then returns the held objects before the next case begins.
        Records records;
        // The captured messages are printed on a mismatch, as they usually tell where the function
        // stopped.
        EXPECT_EQ(c.status, c.call(records)) << ::testing::PrintToString(messages());
        // Without this check, a function that left early with the expected status would pass and
        // its failure line would go untested.
        if (c.failure) {
            EXPECT_TRUE(loggedStarting(OVRA_LOG_WARNING, std::string("Failed to extract ") + c.failure + " for "))
                << ::testing::PrintToString(messages());
        }

        for (const LogLine& line : capturedLines()) {
            // The plain and the localized text are checked separately, since a field may be
            // formatted anew for each of them.
            EXPECT_EQ("", records.fills.overRead(line.message)) << line.function << ": " << line.message;
            EXPECT_EQ("", records.fills.overRead(line.localized)) << line.function << ": " << line.localized;
        }
        if (c.op) {
            // A row with op nullptr makes no claim here; it does not require that no remote call
            // was made.
            EXPECT_FALSE(calls(c.op).empty()) << "never reached " << c.op;
        }
        // Goes through every recorded call and not just c.op, because some functions fetch an info
        // before they send the change.
        for (const RecordedCall& call : remoteCalls())
            for (size_t i = 0; i < call.args.size(); ++i)
                EXPECT_EQ("", records.fills.overRead(bytesOf(call.args[i]))) << call.op << " argument " << i;
    }
}

// Records equal in both keys but nothing else: a read past either key would
// meet the differing field after it (or the end of the block).
TEST(FullWidthComparator, ComparesEachKeyNoFurtherThanItsWidth) {
    // Two separate Records both start at 0x80, so the same field holds the same byte in each: 0x81
    // for storage_server_name and 0x83 for server_type. With a single Records the keys would
    // differ.
    Records one, other;
    ovra_QPT_lsu_t* a = one.lsu();
    ovra_QPT_lsu_t* b = other.lsu();
    // The three fields that are not keys now differ between the records, 0x80 against 'x' in
    // lsu_name for example, so a comparison that reached one of them could not give 0.
    std::memset(b->lsu_name, 'x', sizeof b->lsu_name);
    std::memset(b->disk_group, 'y', sizeof b->disk_group);
    std::memset(b->master_server, 'z', sizeof b->master_server);
    EXPECT_EQ(0, ovra_sort_QPT_lsu_list_by_ssname_sstype(a, b));
    // Swapping the arguments guards against a comparison that treats its two sides differently,
    // which a sort could not work with.
    EXPECT_EQ(0, ovra_sort_QPT_lsu_list_by_ssname_sstype(b, a));
}

}  // namespace
