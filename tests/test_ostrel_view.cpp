// A view's text (written, read back bit for bit, refused with a reason),
// and the pure parts of a snapshot: the pictures folder from user-dirs.dirs
// and the file names.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "Ostrel.h"
#include "pictures/PicturesFolder.h"
#include "pictures/SnapshotName.h"

namespace {

// Turns the five floats into their raw 32-bit patterns, so that a comparison tells -0 from 0,
// which == on floats takes as equal. Fields of the view beyond these five, such as the one named
// py= in a reason further down, are not compared.
std::vector<std::uint32_t> Bits(const TOstrelView& v) {
  return {std::bit_cast<std::uint32_t>(v.R), std::bit_cast<std::uint32_t>(v.Phi), std::bit_cast<std::uint32_t>(v.Theta),
          std::bit_cast<std::uint32_t>(v.X), std::bit_cast<std::uint32_t>(v.Y)};
}

struct TRoundTrip {
  TOstrelView View;
  const char* Text;  // as written
};

// Each text is the shortest decimal that still reads back to the same float. 1/3 needs eight
// digits, 0.33333334, while the smallest denormal, about 1.4e-45, is told from its neighbours by
// one digit and is written 1e-45. Exponents have at least two digits, as in 1e-07.
const TRoundTrip kRoundTrips[] = {
    {{10, 350, 0, 0, 0}, "ostrel-view/1 r=10 phi=350 theta=0 x=0 y=0"},
    {{1e-30f, 1e30f, -0.0f, 0.1f, -2.5f}, "ostrel-view/1 r=1e-30 phi=1e+30 theta=-0 x=0.1 y=-2.5"},
    {{0.33333334f, 123456.79f, 1.0000001f, -3.1415927f, 16777216.0f},
     "ostrel-view/1 r=0.33333334 phi=123456.79 theta=1.0000001 x=-3.1415927 y=16777216"},
    {{FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(), -FLT_MIN},
     "ostrel-view/1 r=3.4028235e+38 phi=-3.4028235e+38 theta=1.1754944e-38 x=1e-45 y=-1.1754944e-38"},
    {{7.0064923e-45f, 359.99997f, -720.5f, 1e-7f, 65504.004f},
     "ostrel-view/1 r=7e-45 phi=359.99997 theta=-720.5 x=1e-07 y=65504.004"},
};

// Shared by the test in the default locale and the one under a decimal comma, so both hold the
// same texts. A failed ASSERT here leaves only this function: the remaining rows are skipped, but
// the calling test goes on.
void ExpectRoundTrips() {
  for (const TRoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(c.View.ToText(), c.Text);
    // Starts from values that no row has in the same field, so a field the reader forgot to set
    // shows up as a difference.
    TOstrelView read{1, 2, 3, 4, 5};
    std::string reason;
    ASSERT_TRUE(TOstrelView::FromText(c.View.ToText(), read, reason)) << reason;
    EXPECT_EQ(Bits(read), Bits(c.View));
  }
}

TEST(ViewText, RoundTripsBitForBit) { ExpectRoundTrips(); }

// A locale whose decimal separator is a comma, set for the scope.
class TCommaLocale {
 public:
  // Tries the names in turn and keeps the first locale that is installed and really has a decimal
  // comma. If none fits, Name stays empty and the test using it skips itself.
  TCommaLocale() {
    for (const char* name : {"pl_PL.UTF-8", "pl_PL.utf8", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
      // setlocale returns null, and changes nothing, when the system lacks that locale.
      if (!std::setlocale(LC_ALL, name)) continue;
      // The std::string on the right makes this a comparison of characters; two plain char
      // pointers would be compared by address.
      if (std::localeconv()->decimal_point == std::string(",")) {
        Name = name;
        // setlocale reaches the C library only. C++ streams take the global std::locale when they
        // are constructed, so that has to change too.
        std::locale::global(std::locale(name));
        return;
      }
    }
    // A candidate that was installed but had no comma would otherwise stay in force after the
    // loop.
    std::setlocale(LC_ALL, "C");
  }
  // Goes back to the "C" locale, in which a C++ program starts, and not to one saved by the
  // constructor. Without this, later tests in the same process would run with a decimal comma.
  ~TCommaLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
  // A copy's destructor would reset the locale while the first object is still relied on.
  TCommaLocale(const TCommaLocale&) = delete;
  TCommaLocale& operator=(const TCommaLocale&) = delete;
  std::string Name;
};

TEST(ViewText, IsTheSameInALocaleWithADecimalComma) {
  const TCommaLocale locale;
  // GTEST_SKIP returns from the test, so nothing below runs without a comma in force; the
  // destructor still does.
  if (locale.Name.empty()) GTEST_SKIP() << "no locale with a decimal comma (scripts/install-deps makes pl_PL.UTF-8)";
  SCOPED_TRACE(locale.Name);
  ExpectRoundTrips();
  // The comma form of a number is not a number here either.
  TOstrelView view;
  std::string reason;
  EXPECT_FALSE(TOstrelView::FromText("ostrel-view/1 r=2,5 phi=0 theta=0 x=0 y=0", view, reason));
}

TEST(ViewText, ReadsFieldsInAnyOrderAmongBlanksAndUnknownFields) {
  struct Case {
    const char* Text;
    TOstrelView Expected;
  };
  // Blanks may be spaces, tabs or line ends, and an unknown field passes even with no value, as
  // zoom= does. Numbers may take any of the decimal forms shown: 0.4e1 is 4 and 500e-2 is 5. 1e-40
  // is below the smallest normal float but has to be kept as a denormal.
  const Case cases[] = {
      {"ostrel-view/1 y=5 x=4 theta=3 phi=2 r=1", {1, 2, 3, 4, 5}},
      {"  ostrel-view/1   r=1\tphi=2  theta=3 x=4 y=5 \n", {1, 2, 3, 4, 5}},
      {"ostrel-view/1 fov=45 r=1 phi=2 theta=3 note=zażółć x=4 y=5 zoom=", {1, 2, 3, 4, 5}},
      {"ostrel-view/1 r=1e0 phi=2.000 theta=3e+0 x=0.4e1 y=500e-2", {1, 2, 3, 4, 5}},
      {"ostrel-view/1 r=1e-40 phi=-0 theta=1e-40 x=.5 y=-2", {1e-40f, -0.0f, 1e-40f, 0.5f, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TOstrelView read;
    std::string reason;
    ASSERT_TRUE(TOstrelView::FromText(c.Text, read, reason)) << reason;
    EXPECT_EQ(Bits(read), Bits(c.Expected));
  }
}

TEST(ViewText, RefusesWithAReasonAndLeavesTheViewAlone) {
  struct Case {
    const char* Text;
    const char* Reason;
  };
  // The version is matched whole, so /10 is not read as /1. 1e-50 is refused because it would
  // round to zero, unlike a denormal. The last three rows show quoted text cut to at most 40 bytes
  // without splitting a letter: twenty two-byte ą fit exactly, but after a one-byte a only
  // nineteen do, making 39.
  const Case cases[] = {
      {"", "Brak tekstu widoku"},
      {" \n\t", "Brak tekstu widoku"},
      {"Kamera: R=10, Phi=0", "To nie jest widok: „Kamera:”"},
      {"ostrel-view r=1 phi=2 theta=3 x=4 y=5", "To nie jest widok: „ostrel-view”"},
      {"ostrel-view/2 r=1 phi=2 theta=3 x=4 y=5", "Nieobsługiwana wersja widoku: „ostrel-view/2”"},
      {"ostrel-view/10 r=1 phi=2 theta=3 x=4 y=5", "Nieobsługiwana wersja widoku: „ostrel-view/10”"},
      {"ostrel-view/1", "W widoku brak pola r="},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4", "W widoku brak pola y="},
      {"ostrel-view/1 r=1 phi=2 x=4 y=5", "W widoku brak pola theta="},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4 y=5 r=6", "Pole r= występuje w widoku dwa razy"},
      {"ostrel-view/1 r=nan phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest liczbą skończoną: „nan”"},
      {"ostrel-view/1 r=1 phi=inf theta=3 x=4 y=5", "Wartość pola phi= nie jest liczbą skończoną: „inf”"},
      {"ostrel-view/1 r=1 phi=2 theta=-infinity x=4 y=5", "Wartość pola theta= nie jest liczbą skończoną: „-infinity”"},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=1e39 y=5", "Wartość pola x= nie mieści się w liczbie 32-bitowej: „1e39”"},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4 y=-3.5e38",
       "Wartość pola y= nie mieści się w liczbie 32-bitowej: „-3.5e38”"},
      {"ostrel-view/1 r=1e-50 phi=2 theta=3 x=4 y=5", "Wartość pola r= nie mieści się w liczbie 32-bitowej: „1e-50”"},
      {"ostrel-view/1 r=0 phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest dodatnia: „0”"},
      {"ostrel-view/1 r=-0 phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest dodatnia: „-0”"},
      {"ostrel-view/1 phi=2 theta=3 x=4 y=5 r=-2.5", "Wartość pola r= nie jest dodatnia: „-2.5”"},
      {"ostrel-view/1 r= phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest liczbą: „”"},
      {"ostrel-view/1 r=10m phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest liczbą: „10m”"},
      {"ostrel-view/1 r=+1 phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest liczbą: „+1”"},
      {"ostrel-view/1 r=0x10 phi=2 theta=3 x=4 y=5", "Wartość pola r= nie jest liczbą: „0x10”"},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4 y=5 extra", "Pole widoku bez postaci klucz=wartość: „extra”"},
      {"ostrel-view/1 =1 r=1 phi=2 theta=3 x=4 y=5", "Pole widoku bez postaci klucz=wartość: „=1”"},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4 y=5555555555555555555555555555555555555555555555555x",
       "Wartość pola y= nie jest liczbą: „5555555555555555555555555555555555555555…”"},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4 y=5 ąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąą",
       "Pole widoku bez postaci klucz=wartość: „ąąąąąąąąąąąąąąąąąąąą…”"},
      {"ostrel-view/1 r=1 phi=2 theta=3 x=4 y=5 aąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąąą",
       "Pole widoku bez postaci klucz=wartość: „aąąąąąąąąąąąąąąąąąąą…”"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TOstrelView view{1, 2, 3, 4, 5};
    std::string reason;
    EXPECT_FALSE(TOstrelView::FromText(c.Text, view, reason));
    // Reasons are compared in full, so rewording a message means changing this table too.
    EXPECT_EQ(reason, c.Reason);
    // The inner parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(view, (TOstrelView{1, 2, 3, 4, 5}));
  }
}

TEST(OstrelView, IsUsableWithFiniteValuesAndAPositiveDistance) {
  struct Case {
    TOstrelView View;
    const char* Reason;  // empty: usable
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Angles have no range: -720 and 1e30 pass. NaN is reported as not finite, not as not positive,
  // though it fails both conditions. The row with eight values reaches past Y and shows that the
  // later fields are checked as well.
  const Case cases[] = {
      {{10, 0, 0, 0, 0}, ""},
      {{std::numeric_limits<float>::denorm_min(), -720, 1e30f, -3, 3}, ""},
      {{0, 0, 0, 0, 0}, "Wartość pola r= nie jest dodatnia: „0”"},
      {{-1, 0, 0, 0, 0}, "Wartość pola r= nie jest dodatnia: „-1”"},
      {{nan, 0, 0, 0, 0}, "Wartość pola r= nie jest liczbą skończoną"},
      {{inf, 0, 0, 0, 0}, "Wartość pola r= nie jest liczbą skończoną"},
      {{1, 0, -inf, 0, 0}, "Wartość pola theta= nie jest liczbą skończoną"},
      {{1, 0, 0, 0, nan}, "Wartość pola y= nie jest liczbą skończoną"},
      {{1, 0, 0, 0, 0, 0, inf, 0}, "Wartość pola py= nie jest liczbą skończoną"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reason);
    std::string reason;
    // The expected answer comes from the reason itself: an empty one means the view is usable.
    EXPECT_EQ(c.View.Usable(&reason), c.Reason[0] == '\0');
    EXPECT_EQ(reason, c.Reason);
    // Asking without a place for the reason must give the same answer.
    EXPECT_EQ(c.View.Usable(), c.Reason[0] == '\0');
  }
}

TEST(PicturesFolder, FollowsUserDirsAsXdgUserDirDoes) {
  struct Case {
    const char* What;
    const char* UserDirs;
    const char* Expected;
  };
  // Whatever does not yield an absolute path falls back to the home folder. Only $HOME is
  // expanded, even in single quotes, where a shell would not; other variables and $(...) stay as
  // text. A # begins a comment only at the start of a word outside quotes, so a#b keeps it.
  const Case cases[] = {
      {"no file", "", "/home/ala"},
      {"the usual line", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Pulpit\"\nXDG_PICTURES_DIR=\"$HOME/Obrazy\"\n",
       "/home/ala/Obrazy"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/zdjęcia\"", "/srv/zdjęcia"},
      {"unquoted, with a trailing slash", "XDG_PICTURES_DIR=$HOME/Pictures/", "/home/ala/Pictures"},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"", "/home/ala"},
      {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", "/home/ala/b"},
      {"commented out", "#XDG_PICTURES_DIR=\"$HOME/a\"", "/home/ala"},
      {"indented", "  XDG_PICTURES_DIR=\"$HOME/a\"", "/home/ala/a"},
      {"escaped quote and space", "XDG_PICTURES_DIR=\"$HOME/moje \\\"foto\\\"\"", "/home/ala/moje \"foto\""},
      {"a comment after the value", "XDG_PICTURES_DIR=\"$HOME/a\" # mine", "/home/ala/a"},
      {"single quotes", "XDG_PICTURES_DIR='$HOME/a'", "/home/ala/a"},
      {"another variable stays as it is", "XDG_PICTURES_DIR=\"/x/$USER/a\"", "/x/$USER/a"},
      {"a command is text", "XDG_PICTURES_DIR=\"/x/$(touch /tmp/p)\"", "/x/$(touch /tmp/p)"},
      {"$HOMEX is not $HOME", "XDG_PICTURES_DIR=\"$HOMEX/a\"", "/home/ala"},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"", "/home/ala"},
      {"empty", "XDG_PICTURES_DIR=\"\"", "/home/ala"},
      {"another folder only", "XDG_MUSIC_DIR=\"$HOME/Muzyka\"", "/home/ala"},
      {"a longer key", "XDG_PICTURES_DIRS=\"$HOME/a\"", "/home/ala"},
      {"CRLF line ends", "XDG_PICTURES_DIR=\"$HOME/a\"\r\n", "/home/ala/a"},
      {"a # inside quotes", "XDG_PICTURES_DIR=\"$HOME/zdjęcia #1\"", "/home/ala/zdjęcia #1"},
      {"a # inside a word", "XDG_PICTURES_DIR=$HOME/a#b # a comment", "/home/ala/a#b"},
      {"a # starting the value", "XDG_PICTURES_DIR=#/a", "/home/ala"},
  };
  // Home and the file's contents are passed in as strings, so the result does not depend on the
  // machine's own folders.
  for (const Case& c : cases) EXPECT_EQ(PicturesFolderFromUserDirs("/home/ala", c.UserDirs), c.Expected) << c.What;
}

TEST(SnapshotName, IsProgramDateTimeAndANumberFromTheSecond) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so month 0 must come out as 01. The one-digit
  // values check that each part is padded to two digits.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  // Number 1 adds no suffix; from 2 on the number follows the time, unpadded.
  EXPECT_EQ(SnapshotFileName("ostrel-demo", t, 1), "ostrel-demo-2026-01-05-070809.png");
  EXPECT_EQ(SnapshotFileName("ostrel-demo", t, 2), "ostrel-demo-2026-01-05-070809-2.png");
  EXPECT_EQ(SnapshotFileName("viewer", t, 13), "viewer-2026-01-05-070809-13.png");
}

}  // namespace
