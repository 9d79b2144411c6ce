// Internal API of the library core: the log sites, record field helpers, the
// exception frame shared by every conversion routine and exported disk
// service function, and the library-private context and connection
// functions.
#ifndef OVRALIB_INTERNAL_H
#define OVRALIB_INTERNAL_H

#include "ovralib.h"

#include <omniORB4/CORBA.h>

#include "DiskService.hh"
#include "Framework.hh"
#include "rvbase.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <locale>
#include <mutex>
#include <sstream>
#include <string>

class Orb;

namespace ovralib {

namespace Framework = ::Talvoren::Ravelstow::TL::Framework;
namespace DiskService = ::Talvoren::Ravelstow::DL::DiskService;

// Log levels passed to the logger callback (the public OVRA_LOG_* values).
enum LogLevel {
    LOG_TRACE = OVRA_LOG_TRACE,
    LOG_INFO = OVRA_LOG_INFO,
    LOG_WARNING = OVRA_LOG_WARNING,
    LOG_ERROR = OVRA_LOG_ERROR,
    LOG_EXCEPTION = OVRA_LOG_EXCEPTION,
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

// A number as the decimal text that properties carry.
template <class T>
std::string decimal(T number) {
    return (Msg() << number).str();
}

// Sends one line to the logger installed at this moment. A logger that
// throws is silenced here: nothing may escape through the C interface.
// Callers write through a LogSite; only the exception handlers, which carry
// a localized text, call this directly.
void log(int level, const std::string& msg, const char* localized, const char* function, const char* file,
         int line) noexcept;

// False while the no-op logger is installed: trace lines are then not built.
bool logging() noexcept;

// Where log lines come from: the routine's name and the file name the logger
// receives. Every line the library writes to the logger goes through one
// (an exported function's Operation is one); `line` is that of the
// statement that logs.
class LogSite {
public:
    constexpr LogSite(const char* function, const char* unit) : m_function(function), m_unit(unit) {}

    const char* function() const { return m_function; }
    const char* unit() const { return m_unit; }

    void log(int level, const std::string& text, int line = __builtin_LINE()) const {
        ::ovralib::log(level, text, nullptr, m_function, m_unit, line);
    }
    void log(int level, const Msg& text, int line = __builtin_LINE()) const { log(level, text.str(), line); }

private:
    const char* m_function;
    const char* m_unit;
};

// One call of a routine that logs: its site, and whether a logger listens,
// asked once for the call rather than once per line or field. The routine
// builds a line only while one does:
//   if (call.listening()) call.log(LOG_TRACE, Msg() << "name = " << name);
class CallLog : public LogSite {
public:
    explicit CallLog(const LogSite& site) : LogSite(site), m_listening(logging()) {}

    bool listening() const { return m_listening; }

private:
    bool m_listening;
};

// ---- record fields ----

// The text of a caller's record field, never read past its width: a field
// the caller left unterminated gives its full width. Every read of a
// record's text, for a value, an argument or a log line, goes through it.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Bounded copy into a record field, always terminated; NULL leaves the field
// as it was.
template <std::size_t N>
void copy_into(char (&field)[N], const char* text) {
    if (text) L_strlcpy(field, text, N);
}

// The same for a value's member, traced as received: "<label><text>".
template <std::size_t N>
void copy_traced(char (&field)[N], const char* text, const CallLog& call, const char* label,
                 int line = __builtin_LINE()) {
    copy_into(field, text);
    if (call.listening()) call.log(LOG_TRACE, Msg() << label << text, line);
}

// A CORBA exception as "NAME minor=N completed=COMPLETED_X" (system
// exceptions) or its repository id (others); omniORB has no _info().
std::string describe_corba_exception(const CORBA::Exception& e);

namespace detail {
// The five handlers; each logs at `line` and answers the status.
int on_service_exception(const Framework::ServiceException& e, const char* function, const char* file,
                         int line) noexcept;
int on_illegal_argument(const Framework::IllegalArgumentException& e, const char* function, const char* file,
                        int line) noexcept;
int on_corba_exception(const CORBA::Exception& e, const char* function, const char* file, int line) noexcept;
int on_std_exception(const std::exception& e, const char* function, const char* file, int line) noexcept;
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
int service_exception_status(const Framework::ServiceException& e, const char* function, const char* file,
                             int line) noexcept;

}  // namespace ovralib

// ---- library-private functions ----

// The no-op default logger.
extern "C" void ovralibp_noop_logger(int level, const char* message, const char* localized, const char* function,
                                     const char* file, int line);
// Saves `locale` (NULL: the process's current one); answers the name saved
// before. The names are kept as copies.
const char* ovralibp_logger_locale(const char* locale);
// The saved logger locale as a copy taken under the library's lock: another
// thread's ovralib_set_logger may replace the library's own while it is used.
std::string ovralibp_logger_locale_copy();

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

// The library's lock: guards the context (ORB, server names, factory
// registration, narrowing function), the connection cache (the narrowed
// reference and the probe's own) and the logger locale. Recursive: the host's logger and narrowing function may call back
// into the library from under it. Remote operations run outside it.
std::recursive_mutex& ovralibp_lock();

namespace ovralib {
// Holds the library's lock for its life.
class LibraryLock {
public:
    LibraryLock() : m_guard(ovralibp_lock()) {}

private:
    std::lock_guard<std::recursive_mutex> m_guard;
};
}  // namespace ovralib

#endif
