// The ten removeref functions, for each of the five records that hold an
// object.
#include "records_support.h"

namespace recordtest {
namespace {

// Ties a record type to a factory for the value it holds, its two release functions and the words
// expected in their log lines, so that each test body below is written once and run for every
// kind. A further record needs a struct of this shape and an entry in Kinds.
struct DiskGroupKind {
    using Record = ovra_diskgroupinfo_t;
    // _retn() takes the pointer out of its _var without dropping the count, so the caller owns one
    // count and must give it back with _remove_ref().
    static DS::DiskGroupInfo* make() { return ovratest::makeDiskGroupInfo(nullptr)._retn(); }
    static constexpr auto single = ovra_removeref_diskgroupinfo;
    static constexpr auto list = ovra_removeref_diskgroupinfo_list;
    static constexpr const char* single_function = "ovra_removeref_diskgroupinfo";
    static constexpr const char* list_function = "ovra_removeref_diskgroupinfo_list";
    static constexpr const char* record_name = "diskgroupinfo";
    static constexpr const char* array_name = "diskgroups";
    static constexpr const char* count_name = "num_diskgroups";
};
struct DiskVolumeKind {
    using Record = ovra_diskvolumeinfo_t;
    static DS::DiskVolumeInfo* make() { return ovratest::makeDiskVolumeInfo(nullptr)._retn(); }
    static constexpr auto single = ovra_removeref_diskvolumeinfo;
    static constexpr auto list = ovra_removeref_diskvolumeinfo_list;
    static constexpr const char* single_function = "ovra_removeref_diskvolumeinfo";
    static constexpr const char* list_function = "ovra_removeref_diskvolumeinfo_list";
    static constexpr const char* record_name = "diskvolumeinfo";
    static constexpr const char* array_name = "diskvolumes";
    static constexpr const char* count_name = "num_diskvolumes";
};
// The names are less regular here: the functions say storageserver although the record is
// ovra_storageserverinfo_t, and the log uses stserverinfo for both the single record and the
// array.
struct StorageServerKind {
    using Record = ovra_storageserverinfo_t;
    static DS::StorageServerInfo* make() { return ovratest::makeStorageServerInfo(nullptr)._retn(); }
    static constexpr auto single = ovra_removeref_storageserver;
    static constexpr auto list = ovra_removeref_storageserver_list;
    static constexpr const char* single_function = "ovra_removeref_storageserver";
    static constexpr const char* list_function = "ovra_removeref_storageserver_list";
    static constexpr const char* record_name = "stserverinfo";
    static constexpr const char* array_name = "stserverinfo";
    static constexpr const char* count_name = "num_stservers";
};
struct EnclosureKind {
    using Record = ovra_enclosureinfo_t;
    static DS::EnclosureInfo* make() { return ovratest::makeEnclosureInfo(nullptr)._retn(); }
    static constexpr auto single = ovra_removeref_enclosureinfo;
    static constexpr auto list = ovra_removeref_enclosureinfo_list;
    static constexpr const char* single_function = "ovra_removeref_enclosureinfo";
    static constexpr const char* list_function = "ovra_removeref_enclosureinfo_list";
    static constexpr const char* record_name = "enclosureinfo";
    static constexpr const char* array_name = "enclosures";
    static constexpr const char* count_name = "num_enclosures";
};
struct MountPointKind {
    using Record = ovra_mountpoint_t;
    // This builder takes a path; the tests look only at the value's reference count, never at the
    // path.
    static DS::MountPoint* make() { return ovratest::makeMountPoint("/mnt")._retn(); }
    static constexpr auto single = ovra_removeref_mountpoint;
    static constexpr auto list = ovra_removeref_mountpoint_list;
    static constexpr const char* single_function = "ovra_removeref_mountpoint";
    static constexpr const char* list_function = "ovra_removeref_mountpoint_list";
    static constexpr const char* record_name = "mountpoint";
    static constexpr const char* array_name = "mountpoints";
    static constexpr const char* count_name = "num_mountpoints";
};

// Fixture shared by all kinds. Held is deduced from what make() returns, so a Kind need not name
// its value class separately.
template <class Kind>
class RemoveRef : public RecordTest {
protected:
    using Record = typename Kind::Record;
    using Held = std::remove_pointer_t<decltype(Kind::make())>;

