// Disk volume, mount point, server type and global attribute functions,
// run against the stand-in TQR server; what was sent is read back from its
// journal.
#include "DiskServiceHelperInternal.h"
#include "case_names.h"
#include "library_fixture.h"
#include "ovralib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ovratest;

// True when a captured line has this level and exactly this text; an empty function name matches a
// line from any function. The whole message is compared, so a changed word in the library's text
// fails the test that names it.
bool logged(int level, const std::string& message, const std::string& function = "") {
    for (const LogLine& l : capturedLines())
        if (l.level == level && l.message == message && (function.empty() || l.function == function)) return true;
    return false;
}
// For absence checks: it ignores level and function, so a message that moved to another level
// would still be found.
bool logged_any_level(const std::string& message) {
    for (const LogLine& l : capturedLines())
        if (l.message == message) return true;
    return false;
}
// The level-2 lines of one function, in order.
std::vector<std::string> traces_of(const std::string& function) {
    std::vector<std::string> lines;
    for (const LogLine& l : capturedLines())
        if (l.function == function && l.level == 2) lines.push_back(l.message);
    return lines;
}

// A caller's record, zeroed, naming a volume and its group.
std::unique_ptr<ovra_diskvolumeinfo_t> volume_record(const char* name = "dv1", const char* group = "dg1") {
    // Zeroing leaves object_ref null, so a fresh record holds no server object and can be used as
    // an output or passed to a release at once. The default names dv1 and dg1 are the ones the
    // assertions below look for in what was sent and in what came back.
    auto r = std::make_unique<ovra_diskvolumeinfo_t>();
    std::memset(r.get(), 0, sizeof(*r));
    std::strcpy(r->diskvolume.name, name);
    std::strcpy(r->diskgroup.name, group);
    std::strcpy(r->diskgroup.server_type, "Pellumont");
    std::strcpy(r->diskgroup.master_server, "master1");
    return r;
}

// Wraps a volume with the given properties in the info object that the lookups answer with. The
// server type sits on the info object and not among the volume's properties, which is why a test
// can vary the two separately.
DS::DiskVolumeInfo_var volume_info(const Props& volume_props, const char* servertype = "Pellumont",
                                   const char* name = "dv1") {
    DS::DiskVolume_var volume = makeDiskVolume(name, "dv1-id", volume_props, 100);
    DiskVolumeInfoFields f;
    f.name = name;
    f.servertype = servertype;
    f.capacity = 1000;
    f.used = 400;
    return makeDiskVolumeInfo(volume, f);
}

// The answer to creations, updates, deletions and state changes. The 5000 turns up as
// total_capacity in the caller's record, a value the records here do not start with, so finding it
// proves that the output was filled from the answer.
DS::DiskVolume_var changed_volume(const Props& props = {}) { return makeDiskVolume("dv1", "dv1-id", props, 5000); }

class DiskVolumeTest : public LibraryTest {
protected:
    // Prints the captured lines only when the test has failed, so a failing run shows what the
    // library logged while a passing one stays quiet.
    void TearDown() override {
        LibraryTest::TearDown();
        if (HasFailure())
            for (const LogLine& l : capturedLines())
                std::cerr << l.level << " " << l.function << ": " << l.message << "\n";
    }
};

// ---------------------------------------------------------------------------
// Lookups by key record

struct KeyLookupCase : NamedCase {
    // True for the EX variant, which hands the server's object to the caller through object_ref;
    // the plain variant leaves object_ref null.
    bool ex;
    // True when the caller passes one record as both key and output, so the library has to read
    // the key before it overwrites the record.
    bool same_record;
};

class KeyLookup : public DiskVolumeTest, public ::testing::WithParamInterface<KeyLookupCase> {};

// Runs each variant with a separate output and with the key itself as output. The separate output
// starts with another group name, so dg1 in the result shows that the group was copied from the
// key. The journal then confirms that volume, group and database mode reached the server as
// arguments 0, 1 and 2.
TEST_P(KeyLookup, SlotAndDiskGroupFollowTheVariant) {
    const KeyLookupCase& c = GetParam();
    DS::DiskVolumeInfo_var answer = volume_info({{"OVRA::diskMediaId", "MID1"}});
    standin().script("getDiskVolumeInfo", answerWith(answer));

    auto key = volume_record();
    auto separate = volume_record("", "other-group");
    // Something the output held before: overwritten, never released.
    DS::DiskVolumeInfo_var previous = volume_info({});
    ovra_diskvolumeinfo_t* out = c.same_record ? key.get() : separate.get();
    // holdIn gives the record a count of its own beside the one in `previous`, so the object
    // stands at 2 here. The count is noted before the call to show whether the library touched it.
    holdIn(out->object_ref, previous.in());
    const CORBA::ULong previous_count = previous->_refcount_value();

    int rc = c.ex ? ovra_get_diskvolumeinfoEX(key.get(), 2, out) : ovra_get_diskvolumeinfo(key.get(), 2, out);
    ASSERT_EQ(0, rc);
    // An unchanged count means that the lookup wrote over the pointer without releasing it: these
    // functions treat the output's old content as uninitialised memory. A caller who reuses a
    // record must release it first, or that count is lost.
    EXPECT_EQ(previous_count, previous->_refcount_value());
    if (c.ex) {
        ASSERT_NE(nullptr, out->object_ref);
        EXPECT_NE(static_cast<void*>(previous.in()), out->object_ref);
        // One count, owned by the record: a single ovra_removeref_diskvolumeinfo gives the object
        // back. A second count here would be a leak for each caller.
        EXPECT_EQ(1u, refs<DS::DiskVolumeInfo>(out->object_ref));
        ovra_removeref_diskvolumeinfo(out);
    } else {
        EXPECT_EQ(nullptr, out->object_ref);
    }
    EXPECT_STREQ("MID1", out->disk_media_id);
    // The output carries the key's group whichever record it is.
    EXPECT_STREQ("dg1", out->diskgroup.name);
    EXPECT_STREQ("master1", out->diskgroup.master_server);

    auto calls = standin().calls("getDiskVolumeInfo");
    ASSERT_EQ(1u, calls.size());
    EXPECT_STREQ("dv1", calls[0].value<DS::DiskVolume>(0)->name());
    EXPECT_STREQ("dg1", calls[0].value<DS::DiskGroup>(1)->name());
    EXPECT_EQ(2, calls[0].lng(2));
    EXPECT_TRUE(logged(2, "Calling ovra->getDiskVolumeInfo()", "_get_diskvolumeinfo"));
    previous->_remove_ref();  // the count the output record had
}

INSTANTIATE_TEST_SUITE_P(Variants, KeyLookup,
                         ::testing::Values(KeyLookupCase{"ex_separate", true, false},
                                           KeyLookupCase{"ex_same", true, true},
                                           KeyLookupCase{"plain_separate", false, false},
                                           KeyLookupCase{"plain_same", false, true}),
                         LabelName());

// The answer names a different group, server-group, yet the record keeps "mine" and its id. A
// lookup by key trusts the group the caller wrote, unlike the lookups by media id, name and volume
// id, which take the group from the answer.
TEST_F(DiskVolumeTest, SameRecordKeepsTheGroupTheCallerWrote) {
    standin().script("getDiskVolumeInfo", answerWith(volume_info({{"OVRA::diskGroupName", "server-group"}})));
    auto record = volume_record("dv1", "mine");
    std::strcpy(record->diskgroup.id, "my-id");
    ASSERT_EQ(0, ovra_get_diskvolumeinfo(record.get(), 0, record.get()));
    EXPECT_STREQ("mine", record->diskgroup.name);
    EXPECT_STREQ("my-id", record->diskgroup.id);
}

// A nil answer has to be noticed before the output is cleared or the key's group is copied into
// it; the "keep" values would be gone if the order were reversed.
TEST_F(DiskVolumeTest, NilAnswerLeavesTheRecordUntouched) {
    standin().script("getDiskVolumeInfo", nilAnswer());
    auto key = volume_record();
    auto out = volume_record("keep", "keep-group");
    ASSERT_EQ(OVRA_E_NULL_RESULT, ovra_get_diskvolumeinfoEX(key.get(), 0, out.get()));
    EXPECT_STREQ("keep", out->diskvolume.name);
    EXPECT_STREQ("keep-group", out->diskgroup.name);
    EXPECT_EQ(nullptr, out->object_ref);
    EXPECT_TRUE(logged(16, "getDiskVolumeInfo returned NULL DiskVolumeInfo"));
}

// ---------------------------------------------------------------------------
// Lookups by media id, name and volume id

enum class Lookup { MediaId, MediaIdAndFlags, Name, VolumeId };

// One lookup function and the properties its answer carries. with_master defaults to true, so only
// the two no_master cases have to spell out false.
struct FillCase : NamedCase {
    Lookup lookup;
    bool with_group_name;
    bool with_master = true;
};

class DiskGroupFill : public DiskVolumeTest, public ::testing::WithParamInterface<FillCase> {
protected:
    // Both media id lookups use the same server operation; they differ only in what the library
    // reads out of the answer.
    const char* op_of(Lookup l) {
        switch (l) {
        case Lookup::Name: return "getDiskVolumeInfoByName";
        case Lookup::VolumeId: return "getDiskVolumeInfoByLegacyInfo";
        default: return "getDiskVolumeInfoByMediaId";
        }
    }
    // Calls the function that belongs to the enumerator with fixed keys. Only the flags variant
    // receives the flags pointer, so the other lookups cannot change it. The -1 at the end is for
    // a value outside the enumeration, which no case passes.
    int run(Lookup l, ovra_diskvolumeinfo_t* out, uint64_t* flags) {
        ovra_storageserver_t sts{};
        std::strcpy(sts.name, "sts1");
        std::strcpy(sts.server_type, "Pellumont");
        switch (l) {
        case Lookup::MediaId: return ovra_get_diskvolumeinfo_by_mediaid("MID7", out);
        case Lookup::MediaIdAndFlags: return ovra_get_diskvolumeinfo_and_flags_by_mediaid("MID7", out, flags);
        case Lookup::Name: return ovra_get_diskvolumeinfo_by_name("master1", &sts, "vol-id", out);
        case Lookup::VolumeId: return ovra_get_diskvolumeinfo_by_volumeid("master1", &sts, "vol-id", out);
        }
        return -1;
    }
};

// These lookups have no key record to copy a group from, so the library clears the whole output
// and fills the group from the answer: master and group name from the volume's properties, server
// type from the info object. Each missing property is logged at level 16 and leaves its field
// empty while the status stays 0.
TEST_P(DiskGroupFill, ClearsTheRecordAndFillsTheGroupFromTheAnswer) {
    const FillCase& c = GetParam();
    Props props = {{"OVRA::flags", "-1"}};
    if (c.with_master) props.push_back({"OVRA::master", "master9"});
    if (c.with_group_name) props.push_back({"OVRA::diskGroupName", "group9"});
    // A server type other than the one volume_record writes, so the value found in the output must
    // have come from the answer.
    standin().script(op_of(c.lookup), answerWith(volume_info(props, "Strandmere")));

    auto out = volume_record("", "stale-group");
    std::strcpy(out->diskgroup.id, "stale-id");
    // Stale content in a field that the answer does not set: finding 0 afterwards shows that the
    // entire record was cleared, not just the fields that are filled.
    out->reserved = 77;
    DS::DiskVolumeInfo_var previous = volume_info({});
    holdIn(out->object_ref, previous.in());  // cleared, not released
    uint64_t flags = 5;

    ASSERT_EQ(0, run(c.lookup, out.get(), &flags));
    EXPECT_EQ(nullptr, out->object_ref);
    // One count is held by `previous` and one was added by holdIn. Both are still there, so
    // clearing the record dropped the pointer without releasing it; the test gives the second
    // count back itself at the end.
    EXPECT_EQ(2u, previous->_refcount_value());
    EXPECT_EQ(0, out->reserved);
    EXPECT_STREQ("", out->diskgroup.id);
    EXPECT_STREQ("dv1", out->diskvolume.name);
    if (c.with_master) {
        EXPECT_STREQ("master9", out->diskgroup.master_server);
        EXPECT_TRUE(logged(2, "diskvolumeinfo.diskgroup.master_server = master9"));
    } else {
        EXPECT_STREQ("", out->diskgroup.master_server);
        EXPECT_TRUE(logged(16, "DiskServiceHelper::getPropertyByName returned NULL OVRA::master"));
    }
    EXPECT_STREQ("Strandmere", out->diskgroup.server_type);
    EXPECT_TRUE(logged(2, "diskvolumeinfo.diskgroup.server_type = Strandmere"));
    if (c.with_group_name) {
        EXPECT_STREQ("group9", out->diskgroup.name);
        EXPECT_TRUE(logged(2, "diskvolumeinfo.diskgroup.name = group9"));
    } else {
        EXPECT_STREQ("", out->diskgroup.name);
        EXPECT_TRUE(logged(16, "DiskServiceHelper::getPropertyByName returned NULL OVRA::diskGroupName"));
    }
    // The property text "-1" is read as a signed number and handed out in an unsigned one, which
    // gives UINT64_MAX. For the other lookups the variable keeps the 5 it started with, as they
    // have no way to write it.
    if (c.lookup == Lookup::MediaIdAndFlags) {
        EXPECT_EQ(UINT64_MAX, flags);
        EXPECT_TRUE(logged(2, "diskvolumeinfo.volume.flags = -1"));
    } else
        EXPECT_EQ(5u, flags);
    previous->_remove_ref();
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, DiskGroupFill,
    ::testing::Values(FillCase{"mediaid", Lookup::MediaId, true}, FillCase{"mediaid_no_group", Lookup::MediaId, false},
                      FillCase{"mediaid_no_master", Lookup::MediaId, true, false},
                      FillCase{"mediaid_flags", Lookup::MediaIdAndFlags, true}, FillCase{"name", Lookup::Name, true},
                      FillCase{"name_no_group", Lookup::Name, false}, FillCase{"volumeid", Lookup::VolumeId, true},
                      FillCase{"volumeid_no_group", Lookup::VolumeId, false},
                      FillCase{"volumeid_no_master", Lookup::VolumeId, true, false}),
    LabelName());

