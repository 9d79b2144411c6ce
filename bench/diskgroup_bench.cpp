// ovra_get_diskgroup_list and ovra_get_diskgroupinfo_list against the
// stand-in server on loopback, each iteration beside the same remote
// operation called straight on the stub, preceded by a bare ping as the
// library's own liveness probe is. Which side goes first alternates from one
// iteration to the next. The stand-in answers every call with the one reply
// scripted at set-up (its last scripted reply stays), so nothing is scripted
// between iterations and no timed call meets the caches that a scripting of
// thousands of groups leaves behind. Counters:
//   stub_us           mean time of the bare remote call
//   ping_us           mean time of the bare ping
//   ratio             library time / bare call time
//   ratio_ping_bare   library time / (bare ping + bare call) time
//   cpu_ratio         the same for the calling thread's CPU time: the
//                     client's own work without the waits for the server
//   pings_per_call    liveness probes the server saw per library call
//   lib_peak_kb       peak memory growth around one library call
//   stub_peak_kb      the same around one bare ping + bare call
// The growths are the high-water mark (VmHWM, reset just before the call
// with /proc/self/clear_refs) less the resident size at the reset, after
// the heap has given its free pages back; the median of three calls each.
#include "ovralib.h"
#include "standin_server.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ovratest;
using Clock = std::chrono::steady_clock;

StandInServer& server() {
    static std::unique_ptr<StandInServer> s = [] {
        clientOrb();
        auto p = std::make_unique<StandInServer>();
        ovralib_set_tqrserver(p->tqrHost().c_str());
        return p;
    }();
    return *s;
}

DS::DiskGroupInfo_var groupInfo(int i) {
    std::string name = "diskgroup-" + std::to_string(i);
    DS::DiskGroup_var group = makeDiskGroup(name.c_str(), (name + "-id").c_str(),
                                            {{"OVRA::servertype", "Pellumont"},
                                             {"OVRA::master", "master1"},
                                             {"OVRA::totalCapacity", "1099511627776"},
                                             {"OVRA::flags", "1048576"}});
    DiskGroupInfoFields f;
    f.name = name;
    f.servertype = "Pellumont";
    f.master_server = "master1";
    return makeDiskGroupInfo(group.in(), f);
}

