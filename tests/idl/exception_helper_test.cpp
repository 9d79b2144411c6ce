// The client-side exception builders.
#include "IllegalArgumentExceptionHelper.h"
#include "ServiceExceptionHelper.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace ovratest;

class ExceptionHelperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { clientOrb(); }
};

TEST_F(ExceptionHelperTest, ServiceExceptionHelperWithoutDetailsRaisesEmptyDetails) {
  ServiceExceptionHelper helper;
  try {
    helper.raise();
  } catch (const FW::ServiceException& e) {
    ASSERT_NE(nullptr, e.details.in());
    EXPECT_EQ(nullptr, dynamic_cast<DS::DiskServiceExceptionDetails*>(e.details.in()));
    EXPECT_STREQ("", e.details->originatingService());
    EXPECT_STREQ("", e.details->exceptionClassName());
    EXPECT_EQ(nullptr, e.details->message());
    EXPECT_EQ(0u, e.details->rootCauses().length());
    EXPECT_EQ(0u, e.details->expansion().length());
    EXPECT_EQ(0, e.details->timeStamp());
    return;
  }
  FAIL() << "raise() returned";
}

TEST_F(ExceptionHelperTest, SetDetailsAdoptsAndTheThrownCopyShares) {
  DS::DiskServiceExceptionDetails_var details = makeDiskServiceDetails(2050123, "broken", 4);
  const CORBA::ULong before = details->_refcount_value();
  {
    ServiceExceptionHelper helper;
    details->_add_ref();  // the helper takes this reference over
    helper.setDetails(details.in());
    EXPECT_EQ(before + 1, details->_refcount_value());
    try {
      helper.raise();
    } catch (const FW::ServiceException& e) {
      EXPECT_EQ(details.in(), e.details.in());
      auto* got = dynamic_cast<DS::DiskServiceExceptionDetails*>(e.details.in());
      ASSERT_NE(nullptr, got);
      EXPECT_EQ(2050123, got->errorCode());
    }
  }
  // helper and thrown copy gone: no reference left behind
  EXPECT_EQ(before, details->_refcount_value());
}

TEST_F(ExceptionHelperTest, SetDetailsReleasesTheOldDetails) {
  ServiceExceptionHelper helper;
  FW::ServiceExceptionDetails_var first = makeServiceDetails("first");
  first->_add_ref();
  helper.setDetails(first.in());
  EXPECT_EQ(2u, first->_refcount_value());
  helper.setDetails(makeServiceDetails("second")._retn());
  EXPECT_EQ(1u, first->_refcount_value());
  EXPECT_STREQ("second", helper.getDetails()->originatingService());
}

TEST_F(ExceptionHelperTest, IllegalArgumentHelperFillsOriginAndTime) {
  const CORBA::LongLong before = static_cast<CORBA::LongLong>(std::time(nullptr));
  IllegalArgumentExceptionHelper helper("DiskService", "DiskServiceHelper", "getPropertyByName():42");
  FW::IllegalArgumentExceptionDetails* d = helper.getDetails();
  ASSERT_NE(nullptr, d);
  EXPECT_STREQ("DiskService", d->originatingService());
  EXPECT_STREQ("DiskServiceHelper", d->originatingClass());
  EXPECT_STREQ("getPropertyByName():42", d->originatingMethod());
  EXPECT_STREQ("IllegalArgumentException", d->exceptionClassName());
  EXPECT_STRNE("", d->originatingHost());
  EXPECT_GE(d->timeStamp(), before);
  EXPECT_LE(d->timeStamp(), static_cast<CORBA::LongLong>(std::time(nullptr)));
  EXPECT_STREQ("", d->argumentName());
  EXPECT_EQ(nullptr, d->message());
  EXPECT_EQ(0u, d->rootCauses().length());

  d->argumentName("mediaId");
  try {
    helper.raise();
  } catch (const FW::IllegalArgumentException& e) {
    EXPECT_EQ(d, e.details.in());
    EXPECT_STREQ("mediaId", e.details->argumentName());
    return;
  }
  FAIL() << "raise() returned";
}

TEST_F(ExceptionHelperTest, IllegalArgumentHelperTakesNullTextsAsEmpty) {
  IllegalArgumentExceptionHelper helper(nullptr, nullptr, nullptr);
  FW::IllegalArgumentExceptionDetails* d = helper.getDetails();
  EXPECT_STREQ("", d->originatingService());
  EXPECT_STREQ("", d->originatingClass());
  EXPECT_STREQ("", d->originatingMethod());
  // still marshallable: a NULL string would abort the process
  cdrMemoryStream ms;
  FW::IllegalArgumentExceptionDetails::_NP_marshal(d, ms);
  EXPECT_GT(ms.bufSize(), 0u);
}

// Raised helpers built exceptions travel as any other: through the stand-in
// and back with every member.
class ExceptionHelperLoopbackTest : public StandInTest {};

TEST_F(ExceptionHelperLoopbackTest, IllegalArgumentDetailsSurviveTheWire) {
  IllegalArgumentExceptionHelper helper("DiskService", "DiskServiceHelper", "m():7");
  helper.getDetails()->argumentName("diskgroup");
  standin().script("getDiskGroupInfo", illegalArgumentWith(helper.getDetails()));
  DS::DiskGroup_var group = makeDiskGroup("dg", "");
  try {
    DS::DiskGroupInfo_var info = standin().manager()->getDiskGroupInfo(group, 0);
    FAIL() << "no exception";
  } catch (const FW::IllegalArgumentException& e) {
    ASSERT_NE(nullptr, e.details.in());
    EXPECT_STREQ("diskgroup", e.details->argumentName());
    EXPECT_STREQ("m():7", e.details->originatingMethod());
    EXPECT_EQ(helper.getDetails()->timeStamp(), e.details->timeStamp());
  }
}

}  // namespace
