// The agw:// device against a stand-in for Dire Wolf on 127.0.0.1: the program's side sees a
// TNC-2 on a serial line (prompt, commands, connect text, carrier, data, the loss of a link),
// and Dire Wolf's side sees the frames of one AX.25 link.
#include "softtnc/agw_device.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/serial_device.h"
#include "softtnc/agw_frame.h"

namespace {

// What the device handed to the receive handlers, with the carrier as the line changes placed
// it at each byte.
struct Station {
  std::mutex mutex;
  std::string bytes;
  std::string carrierAtByte;  // '1' or '0' per byte
  bool carrier = false;
  SerialDevice* device = nullptr;
};
Station gStation;

bool Receive(uint8_t byte) {
  std::lock_guard<std::mutex> lock(gStation.mutex);
  gStation.bytes += static_cast<char>(byte);
  gStation.carrierAtByte += gStation.carrier ? '1' : '0';
  return true;
}

void ReceiveModemStatus(uint8_t status) {
  std::lock_guard<std::mutex> lock(gStation.mutex);
  gStation.carrier = (status & kMsrDcd) != 0;
}

std::string Received() {
  std::lock_guard<std::mutex> lock(gStation.mutex);
  return gStation.bytes;
}

template <typename Done>
bool WaitFor(Done done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Dire Wolf's AGW port as the test plays it: one client, its frames kept in order.
class FakeDireWolf {
 public:
  FakeDireWolf() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeDireWolf() {
    ::shutdown(listener_, SHUT_RDWR);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    if (client_ >= 0) ::close(client_);
  }
  int Port() const { return port_; }

  void Send(char kind, const std::string& from, const std::string& to,
            const std::string& data = {}) {
    const std::string bytes = EncodeAgwFrame(AgwFrame{0, kind, 0, from, to, data});
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  std::vector<AgwFrame> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  bool WaitForKind(char kind, size_t count = 1) {
    return WaitFor([&] {
      size_t seen = 0;
      for (const AgwFrame& frame : Frames()) seen += frame.kind == kind;
      return seen >= count;
    });
  }
  std::string DataSent() {
    std::string data;
    for (const AgwFrame& frame : Frames()) {
      if (frame.kind == 'D') data += frame.data;
    }
    return data;
  }

 private:
  void Serve() {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ < 0) return;
    std::string stream;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(client_, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      stream.append(buffer, static_cast<size_t>(got));
      AgwFrame frame;
      while (TakeAgwFrame(stream, frame) == AgwTake::kFrame) {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
      }
    }
  }
  int listener_ = -1;
  std::atomic<int> client_{-1};
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<AgwFrame> frames_;
};

class AgwDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = MakeAgwDevice("127.0.0.1", direwolf.Port(), "N0CALL");
    {
      std::lock_guard<std::mutex> lock(gStation.mutex);
      gStation.bytes.clear();
      gStation.carrierAtByte.clear();
      gStation.carrier = false;
      gStation.device = device.get();
    }
    std::string reason;
    ASSERT_TRUE(device->Open(reason)) << reason;
    device->StartReceiving(ReceiveHandlers{Receive, ReceiveModemStatus});
  }
  void Type(const std::string& text) {
    for (char c : text) device->Transmit(static_cast<uint8_t>(c));
  }
  void Break() {
    device->SetBreak(true);
    device->SetBreak(false);
  }
  bool ReceivedEnds(const std::string& text) {
    return WaitFor([&] {
      const std::string got = Received();
      return got.size() >= text.size() &&
             got.compare(got.size() - text.size(), text.size(), text) == 0;
    });
  }
  bool Carrier() { return (device->ModemStatus() & kMsrDcd) != 0; }

  FakeDireWolf direwolf;
  std::unique_ptr<SerialDevice> device;
};

