/// \file
/// Unit Ostrel: TOstrel, an abstract form that owns an OpenGL rendering
/// context on its own window and turns any derived form into a 3-D viewer:
/// perspective projection, a fixed frame sequence, lighting and fog, a mouse
/// camera with inertial spin, window-level keys, views and snapshots, and an
/// about box. A derived form supplies its scene (DrawScene) and, if it wants
/// them, its own lights (SetupSceneLights).
///
/// Messages handled by WndProc, after the inherited window procedure:
/// \code{.unparsed}
///   WM_SIZE, WM_SIZING    projection, then a frame
///   WM_PAINT              a frame
///   WM_KEYDOWN            Enter: maximise / restore; Escape: close; F1: about;
///                         ? (Shift+/): the key help shown or hidden;
///                         while ViewKeys is on, with Ctrl alone, S: snapshot
///                         to the pictures folder; C: the view's text to the
///                         clipboard; V: the clipboard's view applied; R:
///                         recording starts or stops; with Ctrl+Shift, S: a
///                         snapshot BigSnapshotScale times the window's size;
///                         Home with no modifier: the start view; and
///                         Shift+Home: the scene bounds framed (FitView)
///   WM_DROPFILES          while ViewKeys is on: the view stored in a
///                         dropped snapshot applied
///   WM_SYSCOMMAND         SC_MAXIMIZE / SC_RESTORE (low four bits cleared)
///                         record the window as maximised or not
///   pointer messages      the mouse camera, while ObslugaMyszy is on:
///                         left drag turns, right drag pans, wheel zooms;
///                         positions are lParam's two signed 16-bit words;
///                         Shift + left click: Picked and OnPick (PickAt)
///                         when PickOnShiftClick is on or OnPick is set;
///                         ZoomToCursor, PivotOnDoubleClick when set
/// \endcode
///
/// Everything runs on the user-interface thread. The frame and the GL state
/// a derived form's DrawScene finds are described on RenderFrame and
/// SetupLighting, and in the guide.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "OstrelImage.h"
#include "OstrelOverlay.h"
#include "Wgl.h"

struct TOstrelOverlayState;
class TTextCache;
struct TOstrelPathState;
struct TCameraPath;

/// What a recording (Ctrl+R) writes: numbered PNG files in a folder, or one
/// film through FFmpeg's libraries (a build without them refuses a film
/// with a box).
enum class TRecordingFormat {
  Pictures,  ///< 000001.png, 000002.png, ... in a new folder
  Ffv1,      ///< FFV1 in Matroska (.mkv): lossless, frame for frame the PNG files' pixels
  H264,      ///< H.264 in MP4 (.mp4), 4:2:0, for common players
  Vp9,       ///< VP9 in WebM (.webm), 4:2:0
};

/// The horizontal field of view, in degrees, of the projection a viewer has
/// unless set otherwise: that of the near plane's edges at +-0.1 and a
/// distance of 0.3.
inline constexpr double kOstrelDefaultFieldOfView = 36.86989764584402;

/// The horizontal field of view that gives a vertical one at a client
/// size: the angle a port from gluPerspective(FovY, Width / Height, ...)
/// passes to TOstrel::SetFieldOfView (TOstrel::SetVerticalFieldOfView does
/// it at the viewer's own size).
/// \param VerticalDegrees the vertical angle, in degrees, above 0 and below 180
/// \param Width the client area's width, in pixels
/// \param Height its height; a client area with a side of 0 counts as a square
/// \return the horizontal angle, in degrees, below 180; NaN for a vertical
///         angle out of range
double HorizontalFieldOfView(double VerticalDegrees, int Width, int Height);

/// Sets the language of every text the framework shows (captions, notices,
/// the key help, the about box, message boxes, the command line's
/// refusals): Polish ("pl", the default whatever the locale) or English
/// ("en"). Call it before the first form; texts already shown stay as they
/// are. RunViewer calls it with a viewer's ProgramLanguage.
/// \param Code "pl" or "en"
/// \return false, changing nothing, for any other code
bool SetOstrelLanguage(std::string_view Code);
/// The language SetOstrelLanguage set.
/// \return "pl" or "en"
const char* OstrelLanguage();

/// A section plane, in scene coordinates: what DrawScene draws where
/// Ax + By + Cz + D < 0 is cut away (TOstrel::AddSectionPlane).
struct TSectionPlane {
  double A = 0;  ///< the normal's x: the kept half lies on its side
  double B = 0;  ///< the normal's y
  double C = 0;  ///< the normal's z
  double D = 0;  ///< the offset
  /// Whether two planes hold the same values.
  /// \return true when equal field by field
  bool operator==(const TSectionPlane&) const = default;
};

/// A view: what the camera shows, as the camera caption reads it, and the
/// pivot and field of view that shape the same picture.
struct TOstrelView {
  float R = 10;     ///< the camera's distance from the pivot, in scene units
  float Phi = 0;    ///< the turn about the vertical axis, in degrees (not wrapped)
  float Theta = 0;  ///< the turn about the horizontal axis, in degrees
  float X = 0;      ///< the pan to the right, in scene units
  float Y = 0;      ///< the pan upwards, in scene units
  /// The point the scene turns about, in scene coordinates (TOstrel::SetPivot).
  /// @{
  float PivotX = 0, PivotY = 0, PivotZ = 0;
  /// @}
  double FieldOfView = kOstrelDefaultFieldOfView;  ///< the horizontal angle, in degrees
  /// Whether the projection is orthographic (TOstrel::SetOrthographic).
  bool Orthographic = false;
  /// The orthographic view's height at the pivot, in scene units; 0 in
  /// perspective.
  float Scale = 0;
  /// The section planes that cut the scene, in order; none while they are
  /// hidden. A view with none leaves a viewer's planes as they are.
  std::vector<TSectionPlane> Planes = {};

  /// The view as one line, the same in every locale, that reads back to the
  /// same values bit for bit: "ostrel-view/1 r=10 phi=350 theta=0 x=0 y=0",
  /// each number the shortest decimal text of its value. A pivot other than
  /// the origin adds " px=... py=... pz=...", a field of view other than the
  /// default " fov=...", an orthographic projection " ortho=1 scale=...",
  /// section planes " planes=A,B,C,D;A,B,C,D" (each number a double's
  /// shortest text); without them the line is just the five fields.
  /// \return the line, without a line break
  std::string ToText() const;
  /// Reads a view's text: fields in any order, separated by any blanks;
  /// unknown key=value fields are skipped; px, py, pz, fov, ortho and
  /// scale may be left out (the origin, the default angle, perspective),
  /// and planes (none: at most 32, each with a normal not 0);
  /// ortho=1 needs a positive scale, and scale needs ortho=1. A text of
  /// another version, a
  /// missing or repeated field, a value that is not a finite number or does
  /// not fit a float (fov: a double, above 0 and below 180), and a distance
  /// r that is not positive are refused.
  /// \param Text the line to read
  /// \param View set to the view read; untouched when refused
  /// \param Reason set to why the text was refused (Polish, as the caption
  ///        shows it)
  /// \return false when refused
  static bool FromText(std::string_view Text, TOstrelView& View, std::string& Reason);
  /// Whether a viewer can show the view: the distance, angles, pan and pivot
  /// finite and R positive; an orthographic view's Scale finite and
  /// positive, a perspective one's 0.
  /// FromText and TOstrel::ApplyView refuse any other.
  /// \param Reason when given and the view cannot be shown, set to why
  ///        (Polish, as the caption shows it)
  /// \return false when it cannot be shown
  bool Usable(std::string* Reason = nullptr) const;

