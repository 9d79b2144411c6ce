// Storage server records: ovral_extract_storageserver,
// ovral_extract_storageserverinfo, ovral_populate_stslist; and the exception
// frame of the conversion routines.
#include "records_support.h"

#include <climits>
#include <stdexcept>

namespace recordtest {
namespace {

using ovratest::makeStorageServer;
using ovratest::makeStorageServerInfo;
using ovratest::propsOf;

// Checks storage server conversion in both directions: values are extracted into C records, and an
// array of records is turned into a sequence of values. The info routine works on the host inside
// the info: it lets the plain server routine fill the nested record, then goes through the host's
// properties again for the flags. Several tests rest on that double pass, as it decides which
// function name a log line carries and what still gets filled after a failure. UnreadableServer is
// a host that throws on purpose, used to reach the exception handlers.
class StorageServerRecords : public RecordTest {};

TEST_F(StorageServerRecords, ExtractFillsFieldsAndLastMediaServerWins) {
    ovra_storageserver_t record = cleared<ovra_storageserver_t>();
    // Only the exact name "OVRA::mediaServer" counts: the lower-case one and the one with a
    // trailing blank are merely traced. Of the two that match, the later one stays in the record.
    DS::StorageServer_var server = makeStorageServer(std::string(2000, 'n').c_str(), "Corravinth",
                                                     {{"OVRA::mediaServer", "first"},
                                                      {"ovra::mediaserver", "lower"},
                                                      {"OVRA::mediaServer ", "blank"},
                                                      {"OVRA::mediaServer", "second"}},
                                                     "ss-id", -4);
    ASSERT_EQ(0, ovral_extract_storageserver(server, &record));
    // 2000 characters are cut to 1024, though the field can hold 1025, as the populate test on
    // field widths shows. The last place is left for the terminator.
    EXPECT_EQ(std::string(1024, 'n'), text_of(record.name));
    EXPECT_EQ("ss-id", text_of(record.id));
    EXPECT_EQ("Corravinth", text_of(record.server_type));
    EXPECT_EQ(-4, record.storage_type);
    EXPECT_EQ("second", text_of(record.access_media_server));
    // Both matching entries are traced, also the one that is overwritten later, and texts appear
    // uncut.
    const std::vector<std::string> traces = {
        "stserver.name = " + std::string(2000, 'n'),
        "stserver.id = ss-id",
        "stserver.server_type = Corravinth",
        "stserver.storage_type = -4",
        "stserver.access_media_server = first",
        "property.name=ovra::mediaserver, property.value=lower",
        "property.name=OVRA::mediaServer , property.value=blank",
        "stserver.access_media_server = second",
    };
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
}

TEST_F(StorageServerRecords, ExtractWithoutPropertiesKeepsMediaServer) {
    ovra_storageserver_t record = cleared<ovra_storageserver_t>();
    // Set beforehand to show that the field is written only when the property exists. A caller
    // that reuses a record keeps the old text unless it clears the record.
    put(record.access_media_server, "earlier");
    ASSERT_EQ(0, ovral_extract_storageserver(makeStorageServer("s", "t"), &record));
    EXPECT_EQ("earlier", text_of(record.access_media_server));
}

// "OVRA::flags" of the host as atoi would read it, defined for every text.
TEST_F(StorageServerRecords, InfoPropertyFlags) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 42" gives 42 and "12abc" gives 12. Values too large for an int stop at its limits:
    // 99999999999 becomes INT_MAX.
    const struct {
        const char* text;
        int flags;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"-7", -7}, {" 42", 42}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clear_log();
        ovra_storageserverinfo_t record = cleared<ovra_storageserverinfo_t>();
        DS::StorageServerInfo_var info = makeStorageServerInfo(makeStorageServer("s", "t", {{"OVRA::flags", c.text}}));
        ASSERT_EQ(0, ovral_extract_storageserverinfo(info, &record));
        EXPECT_EQ(c.flags, record.property_flags);
        // The trace quotes the property text and not the number read from it, so the clamped row
        // logs 99999999999.
        EXPECT_EQ(1, count(OVRA_LOG_TRACE, std::string("stserverinfo.property_flags = ") + c.text));
    }

