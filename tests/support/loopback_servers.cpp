#include "loopback_servers.h"

#include "giop_wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace ovratest {

int listenLoopback(int& port, int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

namespace {

int connectTo(const std::string& host, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton() takes dotted IPv4 and resolves no names, so a host such as localhost gives -1.
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send() may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a SIGPIPE.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Appends what is there to read; false on end of stream or error.
bool readSome(int fd, std::string& into) {
    char buf[16384];
    ssize_t n;
    do {
        n = recv(fd, buf, sizeof buf, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    into.append(buf, static_cast<size_t>(n));
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

// ---- a served loopback port -----------------------------------------------------

LoopbackService::LoopbackService() {
    listenFd_ = listenLoopback(port_);
    if (pipe2(wakeFd_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2() failed");
}

void LoopbackService::stop() {
    if (wakeFd_[1] >= 0) {
        const char c = 'x';
        if (write(wakeFd_[1], &c, 1) < 0) {}
    }
    // Join before closing, since the thread still polls these descriptors. A second stop() finds
    // no joinable thread and -1 in the descriptors, and does nothing.
    if (thread_.joinable()) thread_.join();
    closeFd(wakeFd_[0]);
    closeFd(wakeFd_[1]);
    closeFd(listenFd_);
}

// ---- silent server ----------------------------------------------------------

SilentServer::SilentServer() {
    start([this] { run(); });
}

// run() uses this object, so the thread must end before the derived part is destroyed; destroying
// a joinable std::thread would also call std::terminate().
SilentServer::~SilentServer() { stop(); }

void SilentServer::run() {
    std::vector<int> clients;
    for (;;) {
        std::vector<pollfd> fds = {{wakeFd(), POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (int c : clients) fds.push_back({c, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                clients.push_back(c);
                ++accepted_;
            }
        }
        // Walks the polled set, not clients: one accepted just above has no slot yet, and erasing
        // from clients does not shift these indexes.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            std::string discarded;
            if (!readSome(fds[i].fd, discarded)) {
                close(fds[i].fd);
                clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
            }
        }
    }
    for (int c : clients) close(c);
}

// ---- a port that accepts no connection ---------------------------------------

namespace {

// How long a connection to a port whose queue has room takes on loopback,
// at most, even on a loaded machine.
constexpr int kQueuedWithinMs = 200;

// Starts a connection to 127.0.0.1:port; true with the socket in `fd` when
// it was queued (connected) within kQueuedWithinMs, false with nothing open
// when the kernel dropped its SYN.
bool queueConnection(int port, int& fd) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
    int error = errno;
    if (error == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&p, 1, kQueuedWithinMs);
        } while (ready < 0 && errno == EINTR);
        socklen_t len = sizeof error;
        if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) return true;
    }
    closeFd(fd);
    return false;
}

}  // namespace

UnacceptingPort::UnacceptingPort() {
    // Linux queues one connection more than the backlog.
    listenFd_ = listenLoopback(port_, 0);
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd;
        if (!queueConnection(port_, fd)) {
            if (!queued_.empty()) return;
            break;
        }
        queued_.push_back(fd);
    }
    close();
    throw std::runtime_error("the listen queue of an unaccepting port did not fill");
}

UnacceptingPort::~UnacceptingPort() { close(); }

void UnacceptingPort::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int& fd : queued_) closeFd(fd);
    queued_.clear();
    closeFd(listenFd_);
}

// ---- spoiling proxy -----------------------------------------------------------

const char* spoilName(Spoil how) {
    switch (how) {
    case Spoil::CutShort: return "cut short";
    case Spoil::ForeignRequestId: return "foreign request id";
    case Spoil::UnknownReplyStatus: return "unknown reply status";
    case Spoil::EmptyRepositoryId: return "empty repository id";
    case Spoil::OversizedFragment: return "oversized fragment";
    }
    return "?";
}

// One client connection and its upstream partner. The destructor closes both, so run() holds links
// by unique_ptr: copying a Link as the vector grows would close descriptors still in use.
struct SpoilingProxy::Link {
    int client = -1;
    int upstream = -1;
    std::string fromClient, fromServer;       // bytes of messages not yet whole
    std::map<uint32_t, std::string> pending;  // request id -> operation
    bool closing = false;
    ~Link() {
        closeFd(client);
        closeFd(upstream);
    }
};

SpoilingProxy::SpoilingProxy(const std::string& upstreamHost, int upstreamPort)
    : upstreamHost_(upstreamHost), upstreamPort_(upstreamPort) {
    start([this] { run(); });
}

SpoilingProxy::~SpoilingProxy() { stop(); }

void SpoilingProxy::spoilNext(const std::string& operation, Spoil how) {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_[operation] = how;
}

void SpoilingProxy::run() {
    std::vector<std::unique_ptr<Link>> links;
    for (;;) {
        std::vector<pollfd> fds = {{wakeFd(), POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (auto& l : links) {
            fds.push_back({l->client, POLLIN, 0});
            fds.push_back({l->upstream, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        // Link i was polled in slots 2 + 2i (client) and 3 + 2i (upstream). Links are therefore
        // erased after this loop and added last, or the indexes would no longer match.
        for (size_t i = 0; i < links.size(); ++i) {
            Link& l = *links[i];
            if (fds[2 + 2 * i].revents && !relay(l, true)) l.closing = true;
            if (!l.closing && fds[3 + 2 * i].revents && !relay(l, false)) l.closing = true;
        }
        for (size_t i = links.size(); i-- > 0;)
            if (links[i]->closing) links.erase(links.begin() + static_cast<long>(i));
        if (fds[1].revents & POLLIN) {
            auto l = std::make_unique<Link>();
            l->client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (l->client < 0) continue;
            ++accepted_;
            l->upstream = connectTo(upstreamHost_, upstreamPort_);
            // When the upstream cannot be reached, the Link dies here and the client sees its
            // connection close; accepted_ has counted it all the same.
            if (l->upstream >= 0) links.push_back(std::move(l));
        }
    }
}

// Reads one side and passes on every whole message; false when the link
// is to close.
bool SpoilingProxy::relay(Link& link, bool fromClient) {
    std::string& buffer = fromClient ? link.fromClient : link.fromServer;
    if (!readSome(fromClient ? link.client : link.upstream, buffer)) return false;
    for (;;) {
        giop::Header h;
        if (buffer.size() < giop::kHeaderSize) return true;
        if (!giop::parseHeader(buffer, h)) {  // not GIOP: pass it on as it is
            bool sent = sendAll(fromClient ? link.upstream : link.client, buffer);
            buffer.clear();
            return sent;
        }
        // One read may hold part of a message or several. With a body size of 100, whole is 112: a
        // buffer of 150 bytes yields one message and keeps 38 for the next round.
        const size_t whole = giop::kHeaderSize + h.size;
        if (buffer.size() < whole) return true;
        std::string message = buffer.substr(0, whole);
        buffer.erase(0, whole);
        if (fromClient) {
            uint32_t id;
            std::string op;
            // A reply carries the request id but no operation name, so the name is kept here for
            // forwardReply().
            if (giop::requestOf(message, id, op)) link.pending[id] = op;
            if (!sendAll(link.upstream, message)) return false;
        } else if (!forwardReply(link, message)) {
            return false;
        }
    }
}

bool SpoilingProxy::forwardReply(Link& link, std::string& message) {
    uint32_t id, status;
    if (!giop::replyOf(message, id, status)) return sendAll(link.client, message);
    const std::string op = link.pending[id];
    link.pending.erase(id);
    Spoil how;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto armed = armed_.find(op);
        if (armed == armed_.end()) return sendAll(link.client, message);
        how = armed->second;
        // Disarmed under the same lock as the lookup, so one spoilNext() spoils one reply.
        armed_.erase(armed);
    }
    ++spoiled_;
    giop::Header h;
    giop::parseHeader(message, h);
    switch (how) {
    // With a body of 40 bytes, 32 are sent: the header, which still announces 40, and 20 of the
    // body. Returning false makes run() close both connections.
    case Spoil::CutShort: sendAll(link.client, message.substr(0, giop::kHeaderSize + h.size / 2)); return false;
    case Spoil::ForeignRequestId: giop::setRequestId(message, id + 0x10000); break;
    case Spoil::UnknownReplyStatus: giop::setReplyStatus(message, 9); break;
    case Spoil::EmptyRepositoryId:
        // Tag 0x7fffff02 announces a single repository id, and the zero after it is that id's
        // length. A plain 0x7fffff00 tag has no id behind it, so four bytes are inserted and the
        // size grows by 4; after another tag the next four bytes are overwritten. A reply without
        // a value tag goes out unchanged, though it counts as spoiled.
        if (size_t at = giop::firstValueTag(message)) {
            if (giop::readULong(message, at) == 0x7fffff00u) {  // no type information: make room for an id
                message.insert(at + 4, 4, '\0');
                giop::setSize(message, h.size + 4);
            }
            giop::writeULong(message, at, 0x7fffff02u);
            giop::writeULong(message, at + 4, 0);
        }
        break;
    case Spoil::OversizedFragment:
        // Byte 6 of a GIOP header holds the flags, and bit value 2 says that more fragments
        // follow.
        message[6] = static_cast<char>(message[6] | 2);
        giop::setSize(message, h.size + 8);
        break;
    }
    return sendAll(link.client, message);
}

}  // namespace ovratest
