// Several threads make the first calls of the C functions and of
// DiskServiceHelper at once. ctest runs each case in a process of its own,
// so every case meets the lazily made state (the private ORB, the names
// read from the configuration, the value factories, the connection, the
// helper's logger) before anything made it. Under ThreadSanitizer a race
// fails the case; every build checks that the state was made once.
#include "DiskServiceHelper.h"
#include "DiskServiceRegistrar.h"
#include "FrameworkRegistrar.h"
#include "lumr.h"
#include "ovralib.h"
#include "rvbase.h"
#include "standin_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ovratest;
using DS::DiskServiceHelper;

constexpr int kThreads = 8;
// A correctness bound: a call that deadlocks on the library's lock fails
// here instead of hanging until ctest gives up.
constexpr auto kAllDoneWithin = std::chrono::seconds(60);

// Runs body(0) .. body(kThreads - 1) on threads of their own, released
// together once all of them are waiting. Threads still running after
// kAllDoneWithin cannot be joined: the process then ends, failing the case.
void runTogether(const std::function<void(int)>& body) {
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0, done = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++waiting;
            }
            changed.notify_all();
            go.wait();
            body(i);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            changed.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waiting == kThreads; });
    }
    start.set_value();
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, kAllDoneWithin, [&] { return done == kThreads; })) {
        std::fprintf(stderr, "threads still running after %lld s: a deadlock\n",
                     static_cast<long long>(kAllDoneWithin.count()));
        std::fflush(stderr);
        _exit(1);
    }
    lock.unlock();
    for (std::thread& t : threads) t.join();
}

// The log lines of all threads. Every line also asks the library for the
// TQR server name: a host's logger may call back into the library from a
// line written while the library holds its lock.
struct SharedLog {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::atomic<int> nameReads{0};

    int count(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};
SharedLog g_log;

extern "C" void sharedLogger(int, const char* message, const char*, const char*, const char*, int) {
    // outside our own lock: a logger must not hold it while the library waits for its lock
    if (ovralib_get_tqrserver()) ++g_log.nameReads;
    std::lock_guard<std::mutex> lock(g_log.mutex);
    g_log.lines.push_back(message ? message : "<NULL>");
}

// The configuration file the library reads; removed when the process ends.
class ConfFile {
public:
    explicit ConfFile(const std::string& text) : path_("/tmp/ovra_first_calls_" + std::to_string(getpid()) + ".conf") {
        std::ofstream(path_) << text;
        rvconf_set_file(path_.c_str());
    }
    ~ConfFile() { std::remove(path_.c_str()); }

private:
    std::string path_;
};

// Copies what the name functions answer: the buffer stays valid while the
// name does not change.
std::string text(const char* name) { return name ? name : "<NULL>"; }

// The names come from the configuration, the private ORB is made, the
// logger and the narrowing function are installed: once, whoever is first.
TEST(FirstCalls, ContextFunctionsAtOnce) {
    ConfFile conf("TQR_SERVER = tqr-a\nSERVER = master-1\nSERVER = media-2\n");
    std::vector<std::string> tqr(kThreads), master(kThreads);
    std::vector<void*> orbs(kThreads);
    std::vector<ovralib_logger_t> loggers(kThreads);
    runTogether([&](int i) {
        ovralib_set_logger(sharedLogger, i % 2 ? "C" : nullptr);
        // half of them read the master server first: either read loads both names
        if (i % 2) tqr[i] = text(ovralib_get_tqrserver());
        master[i] = text(ovralib_get_masterserver());
        if (i % 2 == 0) tqr[i] = text(ovralib_get_tqrserver());
        loggers[i] = ovralib_get_logger();
        ovralib_set_OVRA_context(nullptr);
        orbs[i] = ovralib_set_orb(nullptr);
    });
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE("thread " + std::to_string(i));
        EXPECT_EQ("tqr-a", tqr[i]);
        EXPECT_EQ("master-1", master[i]);
        EXPECT_EQ(&sharedLogger, loggers[i]);
        ASSERT_NE(nullptr, orbs[i]);
        EXPECT_EQ(orbs[0], orbs[i]);  // one private ORB for the process
    }
    EXPECT_EQ(1, g_log.count("Using ovralib private orb"));
    EXPECT_EQ(1, g_log.count("TQR server set to tqr-a"));
    EXPECT_STREQ("C", ovralib_get_logger_locale());
}

// The stand-in TQR server with the answers of the cases below: the disk
// group list of two groups, the info list refused with a ServiceException.
class RemoteFirstCalls : public ::testing::Test {
protected:
    static constexpr CORBA::Long kRefused = 2050010;

    void SetUp() override {
        server_ = std::make_unique<StandInServer>();
        conf_ = std::make_unique<ConfFile>("TQR_SERVER = " + server_->tqrHost() + "\nSERVER = master-1\n");
        DS::DiskGroup_var first = makeDiskGroup("dg1", "g1");
        DS::DiskGroup_var second = makeDiskGroup("dg2", "g2");
        server_->script("getDiskGroupList", answerWith(seqOf<DS::DiskGroupSeq>(first, second)));
        server_->script("getDiskGroupInfoList", serviceException(kRefused, "refused", 1));
        ovralib_set_logger(sharedLogger, "C");
    }
    void TearDown() override { ovralib_set_logger(nullptr, "C"); }

