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

bool registerOne(CORBA::ORB_ptr orb, const ValueFactoryEntry& entry, ValueFactorySink& sink) {
    try {
        if (CORBA::is_nil(orb)) return false;
        CORBA::ValueFactoryBase* factory = entry.make();
        if (!factory) return false;
        try {
            sink.registerFactory(orb, entry.repoId, factory);
        } catch (...) {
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

void ValueFactorySink::registerFactory(CORBA::ORB_ptr orb, const char* repoId,
                                       CORBA::ValueFactoryBase* factory) {
    CORBA::ValueFactoryBase_var previous = orb->register_value_factory(repoId, factory);
}

int registerValueFactories(CORBA::ORB_ptr orb, const ValueFactoryEntry* table, std::size_t count,
                           const char* function, ValueFactorySink& sink) {
    int failed = 0;
    RVLogger* logger = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (registerOne(orb, table[i], sink)) continue;
        ++failed;
        if (!logger) logger = RVLogFactory::Instance()->getLogger(kRegistrarOriginator, false);
        try {
            if (logger) logger->logApp(function, kSeverityError, kRegistrationFailedText, table[i].repoId);
        } catch (...) {
            // the report is lost; the registration goes on
        }
    }
    return failed;
}

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren
