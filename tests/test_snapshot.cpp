// Snapshots: the file is the frame drawn, with the view in a text chunk;
// Ctrl+S writes to the pictures folder under a fresh name every time; a
// write that fails (no folder, an unwritable one, a full disk) leaves no
// file and the viewer running.
#include <gtest/gtest.h>

#include <errno.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ViewSupport.h"
#include "pictures/PicturesFolder.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotName.h"

namespace {

// The fixture hands a test a form with a known view and a folder of its own. Googletest builds a
// new object for a test, but the recorded message boxes and SDL's event queue belong to the whole
// process, so they are cleared by hand on the way in or out.
class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the form is made, so that a box raised while making it still counts in the
    // tests that end by expecting none.
    ClearRecordedBoxes();
    form = MakeForm<TViewForm>();
    // The five values differ from one another, so two fields swapped on the way through the file
    // would show. 7.5, 0.25 and 0.5 are exact in binary, which lets the tests compare with ==
    // after the trip through text.
    form->ApplyView({7.5f, 33, -12, 0.25f, 0.5f});
  }
  void TearDown() override {
    // Events left in the queue would otherwise be delivered during the next test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ClearRecordedBoxes();
  }
  // The form still takes input and draws.
  void ExpectRunning() {
    Drag(*form, 10, 10);
    EXPECT_FALSE(form->CaptureFrame().Empty());
  }
  std::unique_ptr<TViewForm> form;
  TTempFolder folder;
};

// Saves over an older file, then checks the result from three sides: the pixels against the
// framebuffer, the two text chunks, and the folder's list of files.
TEST_F(Snapshot, IsTheFrameDrawnWithTheViewAndTheVersionInIt) {
  // The name has a letter outside ASCII, so its UTF-8 bytes must reach the file system unchanged;
  // the last check reads the same name back from the folder.
  const std::string path = folder.Path + "/zdjęcie.png";
  WriteText(path, "an older file, replaced");
  // A marker: success has to leave the caller's reason untouched, not empty it.
  std::string reason = "unchanged";
  ASSERT_TRUE(form->SaveSnapshot(path, &reason));
  EXPECT_EQ(reason, "unchanged");
  // The frame just drawn, as glReadPixels reads it from the bottom row.
  const std::vector<Rgb> frame = ReadFrame();
  const TPngReadResult png = ReadPngFile(path);
  ASSERT_TRUE(png.Ok()) << png.Detail;
  ASSERT_EQ(png.Image.Width, kFormWidth);
  ASSERT_EQ(png.Image.Height, kFormHeight);
  ASSERT_EQ(png.Image.Channels, 3);
  // A PNG starts at the top row and glReadPixels at the bottom one, so the rows are matched in
  // reverse: y = 0 in the picture is row kFormHeight - 1 of the frame, and the last y is row 0.
  for (int y = 0; y < kFormHeight; ++y)
    for (int x = 0; x < kFormWidth; ++x) {
      const std::uint8_t* p = png.Image.Pixel(x, y);
      // The parentheses round Rgb{...} are needed: braces do not shield commas from the
      // preprocessor, and the macro would see too many arguments.
      ASSERT_EQ((Rgb{p[0], p[1], p[2]}), frame[std::size_t((kFormHeight - 1 - y) * kFormWidth + x)]) << x << ", " << y;
    }
  // A missing chunk comes back as a null pointer, hence ASSERT and not EXPECT before the pointer
  // is followed.
  const std::string* software = FindPngText(png, "Software");
  ASSERT_NE(software, nullptr);
  EXPECT_EQ(*software, "Ostrel " OSTREL_PROJECT_VERSION);
  const std::string* text = FindPngText(png, "ostrel-view");
  ASSERT_NE(text, nullptr);
  TOstrelView view;
  ASSERT_TRUE(TOstrelView::FromText(*text, view, reason)) << reason;
  EXPECT_EQ(view, form->View());
  // Being equal to the form's view would not be enough if saving had changed that view too; this
  // pins it to the values set in SetUp.
  EXPECT_EQ(view, (TOstrelView{7.5f, 33, -12, 0.25f, 0.5f}));
  // One name in the folder means that the older file was replaced and that nothing temporary
  // stayed beside it.
  EXPECT_EQ(FilesIn(folder.Path), (std::vector<std::string>{"zdjęcie.png"}));
}

