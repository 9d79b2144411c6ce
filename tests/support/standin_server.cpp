#include "standin_server.h"

#include "loopback_servers.h"

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace ovratest {
namespace {

// Given to the client ORB and to the server child alike, so that both ends accept messages of the
// same size: 268435456 bytes are 256 MiB.
const char* const kMaxMsgSize = "268435456";
// Stringified CosNaming names: the slash separates components and the dot separates id from kind,
// so this is DiskService of kind DiskServiceMgr inside the context RVOVRAFSM.
const char* const kManagerName = "RVOVRAFSM/DiskService.DiskServiceMgr";
const char* const kControlName = "RVOVRAFSM/StandIn.Control";
constexpr auto kStartTimeout = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A port the kernel just handed out on 127.0.0.1 and that is free again:
// another process may take it before our child does.
int freeLoopbackPort() {
    int port = 0;
    // listenLoopback() stores the kernel's choice in port; closing the socket at once frees it for
    // the child.
    close(listenLoopback(port));
    return port;
}

// Whether process `pid` holds the socket that listens on 127.0.0.1:port.
// Only one socket can, so a naming service answering there is then ours.
bool listensOn(pid_t pid, int port) {
    char local[32];
    // The kernel prints the address as the hex value of the network-order word, which htonl()
    // reproduces. On a little-endian machine port 2809 gives 0100007F:0AF9.
    std::snprintf(local, sizeof local, "%08X:%04X", htonl(INADDR_LOOPBACK), static_cast<unsigned>(port));
    std::vector<std::string> sockets;  // "socket:[inode]", as a process's fd links name them
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);  // the column names
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // The inode is the tenth field, so the nine before it are read just to get past them.
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (address == local && state == "0A") sockets.push_back("socket:[" + inode + "]");  // 0A: listening
    }
    // Normal while the child is starting: nobody listens on the port yet.
    if (sockets.empty()) return false;
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fdDir.c_str());
    if (!dir) return false;
    bool holds = false;
    while (dirent* entry = readdir(dir)) {
        char target[64];
        // readlink() adds no terminator, so one byte is kept back for it. Entries that are no
        // links, such as the dot directories, fail here and are skipped.
        const ssize_t n = readlink((fdDir + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::find(sockets.begin(), sockets.end(), target) != sockets.end()) holds = true;
    }
    closedir(dir);
    return holds;
}

}  // namespace

ProgramNotRun::ProgramNotRun(const std::string& program, int error)
    : std::runtime_error("cannot run " + program + ": " + std::strerror(error)), error_(error) {}

pid_t startChild(const std::vector<std::string>& args, const std::string& logPath) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child writes the errno of a failed exec here; a successful exec
    // closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(error));
    }
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(error));
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (!logPath.empty()) {
            int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
                close(fd);
            }
        }
        execv(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t told = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    do n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        waitpid(pid, &status, 0);
        throw ProgramNotRun(args[0], error);
    }
    return pid;
}

namespace {

// Whether our child `pid` still runs; once it has ended (and is reaped
// here) `pid` becomes -1, so that no later signal can reach a process that
// reuses the number.
bool alive(pid_t& pid) {
    if (pid <= 0) return false;
    int status = 0;
    // Zero means no change of state. Without WUNTRACED a stopped child gives zero too, so a frozen
    // server counts as alive.
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;
    return false;
}

// SIGTERM, a grace period, then SIGKILL; always reaps the child.
void stopChild(pid_t& pid, bool kill9) {
    if (pid <= 0) return;
    kill(pid, kill9 ? SIGKILL : SIGTERM);
    kill(pid, SIGCONT);  // a frozen child handles its signal only then
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    // waitpid() has no timeout, so it is polled every 5 ms. A child still there after three
    // seconds gets SIGKILL, and the blocking wait then collects it.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        sleepMs(5);
    }
    pid = -1;
}

// Passes the path straight to rm, with no shell to interpret it, and waits, so that the caller can
// use the same path again. A missing path is no error under -f; an empty one is ignored.
void removeTree(const std::string& dir) {
    if (dir.empty()) return;
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/rm", "rm", "-rf", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

std::string tail(const std::string& path, size_t maxBytes = 4000) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    // A log of 10000 bytes is cut to its last 4000 by default; a missing file gives an empty
    // string.
    return s.size() > maxBytes ? s.substr(s.size() - maxBytes) : s;
}

// The constructor builds its directory name from this prefix, the pid and a dash, and removeDirs()
// parses it back, so the two must change together.
const char* const kDirPrefix = "ovra-standin-";

