#pragma once
// One serial line on which the simulated modules listen: reads command lines ended by CR and
// writes each answer followed by CR, on its own thread. The line is either an existing device
// (opened raw, 8N1) or the master side of a new pseudo-terminal whose slave the console opens.
#include <atomic>
#include <string>
#include <thread>

#include "tools/PlantModel.h"

namespace modsim {

class TModuleLine {
public:
    TModuleLine(TPlantModel& model, const TModuleAddresses& addresses);
    ~TModuleLine();
    TModuleLine(const TModuleLine&) = delete;
    TModuleLine& operator=(const TModuleLine&) = delete;

    // Opens a new pseudo-terminal; its slave's path is what the console opens.
    bool CreatePty(std::string& slavePath, std::string& error);
    // Opens an existing serial device or pseudo-terminal slave in raw mode.
    bool OpenDevice(const std::string& path, std::string& error);

    void Start();
    void Stop();
    int LinesServed() const { return served_.load(); }

private:
    void Run();
    void Serve(const std::string& line);

    TPlantModel& model_;
    TModuleAddresses addresses_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};

}  // namespace modsim
