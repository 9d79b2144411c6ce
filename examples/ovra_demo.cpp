// Starts omniNames and the stand-in TQR server on loopback, gives the stand-in
// a small set of disk groups, volumes, mount points and storage servers, and
// runs a client against it: PROGRAM with ARGs and the server's HOST:PORT last.
// Answers the client's exit status.
//
//   ovra_demo PROGRAM [ARG...]      (e.g. ovra_demo build/examples/ovra_example)
#include "standin_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace ovratest;

namespace {

// The name doubles as the id, and the figures are fixed: 250 used of a capacity of 1000, with 500
// for each volume whatever their number.
DS::DiskGroupInfo_var demoGroup(const char* name, const char* servertype, const std::vector<const char*>& volumes) {
    DS::DiskGroup_var group = makeDiskGroup(name, name, {{"OVRA::flags", "0"}}, 1000);
    DiskGroupInfoFields f;
    f.name = name;
    f.id = name;
    f.servertype = servertype;
    f.master_server = "master.example";
    f.capacity = 1000;
    f.used = 250;
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(group, f);
    // The sequence must be sized before its elements are assigned. _retn then passes each new
    // volume's reference to the sequence, so the temporary does not release it.
    info->volumes().length(static_cast<CORBA::ULong>(volumes.size()));
    for (CORBA::ULong i = 0; i < volumes.size(); ++i)
        info->volumes()[i] = makeDiskVolume(volumes[i], volumes[i], {}, 500)._retn();
    info->hosts().length(1);
    info->hosts()[0] = makeStorageServer("stsrv1.example", servertype)._retn();
    return info;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    try {
        clientOrb();
        StandInServer standin;

        DS::DiskGroupInfo_var pool1 = demoGroup("pool1", "Corravinth", {"pool1_vol1", "pool1_vol2"});
        DS::DiskGroupInfo_var pool2 = demoGroup("pool2", "Corravinth", {"pool2_vol1"});
        standin.script("getDiskGroupInfoList", answerWith(seqOf<DS::DiskGroupInfoSeq>(pool1, pool2)));

        // The volume name appears both in the path and as a property: pool1_vol1 is mounted at
        // /mnt/pool1_vol1.
        auto mountOf = [](const char* volume) {
            std::string path = std::string("/mnt/") + volume;
            return makeMountPoint(path.c_str(), {{"OVRA::storageServer", "stsrv1.example"},
                                                 {"OVRA::state", "1"},
                                                 {"OVRA::diskVolumeName", volume},
                                                 {"OVRA::flags", "0"}});
        };
        DS::MountPoint_var mount1 = mountOf("pool1_vol1"), mount2 = mountOf("pool1_vol2"),
                           mount3 = mountOf("pool2_vol1");
        // One answer per group, in the order the example asks.
        standin.script("getMountPointList",
                       std::vector<StandIn::Reply>{answerWith(seqOf<DS::MountPointSeq>(mount1, mount2)),
                                                   answerWith(seqOf<DS::MountPointSeq>(mount3))});

        DS::StorageServer_var host = makeStorageServer("stsrv1.example", "Corravinth");
        DS::StorageServerInfo_var server = makeStorageServerInfo(host, "stsrv1.example");
        standin.script("getStorageServerInfoList", answerWith(seqOf<DS::StorageServerInfoSeq>(server)));

        std::string host_arg = standin.tqrHost();
        // Drops the demo's own name and appends the server: "ovra_demo prog -v" becomes prog, -v,
        // HOST:PORT and the null that execv requires. The vector holds bare pointers, so host_arg
        // must stay alive and unchanged until then.
        std::vector<char*> client(argv + 1, argv + argc);
        client.push_back(&host_arg[0]);
        client.push_back(nullptr);
        // Pushes out buffered output before the client starts writing to the same stdout, and
        // leaves none to be copied into the child.
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            // Takes a path and does not search PATH; it returns only on failure.
            execv(client[0], client.data());
            // Leaves without running destructors or exit handlers, since the child holds copies of
            // the parent's objects. 127 is the shell's status for a command that could not be run.
            _exit(127);
        }
        int status = 0;
        // Waiting inside the try block keeps standin in scope, and so able to answer, until the
        // client has ended.
        waitpid(pid, &status, 0);
        // A client ended by a signal has no exit status of its own, so it is reported as 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ovra_demo: %s\n", e.what());
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "ovra_demo: %s\n", describe(e).c_str());
    }
    // Reached only after one of the handlers above has printed its message.
    return 1;
}
