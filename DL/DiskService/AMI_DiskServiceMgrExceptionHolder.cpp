/*
 * Keeps a reply's exception alive after the handler call has ended and raises it again, narrowed
 * to what an operation declares. capture() gets the exception out of a foreign holder by letting
 * it raise and catching the result. The per-operation raisers and raise_for_operation() look up a
 * declared set and hand it to raise_as(), which passes the stored exception on or replaces it by
 * UNKNOWN. The repository id ties the value side together: _ptrToValue() answers to it, and
 * _downcast() relies on that answer.
 */
#include "AMI_DiskServiceMgrExceptionHolder.h"

#include <cstring>

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

namespace FW = ::Talvoren::Ravelstow::TL::Framework;

const char* const AMI_DiskServiceMgrExceptionHolder::_PD_repoId =
    "IDL:Talvoren/Ravelstow/DL/DiskService/AMI_DiskServiceMgrExceptionHolder:1.0";

namespace {
// Frees the type codes below at exit, as the generated ones are.
::CORBA::TypeCode::_Tracker typeCodes(__FILE__);
const ::CORBA::PR_valueMember* const kNoMembers = nullptr;
}  // namespace

const ::CORBA::TypeCode_ptr _tc_AMI_DiskServiceMgrExceptionHolder = ::CORBA::TypeCode::PR_value_tc(
    AMI_DiskServiceMgrExceptionHolder::_PD_repoId, "AMI_DiskServiceMgrExceptionHolder", ::CORBA::VM_NONE,
    ::CORBA::TypeCode::PR_value_tc("IDL:Messaging/ExceptionHolder:1.0", "ExceptionHolder", ::CORBA::VM_NONE,
                                   ::CORBA::TypeCode::PR_null_tc(), kNoMembers, 0, &typeCodes),
    kNoMembers, 0, &typeCodes);

void AMI_DiskServiceMgrExceptionHolder_Helper::add_ref(AMI_DiskServiceMgrExceptionHolder* v) {
    if (v) v->_add_ref();
}

void AMI_DiskServiceMgrExceptionHolder_Helper::remove_ref(AMI_DiskServiceMgrExceptionHolder* v) {
    if (v) v->_remove_ref();
}

// _duplicate makes a heap copy that this holder owns alone, so the caller's exception may go away;
// the destructor deletes the copy.
AMI_DiskServiceMgrExceptionHolder::AMI_DiskServiceMgrExceptionHolder(const ::CORBA::Exception& exception)
    : exception_(::CORBA::Exception::_duplicate(&exception)) {}

AMI_DiskServiceMgrExceptionHolder::~AMI_DiskServiceMgrExceptionHolder() { delete exception_; }

AMI_DiskServiceMgrExceptionHolder* AMI_DiskServiceMgrExceptionHolder::capture(::Messaging::ExceptionHolder* source) {
    // A holder of this class is shared, not copied. The extra reference makes both outcomes alike
    // for the caller, who owes one release either way.
    if (AMI_DiskServiceMgrExceptionHolder* own = _downcast(source)) {
        own->_add_ref();
        return own;
    }
    try {
        // The only way to read a foreign holder is to let it raise. Just CORBA exceptions are
        // caught; another C++ exception passes through to the caller.
        if (source) source->raise_exception();
    } catch (const ::CORBA::Exception& e) {
        return new AMI_DiskServiceMgrExceptionHolder(e);
    }
    return new AMI_DiskServiceMgrExceptionHolder(::CORBA::UNKNOWN(0, ::CORBA::COMPLETED_MAYBE));
}

AMI_DiskServiceMgrExceptionHolder* AMI_DiskServiceMgrExceptionHolder::_downcast(::CORBA::ValueBase* value) {
    // A static_cast cannot go down from a virtual base, so the way leads through the void* that
    // _ptrToValue() answers for this id.
    return value ? static_cast<AMI_DiskServiceMgrExceptionHolder*>(value->_ptrToValue(_PD_repoId)) : nullptr;
}

bool AMI_DiskServiceMgrExceptionHolder::is_system_exception() const {
    return ::CORBA::SystemException::_downcast(exception_) != nullptr;
}

void AMI_DiskServiceMgrExceptionHolder::raise_exception() { exception_->_raise(); }

void AMI_DiskServiceMgrExceptionHolder::raise_as(ovra::Raises declared) const {
    // System exceptions need no raises clause, so they leave before the declared set is looked at.
    if (is_system_exception()) exception_->_raise();
    const char* id = exception_->_rep_id();
    const bool service = std::strcmp(id, FW::ServiceException::_PD_repoId) == 0;
    const bool illegal = std::strcmp(id, FW::IllegalArgumentException::_PD_repoId) == 0;
    switch (declared) {
    case ovra::Raises::ServiceAndIllegalArgument:
        if (service || illegal) exception_->_raise();
        break;
    case ovra::Raises::Service:
        if (service) exception_->_raise();
        break;
    case ovra::Raises::None: break;
    }
    // CORBA's rule for a user exception the operation does not declare
    throw ::CORBA::UNKNOWN(0x4f4d0001, ::CORBA::COMPLETED_YES);
}

#define OVRA_DEFINE_RAISE(op) \
    void AMI_DiskServiceMgrExceptionHolder::raise_##op() { raise_as(ovra::dsm_ops::op::raises); }
OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_DEFINE_RAISE)
#undef OVRA_DEFINE_RAISE

void AMI_DiskServiceMgrExceptionHolder::raise_for_operation(std::size_t k) const {
    // Built from the same operation table as the raisers, so element k belongs to operation k,
    // counted from 0.
    static const ovra::Raises declared[] = {
#define OVRA_RAISES_OF(op) ovra::dsm_ops::op::raises,
        OVRA_DISKSERVICEMGR_OPERATIONS(OVRA_RAISES_OF)
#undef OVRA_RAISES_OF
    };
    if (k >= sizeof declared / sizeof declared[0]) throw ::CORBA::BAD_PARAM(0, ::CORBA::COMPLETED_NO);
    raise_as(declared[k]);
}

const char* AMI_DiskServiceMgrExceptionHolder::_NP_repositoryId() const { return _PD_repoId; }

const char* AMI_DiskServiceMgrExceptionHolder::_NP_repositoryId(::CORBA::ULong& hashval) const {
    hashval = 0;
    return _PD_repoId;
}

void* AMI_DiskServiceMgrExceptionHolder::_ptrToValue(const char* id) {
    // _downcast() passes this very pointer, which spares the string comparison; other ids go to
    // the base, so the value also answers as a plain ExceptionHolder.
    if (id == _PD_repoId || std::strcmp(id, _PD_repoId) == 0) return this;
    return ::Messaging::ExceptionHolder::_ptrToValue(id);
}

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren
