#include "diskgroup_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace dgtest {

std::vector<LogLine>& logLines() {
    static std::vector<LogLine> lines;
    return lines;
}

extern "C" void captureLog(int level, const char* message, const char* localized, const char* function,
                           const char* file, int line) {
    if (std::getenv("DG_TRACE"))
        std::fprintf(stderr, "[%d] %s | %s:%d\n", level, message ? message : "<NULL>", function ? function : "", line);
    logLines().push_back({level, message ? message : "<NULL>", localized != nullptr,
                          function ? function : "<NULL>", file ? file : "<NULL>", line});
}

std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const LogLine& l : logLines()) out.push_back(l.message);
    return out;
}

int countMessage(const std::string& text) {
    int n = 0;
    for (const LogLine& l : logLines()) n += l.message == text;
    return n;
}

const LogLine* findMessage(const std::string& text) {
    for (const LogLine& l : logLines())
        if (l.message == text) return &l;
    return nullptr;
}

bool hasMessageStarting(const std::string& prefix) {
    for (const LogLine& l : logLines())
        if (l.message.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

ovra_diskgroup_t keyRecord(const char* name, const char* id, const char* serverType, const char* master,
                           const char* mediaServer) {
    ovra_diskgroup_t r;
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
    if (audit) props.push_back({"OVRA::AuditSucess", audit});
    return makeDiskGroup(name, "answer-id", props);
}

void DiskGroupTest::SetUp() {
    StandInTest::SetUp();
    clientOrb();
    ovralib_set_tqrserver(standin().tqrHost().c_str());
    logLines().clear();
    ovralib_set_logger(captureLog, "C");
}

void DiskGroupTest::TearDown() { ovralib_set_logger(nullptr, "C"); }

std::vector<RecordedCall> DiskGroupTest::remoteCalls() {
    std::vector<RecordedCall> out;
    for (RecordedCall& c : standin().journal())
        if (c.op != "ping") out.push_back(c);
    return out;
}

void DiskGroupTest::scriptTimes(const std::string& op, int times, const std::function<StandIn::Reply()>& make) {
    std::vector<StandIn::Reply> replies;
    for (int i = 0; i < times; ++i) replies.push_back(make());
    standin().script(op, replies);
}

Props DiskGroupTest::sentGroupProps(const std::string& op, size_t arg) {
    std::vector<RecordedCall> c = calls(op);
    if (c.size() != 1) throw std::runtime_error(op + " called " + std::to_string(c.size()) + " times");
    DS::DiskGroup_var group = c[0].value<DS::DiskGroup>(arg);
    if (!group.in()) throw std::runtime_error(op + ": nil group");
    return propsOf(group->properties());
}

}  // namespace dgtest
