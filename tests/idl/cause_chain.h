// A ServiceException details value with a two-level chain of causes: a
// DiskServiceExceptionDetails (1, "top", 1) caused by one (2, "cause", 3),
// itself caused by plain ServiceExceptionDetails ("inner").
#pragma once

#include "values.h"

#include <gtest/gtest.h>

namespace ovratest {

inline DS::DiskServiceExceptionDetails_var makeCauseChain() {
    DS::DiskServiceExceptionDetails_var top = makeDiskServiceDetails(1, "top", 1);
    DS::DiskServiceExceptionDetails_var cause = makeDiskServiceDetails(2, "cause", 3);
    cause->rootCauses().length(1);
    cause->rootCauses()[0] = makeServiceDetails("inner", "Plain")._retn();
    top->rootCauses().length(1);
    top->rootCauses()[0] = cause._retn();
    return top;
}

// Both levels arrived with their kinds: derived causes stay derived.
inline void expectCauseChain(FW::ServiceExceptionDetails* details) {
    auto* top = DS::DiskServiceExceptionDetails::_downcast(details);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(1, top->errorCode());
    EXPECT_STREQ("top", top->errorText());
    ASSERT_EQ(1u, top->rootCauses().length());
    auto* level1 = DS::DiskServiceExceptionDetails::_downcast(top->rootCauses()[0].in());
    ASSERT_NE(nullptr, level1);
    EXPECT_EQ(2, level1->errorCode());
    EXPECT_EQ(3, level1->errorDomain());
    ASSERT_EQ(1u, level1->rootCauses().length());
    FW::ServiceExceptionDetails* level2 = level1->rootCauses()[0].in();
    ASSERT_NE(nullptr, level2);
    EXPECT_EQ(nullptr, FW::ErrorCodeExceptionDetails::_downcast(level2));
    EXPECT_STREQ("inner", level2->originatingService());
    EXPECT_EQ(0u, level2->rootCauses().length());
}

}  // namespace ovratest
