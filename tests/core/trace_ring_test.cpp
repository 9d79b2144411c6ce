// The exception trace ring; its own process, as the ring is process-wide.
#include "DiskServiceHelper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace DS = Talvoren::Ravelstow::DL::DiskService;
namespace FW = Talvoren::Ravelstow::TL::Framework;
using DS::DiskServiceHelper;

// The checks build on each other: each record takes the next number and the slot of that number
// modulo 128, so the order of the calls decides which entry each slot shows.
TEST(TraceRing, FirstEntryFormatThenWrapAt128AndCounterModulo65536) {
    DS::PropertySeq seq;
    EXPECT_THROW(DiskServiceHelper::getPropertyByName(seq, nullptr), FW::IllegalArgumentException);
    EXPECT_STREQ("ICTR-OVRA     0 <    throwIllArgException | getPropertyByNam |             name>",
                 DiskServiceHelper::exceptionTraceEntry(0));
    EXPECT_EQ(1u, DiskServiceHelper::exceptionTraceCounter());

    // A null text prints as NULL, and the third text is cut to 16 characters, giving
    // "a-third-text-lon".
    DiskServiceHelper::recordExceptionTrace(nullptr, "first", nullptr, "a-third-text-longer-than-sixteen");
    EXPECT_STREQ("ICTR-NULL     1 <                   first |             NULL | a-third-text-lon>",
                 DiskServiceHelper::exceptionTraceEntry(1));

    for (int i = 2; i < 130; ++i) DiskServiceHelper::recordExceptionTrace("OVRA", "x", "y", std::to_string(i).c_str());
    // entries 128 and 129 went to slots 0 and 1
    EXPECT_EQ(std::string("ICTR-OVRA   128 <                       x |                y |              128>"),
              DiskServiceHelper::exceptionTraceEntry(0));
    EXPECT_EQ(std::string("ICTR-OVRA   129 <                       x |                y |              129>"),
              DiskServiceHelper::exceptionTraceEntry(1));
    // Fixed widths add up to 80: 17 up to "<", then 24, 16 and 16 with two separators of 3, and
    // the closing ">".
    EXPECT_EQ(std::string(80, ' ').size(), std::string(DiskServiceHelper::exceptionTraceEntry(2)).size());

    while (DiskServiceHelper::exceptionTraceCounter() != 0) DiskServiceHelper::recordExceptionTrace("OVRA", "", "", "");
    // 65536 is 512 times 128, so when the number starts again at 0 it falls on slot 0 again.
    DiskServiceHelper::recordExceptionTrace("OVRA", "again", "", "");
    EXPECT_EQ(0, std::string(DiskServiceHelper::exceptionTraceEntry(0)).find("ICTR-OVRA     0 <"));
}

}  // namespace
