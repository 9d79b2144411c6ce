/*
 * ovra_fast_backup.h - does the storage that a policy or schedule selects
 * support Veloximator fast backups?
 *
 * The storage checks answer 1 (no objection) or 0.  1 also means that the
 * name is not of the kind asked for; the out flag tells which: 1 when the
 * name was found as that kind, 0 when not.  A NULL name or out flag is
 * answered as a name of another kind (1, flag 0 when it can be written).
 *
 * The policy checks answer 0 or one of the OVRA_FB_* status numbers below;
 * validate_fast_backup_by_classname also passes on the configuration
 * database's status.  The policy records are those of the configuration
 * database client (xdb.h).
 *
 * Everything is logged through the base library's logmsg at levels 2 and 16.
 */
#ifndef OVRA_FAST_BACKUP_H
#define OVRA_FAST_BACKUP_H

#include "ovralib.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OVRA_FB_OK 0
#define OVRA_FB_E_NULL_ARGUMENT 20      /* a required argument is NULL */
#define OVRA_FB_E_NO_MEMORY 36          /* memory could not be allocated */
#define OVRA_FB_E_NOT_SUPPORTED 144     /* policy type, client encryption or compression */
#define OVRA_FB_E_NO_STORAGE 5300       /* the policy selects no storage, a schedule none of its own */
#define OVRA_FB_E_SCHEDULE_STORAGE 5301 /* a schedule's storage does not support the feature */
#define OVRA_FB_E_POLICY_STORAGE 5302   /* a policy's storage does not support the feature */

struct CLASS_REC;  /* policy record (xdb.h) */
struct CLASS_ATTR; /* policy attribute record (xdb.h) */

/* A storage unit whose disk pool supports the feature, or a name that is no storage unit: 1. */
OVRA_API int storage_unit_support_fast_backup(const char* stu_name, int* is_stu);
/* A FAILOVER storage group whose every unit supports the feature, or no storage group: 1. */
OVRA_API int storage_group_support_fast_backup(const char* group_name, int* is_group);
/* 1 when the residence is an SLP, storage group or storage unit that supports the feature. */
OVRA_API int residence_support_fast_backup(const char* residence);

/* Checks the storage that the schedules and then the policy select. */
OVRA_API int validate_fast_backup_residence(const struct CLASS_REC* policy, const struct CLASS_ATTR* attributes);
/* Checks policy type, client encryption and compression, then the storage. */
OVRA_API int validate_fast_backup_enabled(const struct CLASS_REC* policy, const struct CLASS_ATTR* attributes);
/* Reads the policy from the configuration database and validates it. */
OVRA_API int validate_fast_backup_by_classname(const char* policy_name, const struct CLASS_ATTR* attributes);

/*
 * The storage servers that are up and whose server type supports the
 * feature.  On 0, *sts_info_buf holds *sts_avail_count records (NULL when
 * none qualifies); each record holds its StorageServerInfo reference, so the
 * storage server readers work on it.  Give the array back with
 * query_storage_server_free, which releases those references too (records
 * already released with ovra_removeref_storageserver[_list] are skipped);
 * never with free().  On failure the out values are not written.
 */
OVRA_API int query_storage_server_support_fast_backup(ovra_storageserverinfo_t** sts_info_buf, int* sts_avail_count);
/* NULL does nothing. */
OVRA_API void query_storage_server_free(ovra_storageserverinfo_t* sts_info_buf);

#ifdef __cplusplus
}
#endif

#endif /* OVRA_FAST_BACKUP_H */
