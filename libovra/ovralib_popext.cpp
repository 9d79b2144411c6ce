// Conversion between the exported C records and the DiskService values.
#include "ovralib_popext.h"

#include "DiskServiceHelper.h"
#include "ovralib_internal.h"
#include "rvbase.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace DS = ::Talvoren::Ravelstow::DL::DiskService;
namespace OBV_DS = ::OBV_Talvoren::Ravelstow::DL::DiskService;
using DS::DiskServiceHelper;
using ovralib::CallLog;
using ovralib::copy_into;
using ovralib::copy_traced;
using ovralib::decimal;
using ovralib::field_text;
using ovralib::LOG_ERROR;
using ovralib::LOG_TRACE;
using ovralib::LOG_WARNING;
using ovralib::LogSite;
using ovralib::Msg;

namespace {

// The file name the logger receives for this unit.
constexpr char kUnit[] = "ovralib_popext";

// Runs a routine's body in the exception frame, handing it the routine's
// log; `line` is where the handlers stand, after the body.
template <class Body>
int framed(const LogSite& site, Body&& body, int line) {
    // The CallLog is built inside the lambda, so its construction and all of the body run under
    // the handlers of guarded(). The body's int becomes the routine's status unless an exception
    // ends it.
    return ::ovralib::guarded(site.function(), site.unit(), line, [&]() -> int { return body(CallLog(site)); });
}

// Used for the caller's record and also for the value a populate routine has to fill. The status
// is the same whether or not anyone listens; the check just saves building the message.
int refuse_null_argument(const CallLog& call, const char* name) {
    if (call.listening()) call.log(LOG_ERROR, Msg() << "Input argument '" << name << "' is NULL");
    return OVRA_E_INVALID_ARGUMENT;
}

// A value (or a part of one) that the server left nil.
int report_nil_value(const CallLog& call, const char* what) {
    // Logged as a warning and answered with a status of its own, so that a nil answer can be told
    // apart from a bad argument of the caller.
    if (call.listening()) call.log(LOG_WARNING, Msg() << what << " is NULL");
    return OVRA_E_NULL_RESULT;
}

// ---- record fields ----

// A number into a record field, traced as stored.
template <class Field, class Number>
void store_traced(Field& field, Number number, const CallLog& call, const char* trace) {
    field = number;
    if (call.listening()) call.log(LOG_TRACE, Msg() << trace << field);
}

// ---- conversions ----

// a - b; a difference beyond the 64-bit range gives the nearest limit.
CORBA::LongLong clamped_difference(CORBA::LongLong a, CORBA::LongLong b, const CallLog& call, const char* what) {
    // The builtin stores the wrapped result and returns true when the exact difference does not
    // fit, so the range is tested without a signed overflow, which would be undefined.
    long long difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    if (call.listening())
        call.log(LOG_WARNING,
                 Msg() << what << " out of range (" << a << " - " << b << "), stored as the nearest limit");
    // A subtraction can overflow only when the operands differ in sign, so the sign of b tells the
    // direction. 0 - LLONG_MIN is too large and gives LLONG_MAX; LLONG_MIN - 1 is too small and
    // gives LLONG_MIN.
    return b < 0 ? LLONG_MAX : LLONG_MIN;
}

// Yes/no texts are judged by their first character.
int yes_no_code(const char* text, int yes, int no) {
    // "Yes" and "y" give the same code. An empty text has the terminator as its first character
    // and falls to the default 0. The text must not be NULL, which walk_properties sees to.
    switch (text[0]) {
    case 'y':
    case 'Y': return yes;
    case 'n':
    case 'N': return no;
    default: return 0;
    }
}

// "OVRA::state" of a disk group: low four bits 2 is up (1), 3 down (2),
// anything else 3.
int diskgroup_state(const char* text) {
    // The mask drops the higher bits: "18" is 0x12 and gives up, "35" is 0x23 and gives down, "0"
    // gives the third code. The four bits are compared as one number, not tested singly as for
    // disk volumes.
    switch (DiskServiceHelper::parseIntClamped(text) & 0xF) {
    case 2: return OVRA_STATE_UP;
    case 3: return OVRA_STATE_DOWN;
    default: return OVRA_DISKGROUP_STATE_OTHER;
    }
}

// "OVRA::state" of a disk volume: bit 0 is up (1), else bit 1 down (2), else 0.
int diskvolume_state(const char* text) {
    // Bit 0 is tested first, so "3", with both bits set, is up; "6" is down and "4" is neither.
    // The same text can differ from a disk group's reading: "2" is down here and up there.
    int n = DiskServiceHelper::parseIntClamped(text);
    if (n & 1) return OVRA_STATE_UP;
    if (n & 2) return OVRA_STATE_DOWN;
    return OVRA_STATE_OTHER;
}

// The record and the interface number the configuration data types apart.
struct DataTypeCode {
    int data_type;
    CORBA::Long cdtype;
};
// Read in both directions, by data_type_of and cdtype_of. Each column must keep its values
// distinct, since both searches stop at the first match: cdtype 2 becomes data type 1, and data
// type 1 goes back to 2.
constexpr DataTypeCode kDataTypes[] = {{1, 2}, {2, 1}, {3, 0}, {4, 3}};

int data_type_of(CORBA::Long cdtype) {
    for (const DataTypeCode& code : kDataTypes)
        if (code.cdtype == cdtype) return code.data_type;
    // No row uses 0 as a data type, so 0 marks an interface number that the table does not know.
    return 0;
}

// Answers a row and not the number itself, because 0 is a valid cdtype (data type 3) and could not
// also stand for "unknown". The row is static, so the pointer stays valid.
const DataTypeCode* cdtype_of(int data_type) {
    for (const DataTypeCode& code : kDataTypes)
        if (code.data_type == data_type) return &code;
    return nullptr;
}

// A sequence length as a record count.
CORBA::Long count_of(CORBA::ULong length) {
    // The length is unsigned and the record's count signed: 3000000000 would turn negative in a
    // plain cast, and is answered as 2147483647 instead.
    return length > static_cast<CORBA::ULong>(INT_MAX) ? INT_MAX : static_cast<CORBA::Long>(length);
}

// ---- property lists ----

// Calls visit(name, value) for each entry that has both; a nil entry (when
// warn_nil) and an entry without name or value get their warning line and
// are skipped.
template <class Visit>
void walk_properties(const DS::PropertySeq& properties, const CallLog& call, const char* prefix, bool warn_nil,
                     Visit&& visit) {
    // The index in the warnings is the position in the sequence as received, with skipped entries
    // counted too.
    for (CORBA::ULong i = 0; i < properties.length(); ++i) {
        const DS::Property* property = properties[i];
        if (!property) {
            // A nil entry is skipped in either case; warn_nil decides only whether it is
            // mentioned.
            if (warn_nil && call.listening())
                call.log(LOG_WARNING, Msg() << prefix << ".properties[" << i << "] is NULL");
            continue;
        }
        const char* name = property->name();
        const char* value = property->value();
        // Visitors depend on this check: they pass both texts to strcmp or read their first
        // character without testing for NULL. Unlike a nil entry, a half-filled one is reported
        // whatever warn_nil says.
        if (!name || !value) {
            if (call.listening()) call.log(LOG_WARNING, Msg() << prefix << ".properties[" << i << "] is invalid");
            continue;
        }
        visit(name, value);
    }
}

// Gives names without a table entry a place in the trace, so a property the record has no use for
// can still be seen there.
void trace_unrecognised(const CallLog& call, const char* name, const char* value) {
    if (call.listening()) call.log(LOG_TRACE, Msg() << "property.name=" << name << ", property.value=" << value);
}

// One recognised property: where its value goes and how it is traced (the
// trace shows the text as received).
template <class Record>
struct PropertyField {
    const char* name;
    // A plain function pointer, filled from lambdas without captures, so that the field arrays can
    // be constants evaluated at compile time.
    void (*store)(Record& record, const char* value);
    const char* trace;
    // Closes what `trace` opened: the state entries use "conv_fn(" and ")" to show that the text
    // printed is the input of the conversion and not the stored code.
    const char* trace_end;
    bool restricted;  // recognised only where the routine asks for the full table
};

// The key a name is laid out by: its length and three of its characters,
// the last, the middle one and the one three quarters in, where names that
// mostly share their "OVRA::" start differ. It costs a length and three
// reads instead of a step for every byte; a name with the key of a table
// name is still compared byte for byte.
constexpr std::uint32_t name_key(const char* name, std::size_t length) {
    // For "OVRA::state" the length is 11 and the characters taken are index 10 'e', index 5 ':'
    // and index 5 + 2 = 7 't'.
    std::uint32_t key = static_cast<std::uint32_t>(length);
    // An empty name has no last character to read. For any length above 0 the three indexes stay
    // below the length; for length 1 they are all 0.
    if (length > 0) {
        key = key * 31 + static_cast<unsigned char>(name[length - 1]);
        key = key * 31 + static_cast<unsigned char>(name[length / 2]);
        key = key * 31 + static_cast<unsigned char>(name[length / 2 + length / 4]);
    }
    // Unsigned arithmetic wraps modulo 2^32, and since the multiplier is odd, two different keys
    // stay different after it.
    return key * 2654435761u;  // spread into the high bits, where the slot is taken from
}

// Stands in for strcmp, which cannot be relied on in a constant expression. The loop stops at the
// first difference or at the end of `a`, so "ab" and "abc" compare as '\0' against 'c' and are
// unequal.
constexpr bool same_name(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The bits of a slot number: the smallest power of two with four slots per
// name.
constexpr unsigned slot_bits_for(std::size_t names) {
    // Eleven names ask for 44 slots and get 64, that is 6 bits; one name gets 4 slots, 2 bits. The
    // result is at least 2 for any table, which keeps the shift in first_slot below 32.
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < 4 * names) ++bits;
    return bits;
}

// A table of recognised properties with its names laid out by key at
// compile time (open addressing). A lookup takes the name's key once and
// compares it byte for byte only with a table name of the same key: no scan
// over names that mostly share their "OVRA::" start, and a name the table
// does not know usually costs no comparison at all. A name that stands twice
// in a table does not compile.
template <class Record, std::size_t N>
class PropertyTable {
public:
    // Keeps a pointer to the array and not a copy, so the array must live as long as the table;
    // the ones below are constants at namespace scope. Record and N are deduced from the argument.
    constexpr explicit PropertyTable(const PropertyField<Record> (&fields)[N]) : m_fields(fields) {
        // Every slot has to carry the empty mark before the first insertion, because the zero from
        // the member initialiser would read as "entry 0".
        for (std::size_t slot = 0; slot < kSlots; ++slot) m_field[slot] = kEmpty;
        for (std::size_t i = 0; i < N; ++i) {
            const char* name = fields[i].name;
            const std::uint32_t key = name_key(name, std::char_traits<char>::length(name));
            std::size_t slot = first_slot(key);
            // Linear probing: a taken slot sends the name on to the next one. An equal name has an
            // equal key and starts at the same slot, so this walk is sure to pass an earlier copy
            // of it; the throw then ends the constant evaluation.
            for (; m_field[slot] != kEmpty; slot = next_slot(slot))
                if (same_name(fields[m_field[slot]].name, name)) throw "a property name stands twice";
            // The whole key is kept, not just the bits that chose the slot, so that find can
            // reject names that merely share a slot.
            m_key[slot] = key;
            m_field[slot] = static_cast<unsigned char>(i);
        }
    }

