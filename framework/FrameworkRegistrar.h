// Registers the value factories of the Framework types that arrive by value.
#ifndef FRAMEWORKREGISTRAR_H
#define FRAMEWORKREGISTRAR_H

#include <omniORB4/CORBA.h>

#include <ace/Service_Config.h>
#include <ace/Service_Object.h>

#include "ValueFactoryRegistration.h"

namespace Talvoren {
namespace Ravelstow {
namespace TL {
namespace Framework {

class FrameworkRegistrar : public ValueFactoryRegistrar {
public:
    FrameworkRegistrar();
    ~FrameworkRegistrar() override;

    static const ValueFactoryEntry kFactories[];
    static const std::size_t kFactoryCount;
};

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren

ACE_STATIC_SVC_DECLARE(FrameworkRegistrar)
ACE_FACTORY_DECLARE(OVRA, FrameworkRegistrar)

#endif