  /// Whether two views hold the same values.
  /// \return true when equal field by field
  bool operator==(const TOstrelView&) const = default;
};

/// What is under a point of the client area (TOstrel::PickAt).
struct TPickHit {
  bool Hit = false;  ///< whether the scene drew anything there
  /// The name stack (glPushName, glLoadName) of the nearest thing hit,
  /// outermost first; empty for geometry drawn with no name. Values are
  /// GLuint.
  std::vector<unsigned int> Names;
  float Depth = 1;  ///< its window depth, 0 (near plane) to 1 (far plane)
  /// Whether X, Y and Z hold the scene point: only for a hit at the
  /// pixel's centre, not for one found around it.
  bool HasPoint = false;
  /// Whether the hits outgrew the largest selection buffer: the nearest of
  /// those recorded, not necessarily the nearest of all.
  bool Incomplete = false;
  /// The scene point there, in the coordinates DrawScene draws in.
  /// @{
  double X = 0, Y = 0, Z = 0;
  /// @}
};

/// The views along the scene's axes, and along its diagonal
/// (TOstrel::ShowStandardView).
enum class TStandardView {
  Front,      ///< looking along -z: x to the right, y up
  Back,       ///< looking along +z
  Left,       ///< looking along +x, from the left
  Right,      ///< looking along -x, from the right
  Top,        ///< looking down along -y: x to the right, -z up
  Bottom,     ///< looking up along +y
  Isometric,  ///< looking along (-1, -1, -1), towards the pivot
};

/// A viewer's pick handler (TOstrel::OnPick).
using TPickEvent = std::function<void(TObject* Sender, const TPickHit& Hit)>;

/// A sphere around the scene, in scene coordinates (TOstrel::SetSceneBounds).
struct TOstrelSphere {
  double X = 0;       ///< the centre's x
  double Y = 0;       ///< the centre's y
  double Z = 0;       ///< the centre's z
  double Radius = 0;  ///< the radius; 0: no bounds set
};

/// An abstract viewer form; see the file's description. A derived form
/// overrides DrawScene, and SetupSceneLights for its lights.
class TOstrel : public TForm {
 public:
  /// Sets the fields only; NewForm or TApplication::CreateForm runs Create.
  /// \param AOwner the owner that destroys it, or null
  /// \param Resource the window's placement, caption and settings
  explicit TOstrel(TComponent* AOwner, TFormResource Resource = {});
  /// Releases the rendering and device contexts. Destroying the
  /// application's main form also posts the quit request; any other viewer
  /// goes without ending the application.
  ~TOstrel() override;

  /// Construction: window and device context, pixel format, rendering
  /// context made current, projection and lighting, caption. Sets every
  /// field to its default first (camera at R = 10, mouse and free rotation
  /// on with damping 0.3, ambient 0.3, texturing on, the room blue and off,
  /// ShowInfo and ShowAxes off): a derived form changes them after calling
  /// it. A pixel format or context that cannot be had is reported in a
  /// message box; without a context the form draws nothing.
  void Create() override;
  /// Once the whole creation chain has run: the view it left is the start
  /// view.
  void AfterConstruction() override;

  /// The mouse camera: left drag turns, right drag pans, wheel zooms.
  /// \return whether it is on
  bool ObslugaMyszy() const { return FObslugaMyszy; }
  /// Turns the mouse camera on or off.
  /// \param Value true for on
  void SetObslugaMyszy(bool Value) { FObslugaMyszy = Value; }
  /// The background colour each frame is cleared to.
  /// \return a TColor, 0x00BBGGRR
  TColor KolorTla() const { return FKolorTla; }
  /// Sets the background colour and draws a frame: DrawScene runs at once,
  /// inside Create when called there, so a derived form makes what its
  /// scene draws with before calling it.
  /// \param Value a TColor, 0x00BBGGRR
  void SetKolorTla(TColor Value);
  /// The global ambient light, grey (GL_LIGHT_MODEL_AMBIENT).
  /// \return its intensity, 0 to 1
  float NatezenieSwiatlaOtoczenia() const { return FNatezenieSwiatlaOtoczenia; }
  /// Sets the global ambient light, runs SetupLighting and draws a frame
  /// (DrawScene runs at once, as for SetKolorTla); with ShowInfo the
  /// caption shows the intensity.
  /// \param Value the intensity, clamped to 0 to 1 (NaN counts as 0)
  void SetNatezenieSwiatlaOtoczenia(float Value);
  /// The stationary room: walls, floor and ceiling drawn around the eye
  /// before the camera moves, in NieruchomyPokoj_Kolor.
  /// \return whether it is drawn
  bool NieruchomyPokoj() const { return FNieruchomyPokoj; }
  /// Draws the stationary room from the next frame on, or not.
  /// \param Value true to draw it
  void SetNieruchomyPokoj(bool Value) { FNieruchomyPokoj = Value; }
  /// The stationary room's colour.
  /// \return a TColor, 0x00BBGGRR
  TColor NieruchomyPokoj_Kolor() const { return FNieruchomyPokoj_Kolor; }
  /// Sets the stationary room's colour, from the next frame on.
  /// \param Value a TColor, 0x00BBGGRR
  void SetNieruchomyPokoj_Kolor(TColor Value) { FNieruchomyPokoj_Kolor = Value; }
  /// The fog, read from the GL state (GL_FOG).
  /// \return whether fog is on; false without a rendering context
  bool GetMgla();
  /// Turns the fog (linear, white, eye distance 0 to 100) on or off and
  /// draws a frame (DrawScene runs at once, as for SetKolorTla).
  /// \param Value true for on
  void SetMgla(bool Value);
  /// Texturing around DrawScene: GL_TEXTURE_2D is enabled before it and
  /// disabled after it. The form binds its own textures.
  /// \return whether it is on
  bool Teksturowanie() const { return FTeksturowanie; }
  /// Turns texturing around DrawScene on or off, from the next frame on.
  /// \param Value true for on
  void SetTeksturowanie(bool Value) { FTeksturowanie = Value; }
  /// Free rotation: a released left drag spins on at the step of its last
  /// move, even when the pointer rested before the release.
  /// \return whether it is on
  bool SwobodneObroty() const { return FSwobodneObroty; }
  /// Turns free rotation on or off for the next release; a spin running
  /// goes on.
  /// \param Value true for on
  void SetSwobodneObroty(bool Value) { FSwobodneObroty = Value; }
  /// The free rotation's damping: each 10 ms tick takes damping x 0.1 off
  /// each speed, towards 0.
  /// \return the damping; 0 or less: the spin never slows
  float SwobodneObrotyWygaszanie() const { return FSwobodneObrotyWygaszanie; }
  /// Sets the free rotation's damping, for the spin running too.
  /// \param Value the damping; 0 or less: the spin never slows
  void SetSwobodneObrotyWygaszanie(float Value) { FSwobodneObrotyWygaszanie = Value; }

  /// Draws one frame, when this form has a rendering context and its window
  /// can be seen (or CaptureFrame asks): with AutoClipPlanes loads the
  /// projection again (ProjectionFrustum), clears to KolorTla, loads the
  /// model-view identity, draws the room (NieruchomyPokoj), applies
  /// gluLookAt(0, 0, R, 0, 0, 0, 0, 1, 0), draws the fixed axes (ShowAxes,
  /// white), applies the pan and the turns (glTranslatef(X, Y, 0),
  /// glRotatef(Phi, 0, 1, 0), glRotatef(Theta, 1, 0, 0), each the committed
  /// value plus the drag), translates by minus the pivot unless it is the
  /// origin (SetPivot), enables GL_TEXTURE_2D (Teksturowanie), calls
  /// DrawScene, disables GL_TEXTURE_2D, draws the turned axes (ShowAxes,
  /// blue), flushes and presents. Nothing else of the GL state is set or
  /// restored here: what DrawScene changes stays (see SetupLighting).
  virtual void RenderFrame();
  /// The derived form's scene. It runs with this form's context current,
  /// the matrix mode GL_MODELVIEW and the camera's matrix loaded; lighting,
  /// GL_COLOR_MATERIAL for GL_FRONT_AND_BACK and GL_AMBIENT_AND_DIFFUSE (so
  /// glMaterial's ambient and diffuse give way to the current colour),
  /// blending and the depth test on. It must leave the matrix mode and the
  /// matrix stacks as it found them.
  virtual void DrawScene() = 0;
  /// Shows the about box (F1): the framework's name and version, the OpenGL
  /// and GLU versions. Returns when it is closed.
  virtual void ShowAboutBox();
  /// Sets up the lighting, at construction, at every size change and when
  /// the ambient intensity is set: enables GL_LIGHTING and GL_COLOR_MATERIAL
  /// with glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE), sets
  /// GL_LIGHT_MODEL_AMBIENT to the ambient intensity, calls
  /// SetupSceneLights, enables GL_BLEND with (GL_SRC_ALPHA,
  /// GL_ONE_MINUS_SRC_ALPHA), and sets the fog's colour (white), mode
  /// (linear), start (0) and end (100) without turning it on or off. Does
  /// nothing without a rendering context. An override calls this one and
  /// changes the state after it.
  virtual void SetupLighting();
  /// The derived form's lights, called by SetupLighting (so more than
  /// once). Positions set here are transformed by the model-view matrix of
  /// that moment: the last frame's, or the identity at construction.
  virtual void SetupSceneLights() {}

  /// Maximises the window, or restores it when maximised (Enter), and sets
  /// the projection again.
  void ToggleMaximized();
  /// Starts the free rotation: each 10 ms tick adds speed x 0.1 degrees to
  /// the angle and draws a frame, until the damping brings both speeds
  /// below 0.01 or a button is pressed.
  /// \param speedPhi the speed of Phi, in pixels of a drag's last move
  /// \param speedTheta the speed of Theta, likewise
  /// \param damping the new SwobodneObrotyWygaszanie; negative keeps it
  void StartFreeRotation(float speedPhi, float speedTheta, float damping);
  /// The viewer's window procedure: TForm's first, then the messages of the
  /// file's description.
  /// \param Message the message
  void WndProc(TMessage& Message) override;

  /// Draws the room's walls, floor and ceiling as quads with inward
  /// normals, in the current colour and matrix.
  /// \param halfSize half the width and height of its cross-section
  /// \param depth how far it reaches along -z, from z = 0
  void DrawRoom(float halfSize, float depth);
  /// Draws the three axes from the origin as lines, in the current colour
  /// and matrix.
  /// \param length each axis' length
  void DrawAxes(float length);
  /// Shows the camera in the caption: R, Phi (wrapped into 0 to 360), Theta
  /// and the pan, each the committed value plus the drag.
  void ShowCameraInCaption();
  /// One tick of the free rotation (see StartFreeRotation); with ShowInfo
  /// the caption shows the speeds.
  /// \param Sender the rotation timer
  void RotationTimerTick(TObject* Sender);

  /// The view: committed values plus any drag in progress, each sum rounded
  /// to a float as the camera caption reads it (angles not wrapped).
  /// \return the view shown now
  TOstrelView View() const;
  /// Shows a view: the committed values take it, drags become 0, a free
  /// rotation stops and one frame is drawn; with ShowInfo the caption shows
  /// the camera. A view that cannot be shown (TOstrelView::Usable: a value
  /// not finite, a distance not positive) is refused and changes nothing.
  /// \param Value the view; its values are taken as they are
  /// \param Reason when given and the view is refused, set to why (Polish)
  /// \return false when the view was refused
  bool ApplyView(const TOstrelView& Value, std::string* Reason = nullptr);
  /// The view Home returns to: the one the form had when its construction
  /// ended, unless set since.
  /// \return the start view
  TOstrelView StartView() const { return FStartView; }
  /// Sets the view Home returns to.
  /// \param Value the new start view
  void SetStartView(const TOstrelView& Value) { FStartView = Value; }
  /// Applies StartView, as Home does.
  void ResetView() { ApplyView(FStartView); }

  /// The camera path (OstrelCameraPath.h): empty until views are added.
  /// \return a copy of the path
  TCameraPath CameraPath() const;
  /// Sets the camera path; a path playing stops.
  /// \param Path the new path
  void SetCameraPath(const TCameraPath& Path);
  /// Adds View() to the camera path's end, as Ctrl+K does.
  void AddKeyView();
  /// Plays the camera path from its first view at a constant speed, taking
  /// its Seconds for the whole way, as Ctrl+P (Loop false) and Ctrl+Shift+P
  /// (Loop true) do: the spin stops, and any key or button pressed ends the
  /// playback where it is. Without Loop it stops at the last view.
  /// \param Loop whether it goes on from the last view to the first, for ever
  /// \return false, and nothing played, when the path has fewer than two
  ///         different views
  bool PlayCameraPath(bool Loop = false);
  /// Ends the playback where it is.
  void StopCameraPath();
  /// Whether the camera path is playing.
  /// \return true while it plays
  bool PlayingCameraPath() const;

  /// Writes CaptureFrame() to Path as a PNG with the text chunks Software
  /// ("Ostrel " and the version) and ostrel-view (View().ToText()); an
  /// existing plain file at Path is replaced, and through a symbolic link
  /// the plain file it leads to (the link stays); anything else at Path (a
  /// folder, a device, a FIFO, a socket, a dangling link) is refused with
  /// the reason. Written to a temporary file in the target's folder and
  /// moved into place: a failure leaves no file.
  /// \param Path the file to write
  /// \param Reason when given, set to why the write failed (Polish)
  /// \return false on failure
  bool SaveSnapshot(const std::string& Path, std::string* Reason = nullptr);
  /// Writes CaptureFrame(Width, Height, Supersample) to Path as the other
  /// overload writes a snapshot, band by band as it is drawn: the whole
  /// picture is never held in memory, so any size up to 16384 x 16384 can be
  /// written.
  /// \param Path the file to write; an existing plain file is replaced, as
  ///        by the other overload
  /// \param Width the picture's width in pixels, 1 to 16384
  /// \param Height its height, 1 to 16384
  /// \param Supersample 1 to 4: drawn that many times larger each way and
  ///        averaged over blocks of Supersample x Supersample pixels
  /// \param Reason when given, set to why the write failed (Polish)
  /// \return false on failure, also for a size or supersampling out of range
  bool SaveSnapshot(const std::string& Path, int Width, int Height, int Supersample, std::string* Reason = nullptr);

