#pragma once
// TWinSockServer: the TCP line server. A listener thread accepts connections; each
// connection gets a thread of its own that greets the peer with "Quorvant query server",
// CR and a zero byte, reads request lines ended by CR, has OnQuery build each answer and
// sends the answer's bytes back. Query and answer are the bytes as they travel (cp1251): the
// protocol above decodes what it accepts.
//
// OnQuery runs on the connection threads, several at once when several peers are
// connected. Stop shuts every connection down; destroying the server stops it first and
// waits for handlers still running, so no thread touches the server once it is gone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TWinSockServer;

// Builds the answer to one request: Query is the trimmed request line, Answer is empty on
// entry; both may be changed.
using TWinSockQueryEvent = std::function<void(TWinSockServer* Sender, std::string& Query, std::string& Answer)>;
using TWinSockErrorEvent = std::function<void(TWinSockServer* Sender)>;

class TWinSockServer {
public:
    // Connections served at once. At the cap a newcomer takes the place of the connection that
    // has been silent longest among those that sent no request within kRecentRequestMs; when
    // every connection has, the newcomer is closed at once. A peer that keeps asking (the
    // reception service) thus never loses its connection to a flood of silent ones.
    static constexpr int kMaxClients = 64;
    static constexpr int kRecentRequestMs = 10 * 1000;
    // A connection whose peer sends nothing for this long is closed (5 minutes).
    static constexpr int kIdleTimeoutMs = 5 * 60 * 1000;
    // Request line store: a longer line is dropped whole.
    static constexpr size_t kMaxLineLength = 1001;

    TWinSockServer();
    ~TWinSockServer();
    TWinSockServer(const TWinSockServer&) = delete;
    TWinSockServer& operator=(const TWinSockServer&) = delete;

    // Starts listening on `port` (0: a free port, see BoundPort). False with LastMessage
    // set (and OnError called) on failure.
    bool Start(int port);
    // Stops listening and shuts every connection down; always true.
    bool Stop();

    bool GetActive() const;
    void SetActive(bool value);  // true: Start(ServerPortNum); false: Stop()
    int32_t GetClientCount() const;
    void SetClientCount(int32_t) {}  // read-only in effect
    int32_t GetServerPortNum() const;
    void SetServerPortNum(int32_t value);
    std::string GetLastMessage() const;
    void SetLastMessage(const std::string& value);

    void SetOnError(TWinSockErrorEvent handler);
    void SetOnQuery(TWinSockQueryEvent handler);

    // The local address to listen on; "" (the default) listens on every local address.
    std::string GetListenAddress() const;
    void SetListenAddress(const std::string& value);
    // The port actually listened on while Active (useful after Start(0)); -1 otherwise.
    int BoundPort() const;
    // kIdleTimeoutMs unless changed (tests shorten it).
    int GetIdleTimeoutMs() const;
    void SetIdleTimeoutMs(int value);
    // kRecentRequestMs unless changed (tests shorten it).
    int GetRecentRequestMs() const;
    void SetRecentRequestMs(int value);

    struct Core;  // shared with the threads

private:
    void Fail(const std::string& message);

    std::shared_ptr<Core> core_;
};
