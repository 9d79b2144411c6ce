// Internal routines of the fast-backup checks (not exported from the shared library).
#ifndef VALIDATE_FAST_BACKUP_H
#define VALIDATE_FAST_BACKUP_H

#include "ovra_fast_backup.h"

#ifdef __cplusplus
extern "C" {
#endif

// Calls to ovra_get_storageserverinfo_list before a list that keeps growing is given up.
#define FB_MAX_LIST_CALLS 8

typedef int (*storage_server_test_fn)(ovra_storageserverinfo_t* record);

int diskpool_support_fast_backup(const char* master_server, const char* disk_group_name);
int slp_support_fast_backup(const char* slp_name, int* is_slp);

// The arrays these take come from the query's allocator (fb_records_alloc), never plain malloc.
int select_storage_servers(ovra_storageserverinfo_t** records, int* count, storage_server_test_fn test);
int get_all_storage_servers(ovra_storageserverinfo_t** records, int* capacity);
int storage_server_filter(ovra_storageserverinfo_t* record);
int storage_server_support_fast_backup(ovra_storageserverinfo_t* record);

// Zeroed array of n records; query_storage_server_free releases it.
ovra_storageserverinfo_t* fb_records_alloc(int n);

#ifdef __cplusplus
}
#endif

#endif
