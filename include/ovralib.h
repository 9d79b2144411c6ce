/**
 * @file ovralib.h
 * @brief C interface to the disk service manager of a TQR server.
 *
 * Every disk service function returns 0 or a status code (@ref ovra_status)
 * and writes its diagnostics through the logger installed with
 * ovralib_set_logger. The library keeps unguarded globals: callers serialise
 * their calls.
 *
 * The records below are a binary interface (single records and arrays with
 * the record size as stride). Their sizes and offsets are fixed for 64-bit
 * builds and checked at compile time at the end of this file.
 *
 * Written for C99 and for C++98 and later, and compiled so (without a
 * warning under -pedantic-errors) by the library's tests: C needs C99 for
 * _Bool and <stdint.h>; in C++ the layout checks are static_assert from
 * C++11 on and a typedef before.
 */
#ifndef OVRALIB_H
#define OVRALIB_H

#include <stddef.h>
#include <stdint.h>

/** Marks the functions that libovra.so.1 exports (empty for compilers other
 * than GCC and Clang). */
#if defined(__GNUC__) || defined(__clang__)
#define OVRA_API __attribute__((visibility("default")))
#else
#define OVRA_API
#endif

/** The boolean of the interface: bool of the C++ side; _Bool has the same
 * size and passing in C. */
#ifdef __cplusplus
#define OVRA_BOOL bool
#else
#define OVRA_BOOL _Bool
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/**
 * @defgroup ovra_status Status codes
 * @brief What the disk service functions answer.
 *
 * Every disk service function (an ovra_ function that answers an int
 * status) answers one of these. The statuses common to all of them are
 * described here once; each function lists under its return values those
 * particular to it:
 *
 * - 0: the function did its work.
 * - #OVRA_E_INVALID_ARGUMENT: a bad argument. NULL pointers and negative
 *   counts, capacities or lengths are checked first, before the library
 *   connects; the first bad one is logged at #OVRA_LOG_ERROR
 *   ("Input argument 'NAME' is NULL", "Input argument 'NAME' is negative (N)")
 *   and answered. A database mode outside #OVRA_DBMODE_MIN to
 *   #OVRA_DBMODE_MAX is checked after connecting, so with no server it
 *   answers #OVRA_E_NOT_CONNECTED first. A record that holds no object where
 *   the function needs one, and an IllegalArgumentException of the server,
 *   answer this code too.
 * - #OVRA_E_NOT_CONNECTED: a function that calls the server found no
 *   DiskServiceMgr, logged as "Failed to connect to DiskServiceMgr (rvtqr)":
 *   no TQR server name, the naming service or the object not found or not
 *   answering, no ORB, or the object found is no DiskServiceMgr. The next
 *   call tries again.
 * - #OVRA_E_CORBA_EXCEPTION, #OVRA_E_STD_EXCEPTION, #OVRA_E_UNKNOWN_EXCEPTION:
 *   an exception during the call (a lost connection, a time-out, a reply that
 *   cannot be read, memory), logged at #OVRA_LOG_EXCEPTION.
 * - Any other non-zero status is the errorCode of the server's
 *   ServiceException, or -1 when it carried none or carried 0 (a refusal
 *   never reads as success); the exception is logged at #OVRA_LOG_ERROR with
 *   its localized text.
 *
 * No function lets an exception through to the caller, and a logger that
 * throws only loses its line.
 * @{
 */

/** A NULL or negative argument, an unknown database mode or state, a record
 * that holds no object where one is needed, or the server's
 * IllegalArgumentException. */
#define OVRA_E_INVALID_ARGUMENT 2050200
#define OVRA_E_NOT_CONNECTED 2050201              /**< No DiskServiceMgr reference could be obtained. */
#define OVRA_E_NULL_RESULT 2050202                /**< The server answered nil (or an unaccepted number). */
#define OVRA_E_CORBA_EXCEPTION 2050301            /**< ORB system exception. */
#define OVRA_E_STD_EXCEPTION 2050302              /**< std::exception. */
#define OVRA_E_UNKNOWN_EXCEPTION 2050303          /**< Any other exception. */
#define OVRA_E_REPLICATION_SPEC_NOT_FOUND 2050013 /**< No replication spec of that kind at that index. */
#define OVRA_E_OBJECT_NOT_CREATED 2050001         /**< A value or a result array could not be created. */

/** Audited change done and recorded by the server ("OVRA::AuditSucess" set):
 * a success. */
#define OVRA_AUDIT_STATUS 2000053

/* Any other non-zero status is the errorCode of the server's
 * ServiceException, or -1 when it carried none. */

/** @} */

/* ------------------------------------------------------------------------ */
/**
 * @defgroup ovra_constants Constants
 * @brief Constants used by the records and functions.
 * @{
 */

/* Logger levels. */
#define OVRA_LOG_TRACE 2      /**< Logger level: trace (remote calls, counts, field dumps). */
#define OVRA_LOG_INFO 4       /**< Logger level: information (settings, connecting). */
#define OVRA_LOG_WARNING 8    /**< Logger level: warning (a value that did not convert, a bad property). */
#define OVRA_LOG_ERROR 16     /**< Logger level: error (bad argument, no connection, server exceptions). */
#define OVRA_LOG_EXCEPTION 32 /**< Logger level: ORB, standard and other exceptions; configuration failures. */

/* Valid database modes (passed to the server unchanged). */
#define OVRA_DBMODE_MIN 0 /**< Smallest valid database mode. */
#define OVRA_DBMODE_MAX 2 /**< Largest valid database mode. */

/* States taken by the state updates (disk group, disk volume, storage
 * server) and read back by ovra_storageserver_state: 1 is up ("OVRA::AdminUp"
 * 1), 2 down. */
#define OVRA_STATE_UP 1   /**< Up, in the state updates and in rvu_state. */
#define OVRA_STATE_DOWN 2 /**< Down, in the state updates and in rvu_state. */
/* rvu_state of a disk group record for any other server state. */
#define OVRA_DISKGROUP_STATE_OTHER 3 /**< ovra_diskgroupinfo_t.rvu_state: any other state. */
/* rvu_state of a disk volume record and ovra_storageserver_state for any
 * other server state. */
#define OVRA_STATE_OTHER 0 /**< ovra_diskvolumeinfo_t.rvu_state, ovra_storageserver_state: any other state. */

/* availability / connectivity fields; 0 means the server did not say. */
#define OVRA_NOT_STATED 0               /**< The server did not say. */
#define OVRA_DISKGROUP_NOT_IMPORTED 1   /**< ovra_diskgroupinfo_t.availability */
#define OVRA_DISKGROUP_IMPORTED 2       /**< ovra_diskgroupinfo_t.availability */
#define OVRA_AVAILABLE 1                /**< ovra_enclosureinfo_t, ovra_disk_t */
#define OVRA_NOT_AVAILABLE 2            /**< for a disk: in use */
#define OVRA_CONNECTIVITY_CONNECTED 1   /**< connectivity of a disk group or an enclosure */
#define OVRA_CONNECTIVITY_UNCONNECTED 2 /**< connectivity of a disk group or an enclosure */

