/*
 * Tests real wx controls on GTK. Each test gets a freshly shown frame as parent, and the frame is
 * destroyed after the test, taking its child controls with it. The tests check that a number field
 * filters characters by where the caret is and completes a bare point when it loses focus. They
 * also check that the native entry refuses emoji and sends toolkit-inserted text through the same
 * filter. Finally, they check that a slider edit clamps typed values into its range and snaps a
 * dragged slider to its step.
 */
#include "ids/VantorelIds.h"
#include "shell/controls/SliderEdit.h"
#include "shell/controls/StageEdit.h"
#include "ui/testing/GuiTest.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <gtk/gtk.h>

namespace {

class SmallControls : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "controls");
        frame->Show();
    }
    // Destroy, rather than delete, lets wx tear the frame down together with every control created
    // on it.
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

TEST_F(SmallControls, StageEditFiltersAtTheCaretAndCompletesThePoint) {
    auto* edit = new CStageEdit(frame, 814);
    edit->ChangeValue("12");
    edit->SetInsertionPoint(0);
    // The minus is accepted only at the start: at caret 0 it passes, and at the end of "12" it is
    // refused.
    EXPECT_TRUE(edit->FilterChar('-'));
    edit->SetInsertionPointEnd();
    EXPECT_FALSE(edit->FilterChar('-'));
    EXPECT_TRUE(edit->FilterChar('.'));
    edit->AllowMinus(false);
    edit->SetInsertionPoint(0);
    EXPECT_FALSE(edit->FilterChar('-'));
    edit->ChangeValue(".5");
    // A kill-focus event is sent straight to the control, so the completion of ".5" to "0.5" runs
    // without a real focus change.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, edit->GetId());
    leave.SetEventObject(edit);
    edit->ProcessWindowEvent(leave);
    EXPECT_EQ(edit->GetValue(), "0.5");

    auto* combo = new CStageComboBox(frame, vtid::AutoPanel::JogStep);
    combo->SetValue("3");
    combo->SetInsertionPoint(0);
    EXPECT_FALSE(combo->FilterChar('-')); // the combo's edit takes no minus
    EXPECT_TRUE(combo->FilterChar('7'));
}

// The toolkit's emoji chooser is not offered in a number field, and what the toolkit inserts by
// itself (as the chooser does, at the caret) goes through the field's filter as typing does.
TEST_F(SmallControls, NumberFieldsOfferNoEmojiAndFilterWhatTheToolkitInserts) {
    auto* edit = new CStageEdit(frame, 814);
    auto* combo = new CStageComboBox(frame, vtid::AutoPanel::JogStep);
    // The combo's native widget is a GtkBin, and the entry the hints and inserts apply to is its
    // child.
    GtkWidget* comboEntry = gtk_bin_get_child(GTK_BIN(combo->GetHandle()));
    for (GtkWidget* entry : {static_cast<GtkWidget*>(edit->GetHandle()), comboEntry}) {
        ASSERT_TRUE(GTK_IS_ENTRY(entry));
        EXPECT_TRUE(gtk_entry_get_input_hints(GTK_ENTRY(entry)) & GTK_INPUT_HINT_NO_EMOJI);
    }
    // insert_text advances pos only by what the filter let in, so the caret lands after the kept
    // text.
    auto insert = [](GtkWidget* entry, const char* text) {
        gint pos = gtk_editable_get_position(GTK_EDITABLE(entry));
        gtk_editable_insert_text(GTK_EDITABLE(entry), text, -1, &pos);
        gtk_editable_set_position(GTK_EDITABLE(entry), pos);
    };
    edit->ChangeValue("12");
    edit->SetInsertionPointEnd();
    insert(static_cast<GtkWidget*>(edit->GetHandle()), "\xF0\x9F\x98\x80"); // an emoji
    EXPECT_EQ(edit->GetValue(), "12");
    // A minus after the start and a wide digit are left out; the caret follows what went in.
    insert(static_cast<GtkWidget*>(edit->GetHandle()), "-3\xEF\xBC\x94");
    insert(static_cast<GtkWidget*>(edit->GetHandle()), "\xEF\xBC\x95");
    EXPECT_EQ(edit->GetValue(), "123");
    EXPECT_EQ(edit->GetInsertionPoint(), 3);
    combo->ChangeValue("");
    // The combo drops the minus even at the start of an empty field, so only "2" is kept.
    insert(comboEntry, "-2\xF0\x9F\x98\x80");
    EXPECT_EQ(combo->GetValue(), "2");
    // The field's own settings go in as they are.
    edit->ChangeValue("-1.000");
    EXPECT_EQ(edit->GetValue(), "-1.000");
}

TEST_F(SmallControls, SliderEditClampsMovesAndSnaps) {
    auto* slider = new CLinkSlider(frame, 85, wxDefaultPosition, wxSize(200, 30));
    auto* edit = new CSliderEdit(frame, 87);
    edit->BindSlider(frame, 85);
    edit->SetRange(0, 20, 4);
    EXPECT_FALSE(edit->FilterChar('-'));
    EXPECT_FALSE(edit->FilterChar('a'));
    EXPECT_TRUE(edit->FilterChar('5'));
    ASSERT_EQ(edit->SetValue(10), 1);
    EXPECT_EQ(slider->GetValue(), 10);
    ui::testing::Type(edit, "25");
    EXPECT_EQ(slider->GetValue(), 20);
    EXPECT_EQ(edit->GetIntValue(), 20);
    EXPECT_EQ(edit->SetValue(21), 0);
    // The qualified call reads the raw text of the base control.
    EXPECT_EQ(edit->wxTextCtrl::GetValue(), "20");

    edit->SetStep(5);
    edit->SetValue(5);
    // Snapping follows the drag direction. From 5, a track to 12 goes up to the next step, 15.
    // From 15, the same 12 goes down to 10.
    slider->OnScrollCode(SliderCode::ThumbTrack, 5);
    slider->OnScrollCode(SliderCode::ThumbTrack, 12); // dragged up
    EXPECT_EQ(edit->GetIntValue(), 15);
    EXPECT_EQ(slider->GetValue(), 15);
    slider->OnScrollCode(SliderCode::ThumbTrack, 12); // and down again
    EXPECT_EQ(edit->GetIntValue(), 10);

    auto* vertical = new CLinkSlider(frame, 90, wxDefaultPosition, wxSize(30, 200), wxSL_VERTICAL);
    auto* signedEdit = new CSliderEdit(frame, 91);
    signedEdit->BindSlider(frame, 90);
    signedEdit->SetRange(-5, 5, 2);
    EXPECT_TRUE(signedEdit->FilterChar('-'));
    // The vertical slider's top gives the range's maximum: -5 from the toolkit shows as 5.
    vertical->OnScrollCode(SliderCode::ThumbTrack, -5); // the top
    EXPECT_EQ(signedEdit->GetIntValue(), 5);
}

} // namespace