// Goes through folders that cannot take a file. In each case the call must return false, give a
// reason, leave the folder's list as it was, and leave a form that still draws.
TEST_F(Snapshot, AFailedWriteLeavesNoFileAndTheViewerRunning) {
  struct Case {
    const char* What;
    std::string Folder;  // where the snapshot goes
    std::string Reason;  // how the reason starts
  };
  WriteText(folder.Path + "/file", "not a folder");
  // Mode 0500 lets the owner list and enter the folder but not create anything in it.
  mkdir((folder.Path + "/locked").c_str(), 0500);
  mkdir((folder.Path + "/full").c_str(), 0700);
  std::vector<Case> cases = {
      {"no such folder", folder.Path + "/missing", "Nie można zapisać pliku"},
      {"a file for a folder", folder.Path + "/file", "Nie można zapisać pliku"},
  };
  // Root writes into a folder without write permission anyway.
  if (geteuid() != 0) cases.push_back({"unwritable folder", folder.Path + "/locked", "Nie można zapisać pliku"});
  // The mount works only with enough rights. Where it fails the case is left out, and the test
  // ends as skipped rather than failed.
  const bool full = MountFullDisk(folder.Path + "/full");
  if (full) cases.push_back({"full disk", folder.Path + "/full", "Nie można zapisać pliku"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The list is compared with its own earlier state and not with an empty one, so a folder that
    // already holds something is fine.
    const std::vector<std::string> before = FilesIn(c.Folder);
    std::string reason;
    EXPECT_FALSE(form->SaveSnapshot(c.Folder + "/snapshot.png", &reason));
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // text after the prefix is left open.
    EXPECT_EQ(reason.rfind(c.Reason, 0), 0u) << reason;
    EXPECT_EQ(FilesIn(c.Folder), before);
    ExpectRunning();
  }
  // The tmpfs has to come off before the test ends, since a mount point cannot be removed. The
  // loop above uses EXPECT, which does not return from the test, so a failed case still gets here;
  // an ASSERT there would jump past this line.
  if (full) umount2((folder.Path + "/full").c_str(), MNT_DETACH);
  // SaveSnapshot reports through its result and the reason; message boxes belong to the Ctrl+S
  // path.
  EXPECT_TRUE(RecordedBoxes().empty());
  // GTEST_SKIP returns at once, so it has to stay last. Failures recorded earlier still make the
  // test fail.
  if (!full) GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs; the other cases ran";
}

// What is at the path: a plain file or nothing is written; through a link
// to a plain file its target gets the picture and the link stays; a device,
// a FIFO, a socket, a folder and a dangling link are refused with a reason
// and left as they are. The same for each way of writing a snapshot.
TEST_F(Snapshot, WritesOnlyAPlainFileOrThroughALinkToOne) {
  // Gives both overloads of SaveSnapshot one signature, so that the same table of cases can run
  // over each of them.
  struct TWriter {
    const char* Name;
    std::function<bool(TViewForm&, const std::string&, std::string&)> Write;
  };
  const TWriter writers[] = {
      {"SaveSnapshot(Path)", [](TViewForm& f, const std::string& p, std::string& r) { return f.SaveSnapshot(p, &r); }},
      {"SaveSnapshot(Path, W, H, 2)",
       [](TViewForm& f, const std::string& p, std::string& r) { return f.SaveSnapshot(p, 90, 70, 2, &r); }},
  };
  // Make sets the scene inside an empty folder and returns the path to write to. Reason picks the
  // branch taken later: an empty one expects a picture, another must occur somewhere in the reason
  // given.
  struct TCase {
    const char* What;
    std::function<std::string(const std::string& dir)> Make;  // the path written to
    const char* Reason;                                       // empty: written
  };
  // Binding a Unix socket creates its node in the file system, and closing the descriptor leaves
  // the node there. The path has to fit into sun_path, 108 bytes on Linux, because snprintf cuts a
  // longer one.
  const auto socketAt = [](const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
  };
  std::vector<TCase> cases = {
      {"nothing", [](const std::string& d) { return d + "/new.png"; }, ""},
      {"a plain file",
       [](const std::string& d) {
         WriteText(d + "/old.png", "older");
         return d + "/old.png";
       },
       ""},
      {"a link to a plain file in another folder",
       [](const std::string& d) {
         std::filesystem::create_directory(d + "/elsewhere");
         WriteText(d + "/elsewhere/target.png", "older");
         // A relative target is resolved from the folder the link is in, not from the working
         // directory.
         std::filesystem::create_symlink("elsewhere/target.png", d + "/link.png");
         return d + "/link.png";
       },
       ""},
      {"a folder",
       [](const std::string& d) {
         std::filesystem::create_directory(d + "/folder.png");
         return d + "/folder.png";
       },
       "to nie jest zwykły plik, lecz folder"},
      {"a FIFO",
       [](const std::string& d) {
         EXPECT_EQ(mkfifo((d + "/fifo.png").c_str(), 0600), 0);
         return d + "/fifo.png";
       },
       "to nie jest zwykły plik, lecz kolejka FIFO"},
      {"a socket",
       [&](const std::string& d) {
         socketAt(d + "/s.png");
         return d + "/s.png";
       },
       "to nie jest zwykły plik, lecz gniazdo"},
      {"a dangling link",
       [](const std::string& d) {
         std::filesystem::create_symlink("missing.png", d + "/dangling.png");
         return d + "/dangling.png";
       },
       "dowiązanie symboliczne prowadzi do pliku, którego nie ma"},
      {"a link to a FIFO",
       [](const std::string& d) {
         EXPECT_EQ(mkfifo((d + "/fifo2").c_str(), 0600), 0);
         // The reason expected is the one for a FIFO: it describes what the link leads to, while
         // the checks below look at the link itself.
         std::filesystem::create_symlink("fifo2", d + "/to-fifo.png");
         return d + "/to-fifo.png";
       },
       "to nie jest zwykły plik, lecz kolejka FIFO"},
  };
  // A device node of its own (the null device's numbers), made where it
  // harms nothing; only root may make one.
  if (geteuid() == 0)
    cases.push_back({"a device",
                     [](const std::string& d) {
                       EXPECT_EQ(mknod((d + "/null.png").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
                       return d + "/null.png";
                     },
                     "to nie jest zwykły plik, lecz urządzenie"});
  // Counts on across both writers, so no two runs share a folder. With the eight cases of an
  // ordinary user the second writer starts at folder 9, with root's nine at 10.
  int n = 0;
  for (const TWriter& writer : writers)
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(writer.Name) + ", " + c.What);
      const std::string dir = folder.Path + "/" + std::to_string(++n);
      std::filesystem::create_directory(dir);
      const std::string path = c.Make(dir);
      // Stays all zeros when nothing is at the path, because lstat then fails; the check of st_ino
      // below relies on that.
      struct stat before {};
      // lstat looks at a link itself, where stat would follow it and hide that the link had been
      // replaced by a file.
      lstat(path.c_str(), &before);
      std::string reason;
      const bool written = writer.Write(*form, path, reason);
      struct stat after {};
      // Something has to be there in every case: the new picture, or the refused object, a
      // dangling link included.
      ASSERT_EQ(lstat(path.c_str(), &after), 0);
      if (*c.Reason == 0) {
        EXPECT_TRUE(written) << reason;
        // A link must still be a link and a plain file must not become one. Writing a temporary
        // file and renaming it over the link would fail here.
        EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode) && before.st_ino != 0);
        const TPngReadResult png = ReadPngFile(path);
        EXPECT_TRUE(png.Ok()) << png.Detail;
      } else {
        EXPECT_FALSE(written);
        EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
        // The same mode and inode show that the object was neither changed nor removed and made
        // again.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
      }
      // No temporary file is left anywhere.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".ostrel-", 0), std::string::npos) << entry.path();
    }
  if (geteuid() != 0) GTEST_SKIP() << "the device node needs root to be made; the other cases ran";
}