    // One of the calls the threads make, by turns; false on a wrong answer.
    static bool remoteCall(int turn) {
        const ovra_storageserver_t noServers[1] = {};
        ovra_diskgroupinfo_t groups[4] = {};
        int avail = -1;
        if (turn % 2 == 0) return ovra_get_diskgroup_list(noServers, 0, 0, 0, 0, groups, 4, &avail) == 0 && avail == 2;
        return ovra_get_diskgroupinfo_list(noServers, 0, 0, 0, 0, groups, 4, &avail) == kRefused;
    }

    std::unique_ptr<StandInServer> server_;
    std::unique_ptr<ConfFile> conf_;
};

// The first locate, the factory registration and the exit routine happen
// once; the refused calls translate their message with the logger locale
// that other threads keep setting.
TEST_F(RemoteFirstCalls, RemoteAndContextCallsAtOnce) {
    std::atomic<int> wrong{0};
    runTogether([&](int i) {
        for (int turn = 0; turn < 4; ++turn) {
            if (!remoteCall(i + turn)) ++wrong;
            if (i % 4 == 3) {
                ovralib_set_logger(sharedLogger, turn % 2 ? "C" : "de_DE");
                if (text(ovralib_get_masterserver()) != "master-1") ++wrong;
            }
        }
    });
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(1, g_log.count("Connecting to DiskServiceMgr on "));
    EXPECT_EQ(1, g_log.count("Registerd Framework OBV factories with orb "));
    EXPECT_EQ(1, g_log.count("Registerd DiskServiceMgr OBV factories with orb "));
    EXPECT_GT(g_log.nameReads.load(), 0);
    EXPECT_EQ(size_t(kThreads * 2), server_->calls("getDiskGroupList").size());
}

// The localized texts of the exception lines, counted without calling the
// library back: its lock is then not taken between an exception's
// translation and the thread's next call.
std::atomic<int> g_translated{0}, g_mistranslated{0};
extern "C" void translationCounter(int, const char*, const char* localized, const char*, const char*, int) {
    if (!localized) return;
    ++(std::strcmp(localized, "The requested disk service object was not found") == 0 ? g_translated : g_mistranslated);
}

// Refused calls translate their texts while other threads keep replacing
// the logger locale: every translation reads a locale name that stays whole.
TEST_F(RemoteFirstCalls, ExceptionTextsWhileTheLocaleChanges) {
    DS::DiskServiceExceptionDetails_var details = makeDiskServiceDetails(kRefused, "refused", 1);
    FW::Message_var message = new OBV_Talvoren::Ravelstow::TL::Framework::Message;
    message->originatorId(DS::OVRA_ORIGINATOR_ID);
    message->textId(8);
    message->timeStamp(1);
    details->message(message.in());
    server_->script("getDiskGroupInfoList", serviceExceptionWith(details.in()));
    ovralib_set_logger(translationCounter, "C");
    constexpr int kTurns = 40;
    std::atomic<int> wrong{0};
    runTogether([&](int i) {
        for (int turn = 0; turn < kTurns; ++turn) {
            if (i % 2 == 0)
                ovralib_set_logger(translationCounter, turn % 2 ? "C" : "de_DE");
            else if (!remoteCall(1))
                ++wrong;
        }
    });
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(kThreads / 2 * kTurns, g_translated.load());
    EXPECT_EQ(0, g_mistranslated.load());
}

// One thread keeps switching between two spellings of the same server
// while the others call: each call reconnects or probes, and every one
// answers.
TEST_F(RemoteFirstCalls, ServerNameChangesWhileCallsRun) {
    const std::string spellings[] = {server_->tqrHost(), "localhost:" + std::to_string(server_->namingPort())};
    std::atomic<int> wrong{0};
    runTogether([&](int i) {
        for (int turn = 0; turn < 4; ++turn) {
            if (i == 0)
                ovralib_set_tqrserver(spellings[turn % 2].c_str());
            else if (!remoteCall(i + turn))
                ++wrong;
        }
    });
    EXPECT_EQ(0, wrong.load());
    EXPECT_GE(g_log.count("Connecting to DiskServiceMgr on "), 1);
}

