// Library context (ORB, server names, value factories, database mode) and
// the connection to the DiskServiceMgr.
#include "ovralib_internal.h"

#include "DiskServiceRegistrar.h"
#include "FrameworkRegistrar.h"
#include "rvbase.h"
#include "rvorb.h"

#include <ace/Time_Value.h>

#include <cstdlib>
#include <cstring>
#include <string>

using ovralib::LibraryLock;
using ovralib::LOG_ERROR;
using ovralib::LOG_EXCEPTION;
using ovralib::LOG_INFO;
using ovralib::LogSite;
using ovralib::Msg;
using Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr;
using Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr_ptr;
using Talvoren::Ravelstow::DL::DiskService::DiskServiceMgr_var;
using Talvoren::Ravelstow::DL::DiskService::DiskServiceRegistrar;
using Talvoren::Ravelstow::TL::Framework::FrameworkRegistrar;

namespace {

const std::size_t kNameBuffer = 257;
const std::size_t kNameCopyBound = 256;

struct LibraryContext {
    Orb* orb = nullptr;
    bool masterServerSet = false;
    char masterServer[kNameBuffer] = {0};
    bool factoriesRegistered = false;
    bool tqrServerSet = false;
    char tqrServer[kNameBuffer] = {0};
    bool loading = false;  // the configuration is being read (by the lock's holder)
};
LibraryContext g_context;

struct Connection {
    // What the narrowing function answered: handed out, and left with the
    // call time-out the host's narrowing function gave it.
    DiskServiceMgr_ptr reference = DiskServiceMgr::_nil();
    // The library's own reference to the same object, for the probe alone.
    DiskServiceMgr_ptr probe = DiskServiceMgr::_nil();
    char server[kNameBuffer] = {0};
    bool started = false;
};
Connection g_connection;

// The file name the logger receives for this unit, and the log sites of its
// routines.
constexpr char kUnit[] = "ovralib_common";
constexpr LogSite kSetTqrServerLog("ovralib_set_tqrserver", kUnit);
constexpr LogSite kMasterServerLog("ovralibp_masterserver", kUnit);
constexpr LogSite kTqrServerLog("ovralibp_tqrserver", kUnit);
constexpr LogSite kDbModeLog("ovralibp_db_mode", kUnit);
constexpr LogSite kGetOrbLog("ovralibp_get_orb", kUnit);
constexpr LogSite kRegisterLog("ovralibp_register_factories", kUnit);
constexpr LogSite kConnectLog("ovralibp_connect_ovra", kUnit);

// Loads both names from the product configuration. A TQR server name the
// caller set stays unless `replaceTqrServer`. A host's logger that reads a
// name from a line of the load gets what is stored, without another load.
char* load_configuration(bool replaceTqrServer) {
    if (g_context.loading) return g_context.tqrServerSet ? g_context.tqrServer : nullptr;
    struct Loading {
        Loading() { g_context.loading = true; }
        ~Loading() { g_context.loading = false; }
    } loading;
    rvconf_info_t* info = nullptr;
    int rc = rvconf_get_info(&info);
    if (rc == 0 && info && info->tqr_server) {
        if (replaceTqrServer || !g_context.tqrServerSet) ovralibp_tqrserver(info->tqr_server);
        if (info->servers && info->servers[0]) ovralibp_masterserver(info->servers[0]);
        rvconf_free_info(&info);
        return g_context.tqrServer;
    }
    kSetTqrServerLog.log(LOG_EXCEPTION, "Failed to load Ravelstow configuration (jx.conf)");
    if (info) rvconf_free_info(&info);
    return nullptr;
}

// Logs the exception being handled as the ORB and connection routines do.
// False for a kind they pass on to their caller.
bool log_current_exception(const LogSite& site) {
    try {
        throw;
    } catch (const CORBA::Exception& e) {
        site.log(LOG_EXCEPTION, Msg() << "CORBA exception: " << ovralib::describe_corba_exception(e));
    } catch (const std::exception& e) {
        site.log(LOG_EXCEPTION, Msg() << "std::exception: " << e.what());
    } catch (...) {
        site.log(LOG_EXCEPTION, "Unknown (...) exception thrown");
        return false;
    }
    return true;
}

// Registers one registrar's factories with the ORB; true on failure.
template <class Registrar>
bool run_registrar(Orb* orb, const char* failed, const char* registered) {
    Registrar registrar;
    if (registrar.init(orb->orb()) != 0) {
        kRegisterLog.log(LOG_ERROR, failed);
        return true;
    }
    kRegisterLog.log(LOG_INFO, Msg() << registered << static_cast<const void*>(orb));
    return false;
}

}  // namespace

