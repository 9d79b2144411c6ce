// DiskServiceHelper: properties, numbers, server types, exception printing,
// translation and the exception trace ring.
#include "DiskServiceHelper.h"
#include "DiskServiceHelperInternal.h"
#include "ovralib.h"

#include "lumr.hh"
#include "rvbase.h"
#include "rvorb.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <mutex>
#include <sstream>
#include <string>

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

namespace {

const char* const kClass = "DiskServiceHelper";
const char* const kFile = "DiskServiceHelper";
// Text id given with the NULL-argument exceptions; as it is not -1, the thrower attaches a
// Message.
const int kIllegalArgumentText = 18;

// The Tracer lives only for this call, so it marks the entry of the calling function and not its
// duration. `line` is the fixed number the caller gives.
void trace(const char* function, int line) {
    Tracer tracer(DiskServiceHelper::traceLogger(), nullptr, function, kFile, line);
}

// NULL equals nothing, not even another NULL.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The one decimal reading behind every number parser: blanks as the classic
// locale knows them, an optional sign, then the digits; what follows is
// ignored.
struct Decimal {
    bool digits = false;  // at least one digit was read
    bool negative = false;
    bool overflow = false;  // the magnitude does not fit 64 bits
    unsigned long long magnitude = 0;
};

// Never fails: NULL, blank text or a lone sign comes back with `digits` false. A blank after the
// sign also ends the reading, so "- 5" has no digits.
Decimal readDecimal(const char* text) {
    Decimal d;
    if (!text) return d;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '-' || *p == '+') d.negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        d.digits = true;
        // Tests before multiplying, so the magnitude itself never wraps. At 1844674407370955161 a
        // further 5 still fits and gives ULLONG_MAX, while a 6 sets `overflow`. The flag stays
        // set, and toNumber() tests it before it uses the magnitude.
        if (d.magnitude > (ULLONG_MAX - digit) / 10)
            d.overflow = true;
        else
            d.magnitude = d.magnitude * 10 + digit;
    }
    return d;
}

// What a reading that does not fit T gives.
enum class OutOfRange { Zero, NearestLimit };

// The reading as a T. An unsigned T takes a negative number modulo 2^64, as
// the standard stream extraction does.
template <class T>
T toNumber(const Decimal& d, OutOfRange outOfRange) {
    using Limits = std::numeric_limits<T>;
    // Text without digits is 0 under either policy; NearestLimit matters only for numbers that
    // were read.
    if (!d.digits) return 0;
    // A signed type reaches one further below zero than above it. For a 32-bit int the limit is
    // 2147483647, but 2147483648 after a minus sign, so "-2147483648" is accepted and
    // "-2147483649" is not.
    const unsigned long long limit =
        d.negative && Limits::is_signed ? static_cast<unsigned long long>(Limits::max()) + 1 : Limits::max();
    if (d.overflow || d.magnitude > limit) {
        if (outOfRange == OutOfRange::Zero) return 0;
        return d.negative && Limits::is_signed ? Limits::min() : Limits::max();
    }
    // Negates in unsigned arithmetic, where the magnitude of the smallest signed value causes no
    // overflow. For unsigned long long, "-1" becomes 18446744073709551615.
    return static_cast<T>(d.negative ? 0 - d.magnitude : d.magnitude);
}

template <class T>
T parseNumber(const char* text) {
    return toNumber<T>(readDecimal(text), OutOfRange::Zero);
}

// addProperty() builds through this pointer, so a substitute that returns NULL can drive its
// failure path.
Property* (*g_propertyMaker)(const char*, const char*) = makeProperty;

// The exception trace ring.
char* g_traceRing = nullptr;
// Number of the next entry, from 0 to 65535; its remainder by kTraceEntries picks the slot.
// Guarded by traceMutex(), as is g_traceRing.
unsigned int g_traceCounter = 0;
// Made on first use, so an exception traced during static initialisation of another unit already
// finds a working mutex.
std::mutex& traceMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// ---- loggers ----