// Every thread asks with a label of its own and gets one of the scripted
// answers whole: each answer reaches one thread, no thread's records mix
// two answers, and every label reaches the server. The first two answers
// wait until both calls are at the server: the operations run outside the
// library's lock.
TEST_F(RemoteFirstCalls, EachThreadGetsAWholeAnswerOfItsOwn) {
    auto groupName = [](int answer, int group) { return "a" + std::to_string(answer) + "-" + std::to_string(group); };
    std::vector<StandIn::Reply> answers;
    for (int k = 0; k < kThreads; ++k) {
        DS::DiskGroupInfoSeq infos;
        infos.length(CORBA::ULong(k + 1));
        for (int j = 0; j <= k; ++j) {
            const std::string name = groupName(k, j);
            DS::DiskGroup_var group = makeDiskGroup(name.c_str(), name.c_str());
            DiskGroupInfoFields fields;
            fields.name = name;
            infos[CORBA::ULong(j)] = makeDiskGroupInfo(group.in(), fields)._retn();
        }
        answers.push_back(k < 2 ? held(answerWith(infos)) : answerWith(infos));
    }
    server_->script("getDiskGroupInfoListByStorageUnitLabel", answers);
    bool bothHeld = false;
    std::thread releaser([&] {
        bothHeld = server_->waitHeld(2, 10000);
        server_->release();
        // calls made one after the other: the second is let go as well
        if (!bothHeld && server_->waitHeld(1, 10000)) server_->release();
    });
    std::vector<int> answerOf(kThreads, -1);
    std::vector<std::string> problems(kThreads);
    runTogether([&](int i) {
        const std::string label = "label-" + std::to_string(i);
        ovra_diskgroupinfo_t* groups = nullptr;
        int count = -1;
        const int status =
            ovra_get_diskgroupinfo_list_by_storage_unit_label("master-1", label.c_str(), "", 0, &groups, &count);
        if (status != 0 || count < 1 || count > kThreads) {
            problems[i] = "status " + std::to_string(status) + ", count " + std::to_string(count);
        } else {
            answerOf[i] = count - 1;
            for (int j = 0; j < count; ++j) {
                const std::string name(groups[j].diskgroup.name,
                                       strnlen(groups[j].diskgroup.name, sizeof groups[j].diskgroup.name));
                if (name != groupName(count - 1, j)) problems[i] += " record " + std::to_string(j) + " is " + name;
            }
        }
        if (groups) {
            ovra_removeref_diskgroupinfo_list(groups, count);
            std::free(groups);
        }
    });
    releaser.join();
    EXPECT_TRUE(bothHeld) << "two operations at the server at once";
    std::vector<int> threadsOf(kThreads, 0);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ("", problems[i]) << "thread " << i;
        if (answerOf[i] >= 0) ++threadsOf[answerOf[i]];
    }
    EXPECT_EQ(std::vector<int>(kThreads, 1), threadsOf) << "threads that got each answer";
    std::vector<std::string> labels;
    for (const RecordedCall& call : server_->calls("getDiskGroupInfoListByStorageUnitLabel"))
        labels.push_back(call.str(1));
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> sent;
    for (int i = 0; i < kThreads; ++i) sent.push_back("label-" + std::to_string(i));
    EXPECT_EQ(sent, labels);
}

// The helper's translators, throwers and printers, and both registrars on
// an ORB made for them.
TEST(FirstCalls, HelperFunctionsAtOnce) {
    int argc = 1;
    char name[] = "first_calls";
    char* argv[] = {name, nullptr};
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
    lumr_test_clear();
    constexpr int kTurns = 3;
    std::atomic<int> wrong{0};
    runTogether([&](int i) {
        for (int turn = 0; turn < kTurns; ++turn) {
            if (DiskServiceHelper::identifyStuSubtype("Strandmere") != 2) ++wrong;
            if (!DiskServiceHelper::isKnownServerType("Fibrola")) ++wrong;
            if (std::strcmp(DiskServiceHelper::identifyStuServerType(3), "Ostraquin") != 0) ++wrong;
            try {
                if (i % 2) DiskServiceHelper::throwSvcException(1, 2050001, "Property", "C", "m", 1, -1, nullptr);
                DiskServiceHelper::throwIllArgException("name", "C", "m", 1, -1, nullptr);
            } catch (const FW::ServiceException& e) {
                CORBA::String_var printed = DiskServiceHelper::describeServiceException(e);
                if (std::strstr(printed.in(), "errorCode=2050001") == nullptr) ++wrong;
            } catch (const FW::IllegalArgumentException& e) {
                CORBA::String_var printed = DiskServiceHelper::describeIllegalArgumentException(e);
                if (std::strstr(printed.in(), "method=m():1") == nullptr) ++wrong;
            }
            // One thread registers the factories meanwhile. (A factory that two
            // threads register at once is released by the other one through the
            // ORB's own reference count, which ThreadSanitizer cannot see.)
            if (i == 0 && turn == 0 &&
                (FW::FrameworkRegistrar().init(orb.in()) != 0 || DS::DiskServiceRegistrar().init(orb.in()) != 0))
                ++wrong;
        }
    });
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(unsigned(kThreads * kTurns), DiskServiceHelper::exceptionTraceCounter());
    // every thrower sent its message on the one logger of the helper's originator
    std::vector<LumrSentMsg> sent = lumr_test_sent();
    EXPECT_EQ(size_t(kThreads * kTurns), sent.size());
    for (const LumrSentMsg& m : sent) EXPECT_EQ(DS::OVRA_ORIGINATOR_ID, m.originator);
}

}  // namespace
