// rvbase: string helpers, jx.conf reader, loggers, tracing, message catalogue.
#include "rvbase.h"

#include <omniORB4/CORBA.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

std::mutex g_lock;
std::deque<RvJournalEntry> g_journal;  // the latest RVBASE_JOURNAL_BOUND records
std::FILE* g_echo = nullptr;
std::string g_confFile = RVCONF_DEFAULT_FILE;

RvJournalEntry entry(const char* kind) {
    RvJournalEntry e;
    e.kind = kind;
    e.level = 0;
    e.msgno = -1;
    e.originator = -1;
    e.line = 0;
    e.object = nullptr;
    return e;
}

void record(RvJournalEntry e) {
    std::lock_guard<std::mutex> g(g_lock);
    if (g_echo) {
        std::fprintf(g_echo, "[%s] level=%d msgno=%d orig=%d %s: %s\n", e.kind.c_str(), e.level, e.msgno, e.originator,
                     e.function.c_str(), e.text.c_str());
    }
    if (g_journal.size() == RVBASE_JOURNAL_BOUND) g_journal.pop_front();
    g_journal.push_back(std::move(e));
}

const char* str(const char* s) { return s ? s : ""; }

void confProblem(const std::string& what) {
    RvJournalEntry e = entry("rvconf");
    e.level = 16;
    e.function = "rvconf_get_info";
    e.text = what;
    record(std::move(e));
}

// For "  a b " the loops stop at b = 2 and e = 5, which gives "a b"; a blank line ends with b == e
// and gives nothing. The casts keep isspace defined for negative char values.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Uses malloc to pair with the free in rvconf_free_info; the caller must check for NULL.
char* dupC(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

struct CatalogueEntry {
    int originator;
    int msgno;
    const char* text;
};

// Stand-in catalogue: the numbers the library sends or translates.
const CatalogueEntry kCatalogue[] = {
    {178, 1, "Service exception raised in %1: %2 (error domain %3, error code %4)"},
    {178, 2, "Illegal argument exception raised in %1 for argument %2"},
    {178, 8, "The requested disk service object was not found"},
    {178, 18, "Invalid argument: %1"},
    {178, 20, "Unable to create the object: %1"},
    {178, 22, "The disk service object already exists"},
    {178, 23, "The disk service object is in use"},
    {178, 24, "The disk service object is in a state that does not allow this operation"},
    {178, 25, "The storage server could not be reached"},
    {178, 26, "The storage server refused the request"},
    {178, 27, "The disk service configuration is not valid"},
    {261, 100, "Unable to register the value factory for %1"},
};

struct StatusText {
    int status;
    const char* text;
};

const StatusText kStatus[] = {
    {0, "the requested operation was successfully completed"},
    {20, "invalid command parameter"},
    {36, "failed trying to allocate memory"},
    {144, "the requested feature is not supported for this policy"},
    {5300, "no storage is selected for the policy or its schedules"},
    {5301, "a storage selected by a schedule does not support fast backup"},
    {5302, "a storage selected by the policy does not support fast backup"},
};

// A cell of an unknown kind, such as one left zeroed, becomes "?" and still takes its place, so
// later placeholders keep their arguments.
std::string renderArg(const lumrLisAny_t* c) {
    switch (c->kind) {
    case LUMR_LIS_INT: return std::to_string(c->v.i);
    case LUMR_LIS_LONGLONG: return std::to_string(c->v.ll);
    case LUMR_LIS_STRING: return c->v.s ? c->v.s : "";
    default: return "?";
    }
}

const char* kindName(int kind) {
    switch (kind) {
    case LUMR_LIS_INT: return "int";
    case LUMR_LIS_LONGLONG: return "longlong";
    case LUMR_LIS_STRING: return "string";
    default: return "unknown";
    }
}

}  // namespace

