/**
 * @file ovralib.h
 * @brief C interface to the disk service manager of a TQR server.
 *
 * Every disk service function returns 0 or a status code (@ref ovra_status)
 * and writes its diagnostics through the logger installed with
 * ovralib_set_logger. Every function may be called from several threads at
 * once: the library's own state is made once under its lock, and the remote
 * operations run outside it.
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
 * process: read them, never write or free them. Setting a name rewrites its
 * buffer, which another thread may be reading: set the names before other
 * threads read them.
 * @{
 */

/**
 * The logger callback: receives every line the library's disk service and
 * control functions write (the fast-backup checks log through the base
 * library instead). It is called on the caller's thread, inside the library
 * call that logs, possibly on several threads at once. The lines of the ORB,
 * the names, the value factories and the connection come while the library
 * holds its lock: from these it may call the control functions, but it may
 * neither call a disk service function nor wait for another thread that
 * calls the library.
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
 * DiskServiceMgr::_narrow. It runs while the library holds its lock, under
 * the same limits as a logger line that comes then.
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
 *         (saved then). Never NULL; the library's copy, valid until the next ovralib_set_logger on any thread.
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

/**
 * @defgroup ovra_diskgroup Disk groups
 *
 * The disk group functions: lists, info and members, changes, and the
 * readers of a held DiskGroupInfo.
 *
 * Lists into caller arrays: \*num_avail_\* receives the server's full count,
 * at most num_alloc_\* entries are written (a capacity of 0 asks for the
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
 *
 * How the functions of this group, @ref ovra_diskvolume and @ref ovra_storage
 * take their arguments:
 * - Every pointer a function documents as not NULL is refused with
 *   OVRA_E_INVALID_ARGUMENT before connecting, and so is every negative count
 *   or capacity that it checks; the first refused argument is the one logged.
 *   A caller array is needed even with a count or capacity of 0.
 * - dbmode is a database mode, OVRA_DBMODE_MIN to OVRA_DBMODE_MAX, sent to the
 *   server unchanged as the operation's database mode. It is checked once
 *   connected: another value answers OVRA_E_INVALID_ARGUMENT, or
 *   OVRA_E_NOT_CONNECTED when there is no server.
 * - reason travels as the property "OVRA::AuditReason" of the value the
 *   function names; an empty string is sent as it is. When the answer's
 *   "OVRA::AuditSucess" is a number other than 0, a disk group or storage
 *   server change answers OVRA_AUDIT_STATUS: the change was made and
 *   recorded, and the record is filled as on 0 (disk volumes have a rule of
 *   their own, in @ref ovra_diskvolume).
 * - A key record (ovra_diskgroup_t) is sent as a DiskGroup: its name and id,
 *   master_server as "OVRA::master", server_type as "OVRA::servertype" and a
 *   non-empty access_media_server as "OVRA::mediaServer". A storage server
 *   record is sent as a StorageServer: name, id, server_type, storage_type and
 *   a non-empty access_media_server as "OVRA::mediaServer". A key record
 *   argument may be the diskgroup member of the record the function fills.
 * - A list writes the entries below both the server's count and the
 *   capacity, in the server's order, and leaves the others untouched. An
 *   entry that fails to convert, a nil element included, keeps what was
 *   written and is logged at level 8 (a nil data mover or mount point is not
 *   logged); the call still answers 0.
 * - A record's object_ref must be NULL or hold a reference the library put
 *   there: zero-fill a new record before its first use.
 * @{
 */

/**
 * Lists the disk groups of a set of storage servers as key data: calls
 * getDiskGroupList on the DiskServiceMgr.
 *
 * @param[in] stservers Storage servers whose disk groups are listed; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[in] flag1 Sent as the operation's first boolean (non-zero is true); not checked, its effect is the server's.
 * @param[in] flag2 Sent as the operation's second boolean, as flag1.
 * @param[in] dbmode Database mode.
 * @param[out] diskgroups Array of num_alloc_diskgroups records; not NULL. Each entry written is zero-filled first
 *     (an older object_ref is dropped without release), then receives what a DiskGroup carries: its member counts
 *     stay 0 and it holds nothing.
 * @param[in] num_alloc_diskgroups Capacity of diskgroups in records; 0 only counts.
 * @param[out] num_avail_diskgroups Receives the number of groups the server returned, also beyond the capacity; not
 *     NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stservers, diskgroups or num_avail_diskgroups NULL, num_stservers or
 *     num_alloc_diskgroups negative, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_diskgroup_list(const ovra_storageserver_t* stservers, int num_stservers, int flag1, int flag2,
                                     int dbmode, ovra_diskgroupinfo_t* diskgroups, int num_alloc_diskgroups,
                                     int* num_avail_diskgroups);
/**
 * Lists the disk groups of a set of storage servers with their info, each held
 * in its entry: calls getDiskGroupInfoList on the DiskServiceMgr.
 *
 * @param[in] stservers Storage servers whose disk groups are listed; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[in] flag1 Sent as the operation's first boolean (non-zero is true); not checked, its effect is the server's.
 * @param[in] flag2 Sent as the operation's second boolean, as flag1.
 * @param[in] dbmode Database mode.
 * @param[in,out] diskgroups Array of num_alloc_diskgroups records; not NULL. Entries are not cleared: each entry
 *     written gets the element's DiskGroupInfo in object_ref with one reference (an older one is overwritten, not
 *     released), then is filled as ovra_get_diskgroupinfo() fills its record, so a non-empty name, id, server_type
 *     or master_server already there is kept. Zero-fill the array before the first call; before reusing it, release
 *     it with ovra_removeref_diskgroupinfo_list() and clear it. A nil element leaves object_ref NULL.
 * @param[in] num_alloc_diskgroups Capacity of diskgroups in records; 0 only counts.
 * @param[out] num_avail_diskgroups Receives the number of groups the server returned, also beyond the capacity; not
 *     NULL. The entries that hold a reference are the first of it and num_alloc_diskgroups, whichever is smaller.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stservers, diskgroups or num_avail_diskgroups NULL, num_stservers or
 *     num_alloc_diskgroups negative, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_diskgroupinfo_list(const ovra_storageserver_t* stservers, int num_stservers, int flag1, int flag2,
                                         int dbmode, ovra_diskgroupinfo_t* diskgroups, int num_alloc_diskgroups,
                                         int* num_avail_diskgroups);
/**
 * Lists the disk groups behind a storage unit label into an array the library
 * allocates: calls getDiskGroupInfoListByStorageUnitLabel on the DiskServiceMgr.
 *
 * The operation receives master_server, storage_unit_label, the server type
 * filter, option and an empty string, in this order. There is no database mode.
 *
 * @param[in] master_server Master server name, sent unchanged; not NULL.
 * @param[in] storage_unit_label Storage unit label, sent unchanged; not NULL.
 * @param[in] server_type Server type filter; NULL or empty sends an empty string (no filter).
 * @param[in] option Sent unchanged as the operation's fourth argument; not checked, its effect is the server's.
 * @param[out] diskgroups Not NULL. Set to NULL once the arguments pass their checks; on success receives a
 *     malloc() block of \*num_diskgroups records (NULL when there are none), each zero-filled, holding its
 *     DiskGroupInfo with one reference and filled as ovra_get_diskgroupinfo() fills its record (a nil element holds
 *     nothing). Give it back with ovra_removeref_diskgroupinfo_list() over the count, then free().
 * @param[out] num_diskgroups Not NULL. Set to 0 once the arguments pass their checks; on success receives the number
 *     of records.
 * @return 0 or a status code (@ref ovra_status). Once the arguments passed their checks, a failure leaves
 *     \*diskgroups NULL and \*num_diskgroups 0: nothing is left to release.
 * @retval OVRA_E_INVALID_ARGUMENT master_server, storage_unit_label, diskgroups or num_diskgroups NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence.
 * @retval OVRA_E_OBJECT_NOT_CREATED The array could not be allocated.
 */
OVRA_API int ovra_get_diskgroupinfo_list_by_storage_unit_label(const char* master_server,
                                                               const char* storage_unit_label, const char* server_type,
                                                               int option, ovra_diskgroupinfo_t** diskgroups,
                                                               int* num_diskgroups);
/**
 * Lists the LSUs behind a storage unit label, one QPT LSU record per disk
 * volume, into an array the library allocates: calls
 * getDiskGroupInfoListByStorageUnitLabel on the DiskServiceMgr.
 *
 * The operation receives its arguments as for
 * ovra_get_diskgroupinfo_list_by_storage_unit_label(). Records follow the
 * server's order of groups and of their volumes: lsu_name is the volume's name,
 * storage_server_name the name of the group's first storage server (empty when
 * it has none), disk_group, server_type and master_server those of the group.
 * A nil group or volume adds no record and is logged at level 8.
 *
 * @param[in] master_server Master server name, sent unchanged; not NULL.
 * @param[in] storage_unit_label Storage unit label, sent unchanged; not NULL.
 * @param[in] server_type Server type filter; NULL or empty sends an empty string (no filter).
 * @param[in] option Sent unchanged as the operation's fourth argument; not checked, its effect is the server's.
 * @param[in] reserved Never read.
 * @param[out] lsus Not NULL. Written only on success: a malloc() block of \*num_lsus records, which hold nothing;
 *     give it back with free(). It is NULL when the server returned no group, and may be a block with no record
 *     when the groups have no volume. On failure it keeps what the caller put there and nothing is to be freed.
 * @param[out] num_lsus Not NULL. Set to 0 once the arguments pass their checks; on success receives the number of
 *     records.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT master_server, storage_unit_label, lsus or num_lsus NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence.
 * @retval OVRA_E_OBJECT_NOT_CREATED The array could not be allocated or grown.
 */
OVRA_API int ovra_get_QPT_LSU_list_by_storage_unit_label(const char* master_server, const char* storage_unit_label,
                                                         const char* server_type, int option, void* reserved,
                                                         ovra_QPT_lsu_t** lsus, int* num_lsus);
