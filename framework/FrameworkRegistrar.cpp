/*
 * Supplies the table of value factories for the Framework types and passes it to
 * ValueFactoryRegistrar, whose init does the registering. The macros at the end let the ACE
 * service configurator create the registrar by name and run that init.
 */
#include "FrameworkRegistrar.h"

#include "Framework.hh"
#include "rvbase.h"
#include "rvorb.h"

namespace Talvoren {
namespace Ravelstow {
namespace TL {
namespace Framework {

// OVRA_FACTORY_ROW(Message) gives { Message::_PD_repoId, &makeValueFactory<Message_init> }. The
// name is pasted to _init, so it must be written unqualified.
#define OVRA_FACTORY_ROW(T) \
    { T::_PD_repoId, &makeValueFactory<T##_init> }
const ValueFactoryEntry FrameworkRegistrar::kFactories[] = {
    OVRA_FACTORY_ROW(NumericMessageItem),
    OVRA_FACTORY_ROW(MessageItem),
    OVRA_FACTORY_ROW(IllegalArgumentExceptionDetails),
    OVRA_FACTORY_ROW(Message),
    OVRA_FACTORY_ROW(ErrorCodeExceptionDetails),
    OVRA_FACTORY_ROW(ServiceExceptionDetails),
    OVRA_FACTORY_ROW(StringMessageItem),
};
#undef OVRA_FACTORY_ROW
// Computed here because the header declares the array without a bound, so sizeof works only after
// the definition.
const std::size_t FrameworkRegistrar::kFactoryCount = sizeof kFactories / sizeof kFactories[0];

// ACE_Service_Object is a virtual base, so this most derived class has to construct it itself.
FrameworkRegistrar::FrameworkRegistrar()
    : ACE_Service_Object(nullptr),
      ValueFactoryRegistrar(kFactories, kFactoryCount, "FrameworkRegistrar::init", "FrameworkRegistrar") {}
FrameworkRegistrar::~FrameworkRegistrar() {}

}  // namespace Framework
}  // namespace TL
}  // namespace Ravelstow
}  // namespace Talvoren

ACE_FACTORY_NAMESPACE_DEFINE(OVRA, FrameworkRegistrar, Talvoren::Ravelstow::TL::Framework::FrameworkRegistrar)
ACE_STATIC_SVC_DEFINE(FrameworkRegistrar, ACE_TEXT("FrameworkRegistrar"), ACE_SVC_OBJ_T,
                      &ACE_SVC_NAME(FrameworkRegistrar), ACE_Service_Type::DELETE_OBJ | ACE_Service_Type::DELETE_THIS,
                      0)
