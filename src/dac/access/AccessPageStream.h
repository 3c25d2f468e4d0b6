#pragma once
// A libmdb handle over an encrypted ACE file, decrypting each page in memory
// as libmdb reads it; no decrypted copy is ever written anywhere.
//
// libmdb reads every page through the FILE* of its MdbFile: seek to the end
// (to check the page lies inside the file), seek to the page, fread one page.
// glibc's fopencookie gives a FILE* whose read and seek we write: the read
// fetches whole pages from the file (or from memory) and decrypts them in the
// stream's buffer. That buffer is one page long, so each fread of a page
// reaches the cookie as one aligned read and is decrypted once.
// Opening a handle reads only page 0, which is never encrypted, and libmdb
// has no call that opens a handle over a given FILE*. So the handle is opened
// with mdb_open_buffer over a copy of page 0 alone, and its stream is then
// swapped for the decrypting one, which reports the real file size to the
// end-of-file check. The header's encoding key also switches on libmdb's own
// page RC4 (that of Jet files); the pages arrive decrypted, so it is cleared.
// Handles cloned from this one share the stream, as they share a plain file.
//
//   void* mdb = OpenDecryptingHandle(page0, {fd, nullptr, size}, std::move(pages));
//   ... mdb_close(static_cast<MdbHandle*>(mdb)); // closes fd, frees the decryptor
#include "dac/access/AccessEncryption.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// Where the encrypted pages come from: a file descriptor (owned: closed with
// the stream) or bytes in memory (not owned: they must outlive the handle).
struct TAccessPageSource {
    int Fd = -1;
    const char* Bytes = nullptr;
    int64_t Size = 0;
};

// An MdbHandle* (as void*, like TMdbDatabase::Handle), or nullptr when libmdb
// refuses page 0; the source's descriptor is closed in that case too.
void* OpenDecryptingHandle(const std::string& page0, TAccessPageSource source, size_t pageSize,
                           std::unique_ptr<TAccessPageDecryptor> pages);

} // namespace velmora
