// SPDX-License-Identifier: MIT
// Preloaded into a program under test (LD_PRELOAD), makes its allocations
// fail from a chosen one on, as when memory runs out.
//   ZELCUST_FAIL_ALLOC=N    the N-th allocation (from 1) and every later one fail
//   ZELCUST_FAIL_ALLOC=N!   only the N-th fails
//   ZELCUST_COUNT_ALLOC=F   the number of allocations is written to file F at exit
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {

// The preloaded library's own state: one process, one counter.
unsigned long calls = 0;
unsigned long fail_at = 0;  // 0: never
bool only_once = false;
bool configured = false;

bool fails() {
  if (!configured) {
    configured = true;
    if (const char* v = getenv("ZELCUST_FAIL_ALLOC")) {
      fail_at = strtoul(v, nullptr, 10);
      only_once = strchr(v, '!') != nullptr;
    }
  }
  ++calls;
  if (fail_at == 0 || calls < fail_at || (only_once && calls > fail_at)) return false;
  errno = ENOMEM;
  return true;
}

__attribute__((destructor)) void report() {
  const char* path = getenv("ZELCUST_COUNT_ALLOC");
  if (!path) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%lu\n", calls);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (write(fd, text, static_cast<size_t>(n)) != n) {
  }
  close(fd);
}

}  // namespace

extern "C" void* malloc(size_t size) { return fails() ? nullptr : __libc_malloc(size); }
extern "C" void* calloc(size_t n, size_t size) { return fails() ? nullptr : __libc_calloc(n, size); }
extern "C" void* realloc(void* p, size_t size) { return fails() ? nullptr : __libc_realloc(p, size); }
