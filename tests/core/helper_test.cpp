// DiskServiceHelper: properties, number parsers, server-type tables,
// throwers with their application messages, printers and translators.
#include "DiskServiceHelper.h"
#include "DiskServiceHelperInternal.h"

#include "lumr.h"
#include "rvbase.h"
#include "values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <locale>

namespace {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;
using DS::DiskServiceHelper;

// Takes over a CORBA string: copies it, then frees it, so a test can compare the result without
// leaking. Null becomes <NULL>, which keeps "no answer" apart from an empty string; string_free
// accepts null.
std::string take(char* s) {
    std::string out = s ? s : "<NULL>";
    CORBA::string_free(s);
    return out;
}

// ---- number parsers ----

struct ParseCase {
    // One text with the result expected from each of the four parsers, since the same digits may
    // fit one type and not another.
    const char* text;
    unsigned long long ull;
    long long ll;
    CORBA::Long l;
    int i;
};

// Leading blanks and one sign are accepted, and reading stops at the first character that is not a
// decimal digit: 0x1F gives 0 and 1,000 gives 1. A number too large for the result type gives 0,
// not a limit. So 2147483648 is kept by both 64-bit parsers but is 0 for the two 32-bit ones. A
// negative text wraps in the unsigned parser: -42 becomes 18446744073709551574.
TEST(Parsers, DecimalClassicAndZeroForWhatDoesNotFit) {
    const ParseCase cases[] = {
        {nullptr, 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"abc", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"  -42xyz", static_cast<unsigned long long>(-42LL), -42, -42, -42},
        {"+17", 17, 17, 17, 17},
        {"0x1F", 0, 0, 0, 0},
        {"2147483647", 2147483647ULL, 2147483647LL, 2147483647, 2147483647},
        {"2147483648", 2147483648ULL, 2147483648LL, 0, 0},
        {"-2147483648", static_cast<unsigned long long>(-2147483648LL), -2147483648LL, INT_MIN, INT_MIN},
        {"4294967296", 4294967296ULL, 4294967296LL, 0, 0},
        {"9223372036854775807", 9223372036854775807ULL, LLONG_MAX, 0, 0},
        {"9223372036854775808", 9223372036854775808ULL, 0, 0, 0},
        {"18446744073709551615", ULLONG_MAX, 0, 0, 0},
        {"18446744073709551616", 0, 0, 0, 0},
        {"1,000", 1, 1, 1, 1},
    };
    for (const ParseCase& c : cases) {
        // A null text is replaced here because the trace streams its argument, and streaming a
        // null char pointer is not allowed.
        SCOPED_TRACE(c.text ? c.text : "NULL");
        EXPECT_EQ(c.ull, DiskServiceHelper::parseULongLong(c.text));
        EXPECT_EQ(c.ll, DiskServiceHelper::parseLongLong(c.text));
        EXPECT_EQ(c.l, DiskServiceHelper::parseLong(c.text));
        EXPECT_EQ(c.i, DiskServiceHelper::parseInt(c.text));
    }
}

// The reading behind the record fields that atoi would read: the same
// reading, with the nearest limit for what does not fit an int.
TEST(Parsers, ClampedReadingGivesTheNearestLimitForWhatDoesNotFit) {
    const struct {
        const char* text;
        int clamped;
        // Tells apart texts that clamp to the same value. 2147483647 and 2147483648 both clamp to
        // INT_MAX, but the first fits.
        bool in_range;
    } cases[] = {
        {nullptr, 0, true},
        {"", 0, true},
        {"abc", 0, true},
        {"-", 0, true},
        {" \t\n\v\f\r-42xyz", -42, true},
        {"+17", 17, true},
        {"0x1F", 0, true},
        {"2147483647", INT_MAX, true},
        {"-2147483648", INT_MIN, true},
        {"2147483648", INT_MAX, false},
        {"-2147483649", INT_MIN, false},
        {"18446744073709551616", INT_MAX, false},
        {"-99999999999999999999", INT_MIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "NULL");
        EXPECT_EQ(c.clamped, DiskServiceHelper::parseIntClamped(c.text));
        // parseInt agrees with the clamped reading while the number fits and gives 0 otherwise:
        // for 2147483648 the pair is INT_MAX and 0.
        EXPECT_EQ(c.in_range ? c.clamped : 0, DiskServiceHelper::parseInt(c.text));
    }
}

// ---- properties ----

DS::PropertySeq seqWithNulls() {
    // A list with a nil entry in front and the same name twice. Code walking it must step over the
    // nil before touching a name, and must settle on index 1 rather than 2 for OVRA::flags.
    DS::PropertySeq seq;
    seq.length(4);
    seq[0] = nullptr;
    seq[1] = DS::makeProperty("OVRA::flags", "7");
    seq[2] = DS::makeProperty("OVRA::flags", "9");
    seq[3] = DS::makeProperty("OVRA::other", "1");
    return seq;
}

TEST(Properties, LookupTakesTheFirstExactMatch) {
    DS::PropertySeq seq = seqWithNulls();
    EXPECT_EQ("7", take(DiskServiceHelper::getPropertyByName(seq, "OVRA::flags")));
    EXPECT_EQ("1", take(DiskServiceHelper::getPropertyByName(seq, "OVRA::other")));
    // The comparison is case-sensitive, so the lower-case spelling finds nothing and the answer is
    // null, not an empty string.
    EXPECT_EQ("<NULL>", take(DiskServiceHelper::getPropertyByName(seq, "ovra::flags")));
    EXPECT_EQ("<NULL>", take(DiskServiceHelper::getPropertyByName(seq, "OVRA::missing")));
    DS::PropertySeq empty;
    EXPECT_EQ("<NULL>", take(DiskServiceHelper::getPropertyByName(empty, "OVRA::flags")));
}

// An entry without a value is passed over by the lookup but is still the
// entry that an update replaces; an entry without a name is passed over by both.
TEST(Properties, EntriesWithoutValueSkippedByLookupButUpdatedInPlace) {
    DS::PropertySeq seq;
    seq.length(3);
    seq[0] = DS::makeProperty("x", "1");
    // The cast picks one overload: string modifiers also exist for char* and String_var, so a bare
    // nullptr would be ambiguous.
    seq[0]->name(static_cast<const char*>(nullptr));
    seq[1] = DS::makeProperty("OVRA::flags", "");
    seq[1]->value(static_cast<const char*>(nullptr));
    seq[2] = DS::makeProperty("OVRA::flags", "7");
    EXPECT_EQ("7", take(DiskServiceHelper::getPropertyByName(seq, "OVRA::flags")));
    // Index 1 has the name but no value, so the update fills it with 8 and index 2 keeps 7. A
    // lookup, which answered 7 before, would now find 8 first.
    DiskServiceHelper::updateProperty(seq, "OVRA::flags", "8", false);
    ASSERT_EQ(3u, seq.length());
    EXPECT_STREQ("8", seq[1]->value());
    EXPECT_STREQ("7", seq[2]->value());
    EXPECT_STREQ("1", seq[0]->value());
}

// The arguments are checked before the list is touched. The update calls pass true, so without
// that order they could append an entry, and the length would no longer be 0.
TEST(Properties, NullNameOrValueRaisesIllegalArgument) {
    DS::PropertySeq seq;
    EXPECT_THROW(DiskServiceHelper::getPropertyByName(seq, nullptr), FW::IllegalArgumentException);
    EXPECT_THROW(DiskServiceHelper::addProperty(seq, nullptr, "v"), FW::IllegalArgumentException);
    EXPECT_THROW(DiskServiceHelper::addProperty(seq, "n", nullptr), FW::IllegalArgumentException);
    EXPECT_THROW(DiskServiceHelper::updateProperty(seq, nullptr, "v", true), FW::IllegalArgumentException);
    EXPECT_THROW(DiskServiceHelper::updateProperty(seq, "n", nullptr, true), FW::IllegalArgumentException);
    EXPECT_EQ(0u, seq.length());
}

TEST(Properties, NullNameRaisesWithTheArgumentInItsDetails) {
    DS::PropertySeq seq;
    // A plain try block instead of EXPECT_THROW, because the details have to be read while the
    // exception is alive. FAIL() covers the case where nothing is thrown.
    try {
        DiskServiceHelper::getPropertyByName(seq, nullptr);
        FAIL() << "no exception";
    } catch (const FW::IllegalArgumentException& e) {
        const FW::IllegalArgumentExceptionDetails* d = e.details.in();
        ASSERT_TRUE(d);
        EXPECT_STREQ("name", d->argumentName());
        // The method text joins the name and the line given to the thrower as name():line.
        EXPECT_STREQ("getPropertyByName():420", d->originatingMethod());
        EXPECT_STREQ("DiskServiceHelper", d->originatingClass());
        EXPECT_STREQ("DiskService", d->originatingService());
        EXPECT_STREQ("IllegalArgumentException", d->exceptionClassName());
        const FW::Message* m = d->message();
        ASSERT_TRUE(m);
        EXPECT_EQ(18, m->textId());
        EXPECT_EQ(178, m->originatorId());
        ASSERT_EQ(1u, m->inserts().length());
        // _downcast gives null for an item of another kind. It adds no reference, so the pointer
        // is borrowed from the message and must not be released.
        const FW::StringMessageItem* item = FW::StringMessageItem::_downcast(m->inserts()[0].in());
        ASSERT_TRUE(item);
        EXPECT_STREQ("name", item->stringValue());
        EXPECT_STREQ("name", item->name());
        EXPECT_EQ(0, item->position());
    }
}

// Unlike updateProperty, addProperty does not look for an existing name. Both reasons stay in the
// list, in the order they were added.
TEST(Properties, AddAppendsEvenDuplicates) {
    DS::PropertySeq seq;
    DiskServiceHelper::addProperty(seq, "OVRA::AuditReason", "first");
    DiskServiceHelper::addProperty(seq, "OVRA::AuditReason", "second");
    EXPECT_EQ((ovratest::Props{{"OVRA::AuditReason", "first"}, {"OVRA::AuditReason", "second"}}),
              ovratest::propsOf(seq));
}

// Stands in for the property maker and answers nil, which is how the next test brings about a
// failed build.
DS::Property* noProperty(const char*, const char*) { return nullptr; }

// The property is built before the list grows: a failure leaves no nil entry.
TEST(Properties, AddThatCannotBuildLeavesTheListUnchanged) {
    DS::PropertySeq seq = ovratest::makeProperties({{"a", "1"}});
    // Replaces the maker for code outside this test too, so it must be set back with nullptr
    // before other tests build properties.
    DS::setPropertyMakerForTesting(noProperty);
    try {
        DiskServiceHelper::addProperty(seq, "b", "2");
        // ADD_FAILURE lets the test go on to the line that restores the maker. FAIL would return
        // here and leave noProperty installed.
        ADD_FAILURE() << "no exception";
    } catch (const FW::ServiceException& e) {
        // The exception declares the base details type. The error code and domain belong to the
        // derived type, and the cast gives null if plain details were thrown.
        const DS::DiskServiceExceptionDetails* d = dynamic_cast<const DS::DiskServiceExceptionDetails*>(e.details.in());
        ASSERT_TRUE(d);
        EXPECT_EQ(2050001, d->errorCode());
        EXPECT_EQ(1, d->errorDomain());
        EXPECT_STREQ("Property", d->errorText());
        EXPECT_STREQ("buildProperty():1255", d->originatingMethod());
        ASSERT_TRUE(d->message());
        // Text id 20 agrees with mapError2Message, which answers 20 for domain 1 and code 2050001.
        EXPECT_EQ(20, d->message()->textId());
    }
    DS::setPropertyMakerForTesting(nullptr);
    EXPECT_EQ((ovratest::Props{{"a", "1"}}), ovratest::propsOf(seq));
}

TEST(Properties, UpdateReplacesTheFirstMatchOrAppendsWhenAsked) {
    DS::PropertySeq seq = seqWithNulls();
    DiskServiceHelper::updateProperty(seq, "OVRA::flags", "8", false);
    // The nil entry at index 0 must survive the update; propsOf shows it as <nil>. The second
    // OVRA::flags keeps its 9.
    EXPECT_EQ((ovratest::Props{{"<nil>", ""}, {"OVRA::flags", "8"}, {"OVRA::flags", "9"}, {"OVRA::other", "1"}}),
              ovratest::propsOf(seq));
    // The last argument decides what happens without a match: false leaves the list at four
    // entries, true appends a fifth at index 4.
    DiskServiceHelper::updateProperty(seq, "OVRA::new", "n", false);
    EXPECT_EQ(4u, seq.length());
    DiskServiceHelper::updateProperty(seq, "OVRA::new", "n", true);
    ASSERT_EQ(5u, seq.length());
    EXPECT_STREQ("n", seq[4]->value());
}

// ---- server types and messages ----

TEST(ServerTypes, NamesAndSubtypes) {
    // Subtype and known are separate results because 6 is ambiguous: it is the subtype of Fibrola
    // and also the answer for a name that is not recognised.
    struct Case {
        const char* name;
        int subtype;
        bool known;
    };
    const Case cases[] = {
        {"Vestrudane", 0, true}, {"Pellumont", 1, true},   {"Strandmere", 2, true},
        {"Ostraquin", 3, true},  {"Fibrola", 6, true},     {"pellumont", 6, false},
        {"DiskPool", 6, false},  {"Corravinth", 6, false}, {"", 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.subtype, DiskServiceHelper::identifyStuSubtype(c.name));
        EXPECT_EQ(c.known, DiskServiceHelper::isKnownServerType(c.name));
    }
    // Null and the empty string differ here: null gives 0, the subtype of Vestrudane, while the
    // empty string gives 6 like an unknown name.
    EXPECT_EQ(0, DiskServiceHelper::identifyStuSubtype(nullptr));
    const char* const names[] = {"Vestrudane", "Pellumont", "Strandmere", "Ostraquin"};
    for (int st = 0; st < 4; ++st) EXPECT_STREQ(names[st], DiskServiceHelper::identifyStuServerType(st));
    // The way back does not restore every name. Fibrola maps to 6, but 6 maps to DiskPool, as do
    // numbers outside 0 to 3.
    for (int st : {-1, 4, 6, 1000}) EXPECT_STREQ("DiskPool", DiskServiceHelper::identifyStuServerType(st));
}

TEST(ServerTypes, ErrorCodeToMessageNumber) {
    struct Case {
        int domain, code, msg;
    };
    // Domain and code are looked up together: 2050001 gives 20 in domain 1 but -1 in domain 2.
    // Gaps within the code range, such as 2050013, give -1 too, the value the throwers take to
    // mean that no text is attached.
    const Case cases[] = {
        {1, 2050001, 20}, {1, 2050010, 8},  {1, 2050011, 23}, {1, 2050012, 27}, {1, 2050020, 22},
        {1, 2050023, 24}, {1, 2050028, 25}, {1, 2050029, 26}, {1, 2050013, -1}, {1, 2050030, -1},
        {1, 2050000, -1}, {2, 2050001, -1}, {0, 2050010, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.msg, DiskServiceHelper::mapError2Message(c.domain, c.code)) << c.code;
}

// ---- traces ----

// The traced operations trace on entry under their own name and line, with
// no object, on the base library's default logger when one is set and on
// the helper's originator-178 logger otherwise.
TEST(Traces, TracedOperationsNameThemselvesAndTheirLine) {
    // A traced operation wrapped with its arguments, and the name and line its trace must report.
    // These are fixed values and have to stay in step with what the helper passes.
    struct Case {
        const char* function;
        int line;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"DiskServiceHelper::mapError2Message", 353, [] { DiskServiceHelper::mapError2Message(1, 2050001); }},
        {"DiskServiceHelper::identifyStuSubtype", 592, [] { DiskServiceHelper::identifyStuSubtype("Pellumont"); }},
        {"DiskServiceHelper::identifyStuServerType", 631, [] { DiskServiceHelper::identifyStuServerType(2); }},
        {"DiskServiceHelper::isKnownServerType", 670, [] { DiskServiceHelper::isKnownServerType("Fibrola"); }},
        {"DiskServiceHelper::updateProperty", 551,
         [] {
             DS::PropertySeq seq;
             DiskServiceHelper::updateProperty(seq, "n", "v", false);
         }},
        {"DiskServiceHelper::throwIllArgException", 107,
         [] {
             // The throwers trace on entry and then throw. The exception is caught inside the
             // callable so that the loop can go on to read the trace.
             EXPECT_THROW(DiskServiceHelper::throwIllArgException("a", "C", "m", 1, -1, nullptr),
                          FW::IllegalArgumentException);
         }},
        {"DiskServiceHelper::throwSvcException", 190,
         [] {
             EXPECT_THROW(DiskServiceHelper::throwSvcException(1, 2, "t", "C", "m", 1, -1, nullptr),
                          FW::ServiceException);
         }},
    };
    RVLogger defaultLib(4711, false, "default lib");
    // The cast gives both list elements the type RVLogger*, without which the loop's list type
    // could not be deduced. The first pass has no default logger and expects originator 178, the
    // second expects 4711.
    for (RVLogger* lib : {static_cast<RVLogger*>(nullptr), &defaultLib}) {
        RVLogger::s_defaultLib = lib;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.function) + (lib ? " with a default logger" : ""));
            // Cleared right before the call, so traces[0] is the entry trace of this operation and
            // not of an earlier case.
            rvbase_test_journal_clear();
            c.call();
            std::vector<RvJournalEntry> traces;
            for (const RvJournalEntry& e : rvbase_test_journal())
                if (e.kind == "trace.enter") traces.push_back(e);
            ASSERT_FALSE(traces.empty());
            // Just the first trace is compared; an operation may call others that add traces of
            // their own.
            EXPECT_EQ(c.function, traces[0].function);
            EXPECT_EQ("DiskServiceHelper", traces[0].file);
            EXPECT_EQ(c.line, traces[0].line);
            EXPECT_EQ(nullptr, traces[0].object);
            EXPECT_EQ(lib ? 4711 : 178, traces[0].originator);
        }
    }
    // defaultLib is a local object, so the global pointer has to be reset before the test ends, or
    // later traces would use a destroyed logger.
    RVLogger::s_defaultLib = nullptr;
}

// ---- throwers and their application messages ----

class Throwers : public ::testing::Test {
protected:
    // The sent messages are kept across tests, so they are cleared first; the exact counts below
    // depend on it.
    void SetUp() override { lumr_test_clear(); }
};

TEST_F(Throwers, SvcExceptionDetailsAndMessages) {
    try {
        // The arguments are domain, code, error text, class, method, line, text id and insert. The
        // details and both sent messages are checked against them.
        DiskServiceHelper::throwSvcException(1, 2050001, "Property", "DiskServiceHelper", "buildProperty", 1255, 20,
                                             "Property");
        FAIL() << "no exception";
    } catch (const FW::ServiceException& e) {
        const DS::DiskServiceExceptionDetails* d = dynamic_cast<const DS::DiskServiceExceptionDetails*>(e.details.in());
        ASSERT_TRUE(d);
        EXPECT_STREQ("DiskService", d->originatingService());
        EXPECT_STREQ("DiskServiceHelper", d->originatingClass());
        EXPECT_STREQ("buildProperty():1255", d->originatingMethod());
        EXPECT_GT(d->timeStamp(), 0);
        EXPECT_STRNE("", d->originatingHost());
        // The host name depends on the machine, so it is read back from the details and put into
        // the expected description.
        std::string host = d->originatingHost();
        EXPECT_EQ("ServiceException: method=buildProperty():1255 class=DiskServiceHelper service=DiskService host=" +
                      host + " errorDomain=OVRA errorCode=2050001 errorText=Property",
                  take(DiskServiceHelper::describeServiceException(e)));
    }
    // Two messages go out, in this order: first the one with the given text id and its insert,
    // then number 1, which describes the exception by method, error text, domain and code.
    std::vector<LumrSentMsg> sent = lumr_test_sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(178, sent[0].originator);
    EXPECT_EQ(20, sent[0].msgno);
    ASSERT_EQ(1u, sent[0].args.size());
    EXPECT_EQ("Property", sent[0].args[0].text);
    EXPECT_EQ(2, sent[0].appAttr);
    EXPECT_EQ(0, sent[0].flags);
    EXPECT_EQ(1, sent[1].msgno);
    ASSERT_EQ(4u, sent[1].args.size());
    EXPECT_EQ("buildProperty():1255", sent[1].args[0].text);
    EXPECT_EQ("Property", sent[1].args[1].text);
    // Domain and code are passed as integers, not as text, so they are compared through number
    // while the first two arguments use text.
    EXPECT_EQ(LUMR_LIS_INT, sent[1].args[2].kind);
    EXPECT_EQ(1, sent[1].args[2].number);
    EXPECT_EQ(2050001, sent[1].args[3].number);
    // No cell may remain live although the thrower leaves by an exception, which skips cleanup
    // written after the throw.
    EXPECT_EQ(0, lumr_test_live_cells());
}

