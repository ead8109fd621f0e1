// PKZIP bodies through libzip, read from memory. An archive of one file unpacks to that file;
// an archive of several is named file by file and not unpacked.
#include "cli/body_unpack.h"
#include "cli/zip_library.h"

// Opens the archive over the caller's bytes, collects the entries that are not folders, and
// unpacks when there is exactly one. Each return after a successful open discards the archive
// first.
UnpackedBody UnzipArchive(std::string_view bytes) {
  UnpackedBody result;
  const ZipLibrary* zip = LoadZipLibrary(result.problem);
  if (zip == nullptr) return result;
  zip_error_t error;
  zip->errorInit(&error);
  // The 0 tells libzip not to free the buffer: it stays the caller's and must outlive the archive.
  zip_source_t* source = zip->sourceBufferCreate(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source == nullptr ? nullptr : zip->openFromSource(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    result.problem =
        std::string("the PKZIP archive cannot be read (") + zip->errorText(&error) + ")";
    // A successful open takes ownership of the source; after a failed one it is still ours to
    // free. The error text is copied above, before errorFini releases it.
    if (source != nullptr) zip->sourceFree(source);
    zip->errorFini(&error);
    return result;
  }
  zip->errorFini(&error);
  std::vector<zip_uint64_t> files;
  const zip_int64_t entries = zip->entryCount(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* name = zip->entryName(archive, static_cast<zip_uint64_t>(i), 0);
    // An entry without a readable name still counts as a file, under an empty name.
    const std::string text = name == nullptr ? "" : name;
    if (!text.empty() && text.back() == '/') continue;  // a folder
    result.names.push_back(text);
    files.push_back(static_cast<zip_uint64_t>(i));
  }
  // Folders are not counted, so "a/" with "a/b" is one file, while an archive of folders alone
  // reports 0. The names gathered so far stay in the result.
  if (files.size() != 1) {
    result.problem = "the PKZIP archive holds " + std::to_string(files.size()) + " files, not one";
    zip->discard(archive);
    return result;
  }
  zip_file_t* file = zip->openEntry(archive, files[0], 0);
  if (file == nullptr) {
    result.problem = std::string("the file in the PKZIP archive cannot be read (") +
                     zip->archiveErrorText(archive) + ")";
    zip->discard(archive);
    return result;
  }
  char chunk[kUnpackChunk];
  for (;;) {
    const zip_int64_t got = zip->readEntry(file, chunk, sizeof chunk);
    // Data already appended stays in the result, but `unpacked` is not set here; that happens on a
    // read of 0, the end of the entry.
    if (got < 0) {
      result.problem = std::string("the file in the PKZIP archive is damaged (") +
                       zip->entryErrorText(file) + ")";
      break;
    }
    if (got == 0) {
      result.unpacked = true;
      break;
    }
    if (!AppendUnpacked(result, {chunk, static_cast<size_t>(got)}, "the PKZIP archive")) break;
  }
  zip->closeEntry(file);
  // Nothing was changed, so the archive is dropped without writing; this also releases the source.
  zip->discard(archive);
  return result;
}
