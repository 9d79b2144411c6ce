// State layouts on the wire: values written into a CDR stream against bytes
// built by hand from the declared member order. Every member carries a
// distinct value so that a swapped or missing member shows.
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ovratest;

// Expected little-endian CDR bytes; alignment padding may hold anything.
class Expected {
public:
    // Lies outside 0..255, so no real byte can equal it. That is why the expected bytes are kept
    // as int and not as unsigned char.
    static constexpr int kPadding = -1;

    // Pads to a multiple of four, then puts the least significant byte first. After 5 bytes,
    // ulong(3) adds three padding entries and then 03 00 00 00.
    Expected& ulong(std::uint32_t v) {
        align(4);
        for (int i = 0; i < 4; ++i) bytes_.push_back((v >> (8 * i)) & 0xff);
        return *this;
    }
    Expected& longlong(std::int64_t v) {
        align(8);
        // Shifting the unsigned copy keeps a negative v from being shifted as a signed number.
        const std::uint64_t u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<int>((u >> (8 * i)) & 0xff));
        return *this;
    }
    Expected& octet(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    // The length counts the terminating zero and the loop copies it too: "v-1" becomes 4, then 76
    // 2d 31 00. s must not be null, since strlen reads it.
    Expected& str(const char* s) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(s)) + 1;
        ulong(n);
        for (std::uint32_t i = 0; i < n; ++i) bytes_.push_back(static_cast<unsigned char>(s[i]));
        return *this;
    }
    // Header of a value whose type is the declared one: no repository id.
    Expected& valueTag() { return ulong(0x7fffff00); }
    // Header of a value of a derived type: with its repository id.
    Expected& valueTag(const char* repoId) { return ulong(0x7fffff02).str(repoId); }
    Expected& nullValue() { return ulong(0); }
    // BaseObject's state: an empty expansion list.
    Expected& noExpansion() { return ulong(0); }

    const std::vector<int>& bytes() const { return bytes_; }

private:
    // Alignment counts from the first expected byte, so it agrees with the stream only if the
    // value under test is the first thing written to it.
    void align(size_t n) {
        while (bytes_.size() % n) bytes_.push_back(kPadding);
    }
    std::vector<int> bytes_;
};

::testing::AssertionResult sameBytes(cdrMemoryStream& ms, const Expected& expected) {
    const unsigned char* got = static_cast<const unsigned char*>(ms.bufPtr());
    const size_t size = ms.bufSize();
    const std::vector<int>& want = expected.bytes();
    // The common part is compared before the lengths, so a missing member is reported at the first
    // byte that differs and not just as a wrong total.
    for (size_t i = 0; i < size && i < want.size(); ++i) {
        if (want[i] != Expected::kPadding && want[i] != got[i]) {
            std::ostringstream msg;
            // The index prints in decimal because std::hex comes after it. The cast to int makes
            // the byte print as a number and not as a character.
            msg << "byte " << i << " is 0x" << std::hex << int(got[i]) << ", expected 0x" << want[i];
            return ::testing::AssertionFailure() << msg.str();
        }
    }
    // Reached only when the common part agrees, so a difference here means that bytes are absent
    // or left over at the end.
    if (size != want.size())
        return ::testing::AssertionFailure() << size << " bytes written, " << want.size() << " expected";
    return ::testing::AssertionSuccess();
}

class GoldenBytesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clientOrb(); }
    // gtest builds a new fixture object for each test, so the stream starts empty and at offset 0,
    // as Expected::align needs.
    cdrMemoryStream ms;
};

TEST_F(GoldenBytesTest, PropertyCarriesValueBeforeName) {
    DS::Property_var p = makeProperty("OVRA::flags", "v-1");
    DS::Property::_NP_marshal(p, ms);
    EXPECT_TRUE(sameBytes(ms, Expected().valueTag().noExpansion().str("v-1").str("OVRA::flags")));
}

TEST_F(GoldenBytesTest, StorageServerConfigItemAfterTheObjSpecState) {
    DS::StorageServerConfigItem_var item = makeConfigItem("cfg-name", "cfg-value", 3, {{"OVRA::ConfigFixed", "yes"}});
    item->objId("obj-7");
    item->type(11);
    DS::StorageServerConfigItem::_NP_marshal(item, ms);
    Expected e;
    e.valueTag().noExpansion().str("obj-7").ulong(11);
    // One property: the count 1, then a nested value with its own header and its own expansion
    // list.
    e.ulong(1).valueTag().noExpansion().str("yes").str("OVRA::ConfigFixed");
    e.str("cfg-name").str("cfg-value").ulong(3);
    EXPECT_TRUE(sameBytes(ms, e));
}

TEST_F(GoldenBytesTest, DiskGroupInfoWithNilGroupAndEmptyLists) {
    DiskGroupInfoFields f;
    // The 64-bit samples have bits set at both ends, so a value cut to 32 bits or written in the
    // wrong byte order would not match.
    f.capacity = 0x0101000000000001LL;
    f.stsState = 2;
    f.servertype = "AdvancedDisk";
    f.storage_server_name = "ss-a";
    f.id = "dg-id";
    f.master_server = "master-b";
    f.formatted = 0x0303000000000003LL;
    f.state = 4;
    f.name = "dg-name";
    f.used = 0x0505000000000005LL;
    DS::DiskGroupInfo_var info = makeDiskGroupInfo(nullptr, f);
    DS::DiskGroupInfo::_NP_marshal(info, ms);
    Expected e;
    e.valueTag().noExpansion().longlong(f.capacity).ulong(2).nullValue().str("AdvancedDisk");
    // The zeros on this line and the next are the lengths of the four empty lists. The nil group
    // above is also four zero bytes, but there they stand for a null value header.
    e.ulong(0).str("ss-a").str("dg-id").ulong(0).ulong(0).str("master-b");
    e.longlong(f.formatted).ulong(0).ulong(4).str("dg-name").longlong(f.used);
    EXPECT_TRUE(sameBytes(ms, e));

    // and it reads back with a nil group and empty lists
    ms.clearValueTracker();
    // Reading starts again at the first byte, so the bytes just checked serve as the input.
    ms.rewindInputPtr();
    DS::DiskGroupInfo_var back = DS::DiskGroupInfo::_NP_unmarshal(ms);
    ASSERT_NE(nullptr, back.in());
    EXPECT_EQ(nullptr, back->group());
    // The lengths are unsigned, so a sum of zero means that each of the four lists is empty.
    EXPECT_EQ(0u,
              back->hosts().length() + back->volumes().length() + back->disks().length() + back->datamovers().length());
    EXPECT_EQ(f.capacity, back->capacity());
    EXPECT_EQ(f.formatted, back->formatted());
    EXPECT_EQ(f.used, back->used());
    EXPECT_STREQ("master-b", back->master_server());
}

TEST_F(GoldenBytesTest, ServertypeInfoInItsMixedOrder) {
    DS::ServertypeInfo_var v = new OBV_Talvoren::Ravelstow::DL::DiskService::ServertypeInfo;
    v->expansion().length(0);
    v->capacity(0x0100000000000011LL);
    v->physicalUsed(0x0200000000000022LL);
    v->totalPhysicalCapacity(0x0300000000000033LL);
    v->totalCapacity(0x0400000000000044LL);
    v->diskGroups(55);
    v->physicalCapacity(0x0600000000000066LL);
    v->master("master-m");
    v->diskVolumes(77);
    v->name("type-n");
    v->used(0x0900000000000099LL);
    DS::ServertypeInfo::_NP_marshal(v, ms);
    Expected e;
    e.valueTag().noExpansion();
    e.longlong(0x0100000000000011LL).longlong(0x0200000000000022LL);
    // The 55 ends at offset 44, so the next longlong is preceded by four padding bytes and starts
    // at 48.
    e.longlong(0x0300000000000033LL).longlong(0x0400000000000044LL).ulong(55);
    e.longlong(0x0600000000000066LL).str("master-m").ulong(77).str("type-n");
    e.longlong(0x0900000000000099LL);
    EXPECT_TRUE(sameBytes(ms, e));
}

TEST_F(GoldenBytesTest, StorageServerCredentialsPasswordFirst) {
    // The helper takes the user first, while the stream has the password first. Two different
    // strings make the order visible.
    DS::StorageServerCredentials_var c = makeCredentials("user-x", "pw-secret");
    DS::StorageServerCredentials::_NP_marshal(c, ms);
    EXPECT_TRUE(sameBytes(ms, Expected().valueTag().noExpansion().str("pw-secret").str("user-x")));
}

TEST_F(GoldenBytesTest, DiskUsedIsOneOctetAfterName) {
    DS::Disk_var d = makeDisk("disk-n", "disk-id", true);
    d->type(9);
    DS::Disk::_NP_marshal(d, ms);
    EXPECT_TRUE(
        sameBytes(ms, Expected().valueTag().noExpansion().str("disk-id").ulong(9).ulong(0).str("disk-n").octet(1)));
}

// Written where an ObjSpec is declared, a DataMover differs from an ObjSpec
// only by the repository id in its header.
TEST_F(GoldenBytesTest, DataMoverAsObjSpecCarriesItsRepositoryId) {
    DS::DataMover_var mover = makeDataMover("dm-name", "dm-id", {{"k", "v"}});
    // The static type passed here is ObjSpec and the object is a DataMover, which is what brings
    // the longer header. The property inside is of its declared type and keeps the short one.
    DS::ObjSpec::_NP_marshal(mover.in(), ms);
    Expected e;
    e.valueTag("IDL:Talvoren/Ravelstow/DL/DiskService/DataMover:1.0").noExpansion();
    e.str("dm-id").ulong(0).ulong(1).valueTag().noExpansion().str("v").str("k").str("dm-name");
    EXPECT_TRUE(sameBytes(ms, e));
}

}  // namespace
