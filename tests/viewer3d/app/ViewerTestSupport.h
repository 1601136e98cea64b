// Helpers of the 3D viewer's window tests: a running viewer on a scratch program folder with
// the viewer's resources, sample files written byte by byte, and records sent from another
// process through the findable-window layer.
#pragma once

#include "tests/support/ScratchFolder.h"
#include "viewer3d/app/View3dApp.h"

#include <wx/gdicmn.h>

#include <array>
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace brx {
class CMainFrame;
class CView3dFrm;
} // namespace brx

namespace brxtest {

// A "VV3D" record (or the .vv3 file with file = true) of a w x h data set with a ramp texture
// and heights x + 2y.
std::vector<unsigned char> HeightSet(int w, int h, double pitch, bool file);
// The same with heights height(x, y).
std::vector<unsigned char> HeightSetOf(int w, int h, double pitch, bool file,
                                       const std::function<float(int, int)>& height);
// The same with the texture's red, green, blue at (x, y); y = 0 is the bottom row.
using TexelFunction = std::function<std::array<unsigned char, 3>(int, int)>;
std::vector<unsigned char> HeightSetWith(int w, int h, double pitch, bool file,
                                         const std::function<float(int, int)>& height,
                                         const TexelFunction& texel);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// The viewer started on a folder (Brelvoxa.ini and 3DPROC.PAR there, and the runtime folder of
// the findable windows, so that viewers of other test processes stay apart); Stop ends it as
// the program does (parameters saved, main frame closed and gone).
class RunningViewer {
public:
    explicit RunningViewer(const std::string& folder, const std::vector<std::string>& paths = {});
    ~RunningViewer();
    void Stop();
    brx::View3dApp& App() { return *app_; }
    std::vector<brx::CView3dFrm*> Frames() const;
    // PanelValues as the viewer showed them once started.
    const std::vector<std::string>& PanelsAtStart() const { return panelsAtStart_; }

private:
    std::unique_ptr<brx::View3dApp> app_;
    std::vector<std::string> panelsAtStart_;
    bool stopped_ = false;
};

// What every control of the main window's two panels shows, one entry a control: texts, the
// range and position of sliders, the text and selection of lists, checks, list contents.
std::vector<std::string> PanelValues(brx::CMainFrame& main);

// Opens a path in the viewer and waits for its frame to be active and painted; null when the
// document did not open or its frame did not show.
brx::CView3dFrm* OpenShown(RunningViewer& viewer, const std::string& path);

// The standard error of this process goes to a file while the object lives (the toolkit writes
// its warnings there, some of them past any log handler).
class StderrToFile {
public:
    explicit StderrToFile(const std::string& path);
    ~StderrToFile();
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

private:
    int saved_ = -1;
};
// A rectangle of the screen as the X server shows it, one 0xRRGGBB value a pixel.
std::vector<unsigned long> ScreenPixels(const wxRect& r);
// The toolkit's warnings and criticals among the lines of a standard error.
std::string ToolkitComplaints(const std::string& text);

// Sends a record file to the viewer's main window from a separate process (findwin-peer);
// returns at once, the exit status comes through *status when the sender ends (-1 before).
void SendRecordFromPeer(const std::string& recordFile, const std::string& tag, std::atomic<int>* status);

// The threads a first document starts: one a core for the processing and for the graphics
// library, and a few of the toolkit's.
uint64_t FirstDocumentThreads();

// The real program: starts exe with args in folder (its desktop data there too); a copy of the
// viewer in folder, whose findable windows are this test's processes' alone; waits (bounded)
// until the viewer's main window has a title that satisfies pred; the address space a process
// has mapped; the titles of a process's top-level windows that the window manager lists.
pid_t start(const std::string& exe, const std::vector<std::string>& args, const std::string& folder);
std::string viewerIn(const std::string& folder);
bool waitForTitle(const std::function<bool(const std::string&)>& pred, std::string* title);
uint64_t addressSpaceOf(pid_t pid);
std::vector<std::string> WindowTitlesOf(pid_t pid);

} // namespace brxtest
