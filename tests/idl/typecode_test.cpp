// The type codes of the interface definitions against the declared types:
// repository ids, names, bases and own members of every valuetype, the
// sequence typedefs, the exceptions and the interfaces.
#include "AMI_DiskServiceMgrExceptionHolder.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ovratest;

// Prefixes of the repository ids, up to and including the last slash. shortId cuts them off and
// fullId puts them back, so the tables can use short ids while the tests still compare whole ids.
const std::string kDS = "IDL:Talvoren/Ravelstow/DL/DiskService/";
const std::string kFW = "IDL:Talvoren/Ravelstow/TL/Framework/";

// "DS:ObjSpec" for a DiskService id, "FW:..." for a Framework one.
std::string shortId(const std::string& id) {
    // Returns the tag plus the bare type name, or an empty string when the id does not have this
    // prefix and the version suffix. A match is never empty because the tag is part of it, so the
    // caller can take empty to mean "not this module".
    auto strip = [&](const std::string& prefix, const char* tag) -> std::string {
        const std::string suffix = ":1.0";
        // The length test makes sure prefix and suffix fit side by side; without it the unsigned
        // subtraction in the substr below could wrap round to a huge count.
        if (id.compare(0, prefix.size(), prefix) != 0 || id.size() < prefix.size() + suffix.size() ||
            id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0)
            return "";
        // For "IDL:Talvoren/Ravelstow/DL/DiskService/Disk:1.0" the prefix takes 38 of 46
        // characters and the suffix 4, so the 4 characters "Disk" remain and the result is
        // "DS:Disk".
        return tag + id.substr(prefix.size(), id.size() - prefix.size() - suffix.size());
    };
    std::string s = strip(kDS, "DS:");
    if (s.empty()) s = strip(kFW, "FW:");
    // An id from neither module comes back whole, which is why the tables spell out
    // "IDL:Messaging/ExceptionHolder:1.0" in full.
    return s.empty() ? id : s;
}

// The inverse of shortId: "FW:Message" becomes "IDL:Talvoren/Ravelstow/TL/Framework/Message:1.0".
// A name with neither tag is taken to be a full id already and is returned unchanged.
std::string fullId(const std::string& shortName) {
    if (shortName.compare(0, 3, "DS:") == 0) return kDS + shortName.substr(3) + ":1.0";
    if (shortName.compare(0, 3, "FW:") == 0) return kFW + shortName.substr(3) + ":1.0";
    return shortName;
}

// A member type in the notation of the tables below.
std::string typeName(CORBA::TypeCode_ptr tc) {
    // Each kind is asked only for what it supports, since a type code raises BadKind when, for
    // example, a string is asked for its id.
    switch (tc->kind()) {
    // Length 0 means unbounded. A bounded string shows its limit, so it cannot pass for the plain
    // "string" of the tables.
    case CORBA::tk_string: return tc->length() == 0 ? "string" : "string<" + std::to_string(tc->length()) + ">";
    case CORBA::tk_long: return "long";
    case CORBA::tk_longlong: return "longlong";
    case CORBA::tk_boolean: return "boolean";
    // Valuetypes are named and not opened up. This also ends the recursion for a type that
    // contains itself, such as FW:ServiceExceptionDetails with its rootCauses sequence of the same
    // type.
    case CORBA::tk_value: return shortId(tc->id());
    // A typedef keeps its own name, so a member declared as DS:PropertySeq is told apart from one
    // declared as an anonymous sequence of DS:Property, which would read "seq<DS:Property>".
    case CORBA::tk_alias: return shortId(tc->id());
    case CORBA::tk_sequence: {
        // content_type hands over a reference that the caller owns; the _var releases it.
        CORBA::TypeCode_var element = tc->content_type();
        std::string s = "seq<" + typeName(element) + ">";
        return tc->length() == 0 ? s : s + "<bounded>";
    }
    // No table entry looks like this, so a member of an unexpected kind fails the comparison and
    // the message shows the number of its kind.
    default: return "kind " + std::to_string(static_cast<int>(tc->kind()));
    }
}

