/* Measures the records of ovralib.h as a C99 compiler lays them out, so the
 * C++ test can hold both languages to the same numbers. */
#include "layout_probe.h"
#include "ovralib.h"

/* C99 has no alignof: the offset of a member after one char gives it. */
#define OVRA_CASE_SIZE(type, bytes)
#define OVRA_CASE_ALIGN(type, bytes) \
    struct ovra_align_probe_##type { \
        char pad;                    \
        type probe;                  \
    };
#define OVRA_CASE_FIELD(type, field, offset, width)
#define OVRA_CASE_CONST(macro, value)
#include "layout_cases.h"
#undef OVRA_CASE_SIZE
#undef OVRA_CASE_ALIGN
#undef OVRA_CASE_FIELD
#undef OVRA_CASE_CONST

#define OVRA_CASE_SIZE(type, bytes) {#type " size", (long long)sizeof(type)},
#define OVRA_CASE_ALIGN(type, bytes) {#type " align", (long long)offsetof(struct ovra_align_probe_##type, probe)},
#define OVRA_CASE_FIELD(type, field, offset, width)                 \
    {#type "." #field " offset", (long long)offsetof(type, field)}, \
        {#type "." #field " width", (long long)sizeof(((type*)0)->field)},
#define OVRA_CASE_CONST(macro, value) {#macro, (long long)(macro)},

const ovra_layout_probe_t ovra_layout_c99[] = {
#include "layout_cases.h"
};

const size_t ovra_layout_c99_count = sizeof ovra_layout_c99 / sizeof ovra_layout_c99[0];