/** Disk group flag bit ("OVRA::flags", ovra_diskgroup_flags): the group
 * supports fast backups. */
#define OVRA_DISKGROUP_FLAG_FAST_BACKUP 0x100000

/* Byte indexes of the update mask of ovra_update_diskgroup: a non-zero byte
 * sends that field of the record. */
#define OVRA_DG_UPDATE_HIGH_WATERMARK 0 /**< Sends high_watermark. */
#define OVRA_DG_UPDATE_LOW_WATERMARK 1  /**< Sends low_watermark. */
#define OVRA_DG_UPDATE_USER_TAG 2       /**< Sends user_tag. */
#define OVRA_DG_UPDATE_MASK_LEN 3       /**< Bytes of the mask. */

/* Byte indexes of the update mask of ovra_update_diskvolume: a non-zero byte
 * sends that field of the record. */
#define OVRA_DV_UPDATE_TOTAL_CAPACITY 0       /**< Sends total_capacity. */
#define OVRA_DV_UPDATE_FREE_SPACE 1           /**< Sends free_space. */
#define OVRA_DV_UPDATE_POTENTIAL_FREE_SPACE 2 /**< Sends potential_free_space. */
#define OVRA_DV_UPDATE_COMMITTED_SPACE 3      /**< Sends committed_space. */
#define OVRA_DV_UPDATE_PRECOMMITTED_SPACE 4   /**< Sends precommitted_space. */
#define OVRA_DV_UPDATE_FLAGS 5                /**< Sends the flags of the held DiskVolumeInfo. */
#define OVRA_DV_UPDATE_MASK_LEN 6             /**< Bytes of the mask. */

/* Disk subtypes of ovra_get_storageserver_type / ovra_get_disk_subtype. */
#define OVRA_DISK_SUBTYPE_VESTRUDANE 0 /**< Server type "Vestrudane". */
#define OVRA_DISK_SUBTYPE_PELLUMONT 1  /**< Server type "Pellumont". */
#define OVRA_DISK_SUBTYPE_STRANDMERE 2 /**< Server type "Strandmere". */
#define OVRA_DISK_SUBTYPE_OSTRAQUIN 3  /**< Server type "Ostraquin". */
/** Server type "Fibrola" (ovra_get_disk_subtype); as input of
 * ovra_get_storageserver_type, any subtype above 3 names "DiskPool". */
#define OVRA_DISK_SUBTYPE_FIBROLA 6

/* ovra_configitem_t.data_type values are 1 to 4; 0 is an unknown type. */
#define OVRA_CONFIGITEM_DATA_TYPE_MIN 1 /**< Smallest valid data_type. */
#define OVRA_CONFIGITEM_DATA_TYPE_MAX 4 /**< Largest valid data_type. */

/** Smallest buffer that ovra_mountpoint_dvname accepts, in bytes. */
#define OVRA_MOUNTPOINT_DVNAME_MIN_LEN 257

/** Width of one array type name of the array type functions: 1024
 * characters and the terminating NUL. */
#define OVRA_ARRAYTYPE_NAME_LEN 1025

/** @} */

/* ------------------------------------------------------------------------ */
/**
 * @defgroup ovra_records Records
 * @brief The records the functions exchange with their callers.
 *
 * The caller owns every record and array. Character arrays hold
 * NUL-terminated text; the library cuts longer text at width - 1.
 * Integers are signed, in machine byte order. Reserved members are never
 * read or written by the library.
 *
 * object_ref, the last member of the four info records and of the mount
 * point record, is NULL or holds one reference count on the object the
 * server returned. The functions that fill it say so; the caller gives it
 * back with the matching removeref function:
 *
 * - ovra_diskgroupinfo_t: DiskGroupInfo, ovra_removeref_diskgroupinfo[_list]
 * - ovra_diskvolumeinfo_t: DiskVolumeInfo, ovra_removeref_diskvolumeinfo[_list]
 * - ovra_storageserverinfo_t: StorageServerInfo, ovra_removeref_storageserver[_list]
 * - ovra_enclosureinfo_t: EnclosureInfo, ovra_removeref_enclosureinfo[_list]
 * - ovra_mountpoint_t: MountPoint, ovra_removeref_mountpoint[_list]
 *
 * Several functions clear a record (slot included) without releasing what
 * it held: release a record before reusing it.
 *
 * What the library reads of a record it is given: the text up to its
 * terminator, never past the field's width (a field left unterminated is
 * taken at its full width). A function that fills a record writes the
 * fields that the server's answer carries and leaves the others as they
 * were, unless it says that it clears the record first; a caller that wants
 * only the answer in a record passes it zero-filled.
 *
 * Lists into caller arrays take the array, its capacity in entries
 * (num_alloc_...) and an out count (num_avail_...). No function accepts a
 * NULL array, whatever the capacity or count: a capacity of 0 still needs a
 * non-NULL array (any valid address; nothing is written there), and so does
 * a count of 0 of an array the caller sends. The one array that may be NULL
 * is at_names of the two array type functions. A negative capacity or count
 * is refused with #OVRA_E_INVALID_ARGUMENT, except num_alloc_configitems and
 * num_alloc_names, where it fills nothing. The out count receives the number
 * of entries available, also past the capacity; the entries below both are
 * written in order, the others are left untouched.
 *
 * Capacities, sizes and space figures are signed 64-bit numbers in the unit
 * the TQR server reports them in; the library passes them on unchanged.
 * @{
 */

/** Disk group key record: 2636 bytes, alignment 4. Names a disk group in a
 * request: every field but reserved is sent. */
typedef struct ovra_diskgroup {
    char name[257];                 /**< Disk group name. */
    char id[257];                   /**< objId of the disk group. */
    char server_type[65];           /**< Storage server type of the disk group (sent as "OVRA::servertype"). */
    char master_server[1025];       /**< Master server name (sent as "OVRA::master", also when empty). */
    char access_media_server[1025]; /**< Media server through which the group is reached; may be empty. */
    int32_t reserved;               /**< Reserved: keeps what the caller put there. */
} ovra_diskgroup_t;

/** Disk group record: 3216 bytes, alignment 8. After the key record the
 * library reads only high_watermark, low_watermark and user_tag (when the
 * update mask of ovra_update_diskgroup selects them) and object_ref; the
 * other fields are written for the caller. num_diskvolumes, num_disks and
 * num_stservers are written only where the record is filled from a
 * DiskGroupInfo: by ovra_get_diskgroupinfo (also when an update refills the
 * record with it) and by the info lists. */
