// Builds and throws an IllegalArgumentException on the client side, with
// where it was raised and when.
#ifndef OVRA_ILLEGALARGUMENTEXCEPTIONHELPER_H
#define OVRA_ILLEGALARGUMENTEXCEPTIONHELPER_H

#include "Framework.hh"

class IllegalArgumentExceptionHelper {
public:
    // NULL texts are stored as empty strings.
    IllegalArgumentExceptionHelper(const char* service, const char* className, const char* method);
    virtual ~IllegalArgumentExceptionHelper();

    // The held details, no reference added, for the caller to fill further.
    Talvoren::Ravelstow::TL::Framework::IllegalArgumentExceptionDetails* getDetails() const;

    // Throws a copy of the held exception (sharing its details).
    [[noreturn]] void raise() const;

private:
    Talvoren::Ravelstow::TL::Framework::IllegalArgumentException exception_;
};

#endif
