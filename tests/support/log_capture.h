// Captures the library's log lines through the installed logger callback:
// one process-wide list, the callback that fills it, lookups over it, and
// an object that installs the callback for its life.
#pragma once

#include "ovralib.h"

#include <string>
#include <vector>

namespace ovratest {

struct LogLine {
    int level;
    std::string message;
    bool hasLocalized;
    std::string localized;
    std::string function;
    std::string file;
    int line;
};

inline std::vector<LogLine>& capturedLines() {
    static std::vector<LogLine> lines;
    return lines;
}

// A NULL text is kept as "<NULL>" (the localized text as absent).
extern "C" inline void captureLogger(int level, const char* message, const char* localized, const char* function,
                                     const char* file, int line) {
    capturedLines().push_back({level, message ? message : "<NULL>", localized != nullptr, localized ? localized : "",
                               function ? function : "<NULL>", file ? file : "<NULL>", line});
}

// Messages of the captured lines, and lookups over them.
inline std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const LogLine& l : capturedLines()) out.push_back(l.message);
    return out;
}

inline int countMessage(const std::string& text) {
    int n = 0;
    for (const LogLine& l : capturedLines()) n += l.message == text;
    return n;
}

inline bool logged(int level, const std::string& text) {
    for (const LogLine& l : capturedLines())
        if (l.level == level && l.message == text) return true;
    return false;
}

inline bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A captured line at `level` that begins with `prefix`, logged by
// `function` (by any function when it is empty).
inline bool loggedStarting(int level, const std::string& prefix, const std::string& function = "") {
    for (const LogLine& l : capturedLines())
        if (l.level == level && (function.empty() || l.function == function) && startsWith(l.message, prefix))
            return true;
    return false;
}

// Installs the capturing logger for the life of the object.
class LogCapture {
public:
    LogCapture() {
        capturedLines().clear();
        previous_ = ovralib_set_logger(captureLogger, nullptr);
    }
    ~LogCapture() { ovralib_set_logger(previous_, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& lines() const { return capturedLines(); }
    void clear() { capturedLines().clear(); }
    std::vector<std::string> messages() const { return ovratest::messages(); }

private:
    ovralib_logger_t previous_;
};

}  // namespace ovratest