  /// Whether this form's rendering context is current, making it current if
  /// another form's is. False while there is none (before construction has
  /// made it, or when making it failed): drawing then does nothing.
  /// \return true when GL calls now reach this form's context
  bool HasRenderingContext();

  /// Draws one frame (RenderFrame) and returns exactly the pixels it drew,
  /// at the drawable's size: 8-bit RGB, the top row first: the scene and
  /// DrawOverlay's texts, read before the framework's texts and
  /// DrawAfterOverlay's pass (after them with PicturesShowInterface). They are read
  /// before the frame is presented, so a window over this one changes
  /// nothing; a hidden window's frame is drawn and read without being
  /// presented. Whatever pixel state DrawScene leaves (pack parameters,
  /// read buffer, pixel transfer, a bound pixel pack buffer), the read sets
  /// its own and gives the scene's back.
  /// \return the frame; empty without a rendering context, for a minimised
  ///         window (it has no client area), or when an overriding
  ///         RenderFrame does not draw through TOstrel's
  TOstrelImage CaptureFrame();
  /// The view as a client area of Width x Height pixels would show it (the
  /// projection SetupProjection sets for that size), whatever the window's
  /// size: drawn in tiles through parts of that projection, into an
  /// off-screen framebuffer where the driver has one, else into the
  /// window's back buffer. Nothing is presented, the window's next frame is
  /// the same as before, and the GL state is as it was. Lines and points
  /// keep the width they have in the window's frame. DrawOverlay's texts
  /// are laid out for the picture (scaled by its width over the window's);
  /// the framework's texts and DrawAfterOverlay's pass only with
  /// PicturesShowInterface.
  /// \param Width the picture's width in pixels, 1 to 16384
  /// \param Height its height, 1 to 16384
  /// \param Supersample 1 to 4: drawn that many times larger each way and
  ///        averaged over blocks of Supersample x Supersample pixels
  /// \return the picture, 8-bit RGB, the top row first; empty for a size or
  ///         supersampling out of range, without a rendering context, or
  ///         when an overriding RenderFrame does not draw through TOstrel's
  TOstrelImage CaptureFrame(int Width, int Height, int Supersample = 1);

  // Picking (OstrelPick.cpp).

  /// What the scene draws under a point: the scene is drawn once in
  /// selection mode (DrawSceneForPick, with the frame's projection and
  /// camera, without the room and the axes) over that pixel's centre;
  /// when nothing is there, a second time over a few pixels around it, so
  /// that thin lines can be hit. The point comes from the nearest hit's
  /// depth in the selection buffer (full precision, unlike the 16-bit depth
  /// buffer) at the pixel's centre. Presents nothing, draws no pixel, and
  /// leaves the GL state as it found it. A selection buffer too small for
  /// the hits grows and the scene is drawn again; past its largest size
  /// the answer is the nearest hit recorded, flagged Incomplete.
  /// \param X the column, in client pixels (as pointer messages carry it)
  /// \param Y the row, in client pixels, downwards
  /// \return the nearest hit; no hit without a rendering context, outside
  ///         the client area or over the background; a point only for a
  ///         hit at the pixel's centre (PointAt's)
  TPickHit PickAt(int X, int Y);
  /// The scene point drawn at a pixel's centre (PickAt's exact pass alone).
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels, downwards
  /// \param SX set to the point's x in scene coordinates; untouched on false
  /// \param SY likewise y
  /// \param SZ likewise z
  /// \return false over the background, or without a rendering context
  bool PointAt(int X, int Y, double& SX, double& SY, double& SZ);
  /// The scene as picking draws it: calls DrawScene. A viewer overrides it
  /// to draw less (no decoration), to name more, or to draw what selection
  /// mode cannot take (display lists, evaluators on some drivers) another
  /// way. Runs in selection mode, with one name on the name stack for
  /// glLoadName to replace, the matrix mode GL_MODELVIEW and the camera's
  /// matrix loaded.
  virtual void DrawSceneForPick() { DrawScene(); }
  /// Shift + left click (pressed and let go with Shift held, the pointer
  /// not moved between) with PickOnShiftClick on or OnPick set: the pick at
  /// that point, after which OnPick runs. Does nothing here.
  /// \param Hit what PickAt found there
  virtual void Picked(const TPickHit& Hit) { (void)Hit; }
  /// Runs after Picked on a Shift + left click, when set; setting it asks
  /// for the pick as PickOnShiftClick does.
  TPickEvent OnPick;
  /// Off by default: a Shift + left click is a plain click, and the scene
  /// is never drawn in selection mode unless PickAt or PointAt is called.
  /// On, the click picks and calls Picked (a viewer that overrides Picked
  /// turns it on) and OnPick.
  bool PickOnShiftClick = false;

  // Framing (OstrelFraming.cpp).

  /// Sets the scene's bounding sphere, which FitView, Shift+Home,
  /// PivotOnDoubleClick and AutoClipPlanes use.
  /// \param CX the centre's x, in scene coordinates
  /// \param CY likewise y
  /// \param CZ likewise z
  /// \param Radius the radius; 0, negative or not finite clears the bounds
  void SetSceneBounds(double CX, double CY, double CZ, double Radius);
  /// The scene's bounding sphere.
  /// \return the sphere; Radius 0 when none is set
  const TOstrelSphere& SceneBounds() const { return FSceneBounds; }
  /// Frames the scene bounds at the current angles: sets the distance and
  /// the pan (as ApplyView does: a spin stops) so that the sphere sits in
  /// the middle and spans 90 % of the narrower of the two fields of view.
  /// \return false, changing nothing, when no bounds are set
  bool FitView();
  /// Sets the point the scene turns about (default the origin): the frame
  /// translates by minus the pivot after the turns. The picture moves
  /// unless the pan and distance follow (PivotOnDoubleClick does that).
  /// \param X the point's x, in scene coordinates (kept as a float)
  /// \param Y likewise y
  /// \param Z likewise z
  void SetPivot(double X, double Y, double Z);
  /// Moves the pivot to a point, changing the pan and distance so that the
  /// picture stays as it is.
  /// \param X the point's x, in scene coordinates
  /// \param Y likewise y
  /// \param Z likewise z
  /// \return false, changing nothing, when the point is not in front of
  ///         the camera
  bool MovePivotKeepingPicture(double X, double Y, double Z);
  /// A wheel step moves the camera by the usual factor and, when the
  /// pointer is over the scene, pans so that the scene point under it stays
  /// on its pixel. Off by default.
  bool ZoomToCursor = false;
  /// A left double click on the scene makes the point under the pointer the
  /// pivot (MovePivotKeepingPicture); on the background it frames the scene
  /// bounds (FitView). Off by default.
  bool PivotOnDoubleClick = false;

  // The orthographic projection (OstrelProjection.cpp).

