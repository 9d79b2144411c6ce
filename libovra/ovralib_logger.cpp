// The logger callback, the logger locale and the narrowing function.
#include "ovralib_internal.h"

#include <atomic>
#include <clocale>
#include <string>

using ovralib::LibraryLock;

namespace {

// Read on every log line, by any thread: an atomic, not the lock.
std::atomic<ovralib_logger_t> g_logger{ovralibp_noop_logger};
ovralib_context_fn_t g_narrow = nullptr;

// Copies: neither the caller's string nor setlocale's buffer outlives us.
// Two slots so the name answered as "saved before" stays valid until the
// next call after this one.
struct LocaleKeeper {
    bool used = false;
    std::string slot[2];
    int current = 0;

    const char* save(const char* name) {
        int previous = current;
        current = 1 - current;
        slot[current] = name ? name : "";
        return slot[previous].c_str();
    }
};
LocaleKeeper g_locale;

const char* current_process_locale() {
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name ? name : "";
}

}  // namespace

extern "C" void ovralibp_noop_logger(int, const char*, const char*, const char*, const char*, int) {}

const char* ovralibp_logger_locale(const char* locale) {
    LibraryLock lock;
    if (!g_locale.used) {
        g_locale.used = true;
        g_locale.save(current_process_locale());
    }
    // Copy before saving: the caller may pass the name answered last time.
    std::string name = locale ? locale : current_process_locale();
    return g_locale.save(name.c_str());
}

extern "C" ovralib_logger_t ovralib_set_logger(ovralib_logger_t logger, const char* locale) {
    ovralibp_logger_locale(locale);
    return g_logger.exchange(logger ? logger : ovralibp_noop_logger, std::memory_order_acq_rel);
}

extern "C" ovralib_logger_t ovralib_get_logger(void) { return g_logger.load(std::memory_order_acquire); }

// A read leaves the saved name in place, so the locale a caller installed
// stays in force for every later translation.
extern "C" const char* ovralib_get_logger_locale(void) {
    LibraryLock lock;
    if (!g_locale.used) ovralibp_logger_locale(nullptr);
    return g_locale.slot[g_locale.current].c_str();
}

std::string ovralibp_logger_locale_copy() {
    LibraryLock lock;
    return ovralib_get_logger_locale();
}

// ---- narrowing function ----

extern "C" void* ovralibp_default_narrow(void* object) {
    return Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr::_narrow(static_cast<CORBA::Object_ptr>(object));
}

ovralib_context_fn_t ovralibp_narrow_function() {
    LibraryLock lock;
    return g_narrow;
}

extern "C" void ovralib_set_OVRA_context(ovralib_context_fn_t narrow) {
    LibraryLock lock;
    if (narrow)
        g_narrow = narrow;
    else if (!g_narrow)
        g_narrow = ovralibp_default_narrow;
}

namespace ovralib {

void log(int level, const std::string& msg, const char* localized, const char* function, const char* file,
         int line) noexcept {
    try {
        ovralib_get_logger()(level, msg.c_str(), localized, function ? function : "", file ? file : "", line);
    } catch (...) {
        // the host's logger failed; the line is lost, the call goes on
    }
}

bool logging() noexcept { return ovralib_get_logger() != ovralibp_noop_logger; }

}  // namespace ovralib
