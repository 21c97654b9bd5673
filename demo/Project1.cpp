// The program entry: the application with its main form Form1.
#include <cstdio>

#include "Forms.h"
#include "SysUtils.h"
#include "Unit1.h"

int main() {
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& E) {
    Application->ShowException(&E);
  } catch (const EPlatformUnavailable& E) {
    // No display or no OpenGL: nothing to show a box on.
    std::fprintf(stderr, "ostrel-demo: %s\n", E.what());
    return 1;
  } catch (...) {
    const Exception E("");
    Application->ShowException(&E);
  }
  return 0;
}