    // The entry named `name` (compared byte for byte); NULL when there is
    // none, or when it is restricted and the routine does not ask for the
    // full table.
    const PropertyField<Record>* find(const char* name, bool full_table) const {
        // Must be the same key function as in the constructor: a name keyed in another way would
        // start its walk elsewhere and be missed.
        const std::uint32_t key = name_key(name, std::strlen(name));
        // Reaching an empty slot proves the name absent, since the insertion would have used that
        // slot. The walk ends because at most a quarter of the slots are taken.
        for (std::size_t slot = first_slot(key); m_field[slot] != kEmpty; slot = next_slot(slot)) {
            // Names displaced by a collision sit between others, so a different key means moving
            // on and not giving up.
            if (m_key[slot] != key) continue;
            const PropertyField<Record>& field = m_fields[m_field[slot]];
            if (std::strcmp(field.name, name) != 0) continue;
            // To the caller a restricted name looks like an unknown one, so extract_properties
            // gives it the generic trace and leaves the record alone.
            return field.restricted && !full_table ? nullptr : &field;
        }
        return nullptr;
    }

private:
    static constexpr unsigned kSlotBits = slot_bits_for(N);
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    // Indexes are stored in one byte and this value is set apart from them, hence the limit on N
    // below.
    static constexpr unsigned char kEmpty = 0xFF;
    static_assert(N < kEmpty, "a table holds fewer names than its empty mark");

