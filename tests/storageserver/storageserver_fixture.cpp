#include "storageserver_fixture.h"

#include <cstring>
#include <sstream>

namespace sstest {

namespace {
template <size_t N>
void put(char (&field)[N], const char* text) {
    // Copies at most N - 1 characters, so the last byte stays free for the terminator; a longer
    // text is cut, not refused.
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}
}  // namespace

std::string logDump() {
    std::ostringstream out;
    for (const LogLine& l : capturedLines()) out << l.level << " " << l.function << ": " << l.message << "\n";
    return out.str();
}

ovra_storageserver_t stserverRecord(const char* name, const char* serverType, const char* mediaServer) {
    ovra_storageserver_t r;
    std::memset(&r, 0, sizeof r);
    put(r.name, name);
    put(r.server_type, serverType);
    put(r.access_media_server, mediaServer);
    return r;
}

std::unique_ptr<ovra_storageserverinfo_t> infoRecord() {
    auto r = std::make_unique<ovra_storageserverinfo_t>();
    std::memset(r.get(), 0, sizeof(*r));
    return r;
}

std::unique_ptr<ovra_enclosureinfo_t> enclosureRecord() {
    auto r = std::make_unique<ovra_enclosureinfo_t>();
    std::memset(r.get(), 0, sizeof(*r));
    return r;
}

DS::StorageServerInfo_var serverInfo(const char* name, const Props& props, const char* servertype) {
    DS::StorageServer_var host = makeStorageServer(name, servertype, props, (std::string(name) + "-id").c_str());
    return makeStorageServerInfo(host.in(), name);
}

DS::StorageServer_var serverAnswer(const char* audit) {
    Props props;
    // A null audit leaves the property out altogether, which the tests tell apart from a value of
    // "0".
    if (audit) props.push_back({"OVRA::AuditSucess", audit});
    return makeStorageServer("answer", "Pellumont", props);
}

DS::EnclosureInfo_var enclosureInfo(const char* name, const Props& enclosureProps, int disks,
                                    const std::vector<std::string>& hosts) {
    DS::Enclosure_var enclosure = makeEnclosure(name, (std::string(name) + "-id").c_str(), enclosureProps);
    EnclosureInfoFields f;
    f.name = name;
    f.id = std::string(name) + "-id";
    f.servertype = "Pellumont";
    DS::EnclosureInfo_var info = makeEnclosureInfo(enclosure.in(), f);
    // The length must be set before elements are assigned, as indexing a CORBA sequence does not
    // grow it.
    info->disks().length(disks);
    for (int i = 0; i < disks; ++i) {
        std::string dname = std::string(name) + "-disk" + std::to_string(i);
        // _retn() hands the reference over to the sequence element. The last argument is true for
        // odd indexes, so three disks give false, true, false.
        info->disks()[i] = makeDisk(dname.c_str(), dname.c_str(), i % 2 == 1)._retn();
    }
    info->hosts().length(static_cast<CORBA::ULong>(hosts.size()));
    for (size_t i = 0; i < hosts.size(); ++i)
        info->hosts()[i] = makeStorageServer(hosts[i].c_str(), "Pellumont")._retn();
    return info;
}

DS::StorageServer_var StorageServerTest::sentServer(const std::string& op, size_t arg) {
    std::vector<RecordedCall> c = calls(op);
    // Zero calls or several throw, which fails the test at once instead of letting it inspect the
    // wrong call.
    if (c.size() != 1) throw std::runtime_error(op + " called " + std::to_string(c.size()) + " times");
    DS::StorageServer_var server = c[0].value<DS::StorageServer>(arg);
    if (!server.in()) throw std::runtime_error(op + ": nil storage server");
    return server;
}

Props StorageServerTest::sentServerProps(const std::string& op, size_t arg) {
    return propsOf(sentServer(op, arg)->properties());
}

void StorageServerTest::forEachReply(const std::string& op, const std::vector<ReplyCase>& cases,
                                     const std::function<void(const ReplyCase&)>& body) {
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Resets before scripting so that each case starts from its own reply. The loop does not
        // itself clear the captured log lines.
        standin().reset();
        standin().script(op, c.reply);
        body(c);
    }
}

}  // namespace sstest
