// Request information of DiskServiceMgr and of its reply handler: what an
// interceptor reads of arguments, user exceptions and results.
#include "DiskServiceMgrRequestInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>

#include "operation_samples.h"
#include "value_factories.h"
#include "values.h"

namespace {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;
namespace ops = ovra::dsm_ops;
using ovra::AMI_DiskServiceMgrHandlerRequestInfo;
using ovra::ArgKind;
using ovra::DiskServiceMgrRequestInfo;
using ovratest::makeDiskGroup;
using ovratest::makeDiskVolume;
using ovratest::makeMountPoint;
using ovratest::makeStorageServer;

// Checks that request information hands out arguments, exceptions and results as copies in Anys,
// and that the operation table agrees with the stub omniidl generates. One ORB is started before
// the tests, with the value factories registered. The first tests build single requests by hand
// and read them back. The later ones expand the operation list macro into rows, which hold the
// stub signature comparison plus sample call, reply and exception information, and loop over them.
// Request information refers to its arguments, so these must stay alive until it has been read.
class OrbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        int argc = 0;
        orb_ = CORBA::ORB_init(argc, nullptr);
        ovratest::registerValueFactories(orb_);
    }
    void TearDown() override { orb_->destroy(); }

private:
    CORBA::ORB_var orb_;
};
// GoogleTest takes ownership of the environment, so nothing deletes it here. The constant exists
// for its initialiser, which registers the environment before the tests run.
const auto* const kOrb = ::testing::AddGlobalTestEnvironment(new OrbEnvironment);

// Uses equivalent() rather than equal(), so an alias of the same type still matches. The _var
// releases the TypeCode that type() returns; tc stays the caller's.
bool sameType(const CORBA::Any& any, CORBA::TypeCode_ptr tc) {
    CORBA::TypeCode_var type = any.type();
    return type->equivalent(tc);
}

// Tells an entry that was left empty (tk_null) from the result of an operation that returns
// nothing (tk_void).
CORBA::TCKind kindOf(const CORBA::Any& any) {
    CORBA::TypeCode_var type = any.type();
    return type->kind();
}

// The name of the ObjSpec-derived value in an Any, or "<nil>".
template <class T>
std::string valueName(const CORBA::Any& any) {
    T* v = nullptr;
    // A nil value still extracts successfully and leaves v null, so a failure here means a wrong
    // type. EXPECT is used because ASSERT cannot return from a function with a result. The Any
    // keeps ownership of v.
    EXPECT_TRUE(any >>= v);
    return v ? std::string(v->name()) : "<nil>";
}

TEST(DiskServiceMgrRequestInfo, OperationsWithoutParameters) {
    struct Case {
        DiskServiceMgrRequestInfo info;
        std::vector<CORBA::TypeCode_ptr> raises;
    };
    Case cases[] = {
        {DiskServiceMgrRequestInfo::for_call<ops::ping>(), {}},
        {DiskServiceMgrRequestInfo::for_call<ops::resetPreCommittedSpaceOnAllVolumes>(), {FW::_tc_ServiceException}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.operation().name);
        Dynamic::ParameterList_var args = c.info.arguments();
        EXPECT_EQ(0u, args->length());
        Dynamic::ExceptionList_var excs = c.info.exceptions();
        ASSERT_EQ(c.raises.size(), excs->length());
        for (CORBA::ULong i = 0; i < excs->length(); ++i) EXPECT_TRUE(excs[i]->equal(c.raises[i]));
        // A void operation has a result to read without any set_result(), unlike mountDiskVolume
        // below, which throws until its result is set.
        CORBA::Any_var result = c.info.result();
        EXPECT_EQ(CORBA::tk_void, kindOf(result.in()));
    }
}

TEST(DiskServiceMgrRequestInfo, NilDiskGroupIsANilValueOfItsType) {
    DS::DiskGroup* group = nullptr;
    auto info = DiskServiceMgrRequestInfo::for_call<ops::getDiskGroupInfo>(group, 2);
    Dynamic::ParameterList_var args = info.arguments();
    ASSERT_EQ(2u, args->length());
    // The entry must keep the declared type even though the pointer is null; an empty Any would
    // lose it.
    EXPECT_TRUE(sameType(args[0].argument, DS::_tc_DiskGroup));
    EXPECT_EQ("<nil>", valueName<DS::DiskGroup>(args[0].argument));
    // Starts at a value other than the expected 2, so an extraction that stores nothing cannot
    // pass the comparison.
    CORBA::Long mode = -1;
    EXPECT_TRUE(args[1].argument >>= mode);
    EXPECT_EQ(2, mode);
    EXPECT_EQ(Dynamic::PARAM_IN, args[0].mode);
    EXPECT_EQ(Dynamic::PARAM_IN, args[1].mode);
}

TEST(DiskServiceMgrRequestInfo, MountDiskVolumeShowsFiveArgumentsAndTheLongResult) {
    DS::DiskVolume_var volume = makeDiskVolume("vol", "v1");
    DS::DiskGroup_var group = makeDiskGroup("dg", "g1");
    DS::StorageServer_var server = makeStorageServer("sts", "AdvancedDisk");
    DS::MountPoint_var mount = makeMountPoint("/mnt/a");
    auto info =
        DiskServiceMgrRequestInfo::for_call<ops::mountDiskVolume>(volume.in(), group.in(), server.in(), mount.in(), 7);

    Dynamic::ParameterList_var args = info.arguments();
    ASSERT_EQ(5u, args->length());
    // Listed in parameter order, since the loop compares by position: entry 3 must be a MountPoint
    // and entry 4 the long.
    const CORBA::TypeCode_ptr types[] = {DS::_tc_DiskVolume, DS::_tc_DiskGroup, DS::_tc_StorageServer,
                                         DS::_tc_MountPoint, CORBA::_tc_long};
    for (CORBA::ULong i = 0; i < 5; ++i) {
        EXPECT_TRUE(sameType(args[i].argument, types[i])) << i;
        EXPECT_EQ(Dynamic::PARAM_IN, args[i].mode) << i;
    }
    EXPECT_EQ("vol", valueName<DS::DiskVolume>(args[0].argument));
    EXPECT_EQ("dg", valueName<DS::DiskGroup>(args[1].argument));
    EXPECT_EQ("sts", valueName<DS::StorageServer>(args[2].argument));
    DS::MountPoint* mp = nullptr;
    ASSERT_TRUE(args[3].argument >>= mp);
    ASSERT_NE(nullptr, mp);
    EXPECT_NE(mount.in(), mp) << "a copy, not the caller's value";
    CORBA::Long last = 0;
    EXPECT_TRUE(args[4].argument >>= last);
    EXPECT_EQ(7, last);

    // The Any_var would free the result if the call did return one instead of throwing.
    EXPECT_THROW(CORBA::Any_var(info.result()), CORBA::BAD_INV_ORDER) << "no result before the reply";
    info.set_result<ops::mountDiskVolume>(42);
    CORBA::Any_var result = info.result();
    CORBA::Long value = 0;
    EXPECT_TRUE(result.in() >>= value);
    EXPECT_EQ(42, value);
}