    // Takes the top bits of the key: with 6 slot bits it shifts by 26 and gives 0 to 63.
    static constexpr std::size_t first_slot(std::uint32_t key) { return key >> (32 - kSlotBits); }
    // Works as a wrap-around because kSlots is a power of two: after slot 63 of 64 comes 64 & 63 =
    // 0.
    static constexpr std::size_t next_slot(std::size_t slot) { return (slot + 1) & (kSlots - 1); }

    const PropertyField<Record>* m_fields;
    // The key of an unused slot stays 0 and means nothing; m_field alone tells whether a slot is
    // taken, so it has to be checked first.
    std::uint32_t m_key[kSlots] = {};
    unsigned char m_field[kSlots] = {};
};

// Walks a list against a table: a recognised property is stored and traced,
// any other name gets the generic trace.
template <class Record, std::size_t N>
void extract_properties(const DS::PropertySeq& properties, const PropertyTable<Record, N>& table, bool full_table,
                        Record& record, const CallLog& call, const char* prefix) {
    // Entries are handled in the order received. A name that occurs twice is stored twice, and a
    // field whose property does not occur keeps what it held before.
    walk_properties(properties, call, prefix, true, [&](const char* name, const char* value) {
        const PropertyField<Record>* field = table.find(name, full_table);
        if (!field) {
            trace_unrecognised(call, name, value);
            return;
        }
        field->store(record, value);
        if (call.listening()) call.log(LOG_TRACE, Msg() << field->trace << value << field->trace_end);
    });
}

// Disk group record. Restricted: not recognised in a DiskGroupInfo's group.
constexpr PropertyField<ovra_diskgroupinfo_t> kDiskGroupFields[] = {
    {"Connectivity",
     [](ovra_diskgroupinfo_t& r, const char* v) {
         // A text that starts with neither y nor n stores 0, which replaces whatever the field
         // held.
         r.connectivity = yes_no_code(v, OVRA_CONNECTIVITY_CONNECTED, OVRA_CONNECTIVITY_UNCONNECTED);
     },
     "diskgroupinfo.connectivity = ", "", false},
    {"OVRA::highWaterMark",
     [](ovra_diskgroupinfo_t& r, const char* v) { r.high_watermark = DiskServiceHelper::parseIntClamped(v); },
     "diskgroupinfo.high_watermark = ", "", false},
    {"OVRA::imported",
     [](ovra_diskgroupinfo_t& r, const char* v) {
         r.availability = yes_no_code(v, OVRA_DISKGROUP_IMPORTED, OVRA_DISKGROUP_NOT_IMPORTED);
     },
     "diskgroupinfo.availability = !", "", false},
    {"OVRA::lowWaterMark",
     [](ovra_diskgroupinfo_t& r, const char* v) { r.low_watermark = DiskServiceHelper::parseIntClamped(v); },
     "diskgroupinfo.low_watermark = ", "", false},
    {"OVRA::master", [](ovra_diskgroupinfo_t& r, const char* v) { copy_into(r.diskgroup.master_server, v); },
     "diskgroup.master_server = ", "", true},
    {"OVRA::mediaServer", [](ovra_diskgroupinfo_t& r, const char* v) { copy_into(r.diskgroup.access_media_server, v); },
     "diskgroup.access_media_server = ", "", false},
    {"OVRA::servertype", [](ovra_diskgroupinfo_t& r, const char* v) { copy_into(r.diskgroup.server_type, v); },
     "diskgroup.server_type = ", "", true},
    {"OVRA::state", [](ovra_diskgroupinfo_t& r, const char* v) { r.rvu_state = diskgroup_state(v); },
     "diskgroupinfo.rvu_state = conv_fn(", ")", false},
    {"OVRA::systemTag", [](ovra_diskgroupinfo_t& r, const char* v) { copy_into(r.system_tag, v); },
     "diskgroupinfo.system_tag = ", "", false},
    {"OVRA::usedSpace",
     [](ovra_diskgroupinfo_t& r, const char* v) { r.used_space = DiskServiceHelper::parseLongLong(v); },
     "diskgroupinfo.used_space = ", "", true},
    {"OVRA::userTag", [](ovra_diskgroupinfo_t& r, const char* v) { copy_into(r.user_tag, v); },
     "diskgroupinfo.user_tag = ", "", false},
};
// Serves both disk group extractors. The restricted entries are the fields that
// ovral_extract_diskgroupinfo takes from the info's own members; letting the properties store them
// as well would overwrite the caller's key or the used figure.
constexpr PropertyTable kDiskGroupTable(kDiskGroupFields);

// Disk volume record. Restricted: only a DiskVolume's own free space.
constexpr PropertyField<ovra_diskvolumeinfo_t> kDiskVolumeFields[] = {
    {"OVRA::committedSpace",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.committed_space = DiskServiceHelper::parseLongLong(v); },
     "diskvolumeinfo.committed_space = ", "", false},
    {"OVRA::currentReaders",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.num_read_mounts = DiskServiceHelper::parseIntClamped(v); },
     "diskvolumeinfo.num_read_mounts = ", "", false},
    {"OVRA::currentWriters",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.num_write_mounts = DiskServiceHelper::parseIntClamped(v); },
     "diskvolumeinfo.num_write_mounts = ", "", false},
    {"OVRA::diskMediaId", [](ovra_diskvolumeinfo_t& r, const char* v) { copy_into(r.disk_media_id, v); },
     "diskvolumeinfo.disk_media_id = ", "", false},
    {"OVRA::freeSpace",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.free_space = DiskServiceHelper::parseLongLong(v); },
     "diskvolumeinfo.free_space = ", "", true},
    {"OVRA::maxReaders",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.max_read_mounts = DiskServiceHelper::parseIntClamped(v); },
     "diskvolumeinfo.max_read_mounts = ", "", false},
    {"OVRA::maxWriters",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.max_write_mounts = DiskServiceHelper::parseIntClamped(v); },
     "diskvolumeinfo.max_write_mounts = ", "", false},
    {"OVRA::potentialFreeSpace",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.potential_free_space = DiskServiceHelper::parseLongLong(v); },
     "diskvolumeinfo.potential_free_space = ", "", false},
    {"OVRA::preCommittedSpace",
     [](ovra_diskvolumeinfo_t& r, const char* v) { r.precommitted_space = DiskServiceHelper::parseLongLong(v); },
     "diskvolumeinfo.precommitted_space = ", "", false},
    {"OVRA::state", [](ovra_diskvolumeinfo_t& r, const char* v) { r.rvu_state = diskvolume_state(v); },
     "diskvolumeinfo.rvu_state = conv_fn(", ")", false},
    {"OVRA::systemTag", [](ovra_diskvolumeinfo_t& r, const char* v) { copy_into(r.system_tag, v); },
     "diskvolumeinfo.system_tag = ", "", false},
    {"Volume Layout String", [](ovra_diskvolumeinfo_t& r, const char* v) { copy_into(r.system_tag, v); },
     "diskvolumeinfo.system_tag (config_string) = ", "", false},
};
// "OVRA::systemTag" and "Volume Layout String" both write system_tag, so when a list holds both,
// the later one writes last. "OVRA::freeSpace" is restricted because ovral_extract_diskvolumeinfo
// works out that field from capacity and used space.
constexpr PropertyTable kDiskVolumeTable(kDiskVolumeFields);