RVLogger* DiskServiceHelper::appLogger() {
    // made once, also when several threads ask first at once; kept for the process
    static RVLogger* const logger = RVLogFactory::Instance()->getLogger(OVRA_ORIGINATOR_ID, false);
    return logger;
}

RVLogger* DiskServiceHelper::traceLogger() {
    // Looked at on each call and not cached, so a default logger set later takes over from then
    // on.
    if (RVLogger::s_defaultLib) return RVLogger::s_defaultLib;
    return appLogger();
}

// ---- properties ----

char* DiskServiceHelper::getPropertyByName(const PropertySeq& properties, const char* name) {
    // The thrower does not return, so `name` is not NULL below. The number only goes into the
    // reported origin, here "getPropertyByName():420", and need not match a position in this file.
    if (!name) throwIllArgException("name", kClass, "getPropertyByName", 420, kIllegalArgumentText, "name");
    for (CORBA::ULong i = 0; i < properties.length(); ++i) {
        const Property* p = properties[i];
        // An element without a value does not count as a match, so a later one of the same name
        // can still be found. updateProperty() does accept such an element, since it is about to
        // give it a value.
        if (!p || !p->name() || !p->value()) continue;
        if (std::strcmp(p->name(), name) == 0) return CORBA::string_dup(p->value());
    }
    return nullptr;
}

void DiskServiceHelper::addProperty(PropertySeq& properties, const char* name, const char* value) {
    if (!name) throwIllArgException("name", kClass, "addProperty", 475, kIllegalArgumentText, "name");
    if (!value) throwIllArgException("value", kClass, "addProperty", 476, kIllegalArgumentText, "value");
    // Build before growing: a failure must not leave a nil element to be sent.
    Property_var property = g_propertyMaker(name, value);
    // Raised while the sequence still has its old length. The message number comes from
    // mapError2Message(), whose -1 would simply mean an exception without a Message.
    if (!property.in()) {
        throwSvcException(ERROR_DOMAIN_OVRA, OVRA_E_OBJECT_NOT_CREATED, "Property", kClass, "buildProperty", 1255,
                          mapError2Message(ERROR_DOMAIN_OVRA, OVRA_E_OBJECT_NOT_CREATED), "Property");
    }
    CORBA::ULong n = properties.length();
    properties.length(n + 1);
    // _retn() hands the one reference to the sequence element; without it the _var would release
    // the property at the end of this function.
    properties[n] = property._retn();
}

void DiskServiceHelper::updateProperty(PropertySeq& properties, const char* name, const char* value,
                                       bool addIfMissing) {
    trace("DiskServiceHelper::updateProperty", 551);
    if (!name) throwIllArgException("name", kClass, "updateProperty", 556, kIllegalArgumentText, "name");
    if (!value) throwIllArgException("value", kClass, "updateProperty", 557, kIllegalArgumentText, "value");
    for (CORBA::ULong i = 0; i < properties.length(); ++i) {
        Property* p = properties[i];
        if (!p || !p->name()) continue;
        if (std::strcmp(p->name(), name) == 0) {
            p->value(value);
            return;
        }
    }
    // Reached only when no element has the name, so this call never creates a duplicate.
    if (addIfMissing) addProperty(properties, name, value);
}

// ---- numbers ----

CORBA::ULongLong DiskServiceHelper::parseULongLong(const char* text) { return parseNumber<unsigned long long>(text); }
CORBA::LongLong DiskServiceHelper::parseLongLong(const char* text) { return parseNumber<long long>(text); }
CORBA::Long DiskServiceHelper::parseLong(const char* text) { return parseNumber<CORBA::Long>(text); }
int DiskServiceHelper::parseInt(const char* text) { return parseNumber<int>(text); }
// Differs from parseInt() only outside the range of int: "99999999999" gives 2147483647 here and 0
// there.
int DiskServiceHelper::parseIntClamped(const char* text) {
    return toNumber<int>(readDecimal(text), OutOfRange::NearestLimit);
}

