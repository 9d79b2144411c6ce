// Starts omniNames and the stand-in TQR server on loopback, gives the stand-in
// a small set of disk groups, volumes, mount points and storage servers, and
// runs a client against it: PROGRAM with ARGs and the server's HOST:PORT last.
// Answers the client's exit status; as a shell does, 127 when PROGRAM is not
// there, 126 when it cannot be executed, 128 + N when signal N ended it. Each
// of those, and servers that do not start (status 1), is said on stderr.
//
//   ovra_demo PROGRAM [ARG...]      (e.g. ovra_demo build/examples/ovra_example)
#include "standin_server.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

using namespace ovratest;

namespace {

struct DemoVolume {
    const char* name;
    CORBA::LongLong size;
    CORBA::LongLong free;
};

// A group of the given volumes: its capacity their sizes, its used space
// what they do not have free.
DS::DiskGroupInfo_var demoGroup(const char* name, const char* servertype, const std::vector<DemoVolume>& volumes) {
    CORBA::LongLong capacity = 0, free = 0;
    for (const DemoVolume& v : volumes) {
        capacity += v.size;
        free += v.free;
    }
    DS::DiskGroup_var group = makeDiskGroup(name, name, {{"OVRA::flags", "0"}}, capacity);
    DiskGroupInfoFields f;
    f.name = name;
    f.id = name;
    f.servertype = servertype;
    f.master_server = "master.example";
    f.capacity = capacity;
    f.used = capacity - free;
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(group, f);
    info->volumes().length(static_cast<CORBA::ULong>(volumes.size()));
    for (CORBA::ULong i = 0; i < volumes.size(); ++i) {
        const std::string free_space = std::to_string(volumes[i].free);
        info->volumes()[i] =
            makeDiskVolume(volumes[i].name, volumes[i].name, {{"OVRA::freeSpace", free_space.c_str()}}, volumes[i].size)
                ._retn();
    }
    info->hosts().length(1);
    info->hosts()[0] = makeStorageServer("stsrv1.example", servertype)._retn();
    return info;
}

// Runs the client to its end; its exit status, or a shell's for what
// stopped it.
int runClient(const std::vector<std::string>& client) {
    std::fflush(stdout);
    pid_t pid;
    try {
        pid = startChild(client);
    } catch (const ProgramNotRun& e) {
        std::fprintf(stderr, "ovra_demo: %s\n", e.what());
        return e.error() == ENOENT ? 127 : 126;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::fprintf(stderr, "ovra_demo: %s ended by signal %d (%s)\n", client[0].c_str(), signal, strsignal(signal));
        return 128 + signal;
    }
    return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM [ARG...]\n"
                     "runs PROGRAM ARG... HOST:PORT against a stand-in TQR server on loopback\n",
                     argv[0]);
        return 2;
    }
    const char* doing = "cannot start the stand-in TQR server";
    try {
        clientOrb();
        StandInServer standin;
        doing = "cannot give the stand-in TQR server its answers";

        DS::DiskGroupInfo_var pool1 =
            demoGroup("pool1", "Corravinth", {{"pool1_vol1", 500, 125}, {"pool1_vol2", 500, 375}});
        DS::DiskGroupInfo_var pool2 = demoGroup("pool2", "Corravinth", {{"pool2_vol1", 800, 550}});
        standin.script("getDiskGroupInfoList", answerWith(seqOf<DS::DiskGroupInfoSeq>(pool1, pool2)));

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

        std::vector<std::string> client(argv + 1, argv + argc);
        client.push_back(standin.tqrHost());
        doing = "cannot run the client";
        return runClient(client);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ovra_demo: %s: %s\n", doing, e.what());
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "ovra_demo: %s: %s\n", doing, describe(e).c_str());
    }
    return 1;
}