  /// Whether the projection is orthographic: parallel lines stay parallel,
  /// and the wheel changes the scale (OrthographicScale), not the distance.
  /// \return false (perspective) by default
  bool Orthographic() const { return FOrthographic; }
  /// Switches between the perspective and the orthographic projection,
  /// keeping what is at the pivot the size it is on the screen: into
  /// orthographic the scale becomes the perspective view's height at the
  /// pivot's distance, back into perspective the distance becomes the one
  /// at which that height is seen. Projects again and draws a frame.
  /// \param Value true for orthographic
  void SetOrthographic(bool Value);
  /// The orthographic view's height at the pivot, in scene units.
  /// \return the height; 0 in perspective
  float OrthographicScale() const { return FOrthographic ? FOrthoScale : 0.0f; }
  /// Sets the orthographic view's height, projects again and draws a
  /// frame.
  /// \param Value the height in scene units, positive and finite as a
  ///        float; others, and any value in perspective, are ignored
  void SetOrthographicScale(double Value);
  /// A right drag pans so that the scene point under the pointer when it
  /// was pressed stays under the pointer (the pivot's depth over the
  /// background), in either projection, instead of one scene unit per 75
  /// pixels. Off by default.
  bool PanFollowsPointer = false;

  // Standard views (OstrelStandardViews.cpp).

  /// Turns the camera to a standard view, keeping the pivot, the pan, the
  /// distance and the scale: the scene stays the size it is. The turn eases
  /// there over StandardViewMilliseconds (a spin stops); any key, button or
  /// wheel step before it is there ends it at once at the view.
  /// \param View the view
  void ShowStandardView(TStandardView View);
  /// Turns to the axis view (front, back, left, right, top or bottom)
  /// nearest the way the camera looks now, as ShowStandardView does.
  /// \return the view turned to
  TStandardView SnapToNearestStandardView();
  /// Whether a standard view's turn is under way.
  /// \return true until it has reached its view
  bool StandardViewMoving() const;
  /// How long a standard view's turn takes, in milliseconds; 0 or less
  /// turns at once. 250 by default.
  int StandardViewMilliseconds = 250;

  // Section planes (OstrelSections.cpp).

  /// Adds a plane that cuts the scene: what DrawScene draws where
  /// Ax + By + Cz + D < 0 (scene coordinates, as glClipPlane takes them)
  /// is not drawn, and where it cuts a closed surface the cut is filled
  /// (SectionCaps). The plane stays where it is in the scene while the
  /// camera moves. Draws a frame.
  /// \param A the normal's x
  /// \param B its y
  /// \param C its z
  /// \param D the offset
  /// \return its index; -1, adding nothing, when MaxSectionPlanes are
  ///         there or the normal is 0 or a value is not finite
  int AddSectionPlane(double A, double B, double C, double D);
  /// A section plane.
  /// \param Index its index
  /// \return the plane; all 0 for an index out of range
  TSectionPlane SectionPlane(int Index) const;
  /// Sets a section plane again, as AddSectionPlane takes it, and draws a
  /// frame.
  /// \param Index its index
  /// \param A the normal's x
  /// \param B its y
  /// \param C its z
  /// \param D the offset
  /// \return false, changing nothing, for an index out of range or a plane
  ///         AddSectionPlane refuses
  bool SetSectionPlane(int Index, double A, double B, double C, double D);
  /// Removes a section plane; those after it move down one index. Draws a
  /// frame.
  /// \param Index its index
  /// \return false for an index out of range
  bool RemoveSectionPlane(int Index);
  /// The section planes, hidden or not.
  /// \return the planes, by index
  std::vector<TSectionPlane> SectionPlanes() const { return FSections; }
  /// How many section planes the driver can cut with at once
  /// (GL_MAX_CLIP_PLANES, at least 6).
  /// \return the number; 6 without a rendering context
  int MaxSectionPlanes();
  /// Whether the planes' cuts through closed surfaces are filled.
  /// \return true by default
  bool SectionCaps() const { return FSectionCaps; }
  /// Fills the cuts or leaves them open, and draws a frame.
  /// \param Value true to fill them
  void SetSectionCaps(bool Value);
  /// The colour the cuts are filled with, lit as the scene is.
  /// \return a TColor, 0x00BBGGRR; a light grey by default
  TColor SectionCapColor() const { return FSectionCapColor; }
  /// Sets the cuts' colour and draws a frame.
  /// \param Value a TColor, 0x00BBGGRR
  void SetSectionCapColor(TColor Value);
  /// Whether the section planes cut the scene (they may be hidden).
  /// \return true unless hidden
  bool SectionPlanesShown() const { return !FSectionsHidden; }
  /// Shows or hides every section plane (Alt+H), keeping them, and draws a
  /// frame.
  /// \param Value false to draw the scene whole
  void SetSectionPlanesShown(bool Value);
  /// Turns a plane round: the half it cut away is kept, and the other cut.
  /// \param Index its index
  /// \return false for an index out of range
  bool FlipSectionPlane(int Index);
  /// The axis plane through the pivot (Alt+X, Alt+Y, Alt+Z): removed when
  /// a plane along that axis is there, otherwise added, cutting away the
  /// half on the axis' positive side.
  /// \param Axis 0 for x, 1 for y, 2 for z
  /// \return the plane's index when added; -1 when removed or refused
  int ToggleAxisSectionPlane(int Axis);

  // The projection (OstrelFraming.cpp).

  /// The horizontal field of view.
  /// \return the angle, in degrees; kOstrelDefaultFieldOfView by default
  double FieldOfView() const { return FFieldOfView; }
  /// Sets the horizontal field of view, projects again and draws a frame.
  /// \param Value the angle in degrees, above 0 and below 180; others are
  ///        ignored
  void SetFieldOfView(double Value);
  /// The vertical field of view at the client area's size now: the angle
  /// gluPerspective would be given for this picture.
  /// \return the angle, in degrees
  double VerticalFieldOfView() const;
  /// Sets the field of view from a vertical angle, as gluPerspective takes
  /// it, at the client area's size now (HorizontalFieldOfView): the
  /// horizontal angle is what the viewer keeps, so after a resize the
  /// vertical one follows the new shape (call it again to keep it).
  /// \param Degrees the vertical angle, above 0 and below 180; others are
  ///        ignored
  void SetVerticalFieldOfView(double Degrees);
  /// The near clip plane's distance from the eye.
  /// \return the distance; 0.3 by default
  double NearPlane() const { return FNearPlane; }
  /// Sets the near clip plane, projects again and draws a frame.
  /// \param Value the distance, above 0 and below FarPlane; others are
  ///        ignored
  void SetNearPlane(double Value);
  /// The far clip plane's distance from the eye.
  /// \return the distance; 100 by default
  double FarPlane() const { return FFarPlane; }
  /// Sets the far clip plane, projects again and draws a frame.
  /// \param Value the distance, above NearPlane and finite; others are
  ///        ignored
  void SetFarPlane(double Value);
  /// Whether the clip planes follow the scene bounds and the camera every
  /// frame, so that no distance clips the scene; without bounds it changes
  /// nothing.
  /// \return whether it is on; off by default
  bool AutoClipPlanes() const { return FAutoClipPlanes; }
  /// Turns the planes' following on or off, projects again and draws a
  /// frame.
  /// \param Value true for on
  void SetAutoClipPlanes(bool Value);
  /// The clip planes the projection uses now: NearPlane and FarPlane, or
  /// with AutoClipPlanes and scene bounds those around the bounds' sphere
  /// as the camera sees it.
  /// \param Near set to the near plane's distance
  /// \param Far set to the far plane's distance
  void ClipPlanes(double& Near, double& Far) const;
  /// The pivot's x.
  /// \return in scene coordinates
  float PivotX() const { return FPivotX; }
  /// The pivot's y.
  /// \return in scene coordinates
  float PivotY() const { return FPivotY; }
  /// The pivot's z.
  /// \return in scene coordinates
  float PivotZ() const { return FPivotZ; }