TEST(DiskServiceMgrRequestInfo, ArgumentAndResultCopiesAreIndependentOfTheOriginals) {
    DS::DiskGroup_var group = makeDiskGroup("before", "g1");
    DS::DiskSeq disks = ovratest::seqOf<DS::DiskSeq>(ovratest::makeDisk("d1"));
    // the request information refers to the arguments: they outlive it
    const DS::StorageServerSeq servers;
    auto info = DiskServiceMgrRequestInfo::for_call<ops::createDiskGroup>(group.in(), servers, disks, 0);
    // Taken before the originals are renamed below, so the old names can be found only if the
    // values were copied and not shared.
    Dynamic::ParameterList_var args = info.arguments();

    DS::DiskGroupSeq result = ovratest::seqOf<DS::DiskGroupSeq>(makeDiskGroup("r1", "x"));
    // Baseline for the check at the end: once both copies are deleted, a different count would
    // mean that a reference to the original element was leaked or dropped.
    const CORBA::ULong refsBefore = result[0]->_refcount_value();
    auto listInfo = DiskServiceMgrRequestInfo::for_call<ops::getDiskGroupList>(servers, true, false, 0);
    listInfo.set_result<ops::getDiskGroupList>(result);
    // Raw pointers, because both Anys must be deleted before the reference count is compared, not
    // at the end of the scope.
    CORBA::Any* first = listInfo.result();
    CORBA::Any* second = listInfo.result();

    group->name("after");
    disks[0]->name("changed");
    result[0]->name("changed");

    EXPECT_EQ("before", valueName<DS::DiskGroup>(args[0].argument));
    const DS::DiskSeq* argDisks = nullptr;
    ASSERT_TRUE(args[2].argument >>= argDisks);
    EXPECT_STREQ("d1", (*argDisks)[0]->name());
    // Both results were produced before the rename, so each must still hold one element called r1,
    // at another address than the original.
    for (CORBA::Any* copy : {first, second}) {
        const DS::DiskGroupSeq* seq = nullptr;
        ASSERT_TRUE(*copy >>= seq);
        ASSERT_EQ(1u, seq->length());
        EXPECT_STREQ("r1", (*seq)[0]->name());
        EXPECT_NE(result[0].in(), (*seq)[0].in());
    }
    const DS::DiskGroupSeq* a = nullptr;
    const DS::DiskGroupSeq* b = nullptr;
    *first >>= a;
    *second >>= b;
    // Two calls of result() must not share one sequence, otherwise deleting the first Any would
    // leave the second dangling.
    EXPECT_NE(a, b);
    delete first;
    delete second;
    EXPECT_EQ(refsBefore, result[0]->_refcount_value());
    EXPECT_STREQ("changed", result[0]->name());
}

// A DiskGroup whose state cannot be written.
class UnwritableDiskGroup : public OBV_Talvoren::Ravelstow::DL::DiskService::DiskGroup {
public:
    // Throwing here makes any attempt to encode the value fail, which is how the test reaches the
    // path where an argument cannot be copied.
    void _PR_marshal_state(cdrStream&) const override { throw CORBA::MARSHAL(0, CORBA::COMPLETED_NO); }
};

TEST(DiskServiceMgrRequestInfo, UnencodableValueLeavesItsEntryEmptyAndTheRestFilled) {
    DS::DiskGroup_var group = new UnwritableDiskGroup;
    auto info = DiskServiceMgrRequestInfo::for_call<ops::deleteDiskGroup>(group.in(), 1);
    Dynamic::ParameterList_var args = info.arguments();
    ASSERT_EQ(2u, args->length());
    // The failure stays within this entry: its Any is empty but its mode is still filled in,
    // arguments() does not throw, and the next argument is readable.
    EXPECT_EQ(CORBA::tk_null, kindOf(args[0].argument));
    EXPECT_EQ(Dynamic::PARAM_IN, args[0].mode);
    CORBA::Long mode = 0;
    EXPECT_TRUE(args[1].argument >>= mode);
    EXPECT_EQ(1, mode);
}

// An IDL string has no null form, so a null pointer has to be shown as a string of length zero
// while the argument after it keeps its value.
TEST(DiskServiceMgrRequestInfo, NullStringReadsAsEmpty) {
    auto info = DiskServiceMgrRequestInfo::for_call<ops::setGlobalAttribute>(static_cast<const char*>(nullptr), "v");
    Dynamic::ParameterList_var args = info.arguments();
    const char* name = nullptr;
    const char* value = nullptr;
    ASSERT_TRUE(args[0].argument >>= name);
    ASSERT_TRUE(args[1].argument >>= value);
    EXPECT_STREQ("", name);
    EXPECT_STREQ("v", value);
}

// ---- the table against the generated code ---------------------------------

