// Static helpers around the DiskService values: properties, number parsing,
// server-type tables, and building, throwing, printing and translating the
// two service exceptions.
#ifndef DISKSERVICEHELPER_H
#define DISKSERVICEHELPER_H

#include <omniORB4/CORBA.h>

#include "DiskService.hh"
#include "Framework.hh"

class RVLogger;

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

// Originator of the helper's traces, application messages and Messages.
const int OVRA_ORIGINATOR_ID = 178;
// Error domains of DiskServiceExceptionDetails.
const int ERROR_DOMAIN_OVRA = 1;
const int ERROR_DOMAIN_TQR = 2;
const int ERROR_DOMAIN_ROVRA = 3;
const int ERROR_DOMAIN_STS = 4;

class DiskServiceHelper {
public:
    DiskServiceHelper() = delete;

    // Properties. Names compare byte for byte; the first match wins.
    // Answers a copy of the value (free with CORBA::string_free) or NULL.
    // A NULL name raises IllegalArgumentException.
    static char* getPropertyByName(const PropertySeq& properties, const char* name);
    // Always appends (duplicates included). NULL name or value raises
    // IllegalArgumentException; a Property that cannot be made raises
    // ServiceException (2050001) and leaves the sequence unchanged.
    static void addProperty(PropertySeq& properties, const char* name, const char* value);
    // Replaces the value of the first match; appends when none matches and
    // addIfMissing is set.
    static void updateProperty(PropertySeq& properties, const char* name, const char* value, bool addIfMissing);

    // Decimal, classic locale, leading blanks skipped, trailing text ignored;
    // NULL, unreadable or out-of-range text gives 0.
    static CORBA::ULongLong parseULongLong(const char* text);
    static CORBA::LongLong parseLongLong(const char* text);
    static CORBA::Long parseLong(const char* text);
    static int parseInt(const char* text);
    // The same reading, but out-of-range text gives the nearest limit: the
    // record fields read as atoi would read them, with a defined result.
    static int parseIntClamped(const char* text);

    // Server type name <-> disk subtype.
    static int identifyStuSubtype(const char* serverType);
    static const char* identifyStuServerType(int subtype);
    static bool isKnownServerType(const char* serverType);
    // Message number of a service error code (domain OVRA only), else -1.
    static int mapError2Message(int errorDomain, int errorCode);

    // Throwers: record a trace entry, send the application messages and
    // throw. A textId of -1 attaches no Message.
    [[noreturn]] static void throwIllArgException(const char* argumentName, const char* className, const char* method,
                                                  int line, int textId, const char* insert);
    [[noreturn]] static void throwSvcException(int errorDomain, int errorCode, const char* errorText,
                                               const char* className, const char* method, int line, int textId,
                                               const char* insert);

    // One-line descriptions for the log (free with CORBA::string_free).
    static char* describeServiceException(const TL::Framework::ServiceException& e);
    static char* describeIllegalArgumentException(const TL::Framework::IllegalArgumentException& e);
    // Localized texts of the exceptions' Messages (free with CORBA::string_free).
    static char* translateServiceExceptionMessage(const TL::Framework::ServiceException& e, const char* locale);
    static char* translateIllegalArgumentExceptionMessage(const TL::Framework::IllegalArgumentException& e,
                                                          const char* locale);

    // Writes one entry into the in-memory exception ring (NULL texts as "NULL").
    static void recordExceptionTrace(const char* module, const char* first, const char* second, const char* third);

    // The ring, for inspection: 128 entries of 81 bytes (NULL before the
    // first entry), and the counter of the next entry.
    static const int kTraceEntries = 128;
    static const int kTraceEntrySize = 81;
    static const char* exceptionTraceEntry(int index);
    static unsigned int exceptionTraceCounter();

    // The trace logger: RVLogger::s_defaultLib, else the originator-178 logger.
    static RVLogger* traceLogger();
    // The originator-178 logger of the application messages (may be NULL).
    static RVLogger* appLogger();
};

// New values holding one reference owned by the caller. The library makes
// every DiskVolume and DiskGroup it sends here: named (NULL as ""), with an
// empty object id and property list and type and size 0.
Property* makeProperty(const char* name, const char* value);
DiskVolume* makeDiskVolume(const char* name);
DiskGroup* makeDiskGroup(const char* name);

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren

#endif
