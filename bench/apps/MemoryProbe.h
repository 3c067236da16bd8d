#pragma once
// What a measured process of the memory benchmark does besides being its program: some seconds
// after its start it reports its resident and anonymous memory, opens every window of its main
// window once, reports again the same time later and ends. Each reading is one line,
// "<moment> <resident kB> <anonymous kB>", on the pipe VELSKAR_MEMORY_REPORT_FD names.
//
//   VELSKAR_MEMORY_SETTLE_S   seconds to wait before each reading (default 20)
class QWidget;

namespace vkbench {

// Starts the measurement of `main` from the event loop about to run.
void MeasureFromTheLoop(QWidget* main);

}  // namespace vkbench
