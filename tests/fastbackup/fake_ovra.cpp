/*
 * Answers the ovra_* C calls from memory, using one shared World that holds the canned replies and
 * records the calls made. Each reference given to a caller is a heap Token whose address sits in
 * world().live until a removeref call takes it out. Whatever remains in live is therefore an
 * unreleased reference, and bad_releases counts releases of pointers not found there. reset()
 * frees leftover tokens and starts again with an empty World.
 */
#include "fake_ovra.h"

#include <cstring>

namespace fakeovra {
namespace {

struct Token {
    std::string group;  // disk group tokens
    int state = 0;      // storage server tokens
};

// Truncates to fit and always terminates: with size 4, "abcdef" becomes "abc". size must be at
// least 1, since size - 1 would wrap at 0.
void copy(char* dst, size_t size, const std::string& src) {
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

const void* hand_out(Token* t) {
    world().live.insert(t);
    return t;
}

// A null slot is a no-op. An unknown pointer is counted but not deleted, and the slot is cleared
// either way, so only a second copy of a released pointer shows up as a bad release.
int give_back(void** slot) {
    if (!*slot) return 0;
    auto it = world().live.find(*slot);
    if (it == world().live.end()) {
        ++world().bad_releases;
    } else {
        world().live.erase(it);
        delete static_cast<Token*>(*slot);
    }
    *slot = nullptr;
    return 0;
}

}  // namespace

World& world() {
    static World w;
    return w;
}

void reset() {
    // Must run before the World is replaced, because live is what still tracks these tokens.
    for (const void* t : world().live) delete static_cast<const Token*>(t);
    world() = World();
}

}  // namespace fakeovra

using fakeovra::world;

extern "C" {

int ovra_get_diskgroupinfo(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* info) {
    if (!diskgroup || !info) return OVRA_E_INVALID_ARGUMENT;
    world().dg_calls.push_back({diskgroup->name, diskgroup->server_type, diskgroup->master_server, dbmode});
    auto it = world().disk_groups.find(diskgroup->name);
    if (it == world().disk_groups.end()) return 2000001;  // the server does not know the group
    // Without held_on_failure a failing call leaves info untouched; with it, the error is returned
    // only after a reference has been stored, which the caller must still release.
    if (it->second.get_status && !it->second.held_on_failure) return it->second.get_status;
    // Drops the reference from an earlier call, so object_ref must be null or valid on entry.
    fakeovra::give_back(&info->object_ref);
    memcpy(&info->diskgroup, diskgroup, sizeof *diskgroup);
    fakeovra::copy(info->diskgroup.server_type, sizeof info->diskgroup.server_type, it->second.server_type);
    auto* t = new fakeovra::Token;
    t->group = diskgroup->name;
    info->object_ref = const_cast<void*>(fakeovra::hand_out(t));
    // Like a failure raised after the library stored the result (e.g. while logging).
    return it->second.get_status;
}

int ovra_diskgroup_flags(const ovra_diskgroupinfo_t* info, int64_t* flags) {
    // Checking live before the cast keeps a released token from being dereferenced.
    if (!info || !info->object_ref || !world().live.count(info->object_ref)) return OVRA_E_INVALID_ARGUMENT;
    const auto* t = static_cast<const fakeovra::Token*>(info->object_ref);
    const fakeovra::DiskGroup& g = world().disk_groups[t->group];
    if (g.flags_status) return g.flags_status;
    if (flags) *flags = g.flags;
    return 0;
}

int ovra_removeref_diskgroupinfo(ovra_diskgroupinfo_t* info) {
    if (!info) return OVRA_E_INVALID_ARGUMENT;
    return fakeovra::give_back(&info->object_ref);
}

int ovra_get_storageserverinfo_list(const char* machine_name, int dbmode, ovra_storageserverinfo_t* stservers,
                                    int num_alloc, int* num_avail) {
    if (!machine_name || !stservers || num_alloc < 0 || !num_avail) return OVRA_E_INVALID_ARGUMENT;
    fakeovra::World& w = world();
    w.list_calls.push_back({machine_name, dbmode, num_alloc});
    if (w.list_replies.empty()) return OVRA_E_NOT_CONNECTED;
    const fakeovra::ListReply& r = w.list_replies[w.next_reply];
    // The last reply repeats: with three queued, successive calls get 0, 1, 2, 2.
    if (w.next_reply + 1 < w.list_replies.size()) ++w.next_reply;
    if (r.status) return r.status;
    int n = static_cast<int>(r.servers.size());
    *num_avail = n;
    // num_avail reports the full count even when fewer records fit: five servers with num_alloc 2
    // gives 5 and fills two.
    for (int i = 0; i < n && i < num_alloc; ++i) {
        ovra_storageserverinfo_t* rec = &stservers[i];
        memset(rec, 0, sizeof *rec);  // like the library: an older reference is not released
        fakeovra::copy(rec->stserver.name, sizeof rec->stserver.name, r.servers[i].name);
        fakeovra::copy(rec->stserver.server_type, sizeof rec->stserver.server_type, r.servers[i].server_type);
        auto* t = new fakeovra::Token;
        t->state = r.servers[i].state;
        rec->object_ref = const_cast<void*>(fakeovra::hand_out(t));
    }
    return 0;
}

int ovra_storageserver_state(const ovra_storageserverinfo_t* info, int* rvu_state) {
    // Counted before validation, so rejected calls are included.
    ++world().state_calls;
    if (!info || !rvu_state || !info->object_ref || !world().live.count(info->object_ref))
        return OVRA_E_INVALID_ARGUMENT;
    int s = static_cast<const fakeovra::Token*>(info->object_ref)->state;
    *rvu_state = (s == 1 || s == 2) ? s : 0;
    return 0;
}

int ovra_removeref_storageserver(ovra_storageserverinfo_t* info) {
    if (!info) return OVRA_E_INVALID_ARGUMENT;
    return fakeovra::give_back(&info->object_ref);
}

int ovra_removeref_storageserver_list(ovra_storageserverinfo_t* infos, int n) {
    if (!infos || n < 0) return OVRA_E_INVALID_ARGUMENT;
    // Records with a null reference are skipped, so a partly filled, zeroed array can be passed
    // whole.
    for (int i = 0; i < n; ++i) ovra_removeref_storageserver(&infos[i]);
    return 0;
}

}  // extern "C"