// Ctrl+S with HOME and XDG_CONFIG_HOME in the test's folder.
class PicturesKey : public Snapshot {
 protected:
  // Just the path: the fixture does not create the folder, so a test can leave it out or put a
  // file in its place.
  std::string Home() const { return folder.Path + "/home"; }
  void SetUserDirs(const std::string& text) {
    std::filesystem::create_directories(Home() + "/.config");
    WriteText(Home() + "/.config/user-dirs.dirs", text);
  }
  void CtrlS() { Press(form->WindowId(), SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL); }
  // Members of this class are initialised after those of Snapshot, so folder.Path is ready here.
  // SetUp runs later still, so the form is made with this HOME in place.
  TEnvironment home{"HOME", folder.Path + "/home"};
  // Without a value the lookup goes to .config under HOME, which is where SetUserDirs writes.
  TEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(PicturesKey, WritesTheFrameToThePicturesFolderMadeIfMissing) {
  SetUserDirs("XDG_PICTURES_DIR=\"$HOME/Obrazy/ostrel\"\n");
  // Taken before the key press and compared with the file afterwards; nothing in between may
  // change the view.
  const TOstrelImage frame = form->CaptureFrame();
  CtrlS();
  const std::string pictures = Home() + "/Obrazy/ostrel";
  const std::vector<std::string> files = FilesIn(pictures);
  ASSERT_EQ(files.size(), 1u);
  const std::string& name = files[0];
  // test_snapshot-YYYY-MM-DD-HHMMSS.png
  EXPECT_EQ(name.size(), std::string("test_snapshot-2026-01-01-000000.png").size()) << name;
  // The prefix is glibc's short name of the running program, so the length check above holds only
  // for a test binary with a name as long as test_snapshot, 13 characters.
  EXPECT_EQ(name.rfind(std::string(program_invocation_short_name) + "-", 0), 0u) << name;
  const TPngReadResult png = ReadPngFile(pictures + "/" + name);
  ASSERT_TRUE(png.Ok());
  EXPECT_EQ(png.Image.Pixels, frame.Pixels);
  EXPECT_EQ(form->Caption(), "Zdjęcie zapisane: " + pictures + "/" + name);
  EXPECT_TRUE(RecordedBoxes().empty());
}

// Calls PicturesFolder directly, without a key press, under a different configuration for each
// case.
TEST_F(PicturesKey, FallsBackToHomeAndFollowsXdgConfigHome) {
  struct Case {
    const char* What;
    std::optional<std::string> ConfigHome;
    std::string UserDirs;  // in the configuration folder
    std::string Expected;  // the folder written to
  };
  const std::string other = folder.Path + "/other-config";
  const Case cases[] = {
      {"no user-dirs.dirs", std::nullopt, "", Home()},
      {"no pictures line", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Muzyka\"\n", Home()},
      {"a folder that cannot be made", std::nullopt, "XDG_PICTURES_DIR=\"" + Home() + "/plik/x\"\n", Home()},
      {"XDG_CONFIG_HOME", other, "XDG_PICTURES_DIR=\"$HOME/Inne\"\n", Home() + "/Inne"},
      {"a relative XDG_CONFIG_HOME is ignored", "rel", "", Home()},
  };
  std::filesystem::create_directories(Home());
  // A plain file called plik, so that the folder plik/x of the third case cannot be made.
  WriteText(Home() + "/plik", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Repeats the rule under test to know where to put the file: an absolute XDG_CONFIG_HOME is
    // used as it is, while none or "rel" gives .config under HOME. front() needs a string that is
    // not empty, so the table must not hold an empty one.
    const std::string configFolder = c.ConfigHome && c.ConfigHome->front() == '/' ? *c.ConfigHome : Home() + "/.config";
    std::filesystem::create_directories(configFolder);
    // Overwrites the text of the case before. In the XDG_CONFIG_HOME case .config still holds the
    // plik/x line, so reading the wrong folder would give HOME and fail.
    WriteText(configFolder + "/user-dirs.dirs", c.UserDirs);
    const TEnvironment configHome("XDG_CONFIG_HOME", c.ConfigHome);
    EXPECT_EQ(PicturesFolder(), c.Expected);
  }
}

TEST_F(PicturesKey, ARelativeHomeIsNoHome) {
  // The configuration is a good one, so an empty answer below can come only from HOME.
  SetUserDirs("XDG_PICTURES_DIR=\"$HOME/Obrazy\"\n");
  for (const char* relative : {"home", "./home", ""}) {
    SCOPED_TRACE(relative);
    const TEnvironment relativeHome("HOME", std::string(relative));
    EXPECT_EQ(PicturesFolder(), "");
  }
}

TEST_F(PicturesKey, NeverOverwritesAndNamesNeverCollide) {
  SetUserDirs("XDG_PICTURES_DIR=\"$HOME/Obrazy\"\n");
  const std::string pictures = Home() + "/Obrazy";
  std::filesystem::create_directories(pictures);
  // The names of this second and the next few, taken already.
  std::vector<std::string> taken;
  const std::time_t now = std::time(nullptr);
  for (int second = 0; second < 5; ++second) {
    // Adding to the time and then converting lets localtime_r carry into the next minute: 58
    // seconds plus 3 becomes 01.
    const std::time_t t = now + second;
    std::tm local{};
    localtime_r(&t, &local);
    // Two attempts for each of five seconds make ten taken names, so a press within that time has
    // to go on to a third.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      taken.push_back(SnapshotFileName(program_invocation_short_name, local, attempt));
      // The word is both the proof that the file was not overwritten and something that is not a
      // PNG, which the count at the end relies on.
      WriteText(pictures + "/" + taken.back(), "taken");
    }
  }
  // Quick presses can fall within one second, so they must also avoid each other's names. Ten
  // files become thirteen.
  for (int press = 0; press < 3; ++press) CtrlS();
  const std::vector<std::string> files = FilesIn(pictures);
  EXPECT_EQ(files.size(), taken.size() + 3);
  for (const std::string& name : taken) {
    std::ifstream in(pictures + "/" + name);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "taken") << name;
  }
  int snapshots = 0;
  for (const std::string& name : files) snapshots += ReadPngFile(pictures + "/" + name).Ok();
  EXPECT_EQ(snapshots, 3);
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(PicturesKey, AFailureIsABoxWithThePathAndTheReasonAndTheViewerGoesOn) {
  // HOME is a file: no pictures folder can be made, and nothing written there.
  std::filesystem::create_directories(folder.Path);
  WriteText(Home(), "a file");
  // A saved picture is announced in the caption, so after a failure the caption must be the old
  // one.
  const std::string caption = form->Caption();
  CtrlS();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  const TMessageBoxRequest& box = RecordedBoxes()[0];
  EXPECT_EQ(box.Type, UINT(MB_OK | MB_ICONERROR));
  // The path is checked up to the dash after the program's name; the time that follows is not
  // known here.
  EXPECT_NE(box.Text.find(Home() + "/" + program_invocation_short_name + "-"), std::string::npos) << box.Text;
  EXPECT_NE(box.Text.find("Nie można zapisać pliku"), std::string::npos) << box.Text;
  EXPECT_EQ(form->Caption(), caption);
  ExpectRunning();
}

