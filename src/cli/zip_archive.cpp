// PKZIP bodies through libzip, read from memory. An archive of one file unpacks to that file;
// an archive of several is named file by file and not unpacked.
#include <zip.h>

#include "cli/body_unpack.h"

namespace {

std::string ZipProblem(zip_error_t* error) {
  return std::string("the PKZIP archive cannot be read (") + zip_error_strerror(error) + ")";
}

}  // namespace

UnpackedBody UnzipArchive(std::string_view bytes) {
  UnpackedBody result;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    result.problem = ZipProblem(&error);
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    return result;
  }
  zip_error_fini(&error);
  std::vector<zip_uint64_t> files;
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    const std::string text = name == nullptr ? "" : name;
    if (!text.empty() && text.back() == '/') continue;  // a folder
    result.names.push_back(text);
    files.push_back(static_cast<zip_uint64_t>(i));
  }
  if (files.size() != 1) {
    result.problem = "the PKZIP archive holds " + std::to_string(files.size()) + " files, not one";
    zip_discard(archive);
    return result;
  }
  zip_file_t* file = zip_fopen_index(archive, files[0], 0);
  if (file == nullptr) {
    result.problem =
        std::string("the file in the PKZIP archive cannot be read (") + zip_strerror(archive) + ")";
    zip_discard(archive);
    return result;
  }
  char chunk[kUnpackChunk];
  for (;;) {
    const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
    if (got < 0) {
      result.problem =
          std::string("the file in the PKZIP archive is damaged (") + zip_file_strerror(file) + ")";
      break;
    }
    if (got == 0) {
      result.unpacked = true;
      break;
    }
    if (!AppendUnpacked(result, {chunk, static_cast<size_t>(got)}, "the PKZIP archive")) break;
  }
  zip_fclose(file);
  zip_discard(archive);
  return result;
}
