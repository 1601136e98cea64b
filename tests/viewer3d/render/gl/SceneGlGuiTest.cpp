// The scene drawn by Mesa's software renderer on the X display of the test run: the turn GL
// accumulates, the texture in place, wireframe against filled surface, and the label font.
#include <gtest/gtest.h>

#include "tests/viewer3d/render/gl/RampDocument.h"
#include "viewer3d/core/bitmaps/Dib.h"
#include "viewer3d/render/gl/DocumentScene.h"
#include "viewer3d/render/gl/GlEntryPoints.h"
#include "viewer3d/render/gl/SceneRender.h"

// The X headers last: their macros (None, Bool) would break the test framework's names.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cmath>
#include <vector>
#include <algorithm>
#include <utility>
#include <map>
#include <cstdlib>

namespace gl = v3d::gl;
namespace s = v3d::scene;

namespace {

// Side of the window and viewport in pixels; the tests sample pixels at offsets from kSize / 2,
// the centre of the drawing.
constexpr int kSize = 128;

// One GL window and context for the whole program (the libraries are bound once).
class GlWindow : public ::testing::Test {
protected:
    // Each early return leaves ready false, so every test then fails in SetUp instead of drawing
    // without a context. The software renderer is forced before the libraries load, and they load
    // before glXChooseVisual because that call goes through the bound entry points.
    static void SetUpTestSuite() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        if (gl::LoadOpenGl(libs) != 1)
            return;
        // RGBA, double-buffered, 24-bit depth; None ends the list. Drawing goes to the back
        // buffer, which pixel() reads without any swap.
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
        auto* visual =
            static_cast<XVisualInfo*>(gl::Gl().glXChooseVisual(display, DefaultScreen(display), attributes));
        if (!visual)
            return;
        Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes wa{};
        wa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        wa.event_mask = StructureNotifyMask;
        window = XCreateWindow(display, root, 0, 0, kSize, kSize, 0, visual->depth, InputOutput,
                               visual->visual, CWColormap | CWEventMask, &wa);
        XMapWindow(display, window);
        // StructureNotifyMask, selected above, is what delivers MapNotify; the loop blocks until
        // the window is mapped before a context is made current on it.
        XEvent e;
        do
            XNextEvent(display, &e); // waits for the window to be mapped
        while (e.type != MapNotify);
        // True asks for direct rendering. The visual is freed only after the context is created
        // from it.
        context = gl::Gl().glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        if (context && gl::Gl().glXMakeCurrent(display, window, context))
            ready = true;
    }
    // Released in reverse order: the context is unbound before it is destroyed, and the libraries
    // go last because the glX calls run through them.
    static void TearDownTestSuite() {
        if (context) {
            gl::Gl().glXMakeCurrent(display, 0, nullptr);
            gl::Gl().glXDestroyContext(display, context);
        }
        if (window)
            XDestroyWindow(display, window);
        if (display)
            XCloseDisplay(display);
        gl::FreeOpenGl(libs);
    }
    // Every test starts from the state InitGlState sets up and a kSize by kSize viewport.
    void SetUp() override {
        ASSERT_TRUE(ready) << "no GL window: " << gl::MissingOpenGlNames();
        s::SceneValues v;
        s::InitGlState(v);
        s::SetupViewport(kSize, kSize);
    }

