// Internal API of the library core: log helpers, the exception frame shared
// by every conversion routine and exported disk service function, and the
// library-private context and connection functions.
#ifndef OVRALIB_INTERNAL_H
#define OVRALIB_INTERNAL_H

#include "ovralib.h"

#include <omniORB4/CORBA.h>

#include "DiskService.hh"
#include "Framework.hh"

#include <cstddef>
#include <exception>
#include <locale>
#include <sstream>
#include <string>

class Orb;

namespace ovralib {

namespace Framework = ::Talvoren::Ravelstow::TL::Framework;
namespace DiskService = ::Talvoren::Ravelstow::DL::DiskService;

// Log levels passed to the logger callback.
enum LogLevel {
    LOG_TRACE = 2,
    LOG_INFO = 4,
    LOG_WARNING = 8,
    LOG_ERROR = 16,
    LOG_EXCEPTION = 32,
};

// Builds a log text in the classic locale, so numbers carry no grouping.
class Msg {
public:
    Msg() { m_out.imbue(std::locale::classic()); }

    template <class T>
    Msg& operator<<(const T& value) {
        m_out << value;
        return *this;
    }
    // A NULL C string would put the stream into a failed state.
    Msg& operator<<(const char* text) {
        m_out << (text ? text : "(null)");
        return *this;
    }
    Msg& operator<<(char* text) { return *this << static_cast<const char*>(text); }

    std::string str() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

// The file name a log line names: the unit's base name, __FILE__ without its
// directories and its extension ("ovralib_common").
constexpr const char* source_name(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

template <std::size_t N>
struct UnitName {
    char text[N] = {};
    constexpr explicit UnitName(const char* path) {
        const char* name = source_name(path);
        const char* end = name;
        for (const char* p = name; *p; ++p)
            if (*p == '.') end = p;
        if (end == name) end = name + std::char_traits<char>::length(name);
        for (std::size_t i = 0; name + i < end && i + 1 < N; ++i) text[i] = name[i];
    }
};

// Sends one line to the logger installed at this moment. A logger that
// throws is silenced here: nothing may escape through the C interface.
void log(int level, const std::string& msg, const char* localized, const char* function,
         const char* file, int line) noexcept;

// False while the no-op logger is installed: trace lines are then not built.
bool logging() noexcept;

// A CORBA exception as "NAME minor=N completed=COMPLETED_X" (system
// exceptions) or its repository id (others); omniORB has no _info().
std::string describe_corba_exception(const CORBA::Exception& e);

namespace detail {
// The five handlers; each logs at `line` and answers the status.
int on_service_exception(const Framework::ServiceException& e, const char* function,
                         const char* file, int line) noexcept;
int on_illegal_argument(const Framework::IllegalArgumentException& e, const char* function,
                        const char* file, int line) noexcept;
int on_corba_exception(const CORBA::Exception& e, const char* function, const char* file,
                       int line) noexcept;
int on_std_exception(const std::exception& e, const char* function, const char* file,
                     int line) noexcept;
int on_unknown_exception(const char* function, const char* file, int line) noexcept;
}  // namespace detail

// Runs `body` (answering an int status) and turns every exception into a
// status code and one log line; all handlers log the one `line` given.
template <class Body>
int guarded(const char* function, const char* file, int line, Body&& body) noexcept {
    try {
        return body();
    } catch (const Framework::ServiceException& e) {
        return detail::on_service_exception(e, function, file, line);
    } catch (const Framework::IllegalArgumentException& e) {
        return detail::on_illegal_argument(e, function, file, line);
    } catch (const CORBA::Exception& e) {
        return detail::on_corba_exception(e, function, file, line);
    } catch (const std::exception& e) {
        return detail::on_std_exception(e, function, file, line);
    } catch (...) {
        return detail::on_unknown_exception(function, file, line);
    }
}

// The status a ServiceException maps to: the errorCode of its
// DiskServiceExceptionDetails, -1 without them, and -1 for a code of 0 (a
// failure must never read as success).
int service_exception_status(const Framework::ServiceException& e, const char* function,
                             const char* file, int line) noexcept;

}  // namespace ovralib

// Log a line from the current source file: OVRA_LOG(level, "function", "text " << value);
#define OVRA_SOURCE                                                                  \
    ([]() -> const char* {                                                           \
        static constexpr ::ovralib::UnitName<sizeof(__FILE__)> unit(__FILE__);        \
        return unit.text;                                                            \
    }())
#define OVRA_LOG(level, function, expr)                                                     \
    do {                                                                                    \
        if (::ovralib::logging())                                                           \
            ::ovralib::log((level), (::ovralib::Msg() << expr).str(), nullptr, (function), \
                           OVRA_SOURCE, __LINE__);                                          \
    } while (0)
// The exception frame around a body: return OVRA_GUARDED("ovra_x", [&]() -> int { ... });
#define OVRA_GUARDED(function, body) ::ovralib::guarded((function), OVRA_SOURCE, __LINE__, body)

// ---- library-private functions ----

// The no-op default logger.
extern "C" void ovralibp_noop_logger(int level, const char* message, const char* localized,
                                     const char* function, const char* file, int line);
// Saves `locale` (NULL: the process's current one); answers the name saved
// before. The names are kept as copies.
const char* ovralibp_logger_locale(const char* locale);

// The ORB in use: adopts `orb` when given; with NULL answers the current one,
// creating the private ORB when there is none. NULL when none could be made.
Orb* ovralibp_get_orb(Orb* orb);
// Store (non-NULL) or read (NULL) the server names. The TQR server read may
// answer NULL when the configuration cannot be used.
char* ovralibp_tqrserver(const char* name);
char* ovralibp_masterserver(const char* name);
// Registers the value factories once (do_register false switches
// registration off). Answers true on failure.
bool ovralibp_register_factories(bool do_register);
// Checks the caller's database mode (0, 1, 2) and writes it to *dbmode;
// 0 or OVRA_E_INVALID_ARGUMENT.
int ovralibp_db_mode(int ovra_dbmode, CORBA::Long* dbmode);
// A new reference to the connected DiskServiceMgr (the caller releases it,
// normally in a DiskServiceMgr_var), or nil after logging why.
Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr_ptr ovralibp_connect_ovra();
// Releases the cached reference (run at exit; safe to call more than once).
void ovralibp_release_connection();
// The narrowing function in use (NULL before any was installed) and the default.
ovralib_context_fn_t ovralibp_narrow_function();
extern "C" void* ovralibp_default_narrow(void* object);

#endif
