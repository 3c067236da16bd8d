/*
 * Wraps one TCP connection to a text command peer. Connect resolves linkAddress_ and connects to
 * linkPort_. The connection lives in a shared Connection that each operation copies out under mu_,
 * so Disconnect can drop it while a send or receive still holds it. ExecuteQuery drains stale
 * input and sends the query as cp1251 with a CR. It then keeps received pieces as the query result
 * until one contains the wanted answer or time runs out, either polling on the calling thread or
 * on a worker thread the caller waits for. String settings sit behind mu_, while the atomic flags
 * sending_, receiving_ and queryRunning_ keep a second query out. Blocking waits also watch the
 * connection's cancel wakeup.
 */
#include "service/WinSockClient.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"
#include "platform/core/Socket.h"
#include "platform/core/Tick.h"

namespace net = vk::net;

// Held through shared_ptr, so the socket closes only when the client and every running operation
// have released it.
struct TWinSockClient::Connection {
    int fd = -1;
    net::Wakeup cancel;  // set by Disconnect: every wait on this connection ends
    mutable std::atomic<bool> peerClosed{false};  // a receive met the end of the stream or a reset
    ~Connection() { net::CloseSocket(fd); }
};

namespace {

using Connection = TWinSockClient::Connection;

std::string Format(const char* pattern, int number) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, number);
    return buf;
}

// The bytes of one received piece: raw keeps every byte, else it ends at the first zero byte.
std::string_view PieceBytes(const char* data, size_t size, bool raw) {
    std::string_view bytes(data, size);
    if (!raw) {
        // Example: received bytes "AB\0C" give "AB" in text mode and all four bytes when raw.
        size_t zero = bytes.find('\0');
        if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    }
    return bytes;
}

// The same as text.
std::string PieceText(const char* data, size_t size, bool raw) { return vk::Cp1251ToUtf8(PieceBytes(data, size, raw)); }

bool Complete(const std::string& rez, const std::string& wanted) {
    // An empty piece never completes. An empty wanted accepts any non-empty piece; otherwise the
    // piece must contain it, so wanted "OK" matches "OK\r" but not "ERR".
    return !rez.empty() && (wanted.empty() || rez.find(wanted) != std::string::npos);
}

// Throws away what waits on the socket now, in pieces of at most one buffer.
void Drain(const Connection& conn) {
    std::vector<char> buf(TWinSockClient::kReceiveBufferSize);
    // guard caps the loop at 1024 reads, so a peer that keeps sending cannot hold the drain
    // forever; each recv is non-blocking.
    for (int guard = 0; guard < 1024; ++guard) {
        int waiting = net::BytesWaiting(conn.fd);
        if (waiting <= 0) break;
        ssize_t n = ::recv(conn.fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n <= 0) break;
    }
}

// One receive that waits for data, or until one of the cancel signals is set.
// 1: a piece (possibly empty: the peer closed), 0: cancelled, -1: socket error.
int ReceivePiece(const Connection& conn, int queryCancelFd, bool raw, std::string& text) {
    text.clear();
    for (;;) {
        // A timeout of -1 waits without limit, so only data, the connection's cancel or the
        // query's cancel end the wait. Callers without a query pass -1 as queryCancelFd.
        auto w = net::WaitReadable(conn.fd, conn.cancel.Fd(), queryCancelFd, -1);
        if (w == net::WaitResult::Cancelled) return 0;
        if (w == net::WaitResult::Failed) return -1;
        char buf[TWinSockClient::kReceiveBufferSize];
        ssize_t n = ::recv(conn.fd, buf, TWinSockClient::kMaxReceive, MSG_DONTWAIT);
        // A wakeup with nothing to read yet, or an interrupted call, goes back to waiting instead
        // of counting as an error.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // An n of 0 is the orderly end of stream, and a negative n is a reset or other failure.
        // Both mark the connection so that later readers stop waiting for it.
        if (n <= 0) conn.peerClosed.store(true);
        if (n < 0) return -1;
        text = PieceText(buf, static_cast<size_t>(n), raw);
        return 1;
    }
}

// Sends every byte, waiting for room, until done or cancelled.
bool SendCancellable(const Connection& conn, int queryCancelFd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(conn.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // A zero send or EAGAIN means the send buffer is full, so poll waits for room or for
        // either cancel. poll ignores a negative descriptor, which leaves out the -1 query cancel.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        pollfd p[3] = {{conn.fd, POLLOUT, 0}, {conn.cancel.Fd(), POLLIN, 0}, {queryCancelFd, POLLIN, 0}};
        int r = ::poll(p, 3, -1);
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && (p[1].revents || p[2].revents)) return false;
    }
    return true;
}

