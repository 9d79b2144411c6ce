/* The public check header and the stand-in headers must compile as plain C99. */
#include "ovra_fast_backup.h"
#include "rvclient.h"
#include "rvmappings.h"
#include "xdb.h"

int fb_c99_policy_check(CLASS_REC* policy, CLASS_ATTR* attributes);

int fb_c99_policy_check(CLASS_REC* policy, CLASS_ATTR* attributes) {
    ovra_storageserverinfo_t* servers = NULL;
    int count = 0;
    int status = validate_fast_backup_enabled(policy, attributes);
    if (status == OVRA_FB_OK && query_storage_server_support_fast_backup(&servers, &count) == OVRA_FB_OK)
        query_storage_server_free(servers);
    return status;
}