  bool ShowInfo = false;  ///< status texts in the window caption
  bool ShowAxes = false;  ///< coordinate axes in every frame
  /// Ctrl+S, Ctrl+Shift+S, Ctrl+C, Ctrl+V, Ctrl+R, Home and dropped files;
  /// off leaves those keys and drops to the derived form.
  bool ViewKeys = true;
  /// Ctrl+Shift+S writes a snapshot this many times the window's pixels
  /// each way (supersampled twice), up to 16384 a side.
  int BigSnapshotScale = 4;

  /// The viewer's texts over the scene: called in every frame after the
  /// scene and the axes, before the frame is read or presented, with the
  /// scene's matrices still current (for TOverlay::Text3D). Texts given
  /// here are drawn when it returns; the framework's notices, frame rate
  /// and key help go over them. Every picture holds them: in each tile of
  /// a picture of another size it is called with the whole picture's
  /// projection and a viewport and overlay of the window's width and the
  /// picture's shape, and the texts are drawn that much larger. The
  /// default gives none.
  /// \param Overlay where the texts go
  virtual void DrawOverlay(TOverlay& Overlay) { static_cast<void>(Overlay); }
  /// Shows a message at the foot of the view for a while, and draws a
  /// frame; when its time is up it goes, with another frame. The same text
  /// shown again starts its time again. Not the caption's notices
  /// (ShowCaptionNotice), though with NoticesInView they show here too.
  /// \param Utf8 the message
  /// \param Milliseconds how long it stays; 0 or less removes it at once
  void ShowViewMessage(std::string_view Utf8, int Milliseconds = 3000);
  /// The messages on the view now.
  /// \return their texts, oldest first
  std::vector<std::string> ViewMessages() const;
  /// ShowViewMessage under its name of version 1.1, kept for the viewers
  /// written against it. (Not the platform's ShowMessage box, which a
  /// viewer reaches as ::ShowMessage.)
  /// \param Utf8 the message
  /// \param Milliseconds how long it stays; 0 or less removes it at once
  void ShowMessage(std::string_view Utf8, int Milliseconds = 3000) { ShowViewMessage(Utf8, Milliseconds); }
  /// ViewMessages under its name of version 1.1.
  /// \return the messages' texts, oldest first
  std::vector<std::string> Messages() const { return ViewMessages(); }
  /// The caption's notices (snapshot written, clipboard without a view,
  /// ...) also at the foot of the view, as ShowViewMessage shows them;
  /// they are in the caption either way. Off keeps every frame as without
  /// it.
  bool NoticesInView = false;
  /// Frames per second and the scene's time in milliseconds, each over the
  /// last second, in the top right corner of every frame.
  bool ShowFrameRate = false;
  /// What pictures and recorded frames hold besides the scene and
  /// DrawOverlay's texts: off (the default), nothing more; on, also the
  /// framework's texts (notices, the frame rate, the key help) and
  /// DrawAfterOverlay's pass (the panels), laid out for the picture as the
  /// viewer's texts are. It holds for every way of taking one: CaptureFrame
  /// of either form, SaveSnapshot, Ctrl+S, Ctrl+Shift+S, Ctrl+R, --snapshot
  /// and --record.
  bool PicturesShowInterface = false;
  /// What Ctrl+R records into: numbered PNG files in a new folder (the
  /// default), or one film in the pictures folder, named as the folder would
  /// be with the film's ending (.mkv, .mp4, .webm), a presented frame a
  /// frame at 100 frames a second.
  TRecordingFormat RecordingFormat = TRecordingFormat::Pictures;

  /// Where the frame being drawn goes: the window's frame, or one tile of a
  /// picture. Drawn pixels are the target's (a supersampled picture has
  /// Supersample of them per picture pixel each way).
  struct TFrameTarget {
    /// The whole picture's size, in drawn pixels.
    /// @{
    int PictureWidth = 0, PictureHeight = 0;
    /// @}
    /// The part drawn now: its top left corner in the whole picture and its
    /// size, in drawn pixels, rows from the top.
    /// @{
    int Left = 0, Top = 0, Width = 0, Height = 0;
    /// @}
    /// Where that part's lower left corner is in the bound buffer, in GL
    /// window coordinates.
    /// @{
    int BufferX = 0, BufferY = 0;
    /// @}
    /// Drawn pixels per window pixel: 1 for the window's frame.
    double Scale = 1;
    /// Whether a tile of a picture is drawn (false: the window's frame).
    bool Tile = false;
  };
  /// Sets the viewport to a rectangle of the window, in window pixels from
  /// its lower left corner as glViewport takes them, in whatever target the
  /// frame is drawn into: the window, a tile of a picture of another size,
  /// a supersampled picture (there the rectangle is where it would be in a
  /// window of the picture's size, scaled by the picture's pixels per window
  /// pixel). A scene that draws a part of its own in window coordinates (a
  /// corner gizmo) sets its viewport through this, not glViewport.
  /// \param X the left edge, in window pixels
  /// \param Y the bottom edge, in window pixels
  /// \param Width the width, in window pixels
  /// \param Height the height, in window pixels
  void SceneViewport(int X, int Y, int Width, int Height);
  /// Sets the scissor box to a rectangle of the window as SceneViewport sets
  /// the viewport (glScissor in the current target); the scissor test is
  /// left as it is.
  /// \param X the left edge, in window pixels
  /// \param Y the bottom edge, in window pixels
  /// \param Width the width, in window pixels
  /// \param Height the height, in window pixels
  void SceneScissor(int X, int Y, int Width, int Height);
  /// Says what a key of the viewer does, for the key help (? shows it).
  /// Describing a key again replaces its text; an empty text removes it.
  /// \param Key the virtual-key code ('A', VK_OEM_PLUS, VK_F2, ...)
  /// \param Shift the modifiers it is pressed with (ssShift, ssCtrl, ssAlt)
  /// \param Utf8 what it does
  void DescribeKey(WORD Key, TShiftState Shift, std::string_view Utf8);
  /// The key help's lines: the mouse, the framework's keys and the keys
  /// described, each section after a heading.
  /// \return the lines, top first
  std::vector<TKeyHelpLine> KeyHelp() const;
  /// Whether the key help is shown over the view.
  /// \return true while it is
  bool KeyHelpShown() const;
  /// Shows or hides the key help (as ? does) and draws a frame.
  /// \param Value true to show it
  void ShowKeyHelp(bool Value);

 protected:
  /// A pass of a derived library, drawn after the overlay in every frame,
  /// before the frame is presented; in a picture only with
  /// PicturesShowInterface (then through FrameTarget's mapping). The
  /// default draws nothing.
  virtual void DrawAfterOverlay() {}

  /// The target of the frame being drawn (see TFrameTarget); for the
  /// window's frame the client area at scale 1.
  /// \return the target
  TFrameTarget FrameTarget();

