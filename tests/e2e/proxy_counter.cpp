// proxy_counter: a library preloaded (LD_PRELOAD) into a Wayland client to
// count its live protocol objects (wl_proxy) from outside. It wraps the
// calls through which other libraries (SDL, libdecor, Mesa) make and end
// proxies: the marshalling calls that return a new object or carry the
// destroy flag, wl_proxy_create and wl_proxy_destroy, and wl_proxy_add_listener
// for the objects the server makes (a data offer, say). Wrappers
// (wl_proxy_create_wrapper) are no objects of the protocol and not counted.
//
// Five times a second, and when the process ends, it writes to the file
// OSTREL_PROXY_LOG (through a temporary file and a rename, so a reader never
// sees half of it) the number of live proxies as "live N", then one line per
// interface: "INTERFACE COUNT", and for the objects still alive the first
// frames of where each was made, so a growth can be traced to its owner.
#include <dlfcn.h>
#include <execinfo.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

extern "C" {

// libwayland-client's types, as its headers declare them (not included: the
// test build needs no Wayland development package).
struct wl_proxy;
struct wl_interface;
struct wl_message {
  const char* name;
  const char* signature;
  const wl_interface** types;
};
struct wl_interface {
  const char* name;
  int version;
  int method_count;
  const wl_message* methods;
  int event_count;
  const wl_message* events;
};
union wl_argument {
  std::int32_t i;
  std::uint32_t u;
  std::int32_t f;
  const char* s;
  void* o;
  std::uint32_t n;
  void* a;
  std::int32_t h;
};

}  // extern "C"

namespace {

constexpr std::uint32_t kMarshalDestroy = 1;
constexpr int kFrames = 12;

struct TLive {
  std::string Interface;
  std::string Where;
};

std::mutex gLock;
std::map<const void*, TLive>* gLive = nullptr;  // never destroyed: read at exit

using TMarshalArray = wl_proxy* (*)(wl_proxy*, std::uint32_t, const wl_interface*, std::uint32_t, std::uint32_t,
                                    wl_argument*);
using TCreate = wl_proxy* (*)(wl_proxy*, const wl_interface*);
using TDestroy = void (*)(wl_proxy*);
using TAddListener = int (*)(wl_proxy*, void (**)(void), void*);
using TGetClass = const char* (*)(wl_proxy*);

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string Where() {
  void* frames[kFrames + 2];
  const int n = backtrace(frames, kFrames + 2);
  std::string where;
  for (int i = 2; i < n; ++i) {
    Dl_info info{};
    char line[256];
    if (dladdr(frames[i], &info) && info.dli_fname) {
      const char* file = std::strrchr(info.dli_fname, '/');
      file = file ? file + 1 : info.dli_fname;
      if (info.dli_sname)
        std::snprintf(line, sizeof line, " %s:%s", file, info.dli_sname);
      else
        std::snprintf(
            line, sizeof line, " %s+%#lx", file,
            static_cast<unsigned long>(static_cast<const char*>(frames[i]) - static_cast<const char*>(info.dli_fbase)));
    } else {
      std::snprintf(line, sizeof line, " %p", frames[i]);
    }
    where += line;
  }
  return where;
}

void Made(const wl_proxy* proxy, const char* interface) {
  if (!proxy) return;
  std::string where = Where();
  const std::lock_guard<std::mutex> hold(gLock);
  if (!gLive) gLive = new std::map<const void*, TLive>;
  gLive->insert_or_assign(proxy, TLive{interface ? interface : "?", std::move(where)});
}

void Ended(const wl_proxy* proxy) {
  const std::lock_guard<std::mutex> hold(gLock);
  if (gLive) gLive->erase(proxy);
}

bool Known(const wl_proxy* proxy) {
  const std::lock_guard<std::mutex> hold(gLock);
  return gLive && gLive->count(proxy) != 0;
}

void Report() {
  const char* path = std::getenv("OSTREL_PROXY_LOG");
  if (!path) return;
  const std::string temporary = std::string(path) + ".part";
  FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) return;
  const std::lock_guard<std::mutex> hold(gLock);
  std::map<std::string, int> byInterface;
  std::map<std::string, int> byWhere;
  if (gLive)
    for (const auto& [proxy, live] : *gLive) {
      ++byInterface[live.Interface];
      ++byWhere[live.Interface + ":" + live.Where];
    }
  std::fprintf(out, "live %zu\n", gLive ? gLive->size() : 0);
  for (const auto& [interface, n] : byInterface) std::fprintf(out, "%s %d\n", interface.c_str(), n);
  for (const auto& [where, n] : byWhere) std::fprintf(out, "# %d x %s\n", n, where.c_str());
  if (std::fclose(out) == 0) std::rename(temporary.c_str(), path);
}

// The reports while the program runs, from a thread of the library's own
// (detached: it ends with the process).
struct TReports {
  TReports() {
    if (!std::getenv("OSTREL_PROXY_LOG")) return;
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Report();
      }
    }).detach();
  }
  ~TReports() { Report(); }
} gReports;

}  // namespace

extern "C" {

wl_proxy* wl_proxy_marshal_array_flags(wl_proxy* proxy, std::uint32_t opcode, const wl_interface* interface,
                                       std::uint32_t version, std::uint32_t flags, wl_argument* args) {
  static const auto next = Next<TMarshalArray>("wl_proxy_marshal_array_flags");
  if (flags & kMarshalDestroy) Ended(proxy);
  wl_proxy* made = next(proxy, opcode, interface, version, flags, args);
  if (made) Made(made, interface ? interface->name : nullptr);
  return made;
}

// The variadic form the protocol's inline functions call; the request's
// message is found from the proxy's interface (the first word of a proxy).
wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, std::uint32_t opcode, const wl_interface* interface,
                                 std::uint32_t version, std::uint32_t flags, ...) {
  const wl_interface* own = *reinterpret_cast<const wl_interface* const*>(proxy);
  // The request's arguments, read the way the library reads them (by the
  // message's signature; '?' and the version digits take none).
  wl_argument args[20] = {};
  int count = 0;
  va_list ap;
  va_start(ap, flags);
  for (const char* s = own->methods[opcode].signature; *s && count < 20; ++s) {
    switch (*s) {
      case 'i':
      case 'f':
      case 'h': args[count++].i = va_arg(ap, std::int32_t); break;
      case 'u': args[count++].u = va_arg(ap, std::uint32_t); break;
      case 's': args[count++].s = va_arg(ap, const char*); break;
      case 'o':
      case 'n':
      case 'a': args[count++].o = va_arg(ap, void*); break;
      default: break;
    }
  }
  va_end(ap);
  return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, args);
}

wl_proxy* wl_proxy_create(wl_proxy* factory, const wl_interface* interface) {
  static const auto next = Next<TCreate>("wl_proxy_create");
  wl_proxy* made = next(factory, interface);
  Made(made, interface ? interface->name : nullptr);
  return made;
}

void wl_proxy_destroy(wl_proxy* proxy) {
  static const auto next = Next<TDestroy>("wl_proxy_destroy");
  Ended(proxy);
  next(proxy);
}

int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
  static const auto next = Next<TAddListener>("wl_proxy_add_listener");
  static const auto getClass = Next<TGetClass>("wl_proxy_get_class");
  if (proxy && !Known(proxy)) Made(proxy, getClass ? getClass(proxy) : nullptr);
  return next(proxy, implementation, data);
}

}  // extern "C"
