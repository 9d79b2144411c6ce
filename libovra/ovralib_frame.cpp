// The five handlers of the exception frame.
#include "ovralib_internal.h"

#include "DiskServiceHelper.h"

namespace ovralib {

namespace {

using Talvoren::Ravelstow::DL::DiskService::DiskServiceExceptionDetails;
using Talvoren::Ravelstow::DL::DiskService::DiskServiceHelper;

// Any value other than YES or NO, including one outside the enum, reads as COMPLETED_MAYBE, the
// answer that promises the least.
const char* completion_name(CORBA::CompletionStatus status) {
    switch (status) {
    case CORBA::COMPLETED_YES: return "COMPLETED_YES";
    case CORBA::COMPLETED_NO: return "COMPLETED_NO";
    default: return "COMPLETED_MAYBE";
    }
}

// Texts from the helper are ORB strings; the fallback keeps a handler
// from failing when the printer or translator does.
template <class Fn>
std::string helper_text(Fn&& fn, const char* fallback) noexcept {
    // The String_var frees the ORB string after its text is copied out. A null text or an
    // exception falls through to the fallback.
    try {
        CORBA::String_var text = fn();
        if (text.in()) return std::string(text.in());
    } catch (...) {}
    // Building the fallback string can itself throw when memory runs out, and an exception leaving
    // a noexcept function would end the process, so an empty string is the last resort.
    try {
        return fallback;
    } catch (...) {
        return std::string();
    }
}

}  // namespace

std::string describe_corba_exception(const CORBA::Exception& e) {
    Msg text;
    // The downcast answers null for anything but a system exception; only system exceptions carry
    // a minor code and completion status. The pointer refers into `e` and is not released.
    if (const CORBA::SystemException* se = CORBA::SystemException::_downcast(&e)) {
        text << se->_name() << " minor=" << se->minor() << " completed=" << completion_name(se->completed());
    } else {
        text << e._rep_id();
    }
    return text.str();
}

int service_exception_status(const Framework::ServiceException& e, const char* function, const char* file,
                             int line) noexcept {
    // Starting at -1 sends absent details and a failed cast down the same negative branch below.
    int status = -1;
    try {
        // Null details cast to null, leaving -1 in place. The pointer is borrowed from `e`.
        const DiskServiceExceptionDetails* details = dynamic_cast<const DiskServiceExceptionDetails*>(e.details.in());
        if (details) status = details->errorCode();
    } catch (...) {
        log(LOG_EXCEPTION, "DiskServiceExceptionDetails dynamic_cast exception", nullptr, function, file, line);
    }
    // Error code 7 skips both branches and is returned without a log line; -5 is logged here and
    // returned unchanged; 0 becomes -1.
    if (status < 0) {
        log(LOG_EXCEPTION, "Failed to extract error code from ServiceExeption", nullptr, function, file, line);
    } else if (status == 0) {
        // A refusal must not read as success to the caller.
        log(LOG_EXCEPTION, "ServiceException carries error code 0; answering -1", nullptr, function, file, line);
        status = -1;
    }
    return status;
}

namespace detail {

int on_service_exception(const Framework::ServiceException& e, const char* function, const char* file,
                         int line) noexcept {
    std::string description =
        helper_text([&] { return DiskServiceHelper::describeServiceException(e); }, "ServiceException");
    // The temporary locale copy lives until the translate call returns, so its c_str() stays valid
    // throughout.
    std::string localized = helper_text(
        [&] { return DiskServiceHelper::translateServiceExceptionMessage(e, ovralibp_logger_locale_copy().c_str()); },
        "ServiceException");
    log(LOG_ERROR, description, localized.c_str(), function, file, line);
    // Called after the description is logged, so any line about the error code follows it.
    return service_exception_status(e, function, file, line);
}

int on_illegal_argument(const Framework::IllegalArgumentException& e, const char* function, const char* file,
                        int line) noexcept {
    std::string description =
        helper_text([&] { return DiskServiceHelper::describeIllegalArgumentException(e); }, "IllegalArgumentException");
    std::string localized = helper_text(
        [&] {
            return DiskServiceHelper::translateIllegalArgumentExceptionMessage(e,
                                                                               ovralibp_logger_locale_copy().c_str());
        },
        "IllegalArgumentException");
    log(LOG_ERROR, description, localized.c_str(), function, file, line);
    return OVRA_E_INVALID_ARGUMENT;
}

// Through `guarded`, this receives the CORBA exceptions that its two earlier handlers did not
// take.
int on_corba_exception(const CORBA::Exception& e, const char* function, const char* file, int line) noexcept {
    try {
        log(LOG_EXCEPTION, "CORBA exception: " + describe_corba_exception(e), nullptr, function, file, line);
    } catch (...) {}
    return OVRA_E_CORBA_EXCEPTION;
}

int on_std_exception(const std::exception& e, const char* function, const char* file, int line) noexcept {
    // The text is built before `log` is entered, so its noexcept does not cover a failed
    // allocation here; the catch keeps the status coming back.
    try {
        log(LOG_EXCEPTION, std::string("std::exception: ") + e.what(), nullptr, function, file, line);
    } catch (...) {}
    return OVRA_E_STD_EXCEPTION;
}

int on_unknown_exception(const char* function, const char* file, int line) noexcept {
    // Even a literal becomes a std::string first, which may allocate and throw.
    try {
        log(LOG_EXCEPTION, "Unknown (...) exception thrown", nullptr, function, file, line);
    } catch (...) {}
    return OVRA_E_UNKNOWN_EXCEPTION;
}

}  // namespace detail
}  // namespace ovralib
