// Stand-in TQR server: a scriptable DiskServiceMgr servant for the tests.
// Every operation records its arguments into the journal and answers from
// the reply queue that a test scripted for it through StandIn::Control.

#include "StandIn.hh"
#include "value_factories.h"
#include "values.h"

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;

namespace {

// Runs a CORBA server process that publishes a scriptable servant and its controller in the naming
// service. A call on Manager goes through serve(), which turns the arguments into Anys, lets
// ScriptBook::take() journal them and pick a reply, waits if the reply asks for it, and then
// returns the scripted result or throws. Control works on the same ScriptBook, possibly from
// another thread, so one mutex guards that state. main() registers value factories and activates
// the servants before it publishes them, then blocks in the ORB until Control::shutdown().
const char* const kContextName = "RVOVRAFSM";

// What script() accepts: a misspelt name would otherwise leave the
// operation unscripted without a word.
const std::set<std::string>& operationNames() {
    // Has to be kept in step with the OP lines in Manager by hand. A name missing here makes
    // script() refuse an operation that Manager does implement.
    static const std::set<std::string> names = {"getDiskList",
                                                "getDiskInfo",
                                                "getDiskInfoList",
                                                "getEnclosureList",
                                                "getEnclosureInfo",
                                                "getEnclosureInfoList",
                                                "importEnclosure",
                                                "getDiskVolumeList",
                                                "createDiskVolume",
                                                "getDiskVolumeInfo",
                                                "getDiskVolumeInfoByMediaId",
                                                "getDiskVolumeInfoByLegacyInfo",
                                                "getDiskVolumeInfoByName",
                                                "getDiskVolumeInfoList",
                                                "getDiskGroupInfoListByStorageUnitLabel",
                                                "getExtendedMountpointListByStorageUnitLabel",
                                                "updateDiskVolumeState",
                                                "deleteDiskVolume",
                                                "updateDiskVolume",
                                                "updateDiskVolumeList",
                                                "mountDiskVolume",
                                                "unmountDiskVolume",
                                                "getMountPointList",
                                                "getDiskGroupList",
                                                "importDiskGroup",
                                                "createDiskGroup",
                                                "mergeDiskGroups",
                                                "getDiskGroupInfo",
                                                "getPotentialDiskGroupInfo",
                                                "getDiskGroupInfoList",
                                                "updateDiskGroupState",
                                                "deleteDiskGroup",
                                                "updateDiskGroup",
                                                "getDiskStorageUnitList",
                                                "getDiskStorageUnitListByDiskGroup",
                                                "createDiskStorageUnit",
                                                "getDiskStorageUnitInfo",
                                                "getDiskStorageUnitInfoList",
                                                "deleteDiskStorageUnit",
                                                "updateDiskStorageUnit",
                                                "updateDiskStorageUnitList",
                                                "getStorageServerInfo",
                                                "getStorageServerInfoList",
                                                "createStorageServer",
                                                "removeStorageServer",
                                                "addStorageServer",
                                                "deleteStorageServer",
                                                "updateStorageServer",
                                                "addDataMover",
                                                "updateDataMovers",
                                                "deleteDataMover",
                                                "getServertypeInfo",
                                                "ping",
                                                "resetPreCommittedSpaceOnAllVolumes",
                                                "getObjectsByMachine",
                                                "setGlobalAttribute",
                                                "queueDiskVolumeMount",
                                                "dequeueDiskVolumeMount",
                                                "queueDiskVolumeUnmount",
                                                "dequeueDiskVolumeUnmount",
                                                "getMountPoint",
                                                "getStorageServerConfig",
                                                "updateStorageServerConfig"};
    return names;
}

// Scripts, journal and held calls, shared by both servants.
class ScriptBook {
public:
    // Records the call and answers the reply it is to get.
    bool take(const char* op, StandIn::AnySeq&& args, StandIn::Reply& reply) {
        // Journaling and choosing the reply happen under one lock, so with concurrent calls the
        // journal order is also the order in which replies were handed out.
        std::lock_guard<std::mutex> lock(mutex_);
        StandIn::Call call;
        call.op = op;
        call.args = args;
        // Recorded before the script is looked up, so calls that have no reply and end in an
        // exception show up in the journal too.
        journal_.push_back(call);
        auto it = scripts_.find(op);
        if (it == scripts_.end() || it->second.empty()) return false;
        reply = it->second.front();
        // The last reply is never removed and keeps answering. With replies A and B scripted, the
        // calls get A, B, B and so on.
        if (it->second.size() > 1) it->second.pop_front();
        return true;
    }

