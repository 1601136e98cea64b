/*
 * Exercises the shell's start dialog, its modes and the main frame's placement through GUI tests
 * on the ShellWindows fixture. Most tests write settings, start the program with StartProgram,
 * then inspect the frame's bars, menu, views and the values stored in the ini file. A modal dialog
 * is answered by a WhenModal callback that is registered before the call that opens it. The
 * helpers check whether a bar is shown, whether the menu holds a command, and whether a view
 * paints mostly black with some white. The last test builds each template class on its own and
 * expects its control id check to come back empty.
 */
#include "ShellGuiFixture.h"

#include "browser/DirTreeView.h"
#include "ids/CommonIds.h"
#include "ids/VantorelIds.h"
#include "shell/capture/AutoDialog.h"
#include "shell/frame/LeftView.h"
#include "shell/capture/ManualDialog.h"
#include "shell/capture/MultiView.h"
#include "shell/app/OrsandelDoc.h"
#include "shell/capture/SelectedBox.h"
#include "shell/app/StartDialog.h"
#include "shell/frame/TopMenuDialog.h"
#include "shell/vossa/VossaDialog.h"
#include "shell/vossa/VossaImageView.h"
#include "shell/vossa/VossaLiveView.h"
#include "imaging/gui/GuiHooks.h"
#include "tests/support/ScopedRuntimeFolder.h"

#include <wx/anybutton.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

using StartUp = ShellWindows;
using Modes = ShellWindows;

// Only a bar the manager knows and whose stored state is shown counts; the && keeps State from
// being asked about an unknown name.
bool Shown(CMainFrame* f, const char* bar) {
    return f->Bars().HasBar(bar) && f->Bars().State(bar).shown;
}

// A capture view's own drawing, which its paint is: black, a white caption on it.
::testing::AssertionResult DrawsCaptionOnBlack(ui::View* view) {
    const wxSize size = view->Self()->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return ::testing::AssertionFailure() << "no room";
    // The bitmap is 24 bit and is cleared red first. Pixels that OnDraw leaves untouched then sum
    // to 255, which counts as neither black nor white.
    wxBitmap picture(size, 24);
    {
        // The DC lives in its own scope so that it lets go of the bitmap before ConvertToImage
        // reads it.
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        view->OnDraw(dc);
    }
    const wxImage image = picture.ConvertToImage();
    int black = 0, white = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // The sum runs from 0 to 765. Only 0 counts as black, and anything above 600, such as
            // 220,220,220 at 660, counts as white.
            const int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
            black += sum == 0;
            white += sum > 600;
        }
    // At least half the pixels must be black and at least one must be white: a 100 x 80 view needs
    // 4000 black pixels.
    if (black < size.x * size.y / 2 || white == 0)
        return ::testing::AssertionFailure() << black << " black and " << white << " white pixels";
    return ::testing::AssertionSuccess();
}

bool MenuHas(CMainFrame* f, int id) {
    // A frame without a menu bar reports no item instead of dereferencing null.
    return f->GetMenuBar() && f->GetMenuBar()->FindItem(id) != nullptr;
}