constexpr PropertyField<ovra_storageserver_t> kStorageServerFields[] = {
    {"OVRA::mediaServer", [](ovra_storageserver_t& r, const char* v) { copy_into(r.access_media_server, v); },
     "stserver.access_media_server = ", "", false},
};
constexpr PropertyTable kStorageServerTable(kStorageServerFields);

constexpr PropertyField<ovra_enclosure_t> kEnclosureFields[] = {
    {"OVRA::servertype", [](ovra_enclosure_t& r, const char* v) { copy_into(r.server_type, v); },
     "enclosure.server_type = ", "", false},
};
// The server type comes from a property here, whereas ovral_extract_enclosureinfo reads it from a
// member of the value and has no table entry for it.
constexpr PropertyTable kEnclosureTable(kEnclosureFields);

constexpr PropertyField<ovra_enclosureinfo_t> kEnclosureInfoFields[] = {
    {"Availability",
     [](ovra_enclosureinfo_t& r, const char* v) {
         r.availability = yes_no_code(v, OVRA_AVAILABLE, OVRA_NOT_AVAILABLE);
     },
     "enclosureinfo.availability = ", "", false},
    {"Connectivity",
     [](ovra_enclosureinfo_t& r, const char* v) {
         r.connectivity = yes_no_code(v, OVRA_CONNECTIVITY_CONNECTED, OVRA_CONNECTIVITY_UNCONNECTED);
     },
     "enclosureinfo.connectivity = ", "", false},
    {"Enclosure Array Type", [](ovra_enclosureinfo_t& r, const char* v) { copy_into(r.array_type, v); },
     "enclosureinfo.array_type = ", "", false},
    {"Enclosure Serial Number", [](ovra_enclosureinfo_t& r, const char* v) { copy_into(r.serial_number, v); },
     "enclosureinfo.serial_number = ", "", false},
    {"Enclosure Type", [](ovra_enclosureinfo_t& r, const char* v) { copy_into(r.en_type, v); },
     "enclosureinfo.en_type = ", "", false},
};
// No entry is restricted, so the full_table argument makes no difference for this table. The names
// carry no "OVRA::" prefix and must match byte for byte, spaces and capitals included.
constexpr PropertyTable kEnclosureInfoTable(kEnclosureInfoFields);

// Used in two places: copied from a held volume into one being sent, and read from a storage
// server's host into property_flags.
const char kFlagsProperty[] = "OVRA::flags";
// The prefix is "OVRAi::" and not "OVRA::" as in its neighbours; the lookup goes by the full
// spelling.
const char kSpecCountProperty[] = "OVRAi::ReplicationSourceAndTargetSpecCount";
const char kTargetSpecProperty[] = "OVRA::ReplicationTargetSpec";
const char kSourceSpecProperty[] = "OVRA::ReplicationSourceSpec";

// Flags and replication specifications of the held DiskVolumeInfo, appended
// to the volume about to be sent.
void copy_held_volume_settings(const DS::DiskVolumeInfo& held, DS::PropertySeq& properties, const CallLog& call) {
    // Gives the reference below something to refer to when the held info has no volume, so that
    // the rest of the function runs on an empty list without a case of its own.
    static const DS::PropertySeq kNoProperties;
    const DS::DiskVolume* held_volume = held.volume();
    if (!held_volume && call.listening()) call.log(LOG_WARNING, "DiskVolumeInfo object reference has no volume");
    const DS::PropertySeq& held_properties = held_volume ? held_volume->properties() : kNoProperties;

    CORBA::String_var flags = DiskServiceHelper::getPropertyByName(held_properties, kFlagsProperty);
    // The flags are added in every case, with an empty text when the held volume has none.
    DiskServiceHelper::addProperty(properties, kFlagsProperty, flags.in() ? flags.in() : "");

    CORBA::String_var count = DiskServiceHelper::getPropertyByName(held_properties, kSpecCountProperty);
    // Without a count no specification is copied, even if the held list contains some.
    if (!count.in()) return;
    DiskServiceHelper::addProperty(properties, kSpecCountProperty, count.in());
    // A count such as "0" is still passed on, but ends the work here.
    if (DiskServiceHelper::parseInt(count.in()) <= 0) return;

    // Specifications repeat under the same name, so the list is walked in full instead of being
    // looked up by name. The count only opens this step and does not limit it: with a count of "1"
    // and three specifications, all three are passed on in their order.
    for (CORBA::ULong i = 0; i < held_properties.length(); ++i) {
        const DS::Property* property = held_properties[i];
        if (!property || !property->name() || !property->value()) continue;
        if (std::strcmp(property->name(), kTargetSpecProperty) == 0 ||
            std::strcmp(property->name(), kSourceSpecProperty) == 0)
            DiskServiceHelper::addProperty(properties, property->name(), property->value());
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Disk groups

int ovral_populate_diskgroup(const ovra_diskgroup_t* diskgroup, DS::DiskGroup* value) {
    // A static constant, so the lambda's frame can refer to it without capturing it and every log
    // line of the routine carries this function name.
    static constexpr LogSite kSite("ovral_populate_diskgroup", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!diskgroup) return refuse_null_argument(call, "diskgroup");
            if (!value) return refuse_null_argument(call, "DiskGroup");
            // Record fields are read through field_text, which stops at the field's width, so a
            // name that fills its array without a terminator is still read correctly.
            const std::string name = field_text(diskgroup->name);
            value->name(name.c_str());
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskgroup.name = " << name);
            value->objId(field_text(diskgroup->id).c_str());
            // A key record has no type or size to send, but the members need a definite value
            // because the constructors of the value leave numbers unset.
            value->type(0);
            value->size(0);

            const std::string master = field_text(diskgroup->master_server);
            const std::string server_type = field_text(diskgroup->server_type);
            const std::string media_server = field_text(diskgroup->access_media_server);
            DS::PropertySeq& properties = value->properties();
            // Setting the length to 2 and assigning both elements replaces whatever the value
            // carried before. Master and server type are sent even when empty, so their positions
            // are fixed.
            properties.length(2);
            properties[0] = DS::makeProperty("OVRA::master", master.c_str());
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskgroup.master_server = " << master);
            properties[1] = DS::makeProperty("OVRA::servertype", server_type.c_str());
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskgroup.server_type = " << server_type);
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskgroup.access_media_server = " << media_server);
            // The media server is sent only when there is one; the sequence then grows to 3 and
            // keeps its first two elements. The trace above shows it in both cases.
            if (!media_server.empty()) {
                properties.length(3);
                properties[2] = DS::makeProperty("OVRA::mediaServer", media_server.c_str());
            }
            return 0;
        },
        __LINE__);
}

