/*
 * Binds libzip at run time: opens the shared library, looks up each function by name and returns a
 * pointer to one static table. The table is filled in a local copy first, so a caller gets a
 * complete set or nullptr. A failure is not remembered, and the next call tries again.
 */
#include "cli/zip_library.h"

#include <dlfcn.h>

namespace {

// The library's file as the build found it (its SONAME), so the version loaded is the one whose
// header the calls were compiled against.
constexpr const char* kLibraryName = ORBLINK_LIBZIP_SONAME;

// `Function` is deduced from the table field, whose type comes from zip.h, so the cast follows the
// header's signature.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& problem) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) problem = std::string(kLibraryName) + " has no " + name;
  return function != nullptr;
}

}  // namespace

const ZipLibrary* LoadZipLibrary(std::string& problem) {
  static ZipLibrary calls;
  static bool loaded = false;
  if (loaded) return &calls;
  // RTLD_NOW binds the library's functions here, so an unresolved one fails the load and not a
  // later call. RTLD_LOCAL keeps its symbols out of later lookups by other libraries.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message when read, so it is called once and the pointer kept.
    const char* reason = dlerror();
    problem = std::string("PKZIP archives need libzip (") + kLibraryName +
              "), which cannot be loaded" + (reason != nullptr ? std::string(": ") + reason : "");
    return nullptr;
  }
  ZipLibrary found{};
  // The || chain stops at the first missing symbol, which is the one `problem` names.
  if (!Resolve(library, "zip_error_init", found.errorInit, problem) ||
      !Resolve(library, "zip_error_fini", found.errorFini, problem) ||
      !Resolve(library, "zip_error_strerror", found.errorText, problem) ||
      !Resolve(library, "zip_source_buffer_create", found.sourceBufferCreate, problem) ||
      !Resolve(library, "zip_source_free", found.sourceFree, problem) ||
      !Resolve(library, "zip_open_from_source", found.openFromSource, problem) ||
      !Resolve(library, "zip_discard", found.discard, problem) ||
      !Resolve(library, "zip_strerror", found.archiveErrorText, problem) ||
      !Resolve(library, "zip_get_num_entries", found.entryCount, problem) ||
      !Resolve(library, "zip_get_name", found.entryName, problem) ||
      !Resolve(library, "zip_fopen_index", found.openEntry, problem) ||
      !Resolve(library, "zip_fread", found.readEntry, problem) ||
      !Resolve(library, "zip_file_strerror", found.entryErrorText, problem) ||
      !Resolve(library, "zip_fclose", found.closeEntry, problem)) {
    // The addresses in `found` die with the library; `calls` has not been touched yet.
    dlclose(library);
    return nullptr;
  }
  calls = found;
  // The library is not closed after success, because the table points into it.
  loaded = true;
  return &calls;
}