// The two operations take the same four strings in a different order: by name it is master, server
// type, volume id, storage server; by volume id it is master, storage server, server type, volume
// id. As all of them are strings, a swap would compile and show up only here.
TEST_F(DiskVolumeTest, NameAndVolumeIdSendTheFourStringsInTheirOwnOrder) {
    standin().script("getDiskVolumeInfoByName", answerWith(volume_info({})));
    standin().script("getDiskVolumeInfoByLegacyInfo", answerWith(volume_info({})));
    ovra_storageserver_t sts{};
    std::strcpy(sts.name, "sts1");
    std::strcpy(sts.server_type, "Ostraquin");
    auto out = volume_record();
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_by_name("master1", &sts, "vol-id", out.get()));
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_by_volumeid("master1", &sts, "vol-id", out.get()));

    const struct {
        const char* op;
        std::vector<std::string> args;
    } expected[] = {
        {"getDiskVolumeInfoByName", {"master1", "Ostraquin", "vol-id", "sts1"}},
        {"getDiskVolumeInfoByLegacyInfo", {"master1", "sts1", "Ostraquin", "vol-id"}},
    };
    for (const auto& e : expected) {
        auto calls = standin().calls(e.op);
        ASSERT_EQ(1u, calls.size()) << e.op;
        for (size_t i = 0; i < e.args.size(); ++i) EXPECT_EQ(e.args[i], calls[0].str(i)) << e.op << " arg " << i;
    }
}

// A missing flags property is not a failure: the status is 0, a level-16 line is logged, and the
// caller's 42 stays. A caller must therefore set the variable beforehand to be able to tell this
// case apart.
TEST_F(DiskVolumeTest, FlagsByMediaIdWithoutFlagsKeepsTheCallersValue) {
    standin().script("getDiskVolumeInfoByMediaId", answerWith(volume_info({{"OVRA::diskGroupName", "g"}})));
    auto out = volume_record();
    uint64_t flags = 42;
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_and_flags_by_mediaid("MID7", out.get(), &flags));
    EXPECT_EQ(42u, flags);
    EXPECT_TRUE(logged(16, "DiskServiceHelper::getPropertyByName returned NULL OVRA::flags"));
}

// The journal is empty, without even a probe, so the pointer is checked before the library
// contacts the server.
TEST_F(DiskVolumeTest, FlagsByMediaIdRefusesANullFlagsPointerBeforeConnecting) {
    auto out = volume_record();
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_get_diskvolumeinfo_and_flags_by_mediaid("MID7", out.get(), nullptr));
    EXPECT_TRUE(logged(16, "Input argument 'flags' is NULL"));
    EXPECT_TRUE(standin().journal().empty());
}

// The info object can arrive without a volume. The group name and flags, which live on the volume,
// stay empty and unchanged, while the server type is still filled because it sits on the info
// object itself.
TEST_F(DiskVolumeTest, AnswerWithoutAVolumeDoesNotCrash) {
    DiskVolumeInfoFields f;
    f.name = "bare";
    f.servertype = "Pellumont";
    standin().script("getDiskVolumeInfoByMediaId", answerWith(makeDiskVolumeInfo(nullptr, f)));
    auto out = volume_record();
    uint64_t flags = 3;
    EXPECT_EQ(0, ovra_get_diskvolumeinfo_and_flags_by_mediaid("MID7", out.get(), &flags));
    EXPECT_EQ(3u, flags);
    EXPECT_STREQ("", out->diskgroup.name);
    EXPECT_STREQ("Pellumont", out->diskgroup.server_type);
}

// An answer the record cannot be filled from (no volume) is logged under
// the name each lookup was asked by, and the status stays 0.
TEST_F(DiskVolumeTest, FailedExtractionNamesWhatTheLookupWasAskedBy) {
    DiskVolumeInfoFields f;
    f.name = "answer";
    f.servertype = "Pellumont";
    // clang-format off
    const struct {
        // The function name the log line must carry. The EX lookup logs under the internal
        // function it shares with the plain one, and so that name is expected here.
        const char* function;
        const char* op;
        const char* message;
        // Each entry is a lambda without captures, which converts to a plain function pointer. The
        // key is used by the lookup by key record alone; the other lookups send fixed strings, and
        // the load takes its key from the output record.
        int (*call)(ovra_diskvolumeinfo_t* key, ovra_diskvolumeinfo_t* out);
    } cases[] = {
        {"_get_diskvolumeinfo", "getDiskVolumeInfo", "Failed to extract diskvolumeinfo for keyname",
         [](ovra_diskvolumeinfo_t* key, ovra_diskvolumeinfo_t* out) { return ovra_get_diskvolumeinfoEX(key, 0, out); }},
        {"ovra_get_diskvolumeinfo_by_mediaid", "getDiskVolumeInfoByMediaId", "Failed to extract diskvolumeinfo for MID7",
         [](ovra_diskvolumeinfo_t*, ovra_diskvolumeinfo_t* out) { return ovra_get_diskvolumeinfo_by_mediaid("MID7", out); }},
        {"ovra_get_diskvolumeinfo_by_name", "getDiskVolumeInfoByName", "Failed to extract diskvolumeinfo for vol-id",
         [](ovra_diskvolumeinfo_t*, ovra_diskvolumeinfo_t* out) {
             ovra_storageserver_t sts{};
             return ovra_get_diskvolumeinfo_by_name("m", &sts, "vol-id", out);
         }},
        {"ovra_get_diskvolumeinfo_by_volumeid", "getDiskVolumeInfoByLegacyInfo",
         "Failed to extract diskvolumeinfo for vol-id",
         [](ovra_diskvolumeinfo_t*, ovra_diskvolumeinfo_t* out) {
             ovra_storageserver_t sts{};
             return ovra_get_diskvolumeinfo_by_volumeid("m", &sts, "vol-id", out);
         }},
        {"ovra_diskvolume_load", "getDiskVolumeInfo", "Failed to extract diskvolumeinfo for outname",
         [](ovra_diskvolumeinfo_t*, ovra_diskvolumeinfo_t* out) { return ovra_diskvolume_load(out, 1); }},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        standin().clearJournal();
        standin().script(c.op, answerWith(makeDiskVolumeInfo(nullptr, f)));
        // Key and output have different names so that the logged message shows which one the
        // function used: keyname for the lookup by key, outname for the load, whose one record is
        // both.
        auto key = volume_record("keyname");
        auto out = volume_record("outname");
        capturedLines().clear();
        EXPECT_EQ(0, c.call(key.get(), out.get()));
        EXPECT_TRUE(logged(8, c.message, c.function));
        // Releases whatever object the call left in the record; a failed extraction with status 0
        // does not mean that the record holds nothing.
        ovra_removeref_diskvolumeinfo(out.get());
    }
}

// ---------------------------------------------------------------------------
// List

TEST_F(DiskVolumeTest, ListFillsUpToTheCapacityAndHoldsEachEntry) {
    DS::DiskVolumeInfo_var a = volume_info({}, "Pellumont", "a");
    DS::DiskVolumeInfo_var b = volume_info({}, "Pellumont", "b");
    DS::DiskVolumeInfo_var c = volume_info({}, "Pellumont", "c");
    // Three elements for a capacity of two: the list call must stop at the capacity and still
    // report how many there are.
    standin().script("getDiskVolumeInfoList", answerWith(seqOf<DS::DiskVolumeInfoSeq>(a, b, c)));

    ovra_diskgroup_t group{};
    std::strcpy(group.name, "listgroup");
    std::strcpy(group.master_server, "m");
    std::vector<ovra_diskvolumeinfo_t> entries(3);
    std::memset(entries.data(), 0, sizeof(ovra_diskvolumeinfo_t) * 3);
    std::strcpy(entries[2].diskvolume.name, "untouched");
    int avail = -1;
    // Stands in for an empty server list. The pointer may not be null even when the count is 0, so
    // a dummy record is passed.
    ovra_storageserver_t none{};

    ASSERT_EQ(0, ovra_get_diskvolumeinfo_list(&none, 0, &group, 1, entries.data(), 2, &avail));
    // The number the server answered with, not the number written. Comparing 3 with the capacity
    // of 2 is how a caller learns that the list was cut and that a larger array is needed.
    EXPECT_EQ(3, avail);
    const char* names[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(names[i], entries[i].diskvolume.name);
        EXPECT_STREQ("listgroup", entries[i].diskgroup.name);
        ASSERT_NE(nullptr, entries[i].object_ref);
        // Each filled entry owns one count, independent of the other entries, so the caller has to
        // release as many entries as were filled: here two, not the three reported as available.
        EXPECT_EQ(1u, refs<DS::DiskVolumeInfo>(entries[i].object_ref));
    }
    EXPECT_STREQ("untouched", entries[2].diskvolume.name);
    EXPECT_EQ(0, ovra_removeref_diskvolumeinfo_list(entries.data(), 2));

    auto calls = standin().calls("getDiskVolumeInfoList");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0u, calls[0].seq<DS::StorageServerSeq>(0).length());
    EXPECT_STREQ("listgroup", calls[0].value<DS::DiskGroup>(1)->name());
}

// A nil element keeps its place: entry 0 is cleared and logged, entry 1 still gets "a", and the
// available count is 2. Indexes in the output therefore match those in the answer, and a caller
// can meet an entry without an object.
TEST_F(DiskVolumeTest, ListWithANilElementLeavesItsEntryCleared) {
    DS::DiskVolumeInfo_var a = volume_info({}, "Pellumont", "a");
    DS::DiskVolumeInfo_var nil;
    standin().script("getDiskVolumeInfoList", answerWith(seqOf<DS::DiskVolumeInfoSeq>(nil, a)));
    ovra_diskgroup_t group{};
    std::vector<ovra_diskvolumeinfo_t> entries(2);
    // Non-zero bytes everywhere, so that a null object_ref and an empty name in entry 0 prove the
    // library cleared it rather than skipped it.
    std::memset(entries.data(), 0xAB, sizeof(ovra_diskvolumeinfo_t) * 2);
    int avail = 0;
    ovra_storageserver_t none{};
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_list(&none, 0, &group, 0, entries.data(), 2, &avail));
    EXPECT_EQ(2, avail);
    EXPECT_EQ(nullptr, entries[0].object_ref);
    EXPECT_STREQ("", entries[0].diskvolume.name);
    EXPECT_TRUE(logged(8, "Failed to extract diskvolumeinfo #0"));
    EXPECT_STREQ("a", entries[1].diskvolume.name);
    ovra_removeref_diskvolumeinfo(&entries[1]);
}

// ---------------------------------------------------------------------------
// State changes

struct StateCase : NamedCase {
    // Selects ovra_update_diskvolume_internal_state, which resets the committed spaces before it
    // changes the state.
    bool internal;
    int state;
    // The state number expected on the wire. The caller's 1 and 2 become 2 and 3 for the ordinary
    // change, and 4 and 5 for the internal one.
    int sent;
};

class StateChange : public DiskVolumeTest, public ::testing::WithParamInterface<StateCase> {};