// What omniidl generates for a parameter or result of each kind.
template <class K>
struct Generated;
template <>
struct Generated<ovra::Void> {
    using ret = void;
};
template <>
struct Generated<ovra::Boolean> {
    using ret = CORBA::Boolean;
};
template <>
struct Generated<ovra::Long> {
    using ret = CORBA::Long;
};
// A returned string is a char* that the caller must free, whereas the sample passed as a parameter
// is a const char*.
template <>
struct Generated<ovra::String> {
    using ret = char*;
};
template <class T, const CORBA::TypeCode_ptr* TC>
struct Generated<ovra::Value<T, TC>> {
    using ret = T*;
};
// Sequences are returned by pointer to a new object, so the result type is S* although samples are
// passed by const reference.
template <class S, const CORBA::TypeCode_ptr* TC>
struct Generated<ovra::Sequence<S, TC>> {
    using ret = S*;
};

template <class R, class List>
struct Signatures;
// Turns a table entry into the member pointer types the stub should have. For mountDiskVolume,
// sync returns CORBA::Long and takes the five in_types, while sendc returns void and takes the
// handler before the same five.
template <class R, class... P>
struct Signatures<R, ovra::ParamList<P...>> {
    using sync = typename Generated<R>::ret (DS::_objref_DiskServiceMgr::*)(typename P::in_type...);
    using sendc = void (DS::_objref_DiskServiceMgr::*)(DS::AMI_DiskServiceMgrHandler_ptr, typename P::in_type...);
};

template <class Op, class List>
struct Caller;
// Splits the parameter list into a pack so that one sample per parameter can be passed in table
// order. The empty sample sequences are function statics, so information returned from here never
// refers to a dead one.
template <class Op, class... P>
struct Caller<Op, ovra::ParamList<P...>> {
    // Sample arguments, and a sample result once the "reply" is in.
    static DiskServiceMgrRequestInfo make() {
        auto info = DiskServiceMgrRequestInfo::for_call<Op>(ovratest::Sample<P>::get()...);
        // Must be if constexpr: Sample has no specialisation for Void, so the set_result() line
        // would not compile if it were instantiated for such an operation.
        if constexpr (Op::Result::kind != ArgKind::Void)
            info.template set_result<Op>(ovratest::Sample<typename Op::Result>::get());
        return info;
    }
    // The handler receives the result as an argument, so a void operation has nothing to pass and
    // uses the overload without one.
    static AMI_DiskServiceMgrHandlerRequestInfo reply() {
        if constexpr (Op::Result::kind == ArgKind::Void)
            return AMI_DiskServiceMgrHandlerRequestInfo::for_reply<Op>();
        else
            return AMI_DiskServiceMgrHandlerRequestInfo::for_reply<Op>(ovratest::Sample<typename Op::Result>::get());
    }
};

// One operation of the table, with everything the loops below compare. The signature checks are
// computed at compile time but stored as flags, so a mismatch is reported under the operation's
// name instead of stopping the build.
struct Row {
    std::string name;
    int index;
    bool syncMatches;   // the stub's synchronous method has the table's signature
    bool sendcMatches;  // so has its sendc_ method
    DiskServiceMgrRequestInfo info;
    AMI_DiskServiceMgrHandlerRequestInfo reply;
    AMI_DiskServiceMgrHandlerRequestInfo excep;
};

// Expanded once per operation in table order. The stringised name is what links a row to the
// lookup by name, and sendc_##op picks the asynchronous stub method of the same operation.
#define OVRA_ROW(op)                                                            \
    Row{#op,                                                                    \
        ops::op::index,                                                         \
        std::is_same<Signatures<ops::op::Result, ops::op::Params>::sync,        \
                     decltype(&DS::_objref_DiskServiceMgr::op)>::value,         \
        std::is_same<Signatures<ops::op::Result, ops::op::Params>::sendc,       \
                     decltype(&DS::_objref_DiskServiceMgr::sendc_##op)>::value, \
        Caller<ops::op, ops::op::Params>::make(),                               \
        Caller<ops::op, ops::op::Params>::reply(),                              \
        AMI_DiskServiceMgrHandlerRequestInfo::for_exception<ops::op>(nullptr)},
std::vector<Row> rows() { return {OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_ROW)}; }
#undef OVRA_ROW