typedef struct ovra_diskgroupinfo {
    ovra_diskgroup_t diskgroup; /**< First: the record reads as its name. */
    int32_t type;               /**< The group's object type as the server gives it (no meaning to the library). */
    int64_t total_capacity;     /**< Capacity of the disk group. */
    int64_t used_space;         /**< Space in use. */
    int32_t rvu_state;          /**< #OVRA_STATE_UP, #OVRA_STATE_DOWN, #OVRA_DISKGROUP_STATE_OTHER. */
    int32_t reserved;           /**< Reserved. */
    int32_t availability;       /**< OVRA_DISKGROUP_[NOT_]IMPORTED, #OVRA_NOT_STATED. */
    int32_t connectivity;       /**< OVRA_CONNECTIVITY_*, #OVRA_NOT_STATED. */
    int32_t high_watermark;     /**< High water mark as the server gives it. */
    int32_t low_watermark;      /**< Low water mark as the server gives it. */
    int32_t num_diskvolumes;    /**< Number of disk volumes of the group. */
    int32_t num_disks;          /**< Number of disks of the group. */
    int32_t num_stservers;      /**< Number of storage servers of the group. */
    char system_tag[257];       /**< Tag set by the system. */
    char user_tag[257];         /**< Tag set by the user. */
    void* object_ref;           /**< DiskGroupInfo* (C++), one reference or NULL. */
} ovra_diskgroupinfo_t;

/** Disk volume key record: 4354 bytes, alignment 1. */
typedef struct ovra_diskvolume {
    char name[257]; /**< Disk volume name. */
    char id[4097];  /**< objId of the volume. */
} ovra_diskvolume_t;

/** Disk volume record: 7368 bytes, alignment 8. A request on a volume sends
 * its key record (diskvolume) and the group's (diskgroup); the update mask
 * of ovra_update_diskvolume selects the space fields it sends too;
 * ovra_create_diskvolume_from_diskvolumeinfo sends every field but reserved
 * (with the held object's flags and replication specs), and
 * ovra_set_diskvolume_flags makes the held object from them when the record
 * holds none. */
typedef struct ovra_diskvolumeinfo {
    ovra_diskvolume_t diskvolume; /**< First: the record reads as its name. */
    ovra_diskgroup_t diskgroup;   /**< At 4356: the group that holds the volume. */
    char disk_media_id[33];       /**< Media id of the volume ("OVRA::diskMediaId"). */
    int64_t total_capacity;       /**< Capacity of the volume. */
    int64_t free_space;           /**< Free space (from a DiskVolumeInfo: capacity minus used). */
    int64_t potential_free_space; /**< Potential free space. */
    int64_t committed_space;      /**< Committed space. */
    int64_t precommitted_space;   /**< Pre-committed space. */
    int32_t rvu_state;            /**< #OVRA_STATE_UP, #OVRA_STATE_DOWN, #OVRA_STATE_OTHER. */
    int32_t reserved;             /**< Reserved. */
    int32_t num_read_mounts;      /**< Current readers of the volume. */
    int32_t max_read_mounts;      /**< Most readers allowed. */
    int32_t num_write_mounts;     /**< Current writers of the volume. */
    int32_t max_write_mounts;     /**< Most writers allowed. */
    char system_tag[257];         /**< Tag set by the system (or the volume's layout string). */
    void* object_ref;             /**< DiskVolumeInfo* (C++), one reference or NULL. */
} ovra_diskvolumeinfo_t;

/** Storage server record: 2380 bytes, alignment 4. Every field is sent when
 * the record names a storage server in a request. */
typedef struct ovra_storageserver {
    char name[1025];                /**< Storage server name. */
    char id[257];                   /**< objId of the storage server. */
    char server_type[65];           /**< e.g. "Corravinth" */
    int32_t storage_type;           /**< ObjSpec type, passed through */
    char access_media_server[1025]; /**< Its access media server ("OVRA::mediaServer", sent when not empty). */
} ovra_storageserver_t;

/** Storage server info record: 2392 bytes, alignment 8. */
typedef struct ovra_storageserverinfo {
    ovra_storageserver_t stserver; /**< The storage server (the host of the StorageServerInfo). */
    int32_t property_flags;        /**< "OVRA::flags" of the host, for the caller */
    void* object_ref;              /**< StorageServerInfo* (C++), one reference or NULL */
} ovra_storageserverinfo_t;

/** Configuration item record of a storage server: 2128 bytes, alignment 4. */
typedef struct ovra_configitem {
    char name[65];          /**< Item name. */
    char value[1025];       /**< Item value, as text. */
    int32_t data_type;      /**< 1..4, 0 unknown (a record with another type is refused when sent) */
    char description[1025]; /**< read only: never sent back */
    int32_t fixed;          /**< 1 fixed, else 0; never sent back */
} ovra_configitem_t;

/** Enclosure (disk array) record: 579 bytes, alignment 1. */
typedef struct ovra_enclosure {
    char name[257];       /**< Enclosure name. */
    char id[257];         /**< objId of the enclosure. */
    char server_type[65]; /**< Server type of the enclosure. */
} ovra_enclosure_t;

/** Enclosure info record: 1384 bytes, alignment 8. Only object_ref is read
 * back by the library; the other fields are for the caller. */
typedef struct ovra_enclosureinfo {
    ovra_enclosure_t enclosure; /**< The enclosure. */
    char en_type[257];          /**< "Enclosure Type" */
    char serial_number[257];    /**< "Enclosure Serial Number" */
    char array_type[257];       /**< "Enclosure Array Type" */
    int64_t storage_capacity;   /**< Capacity of the enclosure. */
    int32_t availability;       /**< OVRA_[NOT_]AVAILABLE, #OVRA_NOT_STATED */
    int32_t connectivity;       /**< OVRA_CONNECTIVITY_*, #OVRA_NOT_STATED */
    int32_t num_disks;          /**< Number of disks of the enclosure. */
    int32_t num_stservers;      /**< Number of storage servers of the enclosure. */
    void* object_ref;           /**< EnclosureInfo* (C++), one reference or NULL */
} ovra_enclosureinfo_t;

/** Disk record: 1640 bytes, alignment 4. */
typedef struct ovra_disk {
    char name[257];           /**< Disk name. */
    char id[257];             /**< objId of the disk. */
    char reserved1[78];       /**< Reserved. */
    int32_t availability;     /**< #OVRA_AVAILABLE, or #OVRA_NOT_AVAILABLE when in use */
    int32_t reserved2;        /**< Reserved. */
    char volume_config[1040]; /**< written only by the caller; read by ovra_create_diskvolume */
} ovra_disk_t;

