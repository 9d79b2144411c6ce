// Registers the value factories of the DiskService value types.
#ifndef DISKSERVICEREGISTRAR_H
#define DISKSERVICEREGISTRAR_H

#include <omniORB4/CORBA.h>

#include <ace/Service_Config.h>
#include <ace/Service_Object.h>

#include "ValueFactoryRegistration.h"

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

using TL::Framework::ValueFactoryEntry;
using TL::Framework::ValueFactoryRegistrar;
using TL::Framework::ValueFactorySink;

class DiskServiceRegistrar : public ValueFactoryRegistrar {
public:
    DiskServiceRegistrar();
    ~DiskServiceRegistrar() override;

    static const ValueFactoryEntry kFactories[];
    static const std::size_t kFactoryCount;
};

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren

ACE_STATIC_SVC_DECLARE(DiskServiceRegistrar)
ACE_FACTORY_DECLARE(OVRA, DiskServiceRegistrar)

#endif