extern "C" {

size_t L_strlcpy(char* dst, const char* src, size_t size) {
    if (!src) src = "";
    size_t len = std::strlen(src);
    if (!dst || size == 0) return len;
    // With size 4 and "abcdef", n is 3: dst gets "abc" and the answer is 6. An answer of size or
    // more tells the caller that the text was cut.
    size_t n = len < size - 1 ? len : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return len;
}

size_t L_strlncpy(char* dst, const char* src, size_t n) {
    if (!dst) return 0;
    if (!src) src = "";
    size_t i = 0;
    // The count is tested before src[i] is read, so src needs no terminator within its first n
    // characters. With n = 3, "abcdef" gives "abc" and the terminator goes to dst[3].
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return i;
}

int L_snprintf(char* buf, size_t size, const char* fmt, ...) {
    if (!buf || size == 0) return -1;
    if (!fmt) {
        buf[0] = '\0';
        return -1;
    }
    va_list ap;
    va_start(ap, fmt);
    int r = std::vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    if (r < 0) {
        buf[0] = '\0';
        return -1;
    }
    // vsnprintf answers the uncut length. Printing 123456 into 5 bytes gives r = 6, the text
    // "1234" and the answer 4.
    return static_cast<size_t>(r) < size ? r : static_cast<int>(size - 1);
}

void rvconf_set_file(const char* path) {
    std::lock_guard<std::mutex> g(g_lock);
    g_confFile = path ? path : RVCONF_DEFAULT_FILE;
}

const char* rvconf_get_file(void) {
    std::lock_guard<std::mutex> g(g_lock);
    return g_confFile.c_str();
}

// Also clears up half-built records for rvconf_get_info: they come from calloc, so parts not yet
// made are NULL and the list ends at the first unfilled slot.
void rvconf_free_info(rvconf_info_t** info) {
    if (!info || !*info) return;
    rvconf_info_t* r = *info;
    std::free(r->tqr_server);
    if (r->servers) {
        for (char** s = r->servers; *s; ++s) std::free(*s);
        std::free(r->servers);
    }
    std::free(r);
    *info = nullptr;
}

int rvconf_get_info(rvconf_info_t** info) {
    // A non-NULL *info is refused because overwriting it would lose a record still to be freed.
    // *info is changed only on success.
    if (!info || *info) {
        confProblem("rvconf_get_info needs the address of a NULL record pointer");
        return RVCONF_E_ARG;
    }
    std::string path;
    {
        // Copied in a block of its own so that the lock is released before confProblem, which
        // takes it again through record.
        std::lock_guard<std::mutex> g(g_lock);
        path = g_confFile;
    }
    std::ifstream in(path);
    if (!in) {
        confProblem("cannot open configuration file " + path);
        return RVCONF_E_OPEN;
    }
    std::string tqr;
    bool haveTqr = false;
    std::vector<std::string> servers;
    std::string line;
    for (int no = 1; std::getline(in, line); ++no) {
        std::string t = trim(line);
        // Tested after trimming, so an indented '#' also starts a comment; a '#' further on
        // belongs to the value.
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        // The first '=' splits the line: "server = a=b" gives the key SERVER and the value "a=b".
        // Without '=' the whole line stands in as the key and is rejected below.
        std::string key = eq == std::string::npos ? t : trim(t.substr(0, eq));
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (eq == std::string::npos || (key != "TQR_SERVER" && key != "SERVER")) {
            confProblem(path + ":" + std::to_string(no) + ": not a setting: " + t);
            return RVCONF_E_SYNTAX;
        }
        std::string value = trim(t.substr(eq + 1));
        // An empty TQR_SERVER therefore leaves an earlier name in place.
        if (value.empty()) continue;  // an empty value configures nothing
        if (key == "TQR_SERVER") {
            tqr = value;
            haveTqr = true;
        } else {
            servers.push_back(value);
        }
    }
    rvconf_info_t* r = static_cast<rvconf_info_t*>(std::calloc(1, sizeof(rvconf_info_t)));
    if (!r) return RVCONF_E_NOMEM;
    bool ok = true;
    if (haveTqr) ok = (r->tqr_server = dupC(tqr)) != nullptr;
    if (ok && !servers.empty()) {
        // One zeroed slot more than there are names ends the list, for its users and for the
        // clean-up after a failed copy.
        r->servers = static_cast<char**>(std::calloc(servers.size() + 1, sizeof(char*)));
        ok = r->servers != nullptr;
        for (size_t i = 0; ok && i < servers.size(); ++i) {
            ok = (r->servers[i] = dupC(servers[i])) != nullptr;
            if (ok) r->num_servers = static_cast<int>(i + 1);
        }
    }
    if (!ok) {
        rvconf_free_info(&r);
        return RVCONF_E_NOMEM;
    }
    *info = r;
    return RVCONF_OK;
}

void logmsg(int level, const char* text, const char* function) {
    RvJournalEntry e = entry("logmsg");
    e.level = level;
    e.function = str(function);
    e.text = str(text);
    record(std::move(e));
}

const char* getECmsg(int status) {
    for (const StatusText& s : kStatus)
        if (s.status == status) return s.text;
    // The next unknown status asked for in the same thread overwrites the text. The longest one,
    // for -2147483648, has 31 characters and fits.
    static thread_local char buf[64];
    std::snprintf(buf, sizeof buf, "unknown status code %d", status);
    return buf;
}

// Renders the arguments, picks the template, fills it in and journals the outcome, failures
// included. args is a copy of the list record only; its cells are just read and remain the
// caller's.
int xlatemsg(lumrLis_t args, int originator, char** text, const char* locale) {
    RvJournalEntry e = entry("xlatemsg");
    e.function = "xlatemsg";
    e.msgno = args.msgno;
    e.originator = originator;
    e.file = str(locale);
    std::vector<std::string> values;
    for (const lumrLisAny_t* c = args.head; c; c = c->next) {
        values.push_back(renderArg(c));
        e.args.push_back(std::string(kindName(c->kind)) + ":" + values.back());
    }
    int result = XLATE_OK;
    std::string out;
    const char* tmpl = nullptr;
    for (const CatalogueEntry& c : kCatalogue)
        if (c.originator == originator && c.msgno == args.msgno) tmpl = c.text;
    if (!text) {
        result = XLATE_E_ARG;
    } else if (!tmpl) {
        result = XLATE_E_UNKNOWN;
    } else {
        for (const char* p = tmpl; *p && result == XLATE_OK; ++p) {
            // Only one digit is read: "%10" is argument 1 followed by "0". Any other '%' is copied
            // as it is.
            if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
                size_t i = static_cast<size_t>(p[1] - '1');
                // "%3" gives i = 2 and so needs three values; surplus arguments are ignored.
                if (i >= values.size())
                    result = XLATE_E_ARGS;
                else
                    out += values[i];
                ++p;
            } else {
                out += *p;
            }
        }
    }
    // On failure *text is left as it was, so the caller must not free it after a non-zero result.
    if (result == XLATE_OK) {
        *text = CORBA::string_dup(out.c_str());
        e.text = out;
    }
    e.line = result;
    record(std::move(e));
    return result;
}

}  // extern "C"

