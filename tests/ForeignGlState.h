// Foreign GL state: what a scene may leave set when a pass of the framework
// (the overlay, the panels, a pick, a picture) runs after it, and a table
// of the state such a pass must give back as it found it.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
// Has to come before the GL headers: glext.h declares entry points such as glCreateProgram and
// glBindVertexArray only when this macro is set. The guard around it avoids a second definition
// where the build already gives one.
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A table of the GL state a pass may touch, read where the pass begins and
// where it has ended.
inline std::vector<double> StateTable() {
  // Entries carry no names, only positions, so two tables compare index by index and the order of
  // the reads below must stay fixed. Each call yields 146 numbers: 18 capabilities, 16 integers,
  // the environment mode, 12 more integers, 36 for the two texture units and 63 floats.
  std::vector<double> table;
  static constexpr GLenum kCapabilities[] = {
      GL_LIGHTING,      GL_FOG,          GL_TEXTURE_2D,     GL_TEXTURE_1D,     GL_ALPHA_TEST,
      GL_BLEND,         GL_DEPTH_TEST,   GL_CULL_FACE,      GL_CLIP_PLANE0,    GL_TEXTURE_GEN_S,
      GL_TEXTURE_GEN_T, GL_SCISSOR_TEST, GL_COLOR_MATERIAL, GL_POLYGON_SMOOTH, GL_COLOR_LOGIC_OP,
      GL_STENCIL_TEST,  GL_DITHER,       GL_LIGHT0};
  for (const GLenum c : kCapabilities) table.push_back(glIsEnabled(c));
  static constexpr GLenum kIntegers[] = {GL_MATRIX_MODE,
                                         GL_BLEND_SRC,
                                         GL_BLEND_DST,
                                         GL_TEXTURE_BINDING_2D,
                                         GL_UNPACK_ALIGNMENT,
                                         GL_UNPACK_ROW_LENGTH,
                                         GL_PACK_ALIGNMENT,
                                         GL_SHADE_MODEL,
                                         GL_DEPTH_FUNC,
                                         GL_RENDER_MODE,
                                         GL_MODELVIEW_STACK_DEPTH,
                                         GL_PROJECTION_STACK_DEPTH,
                                         GL_TEXTURE_STACK_DEPTH,
                                         GL_READ_BUFFER,
                                         GL_DRAW_BUFFER,
                                         GL_ALPHA_TEST_FUNC};
  for (const GLenum i : kIntegers) {
    // Starts at 0 because a query that GL rejects writes nothing; the entry is then the same in
    // every table instead of being indeterminate.
    GLint value = 0;
    glGetIntegerv(i, &value);
    table.push_back(value);
  }
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  table.push_back(env);
  // The state of more than one unit, and the bindings no attribute bit
  // names.
  static constexpr GLenum kMoreIntegers[] = {GL_ACTIVE_TEXTURE,
                                             GL_CLIENT_ACTIVE_TEXTURE,
                                             GL_PIXEL_UNPACK_BUFFER_BINDING,
                                             GL_PIXEL_PACK_BUFFER_BINDING,
                                             GL_ARRAY_BUFFER_BINDING,
                                             GL_VERTEX_ARRAY_BINDING,
                                             GL_CURRENT_PROGRAM,
                                             GL_ATTRIB_STACK_DEPTH,
                                             GL_CLIENT_ATTRIB_STACK_DEPTH,
                                             GL_NAME_STACK_DEPTH,
                                             GL_SELECTION_BUFFER_SIZE,
                                             GL_BLEND_EQUATION_RGB};
  for (const GLenum i : kMoreIntegers) {
    GLint value = 0;
    glGetIntegerv(i, &value);
    table.push_back(value);
  }
  // The loop below switches units to read them, so the unit found active is kept here and put back
  // afterwards. Without that, taking a table would itself change the state being compared.
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (const GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
    glActiveTexture(unit);
    table.push_back(glIsEnabled(GL_TEXTURE_2D));
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    table.push_back(binding);
    // Each texture unit has its own matrix stack, so a change left on the unit that is not active
    // shows only in this per-unit read.
    std::array<GLfloat, 16> matrix{};
    glGetFloatv(GL_TEXTURE_MATRIX, matrix.data());
    table.insert(table.end(), matrix.begin(), matrix.end());
  }
  // Must precede the float queries, since GL_TEXTURE_MATRIX there answers for whichever unit is
  // active.
  glActiveTexture(static_cast<GLenum>(active));
  static constexpr std::pair<GLenum, int> kFloats[] = {
      {GL_MODELVIEW_MATRIX, 16}, {GL_PROJECTION_MATRIX, 16}, {GL_TEXTURE_MATRIX, 16}, {GL_VIEWPORT, 4},
      {GL_CURRENT_COLOR, 4},     {GL_COLOR_WRITEMASK, 4},    {GL_POLYGON_MODE, 2},    {GL_ALPHA_SCALE, 1}};
  for (const auto& [name, count] : kFloats) {
    // Sized for the largest query, a 4 x 4 matrix. Only the first count values go into the table,
    // so a viewport adds 4 entries, not 16.
    std::array<GLfloat, 16> values{};
    glGetFloatv(name, values.data());
    table.insert(table.end(), values.begin(), values.begin() + count);
  }
  return table;
}