// The directories of StandInServers in /tmp whose owning process `pick`
// selects.
void removeDirs(const std::function<bool(pid_t owner)>& pick) {
    DIR* tmp = opendir("/tmp");
    if (!tmp) return;
    std::vector<std::string> chosen;
    while (dirent* entry = readdir(tmp)) {
        const std::string name = entry->d_name;
        if (name.compare(0, std::strlen(kDirPrefix), kDirPrefix) != 0) continue;
        char* end = nullptr;
        // For ovra-standin-4711-abcdef the owner is 4711 and end stops at the dash. A name without
        // a positive number and a dash after it is left alone.
        const long owner = std::strtol(name.c_str() + std::strlen(kDirPrefix), &end, 10);
        if (owner > 0 && *end == '-' && pick(static_cast<pid_t>(owner))) chosen.push_back("/tmp/" + name);
    }
    closedir(tmp);
    // Deleting waits until the scan is closed, so /tmp does not change under readdir().
    for (const std::string& dir : chosen) removeTree(dir);
}

// Directories left by test processes that died without their destructors
// (the servers themselves die with their parent).
void removeStaleDirs() {
    // Signal 0 delivers nothing and just tests for the process. ESRCH means that it is gone; a
    // live process of another user gives EPERM, and its directory stays.
    removeDirs([](pid_t owner) { return kill(owner, 0) != 0 && errno == ESRCH; });
}

// Sets the fields of a Reply other than result to neutral values, so that a builder below fills in
// just what its kind needs.
StandIn::Reply baseReply(StandIn::ReplyKind kind) {
    StandIn::Reply r;
    r.kind = kind;
    r.serviceDetails = static_cast<FW::ServiceExceptionDetails*>(0);
    r.illegalDetails = static_cast<FW::IllegalArgumentExceptionDetails*>(0);
    r.systemName = "";
    r.minor = 0;
    r.completion = 1;
    r.delayMs = 0;
    return r;
}

}  // namespace

// Does not ask whether the owner still runs, so the caller must know that it has ended.
void removeServerFiles(pid_t owner) {
    removeDirs([owner](pid_t dirOwner) { return dirOwner == owner; });
}

std::string describe(const CORBA::Exception& e) {
    std::string s = e._name();
    // A user exception gives its name alone. For a system exception the minor code and the
    // completion number follow: 0 yes, 1 no, 2 maybe.
    if (const CORBA::SystemException* sys = CORBA::SystemException::_downcast(&e)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " minor 0x%lx completed %d", static_cast<unsigned long>(sys->minor()),
                      static_cast<int>(sys->completed()));
        s += buf;
    }
    return s;
}

CORBA::ORB_ptr clientOrb(const std::vector<std::string>& skipFactories) {
    // The ORB is created once for the process, so skipFactories counts in the first call and is
    // ignored in later ones. The returned pointer is not duplicated: callers must not release it.
    static std::once_flag once;
    static CORBA::ORB_ptr orb = CORBA::ORB::_nil();
    std::call_once(once, [&] {
        // Picked up by whoever creates the ORB first, the library included.
        setenv("ORBgiopMaxMsgSize", kMaxMsgSize, 0);
        // ORB_init() may remove the options it has used from the array, so it gets a local one.
        // argc leaves out the closing null.
        const char* argv[] = {"ovratest", "-ORBgiopMaxMsgSize", kMaxMsgSize, nullptr};
        int argc = 3;
        orb = CORBA::ORB_init(argc, const_cast<char**>(argv));
        registerValueFactories(orb, skipFactories);
    });
    return orb;
}

// ---- replies ----------------------------------------------------------------

StandIn::Reply answer(const CORBA::Any& result) {
    StandIn::Reply r = baseReply(StandIn::ANSWER);
    r.result = result;
    return r;
}

StandIn::Reply answerLong(CORBA::Long result) { return answerWith(result); }

StandIn::Reply answerString(const char* result) {
    CORBA::Any a;
    // CORBA strings cannot be null, so a null result is sent as an empty string.
    a <<= (result ? result : "");
    return answer(a);
}

StandIn::Reply serviceException(CORBA::Long errorCode, const char* errorText, CORBA::Long errorDomain) {
    DS::DiskServiceExceptionDetails_var details = makeDiskServiceDetails(errorCode, errorText, errorDomain);
    return serviceExceptionWith(details.in());
}

StandIn::Reply serviceExceptionWith(FW::ServiceExceptionDetails* details) {
    StandIn::Reply r = baseReply(StandIn::SERVICE_EXCEPTION);
    // The Reply takes over one reference, while the caller keeps its own. Without the extra count,
    // the details variable in serviceException() would drop the reference that the Reply holds.
    // Null stays null and sends no details.
    if (details) details->_add_ref();
    r.serviceDetails = details;
    return r;
}

