// What every function that calls the server shares: the name and unit its
// lines carry, the connection before anything else, the refused database
// mode, nil answers, and list elements that cannot be converted.
#include "storageserver_fixture.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace sstest {
namespace {

// Runs one table of calls through the failures they have in common: a CORBA exception, a nil
// answer, no connection and an unknown database mode. Each row of `remotes` wraps a library
// function with valid arguments from the fixture, so a round fails only for what its test
// arranges. Further tests check an empty reason, answers with a nil element and an info object
// without a storage server. The order they pin down is connection first, then mode conversion,
// then the remote call, then the check of the answer.
constexpr char kUnit[] = ".\\ovralib_enclosure.cpp";

// One row per call path. The call takes just the mode and finds its other arguments in the
// fixture, which lets one loop drive functions with different signatures.
struct Remote {
    const char* label;
    const char* function;  // the name its lines are logged under
    const char* op;        // the remote operation that answers
    bool takesMode;        // has a database mode argument
    // Null for operations that answer with a sequence; the nil-answer test skips those rows.
    const char* nilText;   // message for a nil answer (value results only)
    std::function<int(int dbmode)> call;
};

// Keeps ready-made arguments for every row, so that no call is refused for its input before it
// reaches the failure under test.
class SharedPathsTest : public StorageServerTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the records are built and
        // released while it is in place.
        StorageServerTest::SetUp();
        ss = stserverRecord("ss1");
        sss[0] = stserverRecord("ss1");
        encinfo = enclosureRecord();
        // `held` and encinfo each own a reference; the import row needs a filled slot or it would
        // stop before connecting.
        held = enclosureInfo("enc", {}, 1);
        holdIn(encinfo->object_ref, held.in());
        info = infoRecord();
        // Zeroed first, then given data type 1. A data type of 0 would make the configitem update
        // fail on its input instead of reaching the server.
        std::memset(items, 0, sizeof items);
        std::strcpy(items[0].name, "a");
        items[0].data_type = 1;
    }
    void TearDown() override {
        ovra_removeref_enclosureinfo(encinfo.get());
        ovra_removeref_storageserver(info.get());
        // infos and encinfos start out zeroed, so entries that no test filled have a null
        // object_ref when the lists are released.
        ovra_removeref_storageserver_list(infos, 2);
        ovra_removeref_enclosureinfo_list(encinfos, 2);
        StorageServerTest::TearDown();
    }

    std::vector<Remote> remotes() {
        // The lambdas capture `this`, so rows are valid only while the fixture lives. Rows without
        // a mode argument ignore the int. Four rows answer through updateStorageServer; the plain
        // update reports a missing StorageServer, while the three attribute updates report a
        // missing StorageServerInfo.
        return {
            {"enclosure list", "ovra_get_enclosure_list", "getEnclosureList", false, nullptr,
             [this](int) { return ovra_get_enclosure_list(sss, 1, enc, 2, &avail); }},
            {"enclosureinfo list", "ovra_get_enclosureinfo_list", "getEnclosureInfoList", false, nullptr,
             [this](int) { return ovra_get_enclosureinfo_list(sss, 1, encinfos, 2, &avail); }},
            {"import", "ovra_import_enclosure", "importEnclosure", false, "importEnclosure returned NULL DiskGroup",
             [this](int) { return ovra_import_enclosure(encinfo.get(), "dg", "m", sss, 1, 0, &dg); }},
            {"info list", "ovra_get_storageserverinfo_list", "getStorageServerInfoList", true, nullptr,
             [this](int mode) { return ovra_get_storageserverinfo_list("host1", mode, infos, 2, &avail); }},
            {"info", "ovra_get_storageserverinfo", "getStorageServerInfo", true,
             "getStorageServerInfo returned NULL StorageServerInfo",
             [this](int mode) { return ovra_get_storageserverinfo(&ss, mode, info.get()); }},
            {"info novalidate", "ovra_get_storageserverinfo", "getStorageServerInfo", true,
             "getStorageServerInfo returned NULL StorageServerInfo",
             [this](int mode) { return ovra_get_storageserverinfo_novalidate(&ss, mode, info.get()); }},
            {"create", "ovra_create_storageserver", "createStorageServer", true,
             "createStorageServer returned NULL StorageServer",
             [this](int mode) { return ovra_create_storageserver(&ss, mode, "r"); }},
            {"update", "ovra_update_storageserver", "updateStorageServer", true,
             "updateStorageServer returned NULL StorageServer",
             [this](int mode) { return ovra_update_storageserver(&ss, mode, "r"); }},
            {"delete", "ovra_delete_storageserver", "removeStorageServer", true,
             "removeStorageServer returned NULL StorageServer",
             [this](int mode) { return ovra_delete_storageserver(&ss, mode, "r"); }},
            {"update flags", "ovra_update_storageserver_flags", "updateStorageServer", true,
             "updateStorageServer returned NULL StorageServerInfo",
             [this](int mode) { return ovra_update_storageserver_flags(&ss, 1, mode, info.get(), "r"); }},
            {"update flagsext", "ovra_update_storageserver_flagsext", "updateStorageServer", true,
             "updateStorageServer returned NULL StorageServerInfo",
             [this](int mode) { return ovra_update_storageserver_flagsext(&ss, 1, mode, info.get(), "r"); }},
            {"update state", "ovra_update_storageserver_state", "updateStorageServer", true,
             "updateStorageServer returned NULL StorageServerInfo",
             [this](int mode) { return ovra_update_storageserver_state(&ss, 1, mode, info.get(), "r"); }},
            {"configitems", "ovra_get_storageserver_configitems", "getStorageServerConfig", true, nullptr,
             [this](int mode) { return ovra_get_storageserver_configitems(&ss, mode, items, 1, &avail); }},
            {"update configitems", "ovra_update_storageserver_configitems", "updateStorageServerConfig", true, nullptr,
             [this](int mode) { return ovra_update_storageserver_configitems(&ss, mode, items, 1, "r"); }},
            // the lookup behind it logs as the info lookup
            {"datamover arraytypes", "ovra_get_storageserverinfo", "getStorageServerInfo", false,
             "getStorageServerInfo returned NULL StorageServerInfo",
             [this](int) { return ovra_get_datamover_arraytypes("dm1", names, nullptr, 2, &avail); }},
        };
    }

    // Every line of this unit carries `function`.
    void expectLoggedUnder(const char* function) {
        // Lines from other units are passed over, and having no matching line at all also passes,
        // so the callers check separately that something was logged.
        for (const LogLine& l : capturedLines())
            if (l.file == kUnit) {
                EXPECT_EQ(l.function, function) << l.message;
            }
    }

    ovra_storageserver_t ss;
    ovra_storageserver_t sss[1];
    ovra_enclosure_t enc[2];
    std::unique_ptr<ovra_enclosureinfo_t> encinfo;
    DS::EnclosureInfo_var held;
    ovra_enclosureinfo_t encinfos[2] = {};
    ovra_diskgroupinfo_t dg;
    std::unique_ptr<ovra_storageserverinfo_t> info;
    ovra_storageserverinfo_t infos[2] = {};
    // Output of the configitem read and input of the configitem update. The failing reads in the
    // table leave it alone, so the update row that follows still sees valid data.
    ovra_configitem_t items[1];
    char names[2][OVRA_ARRAYTYPE_NAME_LEN];
    int avail = 0;
};

TEST_F(SharedPathsTest, OrbExceptionIsLoggedUnderTheFunctionAndUnit) {
    for (const Remote& c : remotes()) {
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        // The exception is scripted for the row's own operation, so it arises in the remote call,
        // after the connection and the mode conversion.
        server().script(c.op, systemException("NO_MEMORY"));
        EXPECT_EQ(c.call(0), OVRA_E_CORBA_EXCEPTION) << logDump();
        ASSERT_FALSE(capturedLines().empty());
        // The exception has to be the final line: nothing more is logged once it is caught.
        const LogLine& last = capturedLines().back();
        EXPECT_EQ(last.level, 32);
        EXPECT_EQ(last.message.rfind("CORBA exception: ", 0), 0u) << last.message;
        EXPECT_EQ(last.function, c.function);
        EXPECT_EQ(last.file, kUnit);
        expectLoggedUnder(c.function);
        // the flag updates trace no call, the state update its own text
        const std::string function = c.function;
        // The default text, for example "Calling ovra->createStorageServer()" for the create row.
        // The state update logs it without parentheses and the two enclosure lists add their
        // argument.
        std::string trace = std::string("Calling ovra->") + c.op + "()";
        if (function == "ovra_update_storageserver_state") trace = "Calling ovra->updateStorageServer";
        if (c.op == std::string("getEnclosureList") || c.op == std::string("getEnclosureInfoList"))
            trace = std::string("Calling ovra->") + c.op + "(provide_union=true)";
        const bool traced =
            function != "ovra_update_storageserver_flags" && function != "ovra_update_storageserver_flagsext";
        EXPECT_EQ(logged(2, trace), traced) << logDump();
    }
}

TEST_F(SharedPathsTest, NilAnswerIsRefusedWithItsOwnText) {
    for (const Remote& c : remotes()) {
        if (!c.nilText) continue;
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        server().script(c.op, nilAnswer());
        std::memset(&dg, 0x5A, sizeof dg);
        EXPECT_EQ(c.call(0), OVRA_E_NULL_RESULT) << logDump();
        EXPECT_EQ(countMessage(c.nilText), 1) << logDump();
        EXPECT_TRUE(logged(16, c.nilText));
        // A nil answer fills no slot: the rows that take `info` as output leave its object_ref
        // empty.
        EXPECT_EQ(info->object_ref, nullptr);
        EXPECT_EQ(static_cast<unsigned char>(dg.diskgroup.name[0]), 0x5A);
        expectLoggedUnder(c.function);
        // nothing after the nil answer: no refill, no second call
        EXPECT_EQ(remoteCalls().size(), 1u);
    }
}

// The connection is made before anything is built or converted: with no
// server even an unknown database mode answers "not connected".
TEST_F(SharedPathsTest, NoConnectionIsReportedFirst) {
    // Forgets the traffic so far, so the final check counts only calls made after the server
    // setting changes.
    server().clearJournal();
    // the probe of the cached reference may still reach the stand-in
    ovralib_set_tqrserver("127.0.0.1:1");
    for (const Remote& c : remotes()) {
        SCOPED_TRACE(c.label);
        capturedLines().clear();
        // Mode 3 is invalid, so a mode check made earlier would answer OVRA_E_INVALID_ARGUMENT;
        // getting OVRA_E_NOT_CONNECTED proves the connection comes first. Rows without a mode
        // simply ignore the 3.
        EXPECT_EQ(c.call(3), OVRA_E_NOT_CONNECTED) << logDump();
        EXPECT_TRUE(logged(16, "Failed to connect to DiskServiceMgr (rvtqr)")) << logDump();
        EXPECT_EQ(countMessage("Unknown ovra_dbmode (dbmode=3)"), 0);
        expectLoggedUnder(c.function);
    }
    EXPECT_TRUE(remoteCalls().empty());
}

TEST_F(SharedPathsTest, UnknownDbModeIsRefusedBeforeTheCall) {
    for (const Remote& c : remotes()) {
        if (!c.takesMode) continue;
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        EXPECT_EQ(c.call(3), OVRA_E_INVALID_ARGUMENT) << logDump();
        // One refusal logs two lines: this one names the bad mode, the other carries the error
        // number 2050200.
        EXPECT_EQ(countMessage("Unknown ovra_dbmode (dbmode=3)"), 1) << logDump();
        EXPECT_EQ(countMessage("Failed to convert DbMode (error=2050200)"), 1);
        EXPECT_TRUE(remoteCalls().empty());
    }
}

// An empty reason is a reason: it travels as an empty value.
TEST_F(SharedPathsTest, EmptyReasonIsSentAsAnEmptyValue) {
    struct Case {
        const char* label;
        const char* op;
        std::function<int()> call;
        Props sent;  // the properties that carry the reason
    };
    auto serverProps = [this](const char* op) { return sentServerProps(op); };
    // For configitems the reason sits on the first sent item and not on the storage server. An
    // empty sequence gives empty Props, so no missing element is indexed and the comparison fails
    // plainly.
    auto firstItemProps = [this](const char* op) {
        DS::StorageServerConfigItemSeq sent = calls(op)[0].seq<DS::StorageServerConfigItemSeq>(1);
        return sent.length() > 0 ? propsOf(sent[0]->properties()) : Props{};
    };
    const Props reason = {{"OVRA::AuditReason", ""}};
    // clang-format off
    const std::vector<Case> cases = {
        {"create", "createStorageServer", [this] { return ovra_create_storageserver(&ss, 0, ""); }, reason},
        {"update", "updateStorageServer", [this] { return ovra_update_storageserver(&ss, 0, ""); }, reason},
        {"delete", "removeStorageServer", [this] { return ovra_delete_storageserver(&ss, 0, ""); }, reason},
        {"update flags", "updateStorageServer",
         [this] { return ovra_update_storageserver_flags(&ss, 1, 0, nullptr, ""); },
         {{"OVRA::flags", "1"}, {"OVRA::AuditReason", ""}}},
        {"update flagsext", "updateStorageServer",
         [this] { return ovra_update_storageserver_flagsext(&ss, 1, 0, nullptr, ""); },
         {{"OVRA::flagsExt", "1"}, {"OVRA::AuditReason", ""}}},
        {"update state", "updateStorageServer",
         [this] { return ovra_update_storageserver_state(&ss, 1, 0, nullptr, ""); },
         {{"OVRA::AdminUp", "1"}, {"OVRA::AuditReason", ""}}},
        {"update configitems", "updateStorageServerConfig",
         [this] { return ovra_update_storageserver_configitems(&ss, 0, items, 1, ""); }, reason},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server().reset();
        capturedLines().clear();
        // The operation decides both the kind of answer to script and the place to look for the
        // reason. An empty item sequence carries no audit and so leads to status 0.
        const bool configItems = std::string(c.op) == "updateStorageServerConfig";
        if (configItems)
            server().script(c.op, answerWith(DS::StorageServerConfigItemSeq()));
        else
            server().script(c.op, answerWith(serverAnswer()));
        EXPECT_EQ(c.call(), 0) << logDump();
        ASSERT_EQ(calls(c.op).size(), 1u);
        EXPECT_EQ(configItems ? firstItemProps(c.op) : serverProps(c.op), c.sent);
    }
}

// ---- elements that fail to convert -------------------------------------------

template <class Seq, class Make>
Seq withNilSecond(Make make) {
    // length(3) creates three nil elements and index 1 is not assigned, so it stays nil between
    // two good ones. `make` must return a reference it gives up, as the sequence takes ownership.
    Seq seq;
    seq.length(3);
    seq[0] = make(0);
    seq[2] = make(2);
    return seq;
}

TEST_F(SharedPathsTest, NilElementIsWarnedAndTheOthersFilled) {
    server().script("getEnclosureList", answerWith(withNilSecond<DS::EnclosureSeq>([](int i) {
                        return makeEnclosure(("enc" + std::to_string(i)).c_str(), "id")._retn();
                    })));
    server().script("getEnclosureInfoList", answerWith(withNilSecond<DS::EnclosureInfoSeq>([](int i) {
                        return enclosureInfo(("enc" + std::to_string(i)).c_str())._retn();
                    })));
    server().script("getStorageServerInfoList", answerWith(withNilSecond<DS::StorageServerInfoSeq>([](int i) {
                        return serverInfo(("enc" + std::to_string(i)).c_str())._retn();
                    })));
    server().script("getStorageServerConfig", answerWith(withNilSecond<DS::StorageServerConfigItemSeq>([](int i) {
                        return makeConfigItem(("enc" + std::to_string(i)).c_str(), "v", 0)._retn();
                    })));
    // Disks and hosts are read from a held object, so their nil elements go into this one rather
    // than into a scripted answer.
    DS::EnclosureInfo_var members = enclosureInfo("members");
    members->disks() = withNilSecond<DS::DiskSeq>(
        [](int i) { return makeDisk(("enc" + std::to_string(i)).c_str(), "id", false)._retn(); });
    members->hosts() = withNilSecond<DS::StorageServerSeq>(
        [](int i) { return makeStorageServer(("enc" + std::to_string(i)).c_str(), "Pellumont")._retn(); });
    auto holder = enclosureRecord();
    holdIn(holder->object_ref, members.in());

    ovra_enclosure_t e[3];
    ovra_enclosureinfo_t ei[3];
    ovra_storageserverinfo_t si[3];
    ovra_configitem_t ci[3];
    ovra_disk_t d[3];
    ovra_storageserver_t s[3];
    // the name of entry i, each record type beginning with it
    auto nameAt = [](const void* entries, size_t size, int i) {
        return std::string(static_cast<const char*>(entries) + size * i);
    };
    struct Case {
        const char* label;
        std::function<int()> call;
        const void* entries;
        size_t size;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"enclosures", [&] { return ovra_get_enclosure_list(sss, 1, e, 3, &avail); }, e, sizeof e[0],
         "Failed to extract enclosure #1"},
        {"enclosureinfos", [&] { return ovra_get_enclosureinfo_list(sss, 1, ei, 3, &avail); }, ei, sizeof ei[0],
         "Failed to extract enclosureinfo #1"},
        {"stsinfos", [&] { return ovra_get_storageserverinfo_list("h", 0, si, 3, &avail); }, si, sizeof si[0],
         "Failed to extract stsinfo #1"},
        {"configitems", [&] { return ovra_get_storageserver_configitems(&ss, 0, ci, 3, &avail); }, ci, sizeof ci[0],
         "Failed to extract configitem #1"},
        {"disks", [&] { return ovra_get_enclosure_disks(holder.get(), d, 3, &avail); }, d, sizeof d[0],
         "Failed to extract disk #1"},
        {"stservers", [&] { return ovra_get_enclosure_stservers(holder.get(), s, 3, &avail); }, s, sizeof s[0],
         "Failed to extract stserver #1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        capturedLines().clear();
        // The arrays themselves are not const, so writing through the cast is allowed. Filling
        // them with the pattern shows that an empty name later comes from clearing.
        std::memset(const_cast<void*>(c.entries), 0x5A, c.size * 3);
        avail = -1;
        // One bad element does not fail the call: the status is 0 and avail still counts all
        // three.
        EXPECT_EQ(c.call(), 0) << logDump();
        EXPECT_EQ(avail, 3);
        EXPECT_TRUE(logged(8, c.warning)) << logDump();
        EXPECT_EQ(nameAt(c.entries, c.size, 0), "enc0");
        EXPECT_EQ(nameAt(c.entries, c.size, 1), "") << "the failed entry is still cleared";
        // Positions are kept: element 2 lands in entry 2 and does not move up into the failed one.
        EXPECT_EQ(nameAt(c.entries, c.size, 2), "enc2");
    }
    // The failed entries were full of the pattern, so a null here shows that they were cleared and
    // can go through the list release below.
    EXPECT_EQ(ei[1].object_ref, nullptr);
    EXPECT_EQ(si[1].object_ref, nullptr);
    ovra_removeref_enclosureinfo_list(ei, 3);
    ovra_removeref_storageserver_list(si, 3);
    ovra_removeref_enclosureinfo(holder.get());
}

// The lookup's warning names the storage server asked for, not the record
// it fills; the new object is held all the same.
TEST_F(SharedPathsTest, FailedInfoExtractionNamesTheInputRecord) {
    // The null takes the place of the storage server, so extraction fails although the answer
    // itself is not nil.
    DS::StorageServerInfo_var hostless = makeStorageServerInfo(nullptr, "answer");
    server().script("getStorageServerInfo", answerWith(hostless));
    std::strcpy(info->stserver.name, "filled");
    // Status 0: a failed extraction is only a warning, and the record still takes the new object,
    // which TearDown releases.
    ASSERT_EQ(ovra_get_storageserverinfo(&ss, 0, info.get()), 0) << logDump();
    EXPECT_TRUE(logged(8, "Failed to extract stserverinfo for ss1")) << logDump();
    EXPECT_NE(info->object_ref, nullptr);
    // The name set before the call survives, so the ss1 in the warning can only come from the
    // input record.
    EXPECT_STREQ(info->stserver.name, "filled");
}

}  // namespace
}  // namespace sstest
