// libzip, loaded the first time a PKZIP body is unpacked. Debian's libzip brings libcrypto and
// libbz2 with it, some 1.5 MiB of the resident set from the moment the program starts; linked
// in, every station would pay that, though only `orblink show` ever opens an archive.
#pragma once

#include <zip.h>

#include <string>

// The library's calls that the unpacking makes.
struct ZipLibrary {
  decltype(&zip_error_init) errorInit;
  decltype(&zip_error_fini) errorFini;
  decltype(&zip_error_strerror) errorText;
  decltype(&zip_source_buffer_create) sourceBufferCreate;
  decltype(&zip_source_free) sourceFree;
  decltype(&zip_open_from_source) openFromSource;
  decltype(&zip_discard) discard;
  decltype(&zip_strerror) archiveErrorText;
  decltype(&zip_get_num_entries) entryCount;
  decltype(&zip_get_name) entryName;
  decltype(&zip_fopen_index) openEntry;
  decltype(&zip_fread) readEntry;
  decltype(&zip_file_strerror) entryErrorText;
  decltype(&zip_fclose) closeEntry;
};

// The library, loaded on the first call; nullptr when it cannot be, with `problem` saying why.
const ZipLibrary* LoadZipLibrary(std::string& problem);