// ---- server types ----

int DiskServiceHelper::identifyStuSubtype(const char* serverType) {
    trace("DiskServiceHelper::identifyStuSubtype", 592);
    // NULL shares 0 with "Vestrudane", while a name that is not in the list gives 6.
    if (!serverType) return 0;
    if (same(serverType, "Pellumont")) return 1;
    if (same(serverType, "Vestrudane")) return 0;
    if (same(serverType, "Strandmere")) return 2;
    if (same(serverType, "Ostraquin")) return 3;
    return 6;
}

// Undoes identifyStuSubtype() for 0 to 3 only. Any other number, 6 included, gives "DiskPool", so
// "Fibrola" turned into a subtype and back comes out as "DiskPool".
const char* DiskServiceHelper::identifyStuServerType(int subtype) {
    trace("DiskServiceHelper::identifyStuServerType", 631);
    switch (subtype) {
    case 0: return "Vestrudane";
    case 1: return "Pellumont";
    case 2: return "Strandmere";
    case 3: return "Ostraquin";
    default: return "DiskPool";
    }
}

// Accepts one name more than identifyStuSubtype() has a number for: "Fibrola" is known here but
// gets the general 6 there. NULL is not known.
bool DiskServiceHelper::isKnownServerType(const char* serverType) {
    trace("DiskServiceHelper::isKnownServerType", 670);
    return same(serverType, "Pellumont") || same(serverType, "Vestrudane") || same(serverType, "Strandmere") ||
           same(serverType, "Ostraquin") || same(serverType, "Fibrola");
}

// The -1 for an unmapped code is also the throwers' sign for "no Message", so a result can be
// passed on as textId unchecked.
int DiskServiceHelper::mapError2Message(int errorDomain, int errorCode) {
    trace("DiskServiceHelper::mapError2Message", 353);
    if (errorDomain != ERROR_DOMAIN_OVRA) return -1;
    switch (errorCode) {
    case 2050001: return 20;
    case 2050010: return 8;
    case 2050011: return 23;
    case 2050012: return 27;
    case 2050020: return 22;
    case 2050023: return 24;
    case 2050028: return 25;
    case 2050029: return 26;
    default: return -1;
    }
}

// ---- builders ----

Property* makeProperty(const char* name, const char* value) {
    Property* p = new OBV_Talvoren::Ravelstow::DL::DiskService::Property;
    // A CORBA string has no null form, so NULL must become "" before the value can be sent.
    p->name(name ? name : "");
    p->value(value ? value : "");
    return p;
}

namespace {

// A named ObjSpec with a size; the ORB sends every member, so no number is
// left unset.
template <class Concrete>
Concrete* makeSizedObject(const char* name) {
    // `new` gives the object its single reference, which passes to the caller through
    // makeDiskVolume() or makeDiskGroup().
    Concrete* object = new Concrete;
    object->name(name ? name : "");
    object->type(0);
    object->size(0);
    return object;
}

}  // namespace

DiskVolume* makeDiskVolume(const char* name) {
    return makeSizedObject<OBV_Talvoren::Ravelstow::DL::DiskService::DiskVolume>(name);
}

DiskGroup* makeDiskGroup(const char* name) {
    return makeSizedObject<OBV_Talvoren::Ravelstow::DL::DiskService::DiskGroup>(name);
}

// ---- printers ----

