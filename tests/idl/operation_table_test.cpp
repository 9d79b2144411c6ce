// The 63 operations of DiskServiceMgr against the declared table, invoked
// by name through the dynamic interface so that the generated stub plays no
// part: the stand-in's skeleton must accept each argument list, record each
// argument with its declared type, answer the declared result type, and
// pass on exactly the declared user exceptions.
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ovratest;

// One row of the declared interface. The type names are keys into samples(), so a type that
// appears here for the first time needs an entry there too.
struct Operation {
    const char* name;
    std::vector<const char*> params;  // in declaration order, all in
    // "void" is handled apart by the tests and has no sample. Any other name is looked up in
    // samples().
    const char* result;
    const char* raises;  // "SE IAE", "SE" or ""
};

// Built on the first call and shared by the tests from then on. The first test also pins the
// number of rows, so adding or removing an operation means changing that count as well.
const std::vector<Operation>& operations() {
    // clang-format off
    static const std::vector<Operation> ops = {
        {"getDiskList", {"StorageServerSeq", "boolean", "boolean"}, "DiskSeq", "SE IAE"},
        {"getDiskInfo", {"Disk", "StorageServer"}, "DiskInfo", "SE IAE"},
        {"getDiskInfoList", {"StorageServerSeq", "boolean", "boolean"}, "DiskInfoSeq", "SE IAE"},
        {"getEnclosureList", {"StorageServerSeq", "boolean"}, "EnclosureSeq", "SE IAE"},
        {"getEnclosureInfo", {"Enclosure", "StorageServer"}, "EnclosureInfo", "SE IAE"},
        {"getEnclosureInfoList", {"StorageServerSeq", "boolean"}, "EnclosureInfoSeq", "SE IAE"},
        {"importEnclosure", {"Enclosure", "DiskSeq", "StorageServerSeq", "long", "PropertySeq"}, "DiskGroup", "SE IAE"},
        {"getDiskVolumeList", {"StorageServerSeq", "DiskGroup", "long"}, "DiskVolumeSeq", "SE IAE"},
        {"createDiskVolume", {"DiskVolume", "DiskGroup", "DiskSeq", "long"}, "DiskVolume", "SE IAE"},
        {"getDiskVolumeInfo", {"DiskVolume", "DiskGroup", "long"}, "DiskVolumeInfo", "SE IAE"},
        {"getDiskVolumeInfoByMediaId", {"string"}, "DiskVolumeInfo", "SE IAE"},
        {"getDiskVolumeInfoByLegacyInfo", {"string", "string", "string", "string"}, "DiskVolumeInfo", "SE IAE"},
        {"getDiskVolumeInfoByName", {"string", "string", "string", "string"}, "DiskVolumeInfo", "SE IAE"},
        {"getDiskVolumeInfoList", {"StorageServerSeq", "DiskGroup", "long"}, "DiskVolumeInfoSeq", "SE IAE"},
        {"getDiskGroupInfoListByStorageUnitLabel", {"string", "string", "string", "long", "string"}, "DiskGroupInfoSeq", "SE IAE"},
        {"getExtendedMountpointListByStorageUnitLabel", {"string", "string", "string", "long", "string"}, "MountPointSeq", "SE IAE"},
        {"updateDiskVolumeState", {"DiskVolume", "DiskGroup", "long", "long"}, "DiskVolume", "SE IAE"},
        {"deleteDiskVolume", {"DiskVolume", "DiskGroup", "long"}, "DiskVolume", "SE IAE"},
        {"updateDiskVolume", {"DiskVolume", "DiskGroup", "long"}, "DiskVolume", "SE IAE"},
        {"updateDiskVolumeList", {"DiskVolumeSeq", "DiskGroup", "long"}, "DiskVolumeSeq", "SE IAE"},
        {"mountDiskVolume", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint", "long"}, "long", "SE IAE"},
        {"unmountDiskVolume", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint"}, "long", "SE IAE"},
        {"getMountPointList", {"DiskGroup"}, "MountPointSeq", "SE IAE"},
        {"getDiskGroupList", {"StorageServerSeq", "boolean", "boolean", "long"}, "DiskGroupSeq", "SE IAE"},
        {"importDiskGroup", {"DiskGroup", "StorageServerSeq"}, "DiskGroup", "SE IAE"},
        {"createDiskGroup", {"DiskGroup", "StorageServerSeq", "DiskSeq", "long"}, "DiskGroup", "SE IAE"},
        {"mergeDiskGroups", {"DiskGroup", "DiskGroup", "PropertySeq"}, "DiskGroup", "SE IAE"},
        {"getDiskGroupInfo", {"DiskGroup", "long"}, "DiskGroupInfo", "SE IAE"},
        {"getPotentialDiskGroupInfo", {"DiskGroup"}, "DiskGroupInfo", "SE IAE"},
        {"getDiskGroupInfoList", {"StorageServerSeq", "boolean", "boolean", "long"}, "DiskGroupInfoSeq", "SE IAE"},
        {"updateDiskGroupState", {"DiskGroup", "long", "long"}, "DiskGroup", "SE IAE"},
        {"deleteDiskGroup", {"DiskGroup", "long"}, "DiskGroup", "SE IAE"},
        {"updateDiskGroup", {"DiskGroup", "long"}, "DiskGroup", "SE IAE"},
        {"getDiskStorageUnitList", {"string"}, "DiskStorageUnitSeq", "SE IAE"},
        {"getDiskStorageUnitListByDiskGroup", {"DiskGroup"}, "DiskStorageUnitSeq", "SE IAE"},
        {"createDiskStorageUnit", {"DiskStorageUnit", "DiskGroup", "DataMoverSeq"}, "DiskStorageUnit", "SE IAE"},
        {"getDiskStorageUnitInfo", {"DiskStorageUnit"}, "DiskStorageUnitInfo", "SE IAE"},
        {"getDiskStorageUnitInfoList", {"string"}, "DiskStorageUnitInfoSeq", "SE IAE"},
        {"deleteDiskStorageUnit", {"DiskStorageUnit"}, "DiskStorageUnit", "SE IAE"},
        {"updateDiskStorageUnit", {"DiskStorageUnit"}, "DiskStorageUnit", "SE IAE"},
        {"updateDiskStorageUnitList", {"DiskStorageUnitSeq"}, "DiskStorageUnitSeq", "SE IAE"},
        {"getStorageServerInfo", {"StorageServer", "long"}, "StorageServerInfo", "SE IAE"},
        {"getStorageServerInfoList", {"string", "long"}, "StorageServerInfoSeq", "SE IAE"},
        {"createStorageServer", {"StorageServer", "long"}, "StorageServer", "SE IAE"},
        {"removeStorageServer", {"StorageServer", "long"}, "StorageServer", "SE IAE"},
        {"addStorageServer", {"DiskGroup", "StorageServer"}, "long", "SE IAE"},
        {"deleteStorageServer", {"DiskGroup", "StorageServer"}, "long", "SE IAE"},
        {"updateStorageServer", {"StorageServer", "long"}, "StorageServer", "SE IAE"},
        {"addDataMover", {"DiskStorageUnit", "DataMover"}, "long", "SE IAE"},
        {"updateDataMovers", {"DiskStorageUnit", "DataMoverSeq"}, "long", "SE IAE"},
        {"deleteDataMover", {"DiskStorageUnit", "DataMover"}, "long", "SE IAE"},
        {"getServertypeInfo", {"string", "string"}, "ServertypeInfo", "SE IAE"},
        {"ping", {}, "void", ""},
        {"resetPreCommittedSpaceOnAllVolumes", {}, "void", "SE"},
        {"getObjectsByMachine", {"string", "boolean"}, "ObjSpecSeq", "SE IAE"},
        {"setGlobalAttribute", {"string", "string"}, "string", "SE IAE"},
        {"queueDiskVolumeMount", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint", "long"}, "long", "SE IAE"},
        {"dequeueDiskVolumeMount", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint"}, "long", "SE IAE"},
        {"queueDiskVolumeUnmount", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint"}, "long", "SE IAE"},
        {"dequeueDiskVolumeUnmount", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint"}, "long", "SE IAE"},
        {"getMountPoint", {"DiskVolume", "DiskGroup", "StorageServer", "MountPoint"}, "MountPoint", "SE IAE"},
        {"getStorageServerConfig", {"StorageServer", "long"}, "StorageServerConfigItemSeq", "SE IAE"},
        {"updateStorageServerConfig", {"StorageServer", "StorageServerConfigItemSeq", "long"}, "StorageServerConfigItemSeq", "SE IAE"},
    };
    // clang-format on
    return ops;
}

// A sample of each type, distinct per argument position, and its type code.
struct Sample {
    // Not owned: it points to one of the type code constants, which last as long as the process,
    // so nothing releases it. It serves both as the return type of a request and as the yardstick
    // for recorded arguments.
    CORBA::TypeCode_ptr tc;
    // Puts a sample into the Any. The int is the argument's position and varies the scalar
    // samples: position 2 gives "s2", 102 or true, and position 1 gives "s1", 101 or false. The
    // value and sequence samples do not use it.
    std::function<void(CORBA::Any&, int)> fill;
};

// VALUE and SEQ derive the key and the type code from one name: VALUE(Disk, ...) yields "Disk"
// with DS::_tc_Disk, and SEQ(Disk, ...) yields "DiskSeq" with DS::_tc_DiskSeq and a sequence of
// one element. The make expression sits inside the lambda, so it runs anew at each fill, and the
// temporary that owns the value lives until the insertion is done.
const std::map<std::string, Sample>& samples() {
    // clang-format off
    static const std::map<std::string, Sample> table = {
        {"string", {CORBA::_tc_string, [](CORBA::Any& a, int i) { a <<= ("s" + std::to_string(i)).c_str(); }}},
        {"long", {CORBA::_tc_long, [](CORBA::Any& a, int i) { a <<= CORBA::Long(100 + i); }}},
        {"boolean", {CORBA::_tc_boolean, [](CORBA::Any& a, int i) { a <<= CORBA::Any::from_boolean(i % 2 == 0); }}},
#define VALUE(T, make) {#T, {DS::_tc_##T, [](CORBA::Any& a, int) { a <<= make.in(); }}}
#define SEQ(T, make) {#T "Seq", {DS::_tc_##T##Seq, [](CORBA::Any& a, int) { a <<= seqOf<DS::T##Seq>(make); }}}
        VALUE(Disk, makeDisk("d", "")), VALUE(StorageServer, makeStorageServer("ss", "t")),
        VALUE(Enclosure, makeEnclosure("e")), VALUE(DiskGroup, makeDiskGroup("dg", "")),
        VALUE(DiskVolume, makeDiskVolume("dv", "")), VALUE(MountPoint, makeMountPoint("/p")),
        VALUE(DiskStorageUnit, makeDiskStorageUnit("u")), VALUE(DataMover, makeDataMover("m")),
        VALUE(DiskInfo, (makeDiskInfo())), VALUE(EnclosureInfo, makeEnclosureInfo(nullptr)),
        VALUE(DiskVolumeInfo, makeDiskVolumeInfo(nullptr)),
        VALUE(DiskGroupInfo, makeDiskGroupInfo(nullptr)),
        VALUE(DiskStorageUnitInfo, (makeDiskStorageUnitInfo())),
        VALUE(StorageServerInfo, makeStorageServerInfo(nullptr)),
        VALUE(ServertypeInfo, (makeServertypeInfo())),
        SEQ(StorageServer, makeStorageServer("ss", "t")), SEQ(Disk, makeDisk("d")),
        SEQ(Property, makeProperty("n", "v")), SEQ(DiskVolume, makeDiskVolume("dv", "")),
        SEQ(DataMover, makeDataMover("m")), SEQ(DiskStorageUnit, makeDiskStorageUnit("u")),
        SEQ(StorageServerConfigItem, makeConfigItem("c", "v", 1)),
        SEQ(DiskInfo, (makeDiskInfo())), SEQ(Enclosure, makeEnclosure("e")),
        SEQ(EnclosureInfo, makeEnclosureInfo(nullptr)),
        SEQ(DiskVolumeInfo, makeDiskVolumeInfo(nullptr)), SEQ(MountPoint, makeMountPoint("/p")),
        SEQ(DiskGroup, makeDiskGroup("dg", "")), SEQ(DiskGroupInfo, makeDiskGroupInfo(nullptr)),
        SEQ(DiskStorageUnitInfo, (makeDiskStorageUnitInfo())),
        SEQ(StorageServerInfo, makeStorageServerInfo(nullptr)), SEQ(ObjSpec, makeObjSpec("o", "")),
#undef VALUE
#undef SEQ
    };
    // clang-format on
    return table;
}

const Sample& sample(const std::string& type) {
    auto it = samples().find(type);
    // Names the type that has no entry, so a misspelt name in the operation table is easy to find.
    // gtest reports the exception as a failure of the running test.
    if (it == samples().end()) throw std::runtime_error("no sample of " + type);
    return it->second;
}

// invoke sends a request and leaves the outcome inside it; outcome then turns that into a string,
// so that success, user exceptions and system exceptions can all be compared with one EXPECT_EQ.
class OperationTableTest : public StandInTest {
protected:
    // Invokes op by name with a sample of each declared parameter type; the
    // result (or the exception) is left in the request.
    CORBA::Request_ptr invoke(const Operation& op) {
        DS::DiskServiceMgr_var mgr = standin().manager();
        // The request is built from the name alone, so nothing on the client's side checks the
        // name or the argument list. Any mismatch has to be found by the server's skeleton.
        CORBA::Request_var req = mgr->_request(op.name);
        // add_in_arg returns the Any inside the request, and fill writes straight into it. The
        // arguments carry no names, so their order is what matters. For getDiskInfoList they are a
        // sequence of one server, then false, then true.
        for (size_t i = 0; i < op.params.size(); ++i) sample(op.params[i]).fill(req->add_in_arg(), static_cast<int>(i));
        // Must be set before the request is invoked: without a stub, the type code is what tells
        // the ORB how to decode the reply.
        req->set_return_type(std::string(op.result) == "void" ? CORBA::_tc_void : sample(op.result).tc);
        // Both exceptions are listed for every operation, whatever its row declares. If the server
        // let an undeclared one through, it would be decoded here and show up under its own
        // repository id instead of being hidden by the client.
        req->exceptions()->add(FW::_tc_ServiceException);
        req->exceptions()->add(FW::_tc_IllegalArgumentException);
        try {
            req->invoke();
        } catch (const CORBA::SystemException& e) {
            // Covers a system exception that invoke throws. One that is stored in the request
            // instead is not a failure at this point and is left for outcome to report.
            ADD_FAILURE() << op.name << ": " << describe(e);
        }
        // Hands the reference to the caller, who has to keep it in a Request_var or release it.
        return req._retn();
    }

    // Repository id of the user exception a request ended with, or the system
    // exception's name, or "" for none.
    static std::string outcome(CORBA::Request_ptr req) {
        // The pointer belongs to the request's environment and is valid only while the request
        // lives, so it is not released here.
        CORBA::Exception* ex = req->env()->exception();
        if (!ex) return "";
        // The dynamic interface delivers a user exception wrapped in UnknownUserException, with
        // the real one in an Any. The repository id is therefore read from the type code of that
        // Any.
        if (auto* user = CORBA::UnknownUserException::_downcast(ex)) {
            CORBA::TypeCode_var tc = user->exception().type();
            // The id is copied into the returned string before tc releases the type code that owns
            // the characters.
            return tc->id();
        }
        // For a system exception this is the bare name, such as "UNKNOWN", which cannot be
        // mistaken for a repository id.
        return ex->_name();
    }
};

TEST_F(OperationTableTest, EveryOperationTakesItsDeclaredParametersAndAnswersItsResult) {
    ASSERT_EQ(63u, operations().size());
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        // Clears the calls of the previous operation. Without it the journal would hold more than
        // one entry and the size check below would fail from the second row on.
        standin().reset();
        const std::string result = op.result;
        CORBA::Any answer;
        // The result is filled as if at position 0, so a string result is "s0" and a long result
        // is 100. For void the Any stays empty.
        if (result != "void") sample(result).fill(answer, 0);
        // The qualified name is needed because the local variable answer hides the function of the
        // same name.
        standin().script(op.name, ovratest::answer(answer));
        CORBA::Request_var req = invoke(op);
        EXPECT_EQ("", outcome(req));
        if (result != "void") {
            CORBA::TypeCode_var got = req->return_value().type();
            // equivalent looks through typedefs, so an alias of the declared type counts as a
            // match and a different structure does not.
            EXPECT_TRUE(got->equivalent(sample(result).tc)) << got->id();
        }

        std::vector<RecordedCall> calls = standin().journal();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(op.name, calls[0].op);
        // A fatal check, because the loop below indexes the recorded arguments by the declared
        // count.
        ASSERT_EQ(op.params.size(), calls[0].args.size());
        for (size_t i = 0; i < op.params.size(); ++i) {
            // The type comes from the server's record of the call, so it shows what the skeleton
            // took the argument for, not what the client put in.
            CORBA::TypeCode_var recorded = calls[0].args[i].type();
            EXPECT_TRUE(recorded->equivalent(sample(op.params[i]).tc)) << "parameter " << i << " is " << recorded->id();
        }
    }
}

// Each scripted user exception arrives only where the operation declares it;
// anywhere else the server turns it into UNKNOWN.
TEST_F(OperationTableTest, EveryOperationRaisesOnlyItsDeclaredUserExceptions) {
    const std::string se = FW::ServiceException::_PD_repoId;
    const std::string iae = FW::IllegalArgumentException::_PD_repoId;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        // The added blanks let whole words be searched for: "SE IAE" becomes " SE IAE ", which
        // contains both " SE " and " IAE ". An empty entry becomes two blanks and contains
        // neither.
        const std::string raises = std::string(" ") + op.raises + " ";
        // The replies are used in this order, so the first call below meets the ServiceException
        // and the second the IllegalArgumentException. Scripts left from earlier rows do no harm,
        // because they belong to other operations.
        standin().script(op.name, {serviceException(1, "x", 1), illegalArgument("a")});
        CORBA::Request_var first = invoke(op);
        EXPECT_EQ(raises.find(" SE ") != std::string::npos ? se : "UNKNOWN", outcome(first));
        CORBA::Request_var second = invoke(op);
        // Expected outcomes differ by row: with "SE IAE" both ids arrive,
        // resetPreCommittedSpaceOnAllVolumes gives the first id and then UNKNOWN, and ping gives
        // UNKNOWN twice.
        EXPECT_EQ(raises.find(" IAE ") != std::string::npos ? iae : "UNKNOWN", outcome(second));
    }
}

TEST_F(OperationTableTest, OperationNamesAreCaseSensitive) {
    DS::DiskServiceMgr_var mgr = standin().manager();
    // Differs from the real operation ping in case alone. ping answers without a script, so a
    // server that ignored case would reply normally and leave no exception.
    CORBA::Request_var req = mgr->_request("PING");
    req->set_return_type(CORBA::_tc_void);
    try {
        req->invoke();
    } catch (const CORBA::SystemException&) {}
    // Checked first and fatally, since the next line dereferences the pointer. The result is read
    // from the request, so an exception that invoke also throws can be dropped above.
    ASSERT_NE(nullptr, req->env()->exception());
    EXPECT_STREQ("BAD_OPERATION", req->env()->exception()->_name());
}

}  // namespace
