#pragma once
// Two pseudo-terminals joined back to back: whatever a program writes to the one slave is read
// by the program that holds the other, as on a null-modem cable between two serial ports. Lets
// the console and the reception service meet on a serial line on a machine without one.
#include <atomic>
#include <string>
#include <thread>

namespace ptybridge {

class TPtyBridge {
public:
    TPtyBridge() = default;
    ~TPtyBridge();
    TPtyBridge(const TPtyBridge&) = delete;
    TPtyBridge& operator=(const TPtyBridge&) = delete;

    // Makes both pseudo-terminals; their slaves' paths are the two ends' port names.
    bool Create(std::string& endA, std::string& endB, std::string& error);
    // Copies bytes both ways on a thread of its own until Stop.
    void Start();
    void Stop();
    // Bytes carried from end A to end B and back, for a status line.
    long long BytesAtoB() const { return aToB_.load(); }
    long long BytesBtoA() const { return bToA_.load(); }

private:
    void Run();
    void Close();

    int master_[2] = {-1, -1};
    // Our own hold on each slave: the master never sees a hang-up while a program has its port
    // closed (between retries, or before it starts), so the bridge keeps running.
    int slaveHold_[2] = {-1, -1};
    int wake_[2] = {-1, -1};  // a pipe that ends the copying thread's wait
    std::atomic<long long> aToB_{0}, bToA_{0};
    std::thread thread_;
};

}  // namespace ptybridge
