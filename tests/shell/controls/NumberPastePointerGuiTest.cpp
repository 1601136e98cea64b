// Pastes through the X server into the number fields of the automatic panel and the manual
// settings: Ctrl+V and the middle button's paste of the primary selection; the pasted text goes
// through the fields' key filter as if it were typed. Keys with a modifier that put a character in
// (Ctrl+; Ctrl+. Ctrl+') and text dragged onto a field put in what the filter takes, in every kind
// of filtered field, and the editing shortcuts keep working.
#include "ShellGuiFixture.h"

#include "devices/serial/gui/ZCalibrationDialog.h"
#include "ids/VantorelIds.h"
#include "shell/capture/AutoDialog.h"
#include "shell/capture/AutoEditDialog.h"
#include "shell/capture/EDEdit.h"
#include "shell/capture/EDListCtrl.h"
#include "shell/capture/MultiView.h"
#include "shell/controls/SliderEdit.h"
#include "shell/settings/SetManual.h"

// After the program's headers: X11's macros (None) would meet their names.
#include "XServerInput.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

// The program in the automatic mode: its panel with the start position (開始位置) and the jog
// step's combo box, and a cell of the position list's editor.
class NumberPaste : public ShellWindows {
protected:
    void StartWithAutoPanel() {
        Settings(vtid::StartDialog::AutoCapture);
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return Frame()->IsActiveView<CMultiView>(); }));
        panel = Frame()->AutoDialog();
        ASSERT_NE(panel, nullptr);
        start = dynamic_cast<wxTextCtrl*>(panel->GetDlgItem(vtid::AutoPanel::StartPosition));
        step = dynamic_cast<wxComboBox*>(panel->GetDlgItem(vtid::AutoPanel::JogStep));
        ASSERT_NE(start, nullptr);
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(ui::testing::WaitForPaint(start));
    }
    void OpenEditorCell() {
        panel->OnEditor();
        editor = panel->Editor();
        ASSERT_NE(editor, nullptr);
        editor->LoadPositions({1.0});
        ASSERT_TRUE(ui::testing::WaitForPaint(editor));
        cell = editor->GetList()->EditSubLabel(0, 1);
        ASSERT_NE(cell, nullptr);
    }
    CAutoDialog* panel = nullptr;
    wxTextCtrl* start = nullptr;
    wxComboBox* step = nullptr;
    CAutoEditDialog* editor = nullptr;
    CEDEdit* cell = nullptr;
};

// Puts text on the clipboard, gives the field the focus with a click, sets its text and
// selection and presses Ctrl+V; returns the text the field then holds.
wxString PasteInto(wxWindow* field, wxTextEntry* entry, const wxString& clip, const wxString& before,
                   long from, long to) {
    {
        wxClipboardLocker lock;
        EXPECT_FALSE(!lock);
        wxTheClipboard->SetData(new wxTextDataObject(clip));
    }
    EXPECT_TRUE(xinput::PressUntil(
        field, xinput::Centre(field), [](wxUIActionSimulator& sim) { sim.MouseClick(); },
        [&] { return wxWindow::FindFocus() == field; }));
    entry->ChangeValue(before);
    entry->SetSelection(from, to);
    wxUIActionSimulator sim;
    sim.Char('v', wxMOD_CONTROL);
    // Either the text changes or, when everything was refused, the beep is all there is: the
    // key's handling is over once the clipboard has been read and the events are done.
    ui::testing::PumpUntil([&] { return entry->GetValue() != before; }, 3000);
    return entry->GetValue();
}

// Makes `primary` the X primary selection, sets the field's text with the caret at its end and
// pastes with the middle button in the field (at the right end of its text, or a quarter in
// where its right end is a combo box's button); returns the text the field then holds.
wxString MiddleClickInto(wxWindow* field, wxTextEntry* entry, const wxString& primary, const wxString& before,
                         bool quarterIn = false) {
    wxTheClipboard->UsePrimarySelection(true);
    {
        wxClipboardLocker lock;
        EXPECT_FALSE(!lock);
        wxTheClipboard->SetData(new wxTextDataObject(primary));
    }
    wxTheClipboard->UsePrimarySelection(false);
    entry->ChangeValue(before);
    entry->SetInsertionPointEnd();
    const wxRect r = field->GetScreenRect();
    EXPECT_TRUE(xinput::PressUntil(
        field, wxPoint(quarterIn ? r.x + r.width / 4 : r.GetRight() - 6, r.y + r.height / 2),
        [](wxUIActionSimulator& sim) { sim.MouseClick(wxMOUSE_BTN_MIDDLE); },
        [&] { return entry->GetValue() != before; }));
    return entry->GetValue();
}

