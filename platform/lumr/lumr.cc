// lumr: argument cells, channels and a journal of the messages sent.
#include "lumr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Marks a record as initialised: lumrLogInitMsg stores it, the setters and lumrLogMsg insist on
// it, and lumrLogFreeMsg clears it.
const unsigned int kMsgMagic = 0x4c554d52u;  // "LUMR"

std::mutex g_lock;
std::deque<LumrSentMsg> g_sent;  // the latest LUMR_SENT_BOUND messages
int g_failNext = 0;
bool g_failArmed = false;
long g_liveCells = 0;

// Disarms the failure as it hands it out, so one lumr_test_fail_next affects a single lumrLisAny_*
// call. When nothing is armed, *result stays unset.
bool takeFailure(int* result) {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_failArmed) return false;
    g_failArmed = false;
    *result = g_failNext;
    return true;
}

void freeCells(lumrLisAny_t* c) {
    long n = 0;
    while (c) {
        // Read before the cell is freed, since the link lives inside it.
        lumrLisAny_t* next = c->next;
        if (c->kind == LUMR_LIS_STRING) std::free(c->v.s);
        std::free(c);
        c = next;
        ++n;
    }
    // The cells are counted during the walk so that the lock is taken just once, after the
    // freeing.
    std::lock_guard<std::mutex> g(g_lock);
    g_liveCells -= n;
}

void report(const char* what) { std::fprintf(stderr, "lumr: %s\n", what); }

}  // namespace

struct lumrLogChannel {
    int originator;
    std::string name;
};

