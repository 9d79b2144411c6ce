// Server names, configuration loading, the narrowing function and the retry
// of a failed factory registration; its own process, as the context is process-wide.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "rvbase.h"
#include "rvorb.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ovratest::LogCapture;

// The configuration files the tests write, removed when the process ends
// (the library may read the last one named until then).
class ConfFiles {
public:
    ~ConfFiles() {
        for (const std::string& path : paths_) std::remove(path.c_str());
    }
    std::string write(const std::string& text) {
        std::string path =
            "/tmp/ovra_context_test_" + std::to_string(getpid()) + "_" + std::to_string(paths_.size()) + ".conf";
        std::ofstream(path) << text;
        paths_.push_back(path);
        return path;
    }

private:
    std::vector<std::string> paths_;
};
ConfFiles g_confFiles;

std::string writeConf(const std::string& text) { return g_confFiles.write(text); }

const char* const kLoadFailed = "Failed to load Ravelstow configuration (jx.conf)";

// Tests run in file order; each leaves the context as the next expects.
TEST(Context, NoConfigurationGivesNullAndEmptyMasterEveryTime) {
    rvconf_set_file(writeConf("SERVER = only-master\n").c_str());
    LogCapture log;
    EXPECT_EQ(nullptr, ovralib_get_tqrserver());
    EXPECT_STREQ("", ovralib_get_masterserver());
    EXPECT_EQ(nullptr, ovralib_get_tqrserver());
    EXPECT_EQ((std::vector<std::string>{kLoadFailed, kLoadFailed, kLoadFailed}), log.messages());
    EXPECT_EQ(32, log.lines()[0].level);
    EXPECT_EQ("ovralib_set_tqrserver", log.lines()[0].function);
}

TEST(Context, ConfigurationNamesBothServers) {
    rvconf_set_file(writeConf("TQR_SERVER = tqr-a\nSERVER = master-1\nSERVER = media-2\n").c_str());
    LogCapture log;
    EXPECT_STREQ("tqr-a", ovralib_get_tqrserver());
    EXPECT_EQ((std::vector<std::string>{"TQR server set to tqr-a", "Master server set to master-1"}), log.messages());
    log.clear();
    rvconf_set_file(writeConf("TQR_SERVER = other\nSERVER = other-master\n").c_str());
    EXPECT_STREQ("master-1", ovralib_get_masterserver());  // no second load
    EXPECT_STREQ("tqr-a", ovralib_get_tqrserver());
    EXPECT_TRUE(log.lines().empty());
}

TEST(Context, SetWithNullReloadsWhateverIsStored) {
    rvconf_set_file(writeConf("TQR_SERVER = tqr-b\nSERVER = master-b\n").c_str());
    EXPECT_STREQ("tqr-b", ovralib_set_tqrserver(nullptr));
    EXPECT_STREQ("master-b", ovralib_get_masterserver());
    rvconf_set_file(writeConf("SERVER = x\n").c_str());
    LogCapture log;
    EXPECT_EQ(nullptr, ovralib_set_tqrserver(nullptr));
    EXPECT_STREQ("tqr-b", ovralib_get_tqrserver());  // nothing stored changed
    EXPECT_EQ((std::vector<std::string>{kLoadFailed}), log.messages());
}

TEST(Context, LongNamesAreCutTo255) {
    std::string longName(300, 'q');
    LogCapture log;
    char* stored = ovralib_set_tqrserver(longName.c_str());
    EXPECT_EQ(std::string(255, 'q'), stored);
    EXPECT_EQ("TQR server set to " + std::string(255, 'q'), log.lines().at(0).message);
    EXPECT_EQ(4, log.lines()[0].level);
    log.clear();
    EXPECT_EQ(std::string(255, 'm'), ovralibp_masterserver(std::string(300, 'm').c_str()));
    EXPECT_EQ("Master server set to " + std::string(300, 'm'), log.lines().at(0).message);
}

TEST(Context, NarrowFunctionDefaultsAndKeepsTheCallers) {
    ovralib_set_OVRA_context(nullptr);
    EXPECT_EQ(&ovralibp_default_narrow, ovralibp_narrow_function());
    ovralib_context_fn_t mine = [](void*) -> void* { return nullptr; };
    ovralib_set_OVRA_context(mine);
    ovralib_set_OVRA_context(nullptr);
    EXPECT_EQ(mine, ovralibp_narrow_function());
}

// A registration that fails leaves the factories unregistered, so the next
// attempt registers them; once registered, nothing is done again.
TEST(Context, FailedFactoryRegistrationIsTriedAgain) {
    auto address = [](const void* p) {
        std::ostringstream out;
        out << p;
        return out.str();
    };
    Orb* notStarted = new Orb(false, "", "", false, 0);  // its CORBA ORB is still nil
    Orb* started = new Orb(false, "", "", false, 0);
    started->init(nullptr);
    ovralib_set_orb(notStarted);
    LogCapture log;
    EXPECT_TRUE(ovralibp_register_factories(true));
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ(16, log.lines()[0].level);
    EXPECT_EQ("Failed to register Framework OBV factories", log.lines()[0].message);
    EXPECT_EQ("ovralibp_register_factories", log.lines()[0].function);

    ovralib_set_orb(started);
    log.clear();
    EXPECT_FALSE(ovralibp_register_factories(true));
    EXPECT_EQ((std::vector<std::string>{"Registerd Framework OBV factories with orb " + address(started),
                                        "Registerd DiskServiceMgr OBV factories with orb " + address(started)}),
              log.messages());
    log.clear();
    EXPECT_FALSE(ovralibp_register_factories(true));
    EXPECT_TRUE(log.lines().empty());
    delete notStarted;  // no longer in use: the host's to delete
}

}  // namespace