  HDC FDeviceContext = nullptr;  ///< the window's device context
  HGLRC FGLContext = nullptr;    ///< the rendering context; null when none could be made
  TColor FKolorTla = 0;          ///< KolorTla
  bool FObslugaMyszy = false;    ///< ObslugaMyszy
  /// Where the drag began, in client pixels.
  /// @{
  std::int32_t FMouseStartX = 0, FMouseStartY = 0;
  /// @}
  /// The committed angles, in degrees: Phi about y, Theta about x. A form
  /// may set them; the next frame shows them.
  /// @{
  float FCameraPhi = 0, FCameraTheta = 0;
  /// @}
  float FCameraR = 0;  ///< the camera's distance from the origin, in scene units; positive
  /// The turn of a left drag in progress, in degrees; 0 between drags.
  /// @{
  float FDragPhi = 0, FDragTheta = 0;
  /// @}
  /// The committed pan, in scene units.
  /// @{
  float FCameraX = 0, FCameraY = 0;
  /// @}
  /// The pan of a right drag in progress; 0 between drags.
  /// @{
  float FDragX = 0, FDragY = 0;
  /// @}
  /// The pointer's last position in a drag, in client pixels.
  /// @{
  std::int32_t FLastMouseX = 0, FLastMouseY = 0;
  /// @}
  /// The free rotation's speeds, in pixels of a drag's move; each tick adds
  /// speed x 0.1 degrees.
  /// @{
  float FSpeedPhi = 0, FSpeedTheta = 0;
  /// @}
  bool FSwobodneObroty = false;          ///< SwobodneObroty
  TTimer* FRotationTimer = nullptr;      ///< the free rotation's timer, 10 ms, owned by the form
  float FSwobodneObrotyWygaszanie = 0;   ///< SwobodneObrotyWygaszanie
  float FNatezenieSwiatlaOtoczenia = 0;  ///< NatezenieSwiatlaOtoczenia
  bool FMaximized = false;               ///< whether the window is maximised
  bool FNieruchomyPokoj = false;         ///< NieruchomyPokoj
  TColor FNieruchomyPokoj_Kolor = 0;     ///< NieruchomyPokoj_Kolor
  bool FTeksturowanie = false;           ///< Teksturowanie
  TOstrelView FStartView;                ///< StartView

  /// A notice in the caption for about three seconds; then the caption it
  /// replaced comes back, unless something else has set one since. The
  /// view keys, drops and snapshots tell their outcome so.
  /// \param Text the notice (UTF-8)
  void ShowCaptionNotice(const std::string& Text);
  /// ShowCaptionNotice under its name of version 1.1, kept for the viewers
  /// written against it.
  /// \param Text the notice (UTF-8)
  void ShowNotice(const std::string& Text) { ShowCaptionNotice(Text); }

 private:
  // The framework's keys (form/OstrelKeys.h) act through these.
  friend struct TOstrelKeyHandlers;
  // The view keys and drops, and the caption notices they give.
  void SnapshotToPicturesFolder();
  void CopyView();
  void PasteView();
  void DropFile(const std::string& Path);
  void NoticeTimerTick();
  // Takes a notice out of the caption at once; DropNotice out of the view
  // too, for one that no longer holds.
  void ClearNotice();
  void DropNotice();

  TTimer* FNoticeTimer = nullptr;
  std::string FNoticeText;
  std::string FCaptionBeforeNotice;

  void MouseButtonDown(LPARAM position);
  void MouseMove(WPARAM keys, LPARAM position);
  void LeftButtonUp();
  void RightButtonUp();
  // The wheel's step; draw false leaves the caption and the frame to the
  // caller.
  void MouseWheel(WPARAM keys, bool draw = true);
  // Reads the frame just drawn into FCapture.
  void ReadDrawnFrame();

  TOstrelImage* FCapture = nullptr;  // set while CaptureFrame draws

  // Pictures of any size (OstrelTiles.cpp): a frame drawn for a tile is
  // drawn into the target bound, whether the window shows or not, and never
  // presented.
  friend struct TOstrelTileAccess;
  bool FDrawingTile = false;
  TFrameTarget FTileTarget;         // while FDrawingTile
  double FTileProjection[16] = {};  // the whole picture's, for DrawOverlay
  bool FTileDrawn = false;
  void BigSnapshotToPicturesFolder();

  // Recording every presented frame, Ctrl+R (OstrelRecording.cpp).
  class TRecorder* FRecorder = nullptr;
  TTimer* FRecordingTimer = nullptr;
  std::string FCaptionBeforeRecording;
  void ToggleRecording();
  void RecordPresentedFrame();
  void RecordingTimerTick();
  // Ends the recording once its queued frames are written; with Tell, the
  // caption comes back and a notice or a box says how it ended.
  void StopRecording(bool Tell);

  // Picking, framing and the projection's settings (OstrelPick.cpp,
  // OstrelFraming.cpp).
  struct TSelection;
  // The scene drawn in selection mode over a square of Size pixels centred
  // on window point (WX, WY); the nearest hit into Out.
  bool SelectNearest(double WX, double WY, double Size, TSelection& Out);
  // The pan, the turns and the pivot, after the camera's gluLookAt.
  void TurnToScene();
  // Shift + left click; true when this message made a pick.
  bool PickMessage(const TMessage& Message);
  // PivotOnDoubleClick's double click at a place.
  void PivotAtPointer(LPARAM position);
  // A wheel step (MouseWheel) keeping the point under the pointer in place.
  void WheelToCursor(WPARAM keys, LPARAM position);
  // Shift+Home: FitView, or a notice that there are no bounds.
  void FrameSceneKey();
  // The projection matrix of ProjectionFrustum, the matrix mode left at
  // GL_MODELVIEW.
  void LoadProjection();
  // A scene point in eye coordinates, through the camera of View().
  void SceneToEye(const TOstrelView& View, const double (&Point)[3], double (&Eye)[3]) const;

  // The orthographic projection and the pointer-following pan
  // (OstrelProjection.cpp).
  bool FOrthographic = false;
  float FOrthoScale = 0;  // the view's height at the pivot while orthographic
  double FPanUnit = 0;    // scene units per pixel of the right drag in progress
  // A wheel step in orthographic: the scale changes by the distance's
  // factor; with the anchor, the pan keeps window point (X, Y) in place.
  void OrthographicWheel(WPARAM keys, bool anchored, LPARAM position);
  // PanFollowsPointer's units per pixel for a right press at a place.
  void StartPanFollowingPointer(LPARAM position);
  // The eye-space height of the view one scene unit away (2 tan of half
  // the vertical angle) at the client area's size now.
  double PerspectiveHeightPerDistance() const;

