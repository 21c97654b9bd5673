// The cost of pictures beyond the window, on SDL's offscreen driver, one
// measurement a process (so that its peak resident size is its own):
//
//   picture_cost snapshot WxH FILE   a snapshot of WxH written to FILE: its
//                                    time, its tiles, one tile's frame
//                                    time, and the process's resident size
//                                    before and at its peak
//   picture_cost recording SECONDS   the demo spinning at 870x500 on the
//                                    real clock, recorded with Ctrl+R for
//                                    SECONDS into $HOME: frames drawn, files
//                                    written, files a second, and when the
//                                    two keys were pressed (for the swap
//                                    counter's records)
//   picture_cost encoding DIR        the PNG encoder's settings compared:
//                                    8 frames of the demo's spin at 870x500
//                                    and a photo-like picture of 2048x1536,
//                                    each written to DIR with libpng's
//                                    adaptive filter at its default level,
//                                    and with one filter for every row at
//                                    several zlib levels and strategies (one
//                                    thread), the time (median of 5) and the
//                                    size; then the chosen settings on every
//                                    core
//   picture_cost floor FRAMES DIR    the least work a recording could do:
//                                    FRAMES frames of the demo's spin at
//                                    870x500 drawn one after the other and
//                                    each written to DIR by one of as many
//                                    threads as the process has cores
//   picture_cost ticks WxH MODE      100 ticks of the demo's spin at WxH on
//                                    the real clock, MODE plain or record
//                                    (Ctrl+R before the first): their time,
//                                    and the files written
//
// Prints "key value" lines (encoding: one line a setting).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "pictures/OstrelTiles.h"
#include "pictures/PngFile.h"

#include <zlib.h>

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long CurrentKilobytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int Snapshot(int width, int height, const std::string& file) {
  auto* form = NewForm<TBenchForm1>(nullptr, 870, 500);
  // One tile's frame: the largest tile, drawn and read alone, median of 15.
  std::vector<double> tile;
  for (int i = 0; i < 15; ++i) {
    const auto start = TClock::now();
    const TOstrelImage image = CapturePicture(*form, 1024, 1024, 1);
    tile.push_back(Milliseconds(TClock::now() - start));
    if (image.Empty()) return 1;
  }
  std::sort(tile.begin(), tile.end());
  const long before = CurrentKilobytes();
  const auto start = TClock::now();
  std::string reason;
  if (!form->SaveSnapshot(file, width, height, 1, &reason)) {
    std::fprintf(stderr, "picture_cost: %s\n", reason.c_str());
    return 1;
  }
  const double snapshot = Milliseconds(TClock::now() - start);
  const int tiles = ((width + 1023) / 1024) * ((height + 1023) / 1024);
  std::printf("tile_ms %.3f\ntiles %d\nsnapshot_ms %.1f\nrss_before_kb %ld\npeak_rss_kb %ld\n", tile[tile.size() / 2],
              tiles, snapshot, before, PeakKilobytes());
  delete form;
  return 0;
}

int Recording(double seconds) {
  // The main form: closing it ends Run.
  TBenchForm1* form = nullptr;
  Application->CreateForm(form, 870, 500);
  std::uint64_t framesAtStart = 0, framesAtEnd = 0;
  TClock::time_point started, stopped;
  auto* timer = new TTimer(form);
  bool recording = false;
  // Ctrl+R as the window procedure takes it.
  const auto ctrlR = [form] { form->Perform(WM_KEYDOWN, 'R', KF_CONTROL); };
  timer->OnTimer = [&](TObject*) {
    if (!recording) {
      recording = true;
      timer->SetInterval(static_cast<unsigned>(seconds * 1000));
      // The demo draws a frame for every key, before the recording starts.
      ctrlR();
      framesAtStart = form->Frames();
      started = TClock::now();
      return;
    }
    ctrlR();
    framesAtEnd = form->Frames();
    stopped = TClock::now();
    timer->SetEnabled(false);
    form->Close();
  };
  timer->SetInterval(500);  // the spin settles first
  Application->Run();
  // Frames drawn from the first Ctrl+R to the second (the frame the demo
  // draws for that key included).
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::getenv("HOME")))
    if (entry.is_directory() && entry.path().filename().string().rfind("picture_cost-", 0) == 0)
      for (const auto& file : std::filesystem::directory_iterator(entry.path())) files += file.is_regular_file();
  const double elapsed = Milliseconds(stopped - started) / 1000;
  // CLOCK_MONOTONIC, as the swap counter's records.
  const auto ns = [](TClock::time_point t) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  };
  std::printf("drawn %llu\nfiles %zu\nseconds %.3f\nfiles_per_second %.2f\nstarted_ns %lld\nstopped_ns %lld\n",
              static_cast<unsigned long long>(framesAtEnd - framesAtStart), files, elapsed,
              static_cast<double>(files) / elapsed, ns(started), ns(stopped));
  return 0;
}