/** Mount point record: 5136 bytes, alignment 8, filled by
 * ovra_get_diskgroup_mountpoints. */
typedef struct ovra_mountpoint {
    char path[4097];         /**< Path of the mount point. */
    char machine_name[1025]; /**< storage server that mounts it ("OVRA::storageServer") */
    int32_t state;           /**< The mount point's "OVRA::state", a number as the server gives it. */
    void* object_ref;        /**< MountPoint* (C++), one reference or NULL */
} ovra_mountpoint_t;

/** QPT LSU record, one per disk volume: 6469 bytes, alignment 1. Filled by
 * ovra_get_QPT_LSU_list_by_storage_unit_label; holds no object. */
typedef struct ovra_QPT_lsu {
    char lsu_name[4097];            /**< Name of the disk volume. */
    char storage_server_name[1025]; /**< First storage server of the disk group; empty when it has none. */
    char disk_group[257];           /**< Name of the disk group. */
    char server_type[65];           /**< Server type of the disk group. */
    char master_server[1025];       /**< Master server of the disk group. */
} ovra_QPT_lsu_t;

/** Data mover name: 1025 characters, NUL-terminated. */
typedef char ovra_datamover_t[1025];

/** @} */

/* ------------------------------------------------------------------------ */
/**
 * @defgroup ovra_control Library control
 * @brief Logger, ORB, narrowing function and server names.
 *
 * Call before the first disk service request. Without them nothing is
 * logged, a private ORB is created on first need and the TQR server name
 * comes from the product configuration.
 *
 * None of them calls the TQR server or answers a status code. The names
 * they answer live in the library's own buffers, valid for the life of the
 * process: read them, never write or free them.
 * @{
 */

/**
 * The logger callback: receives every line the library's disk service and
 * control functions write (the fast-backup checks log through the base
 * library instead). It is called on the caller's thread, inside the library
 * call that logs.
 *
 * @param level             #OVRA_LOG_TRACE, #OVRA_LOG_INFO, #OVRA_LOG_WARNING, #OVRA_LOG_ERROR or #OVRA_LOG_EXCEPTION.
 * @param message           The line, never NULL.
 * @param localized_message NULL except on the lines of the server's two user exceptions (ServiceException,
 *                          IllegalArgumentException), where it is the exception's text localized with the
 *                          logger locale.
 * @param function          The name of the routine that logs (an exported name such as "ovra_get_diskgroupinfo",
 *                          or an internal one).
 * @param file              The name of the library's source unit that logs.
 * @param line              The line of the log site.
 *
 * The strings live only during the call. A logger that throws loses that
 * line; the library call goes on.
 */
typedef void (*ovralib_logger_t)(int level, const char* message, const char* localized_message, const char* function,
                                 const char* file, int line);

/**
 * The narrowing function: turns the located object (CORBA::Object_ptr, not
 * consumed) into a new DiskServiceMgr_ptr, nil when it is not one. Default:
 * DiskServiceMgr::_narrow.
 *
 * @param object The object found on the TQR server under "RVOVRAFSM" / "DiskService.DiskServiceMgr"
 *               (CORBA::Object_ptr); it stays the library's.
 * @return A new DiskServiceMgr_ptr, which the library takes over and releases, or NULL or nil: then the
 *         connection fails with "Failed to narrow DiskServiceMgr remote object" and the call answers
 *         #OVRA_E_NOT_CONNECTED.
 */
typedef void* (*ovralib_context_fn_t)(void* object);

/**
 * Installs the logger and saves the logger locale.
 *
 * @param logger The new logger; NULL installs the no-op logger.
 * @param locale A locale name as setlocale() names locales, used to localize the server's exception texts;
 *               the library keeps a copy. NULL saves the process's current locale name (setlocale(LC_ALL, NULL)).
 * @return The logger installed before, never NULL (the no-op logger when none had been installed).
 */
OVRA_API ovralib_logger_t ovralib_set_logger(ovralib_logger_t logger, const char* locale);
/**
 * The logger in use.
 *
 * @return The current logger. Never NULL: the no-op logger until one is installed.
 */
OVRA_API ovralib_logger_t ovralib_get_logger(void);
/**
 * The saved logger locale.
 *
 * @return The locale name saved by ovralib_set_logger; before any, the process's locale name at the first read
 *         (saved then). Never NULL; the library's copy, valid until the next ovralib_set_logger.
 */
OVRA_API const char* ovralib_get_logger_locale(void);

/**
 * Hands the caller's ORB to the library, or answers the ORB in use.
 *
 * orb is the caller's ORB wrapper (Orb*); it stays the caller's. NULL answers
 * the ORB in use, creating the private one when there is none. The library
 * never deletes an ORB it was handed, nor its private one. An ORB handed over
 * after a connection was made serves from the next locate on; the cached
 * reference stays in use until then.
 *
 * @param orb The caller's Orb* (<rvorb.h>), already started with Orb::init, to use from now on; or NULL.
 * @return The Orb* in use, or NULL when none could be made (the private ORB failed to start: logged, and the
 *         next need tries again).
 */
OVRA_API void* ovralib_set_orb(void* orb);
/**
 * Sets the narrowing function that the next locates use.
 *
 * NULL keeps the current function (or installs the default).
 *
 * @param narrow The caller's narrowing function, or NULL.
 */
OVRA_API void ovralib_set_OVRA_context(ovralib_context_fn_t narrow);
/**
 * Names the TQR server, or reloads the names from the product configuration.
 *
 * Stores at most 255 characters; NULL reloads the product configuration:
 * the TQR server and master server names of jx.conf (the line
 * "TQR_SERVER = host[:port]" and the first "SERVER = name"), replacing the
 * names stored before. The next disk service call connects to the server
 * named when it is another than the one connected.
 *
 * @param tqrserver The host of the TQR server's naming service, "host[:port]" (port 2809 when omitted),
 *                  copied; or NULL.
 * @return The library's name buffer, or NULL without a usable configuration: it cannot be read or names no TQR
 *         server (logged at #OVRA_LOG_EXCEPTION; nothing stored changes).
 */
OVRA_API char* ovralib_set_tqrserver(const char* tqrserver);
/**
 * The TQR server name in force.
 *
 * While no name is stored, each call loads the product configuration as
 * ovralib_set_tqrserver(NULL) does.
 *
 * @return The library's name buffer, or NULL when no name was set and the configuration names none.
 */
OVRA_API char* ovralib_get_tqrserver(void);
/**
 * The master server name: the first "SERVER = name" line of the product
 * configuration.
 *
 * While no master server name is stored, each call loads the configuration
 * (which also stores its TQR server name, unless the caller set one).
 *
 * @return The library's name buffer. Never NULL; may be empty: the configuration cannot be read, or names no
 *         TQR server or no server.
 */
