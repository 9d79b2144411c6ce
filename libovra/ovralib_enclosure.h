// Internal routines of the enclosure and storage server unit.
#ifndef OVRALIB_ENCLOSURE_H
#define OVRALIB_ENCLOSURE_H

#include "ovralib.h"

// The work behind ovra_get_storageserverinfo (validate non-zero: the server
// must know the storage server) and ovra_get_storageserverinfo_novalidate.
// Logs as "ovra_get_storageserverinfo". C++ linkage keeps it out of the
// exported interface.
int ovra_get_storageserverinfo_common(const ovra_storageserver_t* stserver, int dbmode,
                                      ovra_storageserverinfo_t* stserverinfo, int validate);

#endif