// An ordinary change sends one operation. An internal one first sends updateDiskVolume with both
// committed spaces at zero, then the state change. Both operations are scripted for every case, so
// an unwanted reset would be answered normally and is caught by the comparison of the operation
// list.
TEST_P(StateChange, TranslatesTheStateAndResetsSpaceFirstForInternalStates) {
    const StateCase& c = GetParam();
    standin().script("updateDiskVolume", answerWith(changed_volume()));
    standin().script("updateDiskVolumeState", answerWith(changed_volume()));
    auto key = volume_record();
    auto out = volume_record("", "other");
    int rc = c.internal ? ovra_update_diskvolume_internal_state(key.get(), c.state, 1, out.get(), "why")
                        : ovra_update_diskvolume_state(key.get(), c.state, 1, out.get(), "why");
    ASSERT_EQ(0, rc);

    auto journal = standin().journal();
    std::vector<std::string> ops;
    // The library probes a cached connection with ping, so whether one appears depends on what ran
    // before. Leaving pings out keeps the comparison to the operations that matter.
    for (const auto& call : journal)
        if (call.op != "ping") ops.push_back(call.op);
    std::vector<std::string> expected_ops;
    if (c.internal) expected_ops.push_back("updateDiskVolume");
    expected_ops.push_back("updateDiskVolumeState");
    EXPECT_EQ(expected_ops, ops);

    if (c.internal) {
        auto reset = standin().calls("updateDiskVolume");
        // The reset carries just these two properties and no audit reason; the reason travels with
        // the state change that follows.
        EXPECT_EQ((Props{{"OVRA::committedSpace", "0"}, {"OVRA::preCommittedSpace", "0"}}),
                  propsOf(reset[0].value<DS::DiskVolume>(0)->properties()));
    }
    auto change = standin().calls("updateDiskVolumeState");
    // Argument 3 is the translated state and argument 2 the database mode, passed on unchanged.
    EXPECT_EQ(c.sent, change[0].lng(3));
    EXPECT_EQ(1, change[0].lng(2));
    EXPECT_EQ((Props{{"OVRA::AuditReason", "why"}}), propsOf(change[0].value<DS::DiskVolume>(0)->properties()));
    EXPECT_STREQ("dg1", out->diskgroup.name);
    EXPECT_EQ(5000, out->total_capacity);
    EXPECT_EQ(nullptr, out->object_ref);
}

INSTANTIATE_TEST_SUITE_P(States, StateChange,
                         ::testing::Values(StateCase{"up", false, 1, 2}, StateCase{"down", false, 2, 3},
                                           StateCase{"internal_up", true, 1, 4},
                                           StateCase{"internal_down", true, 2, 5}),
                         LabelName());

// Every pointer is null as well, yet the line logged is about the state: the state is converted
// before the pointers are looked at. The empty journal shows that nothing was sent, and for the
// internal variant that no reset went out ahead of the refusal.
TEST_F(DiskVolumeTest, UnknownStatesAreRefusedBeforeAnythingElse) {
    for (int state : {0, 3, -1}) {
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_update_diskvolume_state(nullptr, state, 0, nullptr, nullptr));
        EXPECT_TRUE(logged(16, "Failed to convert State (error=2050200)", "ovra_update_diskvolume_state"));
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_update_diskvolume_internal_state(nullptr, state, 0, nullptr, nullptr));
        EXPECT_TRUE(logged(16, "Failed to convert State (error=2050200)", "ovra_update_diskvolume_internal_state"));
    }
    EXPECT_TRUE(standin().journal().empty());
}

// The reset is the first of two steps. If it fails, its error code is returned and the state must
// stay as it was, so no updateDiskVolumeState may appear.
TEST_F(DiskVolumeTest, FailedResetStopsTheInternalStateChange) {
    standin().script("updateDiskVolume", serviceException(2050010, "refused", 1));
    auto record = volume_record();
    EXPECT_EQ(2050010, ovra_update_diskvolume_internal_state(record.get(), 1, 0, record.get(), nullptr));
    EXPECT_TRUE(standin().calls("updateDiskVolumeState").empty());
}

// ---------------------------------------------------------------------------
// What a deletion or state change answers for the audit number of its result

struct AuditCase : NamedCase {
    const char* audit;  // NULL: no property
    // The status the functions must answer. Audit number 108 is translated to 2000053, while 7
    // passes through as it is; 0 and an absent property both mean success.
    int expected;
};

class VolumeAuditStatus : public DiskVolumeTest, public ::testing::WithParamInterface<AuditCase> {};

// A non-zero audit number becomes the return status although the operation itself was carried out.
// The record is filled all the same, as committed_space 12 shows, so a caller may find valid
// output next to a non-zero status.
TEST_P(VolumeAuditStatus, DeletionAndStateChangeAnswerTheAuditNumber) {
    const AuditCase& c = GetParam();
    Props props = {{"OVRA::committedSpace", "12"}};
    if (c.audit) props.push_back({"OVRA::AuditSucess", c.audit});
    standin().script("deleteDiskVolume", answerWith(changed_volume(props)));
    standin().script("updateDiskVolumeState", answerWith(changed_volume(props)));
    // Two creations follow below, so two replies are scripted; a scripted reply that carries a
    // value serves one call.
    standin().script("createDiskVolume",
                     std::vector<StandIn::Reply>{answerWith(changed_volume(props)), answerWith(changed_volume(props))});

    auto key = volume_record();
    auto out = volume_record("", "");
    EXPECT_EQ(c.expected, ovra_delete_diskvolume(key.get(), 0, out.get(), nullptr));
    EXPECT_EQ(12, out->committed_space);
    EXPECT_STREQ("dg1", out->diskgroup.name);
    auto out2 = volume_record("", "");
    EXPECT_EQ(c.expected, ovra_update_diskvolume_state(key.get(), 1, 0, out2.get(), nullptr));
    EXPECT_EQ(12, out2->committed_space);

    // The creations read no audit result.
    ovra_disk_t disk{};
    auto out3 = volume_record("", "");
    // The answer carries the same audit property as above, and the status is still 0: creation
    // does not turn the audit number into a status.
    EXPECT_EQ(0, ovra_create_diskvolume_from_diskvolumeinfo(key.get(), &disk, 1, 0, out3.get(), "why"));
    EXPECT_EQ(12, out3->committed_space);
    EXPECT_EQ(0, ovra_create_diskvolume(key.get(), &disk, 1, 0, out3.get()));

    // No reason given: none sent.
    EXPECT_TRUE(propsOf(standin().calls("deleteDiskVolume")[0].value<DS::DiskVolume>(0)->properties()).empty());
    EXPECT_TRUE(propsOf(standin().calls("updateDiskVolumeState")[0].value<DS::DiskVolume>(0)->properties()).empty());
}

INSTANTIATE_TEST_SUITE_P(Numbers, VolumeAuditStatus,
                         ::testing::Values(AuditCase{"audit_108", "108", 2000053}, AuditCase{"audit_0", "0", 0},
                                           AuditCase{"absent", nullptr, 0}, AuditCase{"audit_7", "7", 7}),
                         LabelName());

// An empty reason is still a reason: it is sent as a property with empty text, whereas a null
// pointer sends no property at all. The same record serves as key and output, so the volume has to
// be built from it before the answer is written back.
TEST_F(DiskVolumeTest, DeletionSendsTheReasonWithTheVolume) {
    standin().script("deleteDiskVolume", answerWith(changed_volume()));
    auto record = volume_record();
    ASSERT_EQ(0, ovra_delete_diskvolume(record.get(), 2, record.get(), ""));
    auto call = standin().calls("deleteDiskVolume")[0];
    EXPECT_EQ((Props{{"OVRA::AuditReason", ""}}), propsOf(call.value<DS::DiskVolume>(0)->properties()));
    EXPECT_EQ(2, call.lng(2));
}

// ---------------------------------------------------------------------------
// The held object: load, flags, readers

TEST_F(DiskVolumeTest, LoadReleasesFirstAndSendsModeOneWithTwoGroupProperties) {
    // Runs the load without and with filling. In both cases the record ends up holding the new
    // object; only with 1 are its plain fields overwritten from the answer.
    for (int fill : {0, 1}) {
        standin().clearJournal();
        standin().script("getDiskVolumeInfo", answerWith(volume_info({{"OVRA::committedSpace", "99"}})));
        auto record = volume_record("dv1", "dg1");
        // An empty master server is still sent, as a property with empty text, while the media
        // server set on the next line must not be sent. The exact comparison of the group's
        // properties further down checks both.
        record->diskgroup.master_server[0] = '\0';
        std::strcpy(record->diskgroup.access_media_server, "not sent");
        record->committed_space = 1;
        DS::DiskVolumeInfo_var older = volume_info({});
        holdIn(record->object_ref, older.in());
        capturedLines().clear();

        ASSERT_EQ(0, ovra_diskvolume_load(record.get(), fill));
        // Down from 2 to 1: the load releases the object the record held. This is the opposite of
        // the lookups, which overwrite the pointer, so a record passed to the load must have a
        // valid or null object_ref and not uninitialised memory.
        EXPECT_EQ(1u, older->_refcount_value());
        ASSERT_NE(nullptr, record->object_ref);
        EXPECT_NE(static_cast<void*>(older.in()), record->object_ref);
        EXPECT_EQ(1u, refs<DS::DiskVolumeInfo>(record->object_ref));
        EXPECT_TRUE(logged(2, "Found older DiskVolumeInfo object reference, remomving it"));
        // With fill the value 99 comes from the answer; without it the record keeps the 1 set
        // above.
        EXPECT_EQ(fill ? 99 : 1, record->committed_space);

        auto call = standin().calls("getDiskVolumeInfo").at(0);
        // The load takes no database mode from its caller; it sends 1 each time.
        EXPECT_EQ(1, call.lng(2));
        EXPECT_STREQ("dv1", call.value<DS::DiskVolume>(0)->name());
        DS::DiskGroup_var group = call.value<DS::DiskGroup>(1);
        EXPECT_STREQ("dg1", group->name());
        EXPECT_EQ((Props{{"OVRA::master", ""}, {"OVRA::servertype", "Pellumont"}}), propsOf(group->properties()));
        ovra_removeref_diskvolumeinfo(record.get());
    }
}

// The older object is released before the request is made, so a load that fails leaves object_ref
// null. A caller cannot go on using the previous object after a failed reload.
TEST_F(DiskVolumeTest, FailedLoadLeavesTheRecordHoldingNothing) {
    standin().script("getDiskVolumeInfo", nilAnswer());
    auto record = volume_record();
    DS::DiskVolumeInfo_var older = volume_info({});
    holdIn(record->object_ref, older.in());
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovra_diskvolume_load(record.get(), 1));
    EXPECT_EQ(nullptr, record->object_ref);
    EXPECT_EQ(1u, older->_refcount_value());
}

// Setting flags on a record that holds nothing creates an object and leaves the record as its one
// owner. The second call replaces the value: -1 is stored as signed text and read back as
// UINT64_MAX.
TEST_F(DiskVolumeTest, SetFlagsReplacesTheFlagsThatReadersSee) {
    auto record = volume_record();
    ASSERT_EQ(0, ovra_set_diskvolume_flags(record.get(), 4096));
    ASSERT_NE(nullptr, record->object_ref);
    EXPECT_EQ(1u, refs<DS::DiskVolumeInfo>(record->object_ref));
    uint64_t flags = 0;
    ASSERT_EQ(0, ovra_diskvolume_flags(record.get(), &flags));
    EXPECT_EQ(4096u, flags);

    ASSERT_EQ(0, ovra_set_diskvolume_flags(record.get(), -1));
    ASSERT_EQ(0, ovra_diskvolume_flags(record.get(), &flags));
    EXPECT_EQ(UINT64_MAX, flags);
    EXPECT_EQ(1u, refs<DS::DiskVolumeInfo>(record->object_ref));

    int flag_properties = 0;
    auto* held = static_cast<DS::DiskVolumeInfo*>(record->object_ref);
    // The comparison adds 1 for each property of that name. A sum of 1 shows that the second call
    // changed the existing property; appending another would go unnoticed by the readers, which
    // take the first of the name.
    for (const auto& p : propsOf(held->volume()->properties())) flag_properties += p.first == "OVRA::flags";
    EXPECT_EQ(1, flag_properties);
    EXPECT_EQ(0, ovra_removeref_diskvolumeinfo(record.get()));
}

// With an object already held, the flags are changed inside it. The pointer stays the same and the
// count stays at 2, one for `info` and one for the record, so setting flags neither replaces the
// object nor takes a reference.
TEST_F(DiskVolumeTest, SetFlagsOnAHeldObjectKeepsItsSingleCount) {
    DS::DiskVolumeInfo_var info = volume_info({{"OVRA::flags", "1"}});
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    ASSERT_EQ(0, ovra_set_diskvolume_flags(record.get(), 8));
    EXPECT_EQ(info.in(), record->object_ref);
    EXPECT_EQ(2u, info->_refcount_value());
    uint64_t flags = 0;
    ASSERT_EQ(0, ovra_diskvolume_flags(record.get(), &flags));
    EXPECT_EQ(8u, flags);
    ovra_removeref_diskvolumeinfo(record.get());
    EXPECT_EQ(1u, info->_refcount_value());
}