// The answers of both operations for n groups.
struct Answers {
    DS::DiskGroupSeq groups;
    DS::DiskGroupInfoSeq infos;
    explicit Answers(int n) {
        groups.length(n);
        infos.length(n);
        for (int i = 0; i < n; ++i) {
            DS::DiskGroupInfo_var info = groupInfo(i);
            DS::DiskGroup* group = info->group();
            group->_add_ref();
            groups[i] = group;
            infos[i] = info._retn();
        }
    }
    // The answer of `op` to every call from now on.
    void script(const char* op) const {
        server().script(op, {std::string(op) == "getDiskGroupList" ? answerWith(groups) : answerWith(infos)});
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time of the calling thread, in seconds: the client's own work in a
// call (the reply is read and unmarshalled on this thread), without the
// time spent waiting for the server.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// VmHWM of this process in kB (0 where /proc does not tell).
long highWaterKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The growth of the high-water mark around `call`, in kB: free heap pages go
// back first, then the mark is reset to the resident size of this moment.
template <class Call>
long peakGrowthKb(Call&& call) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = highWaterKb();
    call();
    return highWaterKb() - before;
}

long median3(long a, long b, long c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Runs the library call and the bare ping + bare call once per iteration,
// alternating which goes first; the library's time is the benchmark's time.
template <class Library, class Bare>
void compare(benchmark::State& state, const char* op, Library&& library, Bare&& bare) {
    const int n = static_cast<int>(state.range(0));
    const Answers answers(n);
    server().reset();
    answers.script(op);
    DS::DiskServiceMgr_var stub = server().manager();
    DS::StorageServerSeq noServers;
    std::vector<ovra_diskgroupinfo_t> records(n);
    library(records);  // connect and warm up both paths once
    bare(stub, noServers);
    server().clearJournal();

    double libraryTime = 0, bareTime = 0, pingTime = 0, libraryCpu = 0, bareCpu = 0;
    bool libraryFirst = true;
    auto runLibrary = [&] {
        const double c0 = threadCpuSeconds();
        auto t0 = Clock::now();
        int rc = library(records);
        libraryTime += seconds(Clock::now() - t0);
        libraryCpu += threadCpuSeconds() - c0;
        return rc;
    };
    auto runBare = [&] {
        const double c0 = threadCpuSeconds();
        auto t0 = Clock::now();
        stub->ping();
        auto t1 = Clock::now();
        bare(stub, noServers);
        auto t2 = Clock::now();
        bareCpu += threadCpuSeconds() - c0;
        pingTime += seconds(t1 - t0);
        bareTime += seconds(t2 - t1);
    };
    for (auto _ : state) {
        const double before = libraryTime;
        int rc = 0;
        if (libraryFirst) {
            rc = runLibrary();
            runBare();
        } else {
            runBare();
            rc = runLibrary();
        }
        libraryFirst = !libraryFirst;
        if (rc != 0) {
            state.SkipWithError("library call failed");
            break;
        }
        state.SetIterationTime(libraryTime - before);
    }
    size_t pings = 0, calls = 0;
    for (const RecordedCall& c : server().journal()) {
        pings += c.op == "ping";
        calls += c.op == op;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double barePings = iterations;  // one per iteration, beside the library's own
    state.counters["stub_us"] = iterations ? bareTime / iterations * 1e6 : 0;
    state.counters["ping_us"] = iterations ? pingTime / iterations * 1e6 : 0;
    state.counters["ratio"] = bareTime > 0 ? libraryTime / bareTime : 0;
    state.counters["ratio_ping_bare"] = bareTime + pingTime > 0 ? libraryTime / (bareTime + pingTime) : 0;
    state.counters["cpu_ratio"] = bareCpu > 0 ? libraryCpu / bareCpu : 0;
    state.counters["pings_per_call"] = iterations ? (pings - barePings) / iterations : 0;
    state.counters["remote_calls_per_iteration"] = iterations ? calls / iterations : 0;  // 2: library + stub

    // Memory, outside the timing: three calls of each side, alternating.
    long lib[3], bareSide[3];
    for (int i = 0; i < 3; ++i) {
        lib[i] = peakGrowthKb([&] { library(records); });
        bareSide[i] = peakGrowthKb([&] {
            stub->ping();
            bare(stub, noServers);
        });
    }
    state.counters["lib_peak_kb"] = median3(lib[0], lib[1], lib[2]);
    state.counters["stub_peak_kb"] = median3(bareSide[0], bareSide[1], bareSide[2]);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_GetDiskGroupList(benchmark::State& state) {
    compare(
        state, "getDiskGroupList",
        [](std::vector<ovra_diskgroupinfo_t>& records) {
            int avail = 0;
            static const ovra_storageserver_t none[1] = {};
            return ovra_get_diskgroup_list(none, 0, 0, 0, 0, records.data(), static_cast<int>(records.size()), &avail);
        },
        [](DS::DiskServiceMgr_var& stub, const DS::StorageServerSeq& servers) {
            DS::DiskGroupSeq_var seq = stub->getDiskGroupList(servers, false, false, 0);
            benchmark::DoNotOptimize(seq->length());
        });
}

void BM_GetDiskGroupInfoList(benchmark::State& state) {
    compare(
        state, "getDiskGroupInfoList",
        [](std::vector<ovra_diskgroupinfo_t>& records) {
            int avail = 0;
            static const ovra_storageserver_t none[1] = {};
            int rc =
                ovra_get_diskgroupinfo_list(none, 0, 0, 0, 0, records.data(), static_cast<int>(records.size()), &avail);
            // the caller's part of the bargain: give the held objects back
            ovra_removeref_diskgroupinfo_list(records.data(), avail);
            return rc;
        },
        [](DS::DiskServiceMgr_var& stub, const DS::StorageServerSeq& servers) {
            DS::DiskGroupInfoSeq_var seq = stub->getDiskGroupInfoList(servers, false, false, 0);
            benchmark::DoNotOptimize(seq->length());
        });
}

BENCHMARK(BM_GetDiskGroupList)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetDiskGroupInfoList)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// No fast bins in this process: glibc keeps the small blocks freed there and
// merges them at some later allocation, often in the other side's timed call.
// At 10,000 groups the bare side of the info list paid some six million
// instructions a call for the blocks the library's release of its held
// objects had left (its ratio read 0.975 interleaved, 1.032 with each side
// run alone). Without fast bins each side pays for its own frees.
int main(int argc, char** argv) {
    mallopt(M_MXFAST, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