TEST(OperationTable, MatchesTheGeneratedStubAndTheRequestInformation) {
    const std::vector<Row> table = rows();
    ASSERT_EQ(63u, table.size());
    ASSERT_EQ(table.size(), ovra::diskservicemgr_operation_count());
    for (size_t k = 0; k < table.size(); ++k) {
        const Row& r = table[k];
        SCOPED_TRACE(r.name);
        const ovra::OperationInfo& op = r.info.operation();
        // The index constant of an operation must equal its position in the table; inserting an
        // operation in one place alone breaks this.
        EXPECT_EQ(static_cast<int>(k), r.index);
        // Compares addresses: the lookup by name must return the very table entry that the request
        // information refers to, not an equal one.
        EXPECT_EQ(&op, ovra::find_diskservicemgr_operation(r.name.c_str()));
        EXPECT_TRUE(r.syncMatches);
        EXPECT_TRUE(r.sendcMatches);

        Dynamic::ParameterList_var args = r.info.arguments();
        ASSERT_EQ(op.param_count, args->length());
        for (CORBA::ULong i = 0; i < args->length(); ++i) {
            EXPECT_TRUE(sameType(args[i].argument, op.params[i].type_code())) << i;
            EXPECT_EQ(Dynamic::PARAM_IN, args[i].mode) << i;
        }

        // The order matters, since exceptions are compared by position. Resizing to 1 keeps
        // ServiceException and drops IllegalArgumentException; ping declares neither.
        std::vector<CORBA::TypeCode_ptr> expected{FW::_tc_ServiceException, FW::_tc_IllegalArgumentException};
        if (r.name == "ping") expected.clear();
        if (r.name == "resetPreCommittedSpaceOnAllVolumes") expected.resize(1);
        Dynamic::ExceptionList_var excs = r.info.exceptions();
        ASSERT_EQ(expected.size(), excs->length());
        for (CORBA::ULong i = 0; i < excs->length(); ++i) EXPECT_TRUE(excs[i]->equal(expected[i])) << i;

        // make() has already set a sample result for the operations that return something, so
        // result() does not throw for any row.
        CORBA::Any_var result = r.info.result();
        EXPECT_TRUE(sameType(result.in(), op.result.type_code()));
    }
}

TEST(OperationTable, ShapeOfTheInterface) {
    std::map<size_t, int> byParamCount;
    std::map<ArgKind, int> byResult;
    for (size_t k = 0; k < ovra::diskservicemgr_operation_count(); ++k) {
        const auto& op = ovra::diskservicemgr_operation(k);
        ++byParamCount[op.param_count];
        ++byResult[op.result.kind];
    }
    // Both histograms must add up to the 63 operations: 2+10+22+12+12+5 here and 2+11+1+29+20 for
    // the results. Boolean is missing from the second because no operation returns one. The extra
    // parentheses keep the commas from splitting the macro arguments.
    EXPECT_EQ((std::map<size_t, int>{{0, 2}, {1, 10}, {2, 22}, {3, 12}, {4, 12}, {5, 5}}), byParamCount);
    EXPECT_EQ((std::map<ArgKind, int>{{ArgKind::Void, 2},
                                      {ArgKind::Long, 11},
                                      {ArgKind::String, 1},
                                      {ArgKind::Value, 29},
                                      {ArgKind::Sequence, 20}}),
              byResult);
    // Positions count from 0, so this is the sixteenth operation.
    EXPECT_STREQ("getExtendedMountpointListByStorageUnitLabel", ovra::diskservicemgr_operation(15).name);
    // Lookup is case-sensitive, and a null name is answered with null instead of being
    // dereferenced.
    EXPECT_EQ(nullptr, ovra::find_diskservicemgr_operation("PING"));
    EXPECT_EQ(nullptr, ovra::find_diskservicemgr_operation(nullptr));
}

// ---- reply-handler operations ---------------------------------------------