StandIn::Reply illegalArgument(const char* argumentName) {
    FW::IllegalArgumentExceptionDetails_var details = makeIllegalArgumentDetails(argumentName);
    return illegalArgumentWith(details.in());
}

StandIn::Reply illegalArgumentWith(FW::IllegalArgumentExceptionDetails* details) {
    StandIn::Reply r = baseReply(StandIn::ILLEGAL_ARGUMENT);
    // Takes a reference of its own for the Reply, as serviceExceptionWith() does.
    if (details) details->_add_ref();
    r.illegalDetails = details;
    return r;
}

StandIn::Reply systemException(const char* name, CORBA::ULong minor, CORBA::CompletionStatus completion) {
    StandIn::Reply r = baseReply(StandIn::SYSTEM_EXCEPTION);
    r.systemName = name ? name : "UNKNOWN";
    r.minor = minor;
    // Written out as the numbers the Reply carries: yes 0, no 1, maybe 2.
    r.completion = completion == CORBA::COMPLETED_YES ? 0 : (completion == CORBA::COMPLETED_MAYBE ? 2 : 1);
    return r;
}

StandIn::Reply delayed(StandIn::Reply reply, CORBA::Long ms) {
    // Clamped because a negative delay has another meaning: held() uses -1. So delayed(reply, -5)
    // answers at once.
    reply.delayMs = ms < 0 ? 0 : ms;
    return reply;
}

StandIn::Reply held(StandIn::Reply reply) {
    reply.delayMs = -1;
    return reply;
}

// ---- journal ----------------------------------------------------------------

const CORBA::Any& RecordedCall::at(size_t i) const {
    if (i >= args.size())
        throw std::runtime_error(op + ": no argument " + std::to_string(i) + " (has " + std::to_string(args.size()) +
                                 ")");
    return args[i];
}

std::string RecordedCall::str(size_t i) const {
    const char* s = 0;
    if (!(at(i) >>= s)) throw std::runtime_error(op + ": argument " + std::to_string(i) + " is no string");
    // The Any keeps the characters; the std::string returned here is a copy that outlives the call
    // record.
    return s;
}

CORBA::Long RecordedCall::lng(size_t i) const {
    CORBA::Long l = 0;
    if (!(at(i) >>= l)) throw std::runtime_error(op + ": argument " + std::to_string(i) + " is no long");
    return l;
}

bool RecordedCall::flag(size_t i) const {
    CORBA::Boolean b = 0;
    // The C++ mapping cannot tell boolean, char and octet apart by type, so the extraction needs
    // this wrapper.
    if (!(at(i) >>= CORBA::Any::to_boolean(b)))
        throw std::runtime_error(op + ": argument " + std::to_string(i) + " is no boolean");
    return b != 0;
}

CORBA::ValueBase* RecordedCall::valueBase(size_t i) const {
    CORBA::ValueBase* base = 0;
    CORBA::Any fresh = encodedAny(at(i));
    if (!(fresh >>= CORBA::Any::to_value(base)))
        throw std::runtime_error(op + ": argument " + std::to_string(i) + " is no value");
    return base;
}

// ---- servers ----------------------------------------------------------------

StandInServer::StandInServer() {
    clientOrb();
    removeStaleDirs();
    // mkdtemp() replaces the X characters in place and so needs a writable buffer. The pid in the
    // name lets a later process recognise the directory as stale.
    std::string tmpl = std::string("/tmp/") + kDirPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(&tmpl[0])) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    // The destructor does not run for an object whose constructor throws, so the children and the
    // directory are cleared up here.
    try {
        // omniNames exits when another process took its port first: start
        // afresh on another one
        for (int attempt = 0;; ++attempt) {
            // startNaming() takes an existing data directory for a restart and would leave out
            // -start, so the directory goes before a new port is tried.
            removeTree(dir_ + "/names");
            namingPort_ = freeLoopbackPort();
            startNaming();
            // startNaming() also returns when its child has exited, which usually means that the
            // port was lost. Attempts 0 to 5 make six starts before giving up.
            if (alive(namingPid_)) break;
            if (attempt == 5) throw std::runtime_error("omniNames does not start:\n" + tail(dir_ + "/names.log"));
        }
        startServer();
    } catch (...) {
        stopChild(serverPid_, true);
        stopChild(namingPid_, true);
        removeTree(dir_);
        throw;
    }
}