/**
 * qsort comparator over ovra_QPT_lsu_t: storage server name, then server
 * type; returns -1, 0 or 1.
 *
 * Both fields compare byte by byte as unsigned characters (the order of
 * strcmp), never past the field. The other fields take no part, so records
 * equal in both keep the order qsort leaves them in.
 *
 * @param[in] a The first record (const ovra_QPT_lsu_t*); NULL orders before any record.
 * @param[in] b The second record, as a.
 * @return -1 when a orders first, 1 when b does, 0 when both keys are equal.
 */
OVRA_API int ovra_sort_QPT_lsu_list_by_ssname_sstype(const void* a, const void* b);

/**
 * Reads one disk group and holds its info in the record: calls
 * getDiskGroupInfo on the DiskServiceMgr.
 *
 * @param[in] diskgroup Key record of the group; not NULL. It may be &diskgroupinfo->diskgroup.
 * @param[in] dbmode Database mode.
 * @param[in,out] diskgroupinfo Receives the group; not NULL. It is not cleared: a non-empty name, id, server_type
 *     or master_server stays, and fields the answer does not carry keep the caller's bytes. Once the answer has
 *     arrived, an older object_ref is released and the new DiskGroupInfo is held with one reference (also when the
 *     conversion fails); give it back with ovra_removeref_diskgroupinfo(). A failed call leaves the record and its
 *     held object as they were.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup or diskgroupinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroupInfo.
 */
OVRA_API int ovra_get_diskgroupinfo(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo);
/**
 * Lists the disk volumes of the held DiskGroupInfo; calls no remote operation.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo (from ovra_get_diskgroupinfo() or an info list); not
 *     NULL. Neither it nor its held object changes.
 * @param[out] diskvolumes Array of num_alloc_diskvolumes records; not NULL. Each entry written is zero-filled, then
 *     receives the volume's name, id, total_capacity (its size) and the fields its properties carry, and in its
 *     diskgroup member a copy of diskgroupinfo's key record; it holds nothing.
 * @param[in] num_alloc_diskvolumes Capacity of diskvolumes in records; 0 only counts.
 * @param[out] num_avail_diskvolumes Receives the number of volumes, also beyond the capacity; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer, num_alloc_diskvolumes negative, or diskgroupinfo holds no object.
 */
OVRA_API int ovra_get_diskgroup_volumes(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_diskvolumeinfo_t* diskvolumes,
                                        int num_alloc_diskvolumes, int* num_avail_diskvolumes);
/**
 * Lists the storage servers of the held DiskGroupInfo; calls no remote
 * operation.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL. Neither it nor its held object changes.
 * @param[out] stservers Array of num_alloc_stservers records; not NULL. Each entry written is zero-filled, then
 *     filled from the storage server.
 * @param[in] num_alloc_stservers Capacity of stservers in records; 0 only counts.
 * @param[out] num_avail_stservers Receives the number of storage servers, also beyond the capacity; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer, num_alloc_stservers negative, or diskgroupinfo holds no object.
 */
OVRA_API int ovra_get_diskgroup_stservers(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_storageserver_t* stservers,
                                          int num_alloc_stservers, int* num_avail_stservers);
/**
 * Lists the data mover names of the held DiskGroupInfo; calls no remote
 * operation.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL. Neither it nor its held object changes.
 * @param[out] datamovers Array of num_alloc_datamovers names; not NULL. Each entry written is zero-filled, then
 *     receives the name cut to 1024 characters (a nil data mover leaves it empty, without a log line).
 * @param[in] num_alloc_datamovers Capacity of datamovers in names; 0 only counts.
 * @param[out] num_avail_datamovers Receives the number of data movers, also beyond the capacity; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer, num_alloc_datamovers negative, or diskgroupinfo holds no object.
 */
OVRA_API int ovra_get_diskgroup_datamovers(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_datamover_t* datamovers,
                                           int num_alloc_datamovers, int* num_avail_datamovers);
/**
 * Lists the disks of the held DiskGroupInfo; calls no remote operation.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL. Neither it nor its held object changes.
 * @param[out] disks Array of num_alloc_disks records; not NULL. Each entry written is zero-filled, then receives the
 *     disk's name, id and availability (volume_config stays empty).
 * @param[in] num_alloc_disks Capacity of disks in records; 0 only counts.
 * @param[out] num_avail_disks Receives the number of disks, also beyond the capacity; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer, num_alloc_disks negative, or diskgroupinfo holds no object.
 */
OVRA_API int ovra_get_diskgroup_disks(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_disk_t* disks,
                                      int num_alloc_disks, int* num_avail_disks);

/**
 * Creates a disk group on a set of storage servers: calls createDiskGroup on
 * the DiskServiceMgr with the group, the storage servers, an empty disk
 * sequence (the server chooses the disks) and the database mode.
 *
 * @param[in] diskgroup Key record of the new group; not NULL.
 * @param[in] stservers Storage servers of the group; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[in] disks Checked but not sent: not NULL, never read.
 * @param[in] num_disks Checked but not used: not negative.
 * @param[in] dbmode Database mode.
 * @param[out] diskgroupinfo Filled from the DiskGroup the server answers; not NULL. It is not cleared (fields a
 *     DiskGroup does not carry keep the caller's bytes) and object_ref is left as it was.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The group was created and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup, stservers, disks or diskgroupinfo NULL, num_stservers or num_disks
 *     negative, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup; diskgroupinfo is untouched.
 */
