// CaptureFrame: the frame a viewer draws, read back exactly, the right way
// up, also for a window nobody can see.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "Backend.h"
#include "LoopSupport.h"
#include "OstrelTestForm.h"

namespace {

// A scene whose top half is red and bottom half green, left of a blue
// quarter: a picture upside down or mirrored shows at once.
void Quadrants() {
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  glColor3ub(255, 0, 0);
  glVertex2f(-1, 0), glVertex2f(0, 0), glVertex2f(0, 1), glVertex2f(-1, 1);
  glColor3ub(0, 255, 0);
  glVertex2f(-1, -1), glVertex2f(0, -1), glVertex2f(0, 0), glVertex2f(-1, 0);
  glColor3ub(0, 0, 255);
  glVertex2f(0, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(0, 1);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_LIGHTING);
}

TEST(CaptureFrame, IsTheFrameJustDrawnFromTheTopRow) {
  auto form = MakeForm();
  form->Scene = Quadrants;
  glPixelStorei(GL_PACK_ALIGNMENT, 8);
  const int frames = form->Frames;
  const TOstrelImage image = form->CaptureFrame();
  EXPECT_EQ(form->Frames, frames + 1);
  // The pack alignment a scene may rely on is left as it was.
  GLint alignment = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 8);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  ASSERT_EQ(image.Width, kFormWidth);
  ASSERT_EQ(image.Height, kFormHeight);
  ASSERT_EQ(image.Channels, 3);
  // The same bytes as a read of the frame, which counts rows from the bottom.
  const std::vector<Rgb> frame = ReadFrame();
  for (int y = 0; y < kFormHeight; ++y)
    for (int x = 0; x < kFormWidth; ++x) {
      const Rgb& drawn = frame[std::size_t(kFormHeight - 1 - y) * kFormWidth + std::size_t(x)];
      const std::uint8_t* read = image.Pixel(x, y);
      ASSERT_EQ((Rgb{read[0], read[1], read[2]}), drawn) << x << ", " << y;
    }
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = image.Pixel(x, y);
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(10, kFormHeight - 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(at(kFormWidth - 10, 10), (Rgb{0, 0, 255}));
}

TEST(CaptureFrame, DrawsAndReadsAHiddenWindowsFrameWithoutPresentingIt) {
  auto form = MakeForm();
  form->SetKolorTla(0x0000FF);
  const Uint32 id = SDL_GetWindowID(form->Handle()->Window);
  backend::DispatchEvent(WindowEvent(id, SDL_WINDOWEVENT_SHOWN));
  backend::DispatchEvent(WindowEvent(id, SDL_WINDOWEVENT_HIDDEN));
  form->SetKolorTla(0x00FF00);  // not drawn: nobody sees the window
  const TOstrelImage image = form->CaptureFrame();
  ASSERT_FALSE(image.Empty());
  EXPECT_TRUE(Near({image.Pixel(1, 1)[0], image.Pixel(1, 1)[1], image.Pixel(1, 1)[2]}, {0, 255, 0}));
  const int frames = form->Frames;
  form->SetKolorTla(0xFF0000);
  EXPECT_EQ(form->Frames, frames + 1);  // asked for, and returned at once
  // Minimised, the window has no client area, and so no picture.
  backend::DispatchEvent(WindowEvent(id, SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(form->CaptureFrame().Empty());
}

TEST(CaptureFrame, IsEmptyWithoutARenderingContext) {
  const TWglFaults faults(wgl_faults::CreateContext);
  auto form = MakeForm();
  ClearRecordedBoxes();
  EXPECT_TRUE(form->CaptureFrame().Empty());
}

}  // namespace