StandInServer::~StandInServer() {
    control_ = StandIn::Control::_nil();
    // The server stops while its naming service still runs. The directory goes last, as both
    // children write their logs there.
    stopChild(serverPid_, false);
    stopChild(namingPid_, false);
    removeTree(dir_);
}

std::string StandInServer::tqrHost() const { return "127.0.0.1:" + std::to_string(namingPort_); }

std::string StandInServer::managerUri() const { return "corbaname::" + tqrHost() + "#" + kManagerName; }

DS::DiskServiceMgr_var StandInServer::manager() {
    // Resolved afresh in each call, so a restart or bindManager() shows in the next reference
    // returned.
    CORBA::Object_var obj = clientOrb()->string_to_object(managerUri().c_str());
    return DS::DiskServiceMgr::_narrow(obj);
}

StandIn::Control_var StandInServer::control() {
    if (CORBA::is_nil(control_)) throw std::runtime_error("the stand-in server is not running");
    // The caller gets a reference of its own; releasing it leaves control_ intact. stopServer()
    // and killServer() set control_ to nil, which ends in the error above.
    return StandIn::Control::_duplicate(control_);
}

void StandInServer::script(const std::string& op, const StandIn::Reply& reply) {
    script(op, std::vector<StandIn::Reply>{reply});
}

void StandInServer::script(const std::string& op, const std::vector<StandIn::Reply>& replies) {
    StandIn::ReplySeq seq;
    seq.length(static_cast<CORBA::ULong>(replies.size()));
    for (CORBA::ULong i = 0; i < seq.length(); ++i) seq[i] = replies[i];
    onControl("script " + op, [&](StandIn::Control_ptr c) { c->script(op.c_str(), seq); });
}

void StandInServer::reset() {
    onControl("reset", [](StandIn::Control_ptr c) { c->reset(); });
}
void StandInServer::clearJournal() {
    onControl("clearJournal", [](StandIn::Control_ptr c) { c->clearJournal(); });
}
void StandInServer::release() {
    onControl("release", [](StandIn::Control_ptr c) { c->release(); });
}
unsigned long StandInServer::heldCount() {
    unsigned long n = 0;
    onControl("heldCount", [&](StandIn::Control_ptr c) { n = c->heldCount(); });
    return n;
}

// CORBA exceptions of the control calls become readable test failures.
void StandInServer::onControl(const std::string& what, const std::function<void(StandIn::Control_ptr)>& call) {
    // Taken outside the try, so the message that the server is not running reaches the test as it
    // is.
    StandIn::Control_var c = control();
    try {
        call(c);
    } catch (const CORBA::Exception& e) {
        throw std::runtime_error("stand-in control " + what + ": " + describe(e));
    }
}

bool StandInServer::waitHeld(unsigned long n, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Counts at least once, even with a timeout of 0, and is content with more than n held calls.
    // An exception from heldCount() passes through.
    while (heldCount() < n) {
        if (Clock::now() > deadline) return false;
        sleepMs(5);
    }
    return true;
}

