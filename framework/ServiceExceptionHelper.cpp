/*
 * Holds a ServiceException whose details can be filled in place or replaced before raise throws
 * it.
 */
#include "ServiceExceptionHelper.h"

namespace FW = Talvoren::Ravelstow::TL::Framework;

ServiceExceptionHelper::ServiceExceptionHelper() {
    FW::ServiceExceptionDetails_var details = new OBV_Talvoren::Ravelstow::TL::Framework::ServiceExceptionDetails;
    // the generated default constructor leaves the time unset
    details->timeStamp(0);
    exception_.details = details._retn();
}

ServiceExceptionHelper::~ServiceExceptionHelper() {}

// The assignment releases the details held before, so pointers from an earlier getDetails may
// dangle unless the caller added a reference.
void ServiceExceptionHelper::setDetails(FW::ServiceExceptionDetails* details) { exception_.details = details; }

FW::ServiceExceptionDetails* ServiceExceptionHelper::getDetails() const { return exception_.details.in(); }

void ServiceExceptionHelper::raise() const {
    exception_._raise();
    throw exception_;  // not reached: _raise throws
}
