// The stand-in TQR server from the client's side: starts omniNames and the
// ovra_standin process on free loopback ports, scripts the answers of
// DiskServiceMgr and reads back the calls it received. No test framework:
// the test fixture (standin_fixture.h) and the example launcher use it.
#pragma once

#include "StandIn.hh"
#include "value_factories.h"
#include "values.h"

#include <sys/types.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovratest {

// The test process's ORB (the library's own, if it made one first), with a
// raised message size limit and every value factory registered except those
// in skipFactories. Only the first call registers.
CORBA::ORB_ptr clientOrb(const std::vector<std::string>& skipFactories = {});

// "TRANSIENT minor 0x... completed 1" or the user exception's name.
std::string describe(const CORBA::Exception& e);

// The files that the StandInServers of `owner`, a process that has ended,
// left in /tmp (its servers died with it).
void removeServerFiles(pid_t owner);

// ---- child processes -------------------------------------------------------

// A program that could not be started: "cannot run PATH: <strerror>".
class ProgramNotRun : public std::runtime_error {
public:
    ProgramNotRun(const std::string& program, int error);
    int error() const { return error_; }  // the errno of the failed exec

private:
    int error_;
};

// Starts args[0] (a path, not looked up in PATH) with args, as a child that
// dies with this process; its stdout and stderr are appended to logPath, or
// stay this process's when logPath is empty. Throws ProgramNotRun when the
// program cannot be executed, std::runtime_error when no child can be made.
pid_t startChild(const std::vector<std::string>& args, const std::string& logPath = "");

// ---- scripted replies ----------------------------------------------------

// Answers the value in the Any (a value, sequence, long or string of the
// operation's result type). An empty Any answers nil, an empty sequence, 0
// or "" (and plain success for ping and the other void operations).
StandIn::Reply answer(const CORBA::Any& result);
inline StandIn::Reply nilAnswer() { return answer(CORBA::Any()); }
inline StandIn::Reply voidAnswer() { return answer(CORBA::Any()); }
// Any value pointer, _var, sequence, CORBA::Long or const char*.
template <class T>
StandIn::Reply answerWith(const T& result) {
    CORBA::Any a;
    a <<= result;
    return answer(a);
}
StandIn::Reply answerLong(CORBA::Long result);
StandIn::Reply answerString(const char* result);

// ServiceException carrying DiskServiceExceptionDetails.
StandIn::Reply serviceException(CORBA::Long errorCode, const char* errorText, CORBA::Long errorDomain);
// ServiceException carrying the given details (nil allowed; shared).
StandIn::Reply serviceExceptionWith(FW::ServiceExceptionDetails* details);
StandIn::Reply illegalArgument(const char* argumentName);
StandIn::Reply illegalArgumentWith(FW::IllegalArgumentExceptionDetails* details);
// A CORBA system exception by name, e.g. "TRANSIENT", "NO_MEMORY".
StandIn::Reply systemException(const char* name, CORBA::ULong minor = 0,
                               CORBA::CompletionStatus completion = CORBA::COMPLETED_NO);

// The reply, sent after ms milliseconds.
StandIn::Reply delayed(StandIn::Reply reply, CORBA::Long ms);
// The reply, held until StandInServer::release() or reset().
StandIn::Reply held(StandIn::Reply reply);

// ---- journal --------------------------------------------------------------

// One call received by the stand-in server, with its in-arguments in order.
struct RecordedCall {
    std::string op;
    std::vector<CORBA::Any> args;

    // Argument i as a string, long, boolean; throws std::runtime_error on a
    // missing argument or a different type.
    std::string str(size_t i) const;
    CORBA::Long lng(size_t i) const;
    bool flag(size_t i) const;
    // Argument i as a value of type T (or derived from it); nil for a nil value.
    template <class T>
    typename T::_var_type value(size_t i) const {
        CORBA::ValueBase* base = valueBase(i);
        if (!base) return typename T::_var_type();
        T* v = T::_downcast(base);
        if (!v) {
            base->_remove_ref();
            throw std::runtime_error(op + ": argument " + std::to_string(i) + " has another type");
        }
        return v;  // adopts the reference that valueBase handed out
    }
    // Argument i as a copy of a sequence of type S.
    template <class S>
    S seq(size_t i) const {
        const S* s = 0;
        if (!(at(i) >>= s)) throw std::runtime_error(op + ": argument " + std::to_string(i) + " is no such sequence");
        return *s;
    }

private:
    const CORBA::Any& at(size_t i) const;
    CORBA::ValueBase* valueBase(size_t i) const;  // one reference to the caller
};

// ---- the servers ----------------------------------------------------------

class StandInServer {
public:
    // Starts omniNames and the stand-in server; throws std::runtime_error
    // when either does not come up within a few seconds.
    StandInServer();
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // The TQR server name for the library: "127.0.0.1:PORT" of omniNames.
    std::string tqrHost() const;
    int namingPort() const { return namingPort_; }
    // corbaname URI of the DiskServiceMgr binding.
    std::string managerUri() const;
    // A client reference of the stand-in manager (resolved through the name).
    DS::DiskServiceMgr_var manager();
    StandIn::Control_var control();

    // Replaces the reply queue of op: each call takes the next, the last sticks.
    void script(const std::string& op, const StandIn::Reply& reply);
    void script(const std::string& op, const std::vector<StandIn::Reply>& replies);
    // Forgets every script and the journal, lets held calls go.
    void reset();
    std::vector<RecordedCall> journal();
    std::vector<RecordedCall> calls(const std::string& op);
    void clearJournal();
    // Lets held calls answer; heldCount tells how many are waiting now.
    void release();
    unsigned long heldCount();
    // Waits (bounded) until n calls are held; false on timeout.
    bool waitHeld(unsigned long n, int timeoutMs = 5000);

    // The stand-in process: killed with SIGKILL (its name stays bound to the
    // dead reference), stopped (SIGTERM, then SIGKILL), started again (a new
    // reference rebinds the name; scripts and journal start empty).
    void killServer();
    void stopServer();
    void restartServer();
    bool serverRunning();
    pid_t serverPid() const { return serverPid_; }

    // The stand-in process frozen (SIGSTOP: connections are still accepted,
    // nothing answers) and let go on (SIGCONT).
    void freezeServer();
    void thawServer();

    // The stringified reference of the stand-in's DiskServiceMgr, and a
    // reference bound under its name in its place (until the stand-in binds
    // its own again when it restarts).
    std::string managerIor();
    void bindManager(const std::string& ior);

    // The naming service: stopped and started again on the same port.
    void stopNaming();
    void startNaming();
    bool namingRunning();

    // Tail of the stand-in server's stderr, for failure messages.
    std::string serverLog() const;

private:
    void startServer();
    StandIn::Control_ptr resolveControl();
    void onControl(const std::string& what, const std::function<void(StandIn::Control_ptr)>& call);

    std::string dir_;
    int namingPort_ = 0;
    pid_t namingPid_ = -1;
    pid_t serverPid_ = -1;
    unsigned serverStarts_ = 0;
    StandIn::Control_var control_;
};

}  // namespace ovratest
