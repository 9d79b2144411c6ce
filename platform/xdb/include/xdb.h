/*
 * xdb.h - configuration-database client (stand-in).
 *
 * Reads policies, storage units, storage groups and storage lifecycle
 * policies from a SQLite file named with xdb_set_database().  The record
 * layouts below are an interface: callers allocate them and the
 * fast-backup checks read fields at fixed byte offsets, so every field that
 * is read has its offset asserted at the end of this header.  The records
 * assume an LP64 platform (8-byte pointers).
 *
 * Records follow one life cycle: db_init* prepares (zeroes) a record,
 * db_get* fills it and attaches heap strings and node lists to it, the
 * matching free call releases what the get attached and zeroes the record.
 *
 * Schema of the database file (see xdb_create_database(), which creates it):
 *
 *   policy(name TEXT PRIMARY KEY)
 *   schedule(id INTEGER PRIMARY KEY, policy TEXT, name TEXT, copies INTEGER)
 *       schedules of a policy, in id order; copies as stored (0 counts as 1)
 *   schedule_residence(schedule_id INTEGER, copy_index INTEGER, residence TEXT)
 *       residence of copy copy_index (0-based; NULL residence allowed)
 *   stunit(name TEXT PRIMARY KEY, media_type INTEGER, sub_media_type INTEGER,
 *          disk_pool TEXT)                        disk_pool may be NULL
 *   stgroup(name TEXT PRIMARY KEY, selection_method INTEGER)
 *   stgroup_member(id INTEGER PRIMARY KEY, grp TEXT, stu TEXT)
 *       members of a group, in id order; stu may be NULL
 *   slp(name TEXT PRIMARY KEY)
 *   slp_operation(id INTEGER PRIMARY KEY, slp TEXT, kind INTEGER, storage TEXT)
 *       operations of an SLP, in id order; storage may be NULL
 *   policy_type(type INTEGER PRIMARY KEY, feature_bits INTEGER)
 *       the bits grey_boxes() answers for a policy type
 *
 * Tests and hosts fill the file with the xdb_add_* helpers or with SQL
 * through xdb_exec().
 */
#ifndef XDB_H
#define XDB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status numbers of the get calls (0 = found and filled). */
#define XDB_OK 0
#define XDB_E_NOT_FOUND 4201 /* no record of that name and kind */
#define XDB_E_DATABASE 4202  /* no database set, or it cannot be read */
#define XDB_E_ARGUMENT 4203  /* NULL record or name */
#define XDB_E_NOMEM 4204

/* Media types and sub media types the fast-backup checks know. */
#define XDB_MEDIA_DISK 0
#define XDB_MEDIA_DISK_ALT 6
#define XDB_SUBMEDIA_STSDYNAMIC 6

/* Storage group selection methods. */
#define XDB_STGROUP_FAILOVER 3

/* Storage lifecycle policy operation kinds. */
#define XDB_SLP_OP_BACKUP 0

/* Bounds of the selection arrays in the policy records. */
#define XDB_MAX_SCHED_COPIES 20
#define XDB_MAX_POLICY_RESIDENCES 27

/* Storage unit record: 176 bytes. */
typedef struct STUNIT_REC {
    char* label;            /*   0 name of the storage unit */
    int32_t version;        /*   8 set by db_initSTUNIT_REC */
    int32_t reserved0;      /*  12 */
    int32_t media_type;     /*  16 */
    char reserved1[66];     /*  20 */
    int16_t sub_media_type; /*  86 */
    char reserved2[48];     /*  88 */
    char* disk_pool_name;   /* 136 NULL when the unit names no pool */
    char reserved3[32];     /* 144 */
} STUNIT_REC;

/* Member node of a storage group: 16 bytes. */
typedef struct STGROUP_MEMBER {
    char* stu_name;              /* 0 may be NULL */
    struct STGROUP_MEMBER* next; /* 8 */
} STGROUP_MEMBER;

/* Storage group record: 40 bytes. */
typedef struct STGROUP_REC {
    char* name;               /*  0 */
    int32_t version;          /*  8 */
    int32_t reserved0;        /* 12 */
    int32_t selection_method; /* 16 */
    int32_t reserved1;        /* 20 */
    STGROUP_MEMBER* members;  /* 24 NULL when empty */
    int32_t member_count;     /* 32 */
    int32_t reserved2;        /* 36 */
} STGROUP_REC;

/* Operation node of a storage lifecycle policy: 104 bytes. */
typedef struct SS_OPERATION {
    char* storage;             /*   0 may be NULL */
    char reserved0[32];        /* 8 */
    int32_t kind;              /*  40 XDB_SLP_OP_BACKUP = backup */
    char reserved1[52];        /* 44 */
    struct SS_OPERATION* next; /*  96 */
} SS_OPERATION;

/* Storage lifecycle policy record: 64 bytes. */
typedef struct SS_REC {
    char* name;               /*  0 */
    int32_t version;          /*  8 */
    char reserved0[44];       /* 12 */
    SS_OPERATION* operations; /* 56 NULL when empty */
} SS_REC;

/* Schedule node of a policy: 448 bytes. */
typedef struct SCHED_REC {
    char* name;                             /*   0 */
    char reserved0[128];                    /*   8 */
    char* residences[XDB_MAX_SCHED_COPIES]; /* 136 one per copy */
    char reserved1[12];                     /* 296 */
    int32_t copies;                         /* 308 0 counts as 1 */
    char reserved2[128];                    /* 312 */
    struct SCHED_REC* next;                 /* 440 */
} SCHED_REC;

/* Policy record: 128 bytes. */
typedef struct CLASS_REC {
    char* name;           /*  0 */
    char reserved0[64];   /*  8 */
    SCHED_REC* schedules; /* 72 NULL when the policy has no schedule */
    char reserved1[48];   /* 80 */
} CLASS_REC;

/*
 * Policy attribute record: 440 bytes, filled by the caller (the backup
 * product's policy editor); the library only reads it.
 */
typedef struct CLASS_ATTR {
    int32_t policy_type;                         /*   0 */
    int32_t reserved0;                           /*   4 */
    int32_t client_compress;                     /*   8 non-zero: on */
    char reserved1[12];                          /*  12 */
    int32_t client_encrypt;                      /*  24 non-zero: on */
    char reserved2[28];                          /*  28 */
    char* residences[XDB_MAX_POLICY_RESIDENCES]; /* 56 */
    int32_t residence_count;                     /* 272 */
    char reserved3[156];                         /* 276 */
    int32_t veloximator;                         /* 432 1: fast backup on for the policy */
    int32_t reserved4;                           /* 436 */
} CLASS_ATTR;

/* --- client interface ---------------------------------------------------- */

int db_getCLASS(CLASS_REC* rec, const char* policy_name);
void db_freeCLASS(CLASS_REC* rec);

int db_initSTUNIT_REC(STUNIT_REC* rec, int version);
int db_getSTUNIT(const char* stu_name, STUNIT_REC* rec);
void db_STUNITfree(STUNIT_REC* rec);

int db_initSTGROUP(STGROUP_REC* rec, int version);
int db_getSTGROUP(const char* group_name, STGROUP_REC* rec);
void db_STGROUPfree(STGROUP_REC* rec);

int db_initSS_REC(SS_REC* rec, int version);
int db_getStorageService(const char* slp_name, SS_REC* rec);
void db_freeSS_REC(SS_REC* rec);

/*
 * Feature bits of a policy type (policy_type table); 0 for an unknown type
 * or an unreadable database.  mask and flags are accepted as the real client
 * takes them; the stand-in answers the stored bits whatever they are.
 */
int grey_boxes(int policy_type, int mask, int flags);

/* --- set-up for tests and hosts ------------------------------------------ */

/* Names the SQLite file the get calls read (copied; NULL: no database). */
void xdb_set_database(const char* path);
const char* xdb_get_database(void);

/* Creates the schema above in path (tables that exist are kept). 0 or XDB_E_DATABASE. */
int xdb_create_database(const char* path);

