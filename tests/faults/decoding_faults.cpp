// Reproduces two faults of omniORB 4.2.5's own reply decoding that no code
// of the library can guard against, through the spoiling proxy of the test
// support: the library calls ovra_get_diskgroupinfo on the stand-in TQR
// server, and the proxy spoils that reply.
//
//   empty-repository-id  the value's header announces one repository id and
//                        the id has length 0: the ORB's value decoder reads
//                        far past its buffer (SIGSEGV)
//   oversized-fragment   the reply, marked as a fragment, claims 8 bytes more
//                        than it carries: the call stalls in the ORB's reader
//                        for as long as the connection stays open (here it
//                        waits without using the CPU; other malformed
//                        fragments have been seen to spin at full CPU), and
//                        only a call time-out of the host ends it
//
// Built, never run by ctest (it crashes or stalls its child on purpose):
//
//   build/tests/faults/ovra_decoding_faults [empty-repository-id|oversized-fragment]
//
// Without an argument it runs both. Each runs in a child process of its
// own; the program says how the child ended (the signal) or, when it is
// still in the call after 10 s, how much CPU it used meanwhile, and then
// kills it. Exit status 0 when every fault showed (the crash, the stall).
#include "giop_wire.h"
#include "loopback_servers.h"
#include "ovralib.h"
#include "standin_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ovratest;

int callGroupInfo() {
    ovra_diskgroup_t key{};
    std::strcpy(key.name, "dg1");
    ovra_diskgroupinfo_t info{};
    const int status = ovra_get_diskgroupinfo(&key, 0, &info);
    ovra_removeref_diskgroupinfo(&info);
    return status;
}

// The child: servers, proxy, one clean call, then the spoiled one. Tells
// the parent through `ready` just before the spoiled call.
[[noreturn]] void runChild(Spoil how, int ready) {
    StandInServer server;
    const std::string real = server.managerIor();
    const IiopAddress address = iorAddress(real);
    SpoilingProxy proxy(address.host, address.port);
    server.bindManager(iorAt(real, "127.0.0.1", proxy.port()));
    ovralib_set_tqrserver(server.tqrHost().c_str());
    DS::DiskGroup_var group = makeDiskGroup("dg1", "g1");
    server.script("getDiskGroupInfo", answerWith(makeDiskGroupInfo(group)));
    if (int status = callGroupInfo()) {
        std::printf("  the clean call failed: %d\n", status);
        std::_Exit(3);
    }
    proxy.spoilNext("getDiskGroupInfo", how);
    if (write(ready, "c", 1) != 1) std::_Exit(3);
    const int status = callGroupInfo();
    std::printf("  the spoiled call returned %d\n", status);
    std::fflush(stdout);
    std::_Exit(0);
}

// User and system CPU time of a process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // after the name: state is field 0, utime 11, stime 12
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

// Waits for the spoiled call, then for the child to crash or to stall.
bool watch(pid_t child, int readyFd, bool expectCrash) {
    pollfd ready{readyFd, POLLIN, 0};
    char c;
    const bool calling = poll(&ready, 1, 30000) == 1 && read(readyFd, &c, 1) == 1;
    if (!calling) {
        std::printf("  the child never reached the spoiled call\n");
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return false;
    }
    const long before = cpuTicks(child);
    int status = 0;
    for (int tenth = 0; tenth < 100; ++tenth) {
        if (waitpid(child, &status, WNOHANG) == child) {
            if (WIFSIGNALED(status)) {
                std::printf("  the calling process died of signal %d (%s)\n", WTERMSIG(status),
                            strsignal(WTERMSIG(status)));
                return expectCrash;
            }
            std::printf("  the calling process exited with %d\n", WEXITSTATUS(status));
            return false;
        }
        usleep(100000);
    }
    const double cpu = static_cast<double>(cpuTicks(child) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("  the call has not returned after 10 s; the process used %.1f s of CPU meanwhile\n", cpu);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return !expectCrash;
}

// Runs one fault; true when it showed as expected.
bool reproduce(Spoil how, bool expectCrash) {
    std::printf("%s:\n", spoilName(how));
    std::fflush(stdout);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        runChild(how, pipeFds[1]);
    }
    close(pipeFds[1]);
    const bool showed = watch(child, pipeFds[0], expectCrash);
    close(pipeFds[0]);
    removeServerFiles(child);  // its servers died with it, their files are left
    return showed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "";
    bool all = true;
    bool ran = false;
    if (which.empty() || which == "empty-repository-id") {
        all &= reproduce(Spoil::EmptyRepositoryId, true);
        ran = true;
    }
    if (which.empty() || which == "oversized-fragment") {
        all &= reproduce(Spoil::OversizedFragment, false);
        ran = true;
    }
    if (!ran) {
        std::fprintf(stderr, "usage: %s [empty-repository-id|oversized-fragment]\n", argv[0]);
        return 2;
    }
    std::printf(all ? "every fault showed\n" : "not every fault showed\n");
    return all ? 0 : 1;
}