OVRA_API int ovra_create_diskgroup(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stservers,
                                   int num_stservers, const ovra_disk_t* disks, int num_disks, int dbmode,
                                   ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
/**
 * Brings an existing disk group under management: calls importDiskGroup on
 * the DiskServiceMgr with the group and the storage servers.
 *
 * There is no database mode and no audit reason.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] stservers Storage servers of the group; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[out] diskgroupinfo Filled from the DiskGroup the server answers; not NULL. It is not cleared and object_ref
 *     is left as it was.
 * @return 0 or a status code (@ref ovra_status); never OVRA_AUDIT_STATUS, whatever the answer says.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup, stservers or diskgroupinfo NULL, or num_stservers negative.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup; diskgroupinfo is untouched.
 */
OVRA_API int ovra_import_diskgroup(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stservers,
                                   int num_stservers, ovra_diskgroupinfo_t* diskgroupinfo);
/**
 * ovra_delete_diskgroup in database mode 1 without a reason.
 *
 * It logs under the name "ovra_delete_diskgroup".
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[out] diskgroupinfo As for ovra_delete_diskgroup(); not NULL.
 * @return As ovra_delete_diskgroup().
 */
OVRA_API int ovra_unimport_diskgroup(const ovra_diskgroup_t* diskgroup, ovra_diskgroupinfo_t* diskgroupinfo);
/**
 * Joins a secondary disk group into a primary one: calls mergeDiskGroups on
 * the DiskServiceMgr with both groups and an empty property sequence.
 *
 * There is no database mode.
 *
 * @param[in] primary_diskgroup Key record of the group that remains; not NULL.
 * @param[in] secondary_diskgroup Key record of the group merged into it; not NULL.
 * @param[out] diskgroupinfo Not NULL. Once the answer has arrived the whole record is zero-filled, object_ref
 *     included (what it held is dropped without release: pass a record that holds nothing), then filled from the
 *     merged DiskGroup; it holds nothing.
 * @param[in] reason Audit reason, sent with the primary group (the property sequence stays empty); NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The groups were merged and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT primary_diskgroup, secondary_diskgroup or diskgroupinfo NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup; diskgroupinfo is untouched.
 */
OVRA_API int ovra_merge_diskgroups(const ovra_diskgroup_t* primary_diskgroup,
                                   const ovra_diskgroup_t* secondary_diskgroup, ovra_diskgroupinfo_t* diskgroupinfo,
                                   const char* reason);
/**
 * Deletes a disk group: calls deleteDiskGroup on the DiskServiceMgr with the
 * group and the database mode.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] dbmode Database mode.
 * @param[out] diskgroupinfo Filled from the DiskGroup the server answers; not NULL. It is not cleared and object_ref
 *     is left as it was.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The group was deleted and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup or diskgroupinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup; diskgroupinfo is untouched.
 */
OVRA_API int ovra_delete_diskgroup(const ovra_diskgroup_t* diskgroup, int dbmode, ovra_diskgroupinfo_t* diskgroupinfo,
                                   const char* reason);

/**
 * Adds a storage server to a disk group: calls addStorageServer on the
 * DiskServiceMgr with the group and the storage server.
 *
 * There is no database mode and no record to fill.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] stserver The storage server to add; not NULL.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 when the server answers 0 or OVRA_AUDIT_STATUS (this function never answers OVRA_AUDIT_STATUS), or a
 *     status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup or stserver NULL.
 * @retval OVRA_E_NULL_RESULT The server answered another number (the number itself is not passed on).
 */
OVRA_API int ovra_add_diskgroup_stserver(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver,
                                         const char* reason);
/**
 * Removes a storage server from a disk group: calls deleteStorageServer on the
 * DiskServiceMgr with the group and the storage server.
 *
 * There is no database mode and no record to fill.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] stserver The storage server to remove; not NULL.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 when the server answers 0 or OVRA_AUDIT_STATUS (this function never answers OVRA_AUDIT_STATUS), or a
 *     status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup or stserver NULL.
 * @retval OVRA_E_NULL_RESULT The server answered another number (the number itself is not passed on).
 */
OVRA_API int ovra_remove_diskgroup_stserver(const ovra_diskgroup_t* diskgroup, const ovra_storageserver_t* stserver,
                                            const char* reason);

/**
 * Changes a disk group's water marks and user tag, as an update mask selects:
 * calls updateDiskGroup on the DiskServiceMgr.
 *
 * @param[in] diskgroupinfo_in The group: its key record is sent, and the fields the mask selects; not NULL.
 * @param[in] update_mask OVRA_DG_UPDATE_MASK_LEN bytes, indexed by OVRA_DG_UPDATE_*; not NULL. A byte that is not 0
 *     sends its field as a property: OVRA_DG_UPDATE_HIGH_WATERMARK high_watermark as "OVRA::highWaterMark",
 *     OVRA_DG_UPDATE_LOW_WATERMARK low_watermark as "OVRA::lowWaterMark" (both in decimal),
 *     OVRA_DG_UPDATE_USER_TAG user_tag as "OVRA::userTag". With every byte 0 the group is sent without a change.
 * @param[in] dbmode Database mode.
 * @param[out] diskgroupinfo_out Filled from the DiskGroup the server answers; not NULL, and may be diskgroupinfo_in.
 *     It is not cleared and object_ref is left as it was.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The group was changed and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo_in, update_mask or diskgroupinfo_out NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup; diskgroupinfo_out is untouched.
 */
OVRA_API int ovra_update_diskgroup(const ovra_diskgroupinfo_t* diskgroupinfo_in, const unsigned char* update_mask,
                                   int dbmode, ovra_diskgroupinfo_t* diskgroupinfo_out, const char* reason);
/**
 * Sets a disk group up or down: calls updateDiskGroupState on the
 * DiskServiceMgr with the group, the database mode and the state.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] state OVRA_STATE_UP or OVRA_STATE_DOWN, sent as the server's state 2 or 3; any other value is refused
 *     before connecting.
 * @param[in] dbmode Database mode.
 * @param[out] diskgroupinfo Filled from the DiskGroup the server answers; not NULL. It is not cleared and object_ref
 *     is left as it was.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The state was changed and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup or diskgroupinfo NULL, another state, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup; diskgroupinfo is untouched.
 */
OVRA_API int ovra_update_diskgroup_state(const ovra_diskgroup_t* diskgroup, int state, int dbmode,
                                         ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
/**
 * Sets a disk group's flags: calls updateDiskGroup on the DiskServiceMgr with
 * the flags as the property "OVRA::flags" (signed decimal), then reads the
 * group back into diskgroupinfo with ovra_get_diskgroupinfo().
 *
 * @param[in] diskgroup Key record of the group; not NULL. It may be &diskgroupinfo->diskgroup.
 * @param[in] flags The new flags, for example OVRA_DISKGROUP_FLAG_FAST_BACKUP.
 * @param[in] dbmode Database mode, also of the read-back; checked before the group is built.
 * @param[in,out] diskgroupinfo NULL, or the record read back after the change as ovra_get_diskgroupinfo() reads it
 *     (an older object_ref released, the new DiskGroupInfo held). It is untouched when the change fails.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status, although the change
 *     was made.
 * @retval OVRA_AUDIT_STATUS The flags were changed and the change recorded (and the read-back succeeded).
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup to the change, or to the read-back.
 */
OVRA_API int ovra_update_diskgroup_flags(const ovra_diskgroup_t* diskgroup, int64_t flags, int dbmode,
                                         ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
/**
 * Sets a disk group's extended flags: calls updateDiskGroup on the
 * DiskServiceMgr with them as the property "OVRA::flagsExt" (unsigned
 * decimal), then reads the group back as ovra_update_diskgroup_flags() does.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] flagsext The new extended flags, all 64 bits.
 * @param[in] dbmode Database mode, also of the read-back.
 * @param[in,out] diskgroupinfo NULL, or the record read back after the change, as for ovra_update_diskgroup_flags().
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status, although the change
 *     was made.
 * @retval OVRA_AUDIT_STATUS The extended flags were changed and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup to the change, or to the read-back.
 */
OVRA_API int ovra_update_diskgroup_flagsext(const ovra_diskgroup_t* diskgroup, uint64_t flagsext, int dbmode,
                                            ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
/**
 * Sets a disk group's limit of I/O streams: calls updateDiskGroup on the
 * DiskServiceMgr with it as the property "OVRA::maxIOStreams" (decimal), then
 * reads the group back as ovra_update_diskgroup_flags() does.
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] max_io_streams The new limit, sent as it is (not checked).
 * @param[in] dbmode Database mode, also of the read-back.
 * @param[in,out] diskgroupinfo NULL, or the record read back after the change, as for ovra_update_diskgroup_flags().
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status, although the change
 *     was made.
 * @retval OVRA_AUDIT_STATUS The limit was changed and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup to the change, or to the read-back.
 */
OVRA_API int ovra_update_diskgroup_max_io_streams(const ovra_diskgroup_t* diskgroup, int max_io_streams, int dbmode,
                                                  ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);
/**
 * Has the server refresh a disk group's replication properties: calls
 * updateDiskGroup on the DiskServiceMgr in database mode 2 with no changed
 * property, then reads the group back as ovra_update_diskgroup_flags() does
 * (also in mode 2).
 *
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in,out] diskgroupinfo NULL, or the record read back, as for ovra_update_diskgroup_flags().
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status.
 * @retval OVRA_AUDIT_STATUS The server recorded the refresh.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroup NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskGroup to the update, or to the read-back.
 */
OVRA_API int ovra_refresh_diskgroup_replication_props(const ovra_diskgroup_t* diskgroup,
                                                      ovra_diskgroupinfo_t* diskgroupinfo, const char* reason);

/**
 * Reads the flags ("OVRA::flags") of the held DiskGroupInfo's group; calls no
 * remote operation.
 *
 * The readers of the held DiskGroupInfo share these rules: the property's
 * decimal text is parsed (text that is no number, or out of range, reads as
 * 0); an absent property answers OVRA_E_INVALID_ARGUMENT without a log line
 * and leaves the out value untouched; a NULL out pointer answers 0 once the
 * record is found to hold an object, and nothing is read.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL.
 * @param[out] flags Receives the flags as a signed 64-bit number; may be NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo NULL, it holds no object, the object has no group, or the property
 *     is absent.
 */
OVRA_API int ovra_diskgroup_flags(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* flags);
/**
 * Reads the extended flags ("OVRA::flagsExt") of the held DiskGroupInfo's
 * group, as ovra_diskgroup_flags() reads.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL.
 * @param[out] flagsext Receives the extended flags as an unsigned 64-bit number; may be NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo NULL, it holds no object, the object has no group, or the property
 *     is absent.
 */
OVRA_API int ovra_diskgroup_flagsext(const ovra_diskgroupinfo_t* diskgroupinfo, uint64_t* flagsext);
/**
 * Reads the total physical capacity ("OVRA::totalPhysicalCapacity") of the
 * held DiskGroupInfo's group, as ovra_diskgroup_flags() reads.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL.
 * @param[out] physcapacity Receives the capacity as the server states it (signed 64-bit, not scaled); may be NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo NULL, it holds no object, the object has no group, or the property
 *     is absent.
 */
OVRA_API int ovra_diskgroup_physcapacity(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* physcapacity);
/**
 * Reads the limit of I/O streams ("OVRA::maxIOStreams") of the held
 * DiskGroupInfo's group, as ovra_diskgroup_flags() reads.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL.
 * @param[out] max_io_streams Receives the limit as a signed 64-bit number; may be NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo NULL, it holds no object, the object has no group, or the property
 *     is absent.
 */
OVRA_API int ovra_diskgroup_max_io_streams(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* max_io_streams);
/**
 * Reads the used physical space ("OVRA::usedPhysicalSpace") of the held
 * DiskGroupInfo's group, as ovra_diskgroup_flags() reads.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL.
 * @param[out] physused Receives the space as the server states it (signed 64-bit, not scaled); may be NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo NULL, it holds no object, the object has no group, or the property
 *     is absent.
 */
OVRA_API int ovra_diskgroup_physused(const ovra_diskgroupinfo_t* diskgroupinfo, int64_t* physused);

/** @} */

/**
 * @defgroup ovra_diskvolume Disk volumes, mount points, server types, global attributes
 *
 * The disk volume and mount point functions, the server type translations
 * and the global attributes.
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
 *
 * Arguments are taken as described in @ref ovra_diskgroup. A disk volume
 * record given as the volume to act on (diskvolume, diskvolumeinfo_in)
 * is sent as a DiskVolume (its diskvolume member's name and id) and a
 * DiskGroup (its diskgroup member, as a key record). The functions that fill
 * a second record from the server's answer copy the first record's diskgroup
 * member into it; both may be the same record. A disk volume deletion or
 * state change answers OVRA_AUDIT_STATUS when the answer's
 * "OVRA::AuditSucess" is 108, and any other number there as it stands (0 when
 * it is absent).
 * @{
 */

/**
 * Reads one disk volume into a record that holds nothing: calls
 * getDiskVolumeInfo on the DiskServiceMgr with the volume, its group and the
 * database mode.
 *
 * It logs under the name "_get_diskvolumeinfo".
 *
 * @param[in] diskvolume The volume and its group; not NULL. It may be diskvolumeinfo.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumeinfo Filled from the answer; not NULL. It is not cleared (a non-empty name or id stays),
 *     its diskgroup member becomes a copy of diskvolume's, and object_ref is set to NULL without a release.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume or diskvolumeinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_get_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                     ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Reads one disk volume and holds its info in the record: calls
 * getDiskVolumeInfo on the DiskServiceMgr, as ovra_get_diskvolumeinfo() does.
 *
 * It logs under the name "_get_diskvolumeinfo".
 *
 * @param[in] diskvolume The volume and its group; not NULL. It may be diskvolumeinfo.
 * @param[in] dbmode Database mode.
 * @param[in,out] diskvolumeinfo Filled as by ovra_get_diskvolumeinfo(); not NULL. object_ref receives the
 *     DiskVolumeInfo with one reference (an older one is overwritten, not released: release it first with
 *     ovra_removeref_diskvolumeinfo()); give it back with ovra_removeref_diskvolumeinfo().
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume or diskvolumeinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_get_diskvolumeinfoEX(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                       ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Looks a disk volume up by its disk media id: calls
 * getDiskVolumeInfoByMediaId on the DiskServiceMgr with the media id.
 *
 * There is no database mode. Once the answer has arrived the whole record is
 * zero-filled, object_ref included (what it held is dropped without release),
 * then filled from it; of its diskgroup member, name comes from the volume's
 * "OVRA::diskGroupName", master_server from "OVRA::master" and server_type
 * from the answer's server type (one that is missing is logged at level 16 and
 * left empty), while id and access_media_server stay empty. The record holds
 * nothing.
 *
 * @param[in] diskvolume_mediaid The disk media id, sent unchanged; not NULL.
 * @param[out] diskvolumeinfo Receives the volume; not NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume_mediaid or diskvolumeinfo NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_get_diskvolumeinfo_by_mediaid(const char* diskvolume_mediaid, ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Looks a disk volume up by its disk media id and also answers its flags:
 * calls getDiskVolumeInfoByMediaId on the DiskServiceMgr, as
 * ovra_get_diskvolumeinfo_by_mediaid() does.
 *
 * @param[in] diskvolume_mediaid The disk media id, sent unchanged; not NULL.
 * @param[out] diskvolumeinfo Receives the volume as ovra_get_diskvolumeinfo_by_mediaid() fills it; not NULL.
 * @param[out] flags Receives the volume's "OVRA::flags", parsed as a signed 64-bit number and stored with its bits
 *     unchanged; not NULL. Without the property it is untouched (logged at level 16, the call still answers 0).
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume_mediaid, diskvolumeinfo or flags NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; diskvolumeinfo and flags are untouched.
 */
OVRA_API int ovra_get_diskvolumeinfo_and_flags_by_mediaid(const char* diskvolume_mediaid,
                                                          ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* flags);
/**
 * Looks a disk volume up by master server, storage server and volume id:
 * calls getDiskVolumeInfoByName on the DiskServiceMgr with master_server,
 * stserver's server_type, diskvolumeid and stserver's name, in this order.
 *
 * There is no database mode. The record is cleared and filled as
 * ovra_get_diskvolumeinfo_by_mediaid() does it; it holds nothing.
 *
 * @param[in] master_server Master server name, sent unchanged; not NULL.
 * @param[in] stserver The storage server: only its name and server_type are read; not NULL.
 * @param[in] diskvolumeid The volume id, sent unchanged; not NULL.
 * @param[out] diskvolumeinfo Receives the volume; not NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT master_server, stserver, diskvolumeid or diskvolumeinfo NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_get_diskvolumeinfo_by_name(const char* master_server, const ovra_storageserver_t* stserver,
                                             const char* diskvolumeid, ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Looks a disk volume up by master server, storage server and legacy volume
 * id: calls getDiskVolumeInfoByLegacyInfo on the DiskServiceMgr with
 * master_server, stserver's name, stserver's server_type and diskvolumeid, in
 * this order.
 *
 * There is no database mode. The record is cleared and filled as
 * ovra_get_diskvolumeinfo_by_mediaid() does it; it holds nothing.
 *
 * @param[in] master_server Master server name, sent unchanged; not NULL.
 * @param[in] stserver The storage server: only its name and server_type are read; not NULL.
 * @param[in] diskvolumeid The volume id, sent unchanged; not NULL.
 * @param[out] diskvolumeinfo Receives the volume; not NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT master_server, stserver, diskvolumeid or diskvolumeinfo NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_get_diskvolumeinfo_by_volumeid(const char* master_server, const ovra_storageserver_t* stserver,
                                                 const char* diskvolumeid, ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Lists the disk volumes of a disk group on a set of storage servers, each
 * held in its entry: calls getDiskVolumeInfoList on the DiskServiceMgr with
 * the storage servers, the group and the database mode.
 *
 * @param[in] stservers Storage servers whose volumes are listed; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[in] diskgroup Key record of the group; not NULL.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumes Array of num_alloc_diskvolumes records; not NULL. Each entry written is zero-filled (an
 *     older object_ref is dropped without release: release a reused array first with
 *     ovra_removeref_diskvolumeinfo_list()), holds the element's DiskVolumeInfo with one reference, is filled from
 *     it and gets a copy of diskgroup in its diskgroup member. A nil element holds nothing.
 * @param[in] num_alloc_diskvolumes Capacity of diskvolumes in records; 0 only counts.
 * @param[out] num_avail_diskvolumes Receives the number of volumes the server returned, also beyond the capacity; not
 *     NULL. The entries that hold a reference are the first of it and num_alloc_diskvolumes, whichever is smaller.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stservers, diskgroup, diskvolumes or num_avail_diskvolumes NULL, num_stservers or
 *     num_alloc_diskvolumes negative, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_diskvolumeinfo_list(const ovra_storageserver_t* stservers, int num_stservers,
                                          const ovra_diskgroup_t* diskgroup, int dbmode,
                                          ovra_diskvolumeinfo_t* diskvolumes, int num_alloc_diskvolumes,
                                          int* num_avail_diskvolumes);
/**
 * Reads a disk volume afresh and holds it in its record: calls
 * getDiskVolumeInfo on the DiskServiceMgr in database mode 1.
 *
 * Only names are sent: a DiskVolume named by the record's diskvolume name and
 * a DiskGroup named by its diskgroup name, with exactly "OVRA::master" and
 * "OVRA::servertype" (also when empty).
 *
 * @param[in,out] diskvolumeinfo The volume; not NULL. Its held object is released before anything is sent, so a
 *     failed call leaves it holding nothing. On success object_ref holds the new DiskVolumeInfo with one reference;
 *     give it back with ovra_removeref_diskvolumeinfo().
 * @param[in] fill_record Non-zero refills the record from the new object (not cleared: a non-empty name or id
 *     stays); 0 changes only object_ref.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo NULL.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo; the record holds nothing.
 */
OVRA_API int ovra_diskvolume_load(ovra_diskvolumeinfo_t* diskvolumeinfo, int fill_record);

/**
 * Creates a disk volume in a disk group: calls createDiskVolume on the
 * DiskServiceMgr with the volume, its group, an empty disk sequence and the
 * database mode.
 *
 * No audit reason is sent and no audit result read.
 *
 * @param[in] diskvolume The volume and its group; not NULL.
 * @param[in] disks Disk records; not NULL. The disk records are not sent; when num_disks is above 0 and
 *     disks[0].volume_config is not empty, that text is sent as the volume's property "volume_config".
 * @param[in] num_disks Number of records in disks; not negative.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumeinfo Filled from the DiskVolume the server answers; not NULL, and may be diskvolume. It is
 *     not cleared, its diskgroup member becomes a copy of diskvolume's, and object_ref is set to NULL without a
 *     release.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume, disks or diskvolumeinfo NULL, num_disks negative, or dbmode out of
 *     range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolume; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_create_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, const ovra_disk_t* disks, int num_disks,
                                    int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo);
/**
 * Creates a disk volume from a filled disk volume record: calls
 * createDiskVolume on the DiskServiceMgr with the volume built from the record,
 * its group, an empty disk sequence and the database mode.
 *
 * The volume carries the record's name and id and, as properties, its
 * potential_free_space, committed_space, precommitted_space, a non-empty
 * disk_media_id, a non-empty system_tag (as "OVRA::systemTag" and "Volume
 * Layout String"), rvu_state (OVRA_STATE_UP or OVRA_STATE_DOWN, else 0) and
 * the four mount counts; with a held object, also its first "OVRA::flags"
 * (empty when it has none), its count of replication specs and, when that
 * count is above 0, the specs themselves. total_capacity and free_space are
 * not sent. No audit result is read.
 *
 * @param[in] diskvolumeinfo_in The volume and its group, and in object_ref an optional held object; not NULL.
 * @param[in] disks Checked but not sent: not NULL, never read.
 * @param[in] num_disks Checked but not used: not negative.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumeinfo Filled from the DiskVolume the server answers, as for ovra_create_diskvolume(); not
 *     NULL. When it is diskvolumeinfo_in, the held object is dropped without release: pass another record.
 * @param[in] reason Audit reason, sent with the group; NULL sends none.
 * @return 0 or a status code (@ref ovra_status); never OVRA_AUDIT_STATUS.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo_in, disks or diskvolumeinfo NULL, num_disks negative, or dbmode out
 *     of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolume; diskvolumeinfo is untouched.
 */
OVRA_API int ovra_create_diskvolume_from_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolumeinfo_in,
                                                        const ovra_disk_t* disks, int num_disks, int dbmode,
                                                        ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason);
/**
 * Looks a disk volume up and creates it from what came back: two remote
 * calls, getDiskVolumeInfo in database mode 0 (as ovra_get_diskvolumeinfoEX()
 * into a record of its own), then createDiskVolume in database mode 1 through
 * ovra_create_diskvolume_from_diskvolumeinfo() without a reason.
 *
 * The object looked up is released before the function returns.
 *
 * @param[in] diskvolume The volume and its group; not NULL.
 * @param[in] disks Checked but not sent: not NULL, never read.
 * @param[in] num_disks Checked but not used: not negative.
 * @param[out] diskvolumeinfo_out Filled from the DiskVolume the creation answers, as for ovra_create_diskvolume();
 *     not NULL. A failed call leaves it untouched.
 * @return 0 or a status code (@ref ovra_status): that of the first call that failed, which logs its own lines.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume, disks or diskvolumeinfo_out NULL, or num_disks negative.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolumeInfo to the lookup, or no DiskVolume to the creation.
 */
OVRA_API int ovra_add_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, const ovra_disk_t* disks, int num_disks,
                                 ovra_diskvolumeinfo_t* diskvolumeinfo_out);
/**
 * Deletes a disk volume: calls deleteDiskVolume on the DiskServiceMgr with
 * the volume, its group and the database mode.
 *
 * @param[in] diskvolume The volume and its group; not NULL.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumeinfo Filled from the DiskVolume the server answers, as for ovra_create_diskvolume(); not
 *     NULL, and may be diskvolume.
 * @param[in] reason Audit reason, sent with the volume; NULL sends none.
 * @return 0, OVRA_AUDIT_STATUS, the server's audit number, or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The volume was deleted and the server's "OVRA::AuditSucess" is 108.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolume or diskvolumeinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolume; diskvolumeinfo is untouched.
 * @retval other Any other non-zero "OVRA::AuditSucess" number, answered as it stands; diskvolumeinfo is filled.
 */
OVRA_API int ovra_delete_diskvolume(const ovra_diskvolumeinfo_t* diskvolume, int dbmode,
                                    ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason);
/**
 * Changes a disk volume's space figures and flags, as an update mask selects:
 * calls updateDiskVolume on the DiskServiceMgr with the volume, its group and
 * the database mode.
 *
 * No audit reason is sent and no audit result read.
 *
 * @param[in] diskvolumeinfo_in The volume, its group, the fields the mask selects and the held object the flags are
 *     read from; not NULL.
 * @param[in] update_mask OVRA_DV_UPDATE_MASK_LEN bytes, indexed by OVRA_DV_UPDATE_*; not NULL. A byte that is not
 *     0 sends its field as a property in signed decimal, in mask order: OVRA_DV_UPDATE_TOTAL_CAPACITY
 *     "OVRA::totalCapacity", OVRA_DV_UPDATE_FREE_SPACE "OVRA::freeSpace", OVRA_DV_UPDATE_POTENTIAL_FREE_SPACE
 *     "OVRA::potentialFreeSpace", OVRA_DV_UPDATE_COMMITTED_SPACE "OVRA::committedSpace",
 *     OVRA_DV_UPDATE_PRECOMMITTED_SPACE "OVRA::preCommittedSpace", and OVRA_DV_UPDATE_FLAGS "OVRA::flags" with the
 *     held object's flags (0 when it holds none or they are absent; a missing object is logged at level 16). With
 *     every byte 0 the volume is sent without a change.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumeinfo_out Filled from the DiskVolume the server answers, as for ovra_create_diskvolume(); not
 *     NULL. When it is diskvolumeinfo_in, the held object is dropped without release: pass another record.
 * @return 0 or a status code (@ref ovra_status); never OVRA_AUDIT_STATUS.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo_in, update_mask or diskvolumeinfo_out NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolume; diskvolumeinfo_out is untouched.
 */
OVRA_API int ovra_update_diskvolume(const ovra_diskvolumeinfo_t* diskvolumeinfo_in, const unsigned char* update_mask,
                                    int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo_out);
/**
 * Sets a disk volume up or down: calls updateDiskVolumeState on the
 * DiskServiceMgr with the volume, its group, the database mode and the state.
 *
 * The argument checks and the call log under the name
 * "_ovra_update_real_diskvolume_state".
 *
 * @param[in] diskvolume The volume and its group; not NULL.
 * @param[in] state OVRA_STATE_UP or OVRA_STATE_DOWN, sent as the server's state 2 or 3; any other value is refused
 *     first, before the pointers are checked.
 * @param[in] dbmode Database mode.
 * @param[out] diskvolumeinfo Filled from the DiskVolume the server answers, as for ovra_create_diskvolume(); not
 *     NULL, and may be diskvolume.
 * @param[in] reason Audit reason, sent with the volume; NULL sends none.
 * @return 0, OVRA_AUDIT_STATUS, the server's audit number, or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The state was changed and the server's "OVRA::AuditSucess" is 108.
 * @retval OVRA_E_INVALID_ARGUMENT Another state, diskvolume or diskvolumeinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolume; diskvolumeinfo is untouched.
 * @retval other Any other non-zero "OVRA::AuditSucess" number, answered as it stands; diskvolumeinfo is filled.
 */
OVRA_API int ovra_update_diskvolume_state(const ovra_diskvolumeinfo_t* diskvolume, int state, int dbmode,
                                          ovra_diskvolumeinfo_t* diskvolumeinfo, const char* reason);
/**
 * Sets a disk volume's internal state after zeroing its committed and
 * pre-committed space: two remote calls, updateDiskVolume with
 * "OVRA::committedSpace" and "OVRA::preCommittedSpace" both "0" (no reason),
 * then updateDiskVolumeState as ovra_update_diskvolume_state() calls it.
 *
 * The first call fills diskvolumeinfo from its answer (its diskgroup member is
 * left as it was) and logs under "_ovra_reset_committed_precommitted_space";
 * when it fails, the state is not changed. When the second fails, the space
 * stays zeroed on the server and the record as the first call filled it.
 *
 * @param[in] diskvolume The volume and its group; not NULL.
 * @param[in] internal_state OVRA_STATE_UP or OVRA_STATE_DOWN, sent as the server's state 4 or 5; any other value
 *     is refused first, before the pointers are checked.
 * @param[in] dbmode Database mode, of both calls.
 * @param[out] diskvolumeinfo Filled from each answer, as for ovra_create_diskvolume(); not NULL, and may be
 *     diskvolume.
 * @param[in] reason Audit reason, sent with the volume of the state change; NULL sends none.
 * @return As ovra_update_diskvolume_state(), or the status of the first call when it failed.
 * @retval OVRA_AUDIT_STATUS The state was changed and the server's "OVRA::AuditSucess" is 108.
 * @retval OVRA_E_INVALID_ARGUMENT Another state, diskvolume or diskvolumeinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no DiskVolume to either call.
 * @retval other Any other non-zero "OVRA::AuditSucess" number of the state change, answered as it stands.
 */
OVRA_API int ovra_update_diskvolume_internal_state(const ovra_diskvolumeinfo_t* diskvolume, int internal_state,
                                                   int dbmode, ovra_diskvolumeinfo_t* diskvolumeinfo,
                                                   const char* reason);

/**
 * Sets the flags of the held DiskVolumeInfo; calls no remote operation.
 *
 * Creates the held object from the record when it holds none (built as
 * ovra_create_diskvolume_from_diskvolumeinfo() builds its volume). The flags
 * replace the held volume's first "OVRA::flags" (added when absent). They
 * reach the server with ovra_update_diskvolume() (mask byte
 * OVRA_DV_UPDATE_FLAGS) or ovra_create_diskvolume_from_diskvolumeinfo().
 *
 * @param[in,out] diskvolumeinfo The record; not NULL. A created object is held with one reference; give it back
 *     with ovra_removeref_diskvolumeinfo(). An object already held keeps its one reference.
 * @param[in] flags The flags, stored as signed decimal text.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo NULL, or the held object has no volume.
 */
OVRA_API int ovra_set_diskvolume_flags(ovra_diskvolumeinfo_t* diskvolumeinfo, int64_t flags);
/**
 * Reads a replication source of the held DiskVolumeInfo; calls no remote
 * operation.
 *
 * The sources are the held volume's "OVRA::ReplicationSourceSpec" properties
 * in their order; index counts specs of that kind from 0; length is the size
 * of repname.
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[in] index Which source, from 0; a negative index finds none.
 * @param[out] repname Buffer of length bytes; not NULL. On success all length bytes are zero-filled and the
 *     source is copied, cut to length - 1 characters. Otherwise it is untouched.
 * @param[in] length Size of repname in bytes; 0 writes nothing (and answers 0 when the source exists); not
 *     negative.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or repname NULL, length negative, or no held object.
 * @retval OVRA_E_REPLICATION_SPEC_NOT_FOUND No source at index (no log line).
 */
OVRA_API int ovra_get_diskvolume_repsource(const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname,
                                           int length);
/**
 * Reads a replication target ("OVRA::ReplicationTargetSpec") of the held
 * DiskVolumeInfo, as ovra_get_diskvolume_repsource() reads a source.
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[in] index Which target, from 0; a negative index finds none.
 * @param[out] repname Buffer of length bytes, as for ovra_get_diskvolume_repsource(); not NULL.
 * @param[in] length Size of repname in bytes; not negative.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or repname NULL, length negative, or no held object.
 * @retval OVRA_E_REPLICATION_SPEC_NOT_FOUND No target at index (no log line).
 */
OVRA_API int ovra_get_diskvolume_reptarget(const ovra_diskvolumeinfo_t* diskvolumeinfo, int index, char* repname,
                                           int length);
/**
 * Adds a replication source to the held DiskVolumeInfo; calls no remote
 * operation.
 *
 * The source is appended as "OVRA::ReplicationSourceSpec" (the same text may
 * be added twice) and the count of sources and targets,
 * "OVRAi::ReplicationSourceAndTargetSpecCount", goes up by one. Sources and
 * targets reach the server with ovra_create_diskvolume_from_diskvolumeinfo().
 *
 * @param[in,out] diskvolumeinfo Record that holds a DiskVolumeInfo (none is created); not NULL.
 * @param[in] repname The source; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or repname NULL, no held object, or the held object has no volume.
 */
OVRA_API int ovra_set_diskvolume_repsource(ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname);
/**
 * Adds a replication target ("OVRA::ReplicationTargetSpec") to the held
 * DiskVolumeInfo, as ovra_set_diskvolume_repsource() adds a source.
 *
 * @param[in,out] diskvolumeinfo Record that holds a DiskVolumeInfo (none is created); not NULL.
 * @param[in] repname The target; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or repname NULL, no held object, or the held object has no volume.
 */
OVRA_API int ovra_set_diskvolume_reptarget(ovra_diskvolumeinfo_t* diskvolumeinfo, const char* repname);

/**
 * Reads the flags ("OVRA::flags") of the held DiskVolumeInfo's volume; calls
 * no remote operation.
 *
 * The readers of the held DiskVolumeInfo share these rules: the property's
 * decimal text is parsed as a signed 64-bit number (text that is no number,
 * or out of range, reads as 0) and its 64 bits are stored unchanged, so -1
 * reads as all bits set; an absent property answers OVRA_E_INVALID_ARGUMENT
 * without a log line and leaves the out value untouched. They log under the
 * name "_ovra_diskvolume_payload".
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[out] payload Receives the flags; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or payload NULL, no held object, or the property is absent.
 */
OVRA_API int ovra_diskvolume_flags(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
/**
 * Reads the total physical capacity ("OVRA::totalPhysicalCapacity") of the
 * held DiskVolumeInfo's volume, as ovra_diskvolume_flags() reads.
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[out] payload Receives the capacity as the server states it (not scaled); not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or payload NULL, no held object, or the property is absent.
 */
OVRA_API int ovra_diskvolume_physcapacity(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
/**
 * Reads the free physical space ("OVRA::freePhysicalSpace") of the held
 * DiskVolumeInfo's volume, as ovra_diskvolume_flags() reads.
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[out] payload Receives the space as the server states it (not scaled); not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or payload NULL, no held object, or the property is absent.
 */
OVRA_API int ovra_diskvolume_freephys(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
/**
 * Reads the number of active read streams ("OVRA::activeReadStreams") of the
 * held DiskVolumeInfo's volume, as ovra_diskvolume_flags() reads.
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[out] payload Receives the number; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or payload NULL, no held object, or the property is absent.
 */
OVRA_API int ovra_diskvolume_num_active_read_streams(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);
/**
 * Reads the number of active write streams ("OVRA::activeWriteStreams") of
 * the held DiskVolumeInfo's volume, as ovra_diskvolume_flags() reads.
 *
 * @param[in] diskvolumeinfo Record that holds a DiskVolumeInfo; not NULL.
 * @param[out] payload Receives the number; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT diskvolumeinfo or payload NULL, no held object, or the property is absent.
 */
OVRA_API int ovra_diskvolume_num_active_write_streams(const ovra_diskvolumeinfo_t* diskvolumeinfo, uint64_t* payload);

/**
 * Lists the mount points of the disk group whose DiskGroupInfo a record holds,
 * each held in its entry: calls getMountPointList on the DiskServiceMgr with
 * the held object's group.
 *
 * It connects before it looks at the held object.
 *
 * @param[in] diskgroupinfo Record that holds a DiskGroupInfo; not NULL.
 * @param[out] mountpoints Array of num_alloc_mps records; not NULL. Each entry written is zero-filled (an older
 *     object_ref is dropped without release: release a reused array first with ovra_removeref_mountpoint_list()),
 *     receives the path, machine_name from "OVRA::storageServer" (the storage server that mounts it; empty without
 *     it) and state from "OVRA::state" (the server's number, 0 when it is no number), the later of two equal
 *     properties winning, and holds the MountPoint with one reference. A nil element holds nothing, without a
 *     log line.
 * @param[in] num_alloc_mps Capacity of mountpoints in records; 0 only counts.
 * @param[out] num_avail_mps Receives the number of mount points, also beyond the capacity; not NULL. The entries
 *     that hold a reference are the first of it and num_alloc_mps, whichever is smaller.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT diskgroupinfo, mountpoints or num_avail_mps NULL, num_alloc_mps negative, or
 *     diskgroupinfo holds no object (checked once connected).
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_diskgroup_mountpoints(const ovra_diskgroupinfo_t* diskgroupinfo, ovra_mountpoint_t* mountpoints,
                                            int num_alloc_mps, int* num_avail_mps);
/**
 * Reads the name of the disk volume mounted at a mount point
 * ("OVRA::diskVolumeName" of the held MountPoint); calls no remote operation.
 *
 * @param[in] mountpoint Record that holds a MountPoint; not NULL.
 * @param[out] diskvolume_name Buffer of length bytes; not NULL. Once the held object is found, all length bytes are
 *     zero-filled, then the name is copied, cut to 255 characters.
 * @param[in] length Size of diskvolume_name in bytes: at least OVRA_MOUNTPOINT_DVNAME_MIN_LEN.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT mountpoint or diskvolume_name NULL; length below OVRA_MOUNTPOINT_DVNAME_MIN_LEN
 *     (no log line, buffer untouched); no held object; or no such property (no log line, buffer left zero-filled).
 */
OVRA_API int ovra_mountpoint_dvname(const ovra_mountpoint_t* mountpoint, char* diskvolume_name, int length);
/**
 * Reads the flags ("OVRA::flags") of the held MountPoint; calls no remote
 * operation.
 *
 * @param[in] mountpoint Record that holds a MountPoint; not NULL.
 * @param[out] rvu_flags Receives the flags parsed as an unsigned 64-bit number (0 when no number); not NULL.
 *     Untouched when the property is absent.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT mountpoint or rvu_flags NULL, no held object, or the property is absent (no log
 *     line).
 */
OVRA_API int ovra_mountpoint_flags(const ovra_mountpoint_t* mountpoint, uint64_t* rvu_flags);

/**
 * Names the storage server type of a disk subtype; calls no remote operation.
 *
 * OVRA_DISK_SUBTYPE_VESTRUDANE, OVRA_DISK_SUBTYPE_PELLUMONT,
 * OVRA_DISK_SUBTYPE_STRANDMERE and OVRA_DISK_SUBTYPE_OSTRAQUIN (0 to 3) give
 * "Vestrudane", "Pellumont", "Strandmere" and "Ostraquin"; any other subtype,
 * OVRA_DISK_SUBTYPE_FIBROLA included, gives "DiskPool". This is the inverse
 * of ovra_get_disk_subtype() only for 0 to 3.
 *
 * @param[in] disk_subtype The disk subtype; not negative.
 * @param[out] storageserver_type Buffer of sts_type_len bytes; not NULL. Receives the name, cut to sts_type_len - 1
 *     characters without an error; 0 writes nothing.
 * @param[in] sts_type_len Size of storageserver_type in bytes; not negative.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT disk_subtype or sts_type_len negative, or storageserver_type NULL.
 */
OVRA_API int ovra_get_storageserver_type(int disk_subtype, char* storageserver_type, int sts_type_len);
/**
 * Gives the disk subtype of a storage server type; calls no remote operation.
 *
 * "Vestrudane", "Pellumont", "Strandmere", "Ostraquin" and "Fibrola" (exactly,
 * case-sensitive) give OVRA_DISK_SUBTYPE_VESTRUDANE,
 * OVRA_DISK_SUBTYPE_PELLUMONT, OVRA_DISK_SUBTYPE_STRANDMERE,
 * OVRA_DISK_SUBTYPE_OSTRAQUIN and OVRA_DISK_SUBTYPE_FIBROLA; every other name,
 * "DiskPool" included, is refused.
 *
 * @param[in] storageserver_type The server type name; not NULL.
 * @param[out] disk_subtype Receives the subtype; not NULL. Untouched when the name is refused.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer or an unknown name ("Unknown storager server type: " and the name,
 *     level 16).
 */
OVRA_API int ovra_get_disk_subtype(const char* storageserver_type, int* disk_subtype);
/**
 * Sets a global attribute of the disk service manager and answers its
 * previous value: calls setGlobalAttribute on the DiskServiceMgr with name and
 * value.
 *
 * An empty or NULL value only reads the attribute. There is no database mode
 * and no audit reason.
 *
 * @param[in] name The attribute's name, sent unchanged; not NULL.
 * @param[in] value The new value, sent unchanged; NULL or empty sends an empty string, which only reads.
 * @param[out] old_value Buffer of old_value_len bytes; not NULL. Receives the value the server answers, cut to
 *     old_value_len - 1 characters; 0 writes nothing. A failed call leaves it untouched.
 * @param[in] old_value_len Size of old_value in bytes; not negative.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT name or old_value NULL, or old_value_len negative.
 */
OVRA_API int ovra_set_global_attribute(const char* name, const char* value, char* old_value, int old_value_len);

/** @} */

/**
 * @defgroup ovra_storage Enclosures and storage servers
 *
 * The enclosure and storage server functions.
 *
 * ovra_get_enclosureinfo_list and ovra_get_storageserverinfo_list clear
 * each entry and hold one reference per entry (an older one is not
 * released). ovra_get_storageserverinfo[_novalidate] and the three storage
 * server attribute updates (with a non-NULL stserverinfo) release an older
 * reference and hold the new StorageServerInfo. The enclosure member lists,
 * ovra_import_enclosure and the storage server readers work on the held
 * object. ovra_import_enclosure clears diskgroupinfo and holds nothing in it.
 *
 * Arguments are taken as described in @ref ovra_diskgroup; a single storage
 * server record is sent as one StorageServer.
 * @{
 */

/**
 * Lists the enclosures behind a set of storage servers: calls
 * getEnclosureList on the DiskServiceMgr with the storage servers and
 * provide_union true.
 *
 * There is no database mode.
 *
 * @param[in] stservers Storage servers whose enclosures are listed; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[out] enclosures Array of num_alloc_enclosures records; not NULL. Each entry written is zero-filled, then
 *     filled from the Enclosure (name, id, server_type).
 * @param[in] num_alloc_enclosures Capacity of enclosures in records; 0 only counts.
 * @param[out] num_avail_enclosures Receives the number of enclosures the server returned, also beyond the capacity;
 *     not NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stservers, enclosures or num_avail_enclosures NULL, or num_stservers or
 *     num_alloc_enclosures negative.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_enclosure_list(const ovra_storageserver_t* stservers, int num_stservers,
                                     ovra_enclosure_t* enclosures, int num_alloc_enclosures, int* num_avail_enclosures);
/**
 * Lists the enclosures behind a set of storage servers with their info, each
 * held in its entry: calls getEnclosureInfoList on the DiskServiceMgr with the
 * storage servers and provide_union true.
 *
 * There is no database mode.
 *
 * @param[in] stservers Storage servers whose enclosures are listed; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[out] enclosures Array of num_alloc_enclosures records; not NULL. Each entry written is zero-filled (an
 *     older object_ref is dropped without release: release a reused array first with
 *     ovra_removeref_enclosureinfo_list()), holds the element's EnclosureInfo with one reference and is filled
 *     from it. A nil element holds nothing.
 * @param[in] num_alloc_enclosures Capacity of enclosures in records; 0 only counts.
 * @param[out] num_avail_enclosures Receives the number of enclosures the server returned, also beyond the capacity;
 *     not NULL. The entries that hold a reference are the first of it and num_alloc_enclosures, whichever is smaller.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stservers, enclosures or num_avail_enclosures NULL, or num_stservers or
 *     num_alloc_enclosures negative.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_enclosureinfo_list(const ovra_storageserver_t* stservers, int num_stservers,
                                         ovra_enclosureinfo_t* enclosures, int num_alloc_enclosures,
                                         int* num_avail_enclosures);
/**
 * Lists the disks of the held EnclosureInfo; calls no remote operation.
 *
 * @param[in] enclosureinfo Record that holds an EnclosureInfo (from ovra_get_enclosureinfo_list()); not NULL. Neither
 *     it nor its held object changes.
 * @param[out] disks Array of num_alloc_disks records; not NULL. Each entry written is zero-filled, then receives
 *     the disk's name, id and availability.
 * @param[in] num_alloc_disks Capacity of disks in records; 0 only counts.
 * @param[out] num_avail_disks Receives the number of disks, also beyond the capacity; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer, num_alloc_disks negative, or enclosureinfo holds no object.
 */
OVRA_API int ovra_get_enclosure_disks(const ovra_enclosureinfo_t* enclosureinfo, ovra_disk_t* disks,
                                      int num_alloc_disks, int* num_avail_disks);
/**
 * Lists the storage servers of the held EnclosureInfo; calls no remote
 * operation.
 *
 * @param[in] enclosureinfo Record that holds an EnclosureInfo; not NULL. Neither it nor its held object changes.
 * @param[out] stservers Array of num_alloc_stservers records; not NULL. Each entry written is zero-filled, then
 *     filled from the storage server.
 * @param[in] num_alloc_stservers Capacity of stservers in records; 0 only counts.
 * @param[out] num_avail_stservers Receives the number of storage servers, also beyond the capacity; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT A NULL pointer, num_alloc_stservers negative, or enclosureinfo holds no object.
 */
OVRA_API int ovra_get_enclosure_stservers(const ovra_enclosureinfo_t* enclosureinfo, ovra_storageserver_t* stservers,
                                          int num_alloc_stservers, int* num_avail_stservers);
/**
 * Turns an enclosure into a disk group: calls importEnclosure on the
 * DiskServiceMgr with a copy of the held enclosure, the held disks, the
 * storage servers, num_share_stservers and an empty property sequence.
 *
 * The copy carries the enclosure's own properties, then "OVRA::diskGroupName"
 * (when diskgroup_name is not empty) and "OVRA::master"; the held object
 * itself is not changed, so a later import sends none of them again. There
 * is no database mode and no audit reason.
 *
 * @param[in] enclosureinfo Record that holds an EnclosureInfo (from ovra_get_enclosureinfo_list()); not NULL, and not
 *     changed. Checked before connecting.
 * @param[in] diskgroup_name Name of the new disk group; NULL or empty: the group is named after the enclosure.
 * @param[in] master_server Master server name, sent as "OVRA::master"; not NULL.
 * @param[in] stservers Storage servers that serve the group; not NULL.
 * @param[in] num_stservers Number of records in stservers; 0 sends an empty sequence.
 * @param[in] num_share_stservers Sent unchanged as the operation's long argument; not negative, its effect is the
 *     server's.
 * @param[out] diskgroupinfo Not NULL. Once the answer has arrived the whole record is zero-filled, object_ref
 *     included (what it held is dropped without release), then filled from the new DiskGroup; it holds nothing.
 * @return 0 or a status code (@ref ovra_status); never OVRA_AUDIT_STATUS.
 * @retval OVRA_E_INVALID_ARGUMENT enclosureinfo, master_server, stservers or diskgroupinfo NULL, num_stservers or
 *     num_share_stservers negative, or enclosureinfo holds no object.
 * @retval OVRA_E_NULL_RESULT The held EnclosureInfo has no enclosure, or the server answered no DiskGroup;
 *     diskgroupinfo is untouched.
 */
OVRA_API int ovra_import_enclosure(ovra_enclosureinfo_t* enclosureinfo, const char* diskgroup_name,
                                   const char* master_server, const ovra_storageserver_t* stservers, int num_stservers,
                                   int num_share_stservers, ovra_diskgroupinfo_t* diskgroupinfo);

/**
 * Lists the storage servers of a machine with their info, each held in its
 * entry: calls getStorageServerInfoList on the DiskServiceMgr with
 * machine_name and the database mode.
 *
 * @param[in] machine_name Name of the machine whose storage servers are listed, sent unchanged as the operation's
 *     first argument (an empty name included); not NULL.
 * @param[in] dbmode Database mode.
 * @param[out] stservers Array of num_alloc_stservers records; not NULL. Each entry written is zero-filled (an older
 *     object_ref is dropped without release: release a reused array first with
 *     ovra_removeref_storageserver_list()), holds the element's StorageServerInfo with one reference and is
 *     filled from its host (property_flags from the host's "OVRA::flags"). A nil element holds nothing.
 * @param[in] num_alloc_stservers Capacity of stservers in records; 0 only counts.
 * @param[out] num_avail_stservers Receives the number of storage servers the server returned, also beyond the
 *     capacity; not NULL. The entries that hold a reference are the first of it and num_alloc_stservers, whichever
 *     is smaller.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT machine_name, stservers or num_avail_stservers NULL, num_alloc_stservers negative,
 *     or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_storageserverinfo_list(const char* machine_name, int dbmode, ovra_storageserverinfo_t* stservers,
                                             int num_alloc_stservers, int* num_avail_stservers);
/**
 * Reads one storage server the server must know and holds its info in the
 * record: calls getStorageServerInfo on the DiskServiceMgr with the storage
 * server, marked "OVRA::StorageServerMustExist" "true", and the database mode.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[in,out] stserverinfo Receives the storage server; not NULL. It is not cleared: a field whose source the
 *     answer lacks (access_media_server, property_flags) keeps its content. Once the answer has arrived, an older
 *     object_ref is released and the new StorageServerInfo is held with one reference (also when the conversion
 *     fails); give it back with ovra_removeref_storageserver(). A failed call leaves the record and its held object
 *     as they were.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stserver or stserverinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no StorageServerInfo.
 */
OVRA_API int ovra_get_storageserverinfo(const ovra_storageserver_t* stserver, int dbmode,
                                        ovra_storageserverinfo_t* stserverinfo);
/**
 * Reads one storage server, as ovra_get_storageserverinfo() does, without
 * asking the server to check that it exists ("OVRA::StorageServerMustExist"
 * is not sent).
 *
 * It logs under the name "ovra_get_storageserverinfo".
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[in,out] stserverinfo Receives the storage server, as for ovra_get_storageserverinfo(); not NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stserver or stserverinfo NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no StorageServerInfo.
 */
OVRA_API int ovra_get_storageserverinfo_novalidate(const ovra_storageserver_t* stserver, int dbmode,
                                                   ovra_storageserverinfo_t* stserverinfo);

/**
 * Creates a storage server: calls createStorageServer on the DiskServiceMgr
 * with the storage server and the database mode.
 *
 * Nothing of the answer reaches the caller but its audit result.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[in] reason Audit reason, sent with the storage server; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The storage server was created and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT stserver NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no StorageServer.
 */
OVRA_API int ovra_create_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason);
/**
 * Updates a storage server from its record: calls updateStorageServer on the
 * DiskServiceMgr with the storage server and the database mode.
 *
 * Nothing of the answer reaches the caller but its audit result.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[in] reason Audit reason, sent with the storage server; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The storage server was updated and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT stserver NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no StorageServer.
 */
OVRA_API int ovra_update_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason);
/**
 * Deletes a storage server: calls removeStorageServer on the DiskServiceMgr
 * with the storage server and the database mode.
 *
 * Nothing of the answer reaches the caller but its audit result.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[in] reason Audit reason, sent with the storage server; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The storage server was deleted and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT stserver NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no StorageServer.
 */
OVRA_API int ovra_delete_storageserver(const ovra_storageserver_t* stserver, int dbmode, const char* reason);

/**
 * Reads the state ("OVRA::state") of the held StorageServerInfo's host; calls
 * no remote operation.
 *
 * The readers of the held StorageServerInfo share these rules: an absent
 * property reads as 0, and so does text that is no number or out of range;
 * a held object without a host answers OVRA_E_NULL_RESULT.
 *
 * @param[in] stserverinfo Record that holds a StorageServerInfo; not NULL.
 * @param[out] rvu_state Receives OVRA_STATE_UP or OVRA_STATE_DOWN, or OVRA_STATE_OTHER for any other state; not
 *     NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT stserverinfo or rvu_state NULL, or no held object.
 * @retval OVRA_E_NULL_RESULT The held object has no host.
 */
OVRA_API int ovra_storageserver_state(const ovra_storageserverinfo_t* stserverinfo, int* rvu_state);
/**
 * Reads the flags ("OVRA::flags") of the held StorageServerInfo's host, as
 * ovra_storageserver_state() reads.
 *
 * @param[in] stserverinfo Record that holds a StorageServerInfo; not NULL.
 * @param[out] rvu_flags Receives the flags parsed as a signed 64-bit number with its bits unchanged (-1 reads as
 *     all bits set); not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT stserverinfo or rvu_flags NULL, or no held object.
 * @retval OVRA_E_NULL_RESULT The held object has no host.
 */
OVRA_API int ovra_storageserver_flags(const ovra_storageserverinfo_t* stserverinfo, uint64_t* rvu_flags);
/**
 * Reads the extended flags ("OVRA::flagsExt") of the held StorageServerInfo's
 * host, as ovra_storageserver_state() reads.
 *
 * @param[in] stserverinfo Record that holds a StorageServerInfo; not NULL.
 * @param[out] rvu_flagsext Receives the extended flags parsed as an unsigned 64-bit number; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT stserverinfo or rvu_flagsext NULL, or no held object.
 * @retval OVRA_E_NULL_RESULT The held object has no host.
 */
OVRA_API int ovra_storageserver_flagsext(const ovra_storageserverinfo_t* stserverinfo, uint64_t* rvu_flagsext);

/**
 * Sets a storage server's flags: calls updateStorageServer on the
 * DiskServiceMgr with the flags as the property "OVRA::flags" (signed
 * decimal: a set top bit travels as a negative number), then reads the
 * storage server back into stserverinfo with ovra_get_storageserverinfo().
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] flags The new flags, all 64 bits.
 * @param[in] dbmode Database mode, also of the read-back; checked before the storage server is built.
 * @param[in,out] stserverinfo NULL, or the record read back after the change as ovra_get_storageserverinfo() reads
 *     it (an older object_ref released, the new StorageServerInfo held). It is untouched when the change fails.
 * @param[in] reason Audit reason, sent with the storage server; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status, although the change
 *     was made.
 * @retval OVRA_AUDIT_STATUS The flags were changed and the change recorded (and the read-back succeeded).
 * @retval OVRA_E_INVALID_ARGUMENT stserver NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered nothing to the change, or no StorageServerInfo to the read-back.
 */
OVRA_API int ovra_update_storageserver_flags(const ovra_storageserver_t* stserver, uint64_t flags, int dbmode,
                                             ovra_storageserverinfo_t* stserverinfo, const char* reason);
/**
 * Sets a storage server's extended flags: calls updateStorageServer on the
 * DiskServiceMgr with them as the property "OVRA::flagsExt" (unsigned
 * decimal), then reads the storage server back as
 * ovra_update_storageserver_flags() does.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] flagsext The new extended flags, all 64 bits.
 * @param[in] dbmode Database mode, also of the read-back.
 * @param[in,out] stserverinfo NULL, or the record read back after the change, as for
 *     ovra_update_storageserver_flags().
 * @param[in] reason Audit reason, sent with the storage server; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status, although the change
 *     was made.
 * @retval OVRA_AUDIT_STATUS The extended flags were changed and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT stserver NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered nothing to the change, or no StorageServerInfo to the read-back.
 */
OVRA_API int ovra_update_storageserver_flagsext(const ovra_storageserver_t* stserver, uint64_t flagsext, int dbmode,
                                                ovra_storageserverinfo_t* stserverinfo, const char* reason);
/**
 * Sets a storage server up or down: calls updateStorageServer on the
 * DiskServiceMgr with the property "OVRA::AdminUp", then reads the storage
 * server back as ovra_update_storageserver_flags() does.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] state OVRA_STATE_UP sets the server up ("OVRA::AdminUp" "1"), any other value down ("0"); never
 *     refused.
 * @param[in] dbmode Database mode, also of the read-back.
 * @param[in,out] stserverinfo NULL, or the record read back after the change, as for
 *     ovra_update_storageserver_flags().
 * @param[in] reason Audit reason, sent with the storage server; NULL sends none.
 * @return 0 or a status code (@ref ovra_status). A failed read-back answers its own status, although the change
 *     was made.
 * @retval OVRA_AUDIT_STATUS The state was changed and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT stserver NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered nothing to the change, or no StorageServerInfo to the read-back.
 */
OVRA_API int ovra_update_storageserver_state(const ovra_storageserver_t* stserver, int state, int dbmode,
                                             ovra_storageserverinfo_t* stserverinfo, const char* reason);

/**
 * Lists a storage server's configuration items: calls getStorageServerConfig
 * on the DiskServiceMgr with the storage server and the database mode.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[out] configitems Array of num_alloc_configitems records; not NULL. Each entry written is zero-filled, then
 *     receives name, value, data_type (0 for a type the library does not know), description
 *     ("OVRA::ConfigDescription") and fixed (1 when "OVRA::ConfigFixed" is "y"). An item without a name or a value
 *     fails to convert.
 * @param[in] num_alloc_configitems Capacity of configitems in records; 0 only counts. Not checked: a negative
 *     capacity counts too.
 * @param[out] num_avail_configitems Receives the number of items the server returned, also beyond the capacity;
 *     not NULL.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT stserver, configitems or num_avail_configitems NULL, or dbmode out of range.
 * @retval OVRA_E_NULL_RESULT The server answered no sequence; the array and the count are untouched.
 */
OVRA_API int ovra_get_storageserver_configitems(const ovra_storageserver_t* stserver, int dbmode,
                                                ovra_configitem_t* configitems, int num_alloc_configitems,
                                                int* num_avail_configitems);
/**
 * Writes a storage server's configuration items: calls
 * updateStorageServerConfig on the DiskServiceMgr with the storage server, the
 * items and the database mode.
 *
 * Each item is sent with its name, value and data_type; description and fixed
 * are not sent. An item whose data_type is outside
 * OVRA_CONFIGITEM_DATA_TYPE_MIN to OVRA_CONFIGITEM_DATA_TYPE_MAX stops the
 * call before anything is sent. The audit result is that of the first item
 * the server answers; nothing else of the answer reaches the caller.
 *
 * @param[in] stserver The storage server; not NULL.
 * @param[in] dbmode Database mode.
 * @param[in] configitems num_configitems items; not NULL.
 * @param[in] num_configitems Number of items; 0 sends an empty sequence (and no reason).
 * @param[in] reason Audit reason, sent with the first item; NULL sends none.
 * @return 0 or a status code (@ref ovra_status).
 * @retval OVRA_AUDIT_STATUS The items were written and the change recorded.
 * @retval OVRA_E_INVALID_ARGUMENT stserver or configitems NULL, num_configitems negative, dbmode out of range, or
 *     an item with an unknown data_type (checked once connected).
 * @retval OVRA_E_NULL_RESULT The server answered no sequence.
 */
OVRA_API int ovra_update_storageserver_configitems(const ovra_storageserver_t* stserver, int dbmode,
                                                   const ovra_configitem_t* configitems, int num_configitems,
                                                   const char* reason);

/**
 * Array types of a "Corravinth" storage server: parallel arrays of
 * num_alloc_names names each; at_names may be NULL. \*num_avail_names counts
 * every entry, also past the capacity.
 *
 * They are read from the held StorageServerInfo's host, whose
 * "Arraytype.List" properties each hold a type name and a display name
 * joined by their last colon; no remote operation is called. Within the
 * capacity, a value without a colon is skipped and not counted; past it,
 * every "Arraytype.List" is counted.
 *
 * @param[in] stserverinfo Record that holds a StorageServerInfo, its server_type exactly "Corravinth"; not NULL.
 * @param[out] at_display_names Array of num_alloc_names names; not NULL, even with a capacity of 0. Entry i
 *     receives the text after the last colon, cut to OVRA_ARRAYTYPE_NAME_LEN - 1 characters.
 * @param[out] at_names NULL, or an array of num_alloc_names names; entry i receives the text before the last colon,
 *     cut likewise.
 * @param[in] num_alloc_names Capacity of each array in names; 0 (or a negative value, which is not checked) only
 *     counts.
 * @param[out] num_avail_names Set to 0 once the record passes its checks, then counts the array types; not NULL.
 * @return 0 or a status code (@ref ovra_status); never OVRA_E_NOT_CONNECTED.
 * @retval OVRA_E_INVALID_ARGUMENT stserverinfo, at_display_names or num_avail_names NULL, another server type
 *     (checked first), or no held object.
 * @retval OVRA_E_NULL_RESULT The held object has no host.
 */
OVRA_API int ovra_get_storageserver_arraytypes(const ovra_storageserverinfo_t* stserverinfo,
                                               char (*at_display_names)[OVRA_ARRAYTYPE_NAME_LEN],
                                               char (*at_names)[OVRA_ARRAYTYPE_NAME_LEN], int num_alloc_names,
                                               int* num_avail_names);
/**
 * Array types of a data mover: calls getStorageServerInfo on the
 * DiskServiceMgr for the "Corravinth" storage server named after the data
 * mover, then reads its array types as ovra_get_storageserver_arraytypes()
 * does.
 *
 * The storage server looked up has name and access_media_server datamover,
 * server_type "Corravinth" and storage_type 6; it is looked up as
 * ovra_get_storageserverinfo() does (the server must know it, database mode
 * 0, lines logged under "ovra_get_storageserverinfo") and released before the
 * function returns.
 *
 * @param[in] datamover The data mover's name, cut to 1024 characters; not NULL.
 * @param[out] at_display_names Array of num_alloc_names names, as for ovra_get_storageserver_arraytypes(); not NULL.
 * @param[out] at_names NULL, or an array of num_alloc_names names, as there.
 * @param[in] num_alloc_names Capacity of each array in names, as there.
 * @param[out] num_avail_names Counts the array types, as there; not NULL. Untouched when the lookup fails.
 * @return 0, the status of the lookup, or that of the reading, a status code (@ref ovra_status).
 * @retval OVRA_E_INVALID_ARGUMENT datamover, at_display_names or num_avail_names NULL, or the storage server
 *     answered is not of server type "Corravinth".
 * @retval OVRA_E_NULL_RESULT The server answered no StorageServerInfo, or it has no host.
 */
OVRA_API int ovra_get_datamover_arraytypes(const char* datamover, char (*at_display_names)[OVRA_ARRAYTYPE_NAME_LEN],
                                           char (*at_names)[OVRA_ARRAYTYPE_NAME_LEN], int num_alloc_names,
                                           int* num_avail_names);

/** @} */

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
