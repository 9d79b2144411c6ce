// DiskServiceHelper's throwers: build the details, record a trace entry,
// send the application messages, throw.
#include "DiskServiceHelper.h"
#include "DiskServiceHelperInternal.h"

#include "IllegalArgumentExceptionHelper.h"
#include "ServiceExceptionHelper.h"

#include <ace/OS_NS_unistd.h>

#include <ctime>
#include <locale>
#include <sstream>
#include <string>

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

namespace {

const char* const kFile = "DiskServiceHelper";

// Gives the origin text, such as "addProperty():475", or "NULL():475" without a method. The
// classic locale keeps a line like 1255 from being printed with a separator.
std::string methodText(const char* method, int line) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << (method ? method : "NULL") << "():" << line;
    return out.str();
}

// A Message of the helper's originator, with `insert` as its only item.
TL::Framework::Message* makeMessage(int textId, const char* insert) {
    // The _var frees the half-built message if a later step throws; _retn() at the end passes the
    // reference to the caller.
    TL::Framework::Message_var message = new OBV_Talvoren::Ravelstow::TL::Framework::Message;
    message->originatorId(OVRA_ORIGINATOR_ID);
    message->timeStamp(static_cast<CORBA::LongLong>(std::time(nullptr)));
    message->textId(textId);
    // Without an insert no item is added, so the text has no arguments when it is translated.
    if (insert) {
        TL::Framework::StringMessageItem_var item = new OBV_Talvoren::Ravelstow::TL::Framework::StringMessageItem;
        item->stringValue(insert);
        item->position(0);
        item->name(insert);
        TL::Framework::MessageItemSeq items;
        items.length(1);
        items[0] = item._retn();
        message->inserts(items);
    }
    return message._retn();
}

// Uses the same text id and insert as makeMessage(), so the logged message and the Message in the
// exception say the same.
void sendTextMessage(int textId, const char* insert) {
    Lumarin::L10N::Lis args(textId);
    if (insert) args.addString(insert);
    sendHelperAppMessage(args);
}

}  // namespace

void DiskServiceHelper::throwIllArgException(const char* argumentName, const char* className, const char* method,
                                             int line, int textId, const char* insert) {
    { Tracer tracer(traceLogger(), nullptr, "DiskServiceHelper::throwIllArgException", kFile, 107); }
    // Comes before the details are built, so the ring has its entry even if one of the later steps
    // throws something else.
    recordExceptionTrace("OVRA", "throwIllArgException", method, argumentName);
    std::string where = methodText(method, line);
    ::IllegalArgumentExceptionHelper builder("DiskService", className ? className : "NULL", where.c_str());
    TL::Framework::IllegalArgumentExceptionDetails* details = builder.getDetails();
    details->argumentName(argumentName ? argumentName : "");
    if (textId != -1) {
        // makeMessage() returns an owned reference, which this _var releases during unwinding,
        // after the details have been given the message.
        TL::Framework::Message_var message = makeMessage(textId, insert);
        sendTextMessage(textId, insert);
        details->message(message.in());
    }
    {
        // Sent whatever textId is, so a throw without a Message is still logged. A NULL name given
        // to addProperty() logs "addProperty():475" and "name".
        Lumarin::L10N::Lis args(2);
        args.addString(where.c_str());
        args.addString(argumentName ? argumentName : "");
        sendHelperAppMessage(args);
    }
    // The function is declared noreturn, so control must not come back from here.
    builder.raise();
}

void DiskServiceHelper::throwSvcException(int errorDomain, int errorCode, const char* errorText, const char* className,
                                          const char* method, int line, int textId, const char* insert) {
    { Tracer tracer(traceLogger(), nullptr, "DiskServiceHelper::throwSvcException", kFile, 190); }
    recordExceptionTrace("OVRA", "throwSvcException", method, errorText);
    ::ServiceExceptionHelper builder;
    // Held in a _var because the many steps up to setDetails() may throw; the details are then
    // released.
    DiskServiceExceptionDetails_var d = new OBV_Talvoren::Ravelstow::DL::DiskService::DiskServiceExceptionDetails;
    d->originatingService("DiskService");
    d->originatingClass(className ? className : "NULL");
    std::string where = methodText(method, line);
    d->originatingMethod(where.c_str());
    char host[256] = {0};
    // A failed lookup only leaves the host unset; it does not stop the exception from being
    // thrown.
    if (ACE_OS::hostname(host, sizeof host) == 0)
        d->originatingHost(static_cast<const char*>(host));  // the char* overload would adopt the buffer
    d->timeStamp(static_cast<CORBA::LongLong>(std::time(nullptr)));
    // Replacing NULL here also covers the log message below, which reads the text back from the
    // details.
    d->errorText(errorText ? errorText : "NULL");
    d->errorDomain(errorDomain);
    d->errorCode(errorCode);
    if (textId != -1) {
        TL::Framework::Message_var message = makeMessage(textId, insert);
        sendTextMessage(textId, insert);
        d->message(message.in());
    }
    {
        // Reads its values from `d`, so the log shows what the exception carries. The order is
        // method, text, domain, code.
        Lumarin::L10N::Lis args(1);
        args.addString(d->originatingMethod());
        args.addString(d->errorText());
        args.addInt(d->errorDomain());
        args.addInt(d->errorCode());
        sendHelperAppMessage(args);
    }
    // Must follow the last use of `d`: _retn() gives the reference away and leaves the _var nil.
    builder.setDetails(d._retn());
    builder.raise();
}

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren
