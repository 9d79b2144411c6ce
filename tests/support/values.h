// Quick builders of the values the tests send or script. Every member is
// set (the OBV_ classes leave numbers unset); a null text becomes "".
#pragma once

#include <DiskService.hh>
#include <Framework.hh>

#include <string>
#include <utility>
#include <vector>

namespace ovratest {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;

// Property list as (name, value) pairs, in order.
using Props = std::vector<std::pair<std::string, std::string>>;

DS::Property_var makeProperty(const char* name, const char* value);
DS::PropertySeq makeProperties(const Props& props);
// The (name, value) pairs of a property list; a nil entry gives ("<nil>", "").
Props propsOf(const DS::PropertySeq& props);

DS::ObjSpec_var makeObjSpec(const char* name, const char* id, const Props& props = {}, CORBA::Long type = 0);
DS::DiskGroup_var makeDiskGroup(const char* name, const char* id, const Props& props = {}, CORBA::LongLong size = 0,
                                CORBA::Long type = 0);
DS::DiskVolume_var makeDiskVolume(const char* name, const char* id, const Props& props = {}, CORBA::LongLong size = 0,
                                  CORBA::Long type = 0);
DS::StorageServer_var makeStorageServer(const char* name, const char* servertype, const Props& props = {},
                                        const char* id = "", CORBA::Long type = 0);
DS::DataMover_var makeDataMover(const char* name, const char* id = "", const Props& props = {});
DS::Disk_var makeDisk(const char* name, const char* id = "", bool used = false, const Props& props = {});
DS::Enclosure_var makeEnclosure(const char* name, const char* id = "", const Props& props = {});
DS::DiskStorageUnit_var makeDiskStorageUnit(const char* name, const char* id = "", const Props& props = {});
DS::StorageServerConfigItem_var makeConfigItem(const char* name, const char* value, CORBA::Long cdtype,
                                               const Props& props = {});

// Fields of a DiskGroupInfo besides group and the four lists.
struct DiskGroupInfoFields {
    std::string name, id, servertype, storage_server_name, master_server;
    CORBA::LongLong capacity = 0, formatted = 0, used = 0;
    CORBA::Long stsState = 0, state = 0;
};
// group may be nil; the lists start empty (fill them through the getters).
DS::DiskGroupInfo_var makeDiskGroupInfo(DS::DiskGroup* group, const DiskGroupInfoFields& f = {});

struct DiskVolumeInfoFields {
    std::string name, servertype, storage_server_name;
    CORBA::LongLong capacity = 0, potential_free = 0, used = 0;
    CORBA::Long stsState = 0, state = 0;
};
DS::DiskVolumeInfo_var makeDiskVolumeInfo(DS::DiskVolume* volume, const DiskVolumeInfoFields& f = {});

DS::MountPoint_var makeMountPoint(const char* path, const Props& props = {});

struct EnclosureInfoFields {
    std::string name, id, servertype;
    CORBA::LongLong capacity = 0;
    Props properties;
};
DS::EnclosureInfo_var makeEnclosureInfo(DS::Enclosure* enclosure, const EnclosureInfoFields& f = {});

DS::StorageServerCredentials_var makeCredentials(const char* userName, const char* password);
// credentials and host may be nil.
DS::StorageServerInfo_var makeStorageServerInfo(DS::StorageServer* host, const char* name = "",
                                                DS::StorageServerCredentials* credentials = 0);

// The types the library never reads; every member zero or "".
DS::DiskInfo_var makeDiskInfo(DS::Disk* disk = 0, const char* name = "");
DS::DiskStorageUnitInfo_var makeDiskStorageUnitInfo(DS::DiskStorageUnit* unit = 0, const char* name = "");
DS::ServertypeInfo_var makeServertypeInfo(const char* name = "");

// Exception details with every member set: texts "", no message, no causes.
DS::DiskServiceExceptionDetails_var makeDiskServiceDetails(CORBA::Long errorCode, const char* errorText,
                                                           CORBA::Long errorDomain);
FW::ServiceExceptionDetails_var makeServiceDetails(const char* originatingService = "",
                                                   const char* exceptionClassName = "");
FW::IllegalArgumentExceptionDetails_var makeIllegalArgumentDetails(const char* argumentName);

// A copy of the Any in encoded form. omniORB cannot marshal an Any that holds
// a value pointer (a nil one above all), and extracting a value consumes the
// encoded form: read values from a fresh copy each time.
CORBA::Any encodedAny(const CORBA::Any& source);

// A sequence holding the given values (pointers or _vars; each gains a
// reference), in order: seqOf<DS::ObjSpecSeq>(group, plainObjSpec).
template <class T>
T* valuePtr(T* p) {
    return p;
}
template <class V>
auto valuePtr(const V& var) -> decltype(var.in()) {
    return var.in();
}

template <class Seq, class... Values>
Seq seqOf(const Values&... values) {
    Seq seq;
    seq.length(static_cast<CORBA::ULong>(sizeof...(Values)));
    CORBA::ULong i = 0;
    auto put = [&](auto* p) {
        if (p) p->_add_ref();
        seq[i++] = p;
    };
    (put(valuePtr(values)), ...);
    return seq;
}

// Puts `object` in a C record's slot with the record's own count.
template <class T>
void holdIn(void*& slot, T* object) {
    object->_add_ref();
    slot = object;
}
// The count of the object a record's slot holds (0 for an empty slot).
template <class T>
CORBA::ULong refs(void* slot) {
    return slot ? static_cast<T*>(slot)->_refcount_value() : 0;
}

}  // namespace ovratest
