/*
 * Prepares an IllegalArgumentException whose details say where and when it arose. The constructor
 * fills the details, getDetails lets the caller add to them, and raise throws the result.
 */
#include "IllegalArgumentExceptionHelper.h"

#include <ace/OS_NS_time.h>
#include <ace/OS_NS_unistd.h>

namespace FW = Talvoren::Ravelstow::TL::Framework;

namespace {
// omniORB aborts on a NULL string
const char* text(const char* s) { return s ? s : ""; }
}  // namespace

IllegalArgumentExceptionHelper::IllegalArgumentExceptionHelper(const char* service, const char* className,
                                                               const char* method) {
    FW::IllegalArgumentExceptionDetails_var owned =
        new OBV_Talvoren::Ravelstow::TL::Framework::IllegalArgumentExceptionDetails;
    // The plain pointer is taken before _retn empties the _var. It stays valid afterwards because
    // exception_ then owns the details.
    FW::IllegalArgumentExceptionDetails* details = owned.in();
    exception_.details = owned._retn();

    details->originatingService(text(service));
    details->originatingClass(text(className));
    details->originatingMethod(text(method));
    details->exceptionClassName(exception_._name());
    char host[256];
    if (ACE_OS::hostname(host, sizeof host) == 0) {
        // A host name cut to the buffer size may arrive without a terminator. If the lookup fails,
        // the host is simply not set.
        host[sizeof host - 1] = '\0';
        details->originatingHost(static_cast<const char*>(host));  // the char* overload would adopt the stack buffer
    }
    details->timeStamp(static_cast<CORBA::LongLong>(ACE_OS::time(0)));
}

IllegalArgumentExceptionHelper::~IllegalArgumentExceptionHelper() {}

// A caller that keeps the pointer longer than this helper must add its own reference.
FW::IllegalArgumentExceptionDetails* IllegalArgumentExceptionHelper::getDetails() const {
    return exception_.details.in();
}

void IllegalArgumentExceptionHelper::raise() const {
    exception_._raise();
    throw exception_;  // not reached: _raise throws
}
