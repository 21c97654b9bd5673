#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <memory>
#include <cstdio>
#include "Unit1.h"
#include "TestSupport.h"
#include "Backend.h"

class DemoForm : public TForm1 {
 public:
  using TForm1::TForm1;
  using TOstrel::FCameraPhi;
  using TOstrel::FCameraTheta;
  int frames = 0;
  void RenderFrame() override { ++frames; TForm1::RenderFrame(); }
};

TEST(Explore, Print) {
  std::unique_ptr<DemoForm> f(NewForm<DemoForm>(nullptr));
  printf("frames %d client %d %d\n", f->frames, f->ClientWidth(), f->ClientHeight());
  int w,h; SDL_GL_GetDrawableSize(f->Handle()->Window,&w,&h); printf("drawable %d %d\n",w,h);
  GLint vp[4]; glGetIntegerv(GL_VIEWPORT, vp); printf("vp %d %d %d %d\n",vp[0],vp[1],vp[2],vp[3]);
  GLfloat p[4]; glGetLightfv(GL_LIGHT4, GL_POSITION, p); printf("l4 %g %g %g %g\n",p[0],p[1],p[2],p[3]);
  glGetLightfv(GL_LIGHT4, GL_SPOT_DIRECTION, p); printf("l4dir %g %g %g\n",p[0],p[1],p[2]);
  glGetLightfv(GL_LIGHT1, GL_POSITION, p); printf("l1 %g %g %g %g\n",p[0],p[1],p[2],p[3]);
  glGetFloatv(GL_CURRENT_NORMAL, p); printf("normal %g %g %g\n",p[0],p[1],p[2]);
  printf("caption [%s] ver [%s]\n", f->Caption().c_str(), glGetString(GL_VERSION));
  for (int y = 499; y >= 0; y -= 10) { for (int x = 235; x < 635; x += 5) { Rgb c = ReadPixel(x,y); char ch='.'; if (c[0]>200&&c[1]>200) ch='W'; else if (c[2]>c[0]+50 && c[1] < c[2]-50) ch='b'; else if (c[1]>c[0]+40) ch='c'; else if (c[0]+c[1]>10) ch='?'; putchar(ch);} putchar('\n'); }
  Rgb c = ReadPixel(435,339); printf("top %d %d %d\n", c[0],c[1],c[2]);
  c = ReadPixel(2,2); printf("corner %d %d %d\n", c[0],c[1],c[2]);
}