    // Replaces whatever was queued for the operation, it does not append. An empty list removes
    // the entry, which returns the operation to its unscripted behaviour.
    void script(const char* op, const StandIn::ReplySeq& replies) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::deque<StandIn::Reply>& queue = scripts_[op];
        queue.clear();
        for (CORBA::ULong i = 0; i < replies.length(); ++i) queue.push_back(replies[i]);
        if (queue.empty()) scripts_.erase(op);
    }

    // Also wakes held calls, so none is left over from one test into the next. A woken call still
    // gives the answer it had picked, because serve() holds its own copy of the reply.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_.clear();
        journal_.clear();
        ++releaseGeneration_;
        released_.notify_all();
    }

    void clearJournal() {
        std::lock_guard<std::mutex> lock(mutex_);
        journal_.clear();
    }

    // Returns a copy made under the lock, so calls arriving later do not alter it. The caller owns
    // the sequence; for the servant method that is the ORB, which frees it after sending.
    StandIn::CallSeq* journal() {
        std::lock_guard<std::mutex> lock(mutex_);
        StandIn::CallSeq* calls = new StandIn::CallSeq;
        // The length must be set first, since indexing does not make a CORBA sequence grow.
        calls->length(static_cast<CORBA::ULong>(journal_.size()));
        for (size_t i = 0; i < journal_.size(); ++i) (*calls)[static_cast<CORBA::ULong>(i)] = journal_[i];
        return calls;
    }

    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++releaseGeneration_;
        released_.notify_all();
    }

    // Waits until release(); bounded so that a forgotten hold cannot keep the
    // process alive forever.
    void hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Read under the lock on entry, so only a later release counts. If it is 4 now, the wait
        // ends once release() or reset() makes it 5; a release that came before this call has no
        // effect on it.
        const unsigned long generation = releaseGeneration_;
        ++held_;
        // The wait gives up the mutex, so other calls and release() can proceed meanwhile. The
        // predicate filters spurious wake-ups. On timeout the function returns normally, and the
        // call is then answered as if it had been released.
        released_.wait_for(lock, std::chrono::minutes(10), [&] { return releaseGeneration_ != generation; });
        --held_;
    }

    // Lets a test poll until its call is really waiting before it calls release(); releasing too
    // early would leave that call held.
    CORBA::ULong heldCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }

private:
    // Guards every field below. It is not held while a reply is being delayed or sent.
    std::mutex mutex_;
    std::condition_variable released_;
    // An operation without an entry is unscripted; script() erases entries whose list would be
    // empty.
    std::map<std::string, std::deque<StandIn::Reply>> scripts_;
    std::vector<StandIn::Call> journal_;
    // A counter rather than a flag: one increment frees all calls waiting at that moment, and
    // nobody has to reset it before the next hold.
    unsigned long releaseGeneration_ = 0;
    CORBA::ULong held_ = 0;
};

// Arguments into Anys, one overload per IDL parameter kind.
void record(CORBA::Any& a, const char* s) { a <<= (s ? s : ""); }
// Booleans need the from_boolean wrapper, because the C++ type alone does not reliably tell a
// boolean from other small IDL types.
void record(CORBA::Any& a, CORBA::Boolean b) { a <<= CORBA::Any::from_boolean(b); }
void record(CORBA::Any& a, CORBA::Long l) { a <<= l; }
// Chosen for valuetype pointers, being more specialised than the const T& template below. Strings
// do not come here, as the non-template overload for const char* wins.
template <class T>
void record(CORBA::Any& a, T* value) {
    CORBA::Any plain;
    plain <<= value;
    a = ovratest::encodedAny(plain);
}
// Takes what the other overloads leave, which are the sequences. Inserting by reference copies the
// sequence, so the journal does not depend on the request's memory.
template <class T>
void record(CORBA::Any& a, const T& sequence) {
    a <<= sequence;
}

