// Request information of the DiskServiceMgr operations and of the reply
// handler's operations: what a client request interceptor may ask of a call
// (its arguments, its user exceptions, its result).
//
// One generic class per side, driven by the operation table that the build
// writes from the IDL (DiskServiceMgrOperations.hh). The objects refer to
// the caller's arguments and result without owning them; every accessor
// builds a new answer that the caller owns.
//
// omniORB has no portable-interceptor framework, so no ORB code creates
// these objects; they answer what such an interceptor would read.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "DiskServiceMgrOperations.hh"
#include "Dynamic.hh"
#include "ovra_operation_kinds.h"

namespace ovra {

constexpr std::size_t kMaxOperationParams = 5;

// How one parameter or result kind behaves, read from the table.
struct KindInfo {
    ArgKind kind;
    CORBA::TypeCode_ptr (*type_code)();
    void (*insert)(CORBA::Any&, const ArgSlot&);
};

struct OperationInfo {
    int index;
    const char* name;
    Raises raises;
    KindInfo result;
    std::size_t param_count;
    KindInfo params[kMaxOperationParams];
};

// The operations of DiskServiceMgr in interface order.
std::size_t diskservicemgr_operation_count();
const OperationInfo& diskservicemgr_operation(std::size_t index);
// nullptr for a name that is not an operation (names are case-sensitive)
const OperationInfo* find_diskservicemgr_operation(const char* name);

template <class Op>
const OperationInfo& operation_info() {
    return diskservicemgr_operation(Op::index);
}

namespace detail {
template <class List>
struct Slots;
template <class... P>
struct Slots<ParamList<P...>> {
    static void fill(ArgSlot* out, typename P::in_type... args) {
        std::size_t i = 0;
        ((out[i++] = P::erase(args)), ...);
    }
};
}  // namespace detail

// Request information of one call of a DiskServiceMgr operation.
class DiskServiceMgrRequestInfo {
public:
    // Refers to the caller's arguments, in the operation's parameter order.
    template <class Op, class... A>
    static DiskServiceMgrRequestInfo for_call(A&&... args) {
        static_assert(sizeof...(A) == Op::Params::size, "one argument per parameter of the operation");
        DiskServiceMgrRequestInfo info(operation_info<Op>());
        detail::Slots<typename Op::Params>::fill(info.args_, std::forward<A>(args)...);
        return info;
    }

    // Records the result after a normal reply; it is referred to, not copied.
    template <class Op>
    void set_result(typename Op::Result::reply_type result) {
        check_operation(Op::index);
        result_ = Op::Result::erase(result);
        has_result_ = true;
    }

    const OperationInfo& operation() const { return *op_; }

    Dynamic::ParameterList* arguments() const;
    Dynamic::ExceptionList* exceptions() const;
    // BAD_INV_ORDER (minor 14) for a non-void operation whose result is not
    // set yet, as portable interceptors see it before the reply.
    CORBA::Any* result() const;

private:
    explicit DiskServiceMgrRequestInfo(const OperationInfo& op) : op_(&op) {}
    void check_operation(int index) const;

    const OperationInfo* op_;
    ArgSlot args_[kMaxOperationParams];
    ArgSlot result_;
    bool has_result_ = false;
};

// Request information of one call of a reply-handler operation: `<op>`
// carries the reply value, `<op>_excep` the exception holder. Handler
// operations declare no user exception and return nothing.
class AMI_DiskServiceMgrHandlerRequestInfo {
public:
    template <class Op>
    static AMI_DiskServiceMgrHandlerRequestInfo for_reply(typename Op::Result::reply_type value) {
        AMI_DiskServiceMgrHandlerRequestInfo info(operation_info<Op>(), false);
        info.value_ = Op::Result::erase(value);
        return info;
    }
    template <class Op, class R = typename Op::Result, class = std::enable_if_t<R::kind == ArgKind::Void>>
    static AMI_DiskServiceMgrHandlerRequestInfo for_reply() {
        return AMI_DiskServiceMgrHandlerRequestInfo(operation_info<Op>(), false);
    }
    template <class Op>
    static AMI_DiskServiceMgrHandlerRequestInfo for_exception(::Messaging::ExceptionHolder* /*holder, never read*/) {
        return AMI_DiskServiceMgrHandlerRequestInfo(operation_info<Op>(), true);
    }

    // "<op>" or "<op>_excep"
    std::string operation_name() const;
    const OperationInfo& operation() const { return *op_; }
    bool is_exception_operation() const { return excep_; }

    Dynamic::ParameterList* arguments() const;
    Dynamic::ExceptionList* exceptions() const;
    CORBA::Any* result() const;

private:
    AMI_DiskServiceMgrHandlerRequestInfo(const OperationInfo& op, bool excep) : op_(&op), excep_(excep) {}

    const OperationInfo* op_;
    bool excep_;
    ArgSlot value_;
};

}  // namespace ovra
