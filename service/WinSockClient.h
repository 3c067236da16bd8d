#pragma once
// TWinSockClient: the service's TCP query client. Connects to LinkAddress:LinkPort, sends one
// request line ended by CR and collects the reply until it holds WantedAnswer (any non-empty
// reply when WantedAnswer is empty) or a time-out passes. Texts are UTF-8 here and cp1251 on
// the wire; SendBytes and ReciveBytes carry the bytes as they travel, for a protocol that judges
// them itself. Failures never throw: they become a false result and a text in LastCmdRez.
//
// One owner thread drives the client. With DoubleThreadMode each query runs on a thread of
// its own; a query that outlives its time-out is cancelled and its thread joined before
// ExecuteQuery returns, so nothing of it touches the client afterwards and the connection
// stays usable (late reply bytes are drained before the next request).
//
// Who runs the query: the reception service does not. Its engine keeps the design value
// (DoubleThreadMode set), but its TCP line (TTcpPufLink, service/PufTransport.h) sends with
// SendBytes and waits for the answer pieces with ReciveBytes under its own time limit, so
// ExecuteQuery, threaded or not, is run today only by the link tests and the link round-trip
// benchmark.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TWinSockClient;

using TConnectStatusEvent = std::function<void(TWinSockClient* Sender, bool connected)>;

class TWinSockClient {
public:
    static constexpr size_t kReceiveBufferSize = 32768;
    static constexpr size_t kMaxReceive = 32764;  // bytes taken by one receive

    TWinSockClient();
    ~TWinSockClient();
    TWinSockClient(const TWinSockClient&) = delete;
    TWinSockClient& operator=(const TWinSockClient&) = delete;

    std::string GetLinkAddress() const;
    void SetLinkAddress(const std::string& value);
    int32_t GetLinkPort() const { return linkPort_.load(); }
    void SetLinkPort(int32_t value) { linkPort_.store(value); }
    bool GetConnected() const;
    void SetConnected(bool value);  // connects or disconnects when it differs
    std::string GetLastCmdRez() const;
    void SetLastCmdRez(const std::string& value);
    std::string GetQueryRez() const;
    void SetQueryRez(const std::string& value);
    std::string GetQueryCmd() const;
    void SetQueryCmd(const std::string& value);
    std::string GetWantedAnswer() const;
    void SetWantedAnswer(const std::string& value);
    int32_t GetTryCount() const { return tryCount_.load(); }
    void SetTryCount(int32_t value) { tryCount_.store(value); }
    bool GetDoubleThreadMode() const { return doubleThreadMode_.load(); }
    void SetDoubleThreadMode(bool value) { doubleThreadMode_.store(value); }
    void SetOnConnectStatus(TConnectStatusEvent handler);

    bool Connect();
    bool Disconnect();
    // Sends the bytes of text (no CR added); true when all were sent.
    bool SendString(const std::string& text);
    // As SendString, with the bytes as they travel (cp1251).
    bool SendBytes(std::string_view bytes);
    // One receive of at most kMaxReceive bytes as they came (raw as in ReciveString), waiting
    // at most timeoutMs for them.
    enum class TReceive { Piece, TimedOut, Closed /* end of stream */, Failed /* or not connected */ };
    TReceive ReciveBytes(std::string& bytes, bool raw, unsigned timeoutMs);
    // One receive of at most kMaxReceive bytes, waiting for data. raw: the text is every byte
    // received; else the bytes up to the first zero byte. A closed connection gives "" and
    // true; a socket error (or no connection) false.
    bool ReciveString(std::string& text, bool raw);
    // Sends QueryCmd + CR and waits at most timeoutMs for the reply in QueryRez.
    bool ExecuteQuery(unsigned timeoutMs, bool raw);

    // True once the server has closed the connection (end of stream or a reset), whether a
    // receive met it or it waits on the socket now; false while not connected. The connection
    // stays Connected until the owner disconnects or connects again.
    bool PeerClosed() const;
    // Bytes waiting on the socket (FIONREAD); -1 when not connected or on failure.
    int BytesWaiting() const;
    // Receives once as many bytes as wait now and throws them away; returns how many.
    int DiscardWaitingBytes();

    struct Connection;  // the socket and its cancel signal, shared with a query thread

private:
    std::shared_ptr<Connection> Conn() const;
    bool RunSingleThreaded(const std::shared_ptr<Connection>& conn, unsigned timeoutMs, bool raw);
    bool RunThreaded(const std::shared_ptr<Connection>& conn, unsigned timeoutMs, bool raw);

    mutable std::mutex mu_;  // guards the strings, the handler and the connection pointer
    std::string linkAddress_ = "127.0.0.1";
    std::string lastCmdRez_ = "OK";
    std::string queryRez_;
    std::string queryCmd_;
    std::string wantedAnswer_;
    TConnectStatusEvent onConnectStatus_;
    std::shared_ptr<Connection> conn_;  // null while disconnected

    std::atomic<int32_t> linkPort_{7777};
    std::atomic<int32_t> tryCount_{3};
    std::atomic<bool> doubleThreadMode_{false};
    std::atomic<bool> sending_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<bool> queryRunning_{false};
};