// Reports a mistake in the test's script in two places: on stderr with the operation's name, and
// to the calling client as BAD_PARAM. It always throws, so callers rely on not getting past it.
void wrongResultType(const char* op) {
    std::fprintf(stderr, "standin: scripted result of %s has the wrong type\n", op);
    throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
}

// Results out of the scripted Any; an empty Any gives the type's empty answer.
template <class R, class Enable = void>
struct Result;

template <>
struct Result<void> {
    // Nothing to extract; whatever result was scripted for a void operation is ignored.
    static void from(const char*, const CORBA::Any&) {}
};

template <>
struct Result<CORBA::Long> {
    static CORBA::Long from(const char* op, const CORBA::Any& a) {
        CORBA::TypeCode_var tc = a.type();
        // An Any that was never filled has kind tk_null and means 0 here. Any other content must
        // be a long, so a scripted string ends in wrongResultType().
        if (tc->kind() == CORBA::tk_null) return 0;
        CORBA::Long l = 0;
        if (!(a >>= l)) wrongResultType(op);
        return l;
    }
};

template <>
struct Result<char*> {
    static char* from(const char* op, const CORBA::Any& a) {
        CORBA::TypeCode_var tc = a.type();
        if (tc->kind() == CORBA::tk_null) return CORBA::string_dup("");
        const char* s = 0;
        if (!(a >>= s)) wrongResultType(op);
        // The extracted pointer still belongs to the Any, while the ORB frees what the servant
        // returns, hence the duplicate. The empty answer above is allocated for the same reason.
        return CORBA::string_dup(s);
    }
};

// Selected for results derived from ValueBase; the specialisation after the next one takes the
// remaining pointers, which are sequences. The char* case is a full specialisation and therefore
// wins over both.
template <class T>
struct Result<T*, std::enable_if_t<std::is_base_of<CORBA::ValueBase, T>::value>> {
    static T* from(const char* op, const CORBA::Any& a) {
        CORBA::TypeCode_var tc = a.type();
        if (tc->kind() == CORBA::tk_null) return 0;
        // extraction consumes the Any's encoded form: read a fresh copy each time
        CORBA::Any fresh = ovratest::encodedAny(a);
        CORBA::ValueBase* base = 0;
        if (!(fresh >>= CORBA::Any::to_value(base))) wrongResultType(op);
        CORBA::ValueBase_var owner = base;  // to_value hands over a reference
        // The Any held a nil value, which is a valid answer and not a type error.
        if (!base) return 0;
        T* value = T::_downcast(base);
        if (!value) wrongResultType(op);
        // _downcast() does not add a reference, and owner drops its own on return. Without this
        // the caller would receive a value that may already be deleted.
        value->_add_ref();
        return value;
    }
};

template <class S>
struct Result<S*, std::enable_if_t<!std::is_base_of<CORBA::ValueBase, S>::value>> {
    static S* from(const char* op, const CORBA::Any& a) {
        CORBA::TypeCode_var tc = a.type();
        // A sequence result must not be a null pointer, so the empty answer is a new sequence of
        // length 0.
        if (tc->kind() == CORBA::tk_null) return new S;
        const S* sequence = 0;
        if (!(a >>= sequence)) wrongResultType(op);
        // The extracted sequence is owned by the Any inside the local reply, which is gone when
        // serve() returns, so the caller gets its own copy.
        return new S(*sequence);
    }
};

