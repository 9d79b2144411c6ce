// Test fixture around the stand-in TQR server (standin_server.h): one
// server for a suite, put back in shape before each test.
#pragma once

#include "standin_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace ovratest {

// A suite sharing one stand-in server; each test starts with no scripts and
// an empty journal (and a running server, restarted if a test killed it).
class StandInTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { standin(); }
    static void TearDownTestSuite() { server_.reset(); }

protected:
    void SetUp() override {
        StandInServer& s = standin();
        if (!s.namingRunning()) s.startNaming();
        if (!s.serverRunning()) s.restartServer();
        s.reset();
    }
    static StandInServer& standin() {
        if (!server_) server_ = std::make_unique<StandInServer>();
        return *server_;
    }

private:
    static inline std::unique_ptr<StandInServer> server_;
};

}  // namespace ovratest
