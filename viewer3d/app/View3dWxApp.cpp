// The 3D viewer's wx application: start, hand-over to a running viewer, exit and the last resort
// for what escapes an event handler.
#include "viewer3d/app/View3dWxApp.h"

#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/app/View3dApp.h"

#include <wx/event.h>

#include <string>
#include <vector>

namespace brx {

View3dWxApp::View3dWxApp() = default;
View3dWxApp::~View3dWxApp() = default;

bool View3dWxApp::OnInit() {
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
        paths.push_back(argv[i].utf8_string());
    if (View3dApp::HandPathsToRunningViewer(paths) && !paths.empty()) {
        handedOver_ = true; // the running viewer opens them: this start ends at once, with success
        return true;
    }
    InstallServices();
    app_ = std::make_unique<View3dApp>();
    View3dApp::RegisterShellTypes(ui::ProgramFolder() + "/Brelvoxa");
    return app_->InitInstance(ui::ProgramFolder(), paths);
}

int View3dWxApp::OnRun() {
    return handedOver_ ? 0 : wxApp::OnRun();
}

int View3dWxApp::OnExit() {
    if (app_)
        app_->ExitInstance();
    app_.reset();
    return wxApp::OnExit();
}

bool View3dWxApp::OnExceptionInMainLoop() {
    return View3dApp::GoOnAfterHandlerException() || wxApp::OnExceptionInMainLoop();
}

int View3dWxApp::FilterEvent(wxEvent& event) {
    const wxEventType t = event.GetEventType();
    if (app_ && (t == wxEVT_KEY_DOWN || t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MOTION))
        app_->InputSeen();
    return wxApp::FilterEvent(event);
}

} // namespace brx