TEST_F(PicturesKey, TakesOnePictureAPressNotOneARepeat) {
  SetUserDirs("XDG_PICTURES_DIR=\"$HOME/Obrazy\"\n");
  SDL_Event held = KeyEvent(form->WindowId(), SDLK_s, SDL_SCANCODE_S, SDL_KEYDOWN, KMOD_LCTRL);
  // SDL sets this field on the key-down events that a held key produces.
  held.key.repeat = 1;
  SDL_PushEvent(&held);
  // The event must have been handled before the folder is looked at, or finding it empty would
  // prove nothing.
  Drain();
  EXPECT_TRUE(FilesIn(Home() + "/Obrazy").empty());
  CtrlS();
  EXPECT_EQ(FilesIn(Home() + "/Obrazy").size(), 1u);
}

TEST_F(PicturesKey, WithoutARenderingContextIsABoxAndNoFile) {
  std::unique_ptr<TViewForm> broken;
  {
    // The fault lasts for this block only and the fixture's form was made before it, so broken
    // alone has no context.
    const TWglFaults faults(wgl_faults::CreateContext);
    broken = MakeForm<TViewForm>();
  }
  // Drops what making the broken form may have reported, so that the one box counted below comes
  // from the key.
  ClearRecordedBoxes();
  std::filesystem::create_directories(Home());
  Press(broken->WindowId(), SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_NE(RecordedBoxes()[0].Text.find("okno nie ma obrazu do zapisania"), std::string::npos)
      << RecordedBoxes()[0].Text;
  EXPECT_TRUE(FilesIn(Home()).empty());
  std::string reason;
  EXPECT_FALSE(broken->SaveSnapshot(folder.Path + "/none.png", &reason));
  // The folder made above is the one entry, so neither none.png nor a temporary file was left by
  // the failed call.
  EXPECT_EQ(FilesIn(folder.Path), (std::vector<std::string>{"home"}));
}

}  // namespace