std::recursive_mutex& ovralibp_lock() {
    // never destroyed: the exit routine and a host's static destructors may still call
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

// ---- ORB ----

Orb* ovralibp_get_orb(Orb* orb) {
    LibraryLock lock;
    if (orb) {
        kGetOrbLog.log(LOG_INFO, Msg() << "Using external orb " << static_cast<const void*>(orb));
        g_context.orb = orb;
        return orb;
    }
    if (g_context.orb) return g_context.orb;

    kGetOrbLog.log(LOG_INFO, "Using ovralib private orb");
    Orb* created = nullptr;
    try {
        created = new Orb(false, "", "", false, 1024);
        g_context.orb = created;
        created->init(nullptr);
        return created;
    } catch (...) {
        bool handled = log_current_exception(kGetOrbLog);
        // a half-made ORB is dropped on every way out, so the next need starts afresh
        if (g_context.orb == created) g_context.orb = nullptr;
        delete created;
        if (!handled) throw;
    }
    return nullptr;
}

extern "C" void* ovralib_set_orb(void* orb) { return ovralibp_get_orb(static_cast<Orb*>(orb)); }

// ---- server names ----

// A name is marked set before its line is logged: a logger that reads it
// then gets it, without loading the configuration again.
char* ovralibp_masterserver(const char* name) {
    LibraryLock lock;
    if (name) {
        L_strlcpy(g_context.masterServer, name, kNameCopyBound);
        g_context.masterServerSet = true;
        kMasterServerLog.log(LOG_INFO, Msg() << "Master server set to " << name);
        return g_context.masterServer;
    }
    if (!g_context.masterServerSet) {
        std::memset(g_context.masterServer, 0, sizeof g_context.masterServer);
        load_configuration(false);
    }
    return g_context.masterServer;
}

char* ovralibp_tqrserver(const char* name) {
    LibraryLock lock;
    if (name) {
        L_strlcpy(g_context.tqrServer, name, kNameCopyBound);
        g_context.tqrServerSet = true;
        kTqrServerLog.log(LOG_INFO, Msg() << "TQR server set to " << g_context.tqrServer);
        return g_context.tqrServer;
    }
    if (g_context.tqrServerSet) return g_context.tqrServer;
    std::memset(g_context.tqrServer, 0, sizeof g_context.tqrServer);
    return load_configuration(true);
}

extern "C" char* ovralib_set_tqrserver(const char* tqrserver) {
    LibraryLock lock;
    if (tqrserver) return ovralibp_tqrserver(tqrserver);
    return load_configuration(true);
}

extern "C" char* ovralib_get_tqrserver(void) { return ovralibp_tqrserver(nullptr); }

extern "C" char* ovralib_get_masterserver(void) { return ovralibp_masterserver(nullptr); }

// ---- value factories ----

bool ovralibp_register_factories(bool do_register) {
    LibraryLock lock;
    if (!do_register) {
        Orb* orb = ovralibp_get_orb(nullptr);
        kRegisterLog.log(LOG_INFO,
                         Msg() << "Skipping registration of OBV factories with orb " << static_cast<const void*>(orb));
        g_context.factoriesRegistered = true;
        return false;
    }
    if (g_context.factoriesRegistered) return false;

    Orb* orb = ovralibp_get_orb(nullptr);
    if (!orb) {
        kRegisterLog.log(LOG_ERROR, "ovralibp_get_orb returned NULL");
        return true;
    }
    if (run_registrar<FrameworkRegistrar>(orb, "Failed to register Framework OBV factories",
                                          "Registerd Framework OBV factories with orb "))
        return true;
    if (run_registrar<DiskServiceRegistrar>(orb, "Failed to register DiskServiceMgr OBV factories",
                                            "Registerd DiskServiceMgr OBV factories with orb "))
        return true;
    g_context.factoriesRegistered = true;
    return false;
}

extern "C" OVRA_BOOL ovralib_set_noOBVregistration(void) { return ovralibp_register_factories(false); }

// ---- database mode ----

int ovralibp_db_mode(int ovra_dbmode, CORBA::Long* dbmode) {
    switch (ovra_dbmode) {
    case 0:
    case 1:
    case 2:
        if (dbmode) *dbmode = ovra_dbmode;
        return 0;
    default:
        kDbModeLog.log(LOG_ERROR, Msg() << "Unknown ovra_dbmode (dbmode=" << ovra_dbmode << ")");
        return OVRA_E_INVALID_ARGUMENT;
    }
}

// ---- connection ----

namespace {

// Empties the cache: both references are released.
void drop_cached_reference() {
    for (DiskServiceMgr_ptr* held : {&g_connection.reference, &g_connection.probe}) {
        DiskServiceMgr_ptr reference = *held;
        *held = DiskServiceMgr::_nil();
        CORBA::release(reference);
    }
}

}  // namespace

void ovralibp_release_connection() {
    LibraryLock lock;
    try {
        drop_cached_reference();
    } catch (...) {
        // the ORB may already be gone at exit
    }
}

namespace {

// Bounds every step that only finds out whether the server is there: the
// locate (lookup and first contact) and the probe of a cached reference.
// Operations the server has accepted wait as the ORB's own setting says.
const ACE_Time_Value kConnectBound(5);

// A second reference to the object that `reference` names, made from its
// IOR: the ORB gives it the same connection, and a call time-out of its own
// that wins over the host's per-thread and ORB-wide settings. The probe
// pings through it, so the reference the host narrowed keeps whatever
// time-out the host gave it.
DiskServiceMgr_ptr make_probe_reference(CORBA::ORB_ptr orb, DiskServiceMgr_ptr reference) {
    CORBA::String_var ior = orb->object_to_string(reference);
    CORBA::Object_var copy = orb->string_to_object(ior.in());
    DiskServiceMgr_ptr probe = DiskServiceMgr::_unchecked_narrow(copy.in());
    omniORB::setClientCallTimeout(probe, static_cast<CORBA::ULong>(kConnectBound.msec()));
    return probe;
}

// Locates, registers and narrows; the caller handles exceptions.
DiskServiceMgr_ptr locate(const char* server) {
    kConnectLog.log(LOG_INFO, Msg() << "Connecting to DiskServiceMgr on " << server);
    Orb* orb = ovralibp_get_orb(nullptr);
    if (!orb) {
        kConnectLog.log(LOG_ERROR, "ovralibp_get_orb returned NULL");
        return DiskServiceMgr::_nil();
    }
    kConnectLog.log(LOG_INFO, Msg() << "Connecting to RVOVRAFSM using orb " << static_cast<const void*>(orb));
    CORBA::Object_var object =
        orb->connectToObject(std::string(server), std::string("RVOVRAFSM"), std::string("DiskService.DiskServiceMgr"),
                             kConnectBound, ACE_Time_Value::zero);
    if (CORBA::is_nil(object.in())) {
        kConnectLog.log(LOG_ERROR, Msg() << "DiskServiceMgr not found on " << server);
        return DiskServiceMgr::_nil();
    }
    if (ovralibp_register_factories(true)) return DiskServiceMgr::_nil();
    if (!ovralibp_narrow_function()) ovralib_set_OVRA_context(nullptr);
    DiskServiceMgr_ptr narrowed = static_cast<DiskServiceMgr_ptr>(ovralibp_narrow_function()(object.in()));
    drop_cached_reference();
    g_connection.reference = narrowed ? narrowed : DiskServiceMgr::_nil();
    if (CORBA::is_nil(g_connection.reference)) {
        kConnectLog.log(LOG_EXCEPTION, "Failed to narrow DiskServiceMgr remote object");
        return DiskServiceMgr::_nil();
    }
    try {
        g_connection.probe = make_probe_reference(orb->orb(), g_connection.reference);
    } catch (...) {
        drop_cached_reference();  // never one reference cached without the other
        throw;
    }
    L_strlcpy(g_connection.server, server, kNameCopyBound);
    return DiskServiceMgr::_duplicate(g_connection.reference);
}

}  // namespace

// The probe and the locate run under the library's lock, so the first
// locate is made once; the caller's operation on the reference answered
// runs outside it.
DiskServiceMgr_ptr ovralibp_connect_ovra() {
    LibraryLock lock;
    if (!g_connection.started) {
        g_connection.started = true;
        std::atexit(ovralibp_release_connection);
    }
    const char* server = ovralibp_tqrserver(nullptr);
    if (!server) {
        kConnectLog.log(LOG_ERROR, "Failed to determine TQR server name");
        return DiskServiceMgr::_nil();
    }
    // Keep our own copy: the probe or a log line may change the buffer.
    std::string resolved(server);

    if (!CORBA::is_nil(g_connection.reference)) {
        try {
            g_connection.probe->ping();
            if (resolved == g_connection.server) return DiskServiceMgr::_duplicate(g_connection.reference);
            kConnectLog.log(LOG_INFO, "TQR server setting has changed; Reconnecting...");
        } catch (...) {
            kConnectLog.log(LOG_ERROR, "Invalid DiskServerMgr connection; Reconnecting...");
        }
        drop_cached_reference();
    }

    try {
        return locate(resolved.c_str());
    } catch (...) {
        if (!log_current_exception(kConnectLog)) throw;
    }
    return DiskServiceMgr::_nil();
}