TEST(HandlerRequestInfo, NoOperationRaisesOrReturnsAnything) {
    for (const Row& r : rows()) {
        for (const AMI_DiskServiceMgrHandlerRequestInfo* info : {&r.reply, &r.excep}) {
            SCOPED_TRACE(info->operation_name());
            Dynamic::ExceptionList_var excs = info->exceptions();
            EXPECT_EQ(0u, excs->length());
            CORBA::Any_var result = info->result();
            EXPECT_EQ(CORBA::tk_void, kindOf(result.in()));
        }
        EXPECT_EQ(r.name + "_excep", r.excep.operation_name());
        // The exception holder passed to for_exception() is not listed among the arguments, so the
        // list is empty here.
        Dynamic::ParameterList_var excepArgs = r.excep.arguments();
        EXPECT_EQ(0u, excepArgs->length()) << r.name;

        const auto& op = r.info.operation();
        Dynamic::ParameterList_var replyArgs = r.reply.arguments();
        // What the synchronous call returns becomes the single in argument of the reply operation;
        // the two void operations have none.
        const CORBA::ULong expected = op.result.kind == ArgKind::Void ? 0 : 1;
        ASSERT_EQ(expected, replyArgs->length()) << r.name;
        if (expected) {
            EXPECT_TRUE(sameType(replyArgs[0].argument, op.result.type_code())) << r.name;
            EXPECT_EQ(Dynamic::PARAM_IN, replyArgs[0].mode);
        }
    }
}

TEST(HandlerRequestInfo, ReplyValuesAreShownAsCopies) {
    auto mount = AMI_DiskServiceMgrHandlerRequestInfo::for_reply<ops::mountDiskVolume>(17);
    Dynamic::ParameterList_var mountArgs = mount.arguments();
    ASSERT_EQ(1u, mountArgs->length());
    CORBA::Long value = 0;
    EXPECT_TRUE(mountArgs[0].argument >>= value);
    EXPECT_EQ(17, value);

    // An empty sequence must still appear as one argument of its type with length 0, not as a
    // missing or empty entry.
    DS::DiskSeq none;
    auto empty = AMI_DiskServiceMgrHandlerRequestInfo::for_reply<ops::getDiskList>(none);
    Dynamic::ParameterList_var emptyArgs = empty.arguments();
    ASSERT_EQ(1u, emptyArgs->length());
    const DS::DiskSeq* seq = nullptr;
    ASSERT_TRUE(emptyArgs[0].argument >>= seq);
    EXPECT_EQ(0u, seq->length());

    DS::DiskGroupInfoSeq infos;
    infos.length(1);
    // _retn() gives up the holder's reference, and the sequence element becomes the owner.
    infos[0] = ovratest::makeDiskGroupInfo(makeDiskGroup("dg", "g"))._retn();
    auto list = AMI_DiskServiceMgrHandlerRequestInfo::for_reply<ops::getDiskGroupInfoList>(infos);
    Dynamic::ParameterList_var once = list.arguments();
    Dynamic::ParameterList_var twice = list.arguments();
    const DS::DiskGroupInfoSeq* a = nullptr;
    const DS::DiskGroupInfoSeq* b = nullptr;
    ASSERT_TRUE(once[0].argument >>= a);
    ASSERT_TRUE(twice[0].argument >>= b);
    // Each call of arguments() makes its own deep copy: the sequences differ, their elements
    // differ, and neither shares an element with infos.
    EXPECT_NE(a, b);
    EXPECT_NE((*a)[0].in(), (*b)[0].in());
    EXPECT_NE(infos[0].in(), (*a)[0].in());

    auto attr = AMI_DiskServiceMgrHandlerRequestInfo::for_reply<ops::setGlobalAttribute>("old");
    Dynamic::ParameterList_var attrArgs = attr.arguments();
    const char* text = nullptr;
    ASSERT_TRUE(attrArgs[0].argument >>= text);
    EXPECT_STREQ("old", text);

    DS::DiskInfo* nilInfo = nullptr;
    auto disk = AMI_DiskServiceMgrHandlerRequestInfo::for_reply<ops::getDiskInfo>(nilInfo);
    Dynamic::ParameterList_var diskArgs = disk.arguments();
    ASSERT_EQ(1u, diskArgs->length());
    // As with a nil call argument, a nil reply value keeps its declared type.
    EXPECT_TRUE(sameType(diskArgs[0].argument, DS::_tc_DiskInfo));
}

}  // namespace
