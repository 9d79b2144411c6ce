// In-process fakes of the exported disk group and storage server functions
// that the fast-backup checks call, so that the checks' own handling of held
// references can be watched exactly: every object_ref they hand out is a
// token that must come back once through the matching removeref function.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ovralib.h"

namespace fakeovra {

struct DiskGroup {
    int get_status = 0;            // answer of ovra_get_diskgroupinfo
    bool held_on_failure = false;  // a failing get_status still leaves the result in the record
    int flags_status = 0;          // answer of ovra_diskgroup_flags (2050200: property absent)
    long long flags = 0;
    std::string server_type;  // what the server reports for the group
};

struct DiskGroupCall {
    std::string name, server_type, master_server;
    int dbmode;
};

struct StorageServer {
    std::string name, server_type;
    int state = 1;
};

struct ListReply {
    int status = 0;
    std::vector<StorageServer> servers;
};

struct ListCall {
    std::string machine_name;
    int dbmode;
    int capacity;
};

// Scripts and journal; reset() between tests.
struct World {
    std::map<std::string, DiskGroup> disk_groups;  // by disk group name
    std::vector<DiskGroupCall> dg_calls;
    // Each list call takes the next reply; the last one sticks.
    std::vector<ListReply> list_replies;
    size_t next_reply = 0;
    std::vector<ListCall> list_calls;
    int state_calls = 0;
    // Tokens handed out and not yet released.
    std::set<const void*> live;
    // removeref of something that is not a live token (double release or a copied slot).
    int bad_releases = 0;
};

World& world();
void reset();

}  // namespace fakeovra