// Turns the scripted name into the matching C++ exception type by comparing strings one after
// another. For example, the name TIMEOUT with completion 2 throws CORBA::TIMEOUT with
// COMPLETED_MAYBE and the scripted minor code. It never returns, which is why serve() needs no
// return after it.
[[noreturn]] void raiseSystem(const StandIn::Reply& r) {
    // 0 means yes and 2 means maybe; 1 and any other number end up as COMPLETED_NO.
    const CORBA::CompletionStatus completion =
        r.completion == 0 ? CORBA::COMPLETED_YES : (r.completion == 2 ? CORBA::COMPLETED_MAYBE : CORBA::COMPLETED_NO);
    const char* name = r.systemName.in();
    // clang-format off
#define STANDIN_SYSEXC(N) \
    if (std::strcmp(name, #N) == 0) throw CORBA::N(r.minor, completion);
    // The macro compares with the bare exception name, so scripts must give it without a prefix
    // and in capitals. A name that is not in this list is logged and thrown as UNKNOWN, with the
    // scripted minor code and completion kept.
    STANDIN_SYSEXC(UNKNOWN) STANDIN_SYSEXC(BAD_PARAM) STANDIN_SYSEXC(NO_MEMORY)
    STANDIN_SYSEXC(IMP_LIMIT) STANDIN_SYSEXC(COMM_FAILURE) STANDIN_SYSEXC(INV_OBJREF)
    STANDIN_SYSEXC(NO_PERMISSION) STANDIN_SYSEXC(INTERNAL) STANDIN_SYSEXC(MARSHAL)
    STANDIN_SYSEXC(INITIALIZE) STANDIN_SYSEXC(NO_IMPLEMENT) STANDIN_SYSEXC(BAD_TYPECODE)
    STANDIN_SYSEXC(BAD_OPERATION) STANDIN_SYSEXC(NO_RESOURCES) STANDIN_SYSEXC(NO_RESPONSE)
    STANDIN_SYSEXC(PERSIST_STORE) STANDIN_SYSEXC(BAD_INV_ORDER) STANDIN_SYSEXC(TRANSIENT)
    STANDIN_SYSEXC(FREE_MEM) STANDIN_SYSEXC(INV_IDENT) STANDIN_SYSEXC(INV_FLAG)
    STANDIN_SYSEXC(INTF_REPOS) STANDIN_SYSEXC(BAD_CONTEXT) STANDIN_SYSEXC(OBJ_ADAPTER)
    STANDIN_SYSEXC(DATA_CONVERSION) STANDIN_SYSEXC(OBJECT_NOT_EXIST)
    STANDIN_SYSEXC(TRANSACTION_REQUIRED) STANDIN_SYSEXC(TRANSACTION_ROLLEDBACK)
    STANDIN_SYSEXC(INVALID_TRANSACTION) STANDIN_SYSEXC(INV_POLICY)
    STANDIN_SYSEXC(CODESET_INCOMPATIBLE) STANDIN_SYSEXC(REBIND) STANDIN_SYSEXC(TIMEOUT)
    STANDIN_SYSEXC(TRANSACTION_UNAVAILABLE) STANDIN_SYSEXC(TRANSACTION_MODE)
    STANDIN_SYSEXC(BAD_QOS)
#undef STANDIN_SYSEXC
    std::fprintf(stderr, "standin: unknown system exception name '%s'\n", name);
    // clang-format on
    throw CORBA::UNKNOWN(r.minor, completion);
}

// Implements the operations by forwarding each one to serve() with its own name, so journaling,
// delays and exceptions behave the same for all of them.
class Manager : public POA_Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr {
public:
    explicit Manager(ScriptBook& book) : book_(book) {}

    // The one body of every operation.
    template <class R, class... Args>
    R serve(const char* op, const Args&... args) {
        StandIn::AnySeq recorded;
        // Sized up front because the fold below writes by index. The comma fold runs left to
        // right, so argument n lands at position n of the journal entry; with no arguments it
        // expands to nothing.
        recorded.length(sizeof...(Args));
        CORBA::ULong i = 0;
        (record(recorded[i++], args), ...);
        (void)i;

        StandIn::Reply reply;
        if (!book_.take(op, std::move(recorded), reply)) {
            // ping is the library's liveness probe: alive unless scripted otherwise
            if (std::strcmp(op, "ping") == 0) return Result<R>::from(op, CORBA::Any());
            // COMPLETED_NO tells the client that the operation had no effect. The call is in the
            // journal all the same.
            throw CORBA::NO_IMPLEMENT(0, CORBA::COMPLETED_NO);
        }
        // A negative delay means hold until released, a positive one is milliseconds, and 0
        // answers at once. The wait comes after take() has returned, so the book is not locked and
        // Control can be used meanwhile.
        if (reply.delayMs < 0)
            book_.hold();
        else if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));

        switch (reply.kind) {
        case StandIn::ANSWER: return Result<R>::from(op, reply.result);
        case StandIn::SERVICE_EXCEPTION: {
            // Assigning a raw pointer makes the _var take over a reference without adding one. The
            // extra _add_ref() pays for it, so that reply and the exception each release their
            // own. Nil details are passed on as nil.
            FW::ServiceExceptionDetails_var details = reply.serviceDetails.in();
            if (details) details->_add_ref();
            throw FW::ServiceException(details._retn());
        }
        case StandIn::ILLEGAL_ARGUMENT: {
            // Same reference handling as for ServiceException above.
            FW::IllegalArgumentExceptionDetails_var details = reply.illegalDetails.in();
            if (details) details->_add_ref();
            throw FW::IllegalArgumentException(details._retn());
        }
        case StandIn::SYSTEM_EXCEPTION:
        default: raiseSystem(reply);
        }
    }

    // clang-format off
#define OP(R, name, params, ...) \
    R name params override { return serve<R>(#name, ##__VA_ARGS__); }
    using Seq = DS::StorageServerSeq;
    using L = CORBA::Long;
    using B = CORBA::Boolean;
    using S = const char*;

    // Each line gives result type, operation name, parenthesised parameters and the arguments to
    // journal. The parentheses keep the commas of the parameter list out of the macro's own
    // argument splitting. The name is stringised, so it is also the key for scripts and journal.
    // Listing the arguments in another order than the parameters would compile but shuffle the
    // journal. ping has no arguments, and ## then removes the comma before them.
    OP(DS::DiskSeq*, getDiskList, (const Seq& a, B b, B c), a, b, c)
    OP(DS::DiskInfo*, getDiskInfo, (DS::Disk* a, DS::StorageServer* b), a, b)
    OP(DS::DiskInfoSeq*, getDiskInfoList, (const Seq& a, B b, B c), a, b, c)
    OP(DS::EnclosureSeq*, getEnclosureList, (const Seq& a, B b), a, b)
    OP(DS::EnclosureInfo*, getEnclosureInfo, (DS::Enclosure* a, DS::StorageServer* b), a, b)
    OP(DS::EnclosureInfoSeq*, getEnclosureInfoList, (const Seq& a, B b), a, b)
    OP(DS::DiskGroup*, importEnclosure, (DS::Enclosure* a, const DS::DiskSeq& b, const Seq& c, L d, const DS::PropertySeq& e), a, b, c, d, e)
    OP(DS::DiskVolumeSeq*, getDiskVolumeList, (const Seq& a, DS::DiskGroup* b, L c), a, b, c)
    OP(DS::DiskVolume*, createDiskVolume, (DS::DiskVolume* a, DS::DiskGroup* b, const DS::DiskSeq& c, L d), a, b, c, d)
    OP(DS::DiskVolumeInfo*, getDiskVolumeInfo, (DS::DiskVolume* a, DS::DiskGroup* b, L c), a, b, c)
    OP(DS::DiskVolumeInfo*, getDiskVolumeInfoByMediaId, (S a), a)
    OP(DS::DiskVolumeInfo*, getDiskVolumeInfoByLegacyInfo, (S a, S b, S c, S d), a, b, c, d)
    OP(DS::DiskVolumeInfo*, getDiskVolumeInfoByName, (S a, S b, S c, S d), a, b, c, d)
    OP(DS::DiskVolumeInfoSeq*, getDiskVolumeInfoList, (const Seq& a, DS::DiskGroup* b, L c), a, b, c)
    OP(DS::DiskGroupInfoSeq*, getDiskGroupInfoListByStorageUnitLabel, (S a, S b, S c, L d, S e), a, b, c, d, e)
    OP(DS::MountPointSeq*, getExtendedMountpointListByStorageUnitLabel, (S a, S b, S c, L d, S e), a, b, c, d, e)
    OP(DS::DiskVolume*, updateDiskVolumeState, (DS::DiskVolume* a, DS::DiskGroup* b, L c, L d), a, b, c, d)
    OP(DS::DiskVolume*, deleteDiskVolume, (DS::DiskVolume* a, DS::DiskGroup* b, L c), a, b, c)
    OP(DS::DiskVolume*, updateDiskVolume, (DS::DiskVolume* a, DS::DiskGroup* b, L c), a, b, c)
    OP(DS::DiskVolumeSeq*, updateDiskVolumeList, (const DS::DiskVolumeSeq& a, DS::DiskGroup* b, L c), a, b, c)
    OP(L, mountDiskVolume, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d, L e), a, b, c, d, e)
    OP(L, unmountDiskVolume, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d), a, b, c, d)
    OP(DS::MountPointSeq*, getMountPointList, (DS::DiskGroup* a), a)
    OP(DS::DiskGroupSeq*, getDiskGroupList, (const Seq& a, B b, B c, L d), a, b, c, d)
    OP(DS::DiskGroup*, importDiskGroup, (DS::DiskGroup* a, const Seq& b), a, b)
    OP(DS::DiskGroup*, createDiskGroup, (DS::DiskGroup* a, const Seq& b, const DS::DiskSeq& c, L d), a, b, c, d)
    OP(DS::DiskGroup*, mergeDiskGroups, (DS::DiskGroup* a, DS::DiskGroup* b, const DS::PropertySeq& c), a, b, c)
    OP(DS::DiskGroupInfo*, getDiskGroupInfo, (DS::DiskGroup* a, L b), a, b)
    OP(DS::DiskGroupInfo*, getPotentialDiskGroupInfo, (DS::DiskGroup* a), a)
    OP(DS::DiskGroupInfoSeq*, getDiskGroupInfoList, (const Seq& a, B b, B c, L d), a, b, c, d)
    OP(DS::DiskGroup*, updateDiskGroupState, (DS::DiskGroup* a, L b, L c), a, b, c)
    OP(DS::DiskGroup*, deleteDiskGroup, (DS::DiskGroup* a, L b), a, b)
    OP(DS::DiskGroup*, updateDiskGroup, (DS::DiskGroup* a, L b), a, b)
    OP(DS::DiskStorageUnitSeq*, getDiskStorageUnitList, (S a), a)
    OP(DS::DiskStorageUnitSeq*, getDiskStorageUnitListByDiskGroup, (DS::DiskGroup* a), a)
    OP(DS::DiskStorageUnit*, createDiskStorageUnit, (DS::DiskStorageUnit* a, DS::DiskGroup* b, const DS::DataMoverSeq& c), a, b, c)
    OP(DS::DiskStorageUnitInfo*, getDiskStorageUnitInfo, (DS::DiskStorageUnit* a), a)
    OP(DS::DiskStorageUnitInfoSeq*, getDiskStorageUnitInfoList, (S a), a)
    OP(DS::DiskStorageUnit*, deleteDiskStorageUnit, (DS::DiskStorageUnit* a), a)
    OP(DS::DiskStorageUnit*, updateDiskStorageUnit, (DS::DiskStorageUnit* a), a)
    OP(DS::DiskStorageUnitSeq*, updateDiskStorageUnitList, (const DS::DiskStorageUnitSeq& a), a)
    OP(DS::StorageServerInfo*, getStorageServerInfo, (DS::StorageServer* a, L b), a, b)
    OP(DS::StorageServerInfoSeq*, getStorageServerInfoList, (S a, L b), a, b)
    OP(DS::StorageServer*, createStorageServer, (DS::StorageServer* a, L b), a, b)
    OP(DS::StorageServer*, removeStorageServer, (DS::StorageServer* a, L b), a, b)
    OP(L, addStorageServer, (DS::DiskGroup* a, DS::StorageServer* b), a, b)
    OP(L, deleteStorageServer, (DS::DiskGroup* a, DS::StorageServer* b), a, b)
    OP(DS::StorageServer*, updateStorageServer, (DS::StorageServer* a, L b), a, b)
    OP(L, addDataMover, (DS::DiskStorageUnit* a, DS::DataMover* b), a, b)
    OP(L, updateDataMovers, (DS::DiskStorageUnit* a, const DS::DataMoverSeq& b), a, b)
    OP(L, deleteDataMover, (DS::DiskStorageUnit* a, DS::DataMover* b), a, b)
    OP(DS::ServertypeInfo*, getServertypeInfo, (S a, S b), a, b)
    OP(void, ping, ())
    OP(void, resetPreCommittedSpaceOnAllVolumes, ())
    OP(DS::ObjSpecSeq*, getObjectsByMachine, (S a, B b), a, b)
    OP(char*, setGlobalAttribute, (S a, S b), a, b)
    OP(L, queueDiskVolumeMount, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d, L e), a, b, c, d, e)
    OP(L, dequeueDiskVolumeMount, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d), a, b, c, d)
    OP(L, queueDiskVolumeUnmount, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d), a, b, c, d)
    OP(L, dequeueDiskVolumeUnmount, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d), a, b, c, d)
    OP(DS::MountPoint*, getMountPoint, (DS::DiskVolume* a, DS::DiskGroup* b, DS::StorageServer* c, DS::MountPoint* d), a, b, c, d)
    OP(DS::StorageServerConfigItemSeq*, getStorageServerConfig, (DS::StorageServer* a, L b), a, b)
    OP(DS::StorageServerConfigItemSeq*, updateStorageServerConfig, (DS::StorageServer* a, const DS::StorageServerConfigItemSeq& b, L c), a, b, c)
