/*
 * Builds DiskService and Framework values field by field for scripted replies, and turns property
 * sequences back into plain pairs for checking. Each factory allocates a generated OBV_ object,
 * hands it to a _var, runs a shared fill helper first and then sets the fields of its own type.
 * Info values hold other values passed in by the caller, so those must be built before them.
 * Nothing is kept between calls.
 */
#include "values.h"

#include <omniORB4/cdrStream.h>

namespace ovratest {
namespace {

// CORBA strings have no null form, so a null argument becomes an empty string. The result is the
// caller's own pointer, not a copy; the set functions that receive it make the copy.
const char* text(const char* s) { return s ? s : ""; }

// Empties the sequence in place through the reference that the accessor returns.
void fillBase(FW::BaseObject& v) { v.expansion().length(0); }

// A template, so it takes any value type with these four set functions and a BaseObject base. For
// example, name "dg1" with a null id gives name "dg1" and objId "".
template <class T>
void fillObjSpec(T& v, const char* name, const char* id, const Props& props, CORBA::Long type) {
    fillBase(v);
    v.name(text(name));
    v.objId(text(id));
    v.type(type);
    // The set function copies the temporary sequence; the copy holds its own references to the
    // properties.
    v.properties(makeProperties(props));
}

// Callers must run this before setting their own details, because it resets both the service name
// and the exception class name to empty strings.
void fillDetails(FW::ServiceExceptionDetails& d) {
    fillBase(d);
    d.originatingService("");
    d.exceptionClassName("");
    // Nil: the details carry no message value.
    d.message(0);
    d.originatingHost("");
    d.originatingClass("");
    d.originatingMethod("");
    d.rootCauses().length(0);
    // A constant instead of the clock, so equal arguments give equal details.
    d.timeStamp(0);
}

}  // namespace

DS::Property_var makeProperty(const char* name, const char* value) {
    // The _var adopts the one reference that new creates, so a throwing set function does not leak
    // the value.
    DS::Property_var p = new OBV_Talvoren::Ravelstow::DL::DiskService::Property;
    fillBase(*p);
    p->name(text(name));
    p->value(text(value));
    return p;
}

// Keeps order and duplicates: {{"a","1"},{"a","2"}} gives two elements. Empty props give a
// sequence of length 0. Names and values pass as C strings, so text after an embedded NUL is lost.
DS::PropertySeq makeProperties(const Props& props) {
    DS::PropertySeq seq;
    seq.length(static_cast<CORBA::ULong>(props.size()));
    // After length() the new slots are nil; _retn() gives up the _var's reference, which the slot
    // then owns and releases.
    for (CORBA::ULong i = 0; i < seq.length(); ++i)
        seq[i] = makeProperty(props[i].first.c_str(), props[i].second.c_str())._retn();
    return seq;
}

// The reverse of makeProperties, index for index. A nil element keeps its place as a "<nil>" pair,
// so [a=1, nil] yields {"a","1"}, {"<nil>",""} and a check on length or position still works.
Props propsOf(const DS::PropertySeq& props) {
    Props out;
    for (CORBA::ULong i = 0; i < props.length(); ++i) {
        // Borrowed from the sequence, so it is not released here.
        const DS::Property* p = props[i];
        if (!p)
            out.emplace_back("<nil>", "");
        else
            out.emplace_back(text(p->name()), text(p->value()));
    }
    return out;
}

DS::ObjSpec_var makeObjSpec(const char* name, const char* id, const Props& props, CORBA::Long type) {
    DS::ObjSpec_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::ObjSpec;
    fillObjSpec(*v, name, id, props, type);
    return v;
}

DS::DiskGroup_var makeDiskGroup(const char* name, const char* id, const Props& props, CORBA::LongLong size,
                                CORBA::Long type) {
    DS::DiskGroup_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskGroup;
    fillObjSpec(*v, name, id, props, type);
    v->size(size);
    return v;
}

DS::DiskVolume_var makeDiskVolume(const char* name, const char* id, const Props& props, CORBA::LongLong size,
                                  CORBA::Long type) {
    DS::DiskVolume_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskVolume;
    fillObjSpec(*v, name, id, props, type);
    v->size(size);
    return v;
}

// The second argument is the server type and the id comes after props, unlike in the neighbouring
// factories. Both are plain strings, so the compiler does not catch a swap.
DS::StorageServer_var makeStorageServer(const char* name, const char* servertype, const Props& props, const char* id,
                                        CORBA::Long type) {
    DS::StorageServer_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::StorageServer;
    fillObjSpec(*v, name, id, props, type);
    v->servertype(text(servertype));
    return v;
}

DS::DataMover_var makeDataMover(const char* name, const char* id, const Props& props) {
    DS::DataMover_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DataMover;
    fillObjSpec(*v, name, id, props, 0);
    return v;
}

DS::Disk_var makeDisk(const char* name, const char* id, bool used, const Props& props) {
    DS::Disk_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::Disk;
    fillObjSpec(*v, name, id, props, 0);
    v->used(used);
    return v;
}

DS::Enclosure_var makeEnclosure(const char* name, const char* id, const Props& props) {
    DS::Enclosure_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::Enclosure;
    fillObjSpec(*v, name, id, props, 0);
    return v;
}

DS::DiskStorageUnit_var makeDiskStorageUnit(const char* name, const char* id, const Props& props) {
    DS::DiskStorageUnit_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskStorageUnit;
    fillObjSpec(*v, name, id, props, 0);
    return v;
}

DS::StorageServerConfigItem_var makeConfigItem(const char* name, const char* value, CORBA::Long cdtype,
                                               const Props& props) {
    DS::StorageServerConfigItem_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::StorageServerConfigItem;
    // A config item takes no id from the caller, so objId is always empty and type is 0.
    fillObjSpec(*v, name, "", props, 0);
    v->value(text(value));
    v->cdtype(cdtype);
    return v;
}

// Nothing is derived from the group: name, id and capacity come from f alone and may disagree with
// the group's own, which lets a test script such a reply.
DS::DiskGroupInfo_var makeDiskGroupInfo(DS::DiskGroup* group, const DiskGroupInfoFields& f) {
    DS::DiskGroupInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskGroupInfo;
    fillBase(*v);
    v->capacity(f.capacity);
    v->stsState(f.stsState);
    // The set function takes its own reference and the caller keeps its own. The group is shared,
    // not copied, so later changes to it show here too.
    v->group(group);
    v->servertype(f.servertype.c_str());
    v->storage_server_name(f.storage_server_name.c_str());
    v->id(f.id.c_str());
    v->master_server(f.master_server.c_str());
    v->formatted(f.formatted);
    v->state(f.state);
    v->name(f.name.c_str());
    v->used(f.used);
    return v;
}

DS::DiskVolumeInfo_var makeDiskVolumeInfo(DS::DiskVolume* volume, const DiskVolumeInfoFields& f) {
    DS::DiskVolumeInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskVolumeInfo;
    fillBase(*v);
    v->capacity(f.capacity);
    v->stsState(f.stsState);
    v->volume(volume);
    v->servertype(f.servertype.c_str());
    v->storage_server_name(f.storage_server_name.c_str());
    v->state(f.state);
    v->potential_free(f.potential_free);
    v->name(f.name.c_str());
    v->used(f.used);
    return v;
}

DS::MountPoint_var makeMountPoint(const char* path, const Props& props) {
    DS::MountPoint_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::MountPoint;
    fillBase(*v);
    v->properties(makeProperties(props));
    v->path(text(path));
    return v;
}

DS::EnclosureInfo_var makeEnclosureInfo(DS::Enclosure* enclosure, const EnclosureInfoFields& f) {
    DS::EnclosureInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::EnclosureInfo;
    fillBase(*v);
    v->capacity(f.capacity);
    v->enclosure(enclosure);
    v->servertype(f.servertype.c_str());
    v->properties(makeProperties(f.properties));
    v->id(f.id.c_str());
    v->name(f.name.c_str());
    return v;
}

DS::StorageServerCredentials_var makeCredentials(const char* userName, const char* password) {
    DS::StorageServerCredentials_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::StorageServerCredentials;
    fillBase(*v);
    v->userName(text(userName));
    v->password(text(password));
    return v;
}

// Host and credentials are shared by reference like the group in makeDiskGroupInfo, and name is
// independent of the host's name.
DS::StorageServerInfo_var makeStorageServerInfo(DS::StorageServer* host, const char* name,
                                                DS::StorageServerCredentials* credentials) {
    DS::StorageServerInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::StorageServerInfo;
    fillBase(*v);
    v->credentials(credentials);
    v->host(host);
    v->name(text(name));
    return v;
}

DS::DiskInfo_var makeDiskInfo(DS::Disk* disk, const char* name) {
    DS::DiskInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskInfo;
    fillBase(*v);
    v->capacity(0);
    v->servertype("");
    v->disk(disk);
    v->name(text(name));
    return v;
}

DS::DiskStorageUnitInfo_var makeDiskStorageUnitInfo(DS::DiskStorageUnit* unit, const char* name) {
    DS::DiskStorageUnitInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskStorageUnitInfo;
    fillBase(*v);
    v->shared_dsucount(0);
    v->diskgroup_name("");
    v->master_server("");
    v->storageunit(unit);
    v->name(text(name));
    return v;
}

DS::ServertypeInfo_var makeServertypeInfo(const char* name) {
    DS::ServertypeInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::ServertypeInfo;
    fillBase(*v);
    v->capacity(0);
    v->physicalUsed(0);
    v->totalPhysicalCapacity(0);
    v->totalCapacity(0);
    v->diskGroups(0);
    v->physicalCapacity(0);
    v->master("");
    v->diskVolumes(0);
    v->name(text(name));
    v->used(0);
    return v;
}

DS::DiskServiceExceptionDetails_var makeDiskServiceDetails(CORBA::Long errorCode, const char* errorText,
                                                           CORBA::Long errorDomain) {
    DS::DiskServiceExceptionDetails_var d = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskServiceExceptionDetails;
    fillDetails(*d);
    // Must follow fillDetails, which would blank it again.
    d->exceptionClassName("ServiceException");
    d->errorCode(errorCode);
    d->errorText(text(errorText));
    d->errorDomain(errorDomain);
    return d;
}

FW::ServiceExceptionDetails_var makeServiceDetails(const char* originatingService, const char* exceptionClassName) {
    FW::ServiceExceptionDetails_var d = new OBV_Talvoren::Ravelstow::TL::Framework::ServiceExceptionDetails;
    fillDetails(*d);
    d->originatingService(text(originatingService));
    d->exceptionClassName(text(exceptionClassName));
    return d;
}

FW::IllegalArgumentExceptionDetails_var makeIllegalArgumentDetails(const char* argumentName) {
    FW::IllegalArgumentExceptionDetails_var d =
        new OBV_Talvoren::Ravelstow::TL::Framework::IllegalArgumentExceptionDetails;
    fillDetails(*d);
    d->exceptionClassName("IllegalArgumentException");
    d->argumentName(text(argumentName));
    return d;
}

// Passes the Any through its marshalled form, so the result shares no value objects with the
// source, much like an Any that arrived over the wire. A value that cannot be marshalled raises a
// CORBA exception here, not later in the call.
CORBA::Any encodedAny(const CORBA::Any& source) {
    cdrMemoryStream stream;
    source >>= stream;
    // The same stream is written and then read. The tracker remembers the values already written,
    // for indirections to repeated ones, and that state must not carry over into the reading.
    stream.clearValueTracker();
    CORBA::Any copy;
    copy <<= stream;
    return copy;
}

}  // namespace ovratest
