#pragma once
// The two lines of the console link as the reception loop sees them: one small interface with
// the same meaning on the RS-485 line (TICPLink) and on TCP (TWinSockClient). SendLine puts a
// request on the line at once; ReadLine waits for the next answer the console sends, at most
// the line's own time limit. Both carry the cp1251 bytes as they travel; ending a request with
// CR and cutting answers out of the stream is the transport's part, the frame, its check code
// and the decoding of the data are the protocol's (service/LinkAnswer.h), written once.
//
// What differs between the lines, and nothing else, lives here:
//   opening        port name and speed from the settings | PUF_ip, then the greeting dropped
//   before a send  the receive buffer cleared             | bytes waiting on the socket dropped
//   an answer      the next CR-ended line, ~1000 ms       | a received piece holding the wanted
//                                                         | name, at most TryCount pieces, 600 ms
//
// Threads: the reception thread only. The link objects underneath belong to the service's
// engine; the window reads their status texts.
#include <string>
#include <string_view>

#include "foundation/ICPLink.h"
#include "service/ServiceSettings.h"
#include "service/WinSockClient.h"

class TPufTransport {
public:
    virtual ~TPufTransport() = default;
    // A request can go out now.
    virtual bool IsOpen() const = 0;
    // Opens the line as the settings name it; false when it stays closed (the reason in the
    // link's own status text).
    virtual bool Open(const TServiceSettings& s) = 0;
    virtual void Close() = 0;
    // Sends one request line (its bytes; the transport ends it); false when it did not leave.
    virtual bool SendLine(std::string_view bytes) = 0;
    // The bytes of the next answer. `wanted` (bytes) names the answer waited for, where the
    // line hands answers over in pieces; false when nothing came in time.
    virtual bool ReadLine(std::string_view wanted, std::string& bytes) = 0;
};

class TSerialPufLink final : public TPufTransport {
public:
    explicit TSerialPufLink(TICPLink& link) : link_(link) {}
    bool IsOpen() const override;
    bool Open(const TServiceSettings& s) override;
    void Close() override;
    bool SendLine(std::string_view bytes) override;
    bool ReadLine(std::string_view wanted, std::string& bytes) override;

private:
    TICPLink& link_;
};

class TTcpPufLink final : public TPufTransport {
public:
    // The reception thread waits this long for an answer on TCP.
    static constexpr unsigned kAnswerTimeLimitMs = 600;

    explicit TTcpPufLink(TWinSockClient& client) : client_(client) {}
    bool IsOpen() const override;
    bool Open(const TServiceSettings& s) override;
    void Close() override;
    bool SendLine(std::string_view bytes) override;
    bool ReadLine(std::string_view wanted, std::string& bytes) override;

private:
    void DiscardGreeting();

    TWinSockClient& client_;
};
