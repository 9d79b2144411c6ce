// Fixture of the disk group tests: the stand-in TQR server, the library
// pointed at it, a capturing logger (library_fixture.h), and builders of C records and of the
// values the server answers with.
#pragma once

#include "library_fixture.h"
#include "ovralib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace dgtest {

using namespace ovratest;

// Lookups over the captured lines (messages() and countMessage() are in
// log_capture.h).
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

class DiskGroupTest : public LibraryTest {
protected:
    // The capturing logger, echoing each line to stderr when DG_TRACE is set.
    ovralib_logger_t capturingLogger() const override;
    // Scripts `times` replies made afresh by `make` (a scripted reply is
    // answered once; the sticky last one cannot carry a value twice).
    void scriptTimes(const std::string& op, int times, const std::function<StandIn::Reply()>& make);
    // Properties of the DiskGroup sent as argument `arg` of the one call of op.
    Props sentGroupProps(const std::string& op, size_t arg = 0);
};

}  // namespace dgtest
