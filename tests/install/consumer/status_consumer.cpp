// Asks a TQR server for its disk groups through the C interface, then looks
// its DiskServiceMgr up through the C++ interface in the same process, and
// prints what each answered: against a host where nothing listens, the C
// status 2050201 and the ORB's TRANSIENT.
//
//   ovra_status_consumer HOST[:PORT]
#include <DiskService.hh>
#include <ovralib.h>

#include <omniORB4/CORBA.h>

#include <cstdio>
#include <string>

namespace DS = Talvoren::Ravelstow::DL::DiskService;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HOST[:PORT]\n", argv[0]);
        return 2;
    }
    static ovra_diskgroupinfo_t groups[16];
    static ovra_storageserver_t anyServer;  // no storage server named: all groups
    int count = 0;
    ovralib_set_tqrserver(argv[1]);
    const int rc = ovra_get_diskgroupinfo_list(&anyServer, 0, 0, 0, 0, groups, 16, &count);
    std::printf("ovra_get_diskgroupinfo_list: status %d\n", rc);
    if (rc == 0) ovra_removeref_diskgroupinfo_list(groups, count < 16 ? count : 16);

    // The library made the process's ORB; this answers the same one.
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
    try {
        const std::string uri = std::string("corbaname::") + argv[1] + "#RVOVRAFSM/DiskService.DiskServiceMgr";
        CORBA::Object_var obj = orb->string_to_object(uri.c_str());
        DS::DiskServiceMgr_var manager = DS::DiskServiceMgr::_narrow(obj);
        if (CORBA::is_nil(manager)) {
            std::printf("DiskServiceMgr: not a DiskServiceMgr\n");
        } else {
            manager->ping();
            std::printf("DiskServiceMgr: answered ping\n");
        }
    } catch (const CORBA::Exception& e) {
        std::printf("DiskServiceMgr: %s\n", e._name());
    }
    return rc == 0 ? 0 : 1;
}
