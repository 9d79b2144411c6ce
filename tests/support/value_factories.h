// Value factories of every valuetype of the Framework and DiskService
// modules, for the test processes (clients and the stand-in server).
#pragma once

#include <omniORB4/CORBA.h>

#include <string>
#include <vector>

namespace ovratest {

// Repository ids of all valuetypes that have a factory.
const std::vector<std::string>& valueFactoryIds();

// Registers the generated factory of every id in valueFactoryIds() except
// those in skip. Registering again replaces the factory with an equal one.
void registerValueFactories(CORBA::ORB_ptr orb, const std::vector<std::string>& skip = {});

}  // namespace ovratest
