/**
 * @file ovra_fast_backup.h
 * @brief The fast-backup checks (@ref ovra_fastbackup).
 *
 * ovra_fast_backup.h - does the storage that a policy or schedule selects
 * support Veloximator fast backups?
 *
 * Written, like ovralib.h which it includes, for C99 and for C++98 and
 * later, and compiled so by the library's tests.
 */
#ifndef OVRA_FAST_BACKUP_H
#define OVRA_FAST_BACKUP_H

#include "ovralib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/**
 * @defgroup ovra_fastbackup Fast-backup checks
 * @brief Does the storage that a policy or schedule selects support
 * Veloximator fast backups?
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
 *
 * A storage unit supports the feature when it is a disk storage unit
 * (media type disk, sub media type STSDYNAMIC) whose disk pool does: the
 * pool's disk group, read from the TQR server with ovra_get_diskgroupinfo
 * (server type "DiskPool", the master server that the client library
 * names, database mode 1), carries #OVRA_DISKGROUP_FLAG_FAST_BACKUP, and
 * the device mappings switch the feature on for the group's server type.
 * The configuration database, the device mappings and the server are read
 * afresh on every call; nothing is kept between calls, and every object
 * held on the way is released before the check answers.  The checks catch
 * no exception of their own; the ovra_ functions they call catch theirs.
 * @{
 */

#define OVRA_FB_OK 0                    /**< no objection */
#define OVRA_FB_E_NULL_ARGUMENT 20      /**< a required argument is NULL */
#define OVRA_FB_E_NO_MEMORY 36          /**< memory could not be allocated */
#define OVRA_FB_E_NOT_SUPPORTED 144     /**< policy type, client encryption or compression */
#define OVRA_FB_E_NO_STORAGE 5300       /**< a policy's storage selection is empty, a schedule none of its own */
#define OVRA_FB_E_SCHEDULE_STORAGE 5301 /**< a schedule's storage does not support the feature */
#define OVRA_FB_E_POLICY_STORAGE 5302   /**< a policy's storage does not support the feature */

struct CLASS_REC;  /* policy record (xdb.h) */
struct CLASS_ATTR; /* policy attribute record (xdb.h) */

/**
 * A storage unit whose disk pool supports the feature, or a name that is no storage unit: 1.
 *
 * @param[in]  stu_name The storage unit's name.
 * @param[out] is_stu   1 when the name is a storage unit, 0 when it is not; not written when the master server
 *                      name cannot be read.
 * @return 1: a storage unit that supports the feature, or no storage unit at all (see is_stu), or a NULL
 *         argument. 0: a storage unit that does not (not a disk unit, its disk group not found or without the
 *         flag, the feature switched off for its server type), or the master server name cannot be read.
 */
OVRA_API int storage_unit_support_fast_backup(const char* stu_name, int* is_stu);
/**
 * A FAILOVER storage group whose every unit supports the feature, or no storage group: 1.
 *
 * @param[in]  group_name The storage group's name.
 * @param[out] is_group   1 when the name is a storage group, 0 when it is not.
 * @return 1: a storage group whose selection method is FAILOVER and whose every member is a storage unit that
 *         supports the feature (a group without members included), or no storage group at all (see is_group), or
 *         a NULL argument. 0: a storage group that does not; the members after the first that fails are not
 *         checked.
 */
OVRA_API int storage_group_support_fast_backup(const char* group_name, int* is_group);
/**
 * 1 when the residence is an SLP, storage group or storage unit that supports the feature.
 *
 * The name is tried as a storage lifecycle policy, then as a storage
 * group, then as a storage unit; the first kind that knows it decides. An
 * SLP supports the feature when the storages of its backup operations do:
 * the first one that is a supporting storage group decides at once, a
 * storage unit must support it, and any other storage (or none named)
 * refuses; an SLP without backup operations has no objection.
 *
 * @param[in] residence The residence name.
 * @return 1 or 0; 0 also for NULL and for a name of no kind (unlike the storage checks).
 */
OVRA_API int residence_support_fast_backup(const char* residence);

/**
 * Checks the storage that the schedules and then the policy select.
 *
 * Nothing is checked while the policy's Veloximator switch is 0. Each
 * schedule's storage selections are checked first (as many as it has
 * copies, 0 copies counting as 1, within the record's bounds); an empty selection (NULL, "" or
 * "*NULL*") is skipped. When every schedule of the policy selects a storage
 * of its own, the policy's selections are not looked at; otherwise the
 * first residence_count of them are checked.
 *
 * @param[in] policy     The policy record (CLASS_REC of xdb.h).
 * @param[in] attributes The policy's attribute record (CLASS_ATTR of xdb.h): the Veloximator switch and the
 *                       storage selections.
 * @retval OVRA_FB_OK                 The feature is not asked for, or every selected storage supports it (also
 *                                    when the policy selects none: residence_count of 0 or less).
 * @retval OVRA_FB_E_NULL_ARGUMENT    policy or attributes is NULL.
 * @retval OVRA_FB_E_SCHEDULE_STORAGE A schedule's storage does not support the feature.
 * @retval OVRA_FB_E_NO_STORAGE       One of the policy's storage selections is empty.
 * @retval OVRA_FB_E_POLICY_STORAGE   A policy's storage does not support the feature.
 */
OVRA_API int validate_fast_backup_residence(const struct CLASS_REC* policy, const struct CLASS_ATTR* attributes);
/**
 * Checks policy type, client encryption and compression, then the storage.
 *
 * Nothing is checked unless the policy's Veloximator switch is 1; then the
 * policy type must offer the feature (its feature bits from the
 * configuration database), client encryption and client compression must
 * be off, and validate_fast_backup_residence judges the storage.
 *
 * @param[in] policy     The policy record (CLASS_REC of xdb.h).
 * @param[in] attributes The policy's attribute record (CLASS_ATTR of xdb.h).
 * @retval OVRA_FB_OK              The feature is not switched on, or the policy passes every check.
 * @retval OVRA_FB_E_NULL_ARGUMENT policy or attributes is NULL.
 * @retval OVRA_FB_E_NOT_SUPPORTED The policy type does not offer the feature, or client encryption or client
 *                                 compression is on (checked in that order).
 * @return Otherwise what validate_fast_backup_residence answers.
 */
OVRA_API int validate_fast_backup_enabled(const struct CLASS_REC* policy, const struct CLASS_ATTR* attributes);
/**
 * Reads the policy from the configuration database and validates it.
 *
 * @param[in] policy_name The policy's name.
 * @param[in] attributes  The policy's attribute record (CLASS_ATTR of xdb.h).
 * @retval OVRA_FB_E_NULL_ARGUMENT policy_name or attributes is NULL.
 * @return The configuration database's status when the policy cannot be read (logged with its text); otherwise
 *         what validate_fast_backup_enabled answers for it.
 */
OVRA_API int validate_fast_backup_by_classname(const char* policy_name, const struct CLASS_ATTR* attributes);

/**
 * The storage servers whose state is known and whose server type supports the feature.
 *
 * Reads the whole storage server list (ovra_get_storageserverinfo_list,
 * database mode 1) and keeps the servers whose state reads as
 * #OVRA_STATE_UP or #OVRA_STATE_DOWN (ovra_storageserver_state) and whose
 * server type the device mappings switch the feature on for.
 *
 * On 0, *sts_info_buf holds *sts_avail_count records (NULL when
 * none qualifies); each record holds its StorageServerInfo reference, so the
 * storage server readers work on it.  Give the array back with
 * query_storage_server_free, which releases those references too (records
 * already released with ovra_removeref_storageserver[_list] are skipped);
 * never with free().  On failure the out values are not written.
 *
 * @param[out] sts_info_buf    Receives the array, or NULL when none qualifies.
 * @param[out] sts_avail_count Receives the number of records.
 * @retval OVRA_FB_OK              Done (also when no storage server qualifies).
 * @retval OVRA_FB_E_NULL_ARGUMENT sts_info_buf or sts_avail_count is NULL.
 * @retval OVRA_FB_E_NO_MEMORY     The array could not be allocated or grown.
 * @retval OVRA_E_NULL_RESULT      The list grew on every one of 8 reads; no answer would be complete.
 * @return Otherwise the status of ovra_get_storageserverinfo_list (@ref ovra_status).
 */
OVRA_API int query_storage_server_support_fast_backup(ovra_storageserverinfo_t** sts_info_buf, int* sts_avail_count);
/**
 * Gives back an array of query_storage_server_support_fast_backup.
 *
 * NULL does nothing.
 *
 * @param[in] sts_info_buf The array, or NULL; it and the references its records still hold are released.
 */
OVRA_API void query_storage_server_free(ovra_storageserverinfo_t* sts_info_buf);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* OVRA_FAST_BACKUP_H */