// The five readers share one implementation and differ in the property they look up. For each of
// them this walks through the property found twice, the property missing, a null result pointer,
// and a record that holds nothing.
TEST_F(DiskVolumeTest, ReadersReadTheirPropertyOfTheHeldObject) {
    using Reader = int (*)(const ovra_diskvolumeinfo_t*, uint64_t*);
    const struct {
        Reader reader;
        const char* property;
    } readers[] = {
        {ovra_diskvolume_flags, "OVRA::flags"},
        {ovra_diskvolume_physcapacity, "OVRA::totalPhysicalCapacity"},
        {ovra_diskvolume_freephys, "OVRA::freePhysicalSpace"},
        {ovra_diskvolume_num_active_read_streams, "OVRA::activeReadStreams"},
        {ovra_diskvolume_num_active_write_streams, "OVRA::activeWriteStreams"},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.property);
        auto record = volume_record();
        // An unrelated property comes first and the wanted one appears twice. The first value, -2,
        // must win, and it wraps to 18446744073709551614 in the unsigned result.
        DS::DiskVolumeInfo_var with = volume_info({{"other", "1"}, {r.property, "-2"}, {r.property, "5"}});
        holdIn(record->object_ref, with.in());
        uint64_t value = 0;
        EXPECT_EQ(0, r.reader(record.get(), &value));
        EXPECT_EQ(static_cast<uint64_t>(-2), value);  // the first of the name
        ovra_removeref_diskvolumeinfo(record.get());

        DS::DiskVolumeInfo_var without = volume_info({{"other", "1"}});
        holdIn(record->object_ref, without.in());
        capturedLines().clear();
        value = 7;
        // A missing property gives the same status as a bad argument, but without a log line and
        // with the caller's 7 left alone. The log tells the two apart, the status does not.
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, r.reader(record.get(), &value));
        EXPECT_EQ(7u, value);
        EXPECT_TRUE(capturedLines().empty());
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, r.reader(record.get(), nullptr));
        EXPECT_TRUE(logged(16, "Input argument 'payload' is NULL", "_ovra_diskvolume_payload"));
        ovra_removeref_diskvolumeinfo(record.get());

        // The release just above also set object_ref to null, so this call meets a record that
        // holds nothing and says so in the log.
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, r.reader(record.get(), &value));
        EXPECT_TRUE(logged(16, "DiskVolumeInfo object reference is NULL", "_ovra_diskvolume_payload"));
    }
}

// ---------------------------------------------------------------------------
// Replication specifications

TEST_F(DiskVolumeTest, ReplicationReadersCountEachKindInOrder) {
    // Sources and targets are mixed with another property on purpose. Each reader counts within
    // its own kind, so target 1 is T1 although it is the fourth property, and there is no source
    // 1.
    DS::DiskVolumeInfo_var info = volume_info({{"OVRA::ReplicationTargetSpec", "T0"},
                                               {"OVRA::flags", "1"},
                                               {"OVRA::ReplicationSourceSpec", "S0"},
                                               {"OVRA::ReplicationTargetSpec", "T1"}});
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    using Reader = int (*)(const ovra_diskvolumeinfo_t*, int, char*, int);
    const struct {
        Reader reader;
        int index;
        int rc;
        const char* text;
    } cases[] = {
        {ovra_get_diskvolume_reptarget, 0, 0, "T0"},
        {ovra_get_diskvolume_reptarget, 1, 0, "T1"},
        {ovra_get_diskvolume_reptarget, 2, OVRA_E_REPLICATION_SPEC_NOT_FOUND, "unchanged"},
        {ovra_get_diskvolume_repsource, 0, 0, "S0"},
        {ovra_get_diskvolume_repsource, 1, OVRA_E_REPLICATION_SPEC_NOT_FOUND, "unchanged"},
        {ovra_get_diskvolume_repsource, -1, OVRA_E_REPLICATION_SPEC_NOT_FOUND, "unchanged"},
    };
    for (const auto& c : cases) {
        // A fresh buffer for each case, so that "unchanged" after an index that is out of range,
        // too high or negative, shows that nothing was written.
        char buffer[16] = "unchanged";
        EXPECT_EQ(c.rc, c.reader(record.get(), c.index, buffer, sizeof buffer)) << c.index;
        EXPECT_STREQ(c.text, buffer) << c.index;
    }
    // Still one count for `info` and one for the record: reading leaves no reference behind.
    EXPECT_EQ(2u, info->_refcount_value());
    ovra_removeref_diskvolumeinfo(record.get());
}

// The length is the size of the buffer including the terminator: 5 leaves room for four
// characters, so "abcdefghij" is cut to "abcd" and the status is still 0. A caller is not told
// that the value was cut.
TEST_F(DiskVolumeTest, ReplicationReaderCutsAndZeroFillsTheBuffer) {
    DS::DiskVolumeInfo_var info = volume_info({{"OVRA::ReplicationSourceSpec", "abcdefghij"}});
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(0, ovra_get_diskvolume_repsource(record.get(), 0, buffer, 5));
    EXPECT_STREQ("abcd", buffer);
    EXPECT_EQ('x', buffer[5]);  // nothing beyond length is written

    // A short value: every byte from its terminator up to length is zero.
    ASSERT_EQ(0, ovra_set_diskvolume_reptarget(record.get(), "ab"));
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(0, ovra_get_diskvolume_reptarget(record.get(), 0, buffer, 7));
    // Seven bytes are written, "ab" and five zeros, and the eighth keeps its 'x'. The explicit
    // length is needed on both strings because they contain zero bytes.
    EXPECT_EQ(std::string("ab\0\0\0\0\0x", 8), std::string(buffer, 8));
    ovra_removeref_diskvolumeinfo(record.get());
}

// A negative length is refused; a length of 0 is a buffer that takes
// nothing: the source or target is found but nothing is written.
TEST_F(DiskVolumeTest, ReplicationReaderLengthRules) {
    DS::DiskVolumeInfo_var info = volume_info({{"OVRA::ReplicationSourceSpec", "S0"}});
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    char buffer[4] = "zz";
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_get_diskvolume_repsource(record.get(), 0, buffer, -1));
    EXPECT_TRUE(logged(16, "Input argument 'length' is negative (-1)"));
    capturedLines().clear();
    EXPECT_EQ(0, ovra_get_diskvolume_repsource(record.get(), 0, buffer, 0));
    // Even when nothing can be written, the status still tells whether the specification exists,
    // so a length of 0 can be used to count them. Index 1 is not found, and neither call logs a
    // line.
    EXPECT_EQ(OVRA_E_REPLICATION_SPEC_NOT_FOUND, ovra_get_diskvolume_repsource(record.get(), 1, buffer, 0));
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_STREQ("zz", buffer);
    // One byte has room for the terminator alone, so the result is an empty string, in contrast to
    // a length of 0, which leaves "zz" in place.
    EXPECT_EQ(0, ovra_get_diskvolume_repsource(record.get(), 0, buffer, 1));
    EXPECT_STREQ("", buffer);
    ovra_removeref_diskvolumeinfo(record.get());
}

// A specification whose value is null is passed over and does not use up an index: T1 moves to
// index 0 and index 1 is not found.
TEST_F(DiskVolumeTest, ReplicationReaderSkipsASpecificationWithoutAValue) {
    DS::DiskVolumeInfo_var info =
        volume_info({{"OVRA::ReplicationTargetSpec", "T0"}, {"OVRA::ReplicationTargetSpec", "T1"}});
    // The null is put in after the object is built. The cast to char* picks the overload of
    // value() that takes a string pointer.
    info->volume()->properties()[0]->value(static_cast<char*>(nullptr));
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    char buffer[8] = "keep";
    ASSERT_EQ(0, ovra_get_diskvolume_reptarget(record.get(), 0, buffer, sizeof buffer));
    EXPECT_STREQ("T1", buffer);
    EXPECT_EQ(OVRA_E_REPLICATION_SPEC_NOT_FOUND, ovra_get_diskvolume_reptarget(record.get(), 1, buffer, sizeof buffer));
    ovra_removeref_diskvolumeinfo(record.get());
}

// Unlike ovra_set_diskvolume_flags, which creates an object when the record holds none, the
// replication setters refuse. All four calls log the same line, and object_ref must still be null
// afterwards.
TEST_F(DiskVolumeTest, ReplicationFunctionsNeedAHeldObject) {
    auto record = volume_record();
    char buffer[8];
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_get_diskvolume_repsource(record.get(), 0, buffer, 8));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_get_diskvolume_reptarget(record.get(), 0, buffer, 8));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_diskvolume_repsource(record.get(), "S"));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_diskvolume_reptarget(record.get(), "T"));
    int lines = 0;
    for (const auto& l : capturedLines())
        lines += l.level == 16 && l.message == "diskvolumeinfo object reference is NULL";
    EXPECT_EQ(4, lines);
    EXPECT_EQ(nullptr, record->object_ref);
}

// The setters keep a count of all specifications, sources and targets together, in a property of
// its own. The first call adds it with 1 and the second updates it to 2. A creation from this
// record then sends the held properties along, so the server receives flags, count and both
// specifications.
TEST_F(DiskVolumeTest, AddedSpecificationsAreCountedAndTravelWithTheCreation) {
    auto record = volume_record();
    ASSERT_EQ(0, ovra_set_diskvolume_flags(record.get(), 16));
    ASSERT_EQ(0, ovra_set_diskvolume_repsource(record.get(), "S0"));
    EXPECT_TRUE(logged(2, "add new OVRA_iPROP_REPL_SOURCE_AND_TARGET_SPEC_COUNT"));
    ASSERT_EQ(0, ovra_set_diskvolume_reptarget(record.get(), "T0"));
    EXPECT_TRUE(logged(2, "update existing OVRA_iPROP_REPL_SOURCE_AND_TARGET_SPEC_COUNT to2"));
    char buffer[8];
    ASSERT_EQ(0, ovra_get_diskvolume_reptarget(record.get(), 0, buffer, sizeof buffer));
    EXPECT_STREQ("T0", buffer);

    standin().script("createDiskVolume", answerWith(changed_volume()));
    ovra_disk_t disk{};
    auto out = volume_record("", "");
    ASSERT_EQ(0, ovra_create_diskvolume_from_diskvolumeinfo(record.get(), &disk, 1, 0, out.get(), "audit"));
    auto call = standin().calls("createDiskVolume").at(0);
    Props sent = propsOf(call.value<DS::DiskVolume>(0)->properties());
    // The properties taken from the held object come last, after those built from the record's own
    // fields, so the four at the end are compared, in their order. The subtraction relies on at
    // least four properties having been sent.
    Props tail(sent.end() - 4, sent.end());
    EXPECT_EQ((Props{{"OVRA::flags", "16"},
                     {"OVRAi::ReplicationSourceAndTargetSpecCount", "2"},
                     {"OVRA::ReplicationSourceSpec", "S0"},
                     {"OVRA::ReplicationTargetSpec", "T0"}}),
              tail);
    DS::DiskGroup_var group = call.value<DS::DiskGroup>(1);
    Props group_props = propsOf(group->properties());
    ASSERT_FALSE(group_props.empty());
    // For a creation the audit reason is attached to the group, as its last property, whereas
    // deletions and state changes attach it to the volume.
    EXPECT_EQ((std::pair<std::string, std::string>{"OVRA::AuditReason", "audit"}), group_props.back());
    // One disk record was passed in, but the disk sequence sent to the server is empty.
    EXPECT_EQ(0u, call.seq<DS::DiskSeq>(2).length());
    EXPECT_EQ(nullptr, out->object_ref);
    EXPECT_STREQ("dg1", out->diskgroup.name);
    ovra_removeref_diskvolumeinfo(record.get());
}

// The count of specifications the server left at the top of the int range
// counts on in 64 bits instead of overflowing.
TEST_F(DiskVolumeTest, SpecCountAtTheTopOfTheIntRangeCountsOn) {
    DS::DiskVolumeInfo_var info = volume_info({{"OVRAi::ReplicationSourceAndTargetSpecCount", "2147483647"}});
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    // 2147483647 + 1 must give 2147483648, in the log line as well as in the stored property.
    ASSERT_EQ(0, ovra_set_diskvolume_repsource(record.get(), "S0"));
    EXPECT_TRUE(logged(2, "update existing OVRA_iPROP_REPL_SOURCE_AND_TARGET_SPEC_COUNT to2147483648"));
    Props props = propsOf(info->volume()->properties());
    EXPECT_NE(props.end(), std::find(props.begin(), props.end(),
                                     std::pair<std::string, std::string>{"OVRAi::ReplicationSourceAndTargetSpecCount",
                                                                         "2147483648"}));
    ovra_removeref_diskvolumeinfo(record.get());
}

// A held object that arrived without its volume has no properties to
// read or change; nothing crashes.
TEST_F(DiskVolumeTest, HeldObjectWithoutAVolume) {
    DiskVolumeInfoFields f;
    f.name = "bare";
    DS::DiskVolumeInfo_var bare = makeDiskVolumeInfo(nullptr, f);
    auto record = volume_record();
    holdIn(record->object_ref, bare.in());
    uint64_t value = 7;
    char buffer[8] = "keep";
    // Without a volume there are no properties, so a reader answers as it does for a missing
    // property and leaves the value alone.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_diskvolume_flags(record.get(), &value));
    EXPECT_EQ(7u, value);
    EXPECT_EQ(OVRA_E_REPLICATION_SPEC_NOT_FOUND, ovra_get_diskvolume_repsource(record.get(), 0, buffer, 8));
    EXPECT_STREQ("keep", buffer);
    capturedLines().clear();
    // The setters cannot create the missing volume, so they refuse and log why. That applies to
    // ovra_set_diskvolume_flags as well: it creates an object when there is none, but does not
    // repair one without a volume.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_diskvolume_reptarget(record.get(), "T"));
    EXPECT_TRUE(logged(16, "DiskVolumeInfo object carries no DiskVolume", "ovra_set_diskvolume_rep"));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_diskvolume_flags(record.get(), 1));
    EXPECT_TRUE(logged(16, "DiskVolumeInfo object carries no DiskVolume", "ovra_set_diskvolume_flags"));
    EXPECT_EQ(2u, bare->_refcount_value());
    ovra_removeref_diskvolumeinfo(record.get());
}

// A property that cannot be made raises inside the helper; the setters
// answer its error code instead of letting the exception through.
TEST_F(DiskVolumeTest, SettersTurnHelperFailuresIntoStatus) {
    DS::DiskVolumeInfo_var info = volume_info({});
    auto record = volume_record();
    holdIn(record->object_ref, info.in());
    // From here on every attempt to make a property yields null, which the helper reports by
    // raising.
    DS::setPropertyMakerForTesting([](const char*, const char*) -> DS::Property* { return nullptr; });
    int rep = ovra_set_diskvolume_repsource(record.get(), "S0");
    int flags = ovra_set_diskvolume_flags(record.get(), 5);
    // Restored before the first assertion, so later tests get working properties again. The hook
    // is global to the process.
    DS::setPropertyMakerForTesting(nullptr);
    EXPECT_EQ(2050001, rep);
    EXPECT_EQ(2050001, flags);
    // Both setters failed without leaving anything half done on the held object.
    EXPECT_TRUE(propsOf(info->volume()->properties()).empty());
    ovra_removeref_diskvolumeinfo(record.get());
}

// ---------------------------------------------------------------------------
// Update with a mask

struct MaskCase : NamedCase {
    // One byte per field, in the order total, free, potential free, committed and precommitted
    // space, then flags. A byte other than 0 selects its field: the 7 in one of the cases counts
    // the same as a 1.
    unsigned char mask[6];
    int64_t total, free, potential, committed, precommitted;
    Props expected;
};

class UpdateMask : public DiskVolumeTest, public ::testing::WithParamInterface<MaskCase> {};

// Only the selected fields are sent, and the expected properties are compared in order as well as
// by content, so the mask decides both. The flags byte stays 0 here; the test after the cases
// covers it.
TEST_P(UpdateMask, SendsTheSelectedFieldsInMaskOrder) {
    const MaskCase& c = GetParam();
    standin().script("updateDiskVolume", answerWith(changed_volume()));
    auto in = volume_record();
    in->total_capacity = c.total;
    in->free_space = c.free;
    in->potential_free_space = c.potential;
    in->committed_space = c.committed;
    in->precommitted_space = c.precommitted;
    auto out = volume_record("", "");
    ASSERT_EQ(0, ovra_update_diskvolume(in.get(), c.mask, 1, out.get()));
    auto call = standin().calls("updateDiskVolume").at(0);
    EXPECT_EQ(c.expected, propsOf(call.value<DS::DiskVolume>(0)->properties()));
    EXPECT_EQ(5000, out->total_capacity);
    EXPECT_STREQ("dg1", out->diskgroup.name);
}

// The values 1 to 5 tell the five fields apart, so a field sent under the wrong name shows up. In
// above_int64_max the values are sent as signed text: 9223372036854775808 becomes
// -9223372036854775808, and UINT64_MAX becomes -1. The case "none" still sends the update, with no
// properties.
INSTANTIATE_TEST_SUITE_P(
    Masks, UpdateMask,
    ::testing::Values(
        MaskCase{"total", {1, 0, 0, 0, 0, 0}, 1099511627776, 0, 0, 0, 0, {{"OVRA::totalCapacity", "1099511627776"}}},
        MaskCase{"committed_then_precommitted",
                 {0, 0, 0, 1, 1, 0},
                 1,
                 2,
                 3,
                 4,
                 5,
                 {{"OVRA::committedSpace", "4"}, {"OVRA::preCommittedSpace", "5"}}},
        MaskCase{"none", {0, 0, 0, 0, 0, 0}, 1, 2, 3, 4, 5, {}},
        MaskCase{"above_int64_max",
                 {0, 7, 0, 0, 1, 0},
                 0,
                 static_cast<int64_t>(UINT64_C(9223372036854775808)),
                 0,
                 0,
                 static_cast<int64_t>(UINT64_MAX),
                 {{"OVRA::freeSpace", "-9223372036854775808"}, {"OVRA::preCommittedSpace", "-1"}}},
        MaskCase{"all_spaces",
                 {1, 1, 1, 1, 1, 0},
                 1,
                 2,
                 3,
                 4,
                 5,
                 {{"OVRA::totalCapacity", "1"},
                  {"OVRA::freeSpace", "2"},
                  {"OVRA::potentialFreeSpace", "3"},
                  {"OVRA::committedSpace", "4"},
                  {"OVRA::preCommittedSpace", "5"}}}),
    LabelName());

TEST_F(DiskVolumeTest, UpdateSendsTheHeldFlagsOrZero) {
    standin().script("updateDiskVolume",
                     std::vector<StandIn::Reply>{answerWith(changed_volume()), answerWith(changed_volume())});
    // Selects the flags alone. The record has no plain field for them, so the library has to read
    // them from the held object.
    const unsigned char flags_only[6] = {0, 0, 0, 0, 0, 1};
    auto with = volume_record();
    // Two flags properties: as with the readers, the first one, 4096, is the one that counts.
    DS::DiskVolumeInfo_var info = volume_info({{"OVRA::flags", "4096"}, {"OVRA::flags", "1"}});
    holdIn(with->object_ref, info.in());
    auto out = volume_record("", "");
    ASSERT_EQ(0, ovra_update_diskvolume(with.get(), flags_only, 0, out.get()));
    ovra_removeref_diskvolumeinfo(with.get());

    auto without = volume_record();
    // Nothing is held, so there are no flags to read. The reader logs that at level 16, but the
    // update goes on and sends "0". Selecting flags on such a record therefore sets them to zero
    // on the server. The record is key and output at once and keeps its group.
    ASSERT_EQ(0, ovra_update_diskvolume(without.get(), flags_only, 0, without.get()));
    EXPECT_TRUE(logged(16, "DiskVolumeInfo object reference is NULL", "_ovra_diskvolume_payload"));
    EXPECT_STREQ("dg1", without->diskgroup.name);

    auto calls = standin().calls("updateDiskVolume");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ((Props{{"OVRA::flags", "4096"}}), propsOf(calls[0].value<DS::DiskVolume>(0)->properties()));
    EXPECT_EQ((Props{{"OVRA::flags", "0"}}), propsOf(calls[1].value<DS::DiskVolume>(0)->properties()));
}

// ---------------------------------------------------------------------------
// Creation

struct ConfigCase : NamedCase {
    // With 0 the disk record must not be read at all: the no_disks case puts a configuration there
    // and expects nothing to be sent.
    int num_disks;
    std::string config;  // what the first disk record carries
    bool fill_whole_field;
    Props expected_tail;
};

class CreateVolumeConfig : public DiskVolumeTest, public ::testing::WithParamInterface<ConfigCase> {};

// The configuration goes out as a property of the volume, taken from the first disk, while the
// disk sequence stays empty. An empty text sends no property.
TEST_P(CreateVolumeConfig, SendsTheFirstDisksConfigurationWhenThereIsOne) {
    const ConfigCase& c = GetParam();
    standin().script("createDiskVolume", answerWith(changed_volume()));
    // The disk record sits at the end of a heap block so a read past the
    // field runs off the block (caught under the sanitizer build).
    auto disk = std::make_unique<ovra_disk_t>();
    std::memset(disk.get(), 0, sizeof(ovra_disk_t));
    if (c.fill_whole_field)
        std::memset(disk->volume_config, 'c', sizeof(disk->volume_config));
    else
        std::strcpy(disk->volume_config, c.config.c_str());
    auto key = volume_record();
    auto out = volume_record("", "");
    DS::DiskVolumeInfo_var previous = volume_info({});
    holdIn(out->object_ref, previous.in());

    ASSERT_EQ(0, ovra_create_diskvolume(key.get(), disk.get(), c.num_disks, 2, out.get()));
    auto call = standin().calls("createDiskVolume").at(0);
    Props sent = propsOf(call.value<DS::DiskVolume>(0)->properties());
    Props expected = c.expected_tail;
    // The field's size is known only through sizeof, so the expected text is built here and not in
    // the table: every byte of the field and nothing after it, although no terminator is there to
    // stop the copy.
    if (c.fill_whole_field) expected = {{"volume_config", std::string(sizeof(disk->volume_config), 'c')}};
    EXPECT_EQ(expected, sent);
    EXPECT_EQ(0u, call.seq<DS::DiskSeq>(2).length());
    EXPECT_EQ(2, call.lng(3));
    EXPECT_EQ(nullptr, out->object_ref);
    EXPECT_EQ(2u, previous->_refcount_value());  // cleared, not released
    EXPECT_STREQ("dg1", out->diskgroup.name);
    previous->_remove_ref();
}

INSTANTIATE_TEST_SUITE_P(Configs, CreateVolumeConfig,
                         ::testing::Values(ConfigCase{"absent", 1, "", false, {}},
                                           ConfigCase{"present", 1, "stripe=4", false, {{"volume_config", "stripe=4"}}},
                                           ConfigCase{"no_disks", 0, "stripe=4", false, {}},
                                           ConfigCase{"unterminated", 1, "", true, {}}),
                         LabelName());

// Adding a volume takes two steps: it looks the volume up with database mode 0 and creates it with
// mode 1 from what was found. The media id MID3 exists only in the first answer, so finding it in
// the creation shows that the properties were carried over. No audit reason is sent.
TEST_F(DiskVolumeTest, AddLooksUpWithModeZeroAndCreatesWithModeOne) {
    standin().script("getDiskVolumeInfo", answerWith(volume_info({{"OVRA::diskMediaId", "MID3"}})));
    standin().script("createDiskVolume", answerWith(changed_volume()));
    auto key = volume_record();
    ovra_disk_t disk{};
    auto out = volume_record("", "");
    ASSERT_EQ(0, ovra_add_diskvolume(key.get(), &disk, 0, out.get()));

    // Probes are left out, so that index 0 is the lookup and index 1 the creation whatever the
    // state of the connection was.
    std::vector<RecordedCall> calls;
    for (auto& call : standin().journal())
        if (call.op != "ping") calls.push_back(call);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("getDiskVolumeInfo", calls[0].op);
    EXPECT_EQ(0, calls[0].lng(2));
    EXPECT_EQ("createDiskVolume", calls[1].op);
    EXPECT_EQ(1, calls[1].lng(3));
    Props volume_props = propsOf(calls[1].value<DS::DiskVolume>(0)->properties());
    EXPECT_NE(volume_props.end(), std::find(volume_props.begin(), volume_props.end(),
                                            std::make_pair(std::string("OVRA::diskMediaId"), std::string("MID3"))));
    for (const auto& p : propsOf(calls[1].value<DS::DiskGroup>(1)->properties()))
        EXPECT_NE("OVRA::AuditReason", p.first);
    EXPECT_STREQ("dg1", out->diskgroup.name);
    EXPECT_EQ(nullptr, out->object_ref);
}

// The error of the lookup becomes the result of the whole operation, and the creation is not
// attempted.
TEST_F(DiskVolumeTest, AddStopsWhenTheLookupFails) {
    standin().script("getDiskVolumeInfo", serviceException(2050010, "no volume", 1));
    auto key = volume_record();
    ovra_disk_t disk{};
    auto out = volume_record("", "");
    EXPECT_EQ(2050010, ovra_add_diskvolume(key.get(), &disk, 1, out.get()));
    EXPECT_TRUE(logged(2, "_get_diskvolumeinfo returned an error=2050010", "ovra_add_diskvolume"));
    EXPECT_TRUE(standin().calls("createDiskVolume").empty());
}

// When the second step fails, the log has to name the creation and its error. The lookup
// succeeded, so a line blaming it with error=0 must not appear, and the caller's output stays as
// it was.
TEST_F(DiskVolumeTest, AddReportsAFailedCreation) {
    standin().script("getDiskVolumeInfo", answerWith(volume_info({})));
    standin().script("createDiskVolume", serviceException(2050010, "exists", 1));
    auto key = volume_record();
    ovra_disk_t disk{};
    auto out = volume_record("keep", "keep-group");
    EXPECT_EQ(2050010, ovra_add_diskvolume(key.get(), &disk, 0, out.get()));
    EXPECT_TRUE(logged(2, "ovra_create_diskvolume_from_diskvolumeinfo failed, error=2050010", "ovra_add_diskvolume"));
    EXPECT_FALSE(logged_any_level("_get_diskvolumeinfo returned an error=0"));
    EXPECT_STREQ("keep", out->diskvolume.name);
    EXPECT_STREQ("keep-group", out->diskgroup.name);
}

// ---------------------------------------------------------------------------
// Mount points

class MountPointTest : public DiskVolumeTest {
protected:
    // The object is owned twice: group_info_ keeps one count and _add_ref provides the one for
    // group_, whose object_ref is a bare pointer. Without the extra count the release in TearDown
    // would take away the one group_info_ relies on.
    void SetUp() override {
        DiskVolumeTest::SetUp();
        std::memset(&group_, 0, sizeof group_);
        group_info_ = makeDiskGroupInfo(makeDiskGroup("mpgroup", "mp-id"));
        group_info_->_add_ref();
        group_.object_ref = group_info_.in();
    }
    // Gives back the count taken in SetUp; group_info_ drops its own when the fixture is
    // destroyed.
    void TearDown() override {
        ovra_removeref_diskgroupinfo(&group_);
        DiskVolumeTest::TearDown();
    }
    ovra_diskgroupinfo_t group_;
    DS::DiskGroupInfo_var group_info_;
};

