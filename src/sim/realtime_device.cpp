/*
 * Runs one simulated world in step with the steady clock. The station's calls and the worker
 * thread share that world under one mutex: a call changes it through Change and wakes the thread,
 * which hands over what is due and then sleeps until the next event or for the longest wait. World
 * time is microseconds since the device was made. Open starts the thread and Close ends it.
 */
#include "sim/realtime_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/linux/linux_platform.h"
#include "sim/sim_world.h"

namespace {

// Longest sleep of the thread with nothing due (a new station byte wakes it at once).
constexpr uint64_t kLongestWaitUs = 200000;

class RealTimeSimDevice : public SerialDevice {
 public:
  explicit RealTimeSimDevice(const SimConfig& config) : start_(std::chrono::steady_clock::now()) {
    ResetSimWorld(world_, config);
    modemStatus_ = SimModemStatus(world_);
  }
  ~RealTimeSimDevice() override { Close(); }

  // A second call while the thread exists changes nothing.
  bool Open(std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
      stop_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    return true;
  }

  void Close() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      SimStationModemControl(world_, NowUs(), 0);
    }
    wake_.notify_all();
    // The join is outside the lock because Run needs the mutex to see stop_ and leave. A thread
    // cannot join itself, so a Close from within a handler skips it.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

  void SetLine(uint16_t divisor, uint8_t lineControl) override {
    Change([&] { SimStationLineSettings(world_, divisor, lineControl); });
  }
  void SetModemControl(uint8_t modemControl) override {
    Change([&] { SimStationModemControl(world_, NowUs(), modemControl); });
  }
  uint8_t ModemStatus() override { return modemStatus_.load(); }
  void SetBreak(bool on) override {
    Change([&] { SimStationBreak(world_, NowUs(), on); });
  }
  bool TransmitterReady() override { return true; }
  void Transmit(uint8_t byte) override {
    Change([&] { SimStationTransmit(world_, NowUs(), byte); });
  }
  void StartReceiving(const ReceiveHandlers& handlers) override {
    Change([&] {
      handlers_ = handlers;
      SimStationListening(world_, handlers.byte != nullptr);
    });
  }
  std::string TakeNotice() override { return {}; }

 private:
  uint64_t NowUs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }

  // Notifies after the lock is released, so the woken thread does not run straight into a held
  // mutex. The wake matters because a change may bring the next event forward.
  template <typename F>
  void Change(F change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    wake_.notify_all();
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      const uint8_t statusBefore = modemStatus_.load();
      bool delivered = false;
      while (!stop_) {
        const SimDelivery delivery = SimRunUntil(world_, NowUs());
        if (!delivery.due) break;
        // A copy, as StartReceiving may replace the handlers while the lock is released for the
        // call.
        const ReceiveHandlers handlers = handlers_;
        if (delivery.isModemStatus) {
          // Updated before the handler runs, so that a ModemStatus() call inside it sees the new
          // state.
          modemStatus_ = SimModemStatus(world_);
          lock.unlock();
          if (handlers.modemStatus != nullptr) handlers.modemStatus(delivery.byte);
          lock.lock();
          delivered = true;
          continue;
        }
        lock.unlock();
        const bool accepted = handlers.byte != nullptr && handlers.byte(delivery.byte);
        lock.lock();
        SimDelivered(world_, accepted);
        // A missing handler counts as a refusal. The world is told of it, and the burst ends here
        // instead of offering the byte again at once.
        if (!accepted) break;
        delivered = true;
        modemStatus_ = SimModemStatus(world_);
      }
      modemStatus_ = SimModemStatus(world_);
      if (delivered || modemStatus_.load() != statusBefore) {
        lock.unlock();
        WakeMainThread();
        lock.lock();
        // Looks at the world again before sleeping: a station call may have changed it while the
        // lock was off, when its notify found nobody waiting.
        continue;
      }
      const uint64_t now = NowUs();
      // The lock is held from here until wait_for releases it, so no change can slip in between
      // working out the time and going to sleep.
      const uint64_t next = std::min(SimNextEventUs(world_), now + kLongestWaitUs);
      if (next > now) {
        wake_.wait_for(lock, std::chrono::microseconds(next - now));
      }
    }
  }

  SimWorld world_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stop_ = false;
  std::atomic<uint8_t> modemStatus_{0};
  ReceiveHandlers handlers_;  // under mutex_
  const std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeRealTimeSimDevice(const SimConfig& config) {
  return std::make_unique<RealTimeSimDevice>(config);
}
