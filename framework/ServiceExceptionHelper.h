// Builds and throws a ServiceException on the client side.
#ifndef OVRA_SERVICEEXCEPTIONHELPER_H
#define OVRA_SERVICEEXCEPTIONHELPER_H

#include "Framework.hh"

class ServiceExceptionHelper {
public:
    // The held exception starts with empty details (no message, no causes).
    ServiceExceptionHelper();
    virtual ~ServiceExceptionHelper();

    // Takes over the caller's reference; nil leaves the exception without details.
    void setDetails(Talvoren::Ravelstow::TL::Framework::ServiceExceptionDetails* details);
    // The held details, no reference added.
    Talvoren::Ravelstow::TL::Framework::ServiceExceptionDetails* getDetails() const;

    // Throws a copy of the held exception (sharing its details).
    [[noreturn]] void raise() const;

private:
    Talvoren::Ravelstow::TL::Framework::ServiceException exception_;
};

#endif