    ovra_storageserverinfo_t record = cleared<ovra_storageserverinfo_t>();
    // Without a flags property this value must survive, just like the marker in object_ref.
    record.property_flags = 33;
    record.object_ref = reinterpret_cast<void*>(0x10);
    // the info's own name is not read: the record names the host
    ASSERT_EQ(
        0, ovral_extract_storageserverinfo(makeStorageServerInfo(makeStorageServer("s", "t"), "info-name"), &record));
    EXPECT_EQ(33, record.property_flags);
    EXPECT_EQ(reinterpret_cast<void*>(0x10), record.object_ref);
    EXPECT_EQ("s", text_of(record.stserver.name));
}

// A malformed entry is reported once by each of the two routines.
TEST_F(StorageServerRecords, InfoReportsMalformedEntriesUnderBothNames) {
    DS::StorageServer_var host = makeStorageServer("s", "t");
    // One good entry follows the two malformed ones, to show that the loop goes on after them and
    // still reads the flags as 3.
    host->properties(entries({{"nil", nullptr, nullptr}, {"noname", nullptr, "v"}, {"ok", "OVRA::flags", "3"}}));
    ovra_storageserverinfo_t record = cleared<ovra_storageserverinfo_t>();
    ASSERT_EQ(0, ovral_extract_storageserverinfo(makeStorageServerInfo(host), &record));
    EXPECT_EQ(3, record.property_flags);
    // The function name is put in front because the message text is the same from both routines.
    std::vector<std::string> seen;
    for (const LogLine& l : lines())
        if (l.level == OVRA_LOG_WARNING) seen.push_back(l.function + ": " + l.message);
    // Both lines of the server routine come before those of the info routine, which shows the
    // order of the two passes.
    EXPECT_EQ((std::vector<std::string>{"ovral_extract_storageserver: storageserver.properties[0] is NULL",
                                        "ovral_extract_storageserver: storageserver.properties[1] is invalid",
                                        "ovral_extract_storageserverinfo: storageserver.properties[0] is NULL",
                                        "ovral_extract_storageserverinfo: storageserver.properties[1] is invalid"}),
              seen);
}

TEST_F(StorageServerRecords, InfoWithoutHostOrValue) {
    ovra_storageserverinfo_t record = cleared<ovra_storageserverinfo_t>();
    // A missing host and a missing info give the same status. Only the warning text tells them
    // apart, and it is expected once, for the missing host.
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_storageserverinfo(makeStorageServerInfo(nullptr), &record));
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_storageserverinfo(nullptr, &record));
    // The nested record is passed directly, the same part that the info routine fills.
    EXPECT_EQ(OVRA_E_NULL_RESULT, ovral_extract_storageserver(nullptr, &record.stserver));
    EXPECT_EQ(1, count(OVRA_LOG_WARNING, "StorageServerInfo.host is NULL"));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT,
              ovral_extract_storageserverinfo(makeStorageServerInfo(makeStorageServer("s", "t")), nullptr));
}

// A storage server whose name cannot be read: the accessor throws.
class UnreadableServer : public OBV_DS::StorageServer {
public:
    // Sets all the other members to plain values, so that name() alone fails. The flags property
    // "9" is there to be found after the failure.
    explicit UnreadableServer(bool corba) : corba_(corba) {
        expansion().length(0);
        objId("id");
        type(0);
        servertype("t");
        ovratest::Props flags = {{"OVRA::flags", "9"}};
        properties(ovratest::makeProperties(flags));
    }
    const char* name() const override {
        // The flag picks the exception type and with it the handler: a CORBA system exception or a
        // standard one.
        if (corba_) throw CORBA::NO_MEMORY();
        throw std::runtime_error("name unreadable");
    }

private:
    bool corba_;
};