TEST_F(AgwDeviceTest, ATncOnTheLineAndALinkThroughDireWolf) {
  // Command mode as the program enters it, and the start-up rows.
  Break();
  Type("\x03");
  ASSERT_TRUE(ReceivedEnds("\rcmd:")) << Received();
  Type("echo off\rconmode trans\rmycall N0CALL-1\r");
  ASSERT_TRUE(ReceivedEnds("CONMODE was CONVERS\rcmd:\rMYCALL was N0CALL\rcmd:")) << Received();

  // The call: MYCALL registered, then the connect.
  Type("connect PACSAT-12\r");
  ASSERT_TRUE(direwolf.WaitForKind('X'));
  EXPECT_EQ(direwolf.Frames()[0].callFrom, "N0CALL-1");
  direwolf.Send('X', "N0CALL-1", "", "\x01");
  ASSERT_TRUE(direwolf.WaitForKind('C'));
  EXPECT_EQ(direwolf.Frames()[1].callTo, "PACSAT-12");
  EXPECT_FALSE(Carrier());

  // The connect text, and only after it the carrier; then the server's first packet.
  direwolf.Send('C', "PACSAT-12", "N0CALL-1", "*** CONNECTED With Station PACSAT-12\r");
  ASSERT_TRUE(direwolf.WaitForKind('Y'));
  direwolf.Send('Y', "N0CALL-1", "PACSAT-12", std::string(4, '\0'));
  ASSERT_TRUE(WaitFor([&] { return Carrier(); }));
  EXPECT_TRUE(Received().ends_with("\r*** CONNECTED to PACSAT-12\r")) << Received();
  const std::string login("\x05\x02\x01\x02\x03\x04\x00", 7);
  direwolf.Send('D', "PACSAT-12", "N0CALL-1", login);
  ASSERT_TRUE(ReceivedEnds(login));
  {
    std::lock_guard<std::mutex> lock(gStation.mutex);
    const size_t text = gStation.bytes.size() - login.size();
    EXPECT_EQ(gStation.carrierAtByte.substr(0, text).find('1'), std::string::npos);
    EXPECT_EQ(gStation.carrierAtByte.substr(text), std::string(login.size(), '1'));
  }

  // Transparent: what the station sends reaches the other end unchanged, Ctrl-C included.
  std::string packet("\x09\x08\x03\x11\x13\x0D\x00", 7);
  Type(packet);
  ASSERT_TRUE(WaitFor([&] { return direwolf.DataSent() == packet; })) << direwolf.DataSent();

  // The link fails: the carrier falls after the data before it, then the TNC says so.
  direwolf.Send('D', "PACSAT-12", "N0CALL-1", "last");
  direwolf.Send('d', "PACSAT-12", "N0CALL-1", "*** DISCONNECTED RETRYOUT With PACSAT-12\r");
  ASSERT_TRUE(ReceivedEnds("last\r*** retry count exceeded\r*** DISCONNECTED\rcmd:")) << Received();
  EXPECT_FALSE(Carrier());
  {
    std::lock_guard<std::mutex> lock(gStation.mutex);
    const size_t last = gStation.bytes.rfind("last");
    EXPECT_EQ(gStation.carrierAtByte.substr(last, 4), "1111");
  }
}

TEST_F(AgwDeviceTest, DisconnWhileConnectedEndsTheLinkWhenDireWolfSaysSo) {
  Break();
  Type("\x03");
  Type("connect PACSAT-12 via RELAY\r");
  ASSERT_TRUE(direwolf.WaitForKind('X'));
  direwolf.Send('X', "N0CALL", "", "\x01");
  ASSERT_TRUE(direwolf.WaitForKind('v'));
  direwolf.Send('C', "PACSAT-12", "N0CALL");
  direwolf.Send('Y', "N0CALL", "PACSAT-12", std::string(4, '\0'));
  ASSERT_TRUE(WaitFor([&] { return Carrier(); }));
  // Converse mode (the default): a break gives the prompt and keeps the link.
  Break();
  ASSERT_TRUE(ReceivedEnds("\rcmd:"));
  EXPECT_TRUE(Carrier());
  Type("Disconn\r");
  ASSERT_TRUE(direwolf.WaitForKind('d'));
  EXPECT_TRUE(Carrier()) << "up until Dire Wolf has ended the link";
  direwolf.Send('d', "PACSAT-12", "N0CALL", "*** DISCONNECTED From Station PACSAT-12\r");
  ASSERT_TRUE(WaitFor([&] { return !Carrier(); }));
  EXPECT_TRUE(ReceivedEnds("*** DISCONNECTED\r")) << Received();
}

TEST(AgwDevice, NoDireWolfThereIsAReasonToEnd) {
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);  // a port nobody listens on
  auto device = MakeAgwDevice("127.0.0.1", ntohs(address.sin_port), "N0CALL");
  std::string reason;
  EXPECT_FALSE(device->Open(reason));
  EXPECT_EQ(reason, "Connection refused");
}

}  // namespace
