/*
 * Answers what an operation takes, raises and returns from one static table, whose entries hold
 * function pointers for the parameter and result kinds. Request objects keep type-erased slots,
 * and their accessors pass a slot to the matching insert function to rebuild a typed Any. The
 * pairing holds only while slot and entry belong to the same operation. Arguments kept by pointer
 * are read when an accessor runs, so they must still exist then.
 */
#include "DiskServiceMgrRequestInfo.h"

#include <cstring>

#include <omniORB4/cdrStream.h>

namespace ovra {

namespace FW = ::Talvoren::Ravelstow::TL::Framework;

void insert_encoded(CORBA::Any& target, const CORBA::Any& source) {
    try {
        cdrMemoryStream stream;
        source >>= stream;
        // Writing leaves the stream with a record of the values it has marshalled; this is dropped
        // before the same stream is read back.
        stream.clearValueTracker();
        // Decoding goes into a local first, so target receives a value only once the whole round
        // trip has succeeded.
        CORBA::Any decoded;
        decoded <<= stream;
        target = decoded;
    } catch (const CORBA::SystemException&) {
        target = CORBA::Any();
    }
}

namespace {

template <class K>
constexpr KindInfo kind_info() {
    return KindInfo{K::kind, &K::type_code, &K::insert};
}

template <class List>
struct ParamInfos;
template <class... P>
struct ParamInfos<ParamList<P...>> {
    static constexpr std::size_t count = sizeof...(P);
    static void fill(KindInfo* out) {
        std::size_t i = 0;
        ((out[i++] = kind_info<P>()), ...);
    }
};

template <class Op>
OperationInfo describe() {
    static_assert(Op::Params::size <= kMaxOperationParams, "raise kMaxOperationParams");
    // The empty braces zero the unused tail: with two parameters, params[2] to params[4] keep null
    // function pointers, so loops must stop at param_count.
    OperationInfo info{Op::index, Op::name, Op::raises, kind_info<typename Op::Result>(), Op::Params::size, {}};
    ParamInfos<typename Op::Params>::fill(info.params);
    return info;
}

const OperationInfo* operation_table() {
#define OVRA_DESCRIBE(op) describe<dsm_ops::op>(),
    // Built once, on the first call. Lookups use an operation's index as its position here, so the
    // list must expand in index order, without gaps.
    static const OperationInfo table[] = {OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_DESCRIBE)};
#undef OVRA_DESCRIBE
    return table;
}

Dynamic::ParameterList* empty_parameters() { return new Dynamic::ParameterList; }

CORBA::Any* void_any() {
    CORBA::Any* any = new CORBA::Any;
    any->replace(CORBA::_tc_void, nullptr, false);
    return any;
}

}  // namespace

std::size_t diskservicemgr_operation_count() { return OVRA_DISKSERVICEMGR_OPERATION_COUNT; }

const OperationInfo& diskservicemgr_operation(std::size_t index) {
    if (index >= OVRA_DISKSERVICEMGR_OPERATION_COUNT) throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
    return operation_table()[index];
}

const OperationInfo* find_diskservicemgr_operation(const char* name) {
    if (!name) return nullptr;
    for (std::size_t i = 0; i < OVRA_DISKSERVICEMGR_OPERATION_COUNT; ++i)
        if (std::strcmp(operation_table()[i].name, name) == 0) return &operation_table()[i];
    return nullptr;
}

void DiskServiceMgrRequestInfo::check_operation(int index) const {
    // Keeps set_result from storing a slot of one operation's type that result() would later cast
    // to another's.
    if (index != op_->index) throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
}

Dynamic::ParameterList* DiskServiceMgrRequestInfo::arguments() const {
    Dynamic::ParameterList_var list = empty_parameters();
    list->length(static_cast<CORBA::ULong>(op_->param_count));
    for (std::size_t i = 0; i < op_->param_count; ++i) {
        op_->params[i].insert(list[i].argument, args_[i]);
        list[i].mode = Dynamic::PARAM_IN;
    }
    return list._retn();
}

Dynamic::ExceptionList* DiskServiceMgrRequestInfo::exceptions() const {
    Dynamic::ExceptionList_var list = new Dynamic::ExceptionList;
    switch (op_->raises) {
    case Raises::None: break;
    case Raises::Service:
        list->length(1);
        // The list releases its elements, so it is given a reference of its own instead of the
        // shared constant's.
        list[0] = CORBA::TypeCode::_duplicate(FW::_tc_ServiceException);
        break;
    case Raises::ServiceAndIllegalArgument:
        list->length(2);
        list[0] = CORBA::TypeCode::_duplicate(FW::_tc_ServiceException);
        list[1] = CORBA::TypeCode::_duplicate(FW::_tc_IllegalArgumentException);
        break;
    }
    return list._retn();
}

CORBA::Any* DiskServiceMgrRequestInfo::result() const {
    // Void is tested first: such an operation has no result to set, so has_result_ stays false and
    // the next test would throw.
    if (op_->result.kind == ArgKind::Void) return void_any();
    if (!has_result_) throw CORBA::BAD_INV_ORDER(14, CORBA::COMPLETED_NO);
    CORBA::Any_var any = new CORBA::Any;
    op_->result.insert(any.inout(), result_);
    return any._retn();
}

std::string AMI_DiskServiceMgrHandlerRequestInfo::operation_name() const {
    std::string name = op_->name;
    if (excep_) name += "_excep";
    return name;
}

Dynamic::ParameterList* AMI_DiskServiceMgrHandlerRequestInfo::arguments() const {
    Dynamic::ParameterList_var list = empty_parameters();
    // The exception holder has no type code in this ORB; only reply values
    // are shown.
    if (excep_ || op_->result.kind == ArgKind::Void) return list._retn();
    list->length(1);
    // The handler's single in argument is the operation's result, hence the insert function of the
    // result kind.
    op_->result.insert(list[0].argument, value_);
    list[0].mode = Dynamic::PARAM_IN;
    return list._retn();
}

Dynamic::ExceptionList* AMI_DiskServiceMgrHandlerRequestInfo::exceptions() const { return new Dynamic::ExceptionList; }

CORBA::Any* AMI_DiskServiceMgrHandlerRequestInfo::result() const { return void_any(); }

}  // namespace ovra