// Leave changes the current context and undoes nothing; whoever calls it must reset the state or
// discard the context before trying another.
struct TSceneState {
  const char* Name;
  std::function<void()> Leave;  // what the scene leaves set
};

// A 1 x 1 texture of one colour on the active unit, 2-D texturing on.
inline void BindColourTexture(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  // The name is not handed back: the texture stays bound to the active unit, which the caller must
  // select first.
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const std::uint8_t rgba[4] = {R, G, B, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // The pointer is read as client memory only while no pixel unpack buffer is bound, and from its
  // start only while the unpack skips are 0.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glEnable(GL_TEXTURE_2D);
}

// A program of the scene's own that paints everything green.
inline GLuint GreenProgram() {
  static GLuint program = 0;
  // The name outlives the context it was made in. When the current context does not know it, the
  // program is built afresh.
  if (program != 0 && glIsProgram(program)) return program;
  // ftransform applies the fixed-function matrices, so shapes stay where they would be without the
  // program and only their colour changes.
  const char* vertex = "void main() { gl_Position = ftransform(); }";
  const char* fragment = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
  program = glCreateProgram();
  for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
  }
  glLinkProgram(program);
  return program;
}

// Built on the first call and shared after that. Building it needs no GL context, because the GL
// calls sit inside the lambdas and run only when Leave is called.
inline const std::vector<TSceneState>& SceneStates() {
  static const std::vector<TSceneState> states = {
      {"nothing", [] {}},
      {"lighting",
       [] {
         glEnable(GL_LIGHTING);
         // With colour material off, glColor no longer reaches the lit result, so the black
         // material set below decides it.
         glDisable(GL_COLOR_MATERIAL);
         const GLfloat dark[4] = {0, 0, 0, 1};
         glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, dark);
       }},
      {"fog",
       [] {
         glEnable(GL_FOG);
         glFogi(GL_FOG_MODE, GL_EXP);
         // Exponential fog keeps e^(-50 d) of a fragment's colour: at distance 1 that is about
         // 2e-22, so practically only the fog colour is left.
         glFogf(GL_FOG_DENSITY, 50);
       }},
      {"texturing with a texture of its own",
       [] {
         GLuint name = 0;
         glGenTextures(1, &name);
         glBindTexture(GL_TEXTURE_2D, name);
         const std::uint8_t red[4] = {255, 0, 0, 255};
         glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
         // Decal mode mixes by the texture's alpha; at 255 the red replaces the fragment's colour
         // entirely.
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
         glEnable(GL_TEXTURE_2D);
       }},
      {"1-D texturing", [] { glEnable(GL_TEXTURE_1D); }},
      {"alpha test",
       [] {
         glEnable(GL_ALPHA_TEST);
         glAlphaFunc(GL_GREATER, 0.99f);
       }},
      {"blending off", [] { glDisable(GL_BLEND); }},
      {"additive blending", [] { glBlendFunc(GL_ONE, GL_ONE); }},
      {"a clip plane that clips everything",
       [] {
         // A point is kept where the plane equation is at least 0. Here it gives -1 for any point
         // with w = 1.
         const GLdouble plane[4] = {0, 0, 0, -1};
         glClipPlane(GL_CLIP_PLANE0, plane);
         glEnable(GL_CLIP_PLANE0);
       }},
      {"texture generation",
       [] {
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
         glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
         glEnable(GL_TEXTURE_GEN_S);
         glEnable(GL_TEXTURE_GEN_T);
       }},
      {"the projection matrix mode", [] { glMatrixMode(GL_PROJECTION); }},
      {"the texture matrix mode, scaled",
       [] {
         // The mode is left on the texture stack, so a later matrix call that does not set its own
         // mode lands there too.
         glMatrixMode(GL_TEXTURE);
         glScalef(3, 3, 1);
       }},
      {"culling both faces",
       [] {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT_AND_BACK);
       }},
      {"line polygons", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
      {"polygon smoothing", [] { glEnable(GL_POLYGON_SMOOTH); }},
      {"a logic operation",
       [] {
         glEnable(GL_COLOR_LOGIC_OP);
         // XOR combines with what the buffer already holds: white drawn over white gives 255 ^ 255
         // = 0, black.
         glLogicOp(GL_XOR);
       }},
      {"a depth test that passes nothing", [] { glDepthFunc(GL_NEVER); }},
      {"a scissor box",
       [] {
         glEnable(GL_SCISSOR_TEST);
         // Leaves only pixel (0, 0) writable, and the box limits glClear as well.
         glScissor(0, 0, 1, 1);
       }},
      {"unpack state of its own",
       [] {
         // Together these misplace a tightly packed image: RGBA bytes at row length 7 take 28
         // bytes, padded to 32, and two skipped rows start the read 64 bytes in.
         glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
         glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
       }},
      {"pixel transfer",
       [] {
         glPixelTransferf(GL_ALPHA_SCALE, 0);
         // Each alpha transferred becomes a * 0 + 0.5, so uploaded or drawn pixels come out half
         // transparent whatever their data says.
         glPixelTransferf(GL_ALPHA_BIAS, 0.5f);
       }},
      {"a small viewport", [] { glViewport(0, 0, 10, 10); }},
      {"a colour of its own", [] { glColor4f(1, 0, 0, 0); }},
      {"a pixel unpack buffer bound",
       [] {
         GLuint buffer = 0;
         glGenBuffers(1, &buffer);
         // While this is bound, the pointer given to glTexImage2D or glDrawPixels counts as an
         // offset into the buffer, not as an address.
         glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
         glBufferData(GL_PIXEL_UNPACK_BUFFER, 64, nullptr, GL_STREAM_DRAW);
       }},
      {"texture unit 1 active, a dark red texture on unit 0",
       [] {
         glActiveTexture(GL_TEXTURE0);
         BindColourTexture(96, 0, 0);
         // Switching last leaves unit 0 texturing in dark red while later texture calls go to unit
         // 1.
         glActiveTexture(GL_TEXTURE1);
       }},
      {"a texture on unit 1 with a turned texture matrix",
       [] {
         glActiveTexture(GL_TEXTURE1);
         BindColourTexture(0, 0, 255);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
         glMatrixMode(GL_TEXTURE);
         // Turns unit 1's matrix, because the texture stack follows the active unit. The mode and
         // unit are then set back, so queries of the active unit alone do not reveal the change.
         glRotatef(30, 0, 0, 1);
         glMatrixMode(GL_MODELVIEW);
         glActiveTexture(GL_TEXTURE0);
       }},
      {"an array buffer bound",
       [] {
         GLuint buffer = 0;
         glGenBuffers(1, &buffer);
         // Array pointers set from here on are offsets into this buffer until it is unbound.
         glBindBuffer(GL_ARRAY_BUFFER, buffer);
         glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
       }},
      {"a vertex array object bound, with a colour array on",
       [] {
         GLuint array = 0, buffer = 0;
         glGenVertexArrays(1, &array);
         glBindVertexArray(array);
         glGenBuffers(1, &buffer);
         glBindBuffer(GL_ARRAY_BUFFER, buffer);
         glBufferData(GL_ARRAY_BUFFER, 256, nullptr, GL_STATIC_DRAW);
         // Records the buffer bound at this moment, so the bind has to come first; the pointer and
         // the enable below are stored in the vertex array object.
         glColorPointer(4, GL_FLOAT, 0, nullptr);
         glEnableClientState(GL_COLOR_ARRAY);
       }},
      {"generic attribute 0 on",
       [] {
         // Static because GL keeps the address and reads the points at draw time, after this
         // lambda has returned.
         static std::array<GLfloat, 64> points{};
         glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, points.data());
         glEnableVertexAttribArray(0);
       }},
      {"a program of its own in use", [] { glUseProgram(GreenProgram()); }},
      {"subtracting blend equation", [] { glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); }},
  };
  return states;
}
