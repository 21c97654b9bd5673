// The leak check at exit survives a dynamic TLS block that malloc placed 16
// bytes past a page boundary, the layout the sanitizer runtime mistakes for
// an old glibc's block header (scripts/sanitizer-options.sh).
//
// Each attempt starts a thread that fills the module's block's size class up
// to the place just before such an address, then touches the module's data,
// which makes glibc allocate the thread's block there. The thread then waits,
// so its block is still live when the leak check runs at exit. Exits 0 when
// the check passes, 77 (skipped) when no attempt got that layout.
//
//   tls_block_at_exit MODULE
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMisreadOffset = 16;  // the old header's size
constexpr std::size_t kBlockSize = 24;         // tls_module_data's size

bool AtMisreadOffset(const void* address) {
  return reinterpret_cast<std::uintptr_t>(address) % kPage == kMisreadOffset;
}

// Allocates blocks of the module's size until the next one, at the stride
// of the last two, would start at the misread offset. They stay allocated
// and referenced, so they are no leak.
void FillUpToMisreadOffset(std::vector<void*>& kept) {
  for (int i = 0; i < 100000; ++i) {
    kept.push_back(std::malloc(kBlockSize));
    if (kept.size() < 2) continue;
    const auto last = reinterpret_cast<std::uintptr_t>(kept.back());
    const auto stride = last - reinterpret_cast<std::uintptr_t>(kept[kept.size() - 2]);
    if (AtMisreadOffset(reinterpret_cast<void*>(last + stride))) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tls_block_at_exit MODULE\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  if (!module) {
    std::fprintf(stderr, "tls_block_at_exit: %s\n", dlerror());
    return 2;
  }
  auto module_data = reinterpret_cast<char* (*)()>(dlsym(module, "TlsModuleData"));
  if (!module_data) {
    std::fprintf(stderr, "tls_block_at_exit: %s has no TlsModuleData\n", argv[1]);
    return 2;
  }
  // Reachable from a global until exit: the blocks are no leak.
  static auto& kept = *new std::vector<void*>;
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::promise<char*> touched;
    std::thread([&touched, module_data] {
      FillUpToMisreadOffset(kept);
      char* data = module_data();
      data[0] = 1;
      touched.set_value(data);
      for (;;) pause();
    }).detach();
    char* data = touched.get_future().get();
    if (AtMisreadOffset(data)) {
      std::printf("thread %d's block is at %p; the leak check runs at exit\n", attempt, static_cast<void*>(data));
      return 0;
    }
  }
  std::printf("no attempt placed a block at the misread offset\n");
  return 77;
}
