/*
 * Registers a table of value factories with an ORB, row by row, so that one failure does not stop
 * the rest. ValueFactoryRegistrar keeps the table and a sink; both init forms end in
 * registerValueFactories, which calls the sink for each row and logs the failures.
 */
#include "ValueFactoryRegistration.h"

#include "rvbase.h"
#include "rvorb.h"

namespace Talvoren {
namespace Ravelstow {
namespace TL {
namespace Framework {

namespace {
const int kRegistrarOriginator = 261;
const int kRegistrationFailedText = 100;
const int kSeverityError = 3;

// Turns every kind of failure into false: a nil ORB, a maker that returns NULL, or an exception
// from the maker or the sink.
bool registerOne(CORBA::ORB_ptr orb, const ValueFactoryEntry& entry, ValueFactorySink& sink) {
    try {
        if (CORBA::is_nil(orb)) return false;
        CORBA::ValueFactoryBase* factory = entry.make();
        if (!factory) return false;
        try {
            sink.registerFactory(orb, entry.repoId, factory);
        } catch (...) {
            // The maker's reference is dropped on this path as well as on success; after a success
            // the ORB's own reference keeps the factory alive.
            factory->_remove_ref();
            throw;
        }
        factory->_remove_ref();
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace

void ValueFactorySink::registerFactory(CORBA::ORB_ptr orb, const char* repoId, CORBA::ValueFactoryBase* factory) {
    // The ORB hands back the factory it replaces, and the _var releases it at the end of the
    // scope.
    CORBA::ValueFactoryBase_var previous = orb->register_value_factory(repoId, factory);
}

int registerValueFactories(CORBA::ORB_ptr orb, const ValueFactoryEntry* table, std::size_t count, const char* function,
                           ValueFactorySink& sink) {
    int failed = 0;
    RVLogger* logger = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (registerOne(orb, table[i], sink)) continue;
        // the logger is asked for once a call, at its first failure
        if (failed++ == 0) logger = RVLogFactory::Instance()->getLogger(kRegistrarOriginator, false);
        try {
            if (logger) logger->logApp(function, kSeverityError, kRegistrationFailedText, table[i].repoId);
        } catch (...) {
            // the report is lost; the registration goes on
        }
    }
    return failed;
}

ValueFactoryRegistrar::ValueFactoryRegistrar(const ValueFactoryEntry* table, std::size_t count, const char* function,
                                             const char* file)
    : m_table(table), m_count(count), m_function(function), m_file(file), m_sink(&m_orbSink) {}

ValueFactoryRegistrar::~ValueFactoryRegistrar() {}

// The sink is not owned, so a replacement must outlive its use here.
void ValueFactoryRegistrar::setSink(ValueFactorySink* sink) { m_sink = sink ? sink : &m_orbSink; }

// A retry registers the whole table again, including rows that succeeded before; the sink releases
// the factories this replaces.
int ValueFactoryRegistrar::init(CORBA::ORB_ptr orb) {
    Tracer tracer(RVLogger::s_default, this, m_function, m_file, __LINE__);
    // A failure is answered: the caller then retries at the next connection.
    return registerValueFactories(orb, m_table, m_count, m_function, *m_sink) == 0 ? 0 : -1;
}

// No OrbService counts as success, so the service still loads. A service without an Orb passes nil
// on instead, which fails every row and answers -1.
int ValueFactoryRegistrar::init(int, ACE_TCHAR*[]) {
    Tracer tracer(RVLogger::s_default, this, m_function, m_file, __LINE__);
    OrbService* service = OrbService::Instance();
    if (!service) return 0;
    Orb* orb = service->getOrb();
    return init(orb ? orb->orb() : CORBA::ORB::_nil());
}

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren
