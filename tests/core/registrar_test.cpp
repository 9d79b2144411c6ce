// The value-factory registrars: table order, registering twice, failures.
#include "DiskServiceRegistrar.h"
#include "FrameworkRegistrar.h"

#include "DiskService.hh"
#include "Framework.hh"
#include "rvbase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;

// Creates the ORB on the first call and hands the same one to every later caller. Factories
// registered by one test therefore stay registered for the next. The caller gets a borrowed
// pointer and must not release it.
CORBA::ORB_ptr testOrb() {
    static CORBA::ORB_ptr orb = [] {
        int argc = 1;
        const char* argv[] = {"registrar_test", nullptr};
        return CORBA::ORB_init(argc, const_cast<char**>(argv));
    }();
    return orb;
}

// Records the order and fails the ids it is told to, else registers.
struct RecordingSink : FW::ValueFactorySink {
    std::vector<std::string> seen;
    std::vector<std::string> failing;
    void registerFactory(CORBA::ORB_ptr orb, const char* repoId, CORBA::ValueFactoryBase* f) override {
        // The id is recorded before the failure check, so seen counts attempts and includes the
        // ids that then throw.
        seen.push_back(repoId);
        for (const std::string& id : failing)
            if (id == repoId) throw CORBA::BAD_PARAM();
        // The base sink does the real registration, so lookups on the ORB find the factory
        // afterwards.
        FW::ValueFactorySink::registerFactory(orb, repoId, f);
    }
};

// Keeps only the logApp entries, in journal order, because init also writes trace entries to the
// same journal.
std::vector<RvJournalEntry> appMessages() {
    std::vector<RvJournalEntry> out;
    for (const RvJournalEntry& e : rvbase_test_journal())
        if (e.kind == "logApp") out.push_back(e);
    return out;
}

// Builds full repository ids: the Framework prefix with "Message" gives
// "IDL:Talvoren/Ravelstow/TL/Framework/Message:1.0".
std::vector<std::string> ids(const char* prefix, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(std::string(prefix) + n + ":1.0");
    return out;
}

// Whole vectors are compared, so a missing, extra or moved row fails the test. A new value type
// needs its name added at the matching place in these lists.
TEST(Registrars, RegisterInTableOrder) {
    RecordingSink sink;
    FW::FrameworkRegistrar framework;
    framework.setSink(&sink);
    EXPECT_EQ(0, framework.init(testOrb()));
    EXPECT_EQ(ids("IDL:Talvoren/Ravelstow/TL/Framework/",
                  {"NumericMessageItem", "MessageItem", "IllegalArgumentExceptionDetails", "Message",
                   "ErrorCodeExceptionDetails", "ServiceExceptionDetails", "StringMessageItem"}),
              sink.seen);

    RecordingSink dsSink;
    DS::DiskServiceRegistrar diskService;
    diskService.setSink(&dsSink);
    EXPECT_EQ(0, diskService.init(testOrb()));
    // clang-format off
    EXPECT_EQ(ids("IDL:Talvoren/Ravelstow/DL/DiskService/",
                  {"MountPoint", "DiskVolume", "Property", "StorageServerConfigItem", "DiskStorageUnitInfo",
                   "DiskInfo", "StorageServer", "Enclosure", "StorageServerCredentials", "ObjSpec",
                   "DiskStorageUnit", "DiskServiceExceptionDetails", "ServertypeInfo", "EnclosureInfo", "Disk",
                   "DiskGroup", "DiskVolumeInfo", "DiskGroupInfo", "StorageServerInfo", "DataMover"}),
              dsSink.seen);
    // clang-format on
}

TEST(Registrars, RegisteringTwiceReplacesTheFactories) {
    rvbase_test_journal_clear();
    DS::DiskServiceRegistrar first, second;
    EXPECT_EQ(0, first.init(testOrb()));
    // Holding this reference keeps the first factory alive through the second init. Without it the
    // factory could be freed and its address reused, and the comparison of the two pointers below
    // would prove nothing.
    CORBA::ValueFactoryBase_var before = testOrb()->lookup_value_factory(DS::DiskGroup::_PD_repoId);
    EXPECT_EQ(0, second.init(testOrb()));
    CORBA::ValueFactoryBase_var after = testOrb()->lookup_value_factory(DS::DiskGroup::_PD_repoId);
    ASSERT_TRUE(before.in() && after.in());
    EXPECT_NE(before.in(), after.in());
    // Replacing a factory that is already there is not reported as a failure.
    EXPECT_TRUE(appMessages().empty());
    FW::FrameworkRegistrar framework;
    EXPECT_EQ(0, framework.init(testOrb()));
    CORBA::ValueFactoryBase_var message = testOrb()->lookup_value_factory(FW::Message::_PD_repoId);
    EXPECT_TRUE(message.in());
}

// A failed registration is reported with its id, the others still happen,
// and the failure is answered so the connection can try again.
TEST(Registrars, FailedRegistrationsAreReportedAndAnswered) {
    // The journal outlives a single test, so entries left by earlier ones must go before messages
    // are counted.
    rvbase_test_journal_clear();
    RecordingSink sink;
    // Keep these in table order, because the loop below pairs failing[i] with the i-th message
    // sent. Property is row 3 and DataMover is row 20, the last, so a failure is tried both midway
    // and at the end.
    sink.failing = {"IDL:Talvoren/Ravelstow/DL/DiskService/Property:1.0",
                    "IDL:Talvoren/Ravelstow/DL/DiskService/DataMover:1.0"};
    DS::DiskServiceRegistrar registrar;
    registrar.setSink(&sink);
    EXPECT_NE(0, registrar.init(testOrb()));
    // All 20 rows are attempted: the throw at row 3 does not end the loop over the table.
    EXPECT_EQ(20u, sink.seen.size());
    std::vector<RvJournalEntry> sent = appMessages();
    ASSERT_EQ(2u, sent.size());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sink.failing[i], sent[i].text);
        EXPECT_EQ("DiskServiceRegistrar::init", sent[i].function);
        EXPECT_EQ(3, sent[i].level);
        EXPECT_EQ(100, sent[i].msgno);
        EXPECT_EQ(261, sent[i].originator);
    }
}

// With no sink set, the registrar's default one is used. Each of the seven framework rows reports
// its own message, so init goes through the whole table even when nothing can succeed.
TEST(Registrars, NilOrbFailsEveryRow) {
    rvbase_test_journal_clear();
    FW::FrameworkRegistrar framework;
    EXPECT_NE(0, framework.init(CORBA::ORB::_nil()));
    EXPECT_EQ(7u, appMessages().size());
}

// This is the other init overload, taking a count and an argument array. With no arguments it
// answers 0, and the empty seen list shows that the sink was never called.
TEST(Registrars, ServiceEntryWithoutOrbServiceRegistersNothing) {
    FW::FrameworkRegistrar framework;
    RecordingSink sink;
    framework.setSink(&sink);
    EXPECT_EQ(0, framework.init(0, nullptr));
    EXPECT_TRUE(sink.seen.empty());
}

}  // namespace

namespace {

// Each init traces its entry under the registrar's own name and file, with
// the registrar as the object, on the default logger.
TEST(Registrars, InitTracesUnderItsOwnName) {
    FW::FrameworkRegistrar framework;
    DS::DiskServiceRegistrar diskService;
    struct Case {
        FW::ValueFactoryRegistrar* registrar;
        const char* function;
        const char* file;
    };
    // Both registrars run through the base pointer, and the journal is cleared on each pass so
    // that the count of one trace belongs to this registrar alone.
    for (Case c : {Case{&framework, "FrameworkRegistrar::init", "FrameworkRegistrar"},
                   Case{&diskService, "DiskServiceRegistrar::init", "DiskServiceRegistrar"}}) {
        SCOPED_TRACE(c.function);
        rvbase_test_journal_clear();
        EXPECT_EQ(0, c.registrar->init(testOrb()));
        std::vector<RvJournalEntry> traces;
        for (const RvJournalEntry& e : rvbase_test_journal())
            if (e.kind == "trace.enter") traces.push_back(e);
        ASSERT_EQ(1u, traces.size());
        EXPECT_EQ(c.function, traces[0].function);
        EXPECT_EQ(c.file, traces[0].file);
        EXPECT_EQ(static_cast<const void*>(c.registrar), traces[0].object);
    }
}

}  // namespace
