#include "diskgroup_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace dgtest {

namespace {
extern "C" void captureLog(int level, const char* message, const char* localized, const char* function,
                           const char* file, int line) {
    // The echo is an extra; the line is captured either way. Null texts are replaced because %s
    // must not be given a null pointer.
    if (std::getenv("DG_TRACE"))
        std::fprintf(stderr, "[%d] %s | %s:%d\n", level, message ? message : "<NULL>", function ? function : "", line);
    captureLogger(level, message, localized, function, file, line);
}
}  // namespace

// Matches the whole text and returns the first hit. The pointer leads into the captured list, so
// it must not be used after that list is cleared or grows.
const LogLine* findMessage(const std::string& text) {
    for (const LogLine& l : capturedLines())
        if (l.message == text) return &l;
    return nullptr;
}

bool hasMessageStarting(const std::string& prefix) {
    for (const LogLine& l : capturedLines())
        if (l.message.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

ovra_diskgroup_t keyRecord(const char* name, const char* id, const char* serverType, const char* master,
                           const char* mediaServer) {
    ovra_diskgroup_t r;
    // Zeroing first and copying at most size - 1 bytes keeps each field terminated, even when a
    // text is too long and gets cut.
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strncpy(r.id, id, sizeof r.id - 1);
    std::strncpy(r.server_type, serverType, sizeof r.server_type - 1);
    std::strncpy(r.master_server, master, sizeof r.master_server - 1);
    std::strncpy(r.access_media_server, mediaServer, sizeof r.access_media_server - 1);
    return r;
}

ovra_storageserver_t stserverRecord(const char* name, const char* serverType) {
    ovra_storageserver_t r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strncpy(r.server_type, serverType, sizeof r.server_type - 1);
    return r;
}

// The pointer is borrowed: no reference is added, so it must not be released or kept past the
// record's own.
DS::DiskGroupInfo* heldInfo(const ovra_diskgroupinfo_t& record) {
    return static_cast<DS::DiskGroupInfo*>(record.object_ref);
}

CORBA::ULong refs(const ovra_diskgroupinfo_t& record) {
    return record.object_ref ? heldInfo(record)->_refcount_value() : 0;
}

DS::DiskGroupInfo_var groupInfo(const char* name, const Props& props) {
    DS::DiskGroup_var group = makeDiskGroup(name, (std::string(name) + "-id").c_str(), props);
    DiskGroupInfoFields f;
    f.name = name;
    f.servertype = "Pellumont";
    f.master_server = "master1";
    return makeDiskGroupInfo(group.in(), f);
}

DS::DiskGroupInfo_var groupInfoWithVolumes(const char* name, int volumes, const std::vector<std::string>& hosts) {
    DS::DiskGroupInfo_var info = groupInfo(name);
    info->volumes().length(volumes);
    for (int i = 0; i < volumes; ++i) {
        std::string vname = std::string(name) + "-vol" + std::to_string(i);
        info->volumes()[i] = makeDiskVolume(vname.c_str(), vname.c_str())._retn();
    }
    info->hosts().length(static_cast<CORBA::ULong>(hosts.size()));
    for (size_t i = 0; i < hosts.size(); ++i)
        info->hosts()[i] = makeStorageServer(hosts[i].c_str(), "Pellumont")._retn();
    return info;
}

DS::DiskGroup_var groupAnswer(const char* name, const char* audit) {
    Props props;
    // Without an audit value the property is left out altogether, which is a different answer from
    // an empty one.
    if (audit) props.push_back({"OVRA::AuditSucess", audit});
    return makeDiskGroup(name, "answer-id", props);
}

ovralib_logger_t DiskGroupTest::capturingLogger() const { return captureLog; }

void DiskGroupTest::scriptTimes(const std::string& op, int times, const std::function<StandIn::Reply()>& make) {
    std::vector<StandIn::Reply> replies;
    // make runs once per reply, so no two replies share a value.
    for (int i = 0; i < times; ++i) replies.push_back(make());
    standin().script(op, replies);
}

Props DiskGroupTest::sentGroupProps(const std::string& op, size_t arg) {
    std::vector<RecordedCall> c = calls(op);
    // More than one call would make it unclear whose properties are meant, so callers clear the
    // journal before each call they inspect.
    if (c.size() != 1) throw std::runtime_error(op + " called " + std::to_string(c.size()) + " times");
    DS::DiskGroup_var group = c[0].value<DS::DiskGroup>(arg);
    if (!group.in()) throw std::runtime_error(op + ": nil group");
    return propsOf(group->properties());
}

}  // namespace dgtest
