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
//
// Prints "key value" lines.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "pictures/OstrelTiles.h"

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

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Application->Initialize();
  int status = 2;
  const std::string mode = argc > 1 ? argv[1] : "";
  int width = 0, height = 0;
  if (mode == "snapshot" && argc == 4 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2)
    status = Snapshot(width, height, argv[3]);
  else if (mode == "recording" && argc == 3)
    status = Recording(std::atof(argv[2]));
  else
    std::fputs("usage: picture_cost snapshot WxH FILE | recording SECONDS\n", stderr);
  Application->Finalize();
  return status;
}
