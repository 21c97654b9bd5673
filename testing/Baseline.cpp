// Frames against baselines: the pixel comparison, the picture of the
// difference, and the files a failed comparison leaves for the developer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "OstrelTesting.h"
#include "pictures/PngErrorText.h"
#include "pictures/PngFile.h"

namespace {

namespace fs = std::filesystem;

// An unset variable and one set to nothing both come back as an empty string, so one empty() test
// at the caller covers both; building a std::string from the null getenv returns would be
// undefined.
std::string Environment(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? value : "";
}

// A baseline's name is a file name, never a path: letters, digits, '.',
// '-' and '_', not starting with a dot.
bool ValidName(const std::string& name) {
  // The emptiness test has to come first: front() on an empty string is undefined.
  if (name.empty() || name.front() == '.') return false;
  // Plain ranges keep the locale out of it and simply refuse the bytes of a UTF-8 letter, which
  // are negative where char is signed and would be undefined input to isalnum.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

std::string Reason(TPngError error, const std::string& detail) {
  return PngErrorText(error, detail, TPngErrorWords::English);
}

std::string Size(const TOstrelImage& image) {
  return std::to_string(image.Width) + " x " + std::to_string(image.Height);
}

// The channel c of pixel (x, y); 255 for the alpha an RGB image does not
// store.
int Channel(const TOstrelImage& image, int x, int y, int c) {
  // An RGB pixel therefore equals an RGBA one with the same colours and alpha 255; against alpha
  // 250 the fourth channel differs by 5.
  if (c >= image.Channels) return 255;
  return image.Pixel(x, y)[c];
}

// Why an image's pixels cannot be read as its size says; empty when they
// can.
std::string Malformed(const TOstrelImage& image) {
  // Negative sizes are ruled out before the casts below, which would turn -1 into a huge unsigned
  // number.
  if (image.Width < 0 || image.Height < 0) return "has a negative size (" + Size(image) + ")";
  if (image.Channels != 3 && image.Channels != 4)
    return "has " + std::to_string(image.Channels) + " channels, not 3 or 4";
  // Each factor is widened before multiplying: 40000 x 30000 x 4 is 4,800,000,000, past a 32-bit
  // int.
  const std::size_t expected = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) *
                               static_cast<std::size_t>(image.Channels);
  if (image.Pixels.size() != expected)
    return "has " + std::to_string(image.Pixels.size()) + " bytes of pixels where " + Size(image) + " x " +
           std::to_string(image.Channels) + " channels need " + std::to_string(expected);
  return {};
}

// Writes what a failed comparison leaves in the output folder; says in
// Written what went where, and why what did not.
struct TOutput {
  fs::path Folder;
  std::string Name;
  std::string Written;

  void Write(const char* suffix, const TOstrelImage& image) {
    const fs::path path = Folder / (Name + suffix);
    std::error_code error;
    // The error is dropped on purpose of the next step: without a folder the PNG write fails, and
    // its reason lands in Written.
    fs::create_directories(Folder, error);
    const TPngWriteResult written = WritePngFile(path.string(), image, {}, true);
    // Each entry begins with a newline, so the caller can append Written to its one-line message
    // as it is.
    Written += written.Ok() ? "\n  wrote " + path.string()
                            : "\n  could not write " + path.string() + ": " + Reason(written.Error, written.Detail);
  }
};

}  // namespace

