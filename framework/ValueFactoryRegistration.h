// Registers a table of value factories with an ORB; shared by the registrars.
#ifndef VALUEFACTORYREGISTRATION_H
#define VALUEFACTORYREGISTRATION_H

#include <omniORB4/CORBA.h>

#include <cstddef>

// The service-configurator factories need an export prefix; visibility is
// settled by the library's export map.
#ifndef OVRA_Export
#define OVRA_Export
#endif

namespace Talvoren {
namespace Ravelstow {
namespace TL {
namespace Framework {

// One row: the repository id and a maker of a new factory (one reference).
struct ValueFactoryEntry {
    const char* repoId;
    CORBA::ValueFactoryBase* (*make)();
};

template <class Factory>
CORBA::ValueFactoryBase* makeValueFactory() {
    return new Factory;
}

// Where a registrar hands each factory to the ORB; tests replace it to
// make single registrations fail (the ORB's table is process-wide).
class ValueFactorySink {
public:
    virtual ~ValueFactorySink() {}
    // Registers `factory` (the ORB takes its own reference) and releases
    // the factory registered before.
    virtual void registerFactory(CORBA::ORB_ptr orb, const char* repoId, CORBA::ValueFactoryBase* factory);
};

// Registers every row in order; a failed row is reported to the application
// log (originator 261, message 100, the repository id) and skipped.
// Answers the number of failed rows.
int registerValueFactories(CORBA::ORB_ptr orb, const ValueFactoryEntry* table, std::size_t count,
                           const char* function, ValueFactorySink& sink);

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren

#endif