// Gives the field the input method of the Japanese locale that the program runs in (the X input
// method, which puts in the character of a key with Ctrl where it is no control character) and
// the focus with a click, sets its text with the caret at its end, presses the keys through the X
// server and then "7", whose arrival shows that the keys before it have been handled; returns the
// text the keys left (without that 7).
wxString KeysInto(wxWindow* field, wxTextEntry* entry, const wxString& before,
                  const std::function<void(wxUIActionSimulator&)>& keys) {
    auto* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (GTK_IS_COMBO_BOX(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    g_object_set(widget, "im-module", "xim", nullptr);
    EXPECT_TRUE(xinput::PressUntil(
        field, xinput::Centre(field), [](wxUIActionSimulator& sim) { sim.MouseClick(); },
        [&] { return wxWindow::FindFocus() == field; }));
    entry->ChangeValue(before);
    entry->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    keys(sim);
    sim.Char('7');
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return entry->GetValue().EndsWith("7"); }, 5000));
    return entry->GetValue().BeforeLast('7');
}

void CtrlPointSemicolon(wxUIActionSimulator& sim) {
    sim.Char('.', wxMOD_CONTROL);
    sim.Char(';', wxMOD_CONTROL);
}
void CtrlSemicolonQuotePointPoint(wxUIActionSimulator& sim) {
    sim.Char(';', wxMOD_CONTROL);
    sim.Char('\'', wxMOD_CONTROL);
    sim.Char('.', wxMOD_CONTROL);
    sim.Char('.', wxMOD_CONTROL);
}

TEST_F(NumberPaste, KeysWithAModifierAndDropsPutInWhatTheFilterTakes) {
    ASSERT_NO_FATAL_FAILURE(StartWithAutoPanel());

    // 開始位置: the point where one may go, no semicolon or quote.
    EXPECT_EQ(KeysInto(start, start, "", CtrlPointSemicolon), ".");
    EXPECT_EQ(KeysInto(start, start, "1", CtrlSemicolonQuotePointPoint), "1.");
    // The jog step's combo box alike.
    EXPECT_EQ(KeysInto(step, step, "", CtrlSemicolonQuotePointPoint), ".");

    // The editing shortcuts: Ctrl+A selects all, Ctrl+X cuts, Ctrl+V pastes (filtered), Ctrl+Z
    // puts nothing in.
    start->ChangeValue("12.5");
    long from = 0, to = 0;
    EXPECT_TRUE(xinput::PressUntil(
        start, xinput::Centre(start),
        [](wxUIActionSimulator& sim) {
            sim.MouseClick();
            sim.Char('a', wxMOD_CONTROL);
        },
        [&] {
            start->GetSelection(&from, &to);
            return wxWindow::FindFocus() == start && from == 0 && to == 4;
        }));
    wxUIActionSimulator sim;
    sim.Char('x', wxMOD_CONTROL);
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return start->IsEmpty(); }, 5000)) << start->GetValue();
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return start->GetValue() == "12.5"; }, 5000))
        << start->GetValue();
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return start->GetValue() == "12.5125"; }, 5000))
        << start->GetValue();
    EXPECT_EQ(KeysInto(start, start, "3", [](wxUIActionSimulator& s) { s.Char('z', wxMOD_CONTROL); }), "3");

    // Text dragged onto a field goes in as typed there: the jog step takes no minus.
    start->ChangeValue("-5");
    start->SetFocus();
    start->SelectAll();
    step->ChangeValue("");
    const wxRect source = start->GetScreenRect(), target = step->GetScreenRect();
    EXPECT_TRUE(ui::testing::Drag(
        panel, panel->ScreenToClient(wxPoint(source.GetRight() - 8, source.y + source.height / 2)),
        panel->ScreenToClient(wxPoint(target.x + 8, target.y + target.height / 2))));
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return !step->IsTextEmpty(); }, 5000));
    EXPECT_EQ(step->GetValue(), "5");

    // The Z calibration's 距離: the point once, nothing else.
    ASSERT_TRUE(Frame()->RouteCommandId(vtid::cmd::ZCalibrationSettings));
    CZCalibrationDialog* calibration = Frame()->CaptureView()->ZCalibrationDialog();
    ASSERT_NE(calibration, nullptr);
    ASSERT_TRUE(ui::testing::WaitForPaint(calibration));
    auto* distance = ui::testing::FindById<wxTextCtrl>(calibration, vtid::ZCalibrationDialog::Distance);
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(KeysInto(distance, distance, "", CtrlPointSemicolon), ".");
    EXPECT_EQ(KeysInto(distance, distance, "1", CtrlSemicolonQuotePointPoint), "1.");
    ui::testing::Click(ui::testing::FindById(calibration, IDCANCEL));

    // A cell of the position list's editor.
    ASSERT_NO_FATAL_FAILURE(OpenEditorCell());
    EXPECT_EQ(KeysInto(cell, cell, "-1", CtrlSemicolonQuotePointPoint), "-1.");
    editor->Hide();

    // The manual settings' size takes digits alone.
    CSetManual manual(Frame());
    ASSERT_TRUE(manual.Create(true));
    ASSERT_TRUE(ui::testing::WaitForPaint(manual.SizeEdit()));
    EXPECT_EQ(KeysInto(manual.SizeEdit(), manual.SizeEdit(), "", CtrlSemicolonQuotePointPoint), "");
    manual.Hide();
}

