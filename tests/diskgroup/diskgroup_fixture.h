// Fixture of the disk group tests: the stand-in TQR server, the library
// pointed at it, a capturing logger, and builders of C records and of the
// values the server answers with.
#pragma once

#include "ovralib.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace dgtest {

using namespace ovratest;

struct LogLine {
    int level;
    std::string message;
    bool localized;
    std::string function;
    std::string file;
    int line;
};

std::vector<LogLine>& logLines();
extern "C" void captureLog(int level, const char* message, const char* localized, const char* function,
                           const char* file, int line);

// Messages of the captured lines, and lookups over them.
std::vector<std::string> messages();
int countMessage(const std::string& text);
const LogLine* findMessage(const std::string& text);
bool hasMessageStarting(const std::string& prefix);

// C records as a caller fills them.
ovra_diskgroup_t keyRecord(const char* name, const char* id = "dg-id", const char* serverType = "Pellumont",
                           const char* master = "master1", const char* mediaServer = "");
ovra_storageserver_t stserverRecord(const char* name, const char* serverType = "Pellumont");

// The held object of a record and its reference count.
DS::DiskGroupInfo* heldInfo(const ovra_diskgroupinfo_t& record);
CORBA::ULong refs(const ovra_diskgroupinfo_t& record);

// A DiskGroupInfo named `name` whose group carries `props`.
DS::DiskGroupInfo_var groupInfo(const char* name, const Props& props = {});
// The same with `volumes` volumes named "<name>-vol<i>" and the hosts given.
DS::DiskGroupInfo_var groupInfoWithVolumes(const char* name, int volumes,
                                           const std::vector<std::string>& hosts = {"ss1"});

// A DiskGroup answer, optionally carrying "OVRA::AuditSucess".
DS::DiskGroup_var groupAnswer(const char* name, const char* audit = nullptr);

class DiskGroupTest : public StandInTest {
protected:
    void SetUp() override;
    void TearDown() override;

    StandInServer& server() { return standin(); }
    // Calls the stand-in received for op (pings excluded).
    std::vector<RecordedCall> calls(const std::string& op) { return standin().calls(op); }
    // Every call but the liveness probe.
    std::vector<RecordedCall> remoteCalls();
    // Scripts `times` replies made afresh by `make` (a scripted reply is
    // answered once; the sticky last one cannot carry a value twice).
    void scriptTimes(const std::string& op, int times, const std::function<StandIn::Reply()>& make);
    // Properties of the DiskGroup sent as argument `arg` of the one call of op.
    Props sentGroupProps(const std::string& op, size_t arg = 0);
};

}  // namespace dgtest