// Addresses: the type codes themselves are built by static initialisers of
// other files, after this table may have been.
struct ValueCase {
    const CORBA::TypeCode_ptr* tc;
    const char* type;     // short id; the name is its last part
    const char* base;     // short id of the concrete base, "" for none
    // Only the members the type declares itself; inherited ones are listed in the row of the base.
    // DS:DiskGroup thus has just "size:longlong", though DS:ObjSpec gives it four more.
    const char* members;  // "name:type ..." in declaration order
};

// Puts all members in one string, so that a single comparison covers their number, order, names
// and types, and a failure prints both lists in full. No members give an empty string. Works for
// valuetypes and exceptions alike, as both kinds have member lists.
std::string membersOf(CORBA::TypeCode_ptr tc) {
    std::ostringstream out;
    for (CORBA::ULong i = 0; i < tc->member_count(); ++i) {
        CORBA::TypeCode_var m = tc->member_type(i);
        out << (i ? " " : "") << tc->member_name(i) << ":" << typeName(m);
    }
    return out.str();
}

// Drops the three characters of "DS:" or "FW:", so "DS:Disk" gives "Disk". The argument must have
// such a tag: substr throws for a string shorter than three characters.
std::string nameOf(const std::string& shortName) { return shortName.substr(3); }

// One row for each valuetype, in any order, because bases are looked up by name. Swapping two
// members within a row does matter: their order is the order in which a value's state is
// marshalled.
const ValueCase kValues[] = {
    {&DS::_tc_ObjSpec, "DS:ObjSpec", "FW:BaseObject", "objId:string type:long properties:DS:PropertySeq name:string"},
    {&DS::_tc_DiskGroup, "DS:DiskGroup", "DS:ObjSpec", "size:longlong"},
    {&DS::_tc_DiskVolume, "DS:DiskVolume", "DS:ObjSpec", "size:longlong"},
    {&DS::_tc_DiskVolumeInfo, "DS:DiskVolumeInfo", "FW:BaseObject",
     "capacity:longlong stsState:long volume:DS:DiskVolume servertype:string "
     "storage_server_name:string state:long potential_free:longlong name:string used:longlong"},
    {&DS::_tc_Property, "DS:Property", "FW:BaseObject", "value:string name:string"},
    {&DS::_tc_StorageServer, "DS:StorageServer", "DS:ObjSpec", "servertype:string"},
    {&DS::_tc_DiskGroupInfo, "DS:DiskGroupInfo", "FW:BaseObject",
     "capacity:longlong stsState:long group:DS:DiskGroup servertype:string "
     "hosts:DS:StorageServerSeq storage_server_name:string id:string volumes:DS:DiskVolumeSeq "
     "disks:DS:DiskSeq master_server:string formatted:longlong datamovers:DS:DataMoverSeq "
     "state:long name:string used:longlong"},
    {&DS::_tc_DataMover, "DS:DataMover", "DS:ObjSpec", ""},
    {&DS::_tc_Disk, "DS:Disk", "DS:ObjSpec", "used:boolean"},
    {&DS::_tc_MountPoint, "DS:MountPoint", "FW:BaseObject", "properties:DS:PropertySeq path:string"},
    {&DS::_tc_StorageServerConfigItem, "DS:StorageServerConfigItem", "DS:ObjSpec", "value:string cdtype:long"},
    {&DS::_tc_EnclosureInfo, "DS:EnclosureInfo", "FW:BaseObject",
     "capacity:longlong enclosure:DS:Enclosure servertype:string hosts:DS:StorageServerSeq "
     "properties:DS:PropertySeq id:string disks:DS:DiskSeq name:string"},
    {&DS::_tc_StorageServerInfo, "DS:StorageServerInfo", "FW:BaseObject",
     "credentials:DS:StorageServerCredentials datamovers:DS:DataMoverSeq "
     "host:DS:StorageServer name:string"},
    {&DS::_tc_DiskInfo, "DS:DiskInfo", "FW:BaseObject", "capacity:longlong servertype:string disk:DS:Disk name:string"},
    {&DS::_tc_Enclosure, "DS:Enclosure", "DS:ObjSpec", ""},
    {&DS::_tc_DiskStorageUnit, "DS:DiskStorageUnit", "DS:ObjSpec", ""},
    {&DS::_tc_DiskStorageUnitInfo, "DS:DiskStorageUnitInfo", "FW:BaseObject",
     "shared_dsucount:longlong diskgroup_name:string hosts:DS:DataMoverSeq "
     "master_server:string storageunit:DS:DiskStorageUnit name:string"},
    {&DS::_tc_ServertypeInfo, "DS:ServertypeInfo", "FW:BaseObject",
     "capacity:longlong physicalUsed:longlong totalPhysicalCapacity:longlong "
     "totalCapacity:longlong diskGroups:long physicalCapacity:longlong master:string "
     "diskVolumes:long name:string used:longlong"},
    {&DS::_tc_StorageServerCredentials, "DS:StorageServerCredentials", "FW:BaseObject",
     "password:string userName:string"},
    {&DS::_tc_DiskServiceExceptionDetails, "DS:DiskServiceExceptionDetails", "FW:ErrorCodeExceptionDetails",
     "errorText:string errorDomain:long"},
    {&DS::_tc_AMI_DiskServiceMgrExceptionHolder, "DS:AMI_DiskServiceMgrExceptionHolder",
     "IDL:Messaging/ExceptionHolder:1.0", ""},
    {&FW::_tc_BaseObject, "FW:BaseObject", "", "expansion:FW:ExpansionAttributeSeq"},
    {&FW::_tc_ExpansionAttribute, "FW:ExpansionAttribute", "", "name:string"},
    {&FW::_tc_ServiceExceptionDetails, "FW:ServiceExceptionDetails", "FW:BaseObject",
     "originatingService:string exceptionClassName:string message:FW:Message "
     "originatingHost:string originatingClass:string originatingMethod:string "
     "rootCauses:seq<FW:ServiceExceptionDetails> timeStamp:longlong"},
    {&FW::_tc_ErrorCodeExceptionDetails, "FW:ErrorCodeExceptionDetails", "FW:ServiceExceptionDetails",
     "errorCode:long"},
    {&FW::_tc_Message, "FW:Message", "FW:BaseObject",
     "inserts:FW:MessageItemSeq textId:long timeStamp:longlong originatorId:long"},
    {&FW::_tc_MessageItem, "FW:MessageItem", "FW:BaseObject", "position:long name:string"},
    {&FW::_tc_StringMessageItem, "FW:StringMessageItem", "FW:MessageItem", "stringValue:string"},
    {&FW::_tc_IllegalArgumentExceptionDetails, "FW:IllegalArgumentExceptionDetails", "FW:ServiceExceptionDetails",
     "argumentName:string"},
    {&FW::_tc_NumericMessageItem, "FW:NumericMessageItem", "FW:MessageItem", "numericValue:longlong"},
};