// Notes the input method context of the entry that a typed key is committed through (the entry's
// own, which the toolkit keeps private).
gboolean NoteEntryContext(GSignalInvocationHint*, guint, const GValue* params, gpointer seen) {
    GObject* context = G_OBJECT(g_value_get_object(&params[0]));
    if (GTK_IS_IM_MULTICONTEXT(context))
        *static_cast<GtkIMContext**>(seen) = GTK_IM_CONTEXT(context);
    return TRUE;
}

// Commits "5b6" in place of a typed ";", while the key is handled, as an input method converting
// on its key does.
gboolean CommitOnSemicolon(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    GObject* context = G_OBJECT(g_value_get_object(&params[0]));
    if (GTK_IS_IM_MULTICONTEXT(context) && g_strcmp0(g_value_get_string(&params[1]), ";") == 0)
        g_signal_emit_by_name(context, "commit", "5b6");
    return TRUE;
}

// An input method committing several characters at once (a conversion to half-width characters)
// through the field's own input context puts in what typing them would, also while it handles a
// key: a refused character in the middle leaves the digits, as a paste does.
TEST_F(NumberPaste, AnInputMethodsCommitOfSeveralCharactersPutsInWhatTypingWouldTake) {
    ASSERT_NO_FATAL_FAILURE(StartWithAutoPanel());
    GtkIMContext* context = nullptr;
    const guint signal = g_signal_lookup("commit", GTK_TYPE_IM_CONTEXT);
    const gulong hook = g_signal_add_emission_hook(signal, 0, NoteEntryContext, &context, nullptr);
    EXPECT_EQ(KeysInto(start, start, "", [](wxUIActionSimulator&) {}), "");
    g_signal_remove_emission_hook(signal, hook);
    ASSERT_NE(context, nullptr) << "the typed key did not go through the entry's input method";
    start->ChangeValue("");
    g_signal_emit_by_name(context, "commit", "12ab3");
    EXPECT_EQ(start->GetValue(), "123");
    const gulong onKey = g_signal_add_emission_hook(signal, 0, CommitOnSemicolon, nullptr, nullptr);
    EXPECT_EQ(KeysInto(start, start, "1", [](wxUIActionSimulator& sim) { sim.Char(';'); }), "156");
    g_signal_remove_emission_hook(signal, onKey);
}

TEST_F(NumberPaste, CtrlVPastesWhatTypingWouldTake) {
    ASSERT_NO_FATAL_FAILURE(StartWithAutoPanel());

    // Letters, a minus after the start and a second point are left out.
    EXPECT_EQ(PasteInto(start, start, "1a2.b3-4.5", "", 0, 0), "12.345");
    // A minus at the start goes in; the selection is replaced.
    EXPECT_EQ(PasteInto(start, start, "-7", "12", 0, 0), "-712");
    EXPECT_EQ(PasteInto(start, start, "x9\n", "123", 1, 2), "193");
    // Nothing usable: the text stays.
    EXPECT_EQ(PasteInto(start, start, "abc", "5", 1, 1), "5");
    // The jog step takes no minus.
    EXPECT_EQ(PasteInto(step, step, "-2.5mm", "", 0, 0), "2.5");
    // The range follows the pasted values as it follows typing.
    PasteInto(start, start, "0", "", 0, 0);
    auto* end = dynamic_cast<wxTextCtrl*>(panel->GetDlgItem(vtid::AutoPanel::EndPosition));
    auto* interval = dynamic_cast<wxTextCtrl*>(panel->GetDlgItem(vtid::AutoPanel::Interval));
    ASSERT_NE(end, nullptr);
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(PasteInto(end, end, "1O", "", 0, 0), "1");
    EXPECT_EQ(PasteInto(interval, interval, "0.5um", "", 0, 0), "0.5");
    EXPECT_EQ(panel->GetDlgItemText(vtid::AutoPanel::PictureCount), "3");

    // A cell of the position list's editor takes what typing would take as well.
    ASSERT_NO_FATAL_FAILURE(OpenEditorCell());
    EXPECT_EQ(PasteInto(cell, cell, "-1a2.b3um", "", 0, 0), "-12.3");
}

TEST_F(NumberPaste, MiddleButtonPastesWhatTypingWouldTake) {
    ASSERT_NO_FATAL_FAILURE(StartWithAutoPanel());
    // At the caret, the letters left out.
    EXPECT_EQ(MiddleClickInto(start, start, "45xyz6", "100"), "100456");
    // The jog step's combo box: no minus either.
    EXPECT_EQ(MiddleClickInto(step, step, "-2x5", "", true), "25");

    // The manual settings' fields take their digits alone, by either paste, and move their sliders.
    CSetManual manual(Frame());
    ASSERT_TRUE(manual.Create(true));
    CSliderEdit* size = manual.SizeEdit();
    ASSERT_TRUE(ui::testing::WaitForPaint(size));
    EXPECT_EQ(PasteInto(size, size, "1x2", "", 0, 0), "12");
    EXPECT_EQ(MiddleClickInto(manual.SmoothingEdit(), manual.SmoothingEdit(), "7b", ""), "7");
    EXPECT_EQ(std::make_pair(manual.m_size, manual.m_smoothing), std::make_pair(12, 7));
    manual.Hide();
}

} // namespace
