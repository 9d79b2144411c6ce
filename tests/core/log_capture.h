// Captures the library's log lines through the installed logger callback.
#pragma once

#include "ovralib.h"

#include <string>
#include <vector>

namespace coretest {

// Holds one logger call as owned strings, so a test can read it after the callback has returned.
// hasLocalized tells a null localized text from an empty one, since both leave localized empty.
struct LogLine {
    int level;
    std::string message;
    bool hasLocalized;
    std::string localized;
    std::string function;
    std::string file;
    int line;
};

// A single vector serves the whole process, so a second LogCapture clears and shares the lines of
// the first.
inline std::vector<LogLine>& capturedLines() {
    static std::vector<LogLine> lines;
    return lines;
}

extern "C" inline void captureLogger(int level, const char* message, const char* localized,
                                     const char* function, const char* file, int line) {
    capturedLines().push_back({level, message ? message : "<NULL>", localized != nullptr,
                               localized ? localized : "", function ? function : "<NULL>",
                               file ? file : "<NULL>", line});
}

// Installs the capturing logger for the life of the object.
class LogCapture {
public:
    // The null locale passed here and in the destructor makes the library save the process's
    // current locale name, so a logger locale set earlier is not put back.
    LogCapture() {
        capturedLines().clear();
        previous_ = ovralib_set_logger(captureLogger, nullptr);
    }
    ~LogCapture() { ovralib_set_logger(previous_, nullptr); }
    const std::vector<LogLine>& lines() const { return capturedLines(); }
    void clear() { capturedLines().clear(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const LogLine& l : capturedLines()) out.push_back(l.message);
        return out;
    }

private:
    ovralib_logger_t previous_;
};

}  // namespace coretest
