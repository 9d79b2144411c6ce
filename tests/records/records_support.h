// Shared pieces of the record tests: the capturing logger, record filling and
// a few value shapes the builders of the test support do not make.
#pragma once

#include "log_capture.h"
#include "ovralib.h"
#include "ovralib_popext.h"
#include "values.h"

#include "DiskServiceHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace recordtest {

namespace DS = ovratest::DS;
namespace OBV_DS = ::OBV_Talvoren::Ravelstow::DL::DiskService;
using ovratest::LogLine;
using ovratest::Props;

// Every test of the area runs with the capturing logger installed.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override { capture_.emplace(); }
    void TearDown() override { capture_.reset(); }

    static const std::vector<LogLine>& lines() { return captured(); }
    static std::vector<std::string> messages(int level) {
        std::vector<std::string> out;
        for (const LogLine& l : captured())
            if (l.level == level) out.push_back(l.message);
        return out;
    }
    static int count(int level, const std::string& message) {
        return static_cast<int>(std::count_if(captured().begin(), captured().end(), [&](const LogLine& l) {
            return l.level == level && l.message == message;
        }));
    }
    static void clear_log() { captured().clear(); }

private:
    static std::vector<LogLine>& captured() { return ovratest::capturedLines(); }
    std::optional<ovratest::LogCapture> capture_;
};

// A record cleared as the listing functions clear theirs.
template <class Record>
Record cleared() {
    Record r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// Writes text into a field, cut at its width (no terminator when it fills it).
template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

template <std::size_t N>
std::string text_of(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// A property list with a nil entry and entries whose name or value is NULL.
// Each spec: "nil", "noname", "novalue", or a name with its value.
struct Entry {
    const char* kind;  // "nil", "noname", "novalue", "ok"
    const char* name;
    const char* value;
};
inline DS::PropertySeq entries(const std::vector<Entry>& specs) {
    DS::PropertySeq seq;
    seq.length(static_cast<CORBA::ULong>(specs.size()));
    for (CORBA::ULong i = 0; i < seq.length(); ++i) {
        const Entry& e = specs[i];
        if (std::strcmp(e.kind, "nil") == 0) continue;
        DS::Property_var p = ovratest::makeProperty(e.name ? e.name : "", e.value ? e.value : "");
        if (std::strcmp(e.kind, "noname") == 0) p->name(static_cast<const char*>(nullptr));
        if (std::strcmp(e.kind, "novalue") == 0) p->value(static_cast<const char*>(nullptr));
        seq[i] = p._retn();
    }
    return seq;
}

}  // namespace recordtest