// Works in two phases: both images are checked first, because the loop then reads pixels relying
// on their arrays matching their sizes; after that every position of the enclosing size is counted
// and painted in one pass.
TImageDifference DifferenceOf(const TOstrelImage& Actual, const TOstrelImage& Expected, int Tolerance) {
  TImageDifference d;
  const int width = std::max(Actual.Width, Expected.Width);
  const int height = std::max(Actual.Height, Expected.Height);
  for (const auto& [image, which] :
       {std::pair{&Actual, "the actual image"}, std::pair{&Expected, "the expected image"}}) {
    if (const std::string problem = Malformed(*image); !problem.empty()) {
      d.Result = TTestResult::Fail(std::string("DifferenceOf: ") + which + " " + problem);
      // Clamping to 1 keeps a negative size out of the unsigned product and Total above zero: two
      // images of -5 x 10 give 1 x 10, so 10 of 10 pixels differ.
      d.Total = static_cast<std::uint64_t>(std::max(width, 1)) * static_cast<std::uint64_t>(std::max(height, 1));
      d.Differing = d.Total;
      d.LargestChannelDifference = 255;
      return d;
    }
  }
  // Neither image has a column, or neither has a row: Total stays 0, Picture stays empty and
  // Result stays passed, so a caller dividing by Total must test it first.
  if (width <= 0 || height <= 0) return d;
  d.Picture.Width = width;
  d.Picture.Height = height;
  d.Picture.Channels = 3;
  d.Picture.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  d.Total = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Both images are aligned at the top left. Sizes 4 x 2 and 2 x 4 are compared over 4 x 4:
      // the 4 shared pixels are measured, the other 12 count as differing.
      const bool inActual = x < Actual.Width && y < Actual.Height;
      const bool inExpected = x < Expected.Width && y < Expected.Height;
      int largest = 255;
      if (inActual && inExpected) {
        largest = 0;
        // The larger channel count is used, so alpha is compared as soon as one image stores it;
        // Channel supplies the other's.
        const int channels = std::max(Actual.Channels, Expected.Channels);
        for (int c = 0; c < channels; ++c)
          largest = std::max(largest, std::abs(Channel(Actual, x, y, c) - Channel(Expected, x, y, c)));
      }
      // Taken before the tolerance is applied: with a tolerance of 2 and no channel off by more,
      // Differing is 0 while this may still be 2.
      d.LargestChannelDifference = std::max(d.LargestChannelDifference, largest);
      std::uint8_t* out = d.Picture.Pixel(x, y);
      // A pixel only one image has (or neither, crosswise sizes) differs
      // whatever the tolerance.
      if (!inActual || !inExpected || largest > Tolerance) {
        ++d.Differing;
        out[0] = 255;
        out[1] = 0;
        out[2] = 0;
      } else {
        // A dimmed grey of the frame, so that red stands out wherever it is.
        const TOstrelImage& source = inActual ? Actual : Expected;
        const double luminance =
            0.299 * Channel(source, x, y, 0) + 0.587 * Channel(source, x, y, 1) + 0.114 * Channel(source, x, y, 2);
        // Maps black to 48 and white to about 176, which fits a byte and stays clear of both ends;
        // alpha plays no part.
        const auto grey = static_cast<std::uint8_t>(48 + std::lround(luminance * 0.5));
        out[0] = out[1] = out[2] = grey;
      }
    }
  }
  return d;
}

