/*
 * rvmappings.h - device mappings (stand-in).
 *
 * The device mappings file says, per storage technology and server type,
 * which optional features the server type supports.  Its path is set by the
 * host or test with mappings_set_file() and handed out by
 * getQuendarString("DEVICE_MAPPINGS_FILE"); nothing is read from the
 * environment.
 *
 * File format (plain text, one entry a line):
 *
 *   # comment; blank lines are ignored
 *   <technology> <server_type> [<name>=<value> ...]
 *
 * Fields are separated by blanks or tabs.  <technology> (at most 8
 * characters, e.g. QPT) and <server_type> (at most 16 characters) are
 * compared exactly.  The attribute "veloximator" takes on/off, yes/no or
 * 1/0 and says whether the fast-backup feature is enabled (off when
 * absent).  Other attribute names are kept for later versions and ignored.
 * A later line for the same technology and server type replaces an earlier
 * one.  A line with fewer than two fields, or a word after the server type
 * without '=' or with an unknown veloximator value, makes the whole file
 * fail to load with EINVAL.
 *
 * Example:
 *   QPT  AdvancedDisk  veloximator=off
 *   QPT  PureDisk      veloximator=on
 */
#ifndef RVMAPPINGS_H
#define RVMAPPINGS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Handle of loaded mappings: filled by InitializeMappings_C_.  On failure its
 * first 32 bits hold the error number (an errno value).
 */
typedef uint64_t MAPPINGS_HANDLE;

/* Selector of the feature attributes (the only one the stand-in answers). */
#define MAPPINGS_SELECT_FEATURES 8

/* Attribute query record: 328 bytes, zeroed by the caller before use. */
typedef struct MAPPINGS_ATTR_QUERY {
    char reserved0[101];
    char technology[9];   /* 101 first key, e.g. "QPT" */
    char server_type[17]; /* 110 second key */
    char third_key[5];    /* 127 third key; entries of the file have it empty */
    char reserved1[8];
    int32_t selector; /* 140 MAPPINGS_SELECT_FEATURES */
    char reserved2[20];
    int32_t veloximator; /* 164 out: non-zero when the feature is enabled */
    char reserved3[160];
} MAPPINGS_ATTR_QUERY;

/*
 * Named product paths: "DEVICE_MAPPINGS_FILE" gives the file set with
 * mappings_set_file (owned by the library, valid until the next set);
 * NULL for other names or while no file is set.
 */
const char* getQuendarString(const char* name);

/*
 * Loads the mappings file at path.  Non-zero on success (the handle then
 * refers to the loaded table), 0 on failure (the handle's first 32 bits then
 * hold the error number: ENOENT for a NULL or missing path, EINVAL for a
 * malformed file, another errno when the file cannot be read).
 * Loading the same path again replaces its table; the library keeps one
 * table per path, so repeated loads need no release.
 */
int InitializeMappings_C_(MAPPINGS_HANDLE* handle, const char* path);

/*
 * Looks up the entry for the query's three keys in the loaded mappings.
 * Non-zero when found (query->veloximator then set), 0 when not found, for an
 * unknown selector, or for a NULL or failed handle.
 */
int GetExtendedAttributes_C_(MAPPINGS_ATTR_QUERY* query, MAPPINGS_HANDLE* handle);

/* Sets the path that getQuendarString("DEVICE_MAPPINGS_FILE") answers (copied; NULL unsets). */
void mappings_set_file(const char* path);

/* Number of InitializeMappings_C_ calls so far, successful or not (tests). */
int mappings_load_count(void);

#define MAPPINGS_LAYOUT_CHECK(name, cond) typedef char mappings_layout_##name[(cond) ? 1 : -1]
MAPPINGS_LAYOUT_CHECK(size, sizeof(MAPPINGS_ATTR_QUERY) == 328);
MAPPINGS_LAYOUT_CHECK(tech, offsetof(MAPPINGS_ATTR_QUERY, technology) == 101);
MAPPINGS_LAYOUT_CHECK(stype, offsetof(MAPPINGS_ATTR_QUERY, server_type) == 110);
MAPPINGS_LAYOUT_CHECK(key3, offsetof(MAPPINGS_ATTR_QUERY, third_key) == 127);
MAPPINGS_LAYOUT_CHECK(selector, offsetof(MAPPINGS_ATTR_QUERY, selector) == 140);
MAPPINGS_LAYOUT_CHECK(enabled, offsetof(MAPPINGS_ATTR_QUERY, veloximator) == 164);

#ifdef __cplusplus
}
#endif

#endif /* RVMAPPINGS_H */
