// Device mappings stand-in: reads per server type feature switches from a text file.
#include "rvmappings.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

struct Table {
    std::string path;
    std::map<Key, bool> veloximator;
};

std::mutex g_mutex;
std::string g_file;
bool g_file_set = false;
// One table per path, never shrunk: a handle stays valid for the life of the process.
std::vector<Table> g_tables;
std::atomic<int> g_loads{0};

// Success handles carry the table number in their second 32 bits, failures the error in the first.
void set_error(MAPPINGS_HANDLE* h, int32_t err) {
    *h = 0;
    // memcpy puts the number into the first four bytes in memory whatever the byte order, which
    // arithmetic on the 64-bit value would not.
    memcpy(h, &err, sizeof err);
}

void set_table(MAPPINGS_HANDLE* h, uint32_t slot) {
    *h = 0;
    // Stored as slot + 1 so that zero can mean no table: slot 0 is stored as 1 and table_of turns
    // it back. A zeroed handle is thus refused.
    uint32_t v = slot + 1;
    memcpy(reinterpret_cast<char*>(h) + 4, &v, sizeof v);
}

bool table_of(const MAPPINGS_HANDLE* h, uint32_t* slot) {
    uint32_t v = 0;
    int32_t err = 0;
    memcpy(&err, h, sizeof err);
    memcpy(&v, reinterpret_cast<const char*>(h) + 4, sizeof v);
    if (err != 0 || v == 0) return false;
    *slot = v - 1;
    return true;
}

bool parse_switch(const std::string& v, bool* on) {
    if (v == "on" || v == "yes" || v == "1") {
        *on = true;
        return true;
    }
    if (v == "off" || v == "no" || v == "0") {
        *on = false;
        return true;
    }
    return false;
}

// 0 on success, else an errno value.
int parse_file(const char* path, std::map<Key, bool>* out) {
    if (!path || !*path) return ENOENT;
    // Opening a stream need not set errno, so it is cleared first, and ENOENT stands in if it is
    // still 0 after a failure.
    errno = 0;
    std::ifstream in(path);
    if (!in) return errno ? errno : ENOENT;
    std::string line;
    while (std::getline(in, line)) {
        // A '#' starts a comment anywhere in the line, so "QPT PureDisk # x" keeps its first two
        // fields.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string tech, stype;
        if (!(words >> tech)) continue;  // blank or comment line
        if (!(words >> stype)) return EINVAL;
        bool on = false;
        std::string attr;
        while (words >> attr) {
            size_t eq = attr.find('=');
            // Position 0 means a word such as "=on", which has no name.
            if (eq == std::string::npos || eq == 0) return EINVAL;
            // Compares the whole name before '=', so "velox=on" is ignored. If veloximator is
            // repeated in a line, the last value counts.
            if (attr.compare(0, eq, "veloximator") == 0 && !parse_switch(attr.substr(eq + 1), &on)) return EINVAL;
        }
        (*out)[Key(tech, stype, "")] = on;
    }
    // getline also fails at the normal end of the file; badbit is what tells a read error from
    // that.
    if (in.bad()) return EIO;
    return 0;
}

// A key field of the query record, read no further than its array.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

}  // namespace

extern "C" {

const char* getQuendarString(const char* name) {
    if (!name || strcmp(name, "DEVICE_MAPPINGS_FILE") != 0) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_file_set ? g_file.c_str() : nullptr;
}

void mappings_set_file(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_file_set = path != nullptr;
    g_file = path ? path : "";
}

int mappings_load_count(void) { return g_loads.load(); }

int InitializeMappings_C_(MAPPINGS_HANDLE* handle, const char* path) {
    ++g_loads;
    if (!handle) return 0;
    std::map<Key, bool> entries;
    // Parsed into a local map before the lock is taken: a malformed file leaves the earlier table
    // for this path in place, and lookups do not wait for file reading. A NULL path ends here with
    // ENOENT, before it is compared or copied below.
    int err = parse_file(path, &entries);
    if (err) {
        set_error(handle, err);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    uint32_t slot = 0;
    while (slot < g_tables.size() && g_tables[slot].path != path) ++slot;
    if (slot == g_tables.size()) g_tables.push_back(Table{path, {}});
    // Replaces the whole table, so entries missing from the new file disappear, and handles from
    // earlier loads of this path see the new content.
    g_tables[slot].veloximator = std::move(entries);
    set_table(handle, slot);
    return 1;
}

int GetExtendedAttributes_C_(MAPPINGS_ATTR_QUERY* query, MAPPINGS_HANDLE* handle) {
    uint32_t slot = 0;
    if (!query || !handle || !table_of(handle, &slot)) return 0;
    if (query->selector != MAPPINGS_SELECT_FEATURES) return 0;
    Key key(field(query->technology, sizeof query->technology), field(query->server_type, sizeof query->server_type),
            field(query->third_key, sizeof query->third_key));
    std::lock_guard<std::mutex> lock(g_mutex);
    // table_of checks only the form of the handle, so a number beyond the loaded tables is refused
    // here.
    if (slot >= g_tables.size()) return 0;
    auto it = g_tables[slot].veloximator.find(key);
    if (it == g_tables[slot].veloximator.end()) return 0;
    query->veloximator = it->second ? 1 : 0;
    return 1;
}

}  // extern "C"