// Properties are applied in order, so a later one overwrites an earlier one: state "1" is replaced
// by "3abc", read as 3 because the number ends at the first character that is not a digit. "x" has
// no digits and gives 0. This differs from the volume readers, where the first property of a name
// wins.
TEST_F(MountPointTest, ListFillsRecordsAndLaterPropertiesWin) {
    DS::MountPoint_var a = makeMountPoint("/mnt/a", {{"OVRA::state", "1"},
                                                     {"OVRA::storageServer", "sts-a"},
                                                     {"OVRA::state", "3abc"},
                                                     {"OVRA::diskVolumeName", "dv-a"}});
    DS::MountPoint_var b = makeMountPoint("/mnt/b", {{"OVRA::state", "x"}});
    DS::MountPoint_var c = makeMountPoint("/mnt/c");
    standin().script("getMountPointList", answerWith(seqOf<DS::MountPointSeq>(a, b, c)));
    std::vector<ovra_mountpoint_t> records(3);
    std::memset(records.data(), 0x5A, sizeof(ovra_mountpoint_t) * 3);
    int avail = 0;

    ASSERT_EQ(0, ovra_get_diskgroup_mountpoints(&group_, records.data(), 2, &avail));
    // Three mount points exist and two fit. The third record keeps its 0x5A bytes, so nothing is
    // written past the capacity.
    EXPECT_EQ(3, avail);
    EXPECT_STREQ("/mnt/a", records[0].path);
    EXPECT_STREQ("sts-a", records[0].machine_name);
    EXPECT_EQ(3, records[0].state);
    EXPECT_STREQ("/mnt/b", records[1].path);
    EXPECT_STREQ("", records[1].machine_name);
    EXPECT_EQ(0, records[1].state);
    EXPECT_EQ(0x5A, static_cast<unsigned char>(records[2].path[0]));
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, records[i].object_ref);
        EXPECT_EQ(1u, static_cast<DS::MountPoint*>(records[i].object_ref)->_refcount_value());
    }
    EXPECT_TRUE(logged(2, "getMountPointList - #mountpoints = 3"));
    EXPECT_FALSE(logged_any_level("Calling ovra->getMountPointList()"));
    EXPECT_STREQ("mpgroup", standin().calls("getMountPointList").at(0).value<DS::DiskGroup>(0)->name());
    EXPECT_EQ(0, ovra_removeref_mountpoint_list(records.data(), 2));
}

// A nil entry among the properties is logged with its index, 1, and skipped. The state that comes
// after it must still be read, so the loop may not stop at the nil.
TEST_F(MountPointTest, NilPropertyIsLoggedAndTheRestStillFills) {
    DS::MountPoint_var a =
        makeMountPoint("/mnt/a", {{"OVRA::storageServer", "sts-a"}, {"x", "y"}, {"OVRA::state", "2"}});
    // The nil is put in after building the mount point; the cast tells the compiler which pointer
    // type the null has.
    a->properties()[1] = static_cast<DS::Property*>(nullptr);
    standin().script("getMountPointList", answerWith(seqOf<DS::MountPointSeq>(a)));
    ovra_mountpoint_t record;
    std::memset(&record, 0x5A, sizeof record);
    int avail = 0;
    ASSERT_EQ(0, ovra_get_diskgroup_mountpoints(&group_, &record, 1, &avail));
    EXPECT_TRUE(logged(8, "mountpont.properties[1] is NULL", "ovra_get_diskgroup_mountpoints"));
    EXPECT_TRUE(logged(2, "mountpoint.machine_name = sts-a"));
    EXPECT_TRUE(logged(2, "mountpoint.state = 2"));
    EXPECT_STREQ("sts-a", record.machine_name);
    EXPECT_EQ(2, record.state);
    EXPECT_EQ(0, ovra_removeref_mountpoint(&record));
}

// As in the list of volumes, a nil element keeps its place and its record is cleared, not left
// with the caller's bytes. Releasing both records must then cope with the null object_ref in the
// first.
TEST_F(MountPointTest, NilMountPointLeavesItsRecordClearedAndEmpty) {
    DS::MountPoint_var nil;
    DS::MountPoint_var b = makeMountPoint("/mnt/b");
    standin().script("getMountPointList", answerWith(seqOf<DS::MountPointSeq>(nil, b)));
    std::vector<ovra_mountpoint_t> records(2);
    std::memset(records.data(), 0x5A, sizeof(ovra_mountpoint_t) * 2);
    int avail = 0;
    ASSERT_EQ(0, ovra_get_diskgroup_mountpoints(&group_, records.data(), 2, &avail));
    EXPECT_EQ(nullptr, records[0].object_ref);
    EXPECT_STREQ("", records[0].path);
    EXPECT_STREQ("/mnt/b", records[1].path);
    EXPECT_EQ(0, ovra_removeref_mountpoint_list(records.data(), 2));
}

// The function is refused for lack of a held group and leaves the available count at 42. Only the
// list operation is looked for in the journal, because the library connects before it checks the
// held object and a probe may have been recorded.
TEST_F(MountPointTest, ListNeedsAHeldDiskGroup) {
    ovra_diskgroupinfo_t empty{};
    ovra_mountpoint_t record;
    int avail = 42;
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_get_diskgroup_mountpoints(&empty, &record, 1, &avail));
    EXPECT_EQ(42, avail);
    EXPECT_TRUE(logged(16, "DiskGroupInfo object reference is NULL"));
    EXPECT_TRUE(standin().calls("getMountPointList").empty());
}

// The readers take their values from the held object and not from the plain fields, which are all
// zero here. The name is handed out up to 255 characters, with the rest of the buffer filled with
// zeros.
TEST_F(MountPointTest, ReadersAnswerFromTheHeldMountPoint) {
    const std::string long_name(300, 'n');
    DS::MountPoint_var mp = makeMountPoint(
        "/mnt/a", {{"OVRA::diskVolumeName", long_name.c_str()}, {"OVRA::flags", "18446744073709551615"}});
    ovra_mountpoint_t record{};
    // The record needs a count of its own, because the release further down gives one back while
    // `mp` still owns the object.
    mp->_add_ref();
    record.object_ref = mp.in();

    std::vector<char> buffer(4096, 'x');
    capturedLines().clear();
    // A buffer of 256 bytes is refused, without a log line and without a byte being written. The
    // same call with 4096 bytes succeeds.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_mountpoint_dvname(&record, buffer.data(), 256));
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_EQ('x', buffer[0]);
    ASSERT_EQ(0, ovra_mountpoint_dvname(&record, buffer.data(), 4096));
    // The stored name has 300 characters and 255 arrive, so a longer name is cut without notice
    // even when the buffer has room for it.
    EXPECT_EQ(std::string(255, 'n'), std::string(buffer.data()));
    for (size_t i = 255; i < buffer.size(); ++i) ASSERT_EQ('\0', buffer[i]) << i;

    uint64_t flags = 0;
    ASSERT_EQ(0, ovra_mountpoint_flags(&record, &flags));
    EXPECT_EQ(UINT64_MAX, flags);

    // The release leaves object_ref null, and for that reason both readers now log the missing
    // reference.
    ovra_removeref_mountpoint(&record);
    capturedLines().clear();
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_mountpoint_dvname(&record, buffer.data(), 4096));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_mountpoint_flags(&record, &flags));
    int lines = 0;
    for (const auto& l : capturedLines()) lines += l.level == 16 && l.message == "mountpoint object reference is NULL";
    EXPECT_EQ(2, lines);
}

// When the property is missing, the name reader has already zeroed the whole buffer before it
// refuses, while the flags reader leaves the caller's 9. Neither logs a line.
TEST_F(MountPointTest, ReadersWithoutTheirPropertyRefuseSilently) {
    DS::MountPoint_var mp = makeMountPoint("/mnt/a", {{"other", "1"}});
    ovra_mountpoint_t record{};
    mp->_add_ref();
    record.object_ref = mp.in();
    std::vector<char> buffer(300, 'x');
    uint64_t flags = 9;
    capturedLines().clear();
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_mountpoint_dvname(&record, buffer.data(), 300));
    EXPECT_EQ(std::vector<char>(300, '\0'), buffer);
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_mountpoint_flags(&record, &flags));
    EXPECT_EQ(9u, flags);
    EXPECT_TRUE(capturedLines().empty());
    ovra_removeref_mountpoint(&record);
}

// ---------------------------------------------------------------------------
// Server types

TEST_F(DiskVolumeTest, SubtypeToServerType) {
    // Subtypes 0 to 3 have names of their own; the larger ones tried here, 4, 6 and 100, all give
    // the general name. In the last case a length of 5 cuts the result to "Vest", while the trace
    // still shows the full name, since it is written before the copy is cut.
    const struct {
        int subtype;
        int length;
        const char* name;
        const char* translated;  // what the trace shows
    } cases[] = {
        {0, 65, "Vestrudane", "Vestrudane"}, {1, 65, "Pellumont", "Pellumont"}, {2, 65, "Strandmere", "Strandmere"},
        {3, 65, "Ostraquin", "Ostraquin"},   {4, 65, "DiskPool", "DiskPool"},   {6, 65, "DiskPool", "DiskPool"},
        {100, 65, "DiskPool", "DiskPool"},   {0, 5, "Vest", "Vestrudane"},
    };
    for (const auto& c : cases) {
        char buffer[65];
        std::memset(buffer, 'x', sizeof buffer);
        capturedLines().clear();
        EXPECT_EQ(0, ovra_get_storageserver_type(c.subtype, buffer, c.length)) << c.subtype;
        EXPECT_STREQ(c.name, buffer) << c.subtype;
        EXPECT_EQ((std::vector<std::string>{"disk_subtype = " + std::to_string(c.subtype),
                                            "sts_type_len (caller allocated mem-size) " + std::to_string(c.length),
                                            std::string("DiskServiceHelperidentifyStuServerType() = ") + c.translated}),
                  traces_of("ovra_get_storageserver_type"))
            << c.subtype;
    }
    char buffer[8] = "keep";
    // A negative subtype is an error and not a case for the general name. With a length of 0 the
    // call succeeds but writes nothing, so "keep" is still there after both calls.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_get_storageserver_type(-1, buffer, 8));
    EXPECT_TRUE(logged(16, "Input argument 'disk_subtype' is negative (-1)"));
    EXPECT_EQ(0, ovra_get_storageserver_type(1, buffer, 0));
    EXPECT_STREQ("keep", buffer);
}

// Not the exact inverse of the test above: subtype 6 has a name of its own in this direction,
// while the general name is refused because it stands for several subtypes. The match is exact, so
// a different case or a trailing blank is refused too, and the caller's -9 stays.
TEST_F(DiskVolumeTest, ServerTypeToSubtype) {
    const struct {
        const char* name;
        int rc;
        int subtype;
    } cases[] = {
        {"Vestrudane", 0, 0},
        {"Pellumont", 0, 1},
        {"Strandmere", 0, 2},
        {"Ostraquin", 0, 3},
        {"Fibrola", 0, 6},
        {"DiskPool", OVRA_E_INVALID_ARGUMENT, -9},
        {"Corravinth", OVRA_E_INVALID_ARGUMENT, -9},
        {"strandmere", OVRA_E_INVALID_ARGUMENT, -9},
        {"Strandmere ", OVRA_E_INVALID_ARGUMENT, -9},
    };
    for (const auto& c : cases) {
        capturedLines().clear();
        int subtype = -9;
        EXPECT_EQ(c.rc, ovra_get_disk_subtype(c.name, &subtype)) << c.name;
        EXPECT_EQ(c.subtype, subtype) << c.name;
        std::vector<std::string> traces{std::string("storageserver_type = ") + c.name};
        // The second trace appears only once a subtype was found; for an unknown name the error
        // line takes its place.
        if (c.rc == 0) traces.push_back("DiskServiceHelper::identifyStuSubtype() = " + std::to_string(c.subtype));
        EXPECT_EQ(traces, traces_of("ovra_get_disk_subtype")) << c.name;
        if (c.rc) {
            EXPECT_TRUE(logged(16, std::string("Unknown storager server type: ") + c.name)) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Global attributes

TEST_F(DiskVolumeTest, GlobalAttributeWithoutValueOnlyReads) {
    standin().script("setGlobalAttribute", answerString("current"));
    // A null value and an empty one mean the same: the attribute is read and not changed. Both are
    // sent as an empty string, and the current value comes back in old_value.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        standin().clearJournal();
        capturedLines().clear();
        char old_value[100] = "stale";
        ASSERT_EQ(0, ovra_set_global_attribute("attr", value, old_value, sizeof old_value));
        EXPECT_STREQ("current", old_value);
        EXPECT_EQ((std::vector<std::string>{"name = attr", "value = empty - Getting value",
                                            "Calling ovra->setGlobalAttribute()", "old_value = current"}),
                  traces_of("ovra_set_global_attribute"));
        auto call = standin().calls("setGlobalAttribute").at(0);
        EXPECT_EQ("attr", call.str(0));
        EXPECT_EQ("", call.str(1));
    }
}

// A length of 5 holds four characters and the terminator, so "abcdefghij" arrives as "abcd" with
// status 0. The new value is sent in full.
TEST_F(DiskVolumeTest, GlobalAttributeCutsTheOldValueToTheBuffer) {
    standin().script("setGlobalAttribute", answerString("abcdefghij"));
    char old_value[16];
    std::memset(old_value, 'x', sizeof old_value);
    ASSERT_EQ(0, ovra_set_global_attribute("attr", "new", old_value, 5));
    EXPECT_STREQ("abcd", old_value);
    EXPECT_EQ("new", standin().calls("setGlobalAttribute").at(0).str(1));
    EXPECT_TRUE(logged(2, "value = new"));
}

// Each call has one bad argument: a negative length, a null buffer, a null name. All are refused
// before any contact with the server, so an attribute cannot be changed by a call whose old value
// could not be handed back.
TEST_F(DiskVolumeTest, GlobalAttributeRefusesBadBuffersBeforeConnecting) {
    char old_value[4] = "old";
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_global_attribute("attr", "v", old_value, -1));
    EXPECT_TRUE(logged(16, "Input argument 'old_value_len' is negative (-1)"));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_global_attribute("attr", "v", nullptr, 4));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovra_set_global_attribute(nullptr, "v", old_value, 4));
    EXPECT_STREQ("old", old_value);
    EXPECT_TRUE(standin().journal().empty());
}

