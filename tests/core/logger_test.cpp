// The logger and its locale; its own process so the first use is seen.
#include "ovralib_internal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

int g_calls[2];
extern "C" void loggerA(int, const char*, const char*, const char*, const char*, int) { ++g_calls[0]; }
extern "C" void loggerB(int, const char*, const char*, const char*, const char*, int) { ++g_calls[1]; }

// Runs first (tests run in file order within this binary).
TEST(Logger, DefaultsBeforeAnythingIsInstalled) {
    ovralib_logger_t initial = ovralib_get_logger();
    EXPECT_EQ(&ovralibp_noop_logger, initial);
    initial(16, "swallowed", nullptr, "f", "file", 1);
    EXPECT_STREQ("C", ovralib_get_logger_locale());
}

TEST(Logger, SetAnswersThePreviousAndNullInstallsTheDefault) {
    EXPECT_EQ(&ovralibp_noop_logger, ovralib_set_logger(loggerA, "C"));
    EXPECT_EQ(&loggerA, ovralib_set_logger(loggerB, nullptr));
    EXPECT_EQ(&loggerB, ovralib_get_logger());
    ovralib::LogSite("test", "logger_test").log(ovralib::LOG_INFO, "one line");
    EXPECT_EQ(0, g_calls[0]);
    EXPECT_EQ(1, g_calls[1]);
    EXPECT_EQ(&loggerB, ovralib_set_logger(nullptr, nullptr));
    EXPECT_EQ(&ovralibp_noop_logger, ovralib_get_logger());
}

// The keeper holds copies: neither the caller's buffer nor setlocale's
// buffer may change what it answers.
TEST(Logger, LocaleKeeperKeepsCopies) {
    char callers[32];
    std::strcpy(callers, "de_DE.UTF-8");
    ovralib_set_logger(nullptr, callers);
    std::strcpy(callers, "garbage");
    EXPECT_STREQ("de_DE.UTF-8", ovralib_get_logger_locale());
    // a read leaves the saved name in place
    EXPECT_STREQ("de_DE.UTF-8", ovralib_get_logger_locale());

    ovralib_set_logger(nullptr, nullptr);  // the process's locale now
    const char* saved = ovralib_get_logger_locale();
    EXPECT_STREQ("C", saved);
    if (std::setlocale(LC_ALL, "C.UTF-8")) {
        EXPECT_STREQ("C", ovralib_get_logger_locale());
        ovralib_set_logger(nullptr, nullptr);
        EXPECT_STREQ("C.UTF-8", ovralib_get_logger_locale());
        std::setlocale(LC_ALL, "C");
        EXPECT_STREQ("C.UTF-8", ovralib_get_logger_locale());
    }
}

TEST(Logger, KeeperAnswersTheNameSavedBefore) {
    ovralibp_logger_locale("fr_FR");
    EXPECT_STREQ("fr_FR", ovralibp_logger_locale("it_IT"));
    const char* before = ovralibp_logger_locale(ovralib_get_logger_locale());
    EXPECT_STREQ("it_IT", before);
    EXPECT_STREQ("it_IT", ovralib_get_logger_locale());
}

}  // namespace