// A photo-like picture: smooth value noise of several octaves in three
// colours (shapes and shading) with a little per-pixel grain (a sensor's),
// the same on every run.
TOstrelImage PhotoLike(int width, int height) {
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  constexpr int kGrid = 64;
  std::vector<float> lattice(3 * kGrid * kGrid);
  for (float& v : lattice) v = random();
  const auto noise = [&](int channel, float x, float y) {
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const auto at = [&](int i, int j) { return lattice[(channel * kGrid + (j % kGrid)) * kGrid + (i % kGrid)]; };
    const float top = at(x0, y0) + sx * (at(x0 + 1, y0) - at(x0, y0));
    const float bottom = at(x0, y0 + 1) + sx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
    return top + sy * (bottom - top);
  };
  TOstrelImage image;
  image.Width = width;
  image.Height = height;
  image.Channels = 3;
  image.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        float v = 0, amplitude = 0.5f, scale = 1.0f / 256;
        for (int octave = 0; octave < 6; ++octave, amplitude *= 0.5f, scale *= 2)
          v += amplitude * noise(c, static_cast<float>(x) * scale + static_cast<float>(7 * octave),
                                 static_cast<float>(y) * scale + static_cast<float>(3 * octave));
        v += (random() - 0.5f) * 0.03f;
        image.Pixel(x, y)[c] = static_cast<std::uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f));
      }
  return image;
}