TEST_F(Throwers, NoTextIdSendsOnlyTheExceptionMessage) {
    // Text id -1 suppresses the specific message, and the insert x goes unused with it. The null
    // method and error text are replaced by NULL, so the method reads NULL():3.
    EXPECT_THROW(DiskServiceHelper::throwSvcException(2, 7, nullptr, nullptr, nullptr, 3, -1, "x"),
                 FW::ServiceException);
    std::vector<LumrSentMsg> sent = lumr_test_sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0].msgno);
    EXPECT_EQ("NULL():3", sent[0].args[0].text);
    EXPECT_EQ("NULL", sent[0].args[1].text);
}

TEST_F(Throwers, IllArgMessagesCarryMethodAndArgument) {
    EXPECT_THROW(DiskServiceHelper::throwIllArgException("value", "DiskServiceHelper", "addProperty", 476, 18, "value"),
                 FW::IllegalArgumentException);
    // The pattern is that of throwSvcException, but the describing message is number 2 and has two
    // arguments, the method and the argument name.
    std::vector<LumrSentMsg> sent = lumr_test_sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(18, sent[0].msgno);
    EXPECT_EQ("value", sent[0].args.at(0).text);
    EXPECT_EQ(2, sent[1].msgno);
    ASSERT_EQ(2u, sent[1].args.size());
    EXPECT_EQ("addProperty():476", sent[1].args[0].text);
    EXPECT_EQ("value", sent[1].args[1].text);
}