// gtest prints a case as its type, not as the bytes of its pointers.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.type; }

class ValueTypeCodeTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTypeCodeTest, MatchesTheDeclaredType) {
    const ValueCase& c = GetParam();
    // Read through the address only now, when the test runs and all static initialisers are done.
    // The pointer is borrowed from the constant, so it is not released here.
    CORBA::TypeCode_ptr tc = *c.tc;
    // An assertion that stops the test, since the calls below raise BadKind on a type code of
    // another kind.
    ASSERT_EQ(CORBA::tk_value, tc->kind());
    EXPECT_EQ(fullId(c.type), tc->id());
    EXPECT_EQ(nameOf(c.type), tc->name());
    // VM_NONE: the type is neither custom, abstract nor truncatable.
    EXPECT_EQ(CORBA::VM_NONE, tc->type_modifier());
    CORBA::TypeCode_var base = tc->concrete_base_type();
    // A missing base may be reported as a nil reference or as a tk_null type code; both count as
    // none, and id() must not be called on either.
    const bool noBase = CORBA::is_nil(base) || base->kind() == CORBA::tk_null;
    EXPECT_EQ(std::string(c.base), noBase ? std::string() : shortId(base->id()));
    EXPECT_EQ(std::string(c.members), membersOf(tc));
}

