// Plain TCP servers on loopback that stand where a TQR server should be:
// one that accepts connections and never answers, a port that accepts no
// connection, and a proxy that passes GIOP between the library and the
// stand-in server and spoils one chosen reply.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ovratest {

// A socket listening on a port the kernel picks on 127.0.0.1 (closed on
// exec) with a queue of `backlog`; the port into `port`. Throws
// std::runtime_error.
int listenLoopback(int& port, int backlog = 16);

// A loopback port served by a thread of its own until stop().
class LoopbackService {
public:
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    int port() const { return port_; }
    // Connections accepted so far.
    int accepted() const { return accepted_; }
    // Closes every connection and the port: a client waiting on it fails.
    void stop();

protected:
    // Listens; the serving thread starts with start().
    LoopbackService();
    ~LoopbackService() = default;
    // `serve` returns once wakeFd() is readable.
    template <typename Serve>
    void start(Serve serve) {
        thread_ = std::thread(serve);
    }
    int wakeFd() const { return wakeFd_[0]; }

    int listenFd_ = -1;
    std::atomic<int> accepted_{0};

private:
    int port_ = 0;
    int wakeFd_[2] = {-1, -1};
    std::thread thread_;
};

// Accepts every connection, reads what arrives and never answers.
class SilentServer : public LoopbackService {
public:
    SilentServer();
    ~SilentServer();

private:
    void run();
};

// Listens and never accepts, its queue filled by connections of its own:
// the kernel drops every further SYN, so a client's connect() hangs until
// the client gives up (as with a host that has dropped off the network).
class UnacceptingPort {
public:
    // Throws std::runtime_error when the queue cannot be seen full.
    UnacceptingPort();
    ~UnacceptingPort();
    UnacceptingPort(const UnacceptingPort&) = delete;
    UnacceptingPort& operator=(const UnacceptingPort&) = delete;

    int port() const { return port_; }
    // Closes the port and its own connections: a client still connecting
    // is refused at its next SYN. Safe from another thread, and twice.
    void close();

private:
    std::mutex mutex_;
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> queued_;  // our own connections that fill the queue
};

// How the proxy spoils a reply.
enum class Spoil {
    CutShort,            // half the reply is sent, then both connections close
    ForeignRequestId,    // the reply carries a request id nobody asked for
    UnknownReplyStatus,  // a reply status GIOP does not have
    // Faults of the ORB's own decoding (the decoding faults program only):
    EmptyRepositoryId,  // the first value announces one repository id, of length 0
    OversizedFragment,  // the reply, marked as a fragment, claims 8 bytes more than it has
};
const char* spoilName(Spoil how);

// Passes every connection through to `upstream` (host and port of the
// stand-in), GIOP message by GIOP message; requests pass unchanged.
class SpoilingProxy : public LoopbackService {
public:
    SpoilingProxy(const std::string& upstreamHost, int upstreamPort);
    ~SpoilingProxy();

    // The next reply to a request for `operation` is spoiled `how`; the
    // replies after it pass unchanged.
    void spoilNext(const std::string& operation, Spoil how);
    // Replies spoiled so far.
    int spoiled() const { return spoiled_; }

private:
    struct Link;
    void run();
    bool relay(Link& link, bool fromClient);
    bool forwardReply(Link& link, std::string& message);

    std::string upstreamHost_;
    int upstreamPort_;
    std::mutex mutex_;
    std::map<std::string, Spoil> armed_;
    std::atomic<int> spoiled_{0};
};

}  // namespace ovratest