// Both start as NULL and the destructor does not reset them, so clear them before deleting the
// logger they point to.
RVLogger* RVLogger::s_default = nullptr;
RVLogger* RVLogger::s_defaultLib = nullptr;

RVLogger::RVLogger(int originator, bool withChannel, const char* name)
    : m_originator(originator), m_own{nullptr, 0}, m_channel(nullptr) {
    // Without a channel of its own, appChannel answers NULL until setAppChannel supplies one.
    if (withChannel) {
        m_own.handle = lumrLogOpen(originator, name);
        m_channel = &m_own;
    }
}

RVLogger::~RVLogger() {
    // Closes only the channel the constructor opened, even if setAppChannel has replaced it since;
    // the replacement is left alone.
    if (m_own.handle) lumrLogClose(m_own.handle);
}

// Only journals the call; nothing is sent through the channel here.
void RVLogger::logApp(const char* function, int severity, int msgno, const char* insert) {
    RvJournalEntry e = entry("logApp");
    e.level = severity;
    e.msgno = msgno;
    e.originator = m_originator;
    e.function = str(function);
    e.text = str(insert);
    record(std::move(e));
}

AppMsgChannel* RVLogger::appChannel() { return m_channel; }

void RVLogger::setAppChannel(AppMsgChannel* channel) { m_channel = channel; }

// Copies the names for the exit record but keeps only a pointer to the logger, which must outlive
// the Tracer because the destructor asks it for its originator.
Tracer::Tracer(RVLogger* logger, const void* object, const char* function, const char* file, int line)
    : m_logger(logger), m_object(object), m_function(str(function)), m_file(str(file)), m_line(line) {
    RvJournalEntry e = entry("trace.enter");
    e.originator = logger ? logger->originator() : -1;
    e.function = m_function;
    e.file = m_file;
    e.line = line;
    e.object = object;
    record(std::move(e));
}

Tracer::~Tracer() {
    RvJournalEntry e = entry("trace.exit");
    e.originator = m_logger ? m_logger->originator() : -1;
    e.function = m_function;
    e.file = m_file;
    e.line = m_line;
    e.object = m_object;
    try {
        record(std::move(e));
    } catch (...) {
        // a destructor must not throw; the trace line is lost
    }
}

std::vector<RvJournalEntry> rvbase_test_journal() {
    std::lock_guard<std::mutex> g(g_lock);
    return std::vector<RvJournalEntry>(g_journal.begin(), g_journal.end());
}

void rvbase_test_journal_clear() {
    std::lock_guard<std::mutex> g(g_lock);
    g_journal.clear();
}

void rvbase_set_echo(std::FILE* out) {
    std::lock_guard<std::mutex> g(g_lock);
    // The stream is not owned: it must stay open until another one, or NULL, is set.
    g_echo = out;
}