// The exception becomes a status, and the buffer is written only after a successful answer, so the
// caller's text survives.
TEST_F(DiskVolumeTest, GlobalAttributeFailureLeavesTheBuffer) {
    standin().script("setGlobalAttribute", systemException("NO_RESOURCES"));
    char old_value[8] = "old";
    EXPECT_EQ(OVRA_E_CORBA_EXCEPTION, ovra_set_global_attribute("attr", "v", old_value, 8));
    EXPECT_STREQ("old", old_value);
}

// ---------------------------------------------------------------------------
// Argument checks, database mode and connection of all the functions

// Records every call below can point at.
struct Args {
    std::unique_ptr<ovra_diskvolumeinfo_t> rec = volume_record();
    ovra_storageserver_t sts{};
    ovra_diskgroup_t group{};
    ovra_diskgroupinfo_t groupinfo{};
    ovra_disk_t disk{};
    ovra_mountpoint_t mp{};
    unsigned char mask[6] = {1, 0, 0, 0, 0, 0};
    char buffer[300] = "keep";
    int count = -7;
    uint64_t value = 0;
};

// One call with bad arguments, the argument its log line must complain about, and the function
// that line must name. Internal functions with a leading underscore appear where several public
// ones share the check.
struct ArgCase {
    const char* message;
    const char* function;
    int (*call)(Args&);
};