OVRA_API char* ovralib_get_masterserver(void);
/**
 * Switches off the registration of value factories.
 *
 * The host must then register every value factory itself. Returns false.
 * The connection registers the Framework and DiskService value factories
 * with the ORB on its first successful locate; after this call it never does, and the
 * host registers them (FrameworkRegistrar().init(orb) and
 * DiskServiceRegistrar().init(orb) of the C++ interface). The ORB is
 * obtained at once, so a host that brings its own ORB hands it over with
 * ovralib_set_orb first; otherwise the private ORB is created now.
 *
 * @return false, always.
 */
OVRA_API OVRA_BOOL ovralib_set_noOBVregistration(void);

/** @} */

/* ------------------------------------------------------------------------ */
/**
 * @defgroup ovra_removeref Reference release
 * @brief Giving back the objects that records hold.
 *
 * Drop the reference that object_ref holds and set it to NULL; the record
 * memory stays the caller's. A NULL object_ref is left alone, so releasing
 * twice is harmless. The _list forms walk count records; they refuse a NULL
 * array and a negative count with OVRA_E_INVALID_ARGUMENT.
 *
 * They never call the server and read or change no other member. A NULL
 * array is refused also with a count of 0; a count of 0 answers 0 at once.
 * The object itself goes when its last holder lets it go.
 * @{
 */

/**
 * Releases the DiskGroupInfo that a disk group record holds.
 *
 * @param[in,out] diskgroupinfo The record; its object_ref is released and set to NULL.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL record.
 */
OVRA_API int ovra_removeref_diskgroupinfo(ovra_diskgroupinfo_t* diskgroupinfo);
/**
 * Releases the DiskGroupInfo of each record of an array.
 *
 * @param[in,out] diskgroups     The array, never NULL.
 * @param[in]     num_diskgroups Number of records, not negative.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL array or a negative count.
 */
OVRA_API int ovra_removeref_diskgroupinfo_list(ovra_diskgroupinfo_t* diskgroups, int num_diskgroups);
/**
 * Releases the DiskVolumeInfo that a disk volume record holds.
 *
 * @param[in,out] diskvolumeinfo The record; its object_ref is released and set to NULL.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL record.
 */