// The base named in a type code is the base's own complete type code.
TEST_P(ValueTypeCodeTest, BaseIsTheBasesOwnTypeCode) {
    const ValueCase& c = GetParam();
    // Types without a base, such as FW:BaseObject, have nothing to compare and pass here.
    if (!*c.base) return;
    CORBA::TypeCode_var base = (*c.tc)->concrete_base_type();
    ASSERT_FALSE(CORBA::is_nil(base));
    // Finds the row that describes the base and compares with its type code. The messaging
    // ExceptionHolder has no row, so for the type derived from it the loop compares nothing;
    // ExceptionHolderTypeCodeTest checks that base.
    for (const ValueCase& other : kValues)
        if (std::string(other.type) == c.base) {
            EXPECT_TRUE(base->equivalent(*other.tc)) << c.base;
        }
}

// The test names come from the types, without the module tag. GoogleTest needs them unique within
// a suite, so a DS and an FW type of the same name could not both be listed.
INSTANTIATE_TEST_SUITE_P(AllValueTypes, ValueTypeCodeTest, ::testing::ValuesIn(kValues),
                         [](const auto& info) { return nameOf(info.param.type); });

struct SequenceCase {
    const CORBA::TypeCode_ptr* tc;
    // The type code of the element on its own, against which the one nested in the sequence is
    // compared.
    const CORBA::TypeCode_ptr* element;
    const char* type;  // short id of the typedef
};

