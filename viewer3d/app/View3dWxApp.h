// The wx application of the 3D viewer (programs/brelvoxa makes it the program's): one viewer per
// user. A start while a viewer runs hands its paths to that viewer and ends; otherwise the
// program's seams are filled, the viewer starts and opens the paths of its command line once its
// window shows, and its file types go into the user's desktop data. Memory refused inside an
// event handler that did not handle it gives the action up with the memory message.
#pragma once

#include <wx/app.h>

#include <memory>

namespace brx {

class View3dApp;

class View3dWxApp : public wxApp {
public:
    View3dWxApp();
    ~View3dWxApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // What escaped an event handler: memory refused is told and the program goes on with its
    // documents (true); other exceptions end the program as the toolkit does.
    bool OnExceptionInMainLoop() override;
    // Keys, clicks and moves restart the viewer's idle count.
    int FilterEvent(wxEvent& event) override;

protected:
    // Fills the seams the libraries leave to the program (the program's services), before the
    // viewer starts.
    virtual void InstallServices() {}

private:
    std::unique_ptr<View3dApp> app_;
    bool handedOver_ = false;
};

} // namespace brx