OVRA_API int ovra_removeref_diskvolumeinfo(ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Releases the DiskVolumeInfo of each record of an array.
 *
 * @param[in,out] diskvolumes     The array, never NULL.
 * @param[in]     num_diskvolumes Number of records, not negative.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL array or a negative count.
 */
OVRA_API int ovra_removeref_diskvolumeinfo_list(ovra_diskvolumeinfo_t* diskvolumes, int num_diskvolumes);
/**
 * Releases the StorageServerInfo that a storage server info record holds.
 *
 * @param[in,out] stserverinfo The record; its object_ref is released and set to NULL.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL record.
 */
OVRA_API int ovra_removeref_storageserver(ovra_storageserverinfo_t* stserverinfo);
/**
 * Releases the StorageServerInfo of each record of an array.
 *
 * @param[in,out] stserverinfo  The array, never NULL.
 * @param[in]     num_stservers Number of records, not negative.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL array or a negative count.
 */
OVRA_API int ovra_removeref_storageserver_list(ovra_storageserverinfo_t* stserverinfo, int num_stservers);
/**
 * Releases the EnclosureInfo that an enclosure info record holds.
 *
 * @param[in,out] enclosureinfo The record; its object_ref is released and set to NULL.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL record.
 */
OVRA_API int ovra_removeref_enclosureinfo(ovra_enclosureinfo_t* enclosureinfo);
/**
 * Releases the EnclosureInfo of each record of an array.
 *
 * @param[in,out] enclosures     The array, never NULL.
 * @param[in]     num_enclosures Number of records, not negative.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL array or a negative count.
 */
OVRA_API int ovra_removeref_enclosureinfo_list(ovra_enclosureinfo_t* enclosures, int num_enclosures);
/**
 * Releases the MountPoint that a mount point record holds.
 *
 * @param[in,out] mountpoint The record; its object_ref is released and set to NULL.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL record.
 */
OVRA_API int ovra_removeref_mountpoint(ovra_mountpoint_t* mountpoint);
/**
 * Releases the MountPoint of each record of an array.
 *
 * @param[in,out] mountpoints     The array, never NULL.
 * @param[in]     num_mountpoints Number of records, not negative.
 * @return 0, or #OVRA_E_INVALID_ARGUMENT for a NULL array or a negative count.
 */
OVRA_API int ovra_removeref_mountpoint_list(ovra_mountpoint_t* mountpoints, int num_mountpoints);

/** @} */

/* ------------------------------------------------------------------------
 * Disk groups
 *
 * Lists into caller arrays: *num_avail_* receives the server's full count,
 * at most num_alloc_* entries are written (a capacity of 0 asks for the
 * size). ovra_get_diskgroup_list clears each entry and holds nothing;
 * ovra_get_diskgroupinfo_list does not clear entries and overwrites their
 * object_ref with a new reference each.
 *
 * ovra_get_diskgroupinfo releases an older reference in the record and holds
 * the new DiskGroupInfo; the member readers and property readers read that
 * held object without calling the server. The single-attribute updates
 * refill a non-NULL diskgroupinfo the same way. Create, import, delete and
 * the two other updates fill the record from the result and leave its
 * object_ref alone; merge clears the whole record first, without releasing.
 *
 * The two lists by storage unit label return an array allocated by the
 * library: free it with free() (after ovra_removeref_diskgroupinfo_list
 * over the count for the disk group list). QPT LSU records hold nothing.
 *
 * reason is an optional audit reason (NULL sends none).
 * ------------------------------------------------------------------------ */

OVRA_API int ovra_get_diskgroup_list(const ovra_storageserver_t* stservers, int num_stservers, int flag1, int flag2,
                                     int dbmode, ovra_diskgroupinfo_t* diskgroups, int num_alloc_diskgroups,
                                     int* num_avail_diskgroups);
OVRA_API int ovra_get_diskgroupinfo_list(const ovra_storageserver_t* stservers, int num_stservers, int flag1, int flag2,
                                         int dbmode, ovra_diskgroupinfo_t* diskgroups, int num_alloc_diskgroups,
                                         int* num_avail_diskgroups);
OVRA_API int ovra_get_diskgroupinfo_list_by_storage_unit_label(const char* master_server,
                                                               const char* storage_unit_label, const char* server_type,
                                                               int option, ovra_diskgroupinfo_t** diskgroups,
                                                               int* num_diskgroups);
OVRA_API int ovra_get_QPT_LSU_list_by_storage_unit_label(const char* master_server, const char* storage_unit_label,
                                                         const char* server_type, int option, void* reserved,
                                                         ovra_QPT_lsu_t** lsus, int* num_lsus);
/* qsort comparator over ovra_QPT_lsu_t: storage server name, then server
 * type; returns -1, 0 or 1. */
OVRA_API int ovra_sort_QPT_lsu_list_by_ssname_sstype(const void* a, const void* b);

OVRA_API int ovra_get_diskgroupinfo(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo);
OVRA_API int ovra_get_diskgroup_volumes(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_diskvolumeinfo_t* diskvolumes,
                                        int num_alloc_diskvolumes, int* num_avail_diskvolumes);
OVRA_API int ovra_get_diskgroup_stservers(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_storageserver_t* stservers,
                                          int num_alloc_stservers, int* num_avail_stservers);
OVRA_API int ovra_get_diskgroup_datamovers(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_datamover_t* datamovers,
                                           int num_alloc_datamovers, int* num_avail_datamovers);
OVRA_API int ovra_get_diskgroup_disks(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_disk_t* disks,
                                      int num_alloc_disks, int* num_avail_disks);

/* disks and num_disks are checked but not sent. */
OVRA_API int ovra_create_diskgroup(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stservers,
                                   int num_stservers, const ovra_disk_t* disks, int num_disks, int dbmode,
                                   ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
OVRA_API int ovra_import_diskgroup(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stservers,
                                   int num_stservers, ovra_diskgroupinfo_t* diskgroupinfo);
/* ovra_delete_diskgroup in database mode 1 without a reason. */
OVRA_API int ovra_unimport_diskgroup(const ovra_diskgroup_t* diskgroup, ovra_diskgroupinfo_t* diskgroupinfo);
OVRA_API int ovra_merge_diskgroups(const ovra_diskgroup_t* primary_diskgroup,
                                   const ovra_diskgroup_t* secondary_diskgroup, ovra_diskgroupinfo_t* diskgroupinfo,
                                   const char* reason);
OVRA_API int ovra_delete_diskgroup(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo,
                                   const char* reason);

OVRA_API int ovra_add_diskgroup_stserver(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver,
                                         const char* reason);
OVRA_API int ovra_remove_diskgroup_stserver(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver,
                                            const char* reason);

/* update_mask: OVRA_DG_UPDATE_MASK_LEN bytes, indexed by OVRA_DG_UPDATE_*. */
OVRA_API int ovra_update_diskgroup(const ovra_diskgroupinfo_t* diskgroupinfo_in, const unsigned char* update_mask,
                                   int dbmode, ovra_diskgroupinfo_t* diskgroupinfo_out, const char* reason);
/* state: OVRA_STATE_UP or OVRA_STATE_DOWN. */
OVRA_API int ovra_update_diskgroup_state(const ovra_diskgroup_t* diskgroup, int state, int dbmode,
                                         ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
/* diskgroupinfo may be NULL: then the group is not read back. */
OVRA_API int ovra_update_diskgroup_flags(const ovra_diskgroup_t* diskgroup, int64_t flags, int dbmode,
                                         ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
OVRA_API int ovra_update_diskgroup_flagsext(const ovra_diskgroup_t* diskgroup, uint64_t flagsext, int dbmode,
                                            ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
OVRA_API int ovra_update_diskgroup_max_io_streams(const ovra_diskgroup_t* diskgroup, int max_io_streams, int dbmode,
                                                  ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
OVRA_API int ovra_refresh_diskgroup_replication_props(const ovra_diskgroup_t* diskgroup,
                                                      ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);

/* Readers of the held DiskGroupInfo; OVRA_E_INVALID_ARGUMENT when the
 * property is absent (the out value is then untouched). */
OVRA_API int ovra_diskgroup_flags(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* flags);
OVRA_API int ovra_diskgroup_flagsext(const ovra_diskgroupinfo_t* diskgroupinfo, uint64_t* flagsext);
OVRA_API int ovra_diskgroup_physcapacity(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* physcapacity);
OVRA_API int ovra_diskgroup_max_io_streams(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* max_io_streams);
OVRA_API int ovra_diskgroup_physused(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* physused);

/* ------------------------------------------------------------------------
 * Disk volumes, mount points, server types, global attributes
 *
 * A disk volume record names its volume (diskvolume) and its group
 * (diskgroup). Held DiskVolumeInfo: ovra_get_diskvolumeinfoEX,
 * ovra_get_diskvolumeinfo_list and ovra_set_diskvolume_flags store a new
 * reference without releasing the old one; ovra_diskvolume_load releases
 * the old one first. ovra_get_diskvolumeinfo, the lookups by media id, name
 * and volume id, the state changes, creations, deletion and update leave
 * object_ref NULL without releasing. Flags and replication specs set here
 * live on the held object and reach the server with a later call that
 * builds the volume from the record.
 *
 * ovra_get_diskgroup_mountpoints clears each entry and holds one MountPoint
 * reference per entry; release with ovra_removeref_mountpoint[_list].
 * ------------------------------------------------------------------------ */

OVRA_API int ovra_get_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                     ovra_diskvolumeinfo_t* diskvolumeinfo);
OVRA_API int ovra_get_diskvolumeinfoEX(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                       ovra_diskvolumeinfo_t* diskvolumeinfo);
OVRA_API int ovra_get_diskvolumeinfo_by_mediaid(const char* diskvolume_mediaid, ovra_diskvolumeinfo_t* diskvolumeinfo);
OVRA_API int ovra_get_diskvolumeinfo_and_flags_by_mediaid(const char* diskvolume_mediaid,
                                                          ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* flags);
OVRA_API int ovra_get_diskvolumeinfo_by_name(const char* master_server, const ovra_storageserver_t* stserver,
                                             const char* diskvolumeid, ovra_diskvolumeinfo_t* diskvolumeinfo);
OVRA_API int ovra_get_diskvolumeinfo_by_volumeid(const char* master_server, const ovra_storageserver_t* stserver,
                                                 const char* diskvolumeid, ovra_diskvolumeinfo_t* diskvolumeinfo);
OVRA_API int ovra_get_diskvolumeinfo_list(const ovra_storageserver_t* stservers, int num_stservers,
                                          const ovra_diskgroup_t* diskgroup, int dbmode,
                                          ovra_diskvolumeinfo_t* diskvolumes, int num_alloc_diskvolumes,
                                          int* num_avail_diskvolumes);
/* fill_record non-zero refills the record from the new object. */
OVRA_API int ovra_diskvolume_load(ovra_diskvolumeinfo_t* diskvolumeinfo, int fill_record);

/* The disk records are not sent; ovra_create_diskvolume sends
 * disks[0].volume_config when it is not empty. */
OVRA_API int ovra_create_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, const ovra_disk_t* disks, int num_disks,
                                    int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo);
OVRA_API int ovra_create_diskvolume_from_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolumeinfo_in,
                                                        const ovra_disk_t* disks, int num_disks, int dbmode,
                                                        ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason);
OVRA_API int ovra_add_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, const ovra_disk_t* disks, int num_disks,
                                 ovra_diskvolumeinfo_t* diskvolumeinfo_out);
OVRA_API int ovra_delete_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                    ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason);
/* update_mask: OVRA_DV_UPDATE_MASK_LEN bytes, indexed by OVRA_DV_UPDATE_*. */
OVRA_API int ovra_update_diskvolume(const ovra_diskvolumeinfo_t* diskvolumeinfo_in, const unsigned char* update_mask,
                                    int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo_out);
/* state / internal_state: OVRA_STATE_UP or OVRA_STATE_DOWN. */
OVRA_API int ovra_update_diskvolume_state(const ovra_diskvolumeinfo_t* diskvolume, int state, int dbmode,
                                          ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason);
OVRA_API int ovra_update_diskvolume_internal_state(const ovra_diskvolumeinfo_t* diskvolume, int internal_state,
                                                   int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo,
                                                   const char* reason);

/* Creates the held object from the record when it holds none. */
OVRA_API int ovra_set_diskvolume_flags(ovra_diskvolumeinfo_t* diskvolumeinfo, int64_t flags);
/* index counts specs of that kind from 0; length is the size of repname. */
OVRA_API int ovra_get_diskvolume_repsource(const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname,
                                           int length);
OVRA_API int ovra_get_diskvolume_reptarget(const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname,
                                           int length);
OVRA_API int ovra_set_diskvolume_repsource(ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname);
OVRA_API int ovra_set_diskvolume_reptarget(ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname);

/* Readers of the held DiskVolumeInfo (64 bits of the signed value). */
OVRA_API int ovra_diskvolume_flags(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
OVRA_API int ovra_diskvolume_physcapacity(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
OVRA_API int ovra_diskvolume_freephys(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
OVRA_API int ovra_diskvolume_num_active_read_streams(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
OVRA_API int ovra_diskvolume_num_active_write_streams(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);

OVRA_API int ovra_get_diskgroup_mountpoints(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_mountpoint_t* mountpoints,
                                            int num_alloc_mps, int* num_avail_mps);
/* length: at least OVRA_MOUNTPOINT_DVNAME_MIN_LEN. */
OVRA_API int ovra_mountpoint_dvname(const ovra_mountpoint_t* mountpoint, char* diskvolume_name, int length);
OVRA_API int ovra_mountpoint_flags(const ovra_mountpoint_t* mountpoint, uint64_t* rvu_flags);

OVRA_API int ovra_get_storageserver_type(int disk_subtype, char* storageserver_type, int sts_type_len);
OVRA_API int ovra_get_disk_subtype(const char* storageserver_type, int* disk_subtype);
/* An empty or NULL value only reads the attribute. */
OVRA_API int ovra_set_global_attribute(const char* name, const char* value, char* old_value, int old_value_len);

/* ------------------------------------------------------------------------
 * Enclosures and storage servers
 *
 * ovra_get_enclosureinfo_list and ovra_get_storageserverinfo_list clear
 * each entry and hold one reference per entry (an older one is not
 * released). ovra_get_storageserverinfo[_novalidate] and the three storage
 * server attribute updates (with a non-NULL stserverinfo) release an older
 * reference and hold the new StorageServerInfo. The enclosure member lists,
 * ovra_import_enclosure and the storage server readers work on the held
 * object. ovra_import_enclosure clears diskgroupinfo and holds nothing in it.
 * ------------------------------------------------------------------------ */

OVRA_API int ovra_get_enclosure_list(const ovra_storageserver_t* stservers, int num_stservers,
                                     ovra_enclosure_t* enclosures, int num_alloc_enclosures, int* num_avail_enclosures);
OVRA_API int ovra_get_enclosureinfo_list(const ovra_storageserver_t* stservers, int num_stservers,
                                         ovra_enclosureinfo_t* enclosures, int num_alloc_enclosures,
                                         int* num_avail_enclosures);
OVRA_API int ovra_get_enclosure_disks(const ovra_enclosureinfo_t* enclosureinfo, ovra_disk_t* disks,
                                      int num_alloc_disks, int* num_avail_disks);
OVRA_API int ovra_get_enclosure_stservers(const ovra_enclosureinfo_t* enclosureinfo, ovra_storageserver_t* stservers,
                                          int num_alloc_stservers, int* num_avail_stservers);
/* diskgroup_name NULL or empty: the group is named after the enclosure. */
OVRA_API int ovra_import_enclosure(ovra_enclosureinfo_t* enclosureinfo, const char* diskgroup_name,
                                   const char* master_server, const ovra_storageserver_t* stservers, int num_stservers,
                                   int num_share_stservers, ovra_diskgroupinfo_t* diskgroupinfo);

OVRA_API int ovra_get_storageserverinfo_list(const char* machine_name, int dbmode, ovra_storageserverinfo_t* stservers,
                                             int num_alloc_stservers, int* num_avail_stservers);
OVRA_API int ovra_get_storageserverinfo(const ovra_storageserver_t* stserver, int dbmode,
                                        ovra_storageserverinfo_t* stserverinfo);
OVRA_API int ovra_get_storageserverinfo_novalidate(const ovra_storageserver_t* stserver, int dbmode,
                                                   ovra_storageserverinfo_t* stserverinfo);

OVRA_API int ovra_create_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason);
OVRA_API int ovra_update_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason);
OVRA_API int ovra_delete_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason);

/* Readers of the held StorageServerInfo; an absent property reads as 0. */
OVRA_API int ovra_storageserver_state(const ovra_storageserverinfo_t* stserverinfo, int* rvu_state);
OVRA_API int ovra_storageserver_flags(const ovra_storageserverinfo_t* stserverinfo, uint64_t* rvu_flags);
OVRA_API int ovra_storageserver_flagsext(const ovra_storageserverinfo_t* stserverinfo, uint64_t* rvu_flagsext);

/* stserverinfo may be NULL: then the server is not read back. */
OVRA_API int ovra_update_storageserver_flags(const ovra_storageserver_t* stserver, uint64_t flags, int dbmode,
                                             ovra_storageserverinfo_t* stserverinfo, const char* reason);
OVRA_API int ovra_update_storageserver_flagsext(const ovra_storageserver_t* stserver, uint64_t flagsext, int dbmode,
                                                ovra_storageserverinfo_t* stserverinfo, const char* reason);
/* state: OVRA_STATE_UP sets the server up, any other value down. */
OVRA_API int ovra_update_storageserver_state(const ovra_storageserver_t* stserver, int state, int dbmode,
                                             ovra_storageserverinfo_t* stserverinfo, const char* reason);

OVRA_API int ovra_get_storageserver_configitems(const ovra_storageserver_t* stserver, int dbmode,
                                                ovra_configitem_t* configitems, int num_alloc_configitems,
                                                int* num_avail_configitems);
/* description and fixed are not sent. */
OVRA_API int ovra_update_storageserver_configitems(const ovra_storageserver_t* stserver, int dbmode,
                                                   const ovra_configitem_t* configitems, int num_configitems,
                                                   const char* reason);

/* Array types of a "Corravinth" storage server: parallel arrays of
 * num_alloc_names names each; at_names may be NULL. *num_avail_names counts
 * every entry, also past the capacity. */
OVRA_API int ovra_get_storageserver_arraytypes(const ovra_storageserverinfo_t* stserverinfo,
                                               char (*at_display_names)[OVRA_ARRAYTYPE_NAME_LEN],
                                               char (*at_names)[OVRA_ARRAYTYPE_NAME_LEN], int num_alloc_names,
                                               int* num_avail_names);
OVRA_API int ovra_get_datamover_arraytypes(const char* datamover, char (*at_display_names)[OVRA_ARRAYTYPE_NAME_LEN],
                                           char (*at_names)[OVRA_ARRAYTYPE_NAME_LEN], int num_alloc_names,
                                           int* num_avail_names);

/* ------------------------------------------------------------------------
 * Layout checks (64-bit builds; the sizes assume 8-byte pointers)
 * ------------------------------------------------------------------------ */

/** @cond */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define OVRA_LAYOUT_CHECK(tag, cond) static_assert(cond, "ovralib.h record layout: " #tag)
#else
#define OVRA_LAYOUT_CHECK(tag, cond) typedef char ovra_layout_check_##tag[(cond) ? 1 : -1]
#endif
#define OVRA_CHECK_SIZE(type, size) OVRA_LAYOUT_CHECK(type##_size, sizeof(type) == (size))
#define OVRA_CHECK_OFFSET(type, field, off) OVRA_LAYOUT_CHECK(type##_##field, offsetof(type, field) == (off))

#if UINTPTR_MAX == UINT64_MAX
OVRA_CHECK_SIZE(ovra_diskgroup_t, 2636);
OVRA_CHECK_OFFSET(ovra_diskgroup_t, id, 257);
OVRA_CHECK_OFFSET(ovra_diskgroup_t, server_type, 514);
OVRA_CHECK_OFFSET(ovra_diskgroup_t, master_server, 579);
OVRA_CHECK_OFFSET(ovra_diskgroup_t, access_media_server, 1604);
OVRA_CHECK_OFFSET(ovra_diskgroup_t, reserved, 2632);

OVRA_CHECK_SIZE(ovra_diskgroupinfo_t, 3216);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, type, 2636);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, total_capacity, 2640);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, used_space, 2648);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, rvu_state, 2656);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, reserved, 2660);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, availability, 2664);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, num_stservers, 2688);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, system_tag, 2692);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, user_tag, 2949);
OVRA_CHECK_OFFSET(ovra_diskgroupinfo_t, object_ref, 3208);

