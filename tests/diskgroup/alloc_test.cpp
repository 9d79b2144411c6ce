// The lists by storage unit label when the C runtime refuses memory. This
// binary replaces malloc and realloc to fail one chosen size on request.
#include "diskgroup_fixture.h"

#include <cstdlib>

namespace {
// Both size triggers fire once: the hook that matches the size sets it back to 0 before it returns
// null, so a test refuses exactly one request and later requests of the same size succeed.
size_t g_failMallocSize = 0;  // 0: never
size_t g_failReallocSize = 0;
void* g_reallocRefused = nullptr;  // the block a refused realloc was asked to grow
bool g_refusedBlockFreed = false;
int g_zeroReallocs = 0;
}  // namespace

// Under AddressSanitizer or ThreadSanitizer the runtime owns these entry
// points: no override.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define OVRA_TEST_ALLOC_HOOKS 1
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

// Defined in the test binary, this takes the place of the C runtime's malloc for the whole
// process, so the library's allocations pass through it too. Only a request of exactly the armed
// size is refused; the rest goes to glibc's own entry point, since calling malloc here would
// recurse.
extern "C" void* malloc(size_t size) {
    if (g_failMallocSize && size == g_failMallocSize) {
        g_failMallocSize = 0;
        return nullptr;
    }
    return __libc_malloc(size);
}

// A realloc of a live block to size 0 may free the block and return null, which a caller can
// mistake for a refusal, so such calls are counted. A refused realloc leaves the old block
// allocated and owned by the caller; its address is kept so that free can tell whether the caller
// gave it back.
extern "C" void* realloc(void* block, size_t size) {
    if (block && size == 0) ++g_zeroReallocs;
    if (g_failReallocSize && size == g_failReallocSize) {
        g_failReallocSize = 0;
        g_reallocRefused = block;
        return nullptr;
    }
    return __libc_realloc(block, size);
}

extern "C" void free(void* block) {
    if (block && block == g_reallocRefused) g_refusedBlockFreed = true;
    __libc_free(block);
}
#endif

namespace dgtest {
namespace {

// Builds one group per entry, named by its index: {2, 5} gives g0 with two volumes and g1 with
// five. _retn hands each new object over to the sequence, so no extra count is left behind.
DS::DiskGroupInfoSeq groupsWithVolumes(const std::vector<int>& volumes) {
    DS::DiskGroupInfoSeq seq;
    seq.length(static_cast<CORBA::ULong>(volumes.size()));
    for (size_t i = 0; i < volumes.size(); ++i)
        seq[i] = groupInfoWithVolumes(("g" + std::to_string(i)).c_str(), volumes[i])._retn();
    return seq;
}

class AllocTest : public DiskGroupTest {
protected:
    // The counters are reset after the base set-up, so whatever that allocates or frees does not
    // show in the test's own results.
    void SetUp() override {
#if !defined(OVRA_TEST_ALLOC_HOOKS)
        GTEST_SKIP() << "the sanitizer owns malloc";
#endif
        DiskGroupTest::SetUp();
        g_zeroReallocs = 0;
        g_reallocRefused = nullptr;
        g_refusedBlockFreed = false;
    }
    // Disarms both triggers in case the test ended before its size was requested; otherwise an
    // unrelated allocation in a later test could be refused.
    void TearDown() override {
        g_failMallocSize = g_failReallocSize = 0;
        DiskGroupTest::TearDown();
    }
};

// Seven groups make the library ask for one block of 7 records, the armed size. The outputs start
// as a bogus pointer and -1, so null and 0 can only come from the library writing both on the
// failure path.
TEST_F(AllocTest, RefusedGroupBlockLeavesNullAndZero) {
    server().script("getDiskGroupInfoListByStorageUnitLabel", answerWith(groupsWithVolumes({0, 0, 0, 0, 0, 0, 0})));
    ovra_diskgroupinfo_t* groups = reinterpret_cast<ovra_diskgroupinfo_t*>(0x1);
    int count = -1;
    g_failMallocSize = 7 * sizeof(ovra_diskgroupinfo_t);
    EXPECT_EQ(OVRA_E_OBJECT_NOT_CREATED,
              ovra_get_diskgroupinfo_list_by_storage_unit_label("m", "stu", "", 0, &groups, &count));
    EXPECT_EQ(nullptr, groups);
    EXPECT_EQ(0, count) << "no count for a list that was not handed out";
    const LogLine* line = findMessage("malloc failed for ovra_diskgroupinfo_t list");
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(2, line->level);
}

TEST_F(AllocTest, RefusedFirstLsuBlock) {
    server().script("getDiskGroupInfoListByStorageUnitLabel", answerWith(groupsWithVolumes({7})));
    ovra_QPT_lsu_t* lsus = nullptr;
    int count = -1;
    g_failMallocSize = 7 * sizeof(ovra_QPT_lsu_t);
    EXPECT_EQ(OVRA_E_OBJECT_NOT_CREATED,
              ovra_get_QPT_LSU_list_by_storage_unit_label("m", "stu", "", 0, nullptr, &lsus, &count));
    EXPECT_EQ(nullptr, lsus);
    EXPECT_EQ(0, count);
    EXPECT_NE(nullptr, findMessage("malloc failed for ovra_QPT_lsu_t list"));
}

// The first group needs a block for 2 entries and the second grows it to 2 + 5 = 7, so arming 7
// entries refuses the growth and not the first allocation.
TEST_F(AllocTest, RefusedGrowthFreesTheBlockAndHandsOutNothing) {
    server().script("getDiskGroupInfoListByStorageUnitLabel", answerWith(groupsWithVolumes({2, 5})));
    ovra_QPT_lsu_t* lsus = nullptr;
    int count = -1;
    g_failReallocSize = 7 * sizeof(ovra_QPT_lsu_t);
    EXPECT_EQ(OVRA_E_OBJECT_NOT_CREATED,
              ovra_get_QPT_LSU_list_by_storage_unit_label("m", "stu", "", 0, nullptr, &lsus, &count));
    EXPECT_NE(nullptr, g_reallocRefused);
    EXPECT_TRUE(g_refusedBlockFreed) << "the block a failed realloc leaves is lost";
    EXPECT_EQ(nullptr, lsus);
    EXPECT_EQ(0, count);
    EXPECT_NE(nullptr, findMessage("realloc failed for ovra_QPT_lsu_t list"));
}

// The totals run 0, 0, 2, 2, 5 over the five groups. The two leading empty groups must not lead to
// a resize to zero bytes, and the empty one in the middle must not disturb the order: entry 0
// comes from g2 and entry 4 is the third volume of g4. The caller owns the list and frees it with
// free.
TEST_F(AllocTest, LeadingEmptyGroupsNeverReallocToZero) {
    server().script("getDiskGroupInfoListByStorageUnitLabel", answerWith(groupsWithVolumes({0, 0, 2, 0, 3})));
    ovra_QPT_lsu_t* lsus = nullptr;
    int count = -1;
    ASSERT_EQ(0, ovra_get_QPT_LSU_list_by_storage_unit_label("m", "stu", "", 0, nullptr, &lsus, &count));
    EXPECT_EQ(0, g_zeroReallocs);
    ASSERT_EQ(5, count);
    EXPECT_STREQ("g2-vol0", lsus[0].lsu_name);
    EXPECT_STREQ("g4-vol2", lsus[4].lsu_name);
    std::free(lsus);
}

}  // namespace
}  // namespace dgtest