// Without an insert the Message has no items and its application message
// no argument; the message itself is still attached and sent.
TEST_F(Throwers, IllArgWithoutInsertAttachesAnEmptyMessage) {
    try {
        DiskServiceHelper::throwIllArgException("arg", "C", "m", 5, 18, nullptr);
        FAIL() << "no exception";
    } catch (const FW::IllegalArgumentException& e) {
        ASSERT_TRUE(e.details.in());
        const FW::Message* m = e.details->message();
        ASSERT_TRUE(m);
        EXPECT_EQ(18, m->textId());
        // A missing insert means an empty list, not an item reading NULL; the null method in the
        // test with text id -1 is replaced, this is not.
        EXPECT_EQ(0u, m->inserts().length());
    }
    std::vector<LumrSentMsg> sent = lumr_test_sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(18, sent[0].msgno);
    EXPECT_TRUE(sent[0].args.empty());
    EXPECT_EQ(2, sent[1].msgno);
    // The describing message is unaffected by the missing insert: its arguments come from the
    // method, line and argument name.
    ASSERT_EQ(2u, sent[1].args.size());
    EXPECT_EQ("m():5", sent[1].args[0].text);
    EXPECT_EQ("arg", sent[1].args[1].text);
}

// ---- printers and translators ----

TEST(Printers, ServiceExceptionDomainsAndDetailKinds) {
    struct Case {
        int domain;
        const char* word;
    };
    for (Case c : {Case{1, "OVRA"}, Case{2, "TQR"}, Case{3, "ROVRA"}, Case{4, "STS"}, Case{9, ""}}) {
        FW::ServiceException e(ovratest::makeDiskServiceDetails(5, "t", c.domain)._retn());
        std::string text = take(DiskServiceHelper::describeServiceException(e));
        // The search text runs from the blank before errorDomain through errorCode, so the whole
        // word must match. Domain 9 has no word and must leave the place empty, giving
        // "errorDomain= errorCode=5".
        EXPECT_NE(std::string::npos, text.find(std::string(" errorDomain=") + c.word + " errorCode=5 errorText=t"))
            << text;
    }
    // Details without an error code, and nil details further down, leave nothing to describe or
    // translate, so both functions fall back to the bare exception name.
    FW::ServiceException plain(ovratest::makeServiceDetails("DiskService")._retn());
    EXPECT_EQ("ServiceException", take(DiskServiceHelper::describeServiceException(plain)));
    EXPECT_EQ("ServiceException", take(DiskServiceHelper::translateServiceExceptionMessage(plain, "C")));
    FW::IllegalArgumentException nilDetails(nullptr);
    EXPECT_EQ("IllegalArgumentException", take(DiskServiceHelper::describeIllegalArgumentException(nilDetails)));
    EXPECT_EQ("IllegalArgumentException",
              take(DiskServiceHelper::translateIllegalArgumentExceptionMessage(nilDetails, "C")));
}