// With the vport device the Vossa button only brings a message and the dialog stays. Clicking the
// hide box writes NOSTARTDISP=1 at once, even though the dialog is then left without a mode.
TEST_F(StartUp, StartDialogRefusesVossaForSomeDevicesAndStoresTheCheckAtOnce) {
    Write("Vantorel.ini", "[STAGEINPUT]\nINPDEVICE=vport\n");
    // The sink answers every message box with IDOK and records the string ids it was shown, so the
    // refusal is seen as exactly one VossaNotWithDevice.
    CScriptedMessageSink sink(IDOK);
    ui::testing::WhenModal([](wxDialog* d) {
        // Refused: the dialog stays
        ui::testing::Click(ui::testing::FindById(d, vtid::StartDialog::VossaComposition));
        ui::testing::Click(ui::testing::FindById(d, vtid::StartDialog::HideNextTime));
        ui::testing::Click(ui::testing::FindById(d, 2)); // exit
    });
    EXPECT_FALSE(StartProgram());
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::VossaNotWithDevice});
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_NE(Read("Vantorel.ini").find("NOSTARTDISP=1"), std::string::npos);
    EXPECT_NE(Read("Vantorel.ini").find("Resource=QV_l_jpn.dll"), std::string::npos);
    // The first application is ended here so that a fresh COrsandelApp can be built for the second
    // part.
    app.reset();

    // Another device: the Vossa button ends the dialog with its mode.
    Write("Vantorel.ini", "[STAGEINPUT]\nINPDEVICE=DP70\n");
    COrsandelApp chooser;
    const std::string shot = Shot("start-dialog.png");
    ui::testing::WhenModal([shot](wxDialog* d) {
        // Write has replaced the ini, so the NOSTARTDISP=1 stored above is gone and the box starts
        // unchecked.
        EXPECT_FALSE(ui::testing::FindById<wxCheckBox>(d, vtid::StartDialog::HideNextTime)->GetValue());
        ui::testing::ScreenshotRoot(shot);
        ui::testing::Click(ui::testing::FindById(d, vtid::StartDialog::VossaComposition));
    });
    // ChooseStartMode is called directly, without a full start, so the settings path must first
    // point at the rewritten ini that names the DP70 device.
    SetSettingsFilePath(folder + "/Vantorel.ini");
    EXPECT_EQ(chooser.ChooseStartMode(false), vtid::StartDialog::VossaComposition);
}

TEST_F(StartUp, SecondInstanceEndsAtOnceAndAnUnknownModeEntersNone) {
    // With an unknown mode the frame still opens, but no mode's bars or views are entered.
    constexpr int kNoMode = 1008; // no button of the start dialog has this id
    Settings(kNoMode);
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsActiveView<CLeftView>()); // no mode: the empty start view stays
    EXPECT_FALSE(Shown(f, "FocusBoxCmdDlg"));
    COrsandelApp second;
    // A second instance fails in InitInstance while the first is running, and it never creates a
    // frame.
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(second.m_pMainFrame, nullptr);
}