OVRA_CHECK_SIZE(ovra_diskvolume_t, 4354);
OVRA_CHECK_OFFSET(ovra_diskvolume_t, id, 257);

OVRA_CHECK_SIZE(ovra_diskvolumeinfo_t, 7368);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, diskgroup, 4356);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, disk_media_id, 6992);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, total_capacity, 7032);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, precommitted_space, 7064);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, rvu_state, 7072);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, reserved, 7076);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, max_write_mounts, 7092);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, system_tag, 7096);
OVRA_CHECK_OFFSET(ovra_diskvolumeinfo_t, object_ref, 7360);

OVRA_CHECK_SIZE(ovra_storageserver_t, 2380);
OVRA_CHECK_OFFSET(ovra_storageserver_t, id, 1025);
OVRA_CHECK_OFFSET(ovra_storageserver_t, server_type, 1282);
OVRA_CHECK_OFFSET(ovra_storageserver_t, storage_type, 1348);
OVRA_CHECK_OFFSET(ovra_storageserver_t, access_media_server, 1352);

OVRA_CHECK_SIZE(ovra_storageserverinfo_t, 2392);
OVRA_CHECK_OFFSET(ovra_storageserverinfo_t, property_flags, 2380);
OVRA_CHECK_OFFSET(ovra_storageserverinfo_t, object_ref, 2384);

