#pragma once
// Writes of the DBF files, and a full device simulated for tests.
//
// Every write of a table, memo, index or sort file goes through
// DbfWriteFully. A test can give the process a budget of bytes that writes
// may add to files: each byte a write puts past a file's end takes from it,
// bytes cut off or deleted give back, and a write that finds the budget
// spent writes what fits and fails with ENOSPC, as a full device does (a
// small file system needs root to mount; this works anywhere).
//
//   SetDBFWriteLimit(64 * 1024);        // every file of the process
//   SetDBFWriteLimit(0, ".FPT");        // memo files only: the next one that grows fails
//   SetDBFWriteLimit(-1);               // no limit
//
// A run of the program takes the budget from the environment variable
// VELMORA_DBF_WRITE_LIMIT ("bytes" or "bytes,suffix"); child processes
// inherit it.
//
// For crash tests the budget can instead count every byte written (growing
// a file or not) and end the process with SIGKILL once it is spent, with
// the last write cut where the budget ends: a kill at an exact moment.
//   SetDBFWriteLimit(12345, {}, TDBFLimitAction::Kill);
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

enum class TDBFLimitAction { FullDevice, Kill };

// bytes < 0: no limit. fileSuffix (compared ignoring case): only files whose
// names end with it take from the budget.
void SetDBFWriteLimit(int64_t bytes, const std::string& fileSuffix = {},
                      TDBFLimitAction action = TDBFLimitAction::FullDevice);
// The budget left, -1 without a limit.
int64_t DBFWriteLimitLeft();

// Writes count bytes at position of an open file (retrying interrupted and
// short writes); returns how many were written and sets error to the
// system's error number when that is fewer (0 when all went).
size_t DbfWriteFully(int fd, const std::string& fileName, int64_t position, const void* data, size_t count,
                     int& error);
// A file was cut from oldSize to newSize (or deleted: newSize 0): the
// bytes go back to the budget.
void DbfNoteShrink(const std::string& fileName, int64_t oldSize, int64_t newSize);

} // namespace velmora
