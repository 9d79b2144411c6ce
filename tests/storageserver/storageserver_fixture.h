// Fixture of the enclosure and storage server tests: the stand-in TQR
// server, the library pointed at it, a capturing logger (library_fixture.h),
// and builders of the C records and of the values the server answers with.
#pragma once

#include "library_fixture.h"
#include "ovralib.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sstest {

using namespace ovratest;

// Every logged text, one per line, for failure messages.
std::string logDump();

ovra_storageserver_t stserverRecord(const char* name, const char* serverType = "Pellumont",
                                    const char* mediaServer = "");
// Zeroed records (the caller's usual start).
std::unique_ptr<ovra_storageserverinfo_t> infoRecord();
std::unique_ptr<ovra_enclosureinfo_t> enclosureRecord();

// A StorageServerInfo whose host is `name` of `servertype` with `props`.
DS::StorageServerInfo_var serverInfo(const char* name, const Props& props = {}, const char* servertype = "Pellumont");
// A StorageServer answer, optionally carrying "OVRA::AuditSucess".
DS::StorageServer_var serverAnswer(const char* audit = nullptr);
// An EnclosureInfo named `name` with `disks` disks and the hosts given.
DS::EnclosureInfo_var enclosureInfo(const char* name, const Props& enclosureProps = {}, int disks = 0,
                                    const std::vector<std::string>& hosts = {});

// One scripted answer of a failure table and the status it must give.
struct ReplyCase {
    const char* label;
    StandIn::Reply reply;
    int status;
};

class StorageServerTest : public LibraryTest {
protected:
    // The StorageServer sent as argument `arg` of the one call of op.
    DS::StorageServer_var sentServer(const std::string& op, size_t arg = 0);
    Props sentServerProps(const std::string& op, size_t arg = 0);
    // Runs `body` once per case on a fresh stand-in whose `op` answers the
    // case's reply.
    void forEachReply(const std::string& op, const std::vector<ReplyCase>& cases,
                      const std::function<void(const ReplyCase&)>& body);
};

}  // namespace sstest
