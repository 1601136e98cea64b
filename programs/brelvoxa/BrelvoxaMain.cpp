// The 3D viewer program: the viewer's wx application (viewer3d/app/View3dWxApp.h) with the
// program's seams filled by the one install call.
#include "programs/common/ProgramServices.h"
#include "viewer3d/app/View3dWxApp.h"

#include <cstdio>
#include <string>

namespace {

class BrelvoxaApp : public brx::View3dWxApp {
protected:
    void InstallServices() override {
        std::string error;
        if (!InstallBrelvoxaServices(true, &error))
            std::fprintf(stderr, "Brelvoxa: %s\n", error.c_str());
    }
};

} // namespace

wxIMPLEMENT_APP(BrelvoxaApp);