// The description is built in a stream in its default state: the host's
// global locale shapes the error code, unlike the method text.
TEST(Printers, ServiceExceptionDescriptionFollowsTheGlobalLocale) {
    // Groups of three digits with a comma: under this facet 2050001 prints as 2,050,001 and 1255
    // would print as 1,255.
    struct Grouping : std::numpunct<char> {
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return ','; }
    };
    FW::ServiceException e(ovratest::makeDiskServiceDetails(2050001, "t", 1)._retn());
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    std::string grouped = take(DiskServiceHelper::describeServiceException(e));
    std::string method;
    try {
        // Thrown while the grouping is in force: the line must still come out as 1255, because the
        // method text is built independently of the global locale.
        DiskServiceHelper::throwSvcException(1, 2050001, "t", "C", "m", 1255, -1, nullptr);
    } catch (const FW::ServiceException& thrown) {
        // Copied into a std::string at once, because the text belongs to the details, which go
        // away with the exception.
        method = dynamic_cast<const DS::DiskServiceExceptionDetails*>(thrown.details.in())->originatingMethod();
    }
    // The locale is put back before the checks, with the results already saved, so a failure
    // report is not formatted with the grouping either.
    std::locale::global(previous);
    EXPECT_NE(std::string::npos, grouped.find(" errorCode=2,050,001 errorText=t")) << grouped;
    EXPECT_EQ("m():1255", method);
    // The same exception now prints without commas, which shows that the text is built anew on
    // each call from the locale then in force.
    EXPECT_NE(std::string::npos, take(DiskServiceHelper::describeServiceException(e)).find(" errorCode=2050001 "));
}