TEST_F(StartUp, WithoutARuntimeFolderTheStartSaysWhyAndEnds) {
    Settings(vtid::StartDialog::ManualCapture);
    // The runtime folder is missing only for this scope, so the start shows the NoRuntimeFolder
    // message once and creates no frame.
    const ScopedNoRuntimeFolder none;
    CScriptedMessageSink sink(IDOK);
    EXPECT_FALSE(StartProgram());
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{uiid::str::NoRuntimeFolder});
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(Modes, EachModeShowsItsBarsMenuAndView) {
    // HeightButton=0 hides the height settings button in every mode, as checked below.
    Settings(vtid::StartDialog::SelectByThumbnail, "", "HeightButton=0\n");
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    CTopMenuDialog* top = f->TopMenu();
    // For each mode: focusBox is whether CusControlBar is shown, compositionItems whether
    // StartComposition is visible, lens whether the lens name and first scale are visible,
    // thumbDown whether Thumbnails is pressed (MultiView then is not). menuItem must be in the
    // menu and notInMenu must not.
    struct Expect {
        int mode;
        bool focusBox, compositionItems, lens, thumbDown;
        int menuItem, notInMenu;
    } cases[] = {
        {vtid::StartDialog::SelectByThumbnail, true, true, false, true, vtid::cmd::SortByName,
         vtid::cmd::SelectInputDevice},
        {vtid::StartDialog::ManualCapture, true, true, true, false, vtid::cmd::StageControllerSettings,
         vtid::cmd::SortByName},
        {vtid::StartDialog::AutoCapture, true, true, true, false, vtid::cmd::ZCalibrationSettings,
         vtid::cmd::SortByName},
        {vtid::StartDialog::VossaComposition, false, false, true, false, vtid::cmd::SelectInputDevice,
         vtid::cmd::StageControllerSettings},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.mode);
        // The first row needs no menu round, since the program already started in that mode.
        if (e.mode != vtid::StartDialog::SelectByThumbnail) {
            ui::testing::WhenModal(
                [&e](wxDialog* d) { ui::testing::Click(ui::testing::FindById(d, e.mode)); });
            // This opens the start dialog modally; the callback clicks the row's mode button.
            f->RouteCommandId(vtid::cmd::InitialMenu);
        }
        // The frame is hidden while the menu is open and shown again afterwards, so the test waits
        // for it before checking.
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return f->IsShown(); }));
        // Every entered mode is stored as STARTINGMODE.
        EXPECT_EQ(ReadIniInt("InitialSettings", "STARTINGMODE", 0), e.mode);
        EXPECT_EQ(Shown(f, "CusControlBar"), e.focusBox);
        EXPECT_EQ(Shown(f, "FocusBoxCmdDlg"), e.mode == vtid::StartDialog::SelectByThumbnail);
        EXPECT_TRUE(Shown(f, "TopMenuDlg"));
        EXPECT_EQ(f->CompositionBar()->GetDlgItem(vtid::CompositionBar::StartComposition)->IsShown(),
                  e.compositionItems);
        // HeightButton 0
        EXPECT_FALSE(f->CompositionBar()->GetDlgItem(vtid::CompositionBar::HeightSettings)->IsShown());
        EXPECT_EQ(top->GetDlgItem(vtid::TopMenuBar::LensName)->IsShown(), e.lens);
        EXPECT_EQ(top->GetDlgItem(vtid::TopMenuBar::ShowScale1)->IsShown(), e.lens);
        EXPECT_EQ(top->IsPressed(vtid::TopMenuBar::Thumbnails), e.thumbDown);
        EXPECT_EQ(top->IsPressed(vtid::TopMenuBar::MultiView), !e.thumbDown);
        EXPECT_TRUE(MenuHas(f, e.menuItem));
        EXPECT_FALSE(MenuHas(f, e.notInMenu));
        switch (e.mode) {
        case vtid::StartDialog::SelectByThumbnail: {
            // The command bar stacks 29, 30, 31 from its bottom and 23, 24 from its top.
            wxWindow* bar = f->Bars().Manager().GetPane("FocusBoxCmdDlg").window;
            ASSERT_NE(bar, nullptr);
            const int bottom = bar->GetClientSize().y;
            wxWindow* last = ui::testing::FindById(bar, vtid::FocusBoxCommandBar::SortDescending);
            // GetBottom()+1 is the first row below the button, so SortDescending must end 20
            // pixels above the bar's bottom: a client height of 600 puts its last row at 579.
            EXPECT_EQ(last->GetRect().GetBottom() + 1, bottom - 20);
            EXPECT_LT(ui::testing::FindById(bar, vtid::FocusBoxCommandBar::AddAll)->GetRect().GetBottom(),
                      ui::testing::FindById(bar, vtid::FocusBoxCommandBar::Remove)->GetRect().GetTop());
            EXPECT_LT(ui::testing::FindById(bar, vtid::FocusBoxCommandBar::RemoveAll)->GetRect().GetBottom(),
                      ui::testing::FindById(bar, vtid::FocusBoxCommandBar::MoveUp)->GetRect().GetTop());
        }
            // After the block, the thumbnail mode has the directory tree active and the first
            // splitter visible.
            EXPECT_TRUE(f->IsActiveView<CDirTreeView>());
            EXPECT_TRUE(f->Layout().IsSplitterVisible(0));
            break;
        case vtid::StartDialog::VossaComposition:
            EXPECT_TRUE(f->IsActiveView<CVossaLiveView>());
            EXPECT_FALSE(f->Layout().IsSplitterVisible(0));
            EXPECT_TRUE(DrawsCaptionOnBlack(f->VossaLiveView()));
            EXPECT_TRUE(DrawsCaptionOnBlack(f->VossaImageView()));
            break;
        // Manual and automatic capture both land here: the multi view is active and the capture
        // view draws its caption.
        default:
            EXPECT_TRUE(f->IsActiveView<CMultiView>());
            EXPECT_TRUE(f->CaptureView()->IsShown());
            EXPECT_FALSE(f->Layout().IsSplitterVisible(0));
            EXPECT_TRUE(DrawsCaptionOnBlack(f->CaptureView()));
            break;
        }
        // Trim(false) strips only leading blanks, so the count label must read 0. A positive width
        // keeps that 0 in sight.
        EXPECT_EQ(f->SelectedBox()->GetCountStatic()->GetLabel().Trim(false), "0");
        EXPECT_GT(f->SelectedBox()->GetCountStatic()->GetSize().x, 0);
        EXPECT_TRUE(ui::testing::Screenshot(f, Shot("vantorel-" + std::to_string(e.mode) + ".png")));
    }
}

