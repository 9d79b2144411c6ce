/*
 * Takes apart and rewrites CORBA wire data by hand: object references in their "IOR:" hex form,
 * and GIOP messages. For a reference, the hex is decoded to tagged profiles, the IIOP profile is
 * decoded in turn, and the way back runs through the matching encoders. Messages are instead
 * patched in place at fixed offsets, in the byte order their header states. CdrIn does the bounds
 * checking and throws std::runtime_error on data that ends early.
 */
#include "giop_wire.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace ovratest {
namespace {

// CDR reading from an encapsulation or message: alignment counts from
// `base`, the byte order is given.
class CdrIn {
public:
    // Keeps a reference to `bytes`, which must outlive the reader. `pos` may start past `base`, as
    // it does after the byte order octet of an encapsulation, without shifting the alignment.
    CdrIn(const std::string& bytes, size_t base, size_t pos, bool little)
        : bytes_(bytes), base_(base), pos_(pos), little_(little) {}

    uint8_t octet() {
        need(1);
        return static_cast<uint8_t>(bytes_[pos_++]);
    }
    uint16_t ushort() {
        align(2);
        need(2);
        uint16_t a = byte(0), b = byte(1);
        pos_ += 2;
        // The bytes 12 34 (hex) read as 0x3412 in little-endian and as 0x1234 in big-endian order.
        return little_ ? static_cast<uint16_t>(a | b << 8) : static_cast<uint16_t>(a << 8 | b);
    }
    uint32_t ulong() {
        align(4);
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte(i)) << (little_ ? 8 * i : 8 * (3 - i));
        pos_ += 4;
        return v;
    }
    std::string octets(size_t n) {
        // Checked first because substr() would quietly return a shorter string when the length
        // goes past the end.
        need(n);
        std::string s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    std::string octetSeq() { return octets(ulong()); }
    // A CDR string without its terminator.
    std::string str() {
        std::string s = octetSeq();
        // The length on the wire counts the terminator, so an empty string arrives with length 1
        // and a length of 0 is refused.
        if (s.empty() || s.back() != '\0') throw std::runtime_error("CDR string without terminator");
        s.pop_back();
        return s;
    }

private:
    // Rounds the distance from base_ up to a multiple of n: with base 0 and n = 4, position 5
    // moves to 8 and 8 stays.
    void align(size_t n) { pos_ = base_ + (pos_ - base_ + n - 1) / n * n; }
    void need(size_t n) const {
        // Alignment can carry pos_ past the end. The first test catches that, as the unsigned
        // subtraction in the second would wrap to a huge number.
        if (pos_ > bytes_.size() || bytes_.size() - pos_ < n) throw std::runtime_error("CDR data cut short");
    }
    uint32_t byte(int i) const { return static_cast<uint8_t>(bytes_[pos_ + i]); }

    const std::string& bytes_;
    size_t base_, pos_;
    bool little_;
};

// CDR writing, big-endian, alignment counted from the buffer's start.
class CdrOut {
public:
    void octet(uint8_t v) { bytes_ += static_cast<char>(v); }
    void ushort(uint16_t v) {
        align(2);
        octet(static_cast<uint8_t>(v >> 8));
        octet(static_cast<uint8_t>(v));
    }
    void ulong(uint32_t v) {
        align(4);
        for (int i = 3; i >= 0; --i) octet(static_cast<uint8_t>(v >> (8 * i)));
    }
    void octetSeq(const std::string& s) {
        ulong(static_cast<uint32_t>(s.size()));
        bytes_ += s;
    }
    // The terminator is part of the length: "ab" is written as length 3, then a, b and a zero
    // byte.
    void str(const std::string& s) { octetSeq(s + '\0'); }
    const std::string& bytes() const { return bytes_; }

private:
    // Padding depends on the position in this buffer, so an encapsulation has to be built in a
    // CdrOut of its own, as encodeIiop() does, and then be added as an octet sequence.
    void align(size_t n) {
        while (bytes_.size() % n) bytes_ += '\0';
    }
    std::string bytes_;
};

constexpr uint32_t kTagInternetIop = 0;
constexpr uint32_t kTagAlternateIiopAddress = 3;

// A tagged profile or component: the tag and its data (an encapsulation).
struct Profile {
    uint32_t tag;
    std::string data;
};

// The count comes from the data; one that is too large ends in CdrIn's exception once the bytes
// run out.
std::vector<Profile> readTagged(CdrIn& in) {
    std::vector<Profile> out;
    for (uint32_t n = in.ulong(), i = 0; i < n; ++i) {
        Profile p;
        p.tag = in.ulong();
        p.data = in.octetSeq();
        out.push_back(p);
    }
    return out;
}

void writeTagged(CdrOut& out, const std::vector<Profile>& list) {
    out.ulong(static_cast<uint32_t>(list.size()));
    for (const Profile& p : list) {
        out.ulong(p.tag);
        out.octetSeq(p.data);
    }
}

struct Ior {
    std::string typeId;
    std::vector<Profile> profiles;
};

Ior decode(const std::string& ior) {
    // The prefix has four characters, so the whole text has even length exactly when the hex
    // digits pair up.
    if (ior.compare(0, 4, "IOR:") != 0 || ior.size() % 2 != 0) throw std::runtime_error("not an IOR: " + ior);
    std::string bytes;
    for (size_t i = 4; i < ior.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(ior.c_str() + i, "%2x", &v) != 1) throw std::runtime_error("bad IOR hex");
        bytes += static_cast<char>(v);
    }
    if (bytes.empty()) throw std::runtime_error("empty IOR");
    // The first octet gives the byte order. Reading goes on at 1 with alignment still counted from
    // 0, so the type id's length is found at offset 4.
    CdrIn in(bytes, 0, 1, bytes[0] != 0);
    Ior out;
    out.typeId = in.str();
    out.profiles = readTagged(in);
    return out;
}