#undef OP
    // clang-format on

private:
    // Not owned: the book in main() must outlive the servant.
    ScriptBook& book_;
};

// The remote control that tests use. Apart from the name check, the token and the shutdown, it
// passes calls straight to the book it shares with Manager.
class Control : public POA_StandIn::Control {
public:
    Control(ScriptBook& book, CORBA::ORB_ptr orb, std::string token)
        : book_(book), orb_(CORBA::ORB::_duplicate(orb)), token_(std::move(token)) {}

    void script(const char* op, const StandIn::ReplySeq& replies) override {
        // Checked before the book is touched, so a refused script leaves earlier ones in place.
        if (!operationNames().count(op)) {
            std::fprintf(stderr, "standin: script for unknown operation '%s'\n", op);
            throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
        }
        book_.script(op, replies);
    }
    void reset() override { book_.reset(); }
    StandIn::CallSeq* journal() override { return book_.journal(); }
    void clearJournal() override { book_.clearJournal(); }
    void release() override { book_.release(); }
    CORBA::ULong heldCount() override { return book_.heldCount(); }
    // Returns the text given with --token, so a test can tell the process it started from another
    // one bound under the same name. The ORB frees the duplicate.
    char* instanceToken() override { return CORBA::string_dup(token_.c_str()); }
    void shutdown() override {
        // Held calls are released first; otherwise their threads could keep the process from
        // finishing for up to the hold limit.
        book_.release();
        // Passes false because this runs inside a request: waiting for all requests to complete
        // would include waiting for this one. orb->run() in main() returns as a result.
        orb_->shutdown(false);
    }

private:
    ScriptBook& book_;
    CORBA::ORB_var orb_;
    std::string token_;
};