extern "C" {

int lumrLisAny_int(lumrLisAny_t* cell, int value) {
    if (!cell) {
        report("lumrLisAny_int: NULL cell");
        return LUMR_E_ARG;
    }
    // Zeroed before the failure check, so a refused cell has kind 0 and no string pointer.
    std::memset(cell, 0, sizeof *cell);
    int r;
    if (takeFailure(&r)) return r;
    cell->kind = LUMR_LIS_INT;
    cell->v.i = value;
    return LUMR_OK;
}

int lumrLisAny_longlong(lumrLisAny_t* cell, long long value) {
    if (!cell) {
        report("lumrLisAny_longlong: NULL cell");
        return LUMR_E_ARG;
    }
    std::memset(cell, 0, sizeof *cell);
    int r;
    if (takeFailure(&r)) return r;
    cell->kind = LUMR_LIS_LONGLONG;
    cell->v.ll = value;
    return LUMR_OK;
}

int lumrLisAny_string(lumrLisAny_t* cell, const char* value) {
    if (!cell || !value) {
        report("lumrLisAny_string: NULL cell or string");
        return LUMR_E_ARG;
    }
    std::memset(cell, 0, sizeof *cell);
    int r;
    // The NULL checks come first, so a rejected call leaves an armed failure for the next one.
    if (takeFailure(&r)) return r;
    char* copy = static_cast<char*>(std::malloc(std::strlen(value) + 1));
    if (!copy) return LUMR_E_NOMEM;
    std::strcpy(copy, value);
    // Set only once the copy exists: this kind tells freeCells that v.s is to be freed.
    cell->kind = LUMR_LIS_STRING;
    cell->v.s = copy;
    return LUMR_OK;
}

int lumrLisAddArg(lumrLis_t* list, lumrLisAny_t* cell) {
    if (!list || !cell) {
        report("lumrLisAddArg: NULL list or cell");
        return LUMR_E_ARG;
    }
    // Cuts off whatever followed the cell. It must not be in the list already: adding the last
    // cell again would link it to itself.
    cell->next = nullptr;
    // tail addresses the link to fill, first head and then a cell's next, so an empty list needs
    // no special case and arguments keep the order they were added in.
    lumrLisAny_t** tail = &list->head;
    while (*tail) tail = &(*tail)->next;
    *tail = cell;
    std::lock_guard<std::mutex> g(g_lock);
    ++g_liveCells;
    return LUMR_OK;
}

void lumrLisFree(lumrLis_t* list) {
    if (!list) return;
    freeCells(list->head);
    list->head = nullptr;
}

lumrLogHandle_t lumrLogOpen(int originator, const char* name) {
    return new lumrLogChannel{originator, name ? name : ""};
}

void lumrLogClose(lumrLogHandle_t handle) { delete handle; }

int lumrLogOriginator(lumrLogHandle_t handle) { return handle ? handle->originator : -1; }

int lumrLogInitMsg(lumrLogMsg_t* msg, lumrLogHandle_t handle, int severity, int options) {
    if (!msg) {
        report("lumrLogInitMsg: NULL message");
        return LUMR_E_ARG;
    }
    // Overwrites the record without freeing anything, so a message with arguments must go through
    // lumrLogFreeMsg before it is initialised again.
    std::memset(msg, 0, sizeof *msg);
    msg->magic = kMsgMagic;
    msg->handle = handle;
    msg->severity = severity;
    msg->options = options;
    return LUMR_OK;
}

int lumrLogSetAppAttr(lumrLogMsg_t* msg, int appAttr) {
    if (!msg || msg->magic != kMsgMagic) {
        report("lumrLogSetAppAttr: message not initialised");
        return LUMR_E_STATE;
    }
    msg->appAttr = appAttr;
    return LUMR_OK;
}

int lumrLogSetArgs(lumrLogMsg_t* msg, lumrLis_t* args) {
    if (!msg || msg->magic != kMsgMagic) {
        report("lumrLogSetArgs: message not initialised");
        return LUMR_E_STATE;
    }
    // Stores the pointer only, so the lumrLis_t must still exist when lumrLogFreeMsg runs.
    msg->args = args;
    return LUMR_OK;
}

int lumrLogMsg(lumrLogHandle_t handle, int flags, lumrLogMsg_t* msg) {
    if (!handle) {
        report("lumrLogMsg: NULL channel");
        return LUMR_E_ARG;
    }
    if (!msg || msg->magic != kMsgMagic) {
        report("lumrLogMsg: message not initialised");
        return LUMR_E_STATE;
    }
    LumrSentMsg m;
    m.originator = handle->originator;
    m.channel = handle->name;
    m.severity = msg->severity;
    m.options = msg->options;
    m.appAttr = msg->appAttr;
    m.flags = flags;
    m.msgno = msg->args ? msg->args->msgno : -1;
    for (lumrLisAny_t* c = msg->args ? msg->args->head : nullptr; c; c = c->next) {
        LumrArg a{c->kind, 0, std::string()};
        if (c->kind == LUMR_LIS_INT)
            a.number = c->v.i;
        else if (c->kind == LUMR_LIS_LONGLONG)
            a.number = c->v.ll;
        else if (c->kind == LUMR_LIS_STRING)
            a.text = c->v.s ? c->v.s : "";
        m.args.push_back(a);
    }
    std::lock_guard<std::mutex> g(g_lock);
    if (g_sent.size() == LUMR_SENT_BOUND) g_sent.pop_front();
    g_sent.push_back(std::move(m));
    return LUMR_OK;
}

void lumrLogFreeMsg(lumrLogMsg_t* msg) {
    // Makes a second call, or one on a zeroed record that was never initialised, do nothing.
    if (!msg || msg->magic != kMsgMagic) return;
    // Frees the cells but not the list record, which stays with its owner. A head set to NULL
    // beforehand keeps borrowed cells alive.
    if (msg->args) lumrLisFree(msg->args);
    msg->args = nullptr;
    msg->magic = 0;
}

}  // extern "C"

std::vector<LumrSentMsg> lumr_test_sent() {
    std::lock_guard<std::mutex> g(g_lock);
    return std::vector<LumrSentMsg>(g_sent.begin(), g_sent.end());
}

void lumr_test_clear() {
    std::lock_guard<std::mutex> g(g_lock);
    g_sent.clear();
}

void lumr_test_fail_next(int result) {
    std::lock_guard<std::mutex> g(g_lock);
    g_failNext = result;
    g_failArmed = true;
}

long lumr_test_live_cells() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_liveCells;
}