OVRA_CHECK_SIZE(ovra_configitem_t, 2128);
OVRA_CHECK_OFFSET(ovra_configitem_t, value, 65);
OVRA_CHECK_OFFSET(ovra_configitem_t, data_type, 1092);
OVRA_CHECK_OFFSET(ovra_configitem_t, description, 1096);
OVRA_CHECK_OFFSET(ovra_configitem_t, fixed, 2124);

OVRA_CHECK_SIZE(ovra_enclosure_t, 579);
OVRA_CHECK_OFFSET(ovra_enclosure_t, server_type, 514);

OVRA_CHECK_SIZE(ovra_enclosureinfo_t, 1384);
OVRA_CHECK_OFFSET(ovra_enclosureinfo_t, en_type, 579);
OVRA_CHECK_OFFSET(ovra_enclosureinfo_t, array_type, 1093);
OVRA_CHECK_OFFSET(ovra_enclosureinfo_t, storage_capacity, 1352);
OVRA_CHECK_OFFSET(ovra_enclosureinfo_t, num_stservers, 1372);
OVRA_CHECK_OFFSET(ovra_enclosureinfo_t, object_ref, 1376);

OVRA_CHECK_SIZE(ovra_disk_t, 1640);
OVRA_CHECK_OFFSET(ovra_disk_t, availability, 592);
OVRA_CHECK_OFFSET(ovra_disk_t, volume_config, 600);

OVRA_CHECK_SIZE(ovra_mountpoint_t, 5136);
OVRA_CHECK_OFFSET(ovra_mountpoint_t, machine_name, 4097);
OVRA_CHECK_OFFSET(ovra_mountpoint_t, state, 5124);
OVRA_CHECK_OFFSET(ovra_mountpoint_t, object_ref, 5128);

OVRA_CHECK_SIZE(ovra_QPT_lsu_t, 6469);
OVRA_CHECK_OFFSET(ovra_QPT_lsu_t, storage_server_name, 4097);
OVRA_CHECK_OFFSET(ovra_QPT_lsu_t, master_server, 5444);

OVRA_LAYOUT_CHECK(ovra_datamover_t_size, sizeof(ovra_datamover_t) == 1025);
#endif

#undef OVRA_CHECK_OFFSET
#undef OVRA_CHECK_SIZE
#undef OVRA_LAYOUT_CHECK
/** @endcond */

#ifdef __cplusplus
}
#endif

#endif /* OVRALIB_H */
