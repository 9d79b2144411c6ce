// A reply handler for the tests: records every reply and exception reply
// it receives (on ORB threads) and lets a test wait for them.
#pragma once

#include "AMI_DiskServiceMgrExceptionHolder.h"
#include "DiskServiceMgrRequestInfo.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <omniORB4/CORBA.h>

namespace ovratest {

namespace DS = Talvoren::Ravelstow::DL::DiskService;

struct HandlerEvent {
    std::string op;                                    // "<op>" or "<op>_excep"
    std::string value;                                 // the reply value as text ("<nil>" for a nil value)
    DS::AMI_DiskServiceMgrExceptionHolder_var holder;  // exception replies
};

class RecordingHandler : public ovra::AMI_DiskServiceMgrHandlerBase {
public:
    // Waits (bounded) until n events arrived; returns what arrived.
    std::vector<HandlerEvent> waitFor(size_t n, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return events_.size() >= n; });
        return events_;
    }
    std::vector<HandlerEvent> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    void getDiskList(const DS::DiskSeq& disks) override {
        std::string names;
        for (CORBA::ULong i = 0; i < disks.length(); ++i)
            names += std::string(i ? "," : "") + (disks[i] ? disks[i]->name() : "<nil>");
        record("getDiskList", names);
    }
    void getDiskGroupInfo(DS::DiskGroupInfo* info) override {
        record("getDiskGroupInfo", info ? std::string(info->name()) : "<nil>");
    }
    void getDiskInfo(DS::DiskInfo* info) override { record("getDiskInfo", info ? "DiskInfo" : "<nil>"); }
    void getDiskVolumeInfoByMediaId(DS::DiskVolumeInfo* info) override {
        record("getDiskVolumeInfoByMediaId", info ? std::string(info->name()) : "<nil>");
    }
    void mountDiskVolume(CORBA::Long result) override { record("mountDiskVolume", std::to_string(result)); }
    void setGlobalAttribute(const char* previous) override {
        record("setGlobalAttribute", previous ? previous : "<NULL>");
    }
    void ping() override { record("ping", ""); }
    void resetPreCommittedSpaceOnAllVolumes() override { record("resetPreCommittedSpaceOnAllVolumes", ""); }

    // The typed exception path of one operation; the rest come through
    // unhandled_exception.
    void getDiskGroupInfo_excep(DS::AMI_DiskServiceMgrExceptionHolder* holder) override {
        recordException("getDiskGroupInfo", holder);
    }

protected:
    void unhandled_reply(int operation) override { record(ovra::diskservicemgr_operation(operation).name, ""); }
    void unhandled_exception(int operation, DS::AMI_DiskServiceMgrExceptionHolder* holder) override {
        recordException(ovra::diskservicemgr_operation(operation).name, holder);
    }

private:
    void record(const std::string& op, const std::string& value) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back({op, value, nullptr});
        cond_.notify_all();
    }
    void recordException(const std::string& op, DS::AMI_DiskServiceMgrExceptionHolder* holder) {
        if (holder) holder->_add_ref();  // kept past the call
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back({op + "_excep", "", holder});
        cond_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cond_;
    std::vector<HandlerEvent> events_;
};

}  // namespace ovratest