// A host that fails to convert: its status reaches the caller of the info
// routine, and the flags are read all the same.
TEST_F(StorageServerRecords, InfoPassesOnTheFailureOfItsHost) {
    // For the CORBA case only the start of the message is given, as the rest is left open here.
    const struct {
        bool corba;
        int status;
        const char* prefix;
    } cases[] = {{false, OVRA_E_STD_EXCEPTION, "std::exception: name unreadable"},
                 {true, OVRA_E_CORBA_EXCEPTION, "CORBA exception: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        clear_log();
        // new starts the value with one count, which the _var takes over and drops at the end of
        // the round.
        DS::StorageServer_var host = new UnreadableServer(c.corba);
        ovra_storageserverinfo_t record = cleared<ovra_storageserverinfo_t>();
        record.object_ref = reinterpret_cast<void*>(0x20);
        // The status of the inner conversion is handed on unchanged.
        EXPECT_EQ(c.status, ovral_extract_storageserverinfo(makeStorageServerInfo(host), &record));
        // The failing name does not stop the second pass, so a caller can find flags in a record
        // whose call failed.
        EXPECT_EQ(9, record.property_flags);
        EXPECT_EQ(reinterpret_cast<void*>(0x20), record.object_ref);  // even on failure
        std::vector<LogLine> exceptions;
        for (const LogLine& l : lines())
            if (l.level == OVRA_LOG_EXCEPTION) exceptions.push_back(l);
        // One line only: the failure is caught and logged once and not reported again by the outer
        // routine.
        ASSERT_EQ(1u, exceptions.size());
        // rfind with start position 0 can match only at the very beginning, which makes this a
        // test for the prefix.
        EXPECT_EQ(0u, exceptions[0].message.rfind(c.prefix, 0)) << exceptions[0].message;
        // The server routine catches the exception itself, so its name is logged although the test
        // called the info routine.
        EXPECT_EQ("ovral_extract_storageserver", exceptions[0].function);
        EXPECT_EQ("ovralib_popext", exceptions[0].file);
    }
}

// One routine logs all its handler lines at one line number, after the body
// (so after every line its body logs).
TEST_F(StorageServerRecords, HandlersShareOneLineAfterTheBody) {
    ovra_storageserver_t record = cleared<ovra_storageserver_t>();
    // The media server property makes the good run log one more body line, so the highest line
    // number is taken from a fuller run.
    DS::StorageServer_var good = makeStorageServer("s", "t", {{"OVRA::mediaServer", "m"}});
    ASSERT_EQ(0, ovral_extract_storageserver(good, &record));
    int last_body_line = 0;
    // Takes the highest line number of the good run, as the log order need not follow the source
    // order.
    for (const LogLine& l : lines()) last_body_line = std::max(last_body_line, l.line);

    std::vector<int> handler_lines;
    for (bool corba : {false, true}) {
        clear_log();
        DS::StorageServer_var bad = new UnreadableServer(corba);
        EXPECT_NE(0, ovral_extract_storageserver(bad, &record));
        // name() throws before the body has logged anything, so the single line left is the
        // handler's.
        ASSERT_EQ(1u, lines().size());
        handler_lines.push_back(lines()[0].line);
    }
    // The first entry comes from the standard exception and the second from the CORBA one.
    EXPECT_EQ(handler_lines[0], handler_lines[1]);
    EXPECT_GT(handler_lines[0], last_body_line);
}

TEST_F(StorageServerRecords, PopulateListBuildsOneValuePerRecord) {
    ovra_storageserver_t records[2];
    std::memset(records, 0, sizeof records);
    // The two records complement each other: the first has an id and a type but no media server,
    // the second has only the media server. Each optional part is thus seen both set and empty.
    put(records[0].name, "ss0");
    put(records[0].id, "id0");
    put(records[0].server_type, "Corravinth");
    records[0].storage_type = 7;
    put(records[1].name, "ss1");
    put(records[1].server_type, "Fibrola");
    put(records[1].access_media_server, "media1");
    DS::StorageServerSeq seq;
    ASSERT_EQ(0, ovral_populate_stslist(records, 2, seq));
    ASSERT_EQ(2u, seq.length());
    EXPECT_STREQ("ss0", seq[0]->name());
    EXPECT_STREQ("id0", seq[0]->objId());
    EXPECT_STREQ("Corravinth", seq[0]->servertype());
    EXPECT_EQ(7, seq[0]->type());
    // An empty media server field adds no property at all, not one with an empty value.
    EXPECT_EQ(0u, seq[0]->properties().length());
    // The sequence is the only holder, so the values go away with it and the caller has nothing to
    // release.
    EXPECT_EQ(1u, seq[0]->_refcount_value());
    EXPECT_STREQ("", seq[1]->objId());
    EXPECT_EQ(0, seq[1]->type());
    // The field turns back into the property that the extract routine reads, so the text survives
    // a trip both ways.
    EXPECT_EQ((ovratest::Props{{"OVRA::mediaServer", "media1"}}), propsOf(seq[1]->properties()));
    // The id and the type are not traced, while the media server line appears even when the field
    // is empty.
    const std::vector<std::string> traces = {
        "num_stservers = 2",
        "stservers[0].name = ss0",
        "stservers[0].server_type = Corravinth",
        "stservers[0].access_media_server = ",
        "stservers[1].name = ss1",
        "stservers[1].server_type = Fibrola",
        "stservers[1].access_media_server = media1",
    };
    EXPECT_EQ(traces, messages(OVRA_LOG_TRACE));
}

// Unterminated fields are read only up to their width, not into the next
// field or the next record.
TEST_F(StorageServerRecords, PopulateListReadsFieldsWithinTheirWidth) {
    ovra_storageserver_t records[2];
    // The filler has no zero byte, so a read beyond a field would pick up foreign characters and
    // fail the comparison instead of stopping by luck.
    std::memset(records, 'X', sizeof records);
    // Each text is exactly as long as its field, so put() leaves no terminator. 1025 is one more
    // than the extract routine would store.
    put(records[0].name, std::string(1025, 'n'));
    put(records[0].id, std::string(257, 'i'));
    put(records[0].server_type, std::string(65, 't'));
    put(records[0].access_media_server, std::string(1025, 'a'));
    // Zeroes after the first record give a read that runs on a place to end.
    std::memset(&records[1], 0, sizeof records[1]);
    DS::StorageServerSeq seq;
    // The sequence is passed by address here and by reference in the other tests. Both forms are
    // accepted.
    ASSERT_EQ(0, ovral_populate_stslist(records, 1, &seq));
    ASSERT_EQ(1u, seq.length());
    EXPECT_EQ(std::string(1025, 'n'), seq[0]->name());
    EXPECT_EQ(std::string(257, 'i'), seq[0]->objId());
    EXPECT_EQ(std::string(65, 't'), seq[0]->servertype());
    EXPECT_EQ((ovratest::Props{{"OVRA::mediaServer", std::string(1025, 'a')}}), propsOf(seq[0]->properties()));
}

TEST_F(StorageServerRecords, PopulateListCountsAndBadArguments) {
    ovra_storageserver_t record = cleared<ovra_storageserver_t>();
    DS::StorageServerSeq seq;
    // A count of zero is a valid call: it logs the count and leaves the sequence empty.
    ASSERT_EQ(0, ovral_populate_stslist(&record, 0, seq));
    EXPECT_EQ(0u, seq.length());
    EXPECT_EQ((std::vector<std::string>{"num_stservers = 0"}), messages(OVRA_LOG_TRACE));

    clear_log();
    // Each of these three calls has a single bad argument, so the messages below match them one to
    // one and in call order.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_populate_stslist(&record, -1, seq));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_populate_stslist(nullptr, 1, seq));
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovral_populate_stslist(&record, 1, nullptr));
    EXPECT_EQ(
        (std::vector<std::string>{"Input argument 'num_stservers' is negative (-1)",
                                  "Input argument 'stservers' is NULL", "Input argument 'StorageServerSeq' is NULL"}),
        messages(OVRA_LOG_ERROR));
    // The refused calls added no slots, not even the one with a good record and a count of -1.
    EXPECT_EQ(0u, seq.length());
}

// A sequence with earlier values: every slot is replaced.
TEST_F(StorageServerRecords, PopulateListReplacesEarlierSlots) {
    DS::StorageServerSeq seq;
    // Slot 1 stays nil, so the old sequence mixes values and an empty slot.
    seq.length(3);
    seq[0] = makeStorageServer("old0", "t")._retn();
    seq[2] = makeStorageServer("old2", "t")._retn();
    ovra_storageserver_t record = cleared<ovra_storageserver_t>();
    put(record.name, "new");
    ASSERT_EQ(0, ovral_populate_stslist(&record, 1, seq));
    // The length is set to the count, from 3 down to 1, and new values are not appended behind the
    // old ones.
    ASSERT_EQ(1u, seq.length());
    EXPECT_STREQ("new", seq[0]->name());
}

}  // namespace
}  // namespace recordtest