// Overwrites name and id whatever the record held, unlike ovral_extract_diskgroupinfo, which
// respects a key that is already there.
int ovral_extract_diskgroup(const DS::DiskGroup* value, ovra_diskgroupinfo_t* diskgroupinfo) {
    static constexpr LogSite kSite("ovral_extract_diskgroup", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            // The record is checked before the value, so when both are NULL the answer is
            // OVRA_E_INVALID_ARGUMENT.
            if (!diskgroupinfo) return refuse_null_argument(call, "diskgroupinfo");
            if (!value) return report_nil_value(call, "DiskGroup");
            copy_traced(diskgroupinfo->diskgroup.name, value->name(), call, "diskgroup.name = ");
            copy_traced(diskgroupinfo->diskgroup.id, value->objId(), call, "diskgroup.id = ");
            diskgroupinfo->type = value->type();
            store_traced(diskgroupinfo->total_capacity, value->size(), call, "diskgroupinfo.total_capacity = ");
            // With the full table, master server, server type and used space come from the
            // properties, as this routine does not read them anywhere else.
            extract_properties(value->properties(), kDiskGroupTable, true, *diskgroupinfo, call, "diskgroup");
            return 0;
        },
        __LINE__);
}

// Completes a record from the info's own members first and from its group's properties second.
// Fields of the key that the caller has already filled are kept, with the exception of the media
// server, which the property list may set.
int ovral_extract_diskgroupinfo(const DS::DiskGroupInfo* value, ovra_diskgroupinfo_t* diskgroupinfo) {
    static constexpr LogSite kSite("ovral_extract_diskgroupinfo", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!diskgroupinfo) return refuse_null_argument(call, "diskgroupinfo");
            if (!value) return report_nil_value(call, "DiskGroupInfo");
            ovra_diskgroup_t& key = diskgroupinfo->diskgroup;
            // Borrowed from the info and possibly nil; each use below checks it, so that a missing
            // group costs only the fields that depend on it.
            const DS::DiskGroup* group = value->group();
            // An empty first character counts as "not filled in". In a list whose entries are
            // zeroed beforehand the whole key therefore comes from the server, while a caller who
            // passed a name gets that name back.
            if (!key.name[0]) copy_traced(key.name, value->name(), call, "diskgroup.name = ");
            if (!key.id[0]) copy_traced(key.id, value->id(), call, "diskgroup.id = ");
            // a null master or type leaves the field without a trace
            if (!key.master_server[0] && value->master_server())
                copy_traced(key.master_server, value->master_server(), call, "diskgroup.master_server = ");
            if (!key.server_type[0] && value->servertype())
                copy_traced(key.server_type, value->servertype(), call, "diskgroup.server_type = ");
            if (group) diskgroupinfo->type = group->type();
            // Capacity and used space come from the info itself and need no group.
            store_traced(diskgroupinfo->total_capacity, value->capacity(), call, "diskgroupinfo.total_capacity = ");
            store_traced(diskgroupinfo->used_space, value->used(), call, "diskgroupinfo.used_space = ");
            // The partial table keeps the group's properties from replacing the master, server
            // type and used space set above.
            if (group)
                extract_properties(group->properties(), kDiskGroupTable, false, *diskgroupinfo, call,
                                   "diskgroupinfo.diskgroup");
            // Only the lengths of the three sequences reach the record, not their elements.
            store_traced(diskgroupinfo->num_diskvolumes, count_of(value->volumes().length()), call,
                         "diskgroupinfo.num_diskvolumes = ");
            store_traced(diskgroupinfo->num_disks, count_of(value->disks().length()), call,
                         "diskgroupinfo.num_disks = ");
            store_traced(diskgroupinfo->num_stservers, count_of(value->hosts().length()), call,
                         "diskgroupinfo.num_stservers = ");
            // Without its group the record lacks type, state and the other
            // properties: the caller hears of it.
            if (!group) return report_nil_value(call, "DiskGroupInfo.group");
            return 0;
        },
        __LINE__);
}

// ---------------------------------------------------------------------------
// Disk volumes