// Entering manual and then thumbnail mode again must leave the same command bar window in place of
// a new one. The dialog's button with id 2 then ends the program, which clears m_pMainFrame.
TEST_F(Modes, ReenteredModeReusesItsPanelAndExitFromTheInitialMenuCloses) {
    Settings(vtid::StartDialog::SelectByThumbnail);
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    wxWindow* panel = f->Bars().Manager().GetPane("FocusBoxCmdDlg").window;
    ASSERT_NE(panel, nullptr);
    for (int mode : {vtid::StartDialog::ManualCapture, vtid::StartDialog::SelectByThumbnail}) {
        ui::testing::WhenModal([mode](wxDialog* d) { ui::testing::Click(ui::testing::FindById(d, mode)); });
        f->RouteCommandId(vtid::cmd::InitialMenu);
    }
    EXPECT_EQ(f->Bars().Manager().GetPane("FocusBoxCmdDlg").window, panel);
    EXPECT_TRUE(Shown(f, "FocusBoxCmdDlg"));
    ui::testing::WhenModal([](wxDialog* d) { ui::testing::Click(ui::testing::FindById(d, 2)); });
    f->RouteCommandId(vtid::cmd::InitialMenu);
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return app->m_pMainFrame == nullptr; }));
}

TEST_F(Modes, FrameStaysTallEnoughForTheModePanelsLastButton) {
    // The stored height of 300 is below what any mode's panel needs, so the minimum height
    // decides.
    Settings(vtid::StartDialog::ManualCapture,
             "[WindowsSettings]\nLEFT=20\nTOP=20\nWIDTH=1100\nHEIGHT=300\n");
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    struct Case {
        int mode, button, margin;
    };
    for (const Case c : {Case{vtid::StartDialog::ManualCapture, vtid::ManualPanel::EndCapture, 100},
                         Case{vtid::StartDialog::AutoCapture, vtid::AutoPanel::StartCapture, 110},
                         Case{vtid::StartDialog::VossaComposition, vtid::VossaPanel::Save, 110}}) {
        app->m_nStartMode = c.mode; // as the initial menu enters a mode
        f->EnterMode(c.mode);
        // Each mode's panel is read from the frame: the manual panel, the automatic dialog or the
        // Vossa panel.
        wxWindow* panel =
            c.mode == vtid::StartDialog::ManualCapture ? static_cast<wxWindow*>(f->ManualPanel())
            : c.mode == vtid::StartDialog::AutoCapture ? static_cast<wxWindow*>(f->AutoDialog())
                                                       : static_cast<wxWindow*>(f->VossaPanel());
        ASSERT_NE(panel, nullptr) << c.mode;
        wxWindow* button = ui::testing::FindById(panel, c.button);
        // Below the panel the composition bar (127 high) runs across the frame: it comes on top,
        // so that the button stays in sight.
        auto wanted = [&] {
            // Wanted minimum height: the button's bottom in frame coordinates, plus 1 for the row
            // below it, the margin and the 127-pixel composition bar. A button ending at y=500
            // with margin 100 gives 728.
            return f->ScreenToClient(button->GetScreenRect().GetBottomLeft()).y + 1 + c.margin + 127;
        };
        // The minimum size settles only after layout events, so the test pumps until it matches.
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return f->GetMinSize().y == wanted(); }))
            << c.mode << ": " << f->GetMinSize().y << " for " << wanted();
        // Made shorter, the frame keeps that height.
        f->SetSize(f->GetSize().x, 200);
        // The check is >=, so the frame may end taller, but never shorter than the wanted height.
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return f->GetSize().y >= wanted(); }))
            << c.mode << ": " << f->GetSize().y << " for " << wanted();
    }
}

