// Holds the records of ovralib.h to their binary layout, as C++ and as C99
// lay them out: callers in either language pass arrays of them to the
// library with the record size as stride.
#include "layout_probe.h"
#include "ovralib.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// One figure to compare: expected is the number written in layout_cases.h, cxx what this
// translation unit measures. The key ties it to its C99 row; both sides build it by stringizing
// the same macro arguments, so the wording of the suffixes (" size", " align", " offset", "
// width") must stay the same in both expansions.
struct LayoutCase {
    std::string key;
    long long expected;
    long long cxx;
};

// Expands the shared case list into rows. A field entry becomes two rows: one listed with offset 8
// and width 4 gives "<type>.<field> offset" expecting 8 and "<type>.<field> width" expecting 4.
std::vector<LayoutCase> layout_cases() {
    return {
#define OVRA_CASE_SIZE(type, bytes) {#type " size", bytes, (long long)sizeof(type)},
#define OVRA_CASE_ALIGN(type, bytes) {#type " align", bytes, (long long)alignof(type)},
#define OVRA_CASE_FIELD(type, field, offset, width)                         \
    {#type "." #field " offset", offset, (long long)offsetof(type, field)}, \
        {#type "." #field " width", width, (long long)sizeof(type::field)},
#define OVRA_CASE_CONST(macro, value) {#macro, value, (long long)(macro)},
#include "layout_cases.h"
#undef OVRA_CASE_SIZE
#undef OVRA_CASE_ALIGN
#undef OVRA_CASE_FIELD
#undef OVRA_CASE_CONST
    };
}

// Indexes the C99 rows by key. The map is built on the first call and then kept, so the iterator
// from find() and the end() it is compared with belong to the same container.
const std::map<std::string, long long>& c99_layout() {
    static const std::map<std::string, long long> table = [] {
        std::map<std::string, long long> t;
        // emplace leaves an existing key alone, so if two rows share a key the first one counts.
        for (size_t i = 0; i < ovra_layout_c99_count; ++i) t.emplace(ovra_layout_c99[i].key, ovra_layout_c99[i].value);
        return t;
    }();
    return table;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; failures then show the key and number instead of raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.key << " = " << c.expected; }

class RecordLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayout, MatchesInCxxAndC99) {
    const LayoutCase& c = GetParam();
    // A non-fatal check, so a C++ mismatch still lets the C99 figure be compared and one run shows
    // which language differs.
    EXPECT_EQ(c.cxx, c.expected) << c.key << " as C++ lays it out";
    auto it = c99_layout().find(c.key);
    // Fatal, because the next check dereferences the iterator.
    ASSERT_NE(it, c99_layout().end()) << c.key << " missing from the C99 table";
    EXPECT_EQ(it->second, c.expected) << c.key << " as C99 lays it out";
}

// GoogleTest takes only letters, digits and underscores in a parameter name, and names must be
// unique. "ovra_disk_t.availability offset" becomes "ovra_disk_t_availability_offset"; keys that
// differ only in punctuation would collide.
std::string case_name(const ::testing::TestParamInfo<LayoutCase>& info) {
    std::string name;
    for (char ch : info.param.key) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ovralib, RecordLayout, ::testing::ValuesIn(layout_cases()), case_name);

// Widths alone would let an unsigned or a char[8] slip through; capacities
// are signed 64-bit, counts and codes signed 32-bit, held objects pointers.
TEST(RecordFieldTypes, SignednessAndKind) {
    // The extra parentheses keep the comma between the template arguments from splitting the macro
    // argument in two.
    EXPECT_TRUE((std::is_same<decltype(ovra_diskgroup_t::reserved), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskgroupinfo_t::total_capacity), int64_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskgroupinfo_t::used_space), int64_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskgroupinfo_t::rvu_state), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskgroupinfo_t::high_watermark), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskgroupinfo_t::object_ref), void*>::value));
    // The group is embedded by value; a pointer to one would fail here.
    EXPECT_TRUE((std::is_same<decltype(ovra_diskvolumeinfo_t::diskgroup), ovra_diskgroup_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskvolumeinfo_t::total_capacity), int64_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskvolumeinfo_t::free_space), int64_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskvolumeinfo_t::precommitted_space), int64_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_diskvolumeinfo_t::object_ref), void*>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_storageserver_t::storage_type), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_storageserverinfo_t::property_flags), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_storageserverinfo_t::object_ref), void*>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_configitem_t::data_type), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_enclosureinfo_t::storage_capacity), int64_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_enclosureinfo_t::object_ref), void*>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_disk_t::availability), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_mountpoint_t::state), int32_t>::value));
    EXPECT_TRUE((std::is_same<decltype(ovra_mountpoint_t::object_ref), void*>::value));
}

// The records are filled with memset and copied whole by the library and
// its callers: they must stay plain C data.
TEST(RecordFieldTypes, RecordsArePlainData) {
    // A trivial type has a trivial default constructor and can be copied bytewise, so adding a
    // member initialiser or a std::string to a record breaks this test.
    EXPECT_TRUE(std::is_trivial<ovra_diskgroupinfo_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_diskvolumeinfo_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_storageserverinfo_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_enclosureinfo_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_mountpoint_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_configitem_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_disk_t>::value);
    EXPECT_TRUE(std::is_trivial<ovra_QPT_lsu_t>::value);
    EXPECT_TRUE(std::is_standard_layout<ovra_diskvolumeinfo_t>::value);
}

}  // namespace