// Builds a message whose inserts follow the order of the list, whatever position the items carry.
// The text id comes before the originator. The caller receives the reference to the message and
// has to hold it in a var or release it.
FW::Message* messageWith(int textId, int originator, std::initializer_list<FW::MessageItem*> items) {
    FW::Message* m = new OBV_Talvoren::Ravelstow::TL::Framework::Message;
    m->textId(textId);
    m->originatorId(originator);
    m->timeStamp(1);
    FW::MessageItemSeq seq;
    seq.length(static_cast<CORBA::ULong>(items.size()));
    CORBA::ULong i = 0;
    // Assigning a raw pointer hands the item to the sequence, so the caller must not release it
    // afterwards.
    for (FW::MessageItem* it : items) seq[i++] = it;
    m->inserts(seq);
    return m;
}

TEST(Printers, TranslationArgumentsSkipPlainItemsAndKeepOrder) {
    rvbase_test_journal_clear();
    FW::NumericMessageItem* n = new OBV_Talvoren::Ravelstow::TL::Framework::NumericMessageItem;
    n->numericValue(5);
    n->position(0);
    n->name("n");
    // An item of the base type has a name and position but no value, so it offers nothing to pass
    // to the translation.
    FW::MessageItem* plain = new OBV_Talvoren::Ravelstow::TL::Framework::MessageItem;
    plain->position(1);
    plain->name("p");
    FW::StringMessageItem* s = new OBV_Talvoren::Ravelstow::TL::Framework::StringMessageItem;
    s->stringValue("text");
    s->position(2);
    s->name("s");
    DS::DiskServiceExceptionDetails_var d = ovratest::makeDiskServiceDetails(1, "", 1);
    FW::Message_var m = messageWith(20, 178, {n, plain, s});
    d->message(m.in());
    FW::ServiceException e(d._retn());
    // The translated text is dropped; what matters is the journal entry made on the way.
    take(DiskServiceHelper::translateServiceExceptionMessage(e, "C"));
    bool seen = false;
    for (const RvJournalEntry& j : rvbase_test_journal()) {
        if (j.kind != "xlatemsg") continue;
        seen = true;
        EXPECT_EQ(20, j.msgno);
        EXPECT_EQ(178, j.originator);
        // Three items go in and two arguments come out: the plain item in the middle is left out
        // without a gap, so the string moves from position 2 to index 1.
        ASSERT_EQ(2u, j.args.size());
        EXPECT_EQ("longlong:5", j.args[0]);
        EXPECT_EQ("string:text", j.args[1]);
    }
    // Without this check the test would pass even if no translation had been journaled, since the
    // expectations in the loop would not run.
    EXPECT_TRUE(seen);
}