// Creates the context under the root, or finds the one that already exists, for instance from an
// earlier run or attempt. The caller owns the returned reference.
CosNaming::NamingContext_ptr serviceContext(CORBA::ORB_ptr orb) {
    CORBA::Object_var obj = orb->resolve_initial_references("NameService");
    CosNaming::NamingContext_var root = CosNaming::NamingContext::_narrow(obj);
    // The narrow gives nil when the initial reference is not a naming context. publish() does not
    // catch this exception, so it is not retried and ends the program through main().
    if (CORBA::is_nil(root)) throw CORBA::OBJECT_NOT_EXIST(0, CORBA::COMPLETED_NO);
    CosNaming::Name name;
    name.length(1);
    name[0].id = kContextName;
    name[0].kind = "";
    try {
        return root->bind_new_context(name);
    } catch (const CosNaming::NamingContext::AlreadyBound&) {
        CORBA::Object_var bound = root->resolve(name);
        return CosNaming::NamingContext::_narrow(bound);
    }
}

void bind(CosNaming::NamingContext_ptr context, const char* id, const char* kind, CORBA::Object_ptr obj) {
    CosNaming::Name name;
    name.length(1);
    name[0].id = id;
    name[0].kind = kind;
    // rebind() replaces an existing binding, so references left by a previous process or by a
    // half-finished attempt do not get in the way.
    context->rebind(name, obj);
}

