/*
 * Example client: lists the disk groups of a TQR server with their volumes
 * and mount points, then the storage servers. Capacities, used and free
 * space are printed as the server reports them: the library passes them
 * through unchanged, in the server's own unit.
 *
 *   ovra_example HOST[:PORT]
 */
#include <ovralib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Capacities of the static result arrays below. A reported count is not taken to fit them, so each
   loop and release stops at the smaller of the two: if 20 groups were reported, the heading would
   say 20 but only 16 would be printed and released. */
#define MAX_GROUPS 16
#define MAX_VOLUMES 32
#define MAX_MOUNTS 32
#define MAX_SERVERS 16

/* Drops messages below OVRA_LOG_ERROR. The localized text may be NULL, in which case the separator
   is left out too. */
static void print_errors(int level, const char* message, const char* localized, const char* function, const char* file,
                         int line) {
    (void)file;
    (void)line;
    if (level >= OVRA_LOG_ERROR)
        fprintf(stderr, "[%s] %s%s%s\n", function, message, localized ? " - " : "", localized ? localized : "");
}

static int list_volumes(const ovra_diskgroupinfo_t* group) {
    /* Static, so each call overwrites the records of the group before; they must be used up before
       returning. */
    static ovra_diskvolumeinfo_t volumes[MAX_VOLUMES];
    int count = 0, i;
    int rc = ovra_get_diskgroup_volumes(group, volumes, MAX_VOLUMES, &count);
    if (rc != 0) return rc;
    for (i = 0; i < count && i < MAX_VOLUMES; i++)
        printf("    volume %-20s capacity %lld free %lld\n", volumes[i].diskvolume.name,
               (long long)volumes[i].total_capacity, (long long)volumes[i].free_space);
    return 0;
}

static int list_mountpoints(const ovra_diskgroupinfo_t* group) {
    static ovra_mountpoint_t mounts[MAX_MOUNTS];
    char volume[OVRA_MOUNTPOINT_DVNAME_MIN_LEN];
    int count = 0, i;
    int rc = ovra_get_diskgroup_mountpoints(group, mounts, MAX_MOUNTS, &count);
    if (rc != 0) return rc;
    for (i = 0; i < count && i < MAX_MOUNTS; i++) {
        /* A failed lookup costs only the volume name: the buffer is emptied so that the line does
           not show the previous mount's volume or uninitialized bytes. */
        if (ovra_mountpoint_dvname(&mounts[i], volume, (int)sizeof volume) != 0) volume[0] = '\0';
        printf("    mount  %-20s on %s (volume %s)\n", mounts[i].path, mounts[i].machine_name, volume);
    }
    /* Must follow the last use of the records and precede the next call, which refills the same
       static array. */
    ovra_removeref_mountpoint_list(mounts, count < MAX_MOUNTS ? count : MAX_MOUNTS);
    return 0;
}

int main(int argc, char** argv) {
    static ovra_diskgroupinfo_t groups[MAX_GROUPS];
    static ovra_storageserverinfo_t servers[MAX_SERVERS];
    /* Static storage zeroes the record, which is what makes it name no server. */
    static ovra_storageserver_t any_server; /* no storage server named: all groups */
    int num_groups = 0, num_servers = 0, i, rc;

    if (argc != 2) {
        fprintf(stderr, "usage: %s HOST[:PORT]\n", argv[0]);
        return 2;
    }
    /* Installed before the first query so that its errors are printed too. */
    ovralib_set_logger(print_errors, NULL);
    ovralib_set_tqrserver(argv[1]);

    rc = ovra_get_diskgroupinfo_list(&any_server, 0, 0, 0, 0, groups, MAX_GROUPS, &num_groups);
    if (rc != 0) {
        fprintf(stderr, "ovra_get_diskgroupinfo_list failed: %d\n", rc);
        return 1;
    }
    printf("%d disk group(s); sizes in the TQR server's own unit\n", num_groups);
    for (i = 0; i < num_groups && i < MAX_GROUPS; i++) {
        printf("  group %-20s type %s capacity %lld used %lld volumes %d\n", groups[i].diskgroup.name,
               groups[i].diskgroup.server_type, (long long)groups[i].total_capacity, (long long)groups[i].used_space,
               groups[i].num_diskvolumes);
        /* A failure here is reported and the loop goes on; it does not change the exit status. */
        if ((rc = list_volumes(&groups[i])) != 0) fprintf(stderr, "    volumes: status %d\n", rc);
        if ((rc = list_mountpoints(&groups[i])) != 0) fprintf(stderr, "    mount points: status %d\n", rc);
    }
    /* Released only now because both list functions read these records, and before the server
       query so that its early return leaves no groups held. */
    ovra_removeref_diskgroupinfo_list(groups, num_groups < MAX_GROUPS ? num_groups : MAX_GROUPS);

    rc = ovra_get_storageserverinfo_list("", 0, servers, MAX_SERVERS, &num_servers);
    if (rc != 0) {
        fprintf(stderr, "ovra_get_storageserverinfo_list failed: %d\n", rc);
        return 1;
    }
    printf("%d storage server(s)\n", num_servers);
    for (i = 0; i < num_servers && i < MAX_SERVERS; i++)
        printf("  server %-20s type %s\n", servers[i].stserver.name, servers[i].stserver.server_type);
    ovra_removeref_storageserver_list(servers, num_servers < MAX_SERVERS ? num_servers : MAX_SERVERS);
    return 0;
}