    // A record holding one count on `value`, the rest of it a byte pattern.
    static Record holding(Held* value) {
        Record r;
        // A pattern other than zero makes a stray clearing of the record visible. It also fills
        // object_ref, which therefore must be set below before the record reaches a release
        // function.
        std::memset(&r, 0xA5, sizeof r);
        // The record gets a count of its own, so the caller's count survives the release. A null
        // value makes an empty slot.
        if (value) value->_add_ref();
        r.object_ref = value;
        return r;
    }
    // The record's bytes before object_ref, which release never touches.
    static bool head_unchanged(const Record& r) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
        // Stops at object_ref, because release sets that member to null; bytes after it are not
        // compared.
        for (std::size_t i = 0; i < offsetof(Record, object_ref); ++i)
            if (bytes[i] != 0xA5) return false;
        return true;
    }
};

using Kinds = ::testing::Types<DiskGroupKind, DiskVolumeKind, StorageServerKind, EnclosureKind, MountPointKind>;
// Cases go by the record's name, not by their index in Kinds.
struct KindName {
    template <class Kind>
    static std::string GetName(int) {
        // The storage server cases, for example, run as RemoveRef/stserverinfo.
        return Kind::record_name;
    }
};
TYPED_TEST_SUITE(RemoveRef, Kinds, KindName);

TYPED_TEST(RemoveRef, ReleasesExactlyOneCountOnce) {
    using Held = typename TestFixture::Held;
    Held* value = TypeParam::make();  // our own count
    auto record = TestFixture::holding(value);
    value->_add_ref();  // a second holder elsewhere
    // One count from make(), one from holding() and one from the extra _add_ref() make 3.
    ASSERT_EQ(3u, value->_refcount_value());

    EXPECT_EQ(0, TypeParam::single(&record));
    // The cleared pointer is what makes a second release harmless: the next call finds nothing to
    // drop, and the count stays at 2.
    EXPECT_EQ(nullptr, record.object_ref);
    EXPECT_EQ(2u, value->_refcount_value());
    EXPECT_TRUE(TestFixture::head_unchanged(record));

    EXPECT_EQ(0, TypeParam::single(&record));  // released twice: nothing more happens
    EXPECT_EQ(2u, value->_refcount_value());
    // The base class depends on the template parameter, so inherited members are found only
    // through this-> or TestFixture.
    EXPECT_TRUE(this->lines().empty());
    // Gives back the two counts still open, our own and that of the second holder.
    value->_remove_ref();
    value->_remove_ref();
}

TYPED_TEST(RemoveRef, NullRecord) {
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, TypeParam::single(nullptr));
    // An ASSERT, since the next line indexes the first entry.
    ASSERT_EQ(1u, this->lines().size());
    const LogLine& l = this->lines()[0];
    EXPECT_EQ(OVRA_LOG_ERROR, l.level);
    // For DiskVolumeKind the whole line reads: Input argument 'diskvolumeinfo' is NULL.
    EXPECT_EQ(std::string("Input argument '") + TypeParam::record_name + "' is NULL", l.message);
    EXPECT_EQ(TypeParam::single_function, l.function);
    EXPECT_EQ("ovralib_removeref", l.file);
}

TYPED_TEST(RemoveRef, ListWithEmptySlot) {
    using Held = typename TestFixture::Held;
    Held* first = TypeParam::make();
    Held* third = TypeParam::make();
    // The empty slot sits in the middle, so a release that stopped at the first null would leave
    // the third value with 2 counts instead of 1.
    typename TestFixture::Record records[3] = {TestFixture::holding(first), TestFixture::holding(nullptr),
                                               TestFixture::holding(third)};
    EXPECT_EQ(0, TypeParam::list(records, 3));
    for (const auto& r : records) {
        EXPECT_EQ(nullptr, r.object_ref);
        EXPECT_TRUE(TestFixture::head_unchanged(r));
    }
    // Each value had 2 counts, ours and the record's; only ours is left.
    EXPECT_EQ(1u, first->_refcount_value());
    EXPECT_EQ(1u, third->_refcount_value());
    // All three slots are null now, so this pass has nothing to release and logs nothing.
    EXPECT_EQ(0, TypeParam::list(records, 3));  // again: harmless
    EXPECT_TRUE(this->lines().empty());
    first->_remove_ref();
    third->_remove_ref();
}

TYPED_TEST(RemoveRef, ListCountsAndBadArguments) {
    using Held = typename TestFixture::Held;
    Held* value = TypeParam::make();
    auto record = TestFixture::holding(value);

    EXPECT_EQ(0, TypeParam::list(&record, 0));  // count 0: the array is not touched
    EXPECT_EQ(value, record.object_ref);
    EXPECT_TRUE(this->lines().empty());

    // A negative count is refused before any slot is released, so the record keeps its value.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, TypeParam::list(&record, -1));
    EXPECT_EQ(value, record.object_ref);
    // Both arguments are bad here, but the NULL check wins and the negative count is not reported
    // as well.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, TypeParam::list(nullptr, -1));  // only the NULL line
    // In the order of the two refused calls; for DiskGroupKind the first names num_diskgroups and
    // the second diskgroups.
    const std::vector<std::string> expected = {
        std::string("Input argument '") + TypeParam::count_name + "' is negative (-1)",
        std::string("Input argument '") + TypeParam::array_name + "' is NULL"};
    EXPECT_EQ(expected, this->messages(OVRA_LOG_ERROR));
    // Counts lines of every level, so the two errors are all that was logged.
    EXPECT_EQ(2u, this->lines().size());
    for (const LogLine& l : this->lines()) {
        EXPECT_EQ(TypeParam::list_function, l.function);
        EXPECT_EQ("ovralib_removeref", l.file);
    }

    // None of the three calls so far dropped a count: ours and the record's are both open. The
    // valid call that follows releases the record's, going from 2 to 1.
    EXPECT_EQ(2u, value->_refcount_value());
    EXPECT_EQ(0, TypeParam::list(&record, 1));
    EXPECT_EQ(1u, value->_refcount_value());
    value->_remove_ref();
}

}  // namespace
}  // namespace recordtest
