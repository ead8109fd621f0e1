// What Dire Wolf's AGW port sends (or anything listening there), cut into frames as the AGW
// device cuts them: each frame taken is its 36-byte header and the data length it gives, no
// more data than the bound; a frame encoded again is taken back the same (where its calls fit
// their fields); the cutting stops at a frame that is not whole or cannot be one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_station.h"
#include "softtnc/agw_frame.h"

namespace {

bool Same(const AgwFrame& a, const AgwFrame& b) {
  return a.port == b.port && a.kind == b.kind && a.pid == b.pid && a.callFrom == b.callFrom &&
         a.callTo == b.callTo && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string stream(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const size_t before = stream.size();
    AgwFrame frame;
    const AgwTake take = TakeAgwFrame(stream, frame);
    if (take != AgwTake::kFrame) {
      FUZZ_CHECK(stream.size() == before, "a frame not taken still took bytes");
      break;
    }
    FUZZ_CHECK(frame.data.size() <= kAgwMostData, "more data than the bound");
    FUZZ_CHECK(before - stream.size() == kAgwHeaderBytes + frame.data.size(),
               "a frame took other than its header and data");
    // A call field without its closing zero is read whole; it cannot be encoded again.
    if (frame.callFrom.size() >= kAgwCallBytes || frame.callTo.size() >= kAgwCallBytes) continue;
    std::string encoded = EncodeAgwFrame(frame);
    AgwFrame again;
    FUZZ_CHECK(
        TakeAgwFrame(encoded, again) == AgwTake::kFrame && encoded.empty() && Same(again, frame),
        "a frame encoded again is taken back otherwise");
  }
  return 0;
}
