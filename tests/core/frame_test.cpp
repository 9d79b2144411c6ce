// The exception frame: every kind of exception becomes its status and its
// log lines, all at the one line the frame was given.
#include "ovralib_internal.h"

#include "log_capture.h"
#include "values.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;
using ovratest::LogCapture;

// One log line a case must produce. Just the start of the message is compared, so the variable
// remainder of a description need not be spelled out.
struct ExpectedLine {
    int level;
    std::string prefix;  // the message starts with this
    bool localized;
};

// The exception is raised by a callable rather than stored, which lets one table mix CORBA,
// user-defined, standard and plain int throws. The lines are listed in the order they must be
// logged, and their number must match exactly.
struct FrameCase {
    const char* name;
    std::function<void()> raise;
    int status;
    std::vector<ExpectedLine> lines;
};

const char* const kFailedExtract = "Failed to extract error code from ServiceExeption";

// Details are created inside each lambda, so a raise throws a fresh exception, and _retn() passes
// the reference on instead of letting the temporary release it. Codes taken from the details
// become the status: 2050013 stays 2050013, and -5 stays -5 with a second line. Code 0 becomes -1,
// because callers read 0 as success.
std::vector<FrameCase> frameCases() {
    return {
        {"ServiceExceptionWithDiskServiceDetails",
         [] { throw FW::ServiceException(ovratest::makeDiskServiceDetails(2050013, "no spec", 1)._retn()); },
         2050013,
         {{16, "ServiceException: ", true}}},
        {"ServiceExceptionWithPlainDetails",
         [] { throw FW::ServiceException(ovratest::makeServiceDetails("DiskService")._retn()); },
         -1,
         {{16, "ServiceException", true}, {32, kFailedExtract, false}}},
        {"ServiceExceptionWithNilDetails",
         [] { throw FW::ServiceException(nullptr); },
         -1,
         {{16, "ServiceException", true}, {32, kFailedExtract, false}}},
        {"ServiceExceptionWithNegativeCode",
         [] { throw FW::ServiceException(ovratest::makeDiskServiceDetails(-5, "bad", 2)._retn()); },
         -5,
         {{16, "ServiceException: ", true}, {32, kFailedExtract, false}}},
        // a refusal carrying code 0 must not read as success
        {"ServiceExceptionWithCodeZero",
         [] { throw FW::ServiceException(ovratest::makeDiskServiceDetails(0, "zero", 1)._retn()); },
         -1,
         {{16, "ServiceException: ", true}, {32, "ServiceException carries error code 0; answering -1", false}}},
        {"IllegalArgumentException",
         [] { throw FW::IllegalArgumentException(ovratest::makeIllegalArgumentDetails("state")._retn()); },
         OVRA_E_INVALID_ARGUMENT,
         {{16, "IllegalArgumentException", true}}},
        {"Transient",
         [] { throw CORBA::TRANSIENT(7, CORBA::COMPLETED_NO); },
         OVRA_E_CORBA_EXCEPTION,
         {{32, "CORBA exception: TRANSIENT minor=7 completed=COMPLETED_NO", false}}},
        {"StdBadAlloc",
         [] { throw std::bad_alloc(); },
         OVRA_E_STD_EXCEPTION,
         {{32, "std::exception: std::bad_alloc", false}}},
        {"Int", [] { throw 42; }, OVRA_E_UNKNOWN_EXCEPTION, {{32, "Unknown (...) exception thrown", false}}},
    };
}

TEST(Frame, EachExceptionGivesItsStatusAndLinesAtOneLine) {
    // Passed to the frame as its line. Both lines of a two-line case must carry 4711, so the frame
    // may not substitute a position of its own.
    const int kHandlerLine = 4711;
    for (const FrameCase& c : frameCases()) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The return after raise() is reached only if a case fails to throw. The status would then
        // be 0, which the ServiceException cases do not expect.
        int status = ovralib::guarded("ovra_test_function", "ovralib_test.cpp", kHandlerLine, [&]() -> int {
            c.raise();
            return 0;
        });
        EXPECT_EQ(c.status, status);
        // Stops the test on a mismatch, because the loop below indexes the captured lines by the
        // expected count.
        ASSERT_EQ(c.lines.size(), log.lines().size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const ovratest::LogLine& got = log.lines()[i];
            EXPECT_EQ(c.lines[i].level, got.level) << got.message;
            // rfind with position 0 can match at the very start only: it gives 0 for a message
            // with this prefix and npos otherwise.
            EXPECT_EQ(0u, got.message.rfind(c.lines[i].prefix, 0)) << got.message;
            EXPECT_EQ(c.lines[i].localized, got.hasLocalized) << got.message;
            EXPECT_EQ(kHandlerLine, got.line);
            EXPECT_EQ("ovra_test_function", got.function);
            EXPECT_EQ("ovralib_test.cpp", got.file);
        }
    }
}