std::vector<RecordedCall> StandInServer::journal() {
    StandIn::CallSeq_var seq;
    onControl("journal", [&](StandIn::Control_ptr c) { seq = c->journal(); });
    std::vector<RecordedCall> calls;
    for (CORBA::ULong i = 0; i < seq->length(); ++i) {
        RecordedCall call;
        // Copied out because seq frees the whole sequence when this function returns.
        call.op = seq[i].op.in();
        for (CORBA::ULong j = 0; j < seq[i].args.length(); ++j) call.args.push_back(seq[i].args[j]);
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<RecordedCall> StandInServer::calls(const std::string& op) {
    std::vector<RecordedCall> all = journal(), matching;
    for (RecordedCall& c : all)
        if (c.op == op) matching.push_back(std::move(c));
    return matching;
}

void StandInServer::startNaming() {
    const std::string port = std::to_string(namingPort_);
    std::vector<std::string> args = {OVRA_OMNINAMES_PATH};
    // -start only for a fresh data directory; a restart recovers the bindings
    const std::string dataDir = dir_ + "/names";
    struct stat st;
    if (stat(dataDir.c_str(), &st) != 0) {
        mkdir(dataDir.c_str(), 0700);
        args.insert(args.end(), {"-start", port});
    }
    args.insert(args.end(), {"-datadir", dataDir, "-ORBendPoint", "giop:tcp:127.0.0.1:" + port});
    namingPid_ = startChild(args, dir_ + "/names.log");

    // Ready when our child listens on the port (not another process that
    // took it first: then ours exits) and the root context answers.
    const std::string uri = "corbaloc::127.0.0.1:" + port + "/NameService";
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline && alive(namingPid_)) {
        try {
            if (listensOn(namingPid_, namingPort_)) {
                CORBA::Object_var obj = clientOrb()->string_to_object(uri.c_str());
                if (!obj->_non_existent()) return;
            }
        } catch (const CORBA::Exception&) {}
        sleepMs(10);
    }
    if (alive(namingPid_)) {
        stopChild(namingPid_, true);
        throw std::runtime_error("omniNames does not answer:\n" + tail(dir_ + "/names.log"));
    }
}

void StandInServer::stopNaming() { stopChild(namingPid_, false); }

void StandInServer::startServer() {
    const std::string token = std::to_string(getpid()) + "-" + std::to_string(++serverStarts_);
    std::vector<std::string> args = {OVRA_STANDIN_PATH,
                                     "-ORBInitRef",
                                     "NameService=corbaname::" + tqrHost(),
                                     "-ORBendPoint",
                                     "giop:tcp:127.0.0.1:",
                                     "-ORBgiopMaxMsgSize",
                                     kMaxMsgSize,
                                     "--token",
                                     token};
    serverPid_ = startChild(args, dir_ + "/standin.log");

    // Ready when the Control bound under the name is this start's.
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        if (!alive(serverPid_)) throw std::runtime_error("the stand-in server exited:\n" + serverLog());
        try {
            StandIn::Control_var c = resolveControl();
            CORBA::String_var got = c->instanceToken();
            if (token == got.in()) {
                control_ = c._retn();
                return;
            }
        } catch (const CORBA::Exception&) {}
        sleepMs(10);
    }
    stopChild(serverPid_, true);
    throw std::runtime_error("the stand-in server does not bind its names:\n" + serverLog());
}

StandIn::Control_ptr StandInServer::resolveControl() {
    const std::string uri = "corbaname::" + tqrHost() + "#" + kControlName;
    CORBA::Object_var obj = clientOrb()->string_to_object(uri.c_str());
    // The caller owns the reference returned; startServer() puts it into a _var.
    return StandIn::Control::_narrow(obj);
}

void StandInServer::killServer() {
    // Cleared first, so that a later control call reports a stopped server. SIGKILL gives the
    // child no chance to remove its bindings.
    control_ = StandIn::Control::_nil();
    stopChild(serverPid_, true);
}

void StandInServer::stopServer() {
    control_ = StandIn::Control::_nil();
    stopChild(serverPid_, false);
}

void StandInServer::restartServer() {
    // Also right after a crash: the pid is then -1 or gets reaped here, and the old control_ is
    // dropped in either case.
    stopServer();
    startServer();
}

void StandInServer::freezeServer() {
    // The pid is -1 once the child is reaped, and kill() with -1 would signal all the processes
    // this user may signal.
    if (serverPid_ <= 0) return;
    kill(serverPid_, SIGSTOP);
    // the stop takes effect later; until then its threads still answer
    int status = 0;
    // WUNTRACED makes waitpid() return when the child stops as well as when it ends. If it ended,
    // it has just been reaped, so its number must not be used again.
    if (waitpid(serverPid_, &status, WUNTRACED) == serverPid_ && !WIFSTOPPED(status)) serverPid_ = -1;  // reaped
}

void StandInServer::thawServer() {
    if (serverPid_ > 0) kill(serverPid_, SIGCONT);
}

std::string StandInServer::managerIor() {
    DS::DiskServiceMgr_var m = manager();
    CORBA::String_var ior = clientOrb()->object_to_string(m);
    return ior.in();
}

void StandInServer::bindManager(const std::string& ior) {
    // A corbaname without a name after it refers to the root context itself.
    const std::string uri = "corbaname::" + tqrHost();
    CORBA::Object_var obj = clientOrb()->string_to_object(uri.c_str());
    CosNaming::NamingContextExt_var root = CosNaming::NamingContextExt::_narrow(obj);
    CosNaming::Name_var name = root->to_name(kManagerName);
    CORBA::Object_var bound = clientOrb()->string_to_object(ior.c_str());
    // rebind() replaces the server's own binding, where bind() would throw because the name is
    // taken. References that clients already hold are not affected.
    root->rebind(name.in(), bound);
}

// Reaps the child if it has ended, so asking may set the pid to -1.
bool StandInServer::serverRunning() { return alive(serverPid_); }
bool StandInServer::namingRunning() { return alive(namingPid_); }

std::string StandInServer::serverLog() const { return tail(dir_ + "/standin.log"); }

}  // namespace ovratest
