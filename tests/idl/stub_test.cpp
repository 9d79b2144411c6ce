// The DiskServiceMgr reference as callers see it: narrowing, identity,
// nil handling, and what a reply of an unexpected value type gives.
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <omniORB4/cdrStream.h>

#include <functional>

namespace {

using namespace ovratest;

const char* const kManagerId = "IDL:Talvoren/Ravelstow/DL/DiskService/DiskServiceMgr:1.0";
const char* const kObjectId = "IDL:omg.org/CORBA/Object:1.0";

// A reference to a port where nothing listens: any request fails at once.
CORBA::Object_ptr deadObject() {
    return clientOrb()->string_to_object("corbaloc::127.0.0.1:1/DiskService.DiskServiceMgr");
}

TEST(DiskServiceMgrStub, NilInGivesNilOutWithoutARequest) {
    clientOrb();
    CORBA::Object_var nil = CORBA::Object::_nil();
    DS::DiskServiceMgr_var narrowed = DS::DiskServiceMgr::_narrow(nil);
    EXPECT_TRUE(CORBA::is_nil(narrowed));
    DS::DiskServiceMgr_var unchecked = DS::DiskServiceMgr::_unchecked_narrow(nil);
    EXPECT_TRUE(CORBA::is_nil(unchecked));
    DS::DiskServiceMgr_ptr dup = DS::DiskServiceMgr::_duplicate(DS::DiskServiceMgr::_nil());
    EXPECT_TRUE(CORBA::is_nil(dup));
    DS::DiskServiceMgr_var empty;  // destroying an empty holder does nothing
    EXPECT_TRUE(CORBA::is_nil(empty.in()));
    EXPECT_STREQ(kManagerId, DS::DiskServiceMgr::_PD_repoId);
}

// The interface's own id and the Object id are answered by the stub itself:
// a reference to a dead server answers them, and fails for any other id.
TEST(DiskServiceMgrStub, OwnIdsNeedNoRequestOtherIdsDo) {
    CORBA::Object_var obj = deadObject();
    DS::DiskServiceMgr_var mgr = DS::DiskServiceMgr::_unchecked_narrow(obj);
    ASSERT_FALSE(CORBA::is_nil(mgr));
    EXPECT_TRUE(mgr->_is_a(kManagerId));
    EXPECT_TRUE(mgr->_is_a(kObjectId));
    EXPECT_THROW(mgr->_is_a("IDL:Talvoren/Ravelstow/DL/DiskService/diskServiceMgr:1.0"), CORBA::TRANSIENT);
    EXPECT_THROW(mgr->_is_a("IDL:Talvoren/Ravelstow/DL/DiskService/DiskServiceMgr:1.0 "), CORBA::TRANSIENT);
    // a failing remote _is_a passes out of _narrow unchanged
    EXPECT_THROW(DS::DiskServiceMgr::_narrow(obj), CORBA::TRANSIENT);
}

TEST(DiskServiceMgrStub, DuplicateCountsAndTheHolderReleases) {
    CORBA::Object_var obj = deadObject();
    DS::DiskServiceMgr_ptr mgr = DS::DiskServiceMgr::_unchecked_narrow(obj);
    {
        DS::DiskServiceMgr_var second = DS::DiskServiceMgr::_duplicate(mgr);
        EXPECT_EQ(mgr, second.in());
    }
    // still alive after the duplicate's holder let go
    EXPECT_TRUE(mgr->_is_a(kManagerId));
    CORBA::release(mgr);
}

class DiskServiceMgrNarrowTest : public StandInTest {};

// _narrow asks the object: the manager narrows, the stand-in's control
// object (another interface on the same server) does not.
TEST_F(DiskServiceMgrNarrowTest, OnlyADiskServiceMgrNarrows) {
    CORBA::Object_var managerObj = clientOrb()->string_to_object(standin().managerUri().c_str());
    DS::DiskServiceMgr_var mgr = DS::DiskServiceMgr::_narrow(managerObj);
    ASSERT_FALSE(CORBA::is_nil(mgr));
    EXPECT_NO_THROW(mgr->ping());
    EXPECT_FALSE(mgr->_is_a("IDL:StandIn/Control:1.0"));

    StandIn::Control_var control = standin().control();
    DS::DiskServiceMgr_var notManager = DS::DiskServiceMgr::_narrow(control);
    EXPECT_TRUE(CORBA::is_nil(notManager));
}

// ---- values of another type where a value is declared --------------------

// Unmarshals what `write` put into a stream as a value of type T. The
// writers name a base as the formal type, so that the repository id of the
// actual type travels (omniORB leaves it out when the two are equal).
template <class T>
typename T::_var_type readAs(const std::function<void(cdrMemoryStream&)>& write) {
    cdrMemoryStream ms;
    write(ms);
    ms.clearValueTracker();
    return T::_NP_unmarshal(ms);
}

// A derived value arrives as itself; a value of an unrelated type is
// refused with BAD_PARAM (the ORB does not answer nil for it), as the stub
// then raises out of the call.
TEST(DiskServiceMgrStub, DeclaredTypeAcceptsDerivedAndRefusesUnrelatedValues) {
    clientOrb();
    DS::DiskGroup_var group = makeDiskGroup("dg", "g1");
    DS::ObjSpec_var asObjSpec =
        readAs<DS::ObjSpec>([&](cdrMemoryStream& ms) { DS::ObjSpec::_NP_marshal(group.in(), ms); });
    ASSERT_NE(nullptr, asObjSpec.in());
    EXPECT_NE(nullptr, DS::DiskGroup::_downcast(asObjSpec.in()));

    struct Case {
        const char* what;
        std::function<void(cdrMemoryStream&)> write;
    } cases[] = {
        {"Property as DiskGroupInfo",
         [](cdrMemoryStream& ms) {
             DS::Property_var p = makeProperty("OVRA::flags", "1");
             FW::BaseObject::_NP_marshal(p.in(), ms);
         }},
        {"DiskVolume as DiskGroupInfo",
         [](cdrMemoryStream& ms) {
             DS::DiskVolume_var v = makeDiskVolume("dv", "v1");
             FW::BaseObject::_NP_marshal(v.in(), ms);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(readAs<DS::DiskGroupInfo>(c.write), CORBA::BAD_PARAM);
    }
    DS::DiskVolume_var volume = makeDiskVolume("dv", "v1");
    EXPECT_THROW(readAs<DS::DiskGroup>([&](cdrMemoryStream& ms) { DS::ObjSpec::_NP_marshal(volume.in(), ms); }),
                 CORBA::BAD_PARAM);
    // the null value is no error
    EXPECT_EQ(nullptr,
              readAs<DS::DiskGroupInfo>([](cdrMemoryStream& ms) { DS::DiskGroupInfo::_NP_marshal(nullptr, ms); }).in());
}

}  // namespace
