// Registers a table of value factories with an ORB; shared by the registrars.
#ifndef VALUEFACTORYREGISTRATION_H
#define VALUEFACTORYREGISTRATION_H

#include <omniORB4/CORBA.h>

#include <ace/Service_Object.h>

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
int registerValueFactories(CORBA::ORB_ptr orb, const ValueFactoryEntry* table, std::size_t count, const char* function,
                           ValueFactorySink& sink);

// What both registrars share: a service object that registers its table of
// factories with an ORB.
class ValueFactoryRegistrar : public virtual ACE_Service_Object {
public:
    ~ValueFactoryRegistrar() override;

    // Registers every factory with `orb`, in table order. Answers 0, or -1
    // when any registration failed (each failure is reported and skipped).
    virtual int init(CORBA::ORB_ptr orb);
    // Service configurator entry: uses the ORB of OrbService::Instance();
    // 0 without one.
    int init(int argc, ACE_TCHAR* argv[]) override;

    // Test seam: where the factories go (NULL restores the ORB).
    void setSink(ValueFactorySink* sink);

protected:
    // `function` and `file` name the registrar in its traces and reports.
    ValueFactoryRegistrar(const ValueFactoryEntry* table, std::size_t count, const char* function, const char* file);

private:
    const ValueFactoryEntry* m_table;
    std::size_t m_count;
    const char* m_function;
    const char* m_file;
    ValueFactorySink m_orbSink;
    ValueFactorySink* m_sink;
};

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren

#endif