/* Runs SQL on the database set with xdb_set_database. 0 or XDB_E_DATABASE. */
int xdb_exec(const char* sql);

/* Insert helpers on the current database; each returns 0 or XDB_E_DATABASE. */
int xdb_add_policy(const char* name);
/* Returns the new schedule's id (> 0), or -1. */
long long xdb_add_schedule(const char* policy, const char* name, int copies);
int xdb_add_schedule_residence(long long schedule_id, int copy_index, const char* residence);
int xdb_add_stunit(const char* name, int media_type, int sub_media_type, const char* disk_pool);
int xdb_add_stgroup(const char* name, int selection_method);
int xdb_add_stgroup_member(const char* group, const char* stu);
int xdb_add_slp(const char* name);
int xdb_add_slp_operation(const char* slp, int kind, const char* storage);
int xdb_add_policy_type(int type, int feature_bits);

/* Records filled by a get call and not yet released by their free call. */
int xdb_attached_records(void);

/* --- layout checks -------------------------------------------------------- */

#define XDB_LAYOUT_CHECK(name, cond) typedef char xdb_layout_##name[(cond) ? 1 : -1]

XDB_LAYOUT_CHECK(stunit_size, sizeof(STUNIT_REC) == 176);
XDB_LAYOUT_CHECK(stunit_media, offsetof(STUNIT_REC, media_type) == 16);
XDB_LAYOUT_CHECK(stunit_submedia, offsetof(STUNIT_REC, sub_media_type) == 86);
XDB_LAYOUT_CHECK(stunit_pool, offsetof(STUNIT_REC, disk_pool_name) == 136);
XDB_LAYOUT_CHECK(stgroup_size, sizeof(STGROUP_REC) == 40);
XDB_LAYOUT_CHECK(stgroup_method, offsetof(STGROUP_REC, selection_method) == 16);
XDB_LAYOUT_CHECK(stgroup_members, offsetof(STGROUP_REC, members) == 24);
XDB_LAYOUT_CHECK(member_name, offsetof(STGROUP_MEMBER, stu_name) == 0);
XDB_LAYOUT_CHECK(member_next, offsetof(STGROUP_MEMBER, next) == 8);
XDB_LAYOUT_CHECK(ss_size, sizeof(SS_REC) == 64);
XDB_LAYOUT_CHECK(ss_ops, offsetof(SS_REC, operations) == 56);
XDB_LAYOUT_CHECK(op_storage, offsetof(SS_OPERATION, storage) == 0);
XDB_LAYOUT_CHECK(op_kind, offsetof(SS_OPERATION, kind) == 40);
XDB_LAYOUT_CHECK(op_next, offsetof(SS_OPERATION, next) == 96);
XDB_LAYOUT_CHECK(class_size, sizeof(CLASS_REC) == 128);
XDB_LAYOUT_CHECK(class_scheds, offsetof(CLASS_REC, schedules) == 72);
XDB_LAYOUT_CHECK(sched_res, offsetof(SCHED_REC, residences) == 136);
XDB_LAYOUT_CHECK(sched_copies, offsetof(SCHED_REC, copies) == 308);
XDB_LAYOUT_CHECK(sched_next, offsetof(SCHED_REC, next) == 440);
XDB_LAYOUT_CHECK(attr_type, offsetof(CLASS_ATTR, policy_type) == 0);
XDB_LAYOUT_CHECK(attr_compress, offsetof(CLASS_ATTR, client_compress) == 8);
XDB_LAYOUT_CHECK(attr_encrypt, offsetof(CLASS_ATTR, client_encrypt) == 24);
XDB_LAYOUT_CHECK(attr_res, offsetof(CLASS_ATTR, residences) == 56);
XDB_LAYOUT_CHECK(attr_count, offsetof(CLASS_ATTR, residence_count) == 272);
XDB_LAYOUT_CHECK(attr_switch, offsetof(CLASS_ATTR, veloximator) == 432);

#ifdef __cplusplus
}
#endif

#endif /* XDB_H */