TEST(Printers, UntranslatableMessageGivesTheFixedText) {
    DS::DiskServiceExceptionDetails_var d = ovratest::makeDiskServiceDetails(1, "", 1);
    // No translation is expected for this pair of numbers. The fixed text names both, with the
    // originator ahead of the message id, the reverse of the argument order here.
    FW::Message_var m = messageWith(987654, 4242, {});
    d->message(m.in());
    FW::ServiceException e(d._retn());
    EXPECT_EQ("Unable to translate localized message: Originator ID = 4242 Message ID = 987654",
              take(DiskServiceHelper::translateServiceExceptionMessage(e, "C")));
}

// A localisation failure while translating gives the fixed text, not an exception.
TEST(Printers, LocalisationFailureIsContained) {
    DS::DiskServiceExceptionDetails_var d = ovratest::makeDiskServiceDetails(1, "", 1);
    FW::StringMessageItem* s = new OBV_Talvoren::Ravelstow::TL::Framework::StringMessageItem;
    s->stringValue("text");
    s->position(0);
    s->name("s");
    FW::Message_var m = messageWith(20, 178, {s});
    d->message(m.in());
    FW::ServiceException e(d._retn());
    // Armed directly before the translation, after the message has been built, so that the failure
    // strikes inside the call under test.
    lumr_test_fail_next(-9);
    // The fallback is the same text as for an unknown message, so the caller still gets a string
    // it can free.
    EXPECT_EQ("Unable to translate localized message: Originator ID = 178 Message ID = 20",
              take(DiskServiceHelper::translateServiceExceptionMessage(e, "C")));
}

}  // namespace