TEST_F(Modes, TopMenuButtonsShowTheirIconsBesideTheirWholeLabels) {
    InstallImagingGuiServices(); // the program's icon service, as its start installs it
    Settings(vtid::StartDialog::AutoCapture);
    ASSERT_TRUE(StartProgram());
    CTopMenuDialog* top = Frame()->TopMenu();
    for (int id : {vtid::TopMenuBar::FolderUp, vtid::TopMenuBar::MultiView, vtid::TopMenuBar::Thumbnails,
                   vtid::TopMenuBar::ShowScale1, vtid::TopMenuBar::ShowScale2,
                   vtid::TopMenuBar::ScaleSettings, vtid::TopMenuBar::SelectLens}) {
        auto* button = dynamic_cast<wxAnyButton*>(top->GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->GetBitmap().IsOk()) << id;
        // A shown button holds its icon and its label side by side.
        const int needed = button->GetTextExtent(button->GetLabel()).x + button->GetBitmap().GetWidth() + 8;
        // A hidden button is only required to hold a valid bitmap.
        if (button->IsShown()) {
            EXPECT_LE(needed, button->GetSize().x) << id << " is too narrow for its icon and label";
        }
    }
    ui::testing::Screenshot(top, Shot("top-menu-icons.png"));
    // The icon hook is left null after the test.
    SetSetButtonIconHook(nullptr);
}

// The about box shows the program's icon left of its texts.
TEST_F(Modes, AboutBoxShowsTheProgramIcon) {
    Settings(vtid::StartDialog::SelectByThumbnail);
    ASSERT_TRUE(StartProgram());
    bool shown = false;
    wxSize icon;
    ui::testing::WhenModal([&](wxDialog* d) {
        shown = true;
        // The last shown static bitmap wins. An invalid bitmap records an empty size, which fails
        // the 32 x 32 check.
        for (wxWindow* child : d->GetChildren())
            if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child); bitmap && bitmap->IsShown())
                icon = bitmap->GetBitmap().IsOk() ? bitmap->GetBitmap().GetSize() : wxSize();
        EXPECT_TRUE(ui::testing::Screenshot(d, Shot("about-box.png")));
        ui::testing::Click(ui::testing::FindById(d, IDOK));
    });
    Frame()->RouteCommandId(vtid::cmd::AboutProgram);
    EXPECT_TRUE(shown);
    EXPECT_EQ(icon, wxSize(32, 32));
}

TEST_F(Modes, MaximisedCloseWritesZoomedAndKeepsThePlacement) {
    Settings(vtid::StartDialog::ManualCapture,
             "[WindowsSettings]\nLEFT=40\nTOP=30\nWIDTH=1100\nHEIGHT=800\n");
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    // The frame is maximised before closing, so the stored placement must still be the normal one,
    // 40 and 1100 x 800, with only ZOOMED=1 added.
    f->Maximize(true);
    ASSERT_TRUE(f->IsZoomed());
    CloseProgram();
    EXPECT_EQ(ReadIniInt("WindowsSettings", "ZOOMED", 0), 1);
    EXPECT_EQ(ReadIniInt("WindowsSettings", "LEFT", 0), 40);
    EXPECT_EQ(ReadIniInt("WindowsSettings", "WIDTH", 0), 1100);
    EXPECT_EQ(ReadIniInt("WindowsSettings", "HEIGHT", 0), 800);
    // The document wrote its settings when it went.
    EXPECT_EQ(ReadIniInt("SCOPE", "SUBSPOS", 0), 1);
}

TEST_F(Modes, PlacementOffEveryDisplayComesBack) {
    Settings(vtid::StartDialog::ManualCapture,
             "[WindowsSettings]\nLEFT=9000\nTOP=9000\nWIDTH=900\nHEIGHT=700\n");
    ASSERT_TRUE(StartProgram());
    const wxRect r = Frame()->GetRect();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Intersects(r)) << r.x << "," << r.y;
}

} // namespace

namespace {

// Each class is built on its own, with no program started, and an empty CheckControlIds result is
// taken as all its controls found.
TEST(ShellTemplates, EveryTemplateClassFindsItsControls) {
    CStartDialog start(nullptr);
    EXPECT_TRUE(start.CheckControlIds().empty());
    CTopMenuDialog top(nullptr);
    EXPECT_TRUE(top.CheckControlIds().empty());
    CCompositionBar bar;
    EXPECT_TRUE(bar.CheckControlIds().empty());
    CSelectedBox box(nullptr);
    EXPECT_TRUE(box.CheckControlIds().empty());
    CMultiView view;
    EXPECT_TRUE(view.CheckControlIds().empty());
}

} // namespace
