// rvorb: ORB wrapper, ORB service and logger factory.
#include "rvorb.h"

#include <omniORB4/Naming.hh>

#include <chrono>
#include <vector>

namespace {

const char* kFn = "Orb::connectToObject";

void logLine(int level, const std::string& text, const char* function) { logmsg(level, text.c_str(), function); }

CORBA::ULong millis(const ACE_Time_Value& t) {
    if (t <= ACE_Time_Value::zero) return 0;
    unsigned long ms = t.msec();
    if (ms == 0) ms = 1;  // below a millisecond still means "bounded"
    return ms > 0xFFFFFFFFUL ? 0xFFFFFFFFU : static_cast<CORBA::ULong>(ms);
}

// "a.b/c.d" -> {(a,b),(c,d)}: components split at '/', id and kind at the
// last '.'.
bool toName(const std::string& path, CosNaming::Name& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    name.length(static_cast<CORBA::ULong>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.empty()) return false;
        size_t dot = p.rfind('.');
        std::string id = dot == std::string::npos ? p : p.substr(0, dot);
        std::string kind = dot == std::string::npos ? std::string() : p.substr(dot + 1);
        if (id.empty()) return false;
        name[static_cast<CORBA::ULong>(i)].id = CORBA::string_dup(id.c_str());
        name[static_cast<CORBA::ULong>(i)].kind = CORBA::string_dup(kind.c_str());
    }
    return true;
}

std::mutex g_serviceLock;
OrbService* g_service = nullptr;

}  // namespace

Orb::Orb(bool server, const char* orbId, const char* endpoint, bool trace, unsigned long threadPoolSize)
    : m_server(server),
      m_orbId(orbId ? orbId : ""),
      m_endpoint(endpoint ? endpoint : ""),
      m_trace(trace),
      m_threadPoolSize(threadPoolSize),
      m_orb(CORBA::ORB::_nil()),
      m_timerQueue(nullptr) {}

Orb::~Orb() {
    // The ORB is the process's; other wrappers may share it, so only drop
    // our reference.
    CORBA::release(m_orb);
}

int Orb::init(RvTimerQueue* timerQueue) {
    if (!CORBA::is_nil(m_orb)) return 0;
    m_timerQueue = timerQueue;

    std::vector<std::string> args = {"rvorb", "-ORBgiopMaxMsgSize", std::to_string(kMaxMessageSize)};
    if (m_server && !m_endpoint.empty()) {
        args.push_back("-ORBendPoint");
        args.push_back(m_endpoint);
    }
    if (m_threadPoolSize > 0) {
        args.push_back("-ORBmaxServerThreadPoolSize");
        args.push_back(std::to_string(m_threadPoolSize));
    }
    if (m_trace) {
        args.push_back("-ORBtraceLevel");
        args.push_back("10");
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());

    CORBA::ORB_var orb =
        m_orbId.empty() ? CORBA::ORB_init(argc, argv.data()) : CORBA::ORB_init(argc, argv.data(), m_orbId.c_str());
    CORBA::Object_var poaObj = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(poaObj);
    if (CORBA::is_nil(poa)) throw CORBA::INITIALIZE(0, CORBA::COMPLETED_NO);
    PortableServer::POAManager_var mgr = poa->the_POAManager();
    mgr->activate();
    m_orb = orb._retn();
    return 0;
}

CORBA::Object_ptr Orb::createObjectRef(const std::string& reference) {
    if (CORBA::is_nil(m_orb)) throw CORBA::BAD_INV_ORDER(0, CORBA::COMPLETED_NO);
    return m_orb->string_to_object(reference.c_str());
}

CORBA::Object_ptr Orb::connectToObject(const std::string& host, const std::string& service, const std::string& object,
                                       const ACE_Time_Value& connectTimeout, const ACE_Time_Value& callTimeout) {
    if (CORBA::is_nil(m_orb)) {
        logLine(16, "ORB not initialised", kFn);
        throw CORBA::BAD_INV_ORDER(0, CORBA::COMPLETED_NO);
    }
    CosNaming::Name name;
    if (host.empty() || service.empty() || object.empty() || !toName(service + "/" + object, name)) {
        logLine(16, "Invalid location: host '" + host + "' service '" + service + "' object '" + object + "'", kFn);
        throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
    }

    // One deadline for every step; each reference used on the way gets what
    // is left of it as its own call time-out (which also bounds connecting,
    // unless the host set omniORB's connect time-out). That one is
    // process-wide, so it is not touched.
    const CORBA::ULong boundMs = millis(connectTimeout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    auto remaining = [&]() -> CORBA::ULong {
        if (!boundMs) return 0;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw CORBA::TIMEOUT(0, CORBA::COMPLETED_NO);
        return static_cast<CORBA::ULong>(left.count());
    };

    // Same object as corbaname::HOST#SERVICE/OBJECT, but resolved here so the
    // bound applies to this lookup only.
    std::string loc = "corbaloc::" + host + "/NameService";
    logLine(2, "Resolving " + service + "/" + object + " at " + loc, kFn);
    CORBA::Object_var ncObj = m_orb->string_to_object(loc.c_str());
    CosNaming::NamingContext_var nc = CosNaming::NamingContext::_unchecked_narrow(ncObj);
    if (CORBA::is_nil(nc)) throw CORBA::INV_OBJREF(0, CORBA::COMPLETED_NO);
    omniORB::setClientCallTimeout(nc, remaining());

    CORBA::Object_var found;
    try {
        found = nc->resolve(name);
    } catch (const CosNaming::NamingContext::NotFound&) {
        logLine(8, service + "/" + object + " is not bound on " + host, kFn);
        return CORBA::Object::_nil();
    }
    if (CORBA::is_nil(found)) return CORBA::Object::_nil();

    // The first contact: a server that accepts connections and never answers
    // shows here, within the bound, not in the caller's first request.
    omniORB::setClientCallTimeout(found, remaining());
    const bool gone = found->_non_existent();
    // The bound must not stay: it would override the host's settings on every
    // later call, and narrowing copies it.
    omniORB::setClientCallTimeout(found, millis(callTimeout));
    if (gone) {
        logLine(8, service + "/" + object + " on " + host + " no longer exists", kFn);
        return CORBA::Object::_nil();
    }
    return found._retn();
}

OrbService* OrbService::Instance() {
    std::lock_guard<std::mutex> g(g_serviceLock);
    return g_service;
}

OrbService* OrbService::install(OrbService* service) {
    std::lock_guard<std::mutex> g(g_serviceLock);
    OrbService* old = g_service;
    g_service = service;
    return old;
}

RVLogFactory* RVLogFactory::Instance() {
    static RVLogFactory* factory = new RVLogFactory;  // kept to process exit: loggers outlive statics
    return factory;
}

RVLogger* RVLogFactory::getLogger(int originator, bool privateLogger) {
    std::lock_guard<std::mutex> g(m_lock);
    auto o = m_overrides.find(originator);
    if (o != m_overrides.end()) return o->second;
    std::string name = "originator " + std::to_string(originator);
    if (privateLogger) return new RVLogger(originator, true, name.c_str());
    RVLogger*& l = m_loggers[originator];
    if (!l) l = new RVLogger(originator, true, name.c_str());
    return l;
}

void RVLogFactory::setLogger(int originator, RVLogger* logger) {
    std::lock_guard<std::mutex> g(m_lock);
    m_overrides[originator] = logger;
}

void RVLogFactory::clearLoggers() {
    std::lock_guard<std::mutex> g(m_lock);
    m_overrides.clear();
}

RVLogFactory::~RVLogFactory() {
    for (auto& l : m_loggers) delete l.second;
}
