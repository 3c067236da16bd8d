#include "service/PufTransport.h"

#include "platform/core/Tick.h"

// --- RS-485 ------------------------------------------------------------------------------------

bool TSerialPufLink::IsOpen() const { return link_.GetActive(); }

bool TSerialPufLink::Open(const TServiceSettings& s) {
    link_.SetPortName(s.port_name);
    link_.SetSpeed(s.port_speed);
    link_.SetStatus("");
    link_.SetActive(true);
    return link_.GetActive();
}

void TSerialPufLink::Close() { link_.SetActive(false); }

// The link clears its receive buffer before it writes: an answer read afterwards belongs to
// this request or a later one, never to an earlier one.
bool TSerialPufLink::SendLine(std::string_view bytes) { return link_.SendBytes(bytes); }

bool TSerialPufLink::ReadLine(std::string_view, std::string& bytes) { return link_.ReciveBytes(bytes); }

// --- TCP ---------------------------------------------------------------------------------------

bool TTcpPufLink::IsOpen() const { return client_.GetConnected(); }

bool TTcpPufLink::Open(const TServiceSettings& s) {
    client_.SetLinkAddress(s.PUF_ip);
    if (!client_.Connect()) return false;
    DiscardGreeting();
    return true;
}

// The console greets every new connection. Its bytes may arrive together with the first answer
// and cut it short, so they are taken off the line before the first request (at most 500 ms).
void TTcpPufLink::DiscardGreeting() {
    constexpr int kGreetingBytes = 23;
    const uint32_t start = vk::GetTickCount();
    while (client_.BytesWaiting() >= 0 && client_.BytesWaiting() < kGreetingBytes && !client_.PeerClosed() &&
           vk::GetTickCount() - start < 500)
        vk::Sleep(10);
    client_.DiscardWaitingBytes();
}

void TTcpPufLink::Close() { client_.Disconnect(); }

// What waits on the socket now (the greeting, a late answer to an earlier request) is dropped
// first, so the answer read next belongs to this request.
// The console may have closed the connection (restarted, or made room for others): a new one
// carries this request, instead of a dead socket failing until the link switches.
bool TTcpPufLink::SendLine(std::string_view bytes) {
    if (client_.GetConnected() && client_.PeerClosed() && client_.Connect()) DiscardGreeting();
    if (!client_.GetConnected()) return false;
    for (int guard = 0; guard < 1024 && client_.DiscardWaitingBytes() > 0; ++guard) {
    }
    std::string line(bytes);
    line.push_back('\r');
    return client_.SendBytes(line);
}

// The console answers on TCP without a line end: each received piece is an answer, up to its
// first zero byte. The first piece that holds `wanted` ends the wait, and so does the
// TryCount-th piece of any kind (it is handed up, for the protocol to judge).
bool TTcpPufLink::ReadLine(std::string_view wanted, std::string& bytes) {
    bytes.clear();
    const uint32_t start = vk::GetTickCount();
    const int tries = client_.GetTryCount();
    for (int i = 0; i < tries; ++i) {
        const uint32_t elapsed = vk::GetTickCount() - start;
        if (elapsed >= kAnswerTimeLimitMs) return false;
        if (client_.ReciveBytes(bytes, false, kAnswerTimeLimitMs - elapsed) != TWinSockClient::TReceive::Piece)
            return false;
        if (!bytes.empty() && (wanted.empty() || bytes.find(wanted) != std::string::npos)) return true;
    }
    return true;
}
