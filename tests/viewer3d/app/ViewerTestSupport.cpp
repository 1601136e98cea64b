/*
 * Supplies the viewer's window tests with sample height-set bytes, an in-process viewer on a
 * scratch folder, a copy of the real program run as a child process, and probes of the X server
 * and /proc. HeightSet fixes the heights and passes to HeightSetOf, which fixes the texture and
 * passes to HeightSetWith, which lays out the bytes. RunningViewer points XDG_RUNTIME_DIR at the
 * folder before the app exists and records the panels only after a first paint. Stop may be called
 * early; the destructor then does nothing more than switch resources back. viewerIn sets the same
 * runtime variable in this process, which a child made by start inherits.
 */
#include "ViewerTestSupport.h"

#include "platform/FindableWindow.h"
#include "ui/TemplateWindow.h"
#include "ui/resources/ResourceRegistry.h"
#include "ui/testing/GuiTest.h"
#include "viewer3d/app/MainFrame.h"
#include "viewer3d/app/View3dDoc.h"
#include "viewer3d/app/View3dFrm.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <algorithm>
#include <sys/wait.h>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <unistd.h>

namespace brxtest {

// For w = 3 the row y = 1 holds heights 2, 3, 4.
std::vector<unsigned char> HeightSet(int w, int h, double pitch, bool file) {
    return HeightSetOf(w, h, pitch, file, [](int x, int y) { return static_cast<float>(x + 2 * y); });
}

std::vector<unsigned char> HeightSetOf(int w, int h, double pitch, bool file,
                                       const std::function<float(int, int)>& height) {
    // Red 7x and green 11y wrap at a byte, blue stays 100; x = 40 gives red 280 - 256 = 24.
    return HeightSetWith(w, h, pitch, file, height, [](int x, int y) {
        return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 7),
                                            static_cast<unsigned char>(y * 11), 100};
    });
}

std::vector<unsigned char> HeightSetWith(int w, int h, double pitch, bool file,
                                         const std::function<float(int, int)>& height,
                                         const TexelFunction& texel) {
    // Zeroed header with width at byte 0, height at 4 and the pitch double at 8 (record) or 848
    // (file), in the machine's byte order.
    const size_t header = file ? 1440 : 16;
    std::vector<unsigned char> b(header, 0);
    std::memcpy(&b[0], &w, 4);
    std::memcpy(&b[4], &h, 4);
    std::memcpy(&b[file ? 848 : 8], &pitch, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The texture plane comes first, four bytes a sample, the fourth a weighted grey (3r +
            // 6g + b) / 10; pure red (255, 0, 0) gives 76.
            const auto [r, g, bl] = texel(x, y);
            b.insert(b.end(), {r, g, bl, static_cast<unsigned char>((3 * r + 6 * g + bl) / 10)});
        }
    // Heights follow as raw floats, row by row; the file form holds the plane twice. A 2 x 2
    // record is 16 + 16 + 16 = 48 bytes.
    for (int copy = 0; copy < (file ? 2 : 1); ++copy)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float v = height(x, y);
                unsigned char f[4];
                std::memcpy(f, &v, 4);
                b.insert(b.end(), f, f + 4);
            }
    return b;
}

// An existing file is truncated; open or write failures are not reported.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

RunningViewer::RunningViewer(const std::string& folder, const std::vector<std::string>& paths) {
    // The findable windows of this test alone: other test processes run viewers at the same time.
    const std::string runtime = folder + "/runtime";
    // Owner-only permissions on the runtime folder, set process-wide before InitInstance, so the
    // findable windows register under this test's folder.
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Resources are switched to brelvoxa before the app is made and back to vantorel by the
    // destructor, after Stop.
    ui::LoadProgramResources("brelvoxa");
    app_ = std::make_unique<brx::View3dApp>();
    app_->InitInstance(folder, paths);
    ui::testing::WaitForPaint(app_->MainFrame());
    panelsAtStart_ = PanelValues(*app_->MainFrame());
}

RunningViewer::~RunningViewer() {
    Stop();
    ui::LoadProgramResources("vantorel");
}

// stopped_ makes a second call a no-op. Parameters are saved by ExitInstance before the frame
// closes, and the app is released only once the frame is destroyed.
void RunningViewer::Stop() {
    if (stopped_)
        return;
    stopped_ = true;
    app_->ExitInstance();
    brx::CMainFrame* main = app_->MainFrame();
    main->Close(true);
    ui::testing::DestroyAndWait(main);
    app_.reset();
}

std::vector<std::string> PanelValues(brx::CMainFrame& main) {
    std::vector<std::string> values;
    // Depth first: each child gives one entry (id, whether it is itself enabled, then a value by
    // the first matching type), then its own children follow; containers and other types give only
    // id and state.
    std::function<void(wxWindow*)> note = [&](wxWindow* parent) {
        for (wxWindow* w : parent->GetChildren()) {
            std::string v = std::to_string(w->GetId()) + (w->IsThisEnabled() ? " on " : " off ");
            if (auto* combo = dynamic_cast<wxComboBox*>(w))
                v += combo->GetValue().utf8_string() + " #" + std::to_string(combo->GetSelection());
            else if (auto* text = dynamic_cast<wxTextCtrl*>(w))
                v += text->GetValue().utf8_string();
            else if (auto* check = dynamic_cast<wxCheckBox*>(w))
                v += check->GetValue() ? "checked" : "clear";
            else if (auto* radio = dynamic_cast<wxRadioButton*>(w))
                v += radio->GetValue() ? "chosen" : "clear";
            else if (auto* slider = dynamic_cast<wxSlider*>(w))
                v += std::to_string(slider->GetMin()) + ".." + std::to_string(slider->GetMax()) + " at " +
                     std::to_string(slider->GetValue());
            else if (auto* list = dynamic_cast<wxListBox*>(w))
                v += std::to_string(list->GetCount()) + " items";
            else if (auto* label = dynamic_cast<wxStaticText*>(w))
                v += label->GetLabel().utf8_string();
            values.push_back(v);
            note(w);
        }
    };
    // The 3D panel's entries come before the measurement panel's.
    note(main.Panel3d());
    note(main.PanelMeasure());
    return values;
}

