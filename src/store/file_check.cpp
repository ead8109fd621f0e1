// Checks run from the cheapest to the dearest: the header's shape and its end at the body
// offset, the file size against the header's own length, both checksum items or neither, the
// header checksum, the file's size, and only for a whole file the sum over its body.
#include "store/file_check.h"

namespace {

std::string Hex4(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

size_t FirstItemWidth(const DecodedHeader& decoded, uint16_t id) {
  for (const HeaderItem& item : decoded.items) {
    if (item.id == id) return item.data.size();
  }
  return 0;
}

FileCheck Wrong(FileCheck check, std::string problem) {
  check.verdict = FileVerdict::kWrong;
  check.problem = std::move(problem);
  return check;
}

}  // namespace

FileCheck CheckFileStart(std::string_view head, uint64_t fileSize) {
  FileCheck check;
  check.decoded = DecodeFileHeader(head);
  const DecodedHeader& decoded = check.decoded;
  if (decoded.status == HeaderStatus::kBroken) return Wrong(std::move(check), decoded.problem);
  const FileHeader& header = decoded.header;
  // The body offset is the header's length: a shifted header shows as soon as that many
  // bytes are here, rather than after the whole file.
  const bool offsetKnown = decoded.Has(header_item::kBodyOffset);
  if (decoded.status == HeaderStatus::kIncomplete) {
    if (offsetKnown && head.size() >= header.bodyOffset) {
      return Wrong(std::move(check), "the header does not end at its body offset of " +
                                         std::to_string(header.bodyOffset) + " bytes");
    }
    check.problem = decoded.problem;
    return check;
  }
  if (offsetKnown && decoded.length != header.bodyOffset) {
    return Wrong(std::move(check), "the header is " + std::to_string(decoded.length) +
                                       " bytes long and its body offset says " +
                                       std::to_string(header.bodyOffset));
  }
  if (!decoded.Has(header_item::kFileSize)) {
    return Wrong(std::move(check), "the header gives no file size");
  }
  if (header.fileSize < decoded.length) {
    return Wrong(std::move(check), "the header's file size, " + std::to_string(header.fileSize) +
                                       " bytes, is less than its own " +
                                       std::to_string(decoded.length));
  }
  // The two check values are mandatory together: a header with one and not the other is one
  // whose other item id a changed byte has turned into something else, and checked on what is
  // left it would pass.
  const bool bodySum = decoded.Has(header_item::kBodyChecksum);
  if (bodySum != decoded.Has(header_item::kHeaderChecksum)) {
    return Wrong(std::move(check), bodySum
                                       ? "the header has a body checksum but no header checksum"
                                       : "the header has a header checksum but no body checksum");
  }
  if (decoded.headerChecksumAt) {
    if (FirstItemWidth(decoded, header_item::kHeaderChecksum) != 2) {
      return Wrong(std::move(check), "the header checksum item is not two bytes wide");
    }
    const uint16_t sum =
        HeaderChecksumOf(head.substr(0, decoded.length), *decoded.headerChecksumAt);
    if (sum != header.headerChecksum) {
      return Wrong(std::move(check), "header checksum " + Hex4(header.headerChecksum) +
                                         " does not hold: the header sums to " + Hex4(sum));
    }
  }
  if (fileSize > header.fileSize) {
    return Wrong(std::move(check), "the file holds " + std::to_string(fileSize) +
                                       " bytes, more than the " + std::to_string(header.fileSize) +
                                       " its header gives");
  }
  check.verdict = FileVerdict::kSound;
  return check;
}

FileCheck CheckWholeFile(std::string_view file) {
  FileCheck check = CheckFileStart(file, file.size());
  if (check.verdict == FileVerdict::kUndecided) {
    return Wrong(std::move(check), "the file ends inside its header: " + check.problem);
  }
  if (check.verdict == FileVerdict::kWrong) return check;
  const DecodedHeader& decoded = check.decoded;
  const FileHeader& header = decoded.header;
  if (file.size() != header.fileSize) {
    return Wrong(std::move(check), "the file holds " + std::to_string(file.size()) +
                                       " bytes and its header says " +
                                       std::to_string(header.fileSize));
  }
  if (decoded.Has(header_item::kBodyChecksum)) {
    const uint16_t sum = ByteSum(file.substr(decoded.length));
    if (sum != header.bodyChecksum) {
      return Wrong(std::move(check), "body checksum " + Hex4(header.bodyChecksum) +
                                         " does not hold: the body sums to " + Hex4(sum));
    }
  }
  return check;
}