int ovral_extract_diskvolume(const DS::DiskVolume* value, ovra_diskvolumeinfo_t* diskvolumeinfo) {
    // Fills the record from the volume alone. The capacity is the volume's size; the free space is
    // stored only if the property list names it and otherwise stays as it was.
    static constexpr LogSite kSite("ovral_extract_diskvolume", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!diskvolumeinfo) return refuse_null_argument(call, "diskvolumeinfo");
            if (!value) return report_nil_value(call, "DiskVolume");
            copy_traced(diskvolumeinfo->diskvolume.name, value->name(), call, "diskvolume.name = ");
            copy_traced(diskvolumeinfo->diskvolume.id, value->objId(), call, "diskvolume.id = ");
            store_traced(diskvolumeinfo->total_capacity, value->size(), call, "diskvolumeinfo.total_capacity = ");
            extract_properties(value->properties(), kDiskVolumeTable, true, *diskvolumeinfo, call, "diskvolume");
            return 0;
        },
        __LINE__);
}

int ovral_extract_diskvolumeinfo(const DS::DiskVolumeInfo* value, ovra_diskvolumeinfo_t* diskvolumeinfo) {
    static constexpr LogSite kSite("ovral_extract_diskvolumeinfo", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!diskvolumeinfo) return refuse_null_argument(call, "diskvolumeinfo");
            if (!value) return report_nil_value(call, "DiskVolumeInfo");
            // The key follows the same rule as for disk groups: a field that already holds text is
            // left alone. The name comes from the info, but the id exists only on the volume
            // inside it.
            ovra_diskvolume_t& key = diskvolumeinfo->diskvolume;
            const DS::DiskVolume* volume = value->volume();
            if (!key.name[0]) copy_traced(key.name, value->name(), call, "diskvolume.name = ");
            if (!key.id[0] && volume) copy_traced(key.id, volume->objId(), call, "diskvolume.id = ");
            store_traced(diskvolumeinfo->total_capacity, value->capacity(), call, "diskvolumeinfo.total_capacity = ");
            // Capacity 1000 with 300 used gives 700 free. If more is used than the capacity, the
            // result is negative and stored like that; the limit applies only beyond 64 bits.
            store_traced(diskvolumeinfo->free_space,
                         clamped_difference(value->capacity(), value->used(), call, "diskvolumeinfo.free_space"), call,
                         "diskvolumeinfo.free_space = ");
            // By now the name, capacity and free space are stored, so the caller gets a partly
            // filled record together with OVRA_E_NULL_RESULT.
            if (!volume) return report_nil_value(call, "DiskVolumeInfo.volume");
            // The partial table leaves out "OVRA::freeSpace", so the difference stored above
            // stands.
            extract_properties(volume->properties(), kDiskVolumeTable, false, *diskvolumeinfo, call, "diskvolume");
            return 0;
        },
        __LINE__);
}

// Sends just the identity of a volume: name and id are taken from the record, numbers are zeroed
// and the property list is emptied. ovral_populate_diskvolumeinfo calls this first and adds its
// properties afterwards; in the reverse order they would be lost.
int ovral_populate_diskvolume(const ovra_diskvolume_t* diskvolume, DS::DiskVolume* value) {
    static constexpr LogSite kSite("ovral_populate_diskvolume", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!diskvolume) return refuse_null_argument(call, "diskvolume");
            if (!value) return refuse_null_argument(call, "DiskVolume");
            const std::string name = field_text(diskvolume->name);
            value->name(name.c_str());
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskvolume.name = " << name);
            value->objId(field_text(diskvolume->id).c_str());
            value->type(0);
            value->size(0);
            value->properties().length(0);
            return 0;
        },
        __LINE__);
}

int ovral_populate_diskvolumeinfo(const ovra_diskvolumeinfo_t* diskvolumeinfo, DS::DiskVolumeInfo* value) {
    static constexpr LogSite kSite("ovral_populate_diskvolumeinfo", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!diskvolumeinfo) return refuse_null_argument(call, "diskvolumeinfo");
            if (!value) return refuse_null_argument(call, "DiskVolumeInfo");
            DS::DiskVolume_var volume = DS::makeDiskVolume("");
            ovral_populate_diskvolume(&diskvolumeinfo->diskvolume, volume.in());
            // The info and the local _var now refer to the same volume object, so the properties
            // added to it further down are part of what the info carries.
            value->volume(volume.in());  // the info takes its own reference

            const std::string name = field_text(diskvolumeinfo->diskvolume.name);
            value->name(name.c_str());
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskvolumeinfo.name = " << name);
            value->capacity(diskvolumeinfo->total_capacity);
            // The reverse of the extraction, which stores capacity minus used as free space: 1000
            // capacity with 700 free is sent as 300 used, and reading it back gives 700 again.
            value->used(clamped_difference(diskvolumeinfo->total_capacity, diskvolumeinfo->free_space, call,
                                           "DiskVolumeInfo.used"));

            DS::PropertySeq& properties = volume->properties();
            const auto add = [&](const char* name, const std::string& text) {
                DiskServiceHelper::addProperty(properties, name, text.c_str());
            };
            // Properties carry text, so numbers travel in decimal form and
            // ovral_extract_diskvolumeinfo parses them back under the same names.
            add("OVRA::potentialFreeSpace", decimal(diskvolumeinfo->potential_free_space));
            add("OVRA::committedSpace", decimal(diskvolumeinfo->committed_space));
            add("OVRA::preCommittedSpace", decimal(diskvolumeinfo->precommitted_space));
            const std::string media_id = field_text(diskvolumeinfo->disk_media_id);
            // An empty media id is left out altogether instead of being sent as an empty text; the
            // system tag below is treated alike.
            if (!media_id.empty()) add("OVRA::diskMediaId", media_id);
            const std::string system_tag = field_text(diskvolumeinfo->system_tag);
            // The same tag goes out under both names that the extractor accepts for system_tag, so
            // the two cannot disagree when they come back.
            if (!system_tag.empty()) {
                add("OVRA::systemTag", system_tag);
                add("Volume Layout String", system_tag);
            }
            const int state = diskvolumeinfo->rvu_state;
            // Any state other than up and down is sent as 0. The codes fit the bits that
            // diskvolume_state tests: up is 1 and sets bit 0, down is 2 and sets bit 1, and 0
            // reads back as neither.
            add("OVRA::state", decimal(state == OVRA_STATE_UP || state == OVRA_STATE_DOWN ? state : 0));
            add("OVRA::maxReaders", decimal(diskvolumeinfo->max_read_mounts));
            add("OVRA::currentReaders", decimal(diskvolumeinfo->num_read_mounts));
            add("OVRA::maxWriters", decimal(diskvolumeinfo->max_write_mounts));
            add("OVRA::currentWriters", decimal(diskvolumeinfo->num_write_mounts));

            // The slot is untyped, so the cast holds only if a DiskVolumeInfo was stored in it.
            // The object is just read here: its reference count does not change and the record
            // keeps it.
            if (diskvolumeinfo->object_ref)
                copy_held_volume_settings(*static_cast<const DS::DiskVolumeInfo*>(diskvolumeinfo->object_ref),
                                          properties, call);
            return 0;
        },
        __LINE__);
}

