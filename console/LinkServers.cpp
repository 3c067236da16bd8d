// The two transports of the console link: the serial line worker and the TCP server's handler.
#include "console/ConsoleEngine.h"
#include "foundation/Eventlog.h"
#include "foundation/ICPLink.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Hooks.h"
#include "platform/core/Tick.h"

// Opens the serial port if it is closed; if opening fails, it posts an event and returns.
// Otherwise it resets LinkErrors and polls until CSB_LinkStop is set: it sleeps 50 ms when nothing
// arrives, and otherwise handles each line and sends any answer framed. The port is closed on
// exit.
void TConsoleEngine::CSB_LinkLoop() {
    TICPLink& link = *ICPLinkServer;
    if (!link.GetActive()) {
        const auto [port, speed] = PortSetting(&TConfig::ServerLinkPort, &TConfig::LinkPortSpeed);
        link.SetPortName(port);
        link.SetSpeed(speed);
        link.SetStatus("");
        link.SetActive(true);
        if (!link.GetActive()) {
            EventPost("Поток связи: Не могу подключить порт" + port, 0);
            return;
        }
    }
    RaiseWorkerPriority(vk::TThreadPriority::AboveNormal, "Поток связи");
    LinkErrors = 0;
    std::string line;
    while (!CSB_LinkStop) {
        if (!link.ReciveBytes(line) || line.empty()) {
            vk::Sleep(50);
            continue;
        }
        const TLinkReply reply = HandleRequestLine(line, TLinkTransport::Serial);
        if (reply.kind != TLinkReply::None) SendLinkAnswer(reply.text);
    }
    link.SetActive(false);
}

// Returns false without sending when the port is closed.
bool TConsoleEngine::SendLinkAnswer(const std::string& answer) {
    TICPLink& link = *ICPLinkServer;
    if (!link.GetActive()) return false;
    return link.SendBytes(FrameLinkAnswer(answer));
}

// The TCP handler. An empty answer sends nothing, a bare reply (GetTimeA or a frame error) goes as
// it is, and every other reply is framed. Any exception clears the answer and beeps.
void TConsoleEngine::WinSockServerQuery(TWinSockServer*, std::string& query, std::string& answer) {
    try {
        const TLinkReply reply = HandleRequestLine(query, TLinkTransport::Tcp);
        switch (reply.kind) {
        case TLinkReply::None: answer.clear(); break;
        case TLinkReply::Bare: answer = reply.text; break;
        case TLinkReply::Framed: answer = FrameLinkAnswer(reply.text); break;
        }
    } catch (...) {
        answer.clear();
        vk::MessageBeep();
    }
}

bool TConsoleEngine::StartLanServer(int port) {
    // An already running server stays on its old port; the given port is ignored.
    if (WinSockServer->GetActive()) return true;
    return WinSockServer->Start(port);
}

void TConsoleEngine::StopLanServer() {
    if (WinSockServer->GetActive()) WinSockServer->Stop();
}

bool TConsoleEngine::LanServerActive() const { return WinSockServer->GetActive(); }

int TConsoleEngine::LanClientCount() const { return WinSockServer->GetClientCount(); }