const SequenceCase kSequences[] = {
    {&DS::_tc_ObjSpecSeq, &DS::_tc_ObjSpec, "DS:ObjSpecSeq"},
    {&DS::_tc_DiskGroupSeq, &DS::_tc_DiskGroup, "DS:DiskGroupSeq"},
    {&DS::_tc_DiskVolumeSeq, &DS::_tc_DiskVolume, "DS:DiskVolumeSeq"},
    {&DS::_tc_DiskVolumeInfoSeq, &DS::_tc_DiskVolumeInfo, "DS:DiskVolumeInfoSeq"},
    {&DS::_tc_PropertySeq, &DS::_tc_Property, "DS:PropertySeq"},
    {&DS::_tc_StorageServerSeq, &DS::_tc_StorageServer, "DS:StorageServerSeq"},
    {&DS::_tc_DiskGroupInfoSeq, &DS::_tc_DiskGroupInfo, "DS:DiskGroupInfoSeq"},
    {&DS::_tc_DataMoverSeq, &DS::_tc_DataMover, "DS:DataMoverSeq"},
    {&DS::_tc_DiskSeq, &DS::_tc_Disk, "DS:DiskSeq"},
    {&DS::_tc_MountPointSeq, &DS::_tc_MountPoint, "DS:MountPointSeq"},
    {&DS::_tc_StorageServerConfigItemSeq, &DS::_tc_StorageServerConfigItem, "DS:StorageServerConfigItemSeq"},
    {&DS::_tc_EnclosureInfoSeq, &DS::_tc_EnclosureInfo, "DS:EnclosureInfoSeq"},
    {&DS::_tc_StorageServerInfoSeq, &DS::_tc_StorageServerInfo, "DS:StorageServerInfoSeq"},
    {&DS::_tc_DiskInfoSeq, &DS::_tc_DiskInfo, "DS:DiskInfoSeq"},
    {&DS::_tc_EnclosureSeq, &DS::_tc_Enclosure, "DS:EnclosureSeq"},
    {&DS::_tc_DiskStorageUnitSeq, &DS::_tc_DiskStorageUnit, "DS:DiskStorageUnitSeq"},
    {&DS::_tc_DiskStorageUnitInfoSeq, &DS::_tc_DiskStorageUnitInfo, "DS:DiskStorageUnitInfoSeq"},
    {&DS::_tc_ServertypeInfoSeq, &DS::_tc_ServertypeInfo, "DS:ServertypeInfoSeq"},
    {&DS::_tc_StorageServerCredentialsSeq, &DS::_tc_StorageServerCredentials, "DS:StorageServerCredentialsSeq"},
    {&DS::_tc_DiskServiceExceptionDetailsSeq, &DS::_tc_DiskServiceExceptionDetails,
     "DS:DiskServiceExceptionDetailsSeq"},
    {&FW::_tc_BaseObjectSeq, &FW::_tc_BaseObject, "FW:BaseObjectSeq"},
    {&FW::_tc_ExpansionAttributeSeq, &FW::_tc_ExpansionAttribute, "FW:ExpansionAttributeSeq"},
    {&FW::_tc_ServiceExceptionDetailsSeq, &FW::_tc_ServiceExceptionDetails, "FW:ServiceExceptionDetailsSeq"},
    {&FW::_tc_ErrorCodeExceptionDetailsSeq, &FW::_tc_ErrorCodeExceptionDetails, "FW:ErrorCodeExceptionDetailsSeq"},
    {&FW::_tc_MessageSeq, &FW::_tc_Message, "FW:MessageSeq"},
    {&FW::_tc_MessageItemSeq, &FW::_tc_MessageItem, "FW:MessageItemSeq"},
    {&FW::_tc_StringMessageItemSeq, &FW::_tc_StringMessageItem, "FW:StringMessageItemSeq"},
    {&FW::_tc_IllegalArgumentExceptionDetailsSeq, &FW::_tc_IllegalArgumentExceptionDetails,
     "FW:IllegalArgumentExceptionDetailsSeq"},
    {&FW::_tc_NumericMessageItemSeq, &FW::_tc_NumericMessageItem, "FW:NumericMessageItemSeq"},
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.type; }

class SequenceTypeCodeTest : public ::testing::TestWithParam<SequenceCase> {};

// Unwraps the type code in two steps, from the alias made by the typedef to the sequence, and from
// there to the element.
TEST_P(SequenceTypeCodeTest, IsAnUnboundedSequenceOfTheFullElementType) {
    const SequenceCase& c = GetParam();
    CORBA::TypeCode_ptr tc = *c.tc;
    ASSERT_EQ(CORBA::tk_alias, tc->kind());
    EXPECT_EQ(fullId(c.type), tc->id());
    EXPECT_EQ(nameOf(c.type), tc->name());
    CORBA::TypeCode_var seq = tc->content_type();
    ASSERT_EQ(CORBA::tk_sequence, seq->kind());
    // A bound of 0 stands for an unbounded sequence.
    EXPECT_EQ(0u, seq->length());
    CORBA::TypeCode_var element = seq->content_type();
    // Comparing the ids first gives a readable message on a mismatch, where equivalent() alone
    // would only say false.
    EXPECT_EQ(std::string((*c.element)->id()), element->id());
    EXPECT_TRUE(element->equivalent(*c.element));
}

INSTANTIATE_TEST_SUITE_P(AllSequences, SequenceTypeCodeTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return nameOf(info.param.type); });