    // Reads one pixel of the back buffer, counting y from the bottom as GL window coordinates do.
    // A pack alignment of 1 makes GL write exactly three bytes into rgb.
    static std::array<int, 3> pixel(int x, int y) {
        unsigned char rgb[3] = {0, 0, 0};
        gl::Gl().glReadBuffer(GL_BACK);
        gl::Gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::Gl().glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    static inline Display* display = nullptr;
    static inline Window window = 0;
    static inline GLXContext context = nullptr;
    static inline gl::GlLibraries libs;
    static inline bool ready = false;
};

// Frees the DIB handle when the test's scope ends, including on an early return from a failed
// ASSERT.
struct Owned {
    explicit Owned(HDIB h) : h(h) {}
    ~Owned() { GlobalFree(h); }
    HDIB h;
};

HDIB flatHeight(int w, int h) {
    return v3d::DibCreate(w, h, v3d::kKindGrey8);
}

// Five turns are applied in sequence, alternating rotation modes. RenderScene accumulates each
// into v.rotation while AccumulateRotation accumulates the same turn into cpu, so the two 4x4
// matrices must agree to 1e-5 after every turn. The empty lists mean only the matrix is exercised.
TEST_F(GlWindow, CpuTurnEqualsTheMatrixGlReadsBack) {
    s::SceneValues v;
    s::SceneLists none;
    s::SceneExtents ext;
    // Identity: the starting point before the first turn.
    double cpu[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float turns[][4] = {
        {0, 30, -12, 7}, {0, -75, 40, 0}, {1, 10, 20, 30}, {1, -45, 0, 90}, {0, 3, 3, 3}};
    for (const auto& t : turns) {
        v.rotationMode = static_cast<int>(t[0]);
        s::RenderScene(v, none, ext, t[1], t[2], t[3], 0.0f);
        s::AccumulateRotation(cpu, v.rotationMode, t[1], t[2], t[3]);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(v.rotation[i], cpu[i], 1e-5) << "element " << i << " after turn " << t[1];
    }
}

TEST_F(GlWindow, TextureQuadrantsLandInPlaceOnAFlatMapWhoseRowsArePadded) {
    // 34 texels: 102 bytes a row, padded to 104.
    const int n = 34;
    // 34 texels at 3 bytes make 102 bytes a row, padded to 104; a texture upload that ignored the
    // padding would drift 2 bytes per row and smear the quadrants.
    Owned height(flatHeight(n, n));
    Owned texture(v3d::DibCreate(n, n, v3d::kKindRgb24));
    const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    {
        GlobalLockGuard lock(texture.h);
        BYTE* bits = v3d::DibGetBits(lock.get());
        const int stride = static_cast<int>(DibStride(n, 24));
        for (int row = 0; row < n; ++row) // memory order: bottom row first
            for (int x = 0; x < n; ++x) {
                // Rows at or above n / 2 = 17 add 2 and columns at or above 17 add 1; for example
                // row 0, x 20 gives index 1, green, the bottom right.
                const unsigned char* c = colours[(row >= n / 2 ? 2 : 0) + (x >= n / 2 ? 1 : 0)];
                std::copy(c, c + 3, bits + row * stride + x * 3);
            }
    }
    s::SceneValues v;
    v.imageWidth = v.imageHeight = n;
    v.gridShown = 0;
    v.meshImage = height.h;
    v.textureImage = texture.h;
    s::SceneExtents ext;
    s::SceneLists lists;
    lists.colorMaterial = s::BuildColorMaterialList();
    lists.surface = s::BuildSurfaceList(v, ext, lists);
    ASSERT_NE(lists.surface, 0);
    // BuildSurfaceList also creates the texture name in lists when a textureImage is set.
    ASSERT_NE(lists.texture, 0u);
    s::RenderScene(v, lists, ext, 0, 0, 0, 0);
    gl::Gl().glFinish();
    // Quarter and three quarters of the surface (2.56 units = 64 pixels across, centred).
    const int lo = kSize / 2 - 16, hi = kSize / 2 + 16;
    const std::array<int, 3> bottomLeft{255, 0, 0}, bottomRight{0, 255, 0}, topLeft{0, 0, 255},
        topRight{255, 255, 0};
    EXPECT_EQ(pixel(lo, lo), bottomLeft);
    EXPECT_EQ(pixel(hi, lo), bottomRight);
    EXPECT_EQ(pixel(lo, hi), topLeft);
    EXPECT_EQ(pixel(hi, hi), topRight);
    EXPECT_EQ(pixel(4, 4), (std::array<int, 3>{0, 0, 0})); // background outside the surface
    s::DeleteSceneLists(lists);
    // Deleting the lists also resets the texture name to 0.
    EXPECT_EQ(lists.texture, 0u);
}

TEST_F(GlWindow, WireframeShowsTheBackgroundInsideTheSilhouetteAndTheSurfaceFillsIt) {
    Owned height(flatHeight(64, 64));
    // Counts pure-black pixels in the central 40 by 40 block (44 to 83 on both axes), all inside
    // the 64-pixel surface. The filled mode 1 must leave none; wireframe mode 2 must leave more
    // than a third, 533, of the 1600.
    auto blackInside = [&](int mode) {
        s::SceneValues v;
        v.imageWidth = v.imageHeight = 64;
        v.displayMode = mode;
        v.textureOn = 0;
        v.gridShown = 0;
        v.wireframeDivisions = 4; // cells of 16 pixels: room between the smoothed lines
        v.meshImage = height.h;
        s::SceneExtents ext;
        s::SceneLists lists;
        lists.colorMaterial = s::BuildColorMaterialList();
        lists.surface = s::BuildSurfaceList(v, ext, lists);
        s::RenderScene(v, lists, ext, 0, 0, 0, 0);
        gl::Gl().glFinish();
        int black = 0;
        for (int y = kSize / 2 - 20; y < kSize / 2 + 20; ++y)
            for (int x = kSize / 2 - 20; x < kSize / 2 + 20; ++x)
                black += pixel(x, y) == std::array<int, 3>{0, 0, 0} ? 1 : 0;
        s::DeleteSceneLists(lists);
        return black;
    };
    EXPECT_EQ(blackInside(1), 0);
    EXPECT_GT(blackInside(2), 40 * 40 / 3);
}

// One list per byte: "12.50 um" yields 8 consecutive lists starting at base. Calling them in order
// after setting a raster position must light more than 20 pixels in the red channel to the right
// of x = 30.
TEST_F(GlWindow, LabelTextsGetOneBitmapListPerByteAndDraw) {
    s::LabelFont font = s::LoadLabelFont(display);
    ASSERT_NE(font.font, 0ul);
    int length = -1;
    int base = s::BuildTextLists(font, "12.50 um", &length);
    ASSERT_NE(base, 0);
    EXPECT_EQ(length, 8);
    auto& g = gl::Gl();
    g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Lighting is switched off for the bitmaps and switched back on at the end.
    g.glDisable(GL_LIGHTING);
    g.glRasterPos3f(-1.0f, 0.0f, 0.0f);
    for (int i = 0; i < length; ++i)
        g.glCallList(static_cast<GLuint>(base + i));
    g.glFinish();
    int lit = 0;
    for (int y = kSize / 2 - 4; y < kSize / 2 + 16; ++y)
        for (int x = 30; x < kSize; ++x)
            lit += pixel(x, y)[0] > 0 ? 1 : 0;
    EXPECT_GT(lit, 20);
    g.glEnable(GL_LIGHTING);
    g.glDeleteLists(static_cast<GLuint>(base), length);
    // A LabelFont with no font loaded gives base 0 and length 0.
    EXPECT_EQ(s::BuildTextLists(s::LabelFont{}, "x", &length), 0);
    EXPECT_EQ(length, 0);
    s::FreeLabelFont(font);
}

// A document whose height plane and levelled image rise from 0 at the left to 255 at the right.
void rampDocument(v3d::View3dData& doc, int w, int h) {
    FillRampPlanes(doc, w, h);
    doc.extentTexts = {"100.00 um", "50.00 um", "3.00 um"};
}

// Where GL draws each label: the raster position it holds at the label's first list (after the
// renderer has moved it clear of others) and the matrices in force then.
struct DrawnLabel {
    // The label's first list, the window raster position GL holds when that list is called, and
    // the matrices and viewport in force then.
    GLuint first = 0;
    GLint at[4] = {0, 0, 0, 0};
    s::ScreenView view;
};
// Maps each label's first list to its length in bytes. Only first lists are keys, so the later
// character lists of a label are not recorded.
std::map<GLuint, int> g_labelLengths;
std::vector<DrawnLabel> g_drawnLabels;
void (*g_realCallList)(GLuint) = nullptr;
// Installed in place of glCallList. It records a call only for a label's first list and only while
// the raster position is valid (a clipped position draws nothing), then forwards the call so
// drawing stays unchanged.
void recordLabels(GLuint id) {
    auto& g = gl::Gl();
    GLint valid = 0;
    g.glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (g_labelLengths.count(id) && valid) {
        DrawnLabel d;
        d.first = id;
        g.glGetIntegerv(GL_CURRENT_RASTER_POSITION, d.at);
        g.glGetDoublev(GL_MODELVIEW_MATRIX, d.view.modelview);
        g.glGetDoublev(GL_PROJECTION_MATRIX, d.view.projection);
        g.glGetIntegerv(GL_VIEWPORT, d.view.viewport);
        g_drawnLabels.push_back(d);
    }
    g_realCallList(id);
}

// Twelve angles from -165 to 165 in steps of 30 on each axis make 144 orientations. The rotation
// is reset to identity before each one, so every frame shows exactly one turn. Each recorded
// label's box must not overlap any arrow-head box; the inequalities are strict, so shared edges
// pass.
TEST_F(GlWindow, InTiltedViewsTheLabelsStandClearOfTheArrowHeadsAsGlProjectsThem) {
    v3d::View3dData doc;
    rampDocument(doc, 200, 100);
    s::DocumentScene scene;
    scene.font = s::LoadLabelFont(display);
    ASSERT_NE(scene.font.font, 0ul);
    doc.SetDisplayMode(1);
    s::BuildAllGlLists(doc, scene);
    const s::SceneLists l = s::ListsOf(doc, scene);
    g_labelLengths = {{l.origin, l.originLength}, {l.dataTop, l.dataTopLength}};
    for (int i = 0; i < 3; ++i) {
        g_labelLengths[l.axisLetter[i]] = l.axisLetterLength[i];
        g_labelLengths[l.axisValue[i]] = l.axisValueLength[i];
    }
    // Id 0 stands for a label whose list was not built; it is dropped so it matches nothing. At
    // least six distinct labels must remain.
    g_labelLengths.erase(0);
    ASSERT_GE(g_labelLengths.size(), 6u);
    // The real entry is saved here and put back after the loops.
    g_realCallList = std::exchange(gl::Gl().glCallList, recordLabels);
    int checked = 0;
    for (int ax = -165; ax < 180 && !HasFatalFailure(); ax += 30)
        for (int ay = -165; ay < 180 && !HasFatalFailure(); ay += 30) {
            const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::copy(identity, identity + 16, doc.rotationMatrix);
            g_drawnLabels.clear();
            s::RenderDocumentScene(doc, scene, float(ax), float(ay), 0, 0);
            const s::SceneValues v = s::SceneValuesOf(doc, scene, false);
            for (const DrawnLabel& d : g_drawnLabels) {
                const s::LabelBox box =
                    s::LabelBoxAt(d.at[0], d.at[1], g_labelLengths[d.first], scene.font.charWidth,
                                  scene.font.ascent, scene.font.descent);
                for (const s::LabelBox& h : s::ArrowHeadBoxes(v, scene.extents, d.view))
                    ASSERT_FALSE(box.left < h.right && h.left < box.right && box.bottom < h.top &&
                                 h.bottom < box.top)
                        << "label list " << d.first << " over an arrow head at " << ax << ", " << ay;
                ++checked;
            }
        }
    gl::Gl().glCallList = g_realCallList;
    // More than five checked labels per orientation on average.
    EXPECT_GT(checked, 144 * 5);
    s::DeleteAllGlLists(doc, scene);
    s::FreeLabelFont(scene.font);
}

// The two documents swap width and height. The longer side spans 2.56 units and the shorter one
// shrinks in proportion: 100 / 200 × 1.28 = 0.64.
TEST_F(GlWindow, EachDocumentKeepsItsOwnListsAndExtentsAndSurfaceHuesRiseFromBlueToRed) {
    v3d::View3dData wide, tall;
    rampDocument(wide, 200, 100);
    rampDocument(tall, 100, 200);
    s::DocumentScene wideScene, tallScene;
    // Both scenes share one font, which is freed once at the end.
    wideScene.font = tallScene.font = s::LoadLabelFont(display);
    for (auto* doc : {&wide, &tall}) {
        doc->SetDisplayMode(1);
        doc->textureOn = 0;
        doc->GetViewState()->scaleLinesShown = 0;
    }
    s::BuildAllGlLists(wide, wideScene);
    s::BuildAllGlLists(tall, tallScene);
    EXPECT_DOUBLE_EQ(wideScene.extents.xMin, -1.28);
    EXPECT_DOUBLE_EQ(wideScene.extents.yMin, -0.64);
    EXPECT_DOUBLE_EQ(tallScene.extents.xMin, -0.64);
    EXPECT_DOUBLE_EQ(tallScene.extents.yMin, -1.28);
    EXPECT_EQ(wideScene.rawMaximum, 255);
    // a is a reference into the wide document's list block, so it reflects the rebuild and
    // deletion further down.
    const v3d::GlListBlock& a = *wide.GetGlLists();
    const v3d::GlListBlock& b = *tall.GetGlLists();
    EXPECT_NE(a.surface, 0);
    EXPECT_NE(a.surface, b.surface);
    EXPECT_EQ(a.axisLength[0], 1);
    // "100.00 um" is 9 bytes, one list each.
    EXPECT_EQ(a.extentLength[0], 9);

    s::RenderDocumentScene(wide, wideScene, 0, 0, 0, 0);
    gl::Gl().glFinish();
    // Pixels 24 to either side of the centre: the low left side of the ramp must come out mostly
    // blue and the high right side mostly red.
    const std::array<int, 3> left = pixel(kSize / 2 - 24, kSize / 2),
                             right = pixel(kSize / 2 + 24, kSize / 2);
    EXPECT_GT(left[2], 150);
    EXPECT_LT(left[0], 60);
    EXPECT_GT(right[0], 150);
    EXPECT_LT(right[2], 60);

    // A rebuild in wireframe keeps the texts and sets the texture flag from the mode.
    wide.SetDisplayMode(2);
    EXPECT_EQ(s::RebuildGlLists(wide, wideScene), 1);
    EXPECT_EQ(wide.textureOn, 0);
    EXPECT_EQ(a.axisLength[0], 1);
    s::DeleteAllGlLists(wide, wideScene);
    s::DeleteAllGlLists(tall, tallScene);
    // Deletion zeroes the list names and the text list ranges in the block.
    EXPECT_EQ(a.surface, 0);
    EXPECT_EQ(a.extentFirst[0], 0);
    EXPECT_EQ(a.extentLength[0], 0);
    s::FreeLabelFont(wideScene.font);
}

// For each turn, a frame drawn with the fast path (decal in mode 0, two passes in mode 1) is
// compared with one drawn lit two-sided in a single pass. The second frame adds a zero turn, so it
// shows the orientation the first frame accumulated into the document. Turns also accumulate from
// one entry of the list to the next.
TEST_F(GlWindow, SurfaceArraysDrawTheSamePixelsAsTwoSidedLightingFromEverySide) {
    // Steep waves: seen turned, tilted and from below, both faces of the surface show.
    v3d::View3dData doc;
    rampDocument(doc, 64, 48);
    doc.SetPitch(0, 1.0);
    doc.SetPitch(2, 0.3);
    {
        GlobalLockGuard l(doc.levelledHeight);
        std::vector<int> row(64);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x)
                row[x] = static_cast<int>(128 + 127 * std::sin(x * 0.35) * std::cos(y * 0.25));
            v3d::DibWriteRow(row.data(), l.get(), 0, y, 64);
        }
    }
    // Bytes of i * 7, wrapping at 256, give neighbouring texels different colours, so a misplaced
    // texel changes pixels. The texture is used only in mode 0, where textureOn is set.
    doc.glTexture = v3d::DibCreate(64, 48, v3d::kKindRgb24);
    {
        GlobalLockGuard t(doc.glTexture);
        BYTE* bits = v3d::DibGetBits(t.get());
        for (int i = 0; i < 64 * 48 * 3; ++i)
            bits[i] = static_cast<BYTE>(i * 7);
    }
    doc.GetViewState()->scaleLinesShown = 0;
    s::DocumentScene scene;
    auto frame = [&](float x, float y) {
        s::RenderDocumentScene(doc, scene, x, y, 0, 0);
        gl::Gl().glFinish();
        std::vector<unsigned char> rgb(kSize * kSize * 3);
        gl::Gl().glReadBuffer(GL_BACK);
        gl::Gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::Gl().glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        doc.SetDisplayMode(mode);
        doc.textureOn = mode == 0;
        s::BuildAllGlLists(doc, scene);
        ASSERT_TRUE(mode == 0 ? scene.mesh.decal : scene.mesh.twoPass);
        for (const auto& turn : {std::array<float, 2>{0, -60}, {35, 0}, {0, 120}, {70, 45}}) {
            const std::vector<unsigned char> fast = frame(turn[0], turn[1]);
            scene.mesh.decal = scene.mesh.twoPass = false; // lit two-sided in one pass
            const std::vector<unsigned char> plain = frame(0, 0);
            scene.mesh.decal = mode == 0, scene.mesh.twoPass = mode == 1;
            int differ = 0;
            // Counts the pixels where any of the three channels differs. Mode 1 tolerates kSize *
            // kSize / 1000 = 16 of them.
            for (size_t i = 0; i < fast.size(); i += 3)
                differ += fast[i] != plain[i] || fast[i + 1] != plain[i + 1] || fast[i + 2] != plain[i + 2];
            // Decal: the same pixels. Two passes: the same but where a front and a back face
            // meet at a fold at equal depth, which the first drawn wins (a few pixels).
            if (mode == 0)
                EXPECT_EQ(differ, 0) << "turned by " << turn[0] << ", " << turn[1];
            else
                EXPECT_LE(differ, kSize * kSize / 1000) << "turned by " << turn[0] << ", " << turn[1];
        }
    }
    s::DeleteAllGlLists(doc, scene);
    // Deleting all lists also empties the mesh index arrays.
    EXPECT_EQ(scene.mesh.indexCount, 0);
}

} // namespace