TEST(Frame, ServiceExceptionLineIsTheDescriptionWithTheTranslation) {
    LogCapture log;
    DS::DiskServiceExceptionDetails_var d = ovratest::makeDiskServiceDetails(2050010, "busy", 3);
    // Set before the throw, since _retn() in the lambda empties d and leaves nothing to change
    // afterwards.
    d->originatingMethod("getDiskGroupInfo():12");
    int status = ovralib::guarded("f", "file", 1, [&]() -> int { throw FW::ServiceException(d._retn()); });
    EXPECT_EQ(2050010, status);
    ASSERT_EQ(1u, log.lines().size());
    // Domain 3 is printed as ROVRA. Fields without text keep their label, so the layout of the
    // line does not shift.
    EXPECT_EQ(
        "ServiceException: method=getDiskGroupInfo():12 class= service= host= errorDomain=ROVRA "
        "errorCode=2050010 errorText=busy",
        log.lines()[0].message);
    // no Message attached: the translation falls back to the name
    EXPECT_EQ("ServiceException", log.lines()[0].localized);
}

TEST(Frame, BodyStatusPassesThroughWithoutLogging) {
    LogCapture log;
    EXPECT_EQ(0, ovralib::guarded("f", "file", 1, [] { return 0; }));
    // A nonzero status returned by the body is its own result, not a failure of the frame, so it
    // is neither changed nor logged.
    EXPECT_EQ(2050202, ovralib::guarded("f", "file", 1, [] { return 2050202; }));
    EXPECT_TRUE(log.lines().empty());
}

extern "C" void throwingLogger(int, const char*, const char*, const char*, const char*, int) {
    throw std::runtime_error("logger failed");
}

// A host logger that throws must not carry its exception through the library.
TEST(Frame, ThrowingLoggerIsContainedInEveryHandler) {
    // The previous logger is kept and put back at the end; otherwise later tests would go on
    // logging into a function that throws.
    ovralib_logger_t previous = ovralib_set_logger(throwingLogger, nullptr);
    for (const FrameCase& c : frameCases()) {
        SCOPED_TRACE(c.name);
        // Starts again at -2 for each case, so if an exception escaped before the assignment, the
        // comparison below would not see the preceding case's status.
        int status = -2;
        EXPECT_NO_THROW(status = ovralib::guarded("f", "file", 1, [&]() -> int {
                            c.raise();
                            return 0;
                        }));
        EXPECT_EQ(c.status, status);
    }
    // Calls the log function directly, with no frame around it, so the logger's exception has to
    // be stopped on this path as well.
    EXPECT_NO_THROW(ovralib::log(16, "x", nullptr, "f", "file", 1));
    ovralib_set_logger(previous, nullptr);
}

// Numbers in log lines never take the host's digit grouping.
TEST(Frame, MessagesUseTheClassicLocale) {
    // The byte 3 in do_grouping means groups of three digits, so a stream using this locale prints
    // 1000 as 1,000.
    struct Grouping : std::numpunct<char> {
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return ','; }
    };
    // The locale takes ownership of the facet and deletes it. global() answers the locale that was
    // in force, which is needed for the restore.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    LogCapture log;
    CORBA::Long mode = 77;
    // Mode 1000 is refused and also has enough digits to be grouped, so a message built with the
    // global locale would read dbmode=1,000.
    EXPECT_EQ(OVRA_E_INVALID_ARGUMENT, ovralibp_db_mode(1000, &mode));
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // grouping in force for later tests.
    std::locale::global(previous);
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ("Unknown ovra_dbmode (dbmode=1000)", log.lines()[0].message);
}

TEST(DbMode, ValidModesPassAndOthersAreRefused) {
    struct Case {
        int mode;
        int status;
    };
    for (Case c :
         {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, OVRA_E_INVALID_ARGUMENT}, Case{-1, OVRA_E_INVALID_ARGUMENT}}) {
        SCOPED_TRACE(c.mode);
        LogCapture log;
        // 99 is not a valid mode, so it shows whether the output was written: a valid mode
        // replaces it, and a refused one must leave it alone.
        CORBA::Long converted = 99;
        EXPECT_EQ(c.status, ovralibp_db_mode(c.mode, &converted));
        if (c.status == 0) {
            EXPECT_EQ(c.mode, converted);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(99, converted);
            ASSERT_EQ(1u, log.lines().size());
            EXPECT_EQ(16, log.lines()[0].level);
            EXPECT_EQ("Unknown ovra_dbmode (dbmode=" + std::to_string(c.mode) + ")", log.lines()[0].message);
            EXPECT_EQ("ovralibp_db_mode", log.lines()[0].function);
            EXPECT_EQ("ovralib_common", log.lines()[0].file);
        }
    }
}

}  // namespace
