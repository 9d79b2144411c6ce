// rvorb: the process ORB wrapper (Orb), the ORB service that hands it out
// (OrbService) and the application-log loggers (RVLogFactory).
#ifndef RVORB_H
#define RVORB_H

#include <omniORB4/CORBA.h>

#include <ace/Event_Handler.h>
#include <ace/Event_Handler_Handle_Timeout_Upcall.h>
#include <ace/Synch_Traits.h>
#include <ace/Time_Value.h>
#include <ace/Timer_Queue_T.h>

#include <map>
#include <mutex>
#include <string>

#include "rvbase.h"

typedef ACE_Timer_Queue_T<ACE_Event_Handler*, ACE_Event_Handler_Handle_Timeout_Upcall, ACE_SYNCH_RECURSIVE_MUTEX>
    RvTimerQueue;

// Wraps the process's CORBA ORB.
//
// Constructor arguments:
//   server         listen on `endpoint` (an omniORB endpoint such as
//                  "giop:tcp::0"); false: client use, default endpoints
//   orbId          ORB identifier for ORB_init; "" or NULL: the default
//   endpoint       see `server`; ignored when `server` is false or it is empty
//   trace          omniORB trace output (traceLevel 10) to stderr
//   threadPoolSize upper bound of the ORB's server thread pool; 0: default
//
// omniORB keeps one ORB per process: a second Orb that is init()ed shares the
// ORB created first (its own options are then ignored by omniORB).
class Orb {
public:
    Orb(bool server, const char* orbId, const char* endpoint, bool trace, unsigned long threadPoolSize);
    virtual ~Orb();
    Orb(const Orb&) = delete;
    Orb& operator=(const Orb&) = delete;

    // Locates `object` ("id.kind") under the naming context `service` of the
    // naming service on `host` ("name" or "name:port", port 2809 by default),
    // the object that corbaname::HOST#SERVICE/OBJECT names, and contacts what
    // it found once (_non_existent), so that a live object is answered.
    //
    // connectTimeout bounds the whole of finding the object: reaching the
    // naming service, the lookup and that first contact (connecting
    // included). When it runs out, CORBA::TIMEOUT is raised. Zero leaves
    // these steps to the ORB's own call time-out. omniORB's connect time-out
    // (clientConnectTimeOutPeriod), when the host sets one, takes over
    // wherever a step opens a new connection: opening it waits that long
    // instead, shorter or longer, and the step then waits for its reply
    // until the later of the two.
    // callTimeout is the answer's own bound on each later call (it carries
    // over to the answer's narrowed forms). Zero gives it none of its own:
    // later calls wait as long as the ORB's own setting says, that is the
    // calling thread's or the ORB-wide call time-out that the host set
    // (clientCallTimeOutPeriod, setClientCallTimeout), none by default.
    //
    // Answers a new reference (caller releases) or nil when the name is not
    // bound or the object found no longer exists; raises CORBA exceptions
    // for other failures (TIMEOUT, TRANSIENT for an unreachable host or
    // object, BAD_PARAM for empty names, BAD_INV_ORDER before init).
    virtual CORBA::Object_ptr connectToObject(const std::string& host, const std::string& service,
                                              const std::string& object, const ACE_Time_Value& connectTimeout,
                                              const ACE_Time_Value& callTimeout);
    // Turns a stringified reference (IOR:, corbaloc:, corbaname:) into a
    // new reference.
    virtual CORBA::Object_ptr createObjectRef(const std::string& reference);

    // Creates the CORBA ORB and activates the root POA manager (asynchronous
    // replies need it). The timer queue is kept, not used. Answers 0; a second
    // call does nothing. Failures raise CORBA exceptions.
    int init(RvTimerQueue* timerQueue);

    // The wrapped ORB, nil before init; no reference is added.
    CORBA::ORB_ptr orb() const { return m_orb; }
    RvTimerQueue* timerQueue() const { return m_timerQueue; }

    // Largest GIOP message the ORB accepts (both directions).
    static constexpr unsigned long kMaxMessageSize = 268435456UL;

private:
    bool m_server;
    std::string m_orbId;
    std::string m_endpoint;
    bool m_trace;
    unsigned long m_threadPoolSize;
    CORBA::ORB_ptr m_orb;
    RvTimerQueue* m_timerQueue;
};

// The process's ORB service; none until a host installs one.
class OrbService {
public:
    explicit OrbService(Orb* orb = nullptr) : m_orb(orb) {}
    virtual ~OrbService() {}

    static OrbService* Instance();
    // Installs `service` (not owned; NULL removes); answers the previous one.
    static OrbService* install(OrbService* service);

    virtual Orb* getOrb() { return m_orb; }
    void setOrb(Orb* orb) { m_orb = orb; }

private:
    Orb* m_orb;
};

// Hands out the application-log loggers of the product, one per originator.
class RVLogFactory {
public:
    static RVLogFactory* Instance();  // never NULL

    // privateLogger false: the process-wide logger of the originator, made on
    // first request (with an application channel) and kept for the life of
    // the process. true: a new logger that the caller deletes.
    // An override installed with setLogger wins over both.
    virtual RVLogger* getLogger(int originator, bool privateLogger);

    // Makes getLogger answer `logger` (not owned, may be NULL) for the
    // originator; clearLoggers drops all overrides.
    void setLogger(int originator, RVLogger* logger);
    void clearLoggers();

    virtual ~RVLogFactory();

private:
    std::mutex m_lock;
    std::map<int, RVLogger*> m_loggers;    // owned
    std::map<int, RVLogger*> m_overrides;  // not owned
};

#endif
