/*
 * rvbase: bounded string helpers, the product configuration (jx.conf),
 * loggers, tracing and message translation.
 *
 * Product configuration file (jx.conf): text, one setting per line,
 * "KEY = value". Blank lines and lines starting with '#' are ignored; keys
 * are case-insensitive, values are trimmed of surrounding blanks.
 *   TQR_SERVER = <name>   the TQR server (last one wins)
 *   SERVER     = <name>   one entry of the server list, in file order; the
 *                         first SERVER names the master server
 * Any other key, or a line without '=', makes rvconf_get_info fail with
 * RVCONF_E_SYNTAX. The file read is rvconf_get_file(): /etc/ravelstow/jx.conf
 * unless a host or test named another with rvconf_set_file.
 *
 * Everything here that logs also appends to an in-memory journal
 * (rvbase_test_journal) so tests can check messages and arguments. It keeps
 * the latest RVBASE_JOURNAL_BOUND records, so a long-running host that logs
 * or reads the configuration on every call does not grow.
 */
#ifndef RVBASE_H
#define RVBASE_H

#include <stddef.h>

#include "lumr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies at most size - 1 characters and always terminates (size > 0).
 * NULL src copies "". Answers strlen(src). */
size_t L_strlcpy(char* dst, const char* src, size_t size);
/* Copies at most n characters and terminates after them: dst holds n + 1.
 * Answers the number of characters copied. */
size_t L_strlncpy(char* dst, const char* src, size_t n);
/* snprintf cut to size - 1 characters and terminated; answers the number of
 * characters written (not the untruncated length), -1 on bad arguments. */
int L_snprintf(char* buf, size_t size, const char* fmt, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 3, 4)))
#endif
    ;

#define RVCONF_DEFAULT_FILE "/etc/ravelstow/jx.conf"

#define RVCONF_OK 0
#define RVCONF_E_ARG 1    /* NULL address, or *info not NULL */
#define RVCONF_E_OPEN 2   /* file missing or unreadable */
#define RVCONF_E_SYNTAX 3 /* unknown key or line without '=' */
#define RVCONF_E_NOMEM 4

typedef struct rvconf_info {
    char* tqr_server; /* NULL when not configured */
    char** servers;   /* NULL-terminated list, NULL when empty; [0] is the master */
    int num_servers;
} rvconf_info_t;

/* *info must be NULL; on RVCONF_OK it points to a record owned by rvbase
 * that rvconf_free_info releases (and sets back to NULL). */
int rvconf_get_info(rvconf_info_t** info);
void rvconf_free_info(rvconf_info_t** info);
/* Names the configuration file; NULL restores the default. Copied. */
void rvconf_set_file(const char* path);
const char* rvconf_get_file(void); /* valid until the next rvconf_set_file */

/* Log levels as the callers use them: 2 trace, 4 info, 8 warning, 16 error,
 * 32 severe. `text` is logged as is (not a format). */
void logmsg(int level, const char* text, const char* function);

/* Text of a product status number; never NULL (unknown numbers get a
 * generic text in a per-thread buffer). */
const char* getECmsg(int status);

/* Translates a message of the catalogue: args.msgno under `originator`,
 * placeholders %1..%9 replaced by the arguments in order. On 0, *text is a
 * new string to free with CORBA::string_free. Non-zero: XLATE_E_*. The
 * locale is recorded but only "C"-style English texts exist. */
#define XLATE_OK 0
#define XLATE_E_ARG 1     /* NULL text address */
#define XLATE_E_UNKNOWN 2 /* no such originator/message */
#define XLATE_E_ARGS 3    /* a placeholder has no argument */
int xlatemsg(lumrLis_t args, int originator, char** text, const char* locale);

#ifdef __cplusplus
}

#include <cstdio>
#include <string>
#include <vector>

// The application-message channel of a logger: a lumr handle and a switch.
struct AppMsgChannel {
    lumrLogHandle_t handle;
    int disabled;  // non-zero: do not send
};

class RVLogger {
public:
    // A logger for an originator; with a channel it owns one opened with
    // lumrLogOpen(originator, name).
    explicit RVLogger(int originator, bool withChannel = true, const char* name = "");
    virtual ~RVLogger();
    RVLogger(const RVLogger&) = delete;
    RVLogger& operator=(const RVLogger&) = delete;

    static RVLogger* s_default;
    static RVLogger* s_defaultLib;

    virtual void logApp(const char* function, int severity, int msgno, const char* insert);
    virtual AppMsgChannel* appChannel();
    // Replaces the channel answered by appChannel (not owned; NULL for none).
    void setAppChannel(AppMsgChannel* channel);
    int originator() const { return m_originator; }

private:
    int m_originator;
    AppMsgChannel m_own;
    AppMsgChannel* m_channel;
};

// Traces entry at construction and exit at destruction.
class Tracer {
public:
    Tracer(RVLogger* logger, const void* object, const char* function, const char* file, int line);
    ~Tracer();
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

private:
    RVLogger* m_logger;
    const void* m_object;
    std::string m_function;
    std::string m_file;
    int m_line;
};

// One journal record. `kind` is one of "logmsg", "logApp", "trace.enter",
// "trace.exit", "xlatemsg", "rvconf".
struct RvJournalEntry {
    std::string kind;
    int level;                      // logmsg level, logApp severity, else 0
    int msgno;                      // logApp / xlatemsg message number, else -1
    int originator;                 // logger or xlatemsg originator, -1 when none
    std::string function;           // function name given
    std::string text;               // logmsg text, logApp insert, translation, rvconf problem
    std::string file;               // Tracer file; xlatemsg locale
    int line;                       // Tracer line, xlatemsg result
    const void* object;             // Tracer object
    std::vector<std::string> args;  // xlatemsg arguments, rendered
};

#define RVBASE_JOURNAL_BOUND 4096
// The latest records, oldest first.
std::vector<RvJournalEntry> rvbase_test_journal();
void rvbase_test_journal_clear();
// Also prints every journal record to `out` (NULL: silent, the default).
void rvbase_set_echo(std::FILE* out);
#endif

#endif
