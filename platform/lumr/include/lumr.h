/*
 * lumr: unified application logging (lumrLog*) and localisation argument
 * lists (lumrLis*), plain C.
 *
 * Argument lists: a lumrLis_t record holds a message number and a singly
 * linked list of argument cells. The caller allocates each cell
 * (sizeof(lumrLisAny_t) == 32 bytes, e.g. with malloc), fills it with one of
 * lumrLisAny_int / lumrLisAny_longlong / lumrLisAny_string and appends it
 * with lumrLisAddArg; from then on the list owns the cell (it must have come
 * from malloc) and lumrLisFree releases it.
 *
 * Results of the lumrLis* calls: LUMR_OK (0) on success; LUMR_E_ARG (-7) for a
 * NULL cell, list or string; LUMR_E_NOMEM (-3) when memory ran out. Callers
 * treat -6..-4 and -2..1 as success, anything else as failure.
 *
 * Messages: lumrLogInitMsg prepares a caller-owned lumrLogMsg_t for a channel
 * handle (see lumrLogOpen); lumrLogSetArgs attaches an argument list, which the
 * message then owns unless the caller detaches it (args->head = NULL) before
 * lumrLogFreeMsg; lumrLogMsg sends; lumrLogFreeMsg releases the record and any
 * argument cells still attached.
 */
#ifndef LUMR_H
#define LUMR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LUMR_OK 0
#define LUMR_E_NOMEM (-3)
#define LUMR_E_ARG (-7)
#define LUMR_E_STATE (-8)

/* Kinds of argument cells. */
#define LUMR_LIS_INT 1
#define LUMR_LIS_LONGLONG 2
#define LUMR_LIS_STRING 3

typedef struct lumrLisAny {
    struct lumrLisAny* next; /* set by lumrLisAddArg */
    int kind;                /* LUMR_LIS_* */
    int reserved;
    union {
        int i;
        long long ll;
        char* s; /* malloc'd copy, freed with the cell */
    } v;
    void* spare;
} lumrLisAny_t;

typedef struct lumrLis {
    int msgno;          /* message number in the catalogue */
    lumrLisAny_t* head; /* first argument, NULL when empty */
} lumrLis_t;

int lumrLisAny_int(lumrLisAny_t* cell, int value);
int lumrLisAny_longlong(lumrLisAny_t* cell, long long value);
int lumrLisAny_string(lumrLisAny_t* cell, const char* value);
int lumrLisAddArg(lumrLis_t* list, lumrLisAny_t* cell);
void lumrLisFree(lumrLis_t* list); /* frees every cell; head = NULL; msgno kept */

/* An application-log channel; one per originator. */
typedef struct lumrLogChannel* lumrLogHandle_t;

lumrLogHandle_t lumrLogOpen(int originator, const char* name);
void lumrLogClose(lumrLogHandle_t handle);
int lumrLogOriginator(lumrLogHandle_t handle); /* -1 for NULL */

typedef struct lumrLogMsg {
    unsigned int magic; /* set by lumrLogInitMsg */
    lumrLogHandle_t handle;
    int severity;
    int options;
    int appAttr;
    lumrLis_t* args; /* attached argument list or NULL */
} lumrLogMsg_t;

int lumrLogInitMsg(lumrLogMsg_t* msg, lumrLogHandle_t handle, int severity, int options);
int lumrLogSetAppAttr(lumrLogMsg_t* msg, int appAttr);
int lumrLogSetArgs(lumrLogMsg_t* msg, lumrLis_t* args);
int lumrLogMsg(lumrLogHandle_t handle, int flags, lumrLogMsg_t* msg);
void lumrLogFreeMsg(lumrLogMsg_t* msg);

#ifdef __cplusplus
}

#include <string>
#include <vector>

/* Test journal: every message lumrLogMsg accepted, in order. */
struct LumrArg {
    int kind;         /* LUMR_LIS_* */
    long long number; /* int and long long values */
    std::string text; /* string values */
};

struct LumrSentMsg {
    int originator;      /* of the channel */
    std::string channel; /* channel name */
    int severity;
    int options;
    int appAttr;
    int flags; /* lumrLogMsg flags */
    int msgno; /* -1 when no argument list was attached */
    std::vector<LumrArg> args;
};

/* The journal keeps the latest LUMR_SENT_BOUND messages, oldest first: a
   long-running host does not grow. */
#define LUMR_SENT_BOUND 4096
std::vector<LumrSentMsg> lumr_test_sent();
void lumr_test_clear();
/* Makes the next lumrLisAny_* call answer `result` without filling the cell. */
void lumr_test_fail_next(int result);
/* Argument cells currently owned by lists or messages (leak checks). */
long lumr_test_live_cells();
#endif

#endif