// Arguments are checked in a fixed order and the first bad one ends the call. Many calls here pass
// several bad arguments at once, such as a null list together with a count of -1. The expected
// line then names the earliest, and exactly one line may appear. Reordering the checks in the
// library breaks these cases.
TEST_F(DiskVolumeTest, FirstFailingArgumentIsTheOnlyLineAndNothingIsSent) {
    const ArgCase cases[] = {
        {"'diskvolume' is NULL", "_get_diskvolumeinfo",
         [](Args&) { return ovra_get_diskvolumeinfoEX(nullptr, 0, nullptr); }},
        {"'diskvolumeinfo' is NULL", "_get_diskvolumeinfo",
         [](Args& a) { return ovra_get_diskvolumeinfo(a.rec.get(), 0, nullptr); }},
        {"'diskvolume_mediaid' is NULL", "ovra_get_diskvolumeinfo_by_mediaid",
         [](Args&) { return ovra_get_diskvolumeinfo_by_mediaid(nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_get_diskvolumeinfo_by_mediaid",
         [](Args&) { return ovra_get_diskvolumeinfo_by_mediaid("m", nullptr); }},
        {"'diskvolume_mediaid' is NULL", "ovra_get_diskvolumeinfo_and_flags_by_mediaid",
         [](Args&) { return ovra_get_diskvolumeinfo_and_flags_by_mediaid(nullptr, nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_get_diskvolumeinfo_and_flags_by_mediaid",
         [](Args&) { return ovra_get_diskvolumeinfo_and_flags_by_mediaid("m", nullptr, nullptr); }},
        {"'master_server' is NULL", "ovra_get_diskvolumeinfo_by_name",
         [](Args&) { return ovra_get_diskvolumeinfo_by_name(nullptr, nullptr, nullptr, nullptr); }},
        {"'stserver' is NULL", "ovra_get_diskvolumeinfo_by_name",
         [](Args&) { return ovra_get_diskvolumeinfo_by_name("m", nullptr, nullptr, nullptr); }},
        {"'diskvolumeid' is NULL", "ovra_get_diskvolumeinfo_by_name",
         [](Args& a) { return ovra_get_diskvolumeinfo_by_name("m", &a.sts, nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_get_diskvolumeinfo_by_name",
         [](Args& a) { return ovra_get_diskvolumeinfo_by_name("m", &a.sts, "id", nullptr); }},
        {"'stserver' is NULL", "ovra_get_diskvolumeinfo_by_volumeid",
         [](Args&) { return ovra_get_diskvolumeinfo_by_volumeid("m", nullptr, nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_get_diskvolumeinfo_by_volumeid",
         [](Args& a) { return ovra_get_diskvolumeinfo_by_volumeid("m", &a.sts, "id", nullptr); }},
        {"'stservers' is NULL", "ovra_get_diskvolumeinfo_list",
         [](Args&) { return ovra_get_diskvolumeinfo_list(nullptr, -1, nullptr, 0, nullptr, -1, nullptr); }},
        {"'num_stservers' is negative (-1)", "ovra_get_diskvolumeinfo_list",
         [](Args& a) { return ovra_get_diskvolumeinfo_list(&a.sts, -1, nullptr, 0, nullptr, -1, nullptr); }},
        {"'diskgroup' is NULL", "ovra_get_diskvolumeinfo_list",
         [](Args& a) { return ovra_get_diskvolumeinfo_list(&a.sts, 0, nullptr, 0, nullptr, -1, nullptr); }},
        {"'diskvolumes' is NULL", "ovra_get_diskvolumeinfo_list",
         [](Args& a) { return ovra_get_diskvolumeinfo_list(&a.sts, 0, &a.group, 0, nullptr, -1, nullptr); }},
        {"'num_alloc_diskvolumes' is negative (-2)", "ovra_get_diskvolumeinfo_list",
         [](Args& a) { return ovra_get_diskvolumeinfo_list(&a.sts, 0, &a.group, 0, a.rec.get(), -2, nullptr); }},
        {"'num_avail_diskvolumes' is NULL", "ovra_get_diskvolumeinfo_list",
         [](Args& a) { return ovra_get_diskvolumeinfo_list(&a.sts, 0, &a.group, 0, a.rec.get(), 0, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_diskvolume_load", [](Args&) { return ovra_diskvolume_load(nullptr, 1); }},
        {"'diskvolumeinfo' is NULL", "ovra_set_diskvolume_flags",
         [](Args&) { return ovra_set_diskvolume_flags(nullptr, 1); }},
        {"'diskvolumeinfo' is NULL", "_ovra_diskvolume_payload",
         [](Args&) { return ovra_diskvolume_physcapacity(nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_get_diskvolume_rep",
         [](Args&) { return ovra_get_diskvolume_repsource(nullptr, 0, nullptr, -1); }},
        {"'repname' is NULL", "ovra_get_diskvolume_rep",
         [](Args& a) { return ovra_get_diskvolume_reptarget(a.rec.get(), 0, nullptr, -1); }},
        {"'diskvolumeinfo' is NULL", "ovra_set_diskvolume_rep",
         [](Args&) { return ovra_set_diskvolume_repsource(nullptr, nullptr); }},
        {"'repname' is NULL", "ovra_set_diskvolume_rep",
         [](Args& a) { return ovra_set_diskvolume_reptarget(a.rec.get(), nullptr); }},
        {"'diskvolumeinfo_in' is NULL", "ovra_create_diskvolume_from_diskvolumeinfo",
         [](Args&) { return ovra_create_diskvolume_from_diskvolumeinfo(nullptr, nullptr, -1, 0, nullptr, nullptr); }},
        {"'disks' is NULL", "ovra_create_diskvolume_from_diskvolumeinfo",
         [](Args& a) {
             return ovra_create_diskvolume_from_diskvolumeinfo(a.rec.get(), nullptr, -1, 0, nullptr, nullptr);
         }},
        {"'num_disks' is negative (-1)", "ovra_create_diskvolume_from_diskvolumeinfo",
         [](Args& a) {
             return ovra_create_diskvolume_from_diskvolumeinfo(a.rec.get(), &a.disk, -1, 0, nullptr, nullptr);
         }},
        {"'diskvolumeinfo' is NULL", "ovra_create_diskvolume_from_diskvolumeinfo",
         [](Args& a) {
             return ovra_create_diskvolume_from_diskvolumeinfo(a.rec.get(), &a.disk, 0, 0, nullptr, nullptr);
         }},
        {"'diskvolume' is NULL", "ovra_create_diskvolume",
         [](Args&) { return ovra_create_diskvolume(nullptr, nullptr, -1, 0, nullptr); }},
        {"'disks' is NULL", "ovra_create_diskvolume",
         [](Args& a) { return ovra_create_diskvolume(a.rec.get(), nullptr, -1, 0, nullptr); }},
        {"'num_disks' is negative (-3)", "ovra_create_diskvolume",
         [](Args& a) { return ovra_create_diskvolume(a.rec.get(), &a.disk, -3, 0, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_create_diskvolume",
         [](Args& a) { return ovra_create_diskvolume(a.rec.get(), &a.disk, 0, 0, nullptr); }},
        {"'diskvolume' is NULL", "ovra_add_diskvolume",
         [](Args&) { return ovra_add_diskvolume(nullptr, nullptr, -1, nullptr); }},
        {"'num_disks' is negative (-1)", "ovra_add_diskvolume",
         [](Args& a) { return ovra_add_diskvolume(a.rec.get(), &a.disk, -1, nullptr); }},
        {"'diskvolumeinfo_out' is NULL", "ovra_add_diskvolume",
         [](Args& a) { return ovra_add_diskvolume(a.rec.get(), &a.disk, 0, nullptr); }},
        {"'diskvolume' is NULL", "ovra_delete_diskvolume",
         [](Args&) { return ovra_delete_diskvolume(nullptr, 0, nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "ovra_delete_diskvolume",
         [](Args& a) { return ovra_delete_diskvolume(a.rec.get(), 0, nullptr, nullptr); }},
        {"'diskvolumeinfo_in' is NULL", "ovra_update_diskvolume",
         [](Args&) { return ovra_update_diskvolume(nullptr, nullptr, 0, nullptr); }},
        {"'update_mask' is NULL", "ovra_update_diskvolume",
         [](Args& a) { return ovra_update_diskvolume(a.rec.get(), nullptr, 0, nullptr); }},
        {"'diskvolumeinfo_out' is NULL", "ovra_update_diskvolume",
         [](Args& a) { return ovra_update_diskvolume(a.rec.get(), a.mask, 0, nullptr); }},
        {"'diskvolume' is NULL", "_ovra_update_real_diskvolume_state",
         [](Args&) { return ovra_update_diskvolume_state(nullptr, 1, 0, nullptr, nullptr); }},
        {"'diskvolumeinfo' is NULL", "_ovra_reset_committed_precommitted_space",
         [](Args& a) { return ovra_update_diskvolume_internal_state(a.rec.get(), 2, 0, nullptr, nullptr); }},
        {"'diskgroupinfo' is NULL", "ovra_get_diskgroup_mountpoints",
         [](Args&) { return ovra_get_diskgroup_mountpoints(nullptr, nullptr, -1, nullptr); }},
        {"'mountpoints' is NULL", "ovra_get_diskgroup_mountpoints",
         [](Args& a) { return ovra_get_diskgroup_mountpoints(&a.groupinfo, nullptr, -1, nullptr); }},
        {"'num_alloc_mps' is negative (-1)", "ovra_get_diskgroup_mountpoints",
         [](Args& a) { return ovra_get_diskgroup_mountpoints(&a.groupinfo, &a.mp, -1, nullptr); }},
        {"'num_avail_mps' is NULL", "ovra_get_diskgroup_mountpoints",
         [](Args& a) { return ovra_get_diskgroup_mountpoints(&a.groupinfo, &a.mp, 0, nullptr); }},
        {"'mountpoint' is NULL", "ovra_mountpoint_dvname",
         [](Args&) { return ovra_mountpoint_dvname(nullptr, nullptr, 0); }},
        {"'diskvolume_name' is NULL", "ovra_mountpoint_dvname",
         [](Args& a) { return ovra_mountpoint_dvname(&a.mp, nullptr, 0); }},
        {"'mountpoint' is NULL", "ovra_mountpoint_flags",
         [](Args&) { return ovra_mountpoint_flags(nullptr, nullptr); }},
        {"'rvu_flags' is NULL", "ovra_mountpoint_flags", [](Args& a) { return ovra_mountpoint_flags(&a.mp, nullptr); }},
        {"'disk_subtype' is negative (-2)", "ovra_get_storageserver_type",
         [](Args&) { return ovra_get_storageserver_type(-2, nullptr, -1); }},
        {"'storageserver_type' is NULL", "ovra_get_storageserver_type",
         [](Args&) { return ovra_get_storageserver_type(0, nullptr, -1); }},
        {"'sts_type_len' is negative (-1)", "ovra_get_storageserver_type",
         [](Args& a) { return ovra_get_storageserver_type(0, a.buffer, -1); }},
        {"'storageserver_type' is NULL", "ovra_get_disk_subtype",
         [](Args&) { return ovra_get_disk_subtype(nullptr, nullptr); }},
        {"'disk_subtype' is NULL", "ovra_get_disk_subtype",
         [](Args&) { return ovra_get_disk_subtype("Pellumont", nullptr); }},
        {"'name' is NULL", "ovra_set_global_attribute",
         [](Args&) { return ovra_set_global_attribute(nullptr, nullptr, nullptr, -1); }},
        {"'old_value' is NULL", "ovra_set_global_attribute",
         [](Args&) { return ovra_set_global_attribute("n", nullptr, nullptr, -1); }},
    };
    for (const ArgCase& c : cases) {
        const std::string message = std::string("Input argument ") + c.message;
        SCOPED_TRACE(std::string(c.function) + ": " + message);
        // New records for each case, so that one call cannot affect the next, and the checks of
        // buffer and count at the end concern this call alone.
        Args a;
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, c.call(a));
        ASSERT_EQ(1u, capturedLines().size());
        EXPECT_EQ(16, capturedLines()[0].level);
        EXPECT_EQ(message, capturedLines()[0].message);
        EXPECT_EQ(c.function, capturedLines()[0].function);
        EXPECT_STREQ("keep", a.buffer);
        EXPECT_EQ(-7, a.count);
    }
    // Checked once after all the cases: none of the refused calls reached the server, not even
    // with a probe.
    EXPECT_TRUE(standin().journal().empty());
}

// A call with database mode 3, the function that must log the refusal, and the operation that must
// not be sent.
struct ModeCase {
    const char* function;
    const char* op;
    int (*call)(Args&, ovra_diskvolumeinfo_t* out);
};

// Modes 0, 1 and 2 are accepted elsewhere in these tests; 3 is the first one refused. The mode is
// converted after the connection is made, so a probe may be in the journal and only the operation
// itself is required to be absent. The outputs must still hold what the caller put there.
TEST_F(DiskVolumeTest, DatabaseModeThreeIsRefusedAfterConnectingAndBuilding) {
    // clang-format off
    const ModeCase cases[] = {
        {"_get_diskvolumeinfo", "getDiskVolumeInfo",
         [](Args& a, ovra_diskvolumeinfo_t* out) { return ovra_get_diskvolumeinfoEX(a.rec.get(), 3, out); }},
        {"ovra_get_diskvolumeinfo_list", "getDiskVolumeInfoList",
         [](Args& a, ovra_diskvolumeinfo_t* out) {
             return ovra_get_diskvolumeinfo_list(&a.sts, 1, &a.group, 3, out, 1, &a.count);
         }},
        {"ovra_create_diskvolume", "createDiskVolume",
         [](Args& a, ovra_diskvolumeinfo_t* out) { return ovra_create_diskvolume(a.rec.get(), &a.disk, 1, 3, out); }},
        {"ovra_create_diskvolume_from_diskvolumeinfo", "createDiskVolume",
         [](Args& a, ovra_diskvolumeinfo_t* out) {
             return ovra_create_diskvolume_from_diskvolumeinfo(a.rec.get(), &a.disk, 1, 3, out, "why");
         }},
        {"ovra_delete_diskvolume", "deleteDiskVolume",
         [](Args& a, ovra_diskvolumeinfo_t* out) { return ovra_delete_diskvolume(a.rec.get(), 3, out, "why"); }},
        {"ovra_update_diskvolume", "updateDiskVolume",
         [](Args& a, ovra_diskvolumeinfo_t* out) { return ovra_update_diskvolume(a.rec.get(), a.mask, 3, out); }},
        {"_ovra_update_real_diskvolume_state", "updateDiskVolumeState",
         [](Args& a, ovra_diskvolumeinfo_t* out) { return ovra_update_diskvolume_state(a.rec.get(), 1, 3, out, "why"); }},
        {"_ovra_reset_committed_precommitted_space", "updateDiskVolume",
         [](Args& a, ovra_diskvolumeinfo_t* out) {
             return ovra_update_diskvolume_internal_state(a.rec.get(), 1, 3, out, nullptr);
         }},
    };
    // clang-format on
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.function);
        Args a;
        auto out = volume_record("keep", "keep-group");
        standin().clearJournal();
        capturedLines().clear();
        EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, c.call(a, out.get()));
        EXPECT_TRUE(logged(16, "Unknown ovra_dbmode (dbmode=3)"));
        EXPECT_TRUE(logged(16, "Failed to convert DbMode (error=2050200)", c.function));
        EXPECT_FALSE(logged_any_level(std::string("Calling ovra->") + c.op + "()"));
        EXPECT_TRUE(standin().calls(c.op).empty());
        // Matters for the internal state change: its reset fails on the mode, and the state change
        // that would follow must not go out either.
        EXPECT_TRUE(standin().calls("updateDiskVolumeState").empty());
        EXPECT_STREQ("keep", out->diskvolume.name);
        EXPECT_STREQ("keep-group", out->diskgroup.name);
        EXPECT_EQ(-7, a.count);
    }
}

TEST_F(DiskVolumeTest, WithoutAConnection) {
    // The naming service goes first, so that once the cached connection turns out to be dead the
    // library cannot locate the server again.
    standin().stopNaming();
    standin().killServer();  // the cached reference fails its probe
    auto key = volume_record();
    auto out = volume_record("keep", "keep-group");
    ovra_disk_t disk{};

    // The mount point list connects before it looks at the held object.
    ovra_diskgroupinfo_t empty_group{};
    ovra_mountpoint_t mp{};
    int avail = -7;
    // The group record holds nothing, which would be an error in itself. Getting the connection
    // error and no line about the object reference shows which check comes first.
    EXPECT_EQ(OVRA_E_NOT_CONNECTED, ovra_get_diskgroup_mountpoints(&empty_group, &mp, 1, &avail));
    EXPECT_TRUE(logged(16, "Failed to connect to DiskServiceMgr (rvtqr)", "ovra_get_diskgroup_mountpoints"));
    EXPECT_FALSE(logged_any_level("DiskGroupInfo object reference is NULL"));
    EXPECT_EQ(-7, avail);

    // The load lets go of the older object before it connects.
    DS::DiskVolumeInfo_var older = volume_info({});
    holdIn(out->object_ref, older.in());
    EXPECT_EQ(OVRA_E_NOT_CONNECTED, ovra_diskvolume_load(out.get(), 1));
    EXPECT_EQ(nullptr, out->object_ref);
    EXPECT_EQ(1u, older->_refcount_value());

    // The first of the two steps cannot connect, so the creation is not reached. Two lines result:
    // one from the lookup about the connection and one from ovra_add_diskvolume passing on the
    // status.
    EXPECT_EQ(OVRA_E_NOT_CONNECTED, ovra_add_diskvolume(key.get(), &disk, 0, out.get()));
    EXPECT_TRUE(logged(16, "Failed to connect to DiskServiceMgr (rvtqr)", "_get_diskvolumeinfo"));
    EXPECT_TRUE(logged(2, "_get_diskvolumeinfo returned an error=2050201", "ovra_add_diskvolume"));
    EXPECT_STREQ("keep", out->diskvolume.name);

    char old_value[8] = "old";
    EXPECT_EQ(OVRA_E_NOT_CONNECTED, ovra_set_global_attribute("attr", "v", old_value, sizeof old_value));
    EXPECT_TRUE(logged(16, "Failed to connect to DiskServiceMgr (rvtqr)", "ovra_set_global_attribute"));
    EXPECT_STREQ("old", old_value);
    EXPECT_FALSE(logged_any_level("Calling ovra->setGlobalAttribute()"));

    standin().startNaming();
    standin().restartServer();
}

// The reset has written the record when the state change fails; its group
// key is not copied by the reset.
TEST_F(DiskVolumeTest, ResetThatSucceededBeforeAFailedStateChange) {
    // The two steps get different fates: the reset is answered and writes the record, then the
    // state change is refused. The call returns the error, yet the output already shows the new
    // capacity and committed space. A caller must not take an error to mean that the record is
    // untouched.
    standin().script("updateDiskVolume", answerWith(changed_volume({{"OVRA::committedSpace", "0"}})));
    standin().script("updateDiskVolumeState", serviceException(2050010, "refused", 1));
    auto key = volume_record();
    auto out = volume_record("", "out-group");
    out->committed_space = 9;
    DS::DiskVolumeInfo_var previous = volume_info({});
    holdIn(out->object_ref, previous.in());
    EXPECT_EQ(2050010, ovra_update_diskvolume_internal_state(key.get(), 2, 0, out.get(), "why"));
    EXPECT_EQ(5000, out->total_capacity);
    EXPECT_EQ(0, out->committed_space);
    EXPECT_STREQ("dv1", out->diskvolume.name);
    // The group is copied from the key only after the state change has succeeded, so at this point
    // the output still has its own.
    EXPECT_STREQ("out-group", out->diskgroup.name);
    EXPECT_EQ(nullptr, out->object_ref);
    EXPECT_EQ(2u, previous->_refcount_value());  // cleared, not released
    // The internal down state was requested, which is 5 on the wire.
    EXPECT_EQ(5, standin().calls("updateDiskVolumeState").at(0).lng(3));
    previous->_remove_ref();
}

// Level-2 lines of one function up to its call trace.
std::vector<std::string> traces_until_call(const std::string& function) {
    std::vector<std::string> lines;
    for (const LogLine& l : capturedLines()) {
        if (l.function != function || l.level != 2) continue;
        lines.push_back(l.message);
        // rfind with position 0 can match only at the start, so this is a prefix test. The call
        // trace itself is kept as the last line, and the traces about the answer that follow it
        // are left out.
        if (l.message.rfind("Calling ovra->", 0) == 0) break;
    }
    return lines;
}

// Fixes the traces of each lookup and their order, with the call trace last, so every key is
// logged before the request goes out. The lookup by name logs its first three keys twice, and the
// expected list repeats them for that reason.
TEST_F(DiskVolumeTest, LookupsTraceTheirKeys) {
    standin().script("getDiskVolumeInfoByName", answerWith(volume_info({})));
    standin().script("getDiskVolumeInfoByLegacyInfo", answerWith(volume_info({})));
    standin().script("getDiskVolumeInfoByMediaId", answerWith(volume_info({})));
    ovra_storageserver_t sts{};
    std::strcpy(sts.name, "sts1");
    std::strcpy(sts.server_type, "Ostraquin");
    auto out = volume_record();
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_by_name("master1", &sts, "vol-id", out.get()));
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_by_volumeid("master1", &sts, "vol-id", out.get()));
    ASSERT_EQ(0, ovra_get_diskvolumeinfo_by_mediaid("MID7", out.get()));
    EXPECT_EQ((std::vector<std::string>{"master_server = master1", "server_type = Ostraquin", "diskvolume ID = vol-id",
                                        "master_server = master1", "server_type = Ostraquin", "diskvolume ID = vol-id",
                                        "storage_server = sts1", "Calling ovra->getDiskVolumeInfoByName()"}),
              traces_until_call("ovra_get_diskvolumeinfo_by_name"));
    EXPECT_EQ((std::vector<std::string>{"master_server = master1", "storage_server = sts1", "server_type = Ostraquin",
                                        "diskvolume ID = vol-id", "Calling ovra->getDiskVolumeInfoByLegacyInfo()"}),
              traces_until_call("ovra_get_diskvolumeinfo_by_volumeid"));
    EXPECT_EQ((std::vector<std::string>{"diskvolume media ID = MID7", "Calling ovra->getDiskVolumeInfoByMediaId()"}),
              traces_until_call("ovra_get_diskvolumeinfo_by_mediaid"));
}

// Every function logs under the disk group unit.
TEST_F(DiskVolumeTest, LinesNameTheDiskGroupUnit) {
    // A null record is enough to get a line: the argument check logs before anything else happens,
    // so no reply has to be scripted.
    ovra_diskvolumeinfo_t* none = nullptr;
    ovra_diskvolume_load(none, 0);
    ASSERT_FALSE(capturedLines().empty());
    EXPECT_EQ(".\\ovralib_diskgroup.cpp", capturedLines().back().file);
    EXPECT_EQ("ovra_diskvolume_load", capturedLines().back().function);
}

}  // namespace