TEST(ExceptionTypeCodeTest, EachExceptionHasOneDetailsMember) {
    // Holds the type codes themselves and not their addresses: this table is built when the test
    // runs, after static initialisation.
    struct {
        CORBA::TypeCode_ptr tc;
        const char* type;
        const char* members;
    } cases[] = {
        {FW::_tc_ServiceException, "FW:ServiceException", "details:FW:ServiceExceptionDetails"},
        {FW::_tc_IllegalArgumentException, "FW:IllegalArgumentException", "details:FW:IllegalArgumentExceptionDetails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(CORBA::tk_except, c.tc->kind());
        EXPECT_EQ(fullId(c.type), c.tc->id());
        EXPECT_EQ(nameOf(c.type), c.tc->name());
        EXPECT_EQ(std::string(c.members), membersOf(c.tc));
    }
    // The C++ classes carry their id and name separately from the type codes, so both are checked
    // on default-constructed exceptions too.
    FW::ServiceException se;
    EXPECT_STREQ("IDL:Talvoren/Ravelstow/TL/Framework/ServiceException:1.0", se._rep_id());
    EXPECT_STREQ("ServiceException", se._name());
    FW::IllegalArgumentException iae;
    EXPECT_STREQ("IDL:Talvoren/Ravelstow/TL/Framework/IllegalArgumentException:1.0", iae._rep_id());
    EXPECT_STREQ("IllegalArgumentException", iae._name());
}

// The base of the exception holder is the messaging module's valuetype,
// described whole: no base and no members of its own either.
TEST(ExceptionHolderTypeCodeTest, BaseIsTheMessagingExceptionHolder) {
    CORBA::TypeCode_var base = DS::_tc_AMI_DiskServiceMgrExceptionHolder->concrete_base_type();
    ASSERT_FALSE(CORBA::is_nil(base));
    ASSERT_EQ(CORBA::tk_value, base->kind());
    EXPECT_STREQ("IDL:Messaging/ExceptionHolder:1.0", base->id());
    EXPECT_STREQ("ExceptionHolder", base->name());
    EXPECT_EQ(CORBA::VM_NONE, base->type_modifier());
    EXPECT_EQ(0u, base->member_count());
    CORBA::TypeCode_var none = base->concrete_base_type();
    EXPECT_TRUE(CORBA::is_nil(none) || none->kind() == CORBA::tk_null);
    // The id compiled into the C++ class has to agree with the one in its type code.
    EXPECT_STREQ(DS::AMI_DiskServiceMgrExceptionHolder::_PD_repoId, DS::_tc_AMI_DiskServiceMgrExceptionHolder->id());
}

TEST(InterfaceTypeCodeTest, ManagerAndReplyHandler) {
    // The kind is asserted before the id and name are read, and is tk_objref because interfaces
    // travel as object references, not as values.
    ASSERT_EQ(CORBA::tk_objref, DS::_tc_DiskServiceMgr->kind());
    EXPECT_STREQ("IDL:Talvoren/Ravelstow/DL/DiskService/DiskServiceMgr:1.0", DS::_tc_DiskServiceMgr->id());
    EXPECT_STREQ("DiskServiceMgr", DS::_tc_DiskServiceMgr->name());
    ASSERT_EQ(CORBA::tk_objref, DS::_tc_AMI_DiskServiceMgrHandler->kind());
    EXPECT_STREQ("IDL:Talvoren/Ravelstow/DL/DiskService/AMI_DiskServiceMgrHandler:1.0",
                 DS::_tc_AMI_DiskServiceMgrHandler->id());
    EXPECT_STREQ("AMI_DiskServiceMgrHandler", DS::_tc_AMI_DiskServiceMgrHandler->name());
}

// The type codes are constants: the ORB's reference counting never frees them.
TEST(TypeCodeConstantTest, DuplicateAndReleaseLeaveTheConstantUsable) {
    // Each round takes and drops one reference, so the count is balanced; the constant is then
    // read again to show that it still holds its contents.
    for (int i = 0; i < 3; ++i) {
        CORBA::TypeCode_ptr dup = CORBA::TypeCode::_duplicate(DS::_tc_DiskGroupInfo);
        CORBA::release(dup);
    }
    EXPECT_STREQ("DiskGroupInfo", DS::_tc_DiskGroupInfo->name());
    // Fifteen is the number of members in the DS:DiskGroupInfo row of kValues; the two change
    // together.
    EXPECT_EQ(15u, DS::_tc_DiskGroupInfo->member_count());
}

}  // namespace
