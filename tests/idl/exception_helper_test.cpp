// The client-side exception builders.
#include "IllegalArgumentExceptionHelper.h"
#include "ServiceExceptionHelper.h"
#include "cause_chain.h"
#include "standin_fixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

using namespace ovratest;

// Fixture with no per-test state: clientOrb() is called once, before the first test of the suite,
// and every test builds its own helpers, details and streams.
class ExceptionHelperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clientOrb(); }
};

// A helper that never got setDetails still throws a non-null details object of a type that is not
// the disk-service one. Its strings are empty but message() is null, so a reader of message() has
// to check the pointer first.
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
        // Leaving from the handler is what makes the FAIL below mean that raise() came back
        // without throwing.
        return;
    }
    FAIL() << "raise() returned";
}

TEST_F(ExceptionHelperTest, SetDetailsAdoptsAndTheThrownCopyShares) {
    DS::DiskServiceExceptionDetails_var details = makeDiskServiceDetails(2050123, "broken", 4);
    // Counts are compared with this starting value, so the test does not depend on how many
    // references a new object begins with.
    const CORBA::ULong before = details->_refcount_value();
    {
        ServiceExceptionHelper helper;
        details->_add_ref();  // the helper takes this reference over
        helper.setDetails(details.in());
        // The one extra reference is the _add_ref above; setDetails adds none of its own. Without
        // that _add_ref, the helper and the _var would both release the same reference.
        EXPECT_EQ(before + 1, details->_refcount_value());
        try {
            helper.raise();
        } catch (const FW::ServiceException& e) {
            // Same pointer, not an equal copy: throwing shares the details, so the derived type
            // and its error code stay reachable.
            EXPECT_EQ(details.in(), e.details.in());
            auto* got = dynamic_cast<DS::DiskServiceExceptionDetails*>(e.details.in());
            ASSERT_NE(nullptr, got);
            EXPECT_EQ(2050123, got->errorCode());
        }
    }
    // helper and thrown copy gone: no reference left behind
    EXPECT_EQ(before, details->_refcount_value());
}

// Traces the count of the replaced object: 1 for the _var, 2 once the helper holds it too, and
// back to 1 when the second setDetails drops the helper's share.
TEST_F(ExceptionHelperTest, SetDetailsReleasesTheOldDetails) {
    ServiceExceptionHelper helper;
    FW::ServiceExceptionDetails_var first = makeServiceDetails("first");
    first->_add_ref();
    helper.setDetails(first.in());
    EXPECT_EQ(2u, first->_refcount_value());
    // _retn() gives up the temporary _var's reference, so here the helper becomes the owner
    // without an _add_ref.
    helper.setDetails(makeServiceDetails("second")._retn());
    EXPECT_EQ(1u, first->_refcount_value());
    EXPECT_STREQ("second", helper.getDetails()->originatingService());
}

