// Asynchronous side of DiskServiceMgr, above what omniidl -Wbami generates
// (sendc_<op> on the stub, AMI_DiskServiceMgrHandler with <op> and
// <op>_excep(Messaging::ExceptionHolder*)):
//
// - AMI_DiskServiceMgrExceptionHolder: the per-interface exception holder,
//   with one raise_<op>() per operation that knows only the user exceptions
//   that operation declares.
// - AMI_DiskServiceMgrHandlerBase: the servant base a reply handler derives
//   from; it hands each exception reply to
//   <op>_excep(AMI_DiskServiceMgrExceptionHolder*).
//
// What a host must do to receive replies:
// - Activate the client's POA manager (root POA's the_POAManager()->activate())
//   before sending: a reply for a handler whose POA is not active waits.
// - Activate the handler servant in a POA and pass its reference (_this())
//   to sendc_<op>. A nil handler is accepted; the reply is then dropped.
// - Expect the handler's operations on an ORB thread, never on the thread
//   that called sendc_<op>, and possibly on several threads at once.
// - A failure to send (no server, connection refused, time-out) does not
//   raise from sendc_<op>: it arrives at <op>_excep as the system exception
//   (TRANSIENT, TIMEOUT, ...). So does a reply that cannot be read (MARSHAL).
#pragma once

#include <omniORB4/CORBA.h>

#include "DiskService.hh"
#include "DiskServiceMgrOperations.hh"

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

class AMI_DiskServiceMgrExceptionHolder;

// Type code of the holder, which omniidl's asynchronous output does not
// write: a valuetype without members of its own whose concrete base is the
// messaging module's ExceptionHolder ("IDL:Messaging/ExceptionHolder:1.0",
// itself without base and members).
extern const ::CORBA::TypeCode_ptr _tc_AMI_DiskServiceMgrExceptionHolder;

struct AMI_DiskServiceMgrExceptionHolder_Helper {
    static void add_ref(AMI_DiskServiceMgrExceptionHolder*);
    static void remove_ref(AMI_DiskServiceMgrExceptionHolder*);
};
typedef _CORBA_Value_Var<AMI_DiskServiceMgrExceptionHolder, AMI_DiskServiceMgrExceptionHolder_Helper>
    AMI_DiskServiceMgrExceptionHolder_var;

class AMI_DiskServiceMgrExceptionHolder : public virtual ::Messaging::ExceptionHolder,
                                          public virtual ::CORBA::DefaultValueRefCountBase {
public:
    static const char* const _PD_repoId;

    // Holds a copy of the exception. The holder is reference counted; `new`
    // gives the creator's one reference.
    explicit AMI_DiskServiceMgrExceptionHolder(const ::CORBA::Exception& exception);

    // A new holder (one reference) with the exception that `source` carries.
    // omniORB's own holder is only valid during the handler call; this one is
    // valid as long as it is referenced. A nil source, or one that raises
    // nothing, gives a holder of CORBA::UNKNOWN.
    static AMI_DiskServiceMgrExceptionHolder* capture(::Messaging::ExceptionHolder* source);

    static AMI_DiskServiceMgrExceptionHolder* _downcast(::CORBA::ValueBase* value);

    bool is_system_exception() const;
    const ::CORBA::Exception& exception() const { return *exception_; }

    // Raises the stored exception whatever the operation.
    void raise_exception() override;

    // Raises the stored exception as operation <op> may: a system exception
    // as it is, a user exception that <op> declares as it is, any other user
    // exception as CORBA::UNKNOWN (minor 1, COMPLETED_YES). Repeatable.
#define OVRA_DECLARE_RAISE(op) void raise_##op();
    OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_DECLARE_RAISE)
#undef OVRA_DECLARE_RAISE

    // Raises the stored exception as operation number k of the table may.
    void raise_for_operation(std::size_t k) const;

    const char* _NP_repositoryId() const override;
    const char* _NP_repositoryId(::CORBA::ULong& hashval) const override;
    void* _ptrToValue(const char* id) override;

protected:
    ~AMI_DiskServiceMgrExceptionHolder() override;

private:
    void raise_as(ovra::Raises declared) const;

    ::CORBA::Exception* exception_;
};

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren

namespace ovra {

namespace DS = ::Talvoren::Ravelstow::DL::DiskService;

// Servant base of a DiskServiceMgr reply handler. A reply operation that is
// not overridden passes the reply to unhandled_reply(); every exception
// reply is captured into an AMI_DiskServiceMgrExceptionHolder and passed to
// <op>_excep(AMI_DiskServiceMgrExceptionHolder*), which by default passes it
// to unhandled_exception().
class AMI_DiskServiceMgrHandlerBase
    : public virtual POA_Talvoren::Ravelstow::DL::DiskService::AMI_DiskServiceMgrHandler {
public:
#define OVRA_VALUED_REPLY(op) \
    void op(dsm_ops::op::Result::reply_type) override { unhandled_reply(dsm_ops::op::index); }
#define OVRA_VOID_REPLY(op) \
    void op() override { unhandled_reply(dsm_ops::op::index); }
    OVRA_DISKSERVICEMGR_VALUED_OPERATIONS(OVRA_VALUED_REPLY)
    OVRA_DISKSERVICEMGR_VOID_OPERATIONS(OVRA_VOID_REPLY)
#undef OVRA_VALUED_REPLY
#undef OVRA_VOID_REPLY

#define OVRA_EXCEPTION_REPLY(op)                                                                                  \
    void op##_excep(::Messaging::ExceptionHolder* holder) final {                                                 \
        DS::AMI_DiskServiceMgrExceptionHolder_var typed = DS::AMI_DiskServiceMgrExceptionHolder::capture(holder); \
        op##_excep(typed.in());                                                                                   \
    }                                                                                                             \
    virtual void op##_excep(DS::AMI_DiskServiceMgrExceptionHolder* holder) {                                      \
        unhandled_exception(dsm_ops::op::index, holder);                                                          \
    }
    OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_EXCEPTION_REPLY)
#undef OVRA_EXCEPTION_REPLY

protected:
    // A reply whose <op> is not overridden; `operation` is the operation's
    // number in the table. Does nothing by default.
    virtual void unhandled_reply(int /*operation*/) {}
    // An exception reply whose <op>_excep is not overridden; `operation` is
    // the operation's number in the table. Does nothing by default.
    virtual void unhandled_exception(int /*operation*/, DS::AMI_DiskServiceMgrExceptionHolder* /*holder*/) {}
};

}  // namespace ovra
