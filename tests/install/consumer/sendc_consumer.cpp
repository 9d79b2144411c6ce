// Sends one asynchronous getDiskGroupInfoList to the DiskServiceMgr of a
// TQR server, prints the disk groups that arrive at its reply handler, then
// lists them once more through the C interface in the same process and
// fails when the two lists differ.
//
//   ovra_sendc_consumer HOST[:PORT]
#include <AMI_DiskServiceMgrExceptionHolder.h>
#include <DiskServiceRegistrar.h>
#include <FrameworkRegistrar.h>
#include <ovralib.h>

#include <omniORB4/CORBA.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;

namespace {

// Receives the one reply, or its exception, on an ORB thread.
class GroupListHandler : public ovra::AMI_DiskServiceMgrHandlerBase {
public:
    void getDiskGroupInfoList(const DS::DiskGroupInfoSeq& groups) override {
        std::vector<std::string> names;
        for (CORBA::ULong i = 0; i < groups.length(); ++i) names.push_back(groups[i] ? groups[i]->name() : "<nil>");
        finish(names, "");
    }
    void getDiskGroupInfoList_excep(DS::AMI_DiskServiceMgrExceptionHolder* holder) override {
        try {
            holder->raise_getDiskGroupInfoList();
            finish({}, "an exception reply that raised nothing");
        } catch (const CORBA::Exception& e) {
            finish({}, e._name());
        }
    }

    // False when nothing arrived within ten seconds.
    bool wait(std::vector<std::string>& names, std::string& error) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cond_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return false;
        names = names_;
        error = error_;
        return true;
    }

private:
    void finish(const std::vector<std::string>& names, const std::string& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_ = names;
        error_ = error;
        done_ = true;
        cond_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cond_;
    bool done_ = false;
    std::vector<std::string> names_;
    std::string error_;
};

// The same list through the C interface; -1 on failure.
int listThroughC(const char* host, std::vector<std::string>& names) {
    static ovra_diskgroupinfo_t groups[16];
    static ovra_storageserver_t anyServer;  // no storage server named: all groups
    int count = 0;
    ovralib_set_tqrserver(host);
    int rc = ovra_get_diskgroupinfo_list(&anyServer, 0, 0, 0, 0, groups, 16, &count);
    if (rc != 0) {
        std::fprintf(stderr, "ovra_get_diskgroupinfo_list failed: %d\n", rc);
        return -1;
    }
    for (int i = 0; i < count && i < 16; ++i) names.push_back(groups[i].diskgroup.name);
    ovra_removeref_diskgroupinfo_list(groups, count < 16 ? count : 16);
    return 0;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& name : names) s += (s.empty() ? "" : " ") + name;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOST[:PORT]\n", argv[0]);
        return 2;
    }
    const std::string host = argv[argc - 1];
    try {
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        // The values of the reply are made by these factories.
        FW::FrameworkRegistrar().init(orb);
        DS::DiskServiceRegistrar().init(orb);

        // Replies reach the handler through an active POA.
        CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(obj);
        PortableServer::POAManager_var poaManager = poa->the_POAManager();
        poaManager->activate();
        PortableServer::Servant_var<GroupListHandler> handler = new GroupListHandler;
        PortableServer::ObjectId_var id = poa->activate_object(handler);
        obj = poa->id_to_reference(id);
        DS::AMI_DiskServiceMgrHandler_var replyTo = DS::AMI_DiskServiceMgrHandler::_narrow(obj);

        const std::string uri = "corbaname::" + host + "#RVOVRAFSM/DiskService.DiskServiceMgr";
        obj = orb->string_to_object(uri.c_str());
        DS::DiskServiceMgr_var manager = DS::DiskServiceMgr::_narrow(obj);
        manager->sendc_getDiskGroupInfoList(replyTo, DS::StorageServerSeq(), false, false, 1);

        std::vector<std::string> names;
        std::string error;
        if (!handler->wait(names, error)) {
            std::fprintf(stderr, "no reply to sendc_getDiskGroupInfoList\n");
            return 1;
        }
        poa->deactivate_object(id);
        if (!error.empty()) {
            std::fprintf(stderr, "sendc_getDiskGroupInfoList: %s\n", error.c_str());
            return 1;
        }
        std::printf("sendc_getDiskGroupInfoList: %zu disk group(s): %s\n", names.size(), joined(names).c_str());

        std::vector<std::string> viaC;
        if (listThroughC(host.c_str(), viaC) != 0) return 1;
        std::printf("ovra_get_diskgroupinfo_list: %zu disk group(s): %s\n", viaC.size(), joined(viaC).c_str());
        return viaC == names ? 0 : 1;
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "ovra_sendc_consumer: %s\n", e._name());
    }
    return 1;
}