// A query run on its own thread. The thread works only on this record, never on the client.
struct QueryJob {
    std::shared_ptr<Connection> conn;
    net::Wakeup cancel;  // set when the owner gives up on the query
    std::string request;  // cp1251 bytes with CR
    std::string wanted;
    bool raw = false;
    int tryCount = 3;

    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::string rez;
    std::string error;
};

// Keeps only the latest piece in rez. rez is emptied under the lock before each receive, so a
// cancel or a closed peer leaves it empty instead of holding an earlier incomplete piece. done is
// set last on every path, including after an exception, so the waiting owner always wakes.
void QueryWork(std::shared_ptr<QueryJob> job) {
    try {
        Drain(*job->conn);
        if (SendCancellable(*job->conn, job->cancel.Fd(), job->request)) {
            for (int i = 0; i < job->tryCount; ++i) {
                {
                    std::lock_guard lock(job->mu);
                    job->rez.clear();
                }
                std::string piece;
                if (ReceivePiece(*job->conn, job->cancel.Fd(), job->raw, piece) <= 0) break;
                if (job->conn->peerClosed.load()) break;  // nothing more can come
                bool complete = Complete(piece, job->wanted);
                {
                    std::lock_guard lock(job->mu);
                    job->rez = std::move(piece);
                }
                if (complete) break;
            }
        }
    } catch (...) {
        std::lock_guard lock(job->mu);
        job->error = "Ошибка в query_work.";
    }
    {
        std::lock_guard lock(job->mu);
        job->done = true;
    }
    job->cv.notify_all();
}

}  // namespace

TWinSockClient::TWinSockClient() = default;

// The handler is cleared before cancelling, so destruction never reports a status change. Running
// operations keep the Connection alive until they return.
TWinSockClient::~TWinSockClient() {
    std::shared_ptr<Connection> conn;
    {
        std::lock_guard lock(mu_);
        conn.swap(conn_);
        onConnectStatus_ = nullptr;
    }
    if (conn) conn->cancel.Set();
}

std::string TWinSockClient::GetLinkAddress() const {
    std::lock_guard lock(mu_);
    return linkAddress_;
}
void TWinSockClient::SetLinkAddress(const std::string& value) {
    std::lock_guard lock(mu_);
    linkAddress_ = value;
}
bool TWinSockClient::GetConnected() const { return Conn() != nullptr; }
void TWinSockClient::SetConnected(bool value) {
    if (value == GetConnected()) return;
    if (value)
        Connect();
    else
        Disconnect();
}
std::string TWinSockClient::GetLastCmdRez() const {
    std::lock_guard lock(mu_);
    return lastCmdRez_;
}
void TWinSockClient::SetLastCmdRez(const std::string& value) {
    std::lock_guard lock(mu_);
    lastCmdRez_ = value;
}
std::string TWinSockClient::GetQueryRez() const {
    std::lock_guard lock(mu_);
    return queryRez_;
}
void TWinSockClient::SetQueryRez(const std::string& value) {
    std::lock_guard lock(mu_);
    queryRez_ = value;
}
std::string TWinSockClient::GetQueryCmd() const {
    std::lock_guard lock(mu_);
    return queryCmd_;
}
void TWinSockClient::SetQueryCmd(const std::string& value) {
    std::lock_guard lock(mu_);
    queryCmd_ = value;
}
std::string TWinSockClient::GetWantedAnswer() const {
    std::lock_guard lock(mu_);
    return wantedAnswer_;
}
void TWinSockClient::SetWantedAnswer(const std::string& value) {
    std::lock_guard lock(mu_);
    wantedAnswer_ = value;
}
void TWinSockClient::SetOnConnectStatus(TConnectStatusEvent handler) {
    std::lock_guard lock(mu_);
    onConnectStatus_ = std::move(handler);
}

std::shared_ptr<TWinSockClient::Connection> TWinSockClient::Conn() const {
    std::lock_guard lock(mu_);
    return conn_;
}

// The old connection is removed and woken before the new attempt, and conn_ is set only on full
// success. A failed Connect therefore leaves the client disconnected, with the reason in
// lastCmdRez_. A replaced connection gets no false status call.
bool TWinSockClient::Connect() {
    std::shared_ptr<Connection> old;
    std::string address;
    {
        std::lock_guard lock(mu_);
        old.swap(conn_);  // a second Connect replaces the connection, never leaks it
        address = linkAddress_;
    }
    if (old) {
        old->cancel.Set();
        net::ShutdownSocket(old->fd);
        old.reset();
    }
    auto conn = std::make_shared<Connection>();
    conn->fd = net::CreateTcpSocket();
    if (conn->fd < 0) {
        SetLastCmdRez(Format("Socket() error %d\n", errno));
        return false;
    }
    uint32_t ip = 0;
    if (!net::ResolveHost(address, ip)) {
        SetLastCmdRez("Invalid address " + address + "\n");
        return false;  // the socket closes with conn
    }
    if (!net::ConnectIPv4(conn->fd, ip, linkPort_.load())) {
        SetLastCmdRez(Format("Connect error %d\n", errno));
        return false;
    }
    net::SetNoDelay(conn->fd);
    TConnectStatusEvent handler;
    {
        std::lock_guard lock(mu_);
        conn_ = conn;
        lastCmdRez_ = "Соединение с " + address + " успешно установлено.";
        handler = onConnectStatus_;
    }
    if (handler) handler(this, true);
    return true;
}

bool TWinSockClient::Disconnect() {
    try {
        std::shared_ptr<Connection> conn;
        TConnectStatusEvent handler;
        {
            std::lock_guard lock(mu_);
            conn.swap(conn_);
            handler = onConnectStatus_;
        }
        if (conn) {
            // Wakes any wait on the connection; the descriptor itself is closed when its
            // last user lets go, so no thread ever works on a reused descriptor number.
            conn->cancel.Set();
            net::ShutdownSocket(conn->fd);
        }
        if (handler) handler(this, false);
        return true;
    } catch (...) {
        SetLastCmdRez("Ошибка в Disconnect().");
        return false;
    }
}

bool TWinSockClient::SendString(const std::string& text) { return SendBytes(vk::Utf8ToCp1251(text)); }

// sending_ is raised around the send so that ExecuteQuery refuses to start meanwhile. With -1 as
// the query cancel, only Disconnect can end a blocked send.
bool TWinSockClient::SendBytes(std::string_view text) {
    auto conn = Conn();
    if (!conn) return false;
    const std::string bytes(text);
    sending_.store(true);
    bool ok = SendCancellable(*conn, -1, bytes);
    sending_.store(false);
    return ok;
}

bool TWinSockClient::ReciveString(std::string& text, bool raw) {
    text.clear();
    auto conn = Conn();
    if (!conn) return false;
    receiving_.store(true);
    int r = ReceivePiece(*conn, -1, raw, text);
    receiving_.store(false);
    return r > 0;
}

bool TWinSockClient::PeerClosed() const {
    auto conn = Conn();
    if (!conn) return false;
    if (conn->peerClosed.load()) return true;
    // Readable with nothing to read: the server's end of stream (or its reset) waits unread.
    char byte;
    const ssize_t n = ::recv(conn->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // EAGAIN, EWOULDBLOCK and EINTR mean the stream is open but empty. A peeked byte stays in
    // place for the next receive.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        conn->peerClosed.store(true);
        return true;
    }
    return false;
}

TWinSockClient::TReceive TWinSockClient::ReciveBytes(std::string& bytes, bool raw, unsigned timeoutMs) {
    bytes.clear();
    auto conn = Conn();
    if (!conn) return TReceive::Failed;
    const uint32_t start = vk::GetTickCount();
    receiving_.store(true);
    TReceive result = TReceive::TimedOut;
    for (;;) {
        // Unsigned subtraction keeps elapsed correct across the tick counter's wrap: a start of
        // 0xFFFFFFF0 and a current tick of 0x10 give 0x20, which is 32 ms.
        const uint32_t elapsed = vk::GetTickCount() - start;
        if (elapsed >= timeoutMs) break;
        auto w = net::WaitReadable(conn->fd, conn->cancel.Fd(), -1, static_cast<int>(timeoutMs - elapsed));
        if (w == net::WaitResult::TimedOut) break;
        if (w != net::WaitResult::Ready) {
            result = TReceive::Failed;
            break;
        }
        char buf[kReceiveBufferSize];
        ssize_t n = ::recv(conn->fd, buf, kMaxReceive, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            conn->peerClosed.store(true);
            result = n == 0 ? TReceive::Closed : TReceive::Failed;
            break;
        }
        bytes = PieceBytes(buf, static_cast<size_t>(n), raw);
        result = TReceive::Piece;
        break;
    }
    receiving_.store(false);
    return result;
}

int TWinSockClient::BytesWaiting() const {
    auto conn = Conn();
    return conn ? net::BytesWaiting(conn->fd) : -1;
}

int TWinSockClient::DiscardWaitingBytes() {
    auto conn = Conn();
    if (!conn) return -1;
    int waiting = net::BytesWaiting(conn->fd);
    if (waiting <= 0) return waiting;
    // One non-blocking read of exactly the reported count. The return is what was actually read,
    // or 0 on a read error, and bytes arriving meanwhile stay queued.
    std::vector<char> buf(static_cast<size_t>(waiting));
    ssize_t n = ::recv(conn->fd, buf.data(), buf.size(), MSG_DONTWAIT);
    return n < 0 ? 0 : static_cast<int>(n);
}

bool TWinSockClient::ExecuteQuery(unsigned timeoutMs, bool raw) {
    SetLastCmdRez("");
    bool idle = false;
    // compare_exchange_strong sets queryRunning_ only if it was false, so of two concurrent
    // callers just one proceeds; the other sees idle turned true and gets the message box.
    if (sending_.load() || receiving_.load() || !queryRunning_.compare_exchange_strong(idle, true)) {
        vk::MessageBox("Выполнение предыдущего запроса не завершено.", "Ошибка", vk::MB_ICONERROR);
        return false;
    }
    bool ok = false;
    auto conn = Conn();
    if (conn) {
        // Without a connection nothing is sent and the result is false; queryRunning_ is cleared
        // on both paths.
        ok = doubleThreadMode_.load() ? RunThreaded(conn, timeoutMs, raw) : RunSingleThreaded(conn, timeoutMs, raw);
    }
    queryRunning_.store(false);
    return ok;
}

bool TWinSockClient::RunSingleThreaded(const std::shared_ptr<Connection>& conn, unsigned timeoutMs, bool raw) {
    Drain(*conn);
    std::string request = vk::Utf8ToCp1251(GetQueryCmd()) + "\r";
    sending_.store(true);
    bool sent = SendCancellable(*conn, -1, request);
    sending_.store(false);
    if (!sent) {
        SetQueryRez("");
        return false;  // nothing can answer a request that never left
    }
    const std::string wanted = GetWantedAnswer();
    const uint32_t start = vk::GetTickCount();
    std::string rez;
    // Each pass first resets the shared query result. If time runs out right after a piece
    // arrives, that last piece stays as the result and decides the return value.
    while (vk::GetTickCount() - start < timeoutMs) {
        rez.clear();
        SetQueryRez(rez);
        // Polls every 50 ms while nothing is waiting, so the receive below finds data at once
        // instead of blocking past the timeout; a closed peer ends the loop early.
        if (net::BytesWaiting(conn->fd) <= 0) {
            if (PeerClosed()) break;  // nothing more can come
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        receiving_.store(true);
        int r = ReceivePiece(*conn, -1, raw, rez);
        receiving_.store(false);
        if (r <= 0) rez.clear();
        SetQueryRez(rez);
        if (Complete(rez, wanted)) break;
    }
    return !rez.empty();
}

bool TWinSockClient::RunThreaded(const std::shared_ptr<Connection>& conn, unsigned timeoutMs, bool raw) {
    auto job = std::make_shared<QueryJob>();
    job->conn = conn;
    job->request = vk::Utf8ToCp1251(GetQueryCmd()) + "\r";
    job->wanted = GetWantedAnswer();
    job->raw = raw;
    job->tryCount = tryCount_.load();
    // Without a valid wakeup the thread could not be cancelled after a timeout, so the query is
    // not started.
    if (!job->cancel.Valid()) return false;
    std::thread worker;
    try {
        worker = std::thread(QueryWork, job);
    } catch (...) {
        return false;
    }
    sending_.store(true);
    receiving_.store(true);
    bool inTime;
    {
        std::unique_lock lock(job->mu);
        // The predicate reads done under job->mu, which QueryWork sets under the same lock before
        // notifying, so a notify that comes before this wait is not missed.
        inTime = job->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return job->done; });
    }
    if (!inTime) job->cancel.Set();  // abandoned: every wait of the thread ends at once
    // join runs on both paths. After a timeout, the cancel has already ended the worker's waits,
    // and the worker holds its own job copy, so nothing it touches is freed under it.
    worker.join();
    sending_.store(false);
    receiving_.store(false);
    std::string rez, error;
    {
        std::lock_guard lock(job->mu);
        rez = job->rez;
        error = job->error;
    }
    SetQueryRez(rez);
    if (!error.empty()) SetLastCmdRez(error);
    // The return value follows timing only: an answer that misses the timeout can still land in
    // QueryRez while the call returns false.
    return inTime;
}
