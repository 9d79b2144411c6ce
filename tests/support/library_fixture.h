// Fixture of the tests that call the library's C interface against the
// stand-in TQR server: the client ORB, the library pointed at the server,
// and the capturing logger installed for each test.
#pragma once

#include "log_capture.h"
#include "ovralib.h"
#include "standin_fixture.h"

#include <string>
#include <vector>

namespace ovratest {

class LibraryTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        clientOrb();
        ovralib_set_tqrserver(standin().tqrHost().c_str());
        capturedLines().clear();
        ovralib_set_logger(capturingLogger(), "C");
    }
    void TearDown() override { ovralib_set_logger(nullptr, "C"); }

    // The logger SetUp installs; an area may wrap captureLogger.
    virtual ovralib_logger_t capturingLogger() const { return captureLogger; }

    StandInServer& server() { return standin(); }
    // Calls the stand-in received for op (pings excluded).
    std::vector<RecordedCall> calls(const std::string& op) { return standin().calls(op); }
    // Every call but the liveness probe.
    std::vector<RecordedCall> remoteCalls() {
        std::vector<RecordedCall> out;
        for (RecordedCall& c : standin().journal())
            if (c.op != "ping") out.push_back(c);
        return out;
    }
};

}  // namespace ovratest