std::string encode(const Ior& ior) {
    CdrOut out;
    // Marks the data as big-endian, the only order CdrOut writes, whatever the decoded reference
    // used. Profile data is copied as it is, since an encapsulation carries its own byte order
    // octet.
    out.octet(0);
    out.str(ior.typeId);
    writeTagged(out, ior.profiles);
    static const char digits[] = "0123456789abcdef";
    std::string s = "IOR:";
    for (char c : out.bytes()) {
        s += digits[static_cast<uint8_t>(c) >> 4];
        s += digits[static_cast<uint8_t>(c) & 15];
    }
    return s;
}

struct IiopProfile {
    uint8_t major = 1, minor = 2;
    IiopAddress address;
    std::string objectKey;
    std::vector<Profile> components;
};

IiopProfile decodeIiop(const std::string& data) {
    if (data.empty()) throw std::runtime_error("empty IIOP profile");
    CdrIn in(data, 0, 1, data[0] != 0);
    IiopProfile p;
    p.major = in.octet();
    p.minor = in.octet();
    p.address.host = in.str();
    p.address.port = in.ushort();
    p.objectKey = in.octetSeq();
    // IIOP 1.0 profiles end after the object key; the component list came with 1.1. encodeIiop()
    // makes the same distinction.
    if (p.minor >= 1) p.components = readTagged(in);
    return p;
}

std::string encodeIiop(const IiopProfile& p) {
    CdrOut out;
    out.octet(0);
    out.octet(p.major);
    out.octet(p.minor);
    out.str(p.address.host);
    out.ushort(static_cast<uint16_t>(p.address.port));
    out.octetSeq(p.objectKey);
    if (p.minor >= 1) writeTagged(out, p.components);
    return out.bytes();
}

}  // namespace

// Gives the address of the first IIOP profile and throws if there is none.
IiopAddress iorAddress(const std::string& ior) {
    for (const Profile& p : decode(ior).profiles)
        if (p.tag == kTagInternetIop) return decodeIiop(p.data).address;
    throw std::runtime_error("IOR without an IIOP profile");
}

// Returns the same reference pointing at another host and port. Each IIOP profile is changed while
// its object key and version are kept; profiles with other tags pass through untouched.
std::string iorAt(const std::string& ior, const std::string& host, int port) {
    Ior decoded = decode(ior);
    for (Profile& p : decoded.profiles) {
        if (p.tag != kTagInternetIop) continue;
        IiopProfile iiop = decodeIiop(p.data);
        iiop.address.host = host;
        iiop.address.port = port;
        std::vector<Profile> kept;
        // Alternate addresses are dropped, because a client could otherwise use one of them and
        // bypass the new host and port.
        for (const Profile& c : iiop.components)
            if (c.tag != kTagAlternateIiopAddress) kept.push_back(c);
        iiop.components = kept;
        p.data = encodeIiop(iiop);
    }
    return encode(decoded);
}