  // Section planes (OstrelSections.cpp): the planes, the frame's passes
  // that cut and fill, and the Ctrl + left drag that moves one.
  std::vector<TSectionPlane> FSections;
  bool FSectionsHidden = false;
  bool FSectionCaps = true;
  TColor FSectionCapColor = 0xC8C8C8;
  int FActiveSection = -1;  // the plane the keys flip: the last added or moved
  struct TSectionDrag {
    int Index = -1;                 // the plane moved; -1: no drag
    double Point[3] = {};           // where it was taken, on the plane
    double Normal[3] = {};          // its unit normal
    double Length = 1, Offset = 0;  // the normal's length and D when taken
    double UnitsPerPixel = 0;       // at the point's depth
    std::int32_t StartX = 0, StartY = 0;
  };
  TSectionDrag FSectionDrag;
  class TSectionTarget* FSectionTarget = nullptr;  // the frame's stencil, when the window has none
  bool FSectionLit = true;                         // lighting as the frame began the scene
  // Whether planes cut this frame.
  bool SectionsCut() const { return !FSections.empty() && !FSectionsHidden; }
  // The frame's steps: before the clear (a target with a stencil, when
  // the caps need one), around DrawScene (the planes, and the caps), and
  // after the turned axes (the target's picture into the window's).
  void BeginSectionFrame();
  void ClipToSections(bool Caps);
  void CapSections();
  void EndSectionFrame();
  void ReleaseSectionTarget();
  // Ctrl + left press, move and release over planes; true when taken.
  bool SectionDragMessage(const TMessage& Message);
  // Alt+F: the plane added or moved last turned round.
  void FlipActiveSectionPlane();
  // A view's planes taken (ApplyView).
  void ApplySectionPlanes(const std::vector<TSectionPlane>& Planes);
  // A scene point in window coordinates (x right, y down), through the
  // projection and camera of the frame.
  bool SceneToWindow(const double (&Point)[3], double& WX, double& WY) const;

  // A standard view's turn under way (OstrelStandardViews.cpp); null
  // when none is.
  struct TViewTurn {
    double FromPhi = 0, FromTheta = 0;  // where it started
    double ByPhi = 0, ByTheta = 0;      // the shortest turn to the view
    float ToPhi = 0, ToTheta = 0;       // the view's angles, in [0, 360)
    int Elapsed = 0;                    // milliseconds of ticks so far
  };
  std::unique_ptr<TViewTurn> FViewTurn;
  TTimer* FViewTurnTimer = nullptr;
  void ViewTurnTick();
  // Ends the turn at its view.
  void FinishViewTurn();

  // The selection buffer of the first size, kept; a larger one lives for
  // one pass. The hint: the size the last pass needed, where that was more.
  std::vector<unsigned int> FSelectBuffer;
  std::size_t FSelectBufferHint = 0;
  TOstrelSphere FSceneBounds;
  float FPivotX = 0, FPivotY = 0, FPivotZ = 0;
  double FFieldOfView = kOstrelDefaultFieldOfView;
  double FNearPlane = 0.3, FFarPlane = 100;
  bool FAutoClipPlanes = false;
  // A Shift + left press waiting for its release, and where it was.
  bool FPickPending = false;
  std::int32_t FPickX = 0, FPickY = 0;

  // The overlay pass (OstrelOverlay.cpp): DrawOverlay's texts and the
  // framework's; nothing at all when there is no text to draw.
  // The viewer's texts (DrawOverlay), laid out for the target; then the
  // framework's (notices, frame rate, key help). FrameStart is when the
  // frame began, for the frame rate's scene time.
  void DrawViewerOverlay(std::chrono::steady_clock::time_point& SceneDone);
  void DrawInterfaceOverlay(std::chrono::steady_clock::time_point FrameStart,
                            std::chrono::steady_clock::time_point SceneDone);
  // Reads the frame for CaptureFrame and the recording, at the point of
  // the frame PicturesShowInterface says.
  void ReadForPictures(bool Presentable);
  // What the text cache counts as one frame: a window's frame, both of its
  // overlay passes, or a whole picture, every tile of it (nested brackets
  // are one). Its lines and glyphs give way only where the outermost ends,
  // so a picture's tiles and a frame's two passes share what they draw.
  void BeginTextFrame();
  void EndTextFrame();
  // The text cache, its frame begun at the first pass that draws a text.
  TTextCache& TextsForPass();
  int FTextFrameDepth = 0;
  bool FTextFrameBegun = false;
  TOstrelOverlayState& OverlayState();
  void ViewMessageExpired(TTimer* Timer);
  std::unique_ptr<TOstrelOverlayState> FOverlayState;

  // The keys a viewer describes (DescribeKey), in the order described.
  struct TDescribedKey {
    WORD Key = 0;
    TShiftState Shift;
    std::string Text;
  };
  std::vector<TDescribedKey> FDescribedKeys;

  // The camera path and its playback (OstrelPaths.cpp).
  std::unique_ptr<TOstrelPathState> FPathState;
  TTimer* FPathTimer = nullptr;
  TOstrelPathState& PathState();
  void PathTimerTick();
  // The path keys' steps (the key table, form/OstrelKeys.cpp): Ctrl+K,
  // Ctrl+Shift+K, Ctrl+P and Ctrl+Shift+P, Ctrl+Shift+C.
  void AddKeyViewKey();
  void ClearPathKey();
  void PlayPathKey(bool Loop);
  void CopyPathKey();
  // A key or button press during playback ends it, unless the playback was
  // started after PlaysBefore (by the viewer's own handler of that press);
  // true when the press is the one that stops it (Ctrl+P), so it does
  // nothing more.
  bool EndPathOnInput(const TMessage& Message, unsigned PlaysBefore);
  // How many playbacks have started.
  unsigned PathPlays() const;
  // A path's text, from the clipboard or a dropped file, made the path.
  bool LoadCameraPathText(const std::string& Text);
  // A dropped file that holds a path's text; false for any other file.
  bool DropCameraPath(const std::string& Path);
};

/// The projection's frustum, as glFrustum (or, orthographic, glOrtho)
/// takes it.
struct TFrustum {
  double Left = 0;    ///< the near plane's left edge, in eye coordinates
  double Right = 0;   ///< its right edge
  double Bottom = 0;  ///< its bottom edge
  double Top = 0;     ///< its top edge
  double Near = 0;    ///< the near clip plane's distance from the eye
  double Far = 0;     ///< the far clip plane's distance from the eye
  /// A box, as glOrtho takes it: the edges hold at every distance, and
  /// Near may be 0 or negative (behind the eye).
  bool Orthographic = false;
};
/// Multiplies the current matrix by a frustum's: glFrustum, or glOrtho for
/// an orthographic one.
/// \param Frustum the frustum
void MultiplyFrustum(const TFrustum& Frustum);
/// The frustum SetupProjection sets for a client area: the near plane at
/// ClipPlanes' near distance n, left and right -w and w with w = n tan(half
/// FieldOfView), bottom and top -w h/w and w h/w (a square's for an empty
/// client area), the far plane at ClipPlanes' far distance. With the
/// defaults: left and right -0.1 and 0.1, near 0.3, far 100, exactly.
/// Orthographic: a box OrthographicScale high, as wide as the client
/// area's shape makes it, centred on the line of sight.
/// \param Form the viewer
/// \param Width the client area's width, in pixels
/// \param Height its height
/// \return the frustum
TFrustum ProjectionFrustum(const TOstrel& Form, int Width, int Height);
/// Chooses and sets the platform's pixel format (double-buffered RGBA,
/// 32-bit colour, 16-bit depth) on a device context.
/// \param DeviceContext the window's device context
/// \return false when the format could not be chosen or set
bool SetupPixelFormat(HDC DeviceContext);
/// Sets the viewport to the client area, the projection to
/// ProjectionFrustum for the client area, the matrix mode to GL_MODELVIEW, enables the depth
/// test and calls SetupLighting. Does nothing without a rendering context.
/// \param Form the viewer
void SetupProjection(TOstrel& Form);
/// The sign of a number.
/// \param x any double
/// \return 1, -1, or 0 for zero and NaN
std::int8_t Sign(double x);