// ---------------------------------------------------------------------------
// Storage servers

int ovral_extract_storageserver(const DS::StorageServer* value, ovra_storageserver_t* stserver) {
    // Overwrites name, id, server type and storage type in every case. The table knows just the
    // media server, so a host's "OVRA::flags" gets the generic trace here and is picked up by
    // ovral_extract_storageserverinfo.
    static constexpr LogSite kSite("ovral_extract_storageserver", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!stserver) return refuse_null_argument(call, "stserver");
            if (!value) return report_nil_value(call, "StorageServer");
            copy_traced(stserver->name, value->name(), call, "stserver.name = ");
            copy_traced(stserver->id, value->objId(), call, "stserver.id = ");
            copy_traced(stserver->server_type, value->servertype(), call, "stserver.server_type = ");
            store_traced(stserver->storage_type, value->type(), call, "stserver.storage_type = ");
            extract_properties(value->properties(), kStorageServerTable, true, *stserver, call, "storageserver");
            return 0;
        },
        __LINE__);
}

int ovral_extract_storageserverinfo(const DS::StorageServerInfo* value, ovra_storageserverinfo_t* stserverinfo) {
    static constexpr LogSite kSite("ovral_extract_storageserverinfo", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!stserverinfo) return refuse_null_argument(call, "stserverinfo");
            if (!value) return report_nil_value(call, "StorageServerInfo");
            const DS::StorageServer* host = value->host();
            // Everything this record receives comes from the host, so without one there is nothing
            // to fill and the routine stops at once.
            if (!host) return report_nil_value(call, "StorageServerInfo.host");
            // A host that fails to convert is the caller's to know; the flags are
            // still read.
            const int status = ovral_extract_storageserver(host, &stserverinfo->stserver);
            // A second walk over the same list, this time just for the flags. Nil or incomplete
            // entries are therefore warned about twice, and without a flags entry property_flags
            // keeps its earlier value.
            walk_properties(host->properties(), call, "storageserver", true, [&](const char* name, const char* text) {
                if (std::strcmp(name, kFlagsProperty) != 0) return;
                stserverinfo->property_flags = DiskServiceHelper::parseIntClamped(text);
                if (call.listening()) call.log(LOG_TRACE, Msg() << "stserverinfo.property_flags = " << text);
            });
            // The status of the host's conversion is held back until the flags are read, so a
            // failure there does not cost them.
            return status;
        },
        __LINE__);
}

// Stands outside the functions because both overloads use it: a missing sequence is then logged
// under the same function name as the other failures.
constexpr LogSite kPopulateStslist("ovral_populate_stslist", kUnit);

int ovral_populate_stslist(const ovra_storageserver_t* stservers, int num_stservers, DS::StorageServerSeq& seq) {
    return framed(
        kPopulateStslist,
        [&](const CallLog& call) -> int {
            // A NULL array is refused even when the count is 0. A valid array with a count of 0
            // succeeds and leaves the sequence empty.
            if (!stservers) return refuse_null_argument(call, "stservers");
            // Has to come before the cast to an unsigned length, where -1 would turn into
            // 4294967295 elements.
            if (num_stservers < 0) {
                if (call.listening())
                    call.log(LOG_ERROR, Msg()
                                            << "Input argument 'num_stservers' is negative (" << num_stservers << ")");
                return OVRA_E_INVALID_ARGUMENT;
            }
            // Sizes the sequence once, which makes every index of the loop valid. Until the loop
            // reaches them the elements are not filled, so an exception midway leaves the sequence
            // incomplete.
            seq.length(static_cast<CORBA::ULong>(num_stservers));
            if (call.listening()) call.log(LOG_TRACE, Msg() << "num_stservers = " << num_stservers);
            for (int i = 0; i < num_stservers; ++i) {
                const ovra_storageserver_t& record = stservers[i];
                // The _var owns the new server while it is being filled, so an exception from one
                // of the setters releases it.
                DS::StorageServer_var server = new OBV_DS::StorageServer;
                const std::string name = field_text(record.name);
                server->name(name.c_str());
                if (call.listening()) call.log(LOG_TRACE, Msg() << "stservers[" << i << "].name = " << name);
                server->objId(field_text(record.id).c_str());
                server->type(record.storage_type);
                const std::string server_type = field_text(record.server_type);
                server->servertype(server_type.c_str());
                if (call.listening())
                    call.log(LOG_TRACE, Msg() << "stservers[" << i << "].server_type = " << server_type);
                const std::string media_server = field_text(record.access_media_server);
                if (call.listening())
                    call.log(LOG_TRACE, Msg() << "stservers[" << i << "].access_media_server = " << media_server);
                server->properties().length(0);
                // An empty media server adds no property, which leaves the list at the length 0
                // set just before.
                if (!media_server.empty())
                    DiskServiceHelper::addProperty(server->properties(), "OVRA::mediaServer", media_server.c_str());
                // _retn gives up the _var's reference and the sequence element takes it over.
                // Passing the pointer with in() instead would leave two owners of one reference,
                // and the server would be released twice.
                seq[static_cast<CORBA::ULong>(i)] = server._retn();
            }
            return 0;
        },
        __LINE__);
}

// For callers that hold a pointer. The check stands outside the exception frame and comes before
// the dereference; all other checks are left to the overload above.
int ovral_populate_stslist(const ovra_storageserver_t* stservers, int num_stservers, DS::StorageServerSeq* seq) {
    if (!seq) return refuse_null_argument(CallLog(kPopulateStslist), "StorageServerSeq");
    return ovral_populate_stslist(stservers, num_stservers, *seq);
}

// ---------------------------------------------------------------------------
// Configuration items