namespace giop {

// Returns false, with `h` untouched, when the text is too short or lacks the magic. The size is
// read last because its byte order depends on the flags octet.
bool parseHeader(const std::string& bytes, Header& h) {
    if (bytes.size() < kHeaderSize || bytes.compare(0, 4, "GIOP") != 0) return false;
    h.major = static_cast<uint8_t>(bytes[4]);
    h.minor = static_cast<uint8_t>(bytes[5]);
    const uint8_t flags = static_cast<uint8_t>(bytes[6]);
    h.littleEndian = flags & 1;
    h.type = static_cast<uint8_t>(bytes[7]);
    CdrIn in(bytes, 0, 8, h.littleEndian);
    h.size = in.ulong();
    return true;
}

namespace {
// A GIOP 1.2 message of the given type, reading from after the header.
bool open12(const std::string& message, uint8_t type, Header& h) {
    // The header's size excludes the header itself, so a complete message has at least kHeaderSize
    // more bytes than that.
    return parseHeader(message, h) && h.major == 1 && h.minor == 2 && h.type == type &&
           message.size() >= kHeaderSize + h.size;
}
}  // namespace

// Extracts the request id and operation name of a GIOP 1.2 request. On false, requestId may
// already have been set, but operation is unchanged.
bool requestOf(const std::string& message, uint32_t& requestId, std::string& operation) {
    Header h;
    if (!open12(message, Request, h)) return false;
    try {
        // Base 0, not the header's end: GIOP counts alignment from the start of the message.
        CdrIn in(message, 0, kHeaderSize, h.littleEndian);
        requestId = in.ulong();
        in.octets(4);  // response flags, reserved
        const uint16_t disposition = in.ushort();
        if (disposition == 0) {
            in.octetSeq();  // object key
        } else if (disposition == 1) {
            in.ulong();  // a tagged profile
            in.octetSeq();
        } else {
            return false;  // a whole reference: not sent by omniORB for a known key
        }
        operation = in.str();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool replyOf(const std::string& message, uint32_t& requestId, uint32_t& status) {
    Header h;
    // The request id and status take up the first eight bytes of the body, which the fixed offsets
    // 12 and 16 below depend on.
    if (!open12(message, Reply, h) || h.size < 8) return false;
    requestId = readULong(message, 12);
    status = readULong(message, 16);
    return true;
}

// The message must start with a valid GIOP header, which supplies the byte order. An offset that
// is no multiple of 4 is rounded up, as CdrIn aligns before reading.
uint32_t readULong(const std::string& message, size_t offset) {
    Header h;
    parseHeader(message, h);
    return CdrIn(message, 0, offset, h.littleEndian).ulong();
}

// Overwrites four bytes in place. Unlike readULong() it neither aligns nor checks bounds, so the
// offset must be a multiple of 4 with four bytes present after it.
void writeULong(std::string& message, size_t offset, uint32_t value) {
    Header h;
    parseHeader(message, h);
    for (int i = 0; i < 4; ++i)
        message[offset + i] = static_cast<char>(value >> (h.littleEndian ? 8 * i : 8 * (3 - i)));
}

void setRequestId(std::string& reply, uint32_t requestId) { writeULong(reply, 12, requestId); }
void setReplyStatus(std::string& reply, uint32_t status) { writeULong(reply, 16, status); }
// Changes only the size field; the string keeps its length, and the value must leave out the 12
// header bytes.
void setSize(std::string& message, uint32_t size) { writeULong(message, 8, size); }

// Finds the first aligned word of 0x7fffff00 or more, the range where CORBA value tags begin, and
// returns its offset. The search starts at 24, so 0 can stand for "none found".
size_t firstValueTag(const std::string& reply) {
    Header h;
    if (!parseHeader(reply, h)) return 0;
    // after request id, status and the service context count
    for (size_t at = 24; at + 4 <= reply.size(); at += 4) {
        const uint32_t v = readULong(reply, at);
        if (v >= 0x7fffff00u) return at;
    }
    return 0;
}

}  // namespace giop
}  // namespace ovratest
