// A reply the client cannot read (no value factory for DiskGroupInfo in
// this process) still reaches the handler: as MARSHAL at <op>_excep.
#include "ami_handler.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ovratest;

class UnreadableReplyTest : public StandInTest {};

TEST_F(UnreadableReplyTest, ReachesExcepAsMarshal) {
    // The fixture registered every factory already: take this one away.
    CORBA::ORB_ptr orb = clientOrb();
    orb->unregister_value_factory(DS::DiskGroupInfo::_PD_repoId);
    CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(obj);
    PortableServer::POAManager_var manager = poa->the_POAManager();
    manager->activate();
    RecordingHandler* handler = new RecordingHandler;
    PortableServer::ObjectId_var id = poa->activate_object(handler);
    CORBA::Object_var ref = poa->id_to_reference(id);
    DS::AMI_DiskServiceMgrHandler_var h = DS::AMI_DiskServiceMgrHandler::_narrow(ref);

    DiskGroupInfoFields pool;
    pool.name = "pool";
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(makeDiskGroup("dg", "g"), pool);
    standin().script("getDiskGroupInfo", answerWith(info.in()));
    DS::DiskServiceMgr_var mgr = standin().manager();
    mgr->sendc_getDiskGroupInfo(h, makeDiskGroup("dg", "g"), 1);

    std::vector<HandlerEvent> events = handler->waitFor(1);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("getDiskGroupInfo_excep", events[0].op);
    ASSERT_TRUE(events[0].holder.in());
    EXPECT_TRUE(events[0].holder->is_system_exception());
    EXPECT_THROW(events[0].holder->raise_getDiskGroupInfo(), CORBA::MARSHAL);

    // the connection stays usable
    standin().script("ping", voidAnswer());
    mgr->sendc_ping(h);
    events = handler->waitFor(2);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("ping", events[1].op);

    poa->deactivate_object(id);
    handler->_remove_ref();
}

}  // namespace
