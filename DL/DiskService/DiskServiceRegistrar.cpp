/*
 * Pairs the repository id of each listed value type with a function that makes its factory, and
 * hands that table to the base class under this registrar's name. The ACE macros at the end let
 * the service configurator create the registrar by name.
 */
#include "DiskServiceRegistrar.h"

#include "DiskService.hh"
#include "rvbase.h"
#include "rvorb.h"

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

using TL::Framework::makeValueFactory;
using TL::Framework::registerValueFactories;

// Pastes _init onto the name, so a row takes an unqualified type: Disk gives Disk::_PD_repoId and
// makeValueFactory<Disk_init>.
#define OVRA_FACTORY_ROW(T) \
    { T::_PD_repoId, &makeValueFactory<T##_init> }
const ValueFactoryEntry DiskServiceRegistrar::kFactories[] = {
    OVRA_FACTORY_ROW(MountPoint),
    OVRA_FACTORY_ROW(DiskVolume),
    OVRA_FACTORY_ROW(Property),
    OVRA_FACTORY_ROW(StorageServerConfigItem),
    OVRA_FACTORY_ROW(DiskStorageUnitInfo),
    OVRA_FACTORY_ROW(DiskInfo),
    OVRA_FACTORY_ROW(StorageServer),
    OVRA_FACTORY_ROW(Enclosure),
    OVRA_FACTORY_ROW(StorageServerCredentials),
    OVRA_FACTORY_ROW(ObjSpec),
    OVRA_FACTORY_ROW(DiskStorageUnit),
    OVRA_FACTORY_ROW(DiskServiceExceptionDetails),
    OVRA_FACTORY_ROW(ServertypeInfo),
    OVRA_FACTORY_ROW(EnclosureInfo),
    OVRA_FACTORY_ROW(Disk),
    OVRA_FACTORY_ROW(DiskGroup),
    OVRA_FACTORY_ROW(DiskVolumeInfo),
    OVRA_FACTORY_ROW(DiskGroupInfo),
    OVRA_FACTORY_ROW(StorageServerInfo),
    OVRA_FACTORY_ROW(DataMover),
};
#undef OVRA_FACTORY_ROW
// Computed here because the header declares the array without a bound, so sizeof works only after
// the definition above.
const std::size_t DiskServiceRegistrar::kFactoryCount = sizeof kFactories / sizeof kFactories[0];

DiskServiceRegistrar::DiskServiceRegistrar()
    : ACE_Service_Object(nullptr),
      ValueFactoryRegistrar(kFactories, kFactoryCount, "DiskServiceRegistrar::init", "DiskServiceRegistrar") {}
DiskServiceRegistrar::~DiskServiceRegistrar() {}

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren

// The flags make ACE delete both the registrar and its service record on removal.
ACE_FACTORY_NAMESPACE_DEFINE(OVRA, DiskServiceRegistrar, Talvoren::Ravelstow::DL::DiskService::DiskServiceRegistrar)
ACE_STATIC_SVC_DEFINE(DiskServiceRegistrar, ACE_TEXT("DiskServiceRegistrar"), ACE_SVC_OBJ_T,
                      &ACE_SVC_NAME(DiskServiceRegistrar), ACE_Service_Type::DELETE_OBJ | ACE_Service_Type::DELETE_THIS,
                      0)
