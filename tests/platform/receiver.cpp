/*
 * Records what the receive handlers are given, with one mutex guarding all of it. Each handler
 * call notifies `changed`, which wakes a test blocked in WaitUntil to check its condition again.
 */
#include "receiver.h"

#include <chrono>

TestReceiver gReceiver;

void TestReceiver::Reset() {
  std::lock_guard<std::mutex> lock(mutex);
  bytes.clear();
  probed.clear();
  probe = nullptr;
  modemChanges.clear();
  refusals = 0;
  offersRefused = 0;
}

bool TestReceiver::WaitUntil(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(mutex);
  // `done` runs with the mutex held, so it must read the fields directly: calling Bytes() here
  // would lock the same mutex twice.
  return changed.wait_for(lock, std::chrono::seconds(10), done);
}

bool TestReceiver::WaitForBytes(size_t count) {
  return WaitUntil([&] { return bytes.size() >= count; });
}

std::string TestReceiver::Bytes() {
  std::lock_guard<std::mutex> lock(mutex);
  return bytes;
}

bool ReceiveIntoTest(uint8_t byte) {
  std::lock_guard<std::mutex> lock(gReceiver.mutex);
  // A refused byte is not recorded; false leaves it to the caller to offer again.
  if (gReceiver.refusals > 0) {
    --gReceiver.refusals;
    ++gReceiver.offersRefused;
    gReceiver.changed.notify_all();
    return false;
  }
  gReceiver.bytes += static_cast<char>(byte);
  // The probe also runs under the mutex and must not call the locking methods.
  if (gReceiver.probe) gReceiver.probed += static_cast<char>(gReceiver.probe());
  gReceiver.changed.notify_all();
  return true;
}

std::string TestReceiver::Probed() {
  std::lock_guard<std::mutex> lock(mutex);
  return probed;
}

void ModemStatusIntoTest(uint8_t status) {
  std::lock_guard<std::mutex> lock(gReceiver.mutex);
  gReceiver.modemChanges.push_back({gReceiver.bytes.size(), status});
  gReceiver.changed.notify_all();
}

const ReceiveHandlers kTestHandlers{ReceiveIntoTest, ModemStatusIntoTest};

std::vector<TestReceiver::ModemChange> TestReceiver::ModemChanges() {
  std::lock_guard<std::mutex> lock(mutex);
  return modemChanges;
}