int Encoding(const std::string& folder) {
  auto* form = NewForm<TBenchForm1>(nullptr, 870, 500);
  std::vector<TOstrelImage> frames;
  for (int i = 0; i < 8; ++i) {
    StepTimers(250);  // the start-up spin, a quarter of a second a frame
    frames.push_back(CapturePicture(*form, 870, 500, 1));
    if (frames.back().Empty()) return 1;
  }
  delete form;
  const std::vector<TOstrelImage> photo{PhotoLike(2048, 1536)};
  struct TSetting {
    const char* Name;
    TPngEncoding Encoding;
  };
  std::vector<TSetting> settings{{"libpng-adaptive-6", {-1, -1, -1, 1}}};
  static const std::pair<const char*, int> kFilters[] = {{"none", 0}, {"sub", 1}, {"up", 2}, {"paeth", 4}};
  static const std::pair<const char*, int> kStrategies[] = {{"default", Z_DEFAULT_STRATEGY}, {"rle", Z_RLE}};
  static std::vector<std::string> names;  // the settings' names outlive the table
  names.reserve(64);
  for (const auto& [filter, f] : kFilters)
    for (const int level : {1, 2, 3, 4, 6})
      for (const auto& [strategy, z] : kStrategies) {
        if (z == Z_RLE && level != 1) continue;  // the strategy ignores the level
        names.push_back(std::string(filter) + "-" + std::to_string(level) + "-" + strategy);
        settings.push_back({names.back().c_str(), {f, level, z, 1}});
      }
  settings.push_back({"chosen-all-cores", TPngEncoding{}});
  const auto measure = [&](const char* what, const std::vector<TOstrelImage>& images, const TSetting& setting) {
    std::vector<double> times;
    std::uintmax_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
      bytes = 0;
      const auto start = TClock::now();
      for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string path = folder + "/" + what + std::to_string(i) + ".png";
        if (!WritePngFile(path, images[i], {}, true, setting.Encoding).Ok()) return false;
        bytes += std::filesystem::file_size(path);
      }
      times.push_back(Milliseconds(TClock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("encoding %s %s ms %.2f bytes %ju\n", what, setting.Name, times[times.size() / 2], bytes);
    return true;
  };
  for (const TSetting& setting : settings)
    if (!measure("demo", frames, setting) || !measure("photo", photo, setting)) return 1;
  return 0;
}

int Floor(int count, const std::string& folder) {
  auto* form = NewForm<TBenchForm1>(nullptr, 870, 500);
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<int, TOstrelImage>> queue;
  bool done = false;
  const int cores = UsableCores();
  std::vector<std::thread> writers;
  for (int i = 0; i < cores; ++i)
    writers.emplace_back([&] {
      TPngEncoding encoding;
      encoding.Threads = 1;
      for (;;) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done || !queue.empty(); });
        if (queue.empty()) return;
        auto [number, image] = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        changed.notify_all();
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", number);
        WritePngFile(folder + name, image, {}, false, encoding);
      }
    });
  const auto start = TClock::now();
  for (int k = 1; k <= count; ++k) {
    if (k > 1) StepTimers(10);
    TOstrelImage image = CapturePicture(*form, 870, 500, 1);
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queue.size() < static_cast<std::size_t>(2 * cores); });
    queue.emplace_back(k, std::move(image));
    lock.unlock();
    changed.notify_all();
  }
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  changed.notify_all();
  for (std::thread& writer : writers) writer.join();
  const double seconds = Milliseconds(TClock::now() - start) / 1000;
  std::printf("cores %d\nframes %d\nseconds %.3f\nframes_per_second %.1f\n", cores, count, seconds, count / seconds);
  delete form;
  return 0;
}

int Ticks(int width, int height, bool record) {
  TBenchForm1* form = nullptr;
  Application->CreateForm(form, width, height);
  constexpr std::uint64_t kTicks = 100;
  std::uint64_t first = 0;
  TClock::time_point started, stopped;
  auto* timer = new TTimer(form);
  timer->SetInterval(500);  // the spin settles first
  bool counting = false;
  timer->OnTimer = [&](TObject*) {
    if (!counting) {
      counting = true;
      if (record) form->Perform(WM_KEYDOWN, 'R', KF_CONTROL);
      first = form->Frames();
      started = TClock::now();
      timer->SetInterval(5);
      return;
    }
    // Each tick of the spin draws a frame.
    if (form->Frames() - first < kTicks) return;
    stopped = TClock::now();
    if (record) form->Perform(WM_KEYDOWN, 'R', KF_CONTROL);
    timer->SetEnabled(false);
    form->Close();
  };
  Application->Run();
  std::size_t files = 0;
  if (record)
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("HOME")))
      if (entry.is_directory() && entry.path().filename().string().rfind("picture_cost-", 0) == 0)
        for (const auto& file : std::filesystem::directory_iterator(entry.path())) files += file.is_regular_file();
  std::printf("ticks %llu\nseconds %.3f\nfiles %zu\n", static_cast<unsigned long long>(kTicks),
              Milliseconds(stopped - started) / 1000, files);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Application->Initialize();
  int status = 2;
  const std::string mode = argc > 1 ? argv[1] : "";
  int width = 0, height = 0;
  if (mode == "snapshot" && argc == 4 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2)
    status = Snapshot(width, height, argv[3]);
  else if (mode == "encoding" && argc == 3)
    status = Encoding(argv[2]);
  else if (mode == "floor" && argc == 4)
    status = Floor(std::atoi(argv[2]), argv[3]);
  else if (mode == "ticks" && argc == 4 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2)
    status = Ticks(width, height, std::string(argv[3]) == "record");
  else if (mode == "recording" && argc == 3)
    status = Recording(std::atof(argv[2]));
  else
    std::fputs("usage: picture_cost snapshot WxH FILE | recording SECONDS\n", stderr);
  Application->Finalize();
  return status;
}
