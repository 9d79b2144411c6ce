// A reply carrying a value whose factory this process has not registered.
// omniORB keeps one factory table per process, hence an executable of its own.
#include "standin_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ovratest;

class MissingFactoryTest : public StandInTest {
public:
    static void SetUpTestSuite() {
        // first use of the ORB in this process: every factory but these two
        clientOrb({DS::Disk::_PD_repoId, DS::StorageServerCredentials::_PD_repoId});
        StandInTest::SetUpTestSuite();
    }
};

TEST_F(MissingFactoryTest, UnregisteredValueRaisesMarshalAndTheConnectionStaysUsable) {
    CORBA::ValueFactoryBase_var groupFactory = clientOrb()->lookup_value_factory(DS::DiskGroup::_PD_repoId);
    CORBA::ValueFactoryBase_var diskFactory = clientOrb()->lookup_value_factory(DS::Disk::_PD_repoId);
    ASSERT_NE(nullptr, groupFactory.in());
    ASSERT_EQ(nullptr, diskFactory.in());

    standin().script("getDiskList", answerWith(seqOf<DS::DiskSeq>(makeDisk("d1"))));
    DS::DiskServiceMgr_var mgr = standin().manager();
    try {
        DS::DiskSeq_var disks = mgr->getDiskList(DS::StorageServerSeq(), true, true);
        FAIL() << "no exception";
    } catch (const CORBA::MARSHAL& e) {
        EXPECT_EQ(CORBA::COMPLETED_YES, e.completed());
    }
    EXPECT_NO_THROW(mgr->ping());
}

// The library never reads the credentials, yet without their factory the
// whole storage server info fails to arrive.
TEST_F(MissingFactoryTest, CredentialsWithoutFactoryFailTheStorageServerInfo) {
    DS::StorageServer_var host = makeStorageServer("ss1", "AdvancedDisk");
    DS::StorageServerCredentials_var credentials = makeCredentials("user", "secret");
    standin().script("getStorageServerInfo", {answerWith(makeStorageServerInfo(host, "ss1", credentials).in()),
                                              answerWith(makeStorageServerInfo(host, "ss1", nullptr).in())});
    DS::DiskServiceMgr_var mgr = standin().manager();
    EXPECT_THROW(DS::StorageServerInfo_var info = mgr->getStorageServerInfo(host, 0), CORBA::MARSHAL);
    DS::StorageServerInfo_var info = mgr->getStorageServerInfo(host, 0);
    ASSERT_NE(nullptr, info.in());
    EXPECT_EQ(nullptr, info->credentials());
    EXPECT_STREQ("AdvancedDisk", info->host()->servertype());
}

}  // namespace