namespace {

// The classic locale has no digit grouping, so numbers print as bare digits whatever global locale
// the host has set.
std::ostringstream classicStream() {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

// A NULL member drops its label too, so the printed line holds no empty entries from here.
void putMember(std::ostringstream& out, const char* label, const char* value) {
    if (value) out << label << value;
}

void putOrigin(std::ostringstream& out, const TL::Framework::ServiceExceptionDetails& d) {
    putMember(out, " method=", d.originatingMethod());
    putMember(out, " class=", d.originatingClass());
    putMember(out, " service=", d.originatingService());
    putMember(out, " host=", d.originatingHost());
}

// A domain outside the four gives an empty word; the label is still printed, as in " errorDomain=
// errorCode=5".
const char* domainWord(int domain) {
    switch (domain) {
    case ERROR_DOMAIN_OVRA: return "OVRA";
    case ERROR_DOMAIN_TQR: return "TQR";
    case ERROR_DOMAIN_ROVRA: return "ROVRA";
    case ERROR_DOMAIN_STS: return "STS";
    default: return "";
    }
}

}  // namespace

char* DiskServiceHelper::describeServiceException(const TL::Framework::ServiceException& e) {
    // the stream's default state: the host's global locale shapes the code
    std::ostringstream out;
    out << e._name();
    // Only the DiskService details carry a domain, code and text. With nil details or details of
    // another type the cast gives NULL, and the description is the exception's name alone.
    const DiskServiceExceptionDetails* d = dynamic_cast<const DiskServiceExceptionDetails*>(e.details.in());
    if (d) {
        out << ":";
        putOrigin(out, *d);
        out << " errorDomain=" << domainWord(d->errorDomain());
        out << " errorCode=" << d->errorCode();
        out << " errorText=" << (d->errorText() ? d->errorText() : "");
    }
    return CORBA::string_dup(out.str().c_str());
}

char* DiskServiceHelper::describeIllegalArgumentException(const TL::Framework::IllegalArgumentException& e) {
    std::ostringstream out = classicStream();
    out << e._name();
    // No cast is needed, as the exception's member already has the type that is read here. Nil
    // details leave just the name.
    if (const TL::Framework::IllegalArgumentExceptionDetails* d = e.details.in()) {
        out << ":";
        putOrigin(out, *d);
    }
    return CORBA::string_dup(out.str().c_str());
}

// ---- translators ----

namespace {

// Always answers a text: the exception's name when there is no Message, the translation when it
// succeeds, else a sentence with the two ids, such as "Originator ID = 178 Message ID = 18".
char* translateMessage(const TL::Framework::Message* message, const char* name, const char* locale) {
    if (!message) return CORBA::string_dup(name);
    try {
        Lumarin::L10N::Lis args(message->textId());
        const TL::Framework::MessageItemSeq& inserts = message->inserts();
        // Arguments are added in sequence order; an item's own position is not consulted. A nil
        // item, or one that is neither string nor number, adds nothing, so the items after it move
        // up one place.
        for (CORBA::ULong i = 0; i < inserts.length(); ++i) {
            const TL::Framework::MessageItem* item = inserts[i];
            if (!item) continue;
            if (auto s = dynamic_cast<const TL::Framework::StringMessageItem*>(item)) {
                // A NULL string still adds an empty argument, which keeps the later ones in their
                // places.
                args.addString(s->stringValue() ? s->stringValue() : "");
            } else if (auto n = dynamic_cast<const TL::Framework::NumericMessageItem*>(item)) {
                args.addLongLong(n->numericValue());
            }
        }
        char* text = nullptr;
        if (xlatemsg(args.record(), message->originatorId(), &text, locale) == 0 && text) return text;
    } catch (const Lumarin::L10N::LisX&) {
        // an argument list that cannot be built reads as untranslatable
    }
    std::ostringstream out = classicStream();
    out << "Unable to translate localized message:"
        << " Originator ID = " << message->originatorId() << " Message ID = " << message->textId();
    return CORBA::string_dup(out.str().c_str());
}

}  // namespace

char* DiskServiceHelper::translateServiceExceptionMessage(const TL::Framework::ServiceException& e,
                                                          const char* locale) {
    const DiskServiceExceptionDetails* d = dynamic_cast<const DiskServiceExceptionDetails*>(e.details.in());
    return translateMessage(d ? d->message() : nullptr, e._name(), locale);
}

char* DiskServiceHelper::translateIllegalArgumentExceptionMessage(const TL::Framework::IllegalArgumentException& e,
                                                                  const char* locale) {
    const TL::Framework::IllegalArgumentExceptionDetails* d = e.details.in();
    return translateMessage(d ? d->message() : nullptr, e._name(), locale);
}

// ---- trace ring ----

void DiskServiceHelper::recordExceptionTrace(const char* module, const char* first, const char* second,
                                             const char* third) {
    // The format below takes these as %s, for which a NULL pointer is undefined, so each is
    // replaced first.
    if (!module) module = "NULL";
    if (!first) first = "NULL";
    if (!second) second = "NULL";
    if (!third) third = "NULL";
    // Held over allocation, slot choice, writing and counting, so two threads throwing at once get
    // different slots.
    std::lock_guard<std::mutex> lock(traceMutex());
    if (!g_traceRing) {
        // Allocated by the first entry. calloc's zeros make the slots not yet written read as
        // empty strings. If memory is short the entry is dropped, the counter stays, and the next
        // call tries again.
        g_traceRing = static_cast<char*>(std::calloc(kTraceEntries, kTraceEntrySize));
        if (!g_traceRing) return;
    }
    // Once the ring is full the oldest entry is overwritten: counter 130 gives slot 2, at byte
    // 162.
    char* entry = g_traceRing + (g_traceCounter % kTraceEntries) * kTraceEntrySize;
    // With a module of up to four characters the text is exactly 80 long, and the terminator fills
    // the 81st byte. The precisions cut the three texts, but `module` has only a minimum width.
    // Changing the format means changing kTraceEntrySize.
    L_snprintf(entry, kTraceEntrySize, "%4s-%-4s %5d <%24.24s | %16.16s | %16.16s>", "ICTR", module,
               static_cast<int>(g_traceCounter), first, second, third);
    // 65536 is a multiple of 128, so the slots go on in order when the counter wraps: 65535 uses
    // slot 127 and 0 uses slot 0. The wrap also keeps the number within its five columns.
    g_traceCounter = (g_traceCounter + 1) % 65536;
}

const char* DiskServiceHelper::exceptionTraceEntry(int index) {
    std::lock_guard<std::mutex> lock(traceMutex());
    // The answer points into the ring itself, and the lock ends with the return, so the text
    // changes when the ring comes round to this slot. Copy it to keep it.
    if (!g_traceRing || index < 0 || index >= kTraceEntries) return nullptr;
    return g_traceRing + index * kTraceEntrySize;
}

unsigned int DiskServiceHelper::exceptionTraceCounter() {
    std::lock_guard<std::mutex> lock(traceMutex());
    return g_traceCounter;
}

// ---- application messages ----

int sendAppMessage(AppMsgChannel& channel, int flags, int appAttr, const Lumarin::L10N::Lis& arguments) {
    if (channel.disabled) return 1;
    Lumarin::Logging::AppMsg msg;
    lumrLogInitMsg(&msg.rec(), channel.handle, 2, 0);
    msg.borrowArgs(arguments);
    lumrLogSetAppAttr(&msg.rec(), appAttr);
    if (channel.disabled) return 0;
    return lumrLogMsg(channel.handle, flags, &msg.rec());
}

void sendHelperAppMessage(const Lumarin::L10N::Lis& arguments) {
    RVLogger* logger = DiskServiceHelper::appLogger();
    // Without a logger or a channel the message is dropped silently, so the throwers can call this
    // at any time and still get to their throw.
    if (!logger) return;
    if (AppMsgChannel* channel = logger->appChannel()) sendAppMessage(*channel, 0, 2, arguments);
}

void setPropertyMakerForTesting(Property* (*maker)(const char*, const char*)) {
    g_propertyMaker = maker ? maker : makeProperty;
}

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren
