// Registers the value factories of the Framework types that arrive by value.
#ifndef FRAMEWORKREGISTRAR_H
#define FRAMEWORKREGISTRAR_H

#include <omniORB4/CORBA.h>

#include <ace/Service_Object.h>
#include <ace/Service_Config.h>

#include "ValueFactoryRegistration.h"

namespace Talvoren {
namespace Ravelstow {
namespace TL {
namespace Framework {

class FrameworkRegistrar : public virtual ACE_Service_Object {
public:
    FrameworkRegistrar();
    ~FrameworkRegistrar() override;

    // Registers every factory with `orb`, in table order. Answers 0, or -1
    // when any registration failed (each failure is reported and skipped).
    virtual int init(CORBA::ORB_ptr orb);
    // Service configurator entry: uses the ORB of OrbService::Instance();
    // 0 without one.
    int init(int argc, ACE_TCHAR* argv[]) override;

    static const ValueFactoryEntry kFactories[];
    static const std::size_t kFactoryCount;

    // Test seam: where the factories go (NULL restores the ORB).
    void setSink(ValueFactorySink* sink);

private:
    ValueFactorySink m_orbSink;
    ValueFactorySink* m_sink;
};

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren

ACE_STATIC_SVC_DECLARE(FrameworkRegistrar)
ACE_FACTORY_DECLARE(OVRA, FrameworkRegistrar)

#endif
