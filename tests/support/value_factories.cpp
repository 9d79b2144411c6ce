#include "value_factories.h"

#include <DiskService.hh>
#include <Framework.hh>

#include <algorithm>
#include <functional>
#include <utility>

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;

namespace ovratest {
namespace {

using FactoryMaker = std::function<CORBA::ValueFactoryBase*()>;

const std::vector<std::pair<std::string, FactoryMaker>>& factoryTable() {
#define FACTORY(NS, T)                                     \
    {                                                      \
        NS::T::_PD_repoId, [] { return new NS::T##_init; } \
    }
    // clang-format off
    static const std::vector<std::pair<std::string, FactoryMaker>> table = {
        FACTORY(FW, ExpansionAttribute), FACTORY(FW, BaseObject),
        FACTORY(FW, MessageItem), FACTORY(FW, StringMessageItem),
        FACTORY(FW, NumericMessageItem), FACTORY(FW, Message),
        FACTORY(FW, ServiceExceptionDetails), FACTORY(FW, ErrorCodeExceptionDetails),
        FACTORY(FW, IllegalArgumentExceptionDetails),
        FACTORY(DS, Property), FACTORY(DS, ObjSpec), FACTORY(DS, DiskGroup),
        FACTORY(DS, DiskVolume), FACTORY(DS, DiskVolumeInfo), FACTORY(DS, StorageServer),
        FACTORY(DS, DataMover), FACTORY(DS, Disk), FACTORY(DS, DiskGroupInfo),
        FACTORY(DS, MountPoint), FACTORY(DS, StorageServerConfigItem), FACTORY(DS, Enclosure),
        FACTORY(DS, EnclosureInfo), FACTORY(DS, StorageServerCredentials),
        FACTORY(DS, StorageServerInfo), FACTORY(DS, DiskInfo), FACTORY(DS, DiskStorageUnit),
        FACTORY(DS, DiskStorageUnitInfo), FACTORY(DS, ServertypeInfo),
        FACTORY(DS, DiskServiceExceptionDetails),
    };
    // clang-format on
#undef FACTORY
    return table;
}

// The DiskService type codes refer to the Framework ones by forward
// reference; from a static archive the Framework type codes are linked only
// when something names them, and an Any of a DiskService value then fails
// to marshal with BAD_TYPECODE.
void linkFrameworkTypeCodes() {
    CORBA::TypeCode_var framework = CORBA::TypeCode::_duplicate(FW::_tc_BaseObject);
    CORBA::TypeCode_var diskService = CORBA::TypeCode::_duplicate(DS::_tc_ObjSpec);
}

}  // namespace

const std::vector<std::string>& valueFactoryIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        for (const auto& entry : factoryTable()) v.push_back(entry.first);
        return v;
    }();
    return ids;
}

void registerValueFactories(CORBA::ORB_ptr orb, const std::vector<std::string>& skip) {
    linkFrameworkTypeCodes();
    for (const auto& entry : factoryTable()) {
        if (std::find(skip.begin(), skip.end(), entry.first) != skip.end()) continue;
        CORBA::ValueFactoryBase* factory = entry.second();
        CORBA::ValueFactoryBase_var previous = orb->register_value_factory(entry.first.c_str(), factory);
        factory->_remove_ref();  // the ORB keeps its own reference
    }
}

}  // namespace ovratest
