/* Layout figures measured by the C99 translation unit layout_c99.c. */
#ifndef OVRA_LAYOUT_PROBE_H
#define OVRA_LAYOUT_PROBE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ovra_layout_probe {
    const char* key; /* "<type> size", "<type>.<field> offset", "<macro>", ... */
    long long value;
} ovra_layout_probe_t;

extern const ovra_layout_probe_t ovra_layout_c99[];
extern const size_t ovra_layout_c99_count;

#ifdef __cplusplus
}
#endif

#endif