// The naming service may still be starting: retry for a few seconds.
bool publish(CORBA::ORB_ptr orb, CORBA::Object_ptr manager, CORBA::Object_ptr control) {
    // 200 attempts with pauses of 50 ms give about 10 seconds, plus the time the calls themselves
    // take.
    for (int attempt = 0; attempt < 200; ++attempt) {
        try {
            // Each attempt starts from the beginning. That works because both the context lookup
            // and the bindings accept what an earlier attempt left behind.
            CosNaming::NamingContext_var context = serviceContext(orb);
            bind(context, "DiskService", "DiskServiceMgr", manager);
            bind(context, "StandIn", "Control", control);
            return true;
        } catch (const CORBA::TRANSIENT&) {
        } catch (const CORBA::COMM_FAILURE&) {}
        // Reached only after TRANSIENT or COMM_FAILURE. Other exceptions leave the function at
        // once, since waiting is not expected to cure them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Comes before the search for --token because ORB_init removes the ORB's own options from
        // argc and argv.
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        std::string token;
        // Stops one short of the end so that argv[i + 1] exists; a --token without a value is
        // ignored. If the option is repeated, the last one counts.
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "--token") == 0) token = argv[i + 1];

        // Needed before requests arrive, since valuetype arguments can be decoded only when their
        // factories are known.
        ovratest::registerValueFactories(orb);

        CORBA::Object_var rootObj = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(rootObj);

        // Declared before the servants that refer to it. It stays in scope until after
        // orb->destroy(), so no request can reach a book that is gone.
        ScriptBook book;
        Manager* manager = new Manager(book);
        Control* control = new Control(book, orb, token);
        PortableServer::ObjectId_var managerId = poa->activate_object(manager);
        PortableServer::ObjectId_var controlId = poa->activate_object(control);
        CORBA::Object_var managerRef = manager->_this();
        CORBA::Object_var controlRef = control->_this();
        // Activation gave the POA its own reference. Dropping the one from new leaves the POA as
        // owner; doing so before activation would delete the servant.
        manager->_remove_ref();
        control->_remove_ref();

        PortableServer::POAManager_var poaManager = poa->the_POAManager();
        // Done before publishing, so that a client which finds the references is served at once
        // instead of having its request queued.
        poaManager->activate();

        // Exit status 2 means the naming service could not be reached in time, while 1 is used for
        // a CORBA exception.
        if (!publish(orb, managerRef, controlRef)) {
            std::fprintf(stderr, "standin: cannot bind in the naming service\n");
            return 2;
        }
        // Printed after both names are bound, so whoever started the process can take this line as
        // the sign that lookups will succeed.
        std::fprintf(stderr, "standin: ready\n");
        // Blocks until Control::shutdown() shuts the ORB down; destroy() then releases its
        // resources.
        orb->run();
        orb->destroy();
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "standin: CORBA exception %s\n", e._name());
        return 1;
    }
    return 0;
}