int ovral_extract_storageserverconfig(const DS::StorageServerConfigItem* value, ovra_configitem_t* configitem) {
    static constexpr LogSite kSite("ovral_extract_storageserverconfig", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!configitem) return refuse_null_argument(call, "configitem");
            if (!value) return report_nil_value(call, "StorageServerConfigItem");
            // Answered when the server sent an item without a name or without a value. Nothing is
            // logged here, so the status is the one sign of it.
            constexpr int kIncompleteItem = 5;
            if (!value->name()) return kIncompleteItem;
            copy_into(configitem->name, value->name());
            // The name is already copied at this point: an item without a value leaves it in the
            // record while the other fields stay untouched.
            if (!value->value()) return kIncompleteItem;
            copy_into(configitem->value, value->value());
            // An unknown interface number is stored as 0 and does not fail the extraction.
            configitem->data_type = data_type_of(value->cdtype());
            // Called with warn_nil off, so nil entries pass without a line in the log, while
            // incomplete ones are still reported.
            walk_properties(value->properties(), call, "configitem", false, [&](const char* name, const char* text) {
                // Names other than these two are ignored without a trace. "OVRA::ConfigFixed" must
                // be exactly "y" to count: "Y" and "yes" both store 0, unlike the texts that
                // yes_no_code judges.
                if (std::strcmp(name, "OVRA::ConfigDescription") == 0)
                    copy_into(configitem->description, text);
                else if (std::strcmp(name, "OVRA::ConfigFixed") == 0)
                    configitem->fixed = std::strcmp(text, "y") == 0 ? 1 : 0;
            });
            return 0;
        },
        __LINE__);
}

int ovral_populate_storageserverconfig(const ovra_configitem_t* configitem, DS::StorageServerConfigItem* value) {
    static constexpr LogSite kSite("ovral_populate_storageserverconfig", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!configitem) return refuse_null_argument(call, "configitem");
            if (!value) return refuse_null_argument(call, "StorageServerConfigItem");
            // Set first so that a refused item, which callers still send, carries
            // no unset member but its cdtype.
            value->objId("");
            value->type(0);
            value->properties().length(0);
            value->name(field_text(configitem->name).c_str());
            value->value(field_text(configitem->value).c_str());
            // Accepts 1 to 4 and nothing else. The 0 that the extractor stores for an unknown
            // interface number is refused here, so such an item cannot be sent back unchanged.
            const DataTypeCode* code = cdtype_of(configitem->data_type);
            if (!code) {
                if (call.listening())
                    call.log(LOG_ERROR, Msg() << "Failed to populate StorageServerConfigItem (error="
                                              << "invalid data type"
                                              << ")");
                return OVRA_E_INVALID_ARGUMENT;
            }
            // Data type 1 goes out as cdtype 2 and data type 3 as 0.
            value->cdtype(code->cdtype);
            return 0;
        },
        __LINE__);
}

// ---------------------------------------------------------------------------
// Enclosures and disks

int ovral_extract_enclosure(const DS::Enclosure* value, ovra_enclosure_t* enclosure) {
    static constexpr LogSite kSite("ovral_extract_enclosure", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!enclosure) return refuse_null_argument(call, "enclosure");
            if (!value) return report_nil_value(call, "Enclosure");
            copy_traced(enclosure->name, value->name(), call, "enclosure.name = ");
            copy_traced(enclosure->id, value->objId(), call, "enclosure.id = ");
            // The server type is set only from this list; if the property is absent, the field
            // keeps what it held.
            extract_properties(value->properties(), kEnclosureTable, true, *enclosure, call, "enclosure");
            return 0;
        },
        __LINE__);
}

// Unlike the disk group and disk volume info routines, this one replaces name, id and server type
// even when the record already has them. The value's own members supply the key, and the
// properties supply the descriptive fields.
int ovral_extract_enclosureinfo(const DS::EnclosureInfo* value, ovra_enclosureinfo_t* enclosureinfo) {
    static constexpr LogSite kSite("ovral_extract_enclosureinfo", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!enclosureinfo) return refuse_null_argument(call, "enclosureinfo");
            if (!value) return report_nil_value(call, "EnclosureInfo");
            ovra_enclosure_t& enclosure = enclosureinfo->enclosure;
            copy_traced(enclosure.name, value->name(), call, "enclosure.name = ");
            copy_traced(enclosure.id, value->id(), call, "enclosure.id = ");
            copy_traced(enclosure.server_type, value->servertype(), call, "enclosure.server_type = ");
            store_traced(enclosureinfo->storage_capacity, value->capacity(), call, "enclosureinfo.storage_capacity = ");
            extract_properties(value->properties(), kEnclosureInfoTable, true, *enclosureinfo, call, "enclosureinfo");
            // As with disk groups, the record receives just the number of disks and hosts, capped
            // at INT_MAX by count_of.
            store_traced(enclosureinfo->num_disks, count_of(value->disks().length()), call,
                         "enclosureinfo.num_disks = ");
            store_traced(enclosureinfo->num_stservers, count_of(value->hosts().length()), call,
                         "enclosureinfo.num_stservers = ");
            return 0;
        },
        __LINE__);
}

int ovral_extract_disk(const DS::Disk* value, ovra_disk_t* disk) {
    static constexpr LogSite kSite("ovral_extract_disk", kUnit);
    return framed(
        kSite,
        [&](const CallLog& call) -> int {
            if (!disk) return refuse_null_argument(call, "disk");
            if (!value) return report_nil_value(call, "Disk");
            copy_traced(disk->name, value->name(), call, "disk.name = ");
            copy_traced(disk->id, value->objId(), call, "disk.id = ");
            // The server tells whether a disk is in use and the record whether it is available, so
            // the meaning is reversed: used gives OVRA_NOT_AVAILABLE.
            const bool used = value->used();
            disk->availability = used ? OVRA_NOT_AVAILABLE : OVRA_AVAILABLE;
            // Prints the server's flag behind a "!" and not the stored code: a disk in use appears
            // as "!1", a free one as "!0".
            if (call.listening()) call.log(LOG_TRACE, Msg() << "diskinfo.availability = !" << (used ? 1 : 0));
            // No property of a disk has a field in the record. The walk exists for the log, where
            // it traces each complete entry and warns of nil or incomplete ones.
            walk_properties(value->properties(), call, "disk", true,
                            [&](const char* name, const char* text) { trace_unrecognised(call, name, text); });
            return 0;
        },
        __LINE__);
}