// The order matters: name, frame and folder are checked before any file is touched, update mode
// returns before the old baseline is read, and only then are the images compared. Each failure is
// returned as a result starting with the baseline's name.
TTestResult CompareWithBaseline(const TOstrelImage& Image, const std::string& Name, const TCompareOptions& Options) {
  const std::string what = "baseline \"" + Name + "\": ";
  if (!ValidName(Name))
    return TTestResult::Fail(what + "not a usable name (letters, digits, '.', '-', '_', not starting with '.')");
  // Stands ahead of the update branch, so a malformed frame is never written as a baseline.
  if (Image.Empty() || (Image.Channels != 3 && Image.Channels != 4) ||
      Image.Pixels.size() != static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height) *
                                 static_cast<std::size_t>(Image.Channels))
    return TTestResult::Fail(what + "the frame is empty or malformed (" + Size(Image) + ", " +
                             std::to_string(Image.Channels) + " channels)");

  // The option wins over the environment. Having neither is an error here, whereas the output
  // folder below has a default.
  const std::string baselineDir =
      Options.BaselineDir.empty() ? Environment("OSTREL_BASELINE_DIR") : Options.BaselineDir;
  if (baselineDir.empty())
    return TTestResult::Fail(what +
                             "no baseline folder: set OSTREL_BASELINE_DIR (ostrel_add_viewer_test does) "
                             "or TCompareOptions::BaselineDir");
  std::string outputDir = Options.OutputDir.empty() ? Environment("OSTREL_TEST_OUTPUT_DIR") : Options.OutputDir;
  if (outputDir.empty()) outputDir = "ostrel-test-output";
  const fs::path baseline = fs::path(baselineDir) / (Name + ".png");
  // Only holds the names; the folder is created at the first Write, so a pass creates none.
  TOutput output{outputDir, Name, {}};

  // Only the exact value 1 switches to updating; anything else compares as usual.
  if (Environment("OSTREL_UPDATE_BASELINES") == "1") {
    std::error_code error;
    fs::create_directories(baselineDir, error);
    const TPngWriteResult written = WritePngFile(baseline.string(), Image, {}, true);
    if (!written.Ok())
      return TTestResult::Fail(what + "OSTREL_UPDATE_BASELINES=1, but " + baseline.string() + " " +
                               Reason(written.Error, written.Detail));
    const std::string message = "OSTREL_UPDATE_BASELINES=1: wrote the frame as the baseline " + baseline.string();
    std::fprintf(stderr, "ostrel-testing: %s\n", message.c_str());
    return TTestResult::Pass(message);
  }

  const TPngReadResult read = ReadPngFile(baseline.string());
  if (!read.Ok()) {
    // Only the frame can be left here: without a readable baseline there is nothing to copy or to
    // diff.
    output.Write(".actual.png", Image);
    std::error_code error;
    // CannotOpen alone is not enough, since a file that exists may also refuse to open; that case
    // gets the reader's own reason instead.
    const bool missing = read.Error == TPngError::CannotOpen && !fs::exists(baseline, error);
    const std::string problem = missing ? "there is no baseline " + baseline.string()
                                        : "the baseline " + baseline.string() + " " + Reason(read.Error, read.Detail);
    return TTestResult::Fail(what + problem + output.Written +
                             "\n  (OSTREL_UPDATE_BASELINES=1 writes the frames as the baselines)");
  }

  const TImageDifference d = DifferenceOf(Image, read.Image, Options.Tolerance);
  if (!d.Result) return TTestResult::Fail(what + d.Result.Message);
  const bool otherSize = Image.Width != read.Image.Width || Image.Height != read.Image.Height;
  // With the default share of 0.001, a 320 x 240 frame has 76800 pixels, so 76 differing ones pass
  // and 77 fail. A Total of 0 counts as wholly different, not as a match.
  const double share = d.Total ? static_cast<double>(d.Differing) / static_cast<double>(d.Total) : 1.0;
  // Size is tested apart from the share, since one extra row on 2000 is only about 0.05 % of the
  // pixels and would slip under the default limit.
  if (otherSize || share > Options.MaxDifferingShare) {
    output.Write(".actual.png", Image);
    output.Write(".baseline.png", read.Image);
    output.Write(".diff.png", d.Picture);
    char numbers[160];
    // The casts match %llu, as std::uint64_t may be unsigned long; snprintf cuts the text at the
    // buffer's end instead of running past it.
    std::snprintf(numbers, sizeof numbers,
                  "%llu of %llu pixels (%.4f %%) differ by more than %d (by up to %d); allowed %.4f %%",
                  static_cast<unsigned long long>(d.Differing), static_cast<unsigned long long>(d.Total), share * 100,
                  Options.Tolerance, d.LargestChannelDifference, Options.MaxDifferingShare * 100);
    const std::string problem =
        otherSize ? "the frame is " + Size(Image) + ", the baseline " + baseline.string() + " is " + Size(read.Image)
                  : "the frame differs from " + baseline.string() + ": " + numbers;
    return TTestResult::Fail(what + problem + output.Written);
  }

  // A pass leaves no files of an earlier failure behind.
  for (const char* suffix : {".actual.png", ".baseline.png", ".diff.png"}) {
    // A file that is not there is the usual case, and one that cannot be removed does not turn the
    // pass into a failure.
    std::error_code error;
    fs::remove(fs::path(outputDir) / (Name + suffix), error);
  }
  return TTestResult::Pass(what + "matches " + baseline.string() + " (" + std::to_string(d.Differing) +
                           " pixels beyond the tolerance)");
}