brx::CView3dFrm* OpenShown(RunningViewer& viewer, const std::string& path) {
    brx::CView3dDoc* doc = viewer.App().OpenDocumentFile(path);
    if (!doc)
        return nullptr;
    brx::CView3dFrm* frame = viewer.App().MainFrame()->GetActive3dFrame();
    // Also null when the active frame shows another document or the paint wait fails.
    if (!frame || frame->Doc() != doc || !ui::testing::WaitForPaint(frame))
        return nullptr;
    return frame;
}

std::vector<brx::CView3dFrm*> RunningViewer::Frames() const {
    return app_->MainFrame()->DocFrames();
}

StderrToFile::StderrToFile(const std::string& path) {
    // Pending output goes to the old stream first; descriptor 2 is kept in saved_ and restored by
    // the destructor. The file is truncated and owner-only.
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
}

StderrToFile::~StderrToFile() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
}

std::vector<unsigned long> ScreenPixels(const wxRect& r) {
    Display* display = gdk_x11_get_default_xdisplay();
    // XSync makes the server finish earlier requests before the grab.
    XSync(display, False);
    std::vector<unsigned long> pixels;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    // Empty when the grab fails; otherwise width x height values, row by row, with bits above 24
    // masked off.
    if (!image)
        return pixels;
    pixels.reserve(static_cast<size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// Keeps each line holding either marker, newline-terminated; empty when there are none.
std::string ToolkitComplaints(const std::string& text) {
    std::string found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("Gtk-WARNING") != std::string::npos || line.find("Gtk-CRITICAL") != std::string::npos)
            found += line + "\n";
    return found;
}

void SendRecordFromPeer(const std::string& recordFile, const std::string& tag, std::atomic<int>* status) {
    *status = -1;
    const std::string command = std::string(VT_BINARY_DIR) +
                                "/tools/findwin-peer/findwin-peer --send --class " + brx::kMainWindowClass +
                                " --tag " + tag + " --data '" + recordFile + "' --timeout 20000 > /dev/null";
    std::thread([command, status] {
        const int rc = std::system(command.c_str());
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 99;
    }).detach();
}

uint64_t FirstDocumentThreads() {
    // 8 cores give 2 x 8 + 4 = 20; an unknown count (0) counts as 1 core.
    return 2 * uint64_t(std::max(1u, std::thread::hardware_concurrency())) + 4;
}

pid_t start(const std::string& exe, const std::vector<std::string>& args, const std::string& folder) {
    const pid_t pid = fork();
    // In the child: exit 126 when the folder can't be entered, 127 when execv fails. argv[0] is
    // exe, and XDG_DATA_HOME is set in the child alone.
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

std::string viewerIn(const std::string& folder) {
    const std::string runtime = folder + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string exe = folder + "/Brelvoxa";
    // copy_file throws when the folder already holds a Brelvoxa, so each folder takes one copy.
    std::filesystem::copy_file(std::string(VT_BINARY_DIR) + "/programs/brelvoxa/Brelvoxa", exe);
    return exe;
}

bool waitForTitle(const std::function<bool(const std::string&)>& pred, std::string* title) {
    // Polls every 50 ms for up to 30 s; *title is written only on success.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        TopWindowInfo info;
        if (FindTopWindow(brx::kMainWindowClass, nullptr, &info) && pred(info.title)) {
            *title = info.title;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

uint64_t addressSpaceOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // VmSize is given in kB, e.g. 2048 gives 2097152 bytes; 0 when the line or the process is
    // gone.
    for (std::string word; status >> word;)
        if (word == "VmSize:") {
            uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    return 0;
}

namespace {

// A property of a window as bytes (longs for 32-bit ones); false when it has none of that type.
bool windowProperty(Display* display, Window w, const char* name, Atom type,
                    std::vector<unsigned char>* out) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1 << 16, False, type, &actual,
                           &format, &count, &left, &data) != Success ||
        !data)
        return false;
    // Xlib hands format-32 data as longs, so count items take count x sizeof(long) bytes. Out is
    // filled even when the returned type differs and false is returned.
    const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
    out->assign(data, data + count * unit);
    XFree(data);
    return actual == type;
}

std::string titleOf(Display* display, Window w) {
    std::vector<unsigned char> name;
    // Empty when the window has no UTF-8 name.
    windowProperty(display, w, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), &name);
    return std::string(name.begin(), name.end());
}

} // namespace

std::vector<std::string> WindowTitlesOf(pid_t pid) {
    Display* display = gdk_x11_get_default_xdisplay();
    XSync(display, False);
    std::vector<std::string> titles;
    std::vector<unsigned char> list;
    // The window manager's client list, filtered by _NET_WM_PID, with titles kept in list order;
    // empty when the root has no list.
    if (!windowProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, &list))
        return titles;
    const auto* windows = reinterpret_cast<const long*>(list.data());
    for (size_t i = 0; i < list.size() / sizeof(long); ++i) {
        std::vector<unsigned char> owner;
        if (windowProperty(display, Window(windows[i]), "_NET_WM_PID", XA_CARDINAL, &owner) &&
            owner.size() >= sizeof(long) && *reinterpret_cast<const long*>(owner.data()) == pid)
            titles.push_back(titleOf(display, Window(windows[i])));
    }
    return titles;
}

} // namespace brxtest
