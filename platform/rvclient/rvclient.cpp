// Product client library stand-in: the configured master server's name.
#include "rvclient.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {
// Keeps one process-wide name that a setter copies in and a getter copies out, both under one
// mutex. An atomic counts the getter's calls, failed ones included, without taking that mutex.
std::mutex g_mutex;
std::string g_master;
bool g_master_set = false;
std::atomic<int> g_calls{0};
}  // namespace

extern "C" {

int db_getservernameEx(char* buf, int size) {
    ++g_calls;
    if (!buf || size <= 0) return RVCLIENT_E_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_master_set) return RVCLIENT_E_NO_MASTER;
    size_t n = g_master.size();
    // One byte is kept for the terminator: with size 4, "master" is cut to "mas".
    if (n > static_cast<size_t>(size) - 1) n = static_cast<size_t>(size) - 1;
    memcpy(buf, g_master.data(), n);
    buf[n] = '\0';
    return 0;
}

void rvclient_set_master_server(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_master_set = name != nullptr;
    g_master = name ? name : "";
}

int rvclient_servername_calls(void) { return g_calls.load(); }

}  // extern "C"