TEST_F(ExceptionHelperTest, IllegalArgumentHelperFillsOriginAndTime) {
    // Taken before the helper is built; with the second clock reading below it brackets the time
    // stamp. Both bounds are inclusive because the whole test can run within one second.
    const CORBA::LongLong before = static_cast<CORBA::LongLong>(std::time(nullptr));
    IllegalArgumentExceptionHelper helper("DiskService", "DiskServiceHelper", "getPropertyByName():42");
    FW::IllegalArgumentExceptionDetails* d = helper.getDetails();
    ASSERT_NE(nullptr, d);
    EXPECT_STREQ("DiskService", d->originatingService());
    EXPECT_STREQ("DiskServiceHelper", d->originatingClass());
    EXPECT_STREQ("getPropertyByName():42", d->originatingMethod());
    EXPECT_STREQ("IllegalArgumentException", d->exceptionClassName());
    // The host name depends on the machine, so only its presence is checked.
    EXPECT_STRNE("", d->originatingHost());
    EXPECT_GE(d->timeStamp(), before);
    EXPECT_LE(d->timeStamp(), static_cast<CORBA::LongLong>(std::time(nullptr)));
    EXPECT_STREQ("", d->argumentName());
    EXPECT_EQ(nullptr, d->message());
    EXPECT_EQ(0u, d->rootCauses().length());

    // d points at the helper's own object, so a field set after construction is still carried by
    // the exception raised next.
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

// ---- the two user exceptions themselves ---------------------------------

// The exception as GIOP carries it: its repository id, then its members.
template <class E>
void encode(const E& e, cdrMemoryStream& ms) {
    // The id goes first because decode() reads it before the members; the two must keep the same
    // order.
    ms.marshalString(e._rep_id());
    e >>= ms;
}
template <class E>
E decode(cdrMemoryStream& ms) {
    // The stream was just written to, and value tracking left from writing must not be carried
    // into reading values from it.
    ms.clearValueTracker();
    CORBA::String_var id = ms.unmarshalString();
    EXPECT_STREQ(E::_PD_repoId, id.in());
    E back;
    back <<= ms;
    return back;
}

TEST_F(ExceptionHelperTest, EncodeDecodeKeepsDerivedDetailsAndNestedCauses) {
    DS::DiskServiceExceptionDetails_var top = makeCauseChain();
    // The chain is built with domain 1 at the top. expectCauseChain() does not check that field,
    // so it can be changed here and is checked separately below.
    top->errorDomain(2);
    top->originatingHost("h1");
    top->originatingMethod("m():12");
    top->timeStamp(1700000000);

    cdrMemoryStream ms;
    // The temporary exception takes over the only reference held here and is gone after this
    // statement, so decode() has just the bytes to work from.
    encode(FW::ServiceException(top._retn()), ms);
    FW::ServiceException back = decode<FW::ServiceException>(ms);

    expectCauseChain(back.details.in());
    auto* d = DS::DiskServiceExceptionDetails::_downcast(back.details.in());
    // Needed although expectCauseChain() makes the same cast: a failed ASSERT there returns only
    // from that function, and this test would go on.
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(2, d->errorDomain());
    EXPECT_STREQ("h1", d->originatingHost());
    EXPECT_STREQ("m():12", d->originatingMethod());
    EXPECT_STREQ("ServiceException", d->exceptionClassName());
    EXPECT_EQ(1700000000, d->timeStamp());
}

TEST_F(ExceptionHelperTest, NilDetailsEncodeAsTheIdAndANullValue) {
    struct Case {
        const char* id;
        std::function<void(cdrMemoryStream&)> write;
    } cases[] = {
        {FW::ServiceException::_PD_repoId, [](cdrMemoryStream& ms) { encode(FW::ServiceException(), ms); }},
        {FW::IllegalArgumentException::_PD_repoId,
         [](cdrMemoryStream& ms) { encode(FW::IllegalArgumentException(), ms); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        cdrMemoryStream ms;
        c.write(ms);
        // Reads the stream by hand instead of through decode(), to pin the raw layout: id, a zero
        // tag, then nothing.
        CORBA::String_var id = ms.unmarshalString();
        EXPECT_STREQ(c.id, id.in());
        // Starts non-zero so that a read that stores nothing cannot pass for the null tag.
        CORBA::ULong tag = 1;
        tag <<= ms;
        EXPECT_EQ(0u, tag);  // the null value tag
        EXPECT_FALSE(ms.checkInputOverrun(1, 1)) << "bytes after the null value";
    }
    cdrMemoryStream ms;
    encode(FW::IllegalArgumentException(), ms);
    FW::IllegalArgumentException back = decode<FW::IllegalArgumentException>(ms);
    EXPECT_EQ(nullptr, back.details.in());
}

// A copy shares the details object; it lives until both exceptions are gone.
TEST_F(ExceptionHelperTest, CopySharesTheDetails) {
    DS::DiskServiceExceptionDetails_var keep = makeDiskServiceDetails(5, "five", 1);
    const CORBA::ULong alone = keep->_refcount_value();
    keep->_add_ref();
    // Heap objects let the test choose the order of destruction. The count goes from alone to
    // alone + 1 with the _add_ref that this exception adopts, then to alone + 2 with the copy.
    auto* first = new FW::ServiceException(keep.in());
    FW::ServiceException* copy = new FW::ServiceException(*first);
    EXPECT_EQ(first->details.in(), copy->details.in());
    EXPECT_EQ(alone + 2, keep->_refcount_value());
    EXPECT_STREQ(first->_rep_id(), copy->_rep_id());
    EXPECT_STREQ("ServiceException", copy->_name());

    // Written through the copy and read through keep, which shows there is one object behind all
    // three holders.
    DS::DiskServiceExceptionDetails::_downcast(copy->details.in())->errorCode(6);
    EXPECT_EQ(6, keep->errorCode());
    // The original goes first, so the copy must hold a reference of its own; the count falls by
    // exactly one with each delete.
    delete first;
    EXPECT_EQ(alone + 1, keep->_refcount_value());
    EXPECT_EQ(6, DS::DiskServiceExceptionDetails::_downcast(copy->details.in())->errorCode());
    delete copy;
    EXPECT_EQ(alone, keep->_refcount_value());
}

// _raise through the base throws a copy typed as the exception's own class.
TEST_F(ExceptionHelperTest, RaiseThroughTheBaseKeepsTheClassAndShares) {
    FW::IllegalArgumentExceptionDetails_var d = makeIllegalArgumentDetails("volume");
    d->_add_ref();
    const FW::IllegalArgumentException original(d.in());
    const CORBA::Exception& base = original;
    try {
        base._raise();
        FAIL() << "_raise returned";
    } catch (const FW::IllegalArgumentException& e) {
        // The caught object is a different exception from the original, while the details pointer
        // below is the same.
        EXPECT_NE(&original, &e);
        EXPECT_EQ(d.in(), e.details.in());
    }
    // Repeats the check through the UserException base, with an exception that was given no
    // details.
    FW::ServiceException service;
    const CORBA::UserException& user = service;
    EXPECT_THROW(user._raise(), FW::ServiceException);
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
        // The expected stamp is read from the helper, which set it when constructed, so the helper
        // has to outlive the call.
        EXPECT_EQ(helper.getDetails()->timeStamp(), e.details->timeStamp());
    }
}

}  // namespace
