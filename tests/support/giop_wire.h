// What the tests read and change in GIOP bytes themselves: the address of a
// stringified object reference, and the headers of GIOP 1.2 requests and
// replies (request id, operation, reply status, the first value tag).
#pragma once

#include <cstdint>
#include <string>

namespace ovratest {

struct IiopAddress {
    std::string host;
    int port = 0;
};

// The address of the first IIOP profile of an "IOR:..." string; throws
// std::runtime_error for anything else.
IiopAddress iorAddress(const std::string& ior);
// The same reference (type id, object key, components) reached at another
// address: every IIOP profile gets host and port; alternate addresses are
// dropped, so the ORB cannot go round the new one.
std::string iorAt(const std::string& ior, const std::string& host, int port);

namespace giop {

constexpr size_t kHeaderSize = 12;

enum MessageType : uint8_t { Request = 0, Reply = 1 };

// The 12-byte header at the start of `bytes` (at least kHeaderSize of them);
// false when it is not one.
struct Header {
    uint8_t major = 0, minor = 0;
    bool littleEndian = false;
    uint8_t type = 0;
    uint32_t size = 0;  // body bytes after the header
};
bool parseHeader(const std::string& bytes, Header& header);

// A whole GIOP 1.2 message (header and body). False when the message is not
// of that kind or too short.
bool requestOf(const std::string& message, uint32_t& requestId, std::string& operation);
bool replyOf(const std::string& message, uint32_t& requestId, uint32_t& status);

// Changes of a whole GIOP 1.2 reply, in its own byte order.
void setRequestId(std::string& reply, uint32_t requestId);
void setReplyStatus(std::string& reply, uint32_t status);
void setSize(std::string& message, uint32_t size);
// Offset of the first value tag (0x7fffff00 to 0x7fffffff, 4-aligned) in the
// reply body; 0 when there is none.
size_t firstValueTag(const std::string& reply);
uint32_t readULong(const std::string& message, size_t offset);
void writeULong(std::string& message, size_t offset, uint32_t value);

}  // namespace giop
}  // namespace ovratest
