// The two control panels of the main frame: filling them from the active document and the
// handlers that write the user's values back through the document's setters.
#include "ids/BrelvoxaIds.h"
#include "platform/MessageSink.h"
#include "ui/ResourceWidgets.h"
#include "ui/TemplateWindow.h"
#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/app/MainFrame.h"
#include "viewer3d/measure/gui/MeasurePanes.h"
#include "viewer3d/app/View3dDoc.h"
#include "viewer3d/app/View3dFrm.h"
#include "viewer3d/measure/core/MeasuredText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace brx {

namespace {

namespace panel3d = bxid::View3dPanel;
namespace panelMeasure = bxid::MeasurePanel;

// Eleven scale presets, indexed by the position of the Z-scale and graph-scale sliders (both have
// the range 0 to 10); position 6, for example, stands for 1.0 and position 10 for 5.0.
constexpr double kScale[11] = {0.0, 0.1, 0.2, 0.4, 0.6, 0.8, 1.0, 2.0, 3.0, 4.0, 5.0};

// The slider position of a stored preset, found by exact comparison with the table. A value taken
// from kScale itself always matches; any other value, such as 1.5, falls back to position 0.
int scaleIndex(double v) {
    for (int i = 0; i < 11; ++i)
        if (v == kScale[i])
            return i;
    return 0;
}

// Formats one number into a 64-byte buffer; snprintf cuts longer output short rather than
// overflowing.
wxString fmt(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// Reads the leading number of an edit's text: empty text gives 0.0, "1.5x" gives 1.5 and text with
// no leading number gives 0.0.
double number(const wxString& text) {
    return text.empty() ? 0.0 : std::strtod(text.utf8_string().c_str(), nullptr);
}
// Only empty text gives the caller's fallback. Text with no leading digits gives 0 from strtol:
// integer("", -9999) is -9999, but integer("x", -9999) is 0.
int integer(const wxString& text, int empty) {
    return text.empty() ? empty : int(std::strtol(text.utf8_string().c_str(), nullptr, 10));
}

// The size of the analysis pane's picture; 0 x 0 without one.
wxSize analysisExtent(CView3dFrm* frame) {
    // Stays 0 x 0 unless the frame, its analysis pane and its document all exist and
    // MeasureImageSize reports a size.
    int w = 0, h = 0;
    if (!frame || !frame->GetPaneWindow(kPaneAnalysis) || !frame->Doc() ||
        !MeasureImageSize(*frame->Doc(), &w, &h))
        return wxSize(0, 0);
    return wxSize(w, h);
}

// The room the analysis picture gives the lines of a kind: its height for horizontal lines, its
// width for vertical ones and the larger of both for the free line; 0 without a picture.
int lineRoom(CView3dFrm* frame, v3d::LineKind kind) {
    const wxSize extent = analysisExtent(frame);
    return kind == v3d::kLineHorizontal ? extent.y
           : kind == v3d::kLineVertical ? extent.x
                                        : std::max(extent.x, extent.y);
}

// The largest odd line count the room allows (1 without a picture).
int allowedLineCount(int room) {
    // A room of 480 allows 479 lines, a room of 481 allows 481, and no room (0) still allows 1.
    return room > 0 ? (room % 2 ? room : room - 1) : 1;
}

// A change of the scene's display values first ends a running spin of the 3D view.
void stopSpin(CView3dFrm* frame) {
    // A null frame (no active document frame) is skipped.
    if (frame)
        frame->StopSpin();
}

// Repaints one pane of the frame, erasing its background first when erase is set; with no frame or
// no such pane nothing happens.
void invalidate(CView3dFrm* frame, PaneRole role, bool erase) {
    if (frame)
        if (wxWindow* w = frame->GetPaneWindow(role))
            w->Refresh(erase);
}

} // namespace

// The edit's change handler runs while the text is set. Clearing panelsReady_ makes
// lineCountChanged return before it acts on typed text. The previous value is put back rather than
// 1, so a call made during a panel fill leaves the flag at 0.
void CMainFrame::SetLineCountText(const std::string& text) {
    // Kept so that the flag returns to the state it had on entry, whether that was 0 or 1.
    const int ready = panelsReady_;
    panelsReady_ = 0;
    panelMeasure_->SetDlgItemText(panelMeasure::LineCount, wxString::FromUTF8(text));
    panelsReady_ = ready;
    // The spin beside the edit follows the new text once the current event is done.
    showLineCountOnSpin();
}

// A fixed Z scale disables all three Z-scale controls. Otherwise the free-scale switch and edit
// are on, and the preset slider is on only while the free scale is off.
void CMainFrame::UpdateScaleEnables(CView3dDoc* doc) {
    const v3d::ViewState& v = *doc->GetViewState();
    if (v.zScaleFixed) {
        panel3d_->EnableItem(panel3d::ZScaleSlider, false);
        panel3d_->EnableItem(panel3d::ZScaleFreeOn, false);
        panel3d_->EnableItem(panel3d::ZScaleFree, false);
    } else {
        panel3d_->EnableItem(panel3d::ZScaleFreeOn, true);
        panel3d_->EnableItem(panel3d::ZScaleFree, true);
        panel3d_->EnableItem(panel3d::ZScaleSlider, !v.zScaleFreeOn);
    }
}

// The preset slider and the free value exclude each other; the free edit itself stays enabled.
void CMainFrame::UpdateGraphScaleEnables(CView3dDoc* doc) {
    panelMeasure_->EnableItem(panelMeasure::GraphScaleSlider, !doc->GetMeasureState()->graphScaleFreeOn);
    panelMeasure_->EnableItem(panelMeasure::GraphScaleFree, true);
}

// The slider works in hundredths of the height range. For example, with a z pitch of 0.5 and
// levels 100 to 300, top is 100 and the range is 0 to 10000. A stored level of 120 drops to 100,
// and the knob goes to 10000.
void CMainFrame::UpdateSliceSlider(CView3dDoc* doc) {
    v3d::ViewState& v = *doc->GetViewState();
    const double top = doc->GetPitch(2) * (doc->maxLevel - doc->minLevel);
    if (v.sliceLevel > top)
        v.sliceLevel = top; // a level above the height range comes down to its top
    auto* slider = panel3d_->Item<wxSlider>(panel3d::SliceSlider);
    // The upper bound is kept at 0 or more, so the slider gets a valid range even when the product
    // is negative. int() truncates, so 12.345 becomes position 1234.
    slider->SetRange(0, std::max(0, int(top * 100)));
    slider->SetValue(int(v.sliceLevel * 100));
    // The level label shows the absolute height (base offset plus slice level) with two decimals;
    // the base label shows the offset alone with one.
    panel3d_->SetDlgItemText(panel3d::SliceLevel, fmt("%.2f", doc->BaseOffset() + v.sliceLevel));
    panel3d_->SetDlgItemText(panel3d::SliceBase, fmt("%.1f", doc->BaseOffset()));
}

// A null document changes nothing. Any screen mode other than 3D fills the measurement panel.
// While the fill runs, panelsReady_ is 0, so the change handlers that check it skip their repaints
// and range checks. Afterwards the flag is set to 1, not restored.
void CMainFrame::UpdatePanelsFromDoc(CView3dDoc* doc) {
    if (!doc)
        return;
    panelsReady_ = 0;
    if (doc->ScreenMode() != v3d::kScreen3d)
        fillMeasure(doc);
    else
        fill3d(doc);
    panelsReady_ = 1;
}

// Each control's state is captured as a closure that can put it back. The closures hold raw
// pointers to the panels' own controls.
void CMainFrame::notePanelsAtStart() {
    // Every control of both panels as it stands before the first document, for ShowEmptyPanels.
    emptyPanels_.clear();
    // Walks every descendant depth-first. Each one gets a closure that restores its enabled state;
    // then the first matching control kind below adds a closure for its value.
    std::function<void(wxWindow*)> note = [&](wxWindow* parent) {
        for (wxWindow* w : parent->GetChildren()) {
            // IsThisEnabled is the control's own flag, not one inherited from a disabled parent,
            // so restoring it does not lock a control that was only disabled through its parent.
            const bool enabled = w->IsThisEnabled();
            emptyPanels_.push_back([w, enabled] { w->Enable(enabled); });
            if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
                const int selection = combo->GetSelection();
                const wxString value = combo->GetValue();
                const bool listOnly = combo->HasFlag(wxCB_READONLY);
                emptyPanels_.push_back([combo, selection, value, listOnly] {
                    // ChangeValue sends no change event. A read-only combo with a selection shows
                    // that item's text; an editable combo, or one with nothing selected, gets back
                    // the text it had.
                    combo->SetSelection(selection);
                    // A list without a choice keeps the text of its last one in its entry.
                    if (!listOnly || selection == wxNOT_FOUND)
                        combo->ChangeValue(value);
                });
            } else if (auto* spin = dynamic_cast<wxSpinButton*>(w)) {
                const int value = spin->GetValue();
                emptyPanels_.push_back([spin, value] { spin->SetValue(value); });
            } else if (auto* text = dynamic_cast<wxTextCtrl*>(w)) {
                const wxString value = text->GetValue();
                emptyPanels_.push_back([text, value] { text->ChangeValue(value); });
            } else if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
                const bool value = check->GetValue();
                emptyPanels_.push_back([check, value] { check->SetValue(value); });
            } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
                const bool value = radio->GetValue();
                emptyPanels_.push_back([radio, value] { radio->SetValue(value); });
            } else if (auto* slider = dynamic_cast<wxSlider*>(w)) {
                // The range is restored before the value, because a value outside the current
                // range would be clamped.
                const int lo = slider->GetMin(), hi = slider->GetMax(), value = slider->GetValue();
                emptyPanels_.push_back([slider, lo, hi, value] {
                    slider->SetRange(lo, hi);
                    slider->SetValue(value);
                });
            } else if (auto* list = dynamic_cast<wxListBox*>(w)) {
                const wxArrayString items = list->GetStrings();
                emptyPanels_.push_back([list, items] { list->Set(items); });
            } else if (auto* label = dynamic_cast<wxStaticText*>(w)) {
                const wxString value = label->GetLabel();
                emptyPanels_.push_back([label, value] { label->SetLabel(value); });
            }
            // Recurses after the control itself, so its children's closures run after its own.
            note(w);
        }
    };
    // The constructor calls this after it sets the slider ranges and the MeasureOnOpen box, so
    // those settings belong to the recorded start state.
    note(panel3d_);
    note(panelMeasure_);
}

// The deferred call runs after the show event is handled, when the panel is on screen.
void CMainFrame::showSliderValues(wxWindow* panel) {
    // The toolkit moves a slider's knob only while the slider is on the screen: a value set while
    // its panel was hidden or going out of view (a document's, or the empty state's) would show
    // the knob where it was drawn last. Once the panel is shown, each knob is moved away and back
    // to the value in use.
    CallAfter([panel] {
        // For a slider at 5 with a maximum of 10: 10, then 5. A slider at its maximum goes to its
        // minimum and back instead, so the value always really changes twice.
        std::function<void(wxWindow*)> reseat = [&](wxWindow* parent) {
            for (wxWindow* w : parent->GetChildren()) {
                if (auto* slider = dynamic_cast<wxSlider*>(w); slider && slider->IsShownOnScreen()) {
                    const int value = slider->GetValue();
                    slider->SetValue(value == slider->GetMax() ? slider->GetMin() : slider->GetMax());
                    slider->SetValue(value);
                }
                reseat(w);
            }
        };
        // A panel hidden again before the call runs is left alone; its next show event asks again.
        if (panel->IsShownOnScreen())
            reseat(panel);
    });
}

// The recorded closures run in the order they were noted, with panelsReady_ at 0 so the handlers
// they trigger skip their repaints. MeasureOnOpen is then set from measureFlag, which may have
// changed since the start.
void CMainFrame::ShowEmptyPanels() {
    panelsReady_ = 0;
    for (const auto& restore : emptyPanels_)
        restore();
    panel3d_->Item<wxCheckBox>(panel3d::MeasureOnOpen)->SetValue(measureFlag != 0);
    panelsReady_ = 1;
}

// Measure stays enabled only until the document has area data. The slice measures are computed
// synchronously here, not through measureSliceSoon.
void CMainFrame::fill3d(CView3dDoc* doc) {
    const v3d::ViewState& v = *doc->GetViewState();
    panel3d_->Item<wxCheckBox>(panel3d::MeasureOnOpen)->SetValue(measureFlag != 0);
    panel3d_->EnableItem(panel3d::Measure, !doc->areaData);
    panel3d_->SetDlgItemText(panel3d::ContourCount, wxString::Format("%d", v.contourCount));
    UpdateSliceSlider(doc);
    panel3d_->Item<wxCheckBox>(panel3d::ZAxisFixed)->SetValue(v.zAxisFixed != 0);
    panel3d_->Item<wxCheckBox>(panel3d::ScaleLines)->SetValue(v.scaleLinesShown != 0);
    panel3d_->Item<wxCheckBox>(panel3d::ZScaleFixed)->SetValue(v.zScaleFixed != 0);
    panel3d_->Item<wxCheckBox>(panel3d::ZScaleFreeOn)->SetValue(v.zScaleFreeOn != 0);
    panel3d_->SetDlgItemText(panel3d::ZAxisLength, fmt("%.4f", v.zAxisLength));
    panel3d_->Item<wxSlider>(panel3d::ZScaleSlider)->SetValue(scaleIndex(v.zScalePreset));
    panel3d_->SetDlgItemText(panel3d::ZScaleFree, fmt("%.1f", v.zScaleFree));
    panel3d_->SetDlgItemText(panel3d::RotationX, fmt("%.1f", v.rotationX));
    panel3d_->SetDlgItemText(panel3d::RotationY, fmt("%.1f", v.rotationY));
    panel3d_->SetDlgItemText(panel3d::RotationZ, fmt("%.1f", v.rotationZ));
    panel3d_->SetDlgItemText(panel3d::Zoom, fmt("%.1f", v.zoom));
    UpdateScaleEnables(doc);
    panel3d_->Item<wxCheckBox>(panel3d::RotationFixed)->SetValue(v.rotationFixed != 0);
    doc->UpdateSliceMeasures();
    showSliceMeasures(doc);
    panel3d_->Item<wxCheckBox>(panel3d::Smoothing)->SetValue(v.smoothingOn != 0);
    // Any nonzero method selects the second combo item. The width is clamped to 0..3, matching the
    // four items added in bindPanelHandlers.
    panel3d_->Item<wxComboBox>(panel3d::SmoothingMethod)->SetSelection(v.smoothingMethod != 0 ? 1 : 0);
    panel3d_->Item<wxComboBox>(panel3d::SmoothingWidth)->SetSelection(std::clamp(v.smoothingWidth, 0, 3));
    panel3d_->SetDlgItemText(panel3d::Comment, wxString::FromUTF8(v.CommentUtf8()));
    // The perimeter unit is the plain unit text. The area label starts as a copy of it and is then
    // handed to GetUnitLabel.
    std::string unit, label;
    doc->GetUnitText(0, &unit);
    label = unit;
    doc->GetUnitLabel(&label, 0);
    panel3d_->SetDlgItemText(panel3d::PerimeterUnit, wxString::FromUTF8(unit));
    panel3d_->SetDlgItemText(panel3d::AreaUnit, wxString::FromUTF8(label));
}

// Values are written only where needed, so that text the user is typing in the same edit is not
// overwritten.
void CMainFrame::fillMeasure(CView3dDoc* doc) {
    const v3d::MeasureState& m = *doc->GetMeasureState();
    panelMeasure_->SetDlgItemText(panelMeasure::PitchX, fmt("%.6f", m.xPitch));
    panelMeasure_->SetDlgItemText(panelMeasure::PitchY, fmt("%.6f", m.yPitch));
    panelMeasure_->Item<wxSlider>(panelMeasure::GraphScaleSlider)->SetValue(scaleIndex(m.graphScalePreset));
    // The free graph scale is rewritten only when its number differs from the stored one, or when
    // the edit is empty. Typed "2" with a stored 2.0 stays "2" and is not reformatted to "2.0".
    if (number(panelMeasure_->GetDlgItemText(panelMeasure::GraphScaleFree)) != m.graphScaleFree ||
        panelMeasure_->GetDlgItemText(panelMeasure::GraphScaleFree).empty())
        panelMeasure_->SetDlgItemText(panelMeasure::GraphScaleFree, fmt("%.1f", m.graphScaleFree));
    panelMeasure_->Item<wxCheckBox>(panelMeasure::GraphScaleFreeOn)->SetValue(m.graphScaleFreeOn != 0);
    UpdateGraphScaleEnables(doc);
    const v3d::LineKind kind = doc->LineKind();
    // The free line has no fixed row or column: its position box, label and edit are disabled or
    // emptied.
    const bool free = kind == v3d::kLineFree;
    panelMeasure_->EnableItem(panelMeasure::LinePositionFixed, !free);
    panelMeasure_->Item<wxCheckBox>(panelMeasure::LinePositionFixed)
        ->SetValue(!free && m.linePositionFixed[kind] != 0);
    panelMeasure_->SetDlgItemText(
        panelMeasure::LinePositionLabel,
        free ? wxString()
             : wxString::FromUTF8(ui::Resources().LoadString(
                   kind == v3d::kLineHorizontal ? bxid::str::YPosition : bxid::str::XPosition)));
    panelMeasure_->EnableItem(panelMeasure::LinePosition, !free);
    panelMeasure_->SetDlgItemText(panelMeasure::LinePosition,
                                  free ? wxString() : wxString::Format("%d", m.linePosition[kind]));
    // The caret noted by the position handler is put back, limited to the text's length, so a
    // refill does not move it while the user types.
    if (auto* edit = panelMeasure_->Item<wxTextCtrl>(panelMeasure::LinePosition); edit && !free)
        edit->SetInsertionPoint(std::min<long>(caret_, edit->GetLastPosition()));
    auto* list = panelMeasure_->Item<wxListBox>(panelMeasure::MeasuredData);
    list->Clear();
    std::string z, xy, area;
    doc->GetUnitText(2, &z);
    doc->GetUnitText(0, &xy);
    area = z;
    doc->GetUnitLabel(&area, 2);
    const auto& r = ui::Resources();
    // Seven values and units, in the order of the seven consecutive string ids from MeasuredHeight
    // to MeasuredRzjis. The second value is scaled by the x pitch, and the fourth entry has no
    // unit.
    const double values[7] = {m.measured[0],     m.xPitch * m.measured[1], m.measured[2],    m.measured[3],
                              doc->Roughness(1), doc->Roughness(0),        doc->Roughness(2)};
    const std::string units[7] = {z, xy, area, "", z, z, z};
    constexpr UINT first = bxid::str::MeasuredHeight;
    for (UINT id = first; id <= bxid::str::MeasuredRzjis; ++id)
        list->Append(wxString::FromUTF8(
            v3d::FillMeasuredFormat(r.LoadString(id), values[id - first], units[id - first])));
    panelMeasure_->SetDlgItemText(panelMeasure::PitchXUnit, wxString::FromUTF8(xy));
    panelMeasure_->SetDlgItemText(panelMeasure::PitchYUnit, wxString::FromUTF8(xy));
    panelMeasure_->Item<wxRadioButton>(panelMeasure::AutomaticLevels)->SetValue(m.lineMode == 0);
    panelMeasure_->Item<wxRadioButton>(panelMeasure::ManualLevels)->SetValue(m.lineMode == 1);
    panelMeasure_->EnableItem(panelMeasure::MaxMinLevels, m.lineMode == 1);
    // Empty text reads as -9999, which never equals a count, so an empty edit is always refilled.
    // Matching text is left as it is, which raises no change event.
    if (integer(panelMeasure_->GetDlgItemText(panelMeasure::LineCount), -9999) != m.lineCount)
        panelMeasure_->SetDlgItemText(panelMeasure::LineCount, wxString::Format("%d", m.lineCount));
    showLineCountOnSpin();
}

// The position is in hundredths: 1234 gives level 12.34. The document and the panes change only
// when the level really differs. The label always follows, and the measurement is deferred.
void CMainFrame::sliceScrolled(CView3dDoc* doc, int position) {
    const double level = position * 0.01;
    CView3dFrm* frame = GetActive3dFrame();
    if (level != doc->GetViewState()->sliceLevel) {
        doc->SetSliceLevel(level);
        if (doc->areaData)
            invalidate(frame, kPaneAreaGraph, true);
        invalidate(frame, kPaneSlice, true);
    }
    panel3d_->SetDlgItemText(panel3d::SliceLevel, fmt("%.2f", doc->BaseOffset() + level));
    measureSliceSoon();
}

// Coalesces the requests so that fast slider drags do not queue one full-image measurement each.
void CMainFrame::measureSliceSoon() {
    // A level not measured before takes a perimeter measurement of the whole image; while one
    // runs the slider's further moves wait, and each would queue one more. One measurement waits
    // at a time, and it takes the level the slider has when it runs.
    if (sliceMeasurePending_)
        return;
    sliceMeasurePending_ = true;
    // The deferred call checks the active document again, because the document or its screen may
    // have changed before it runs.
    CallAfter([this] {
        sliceMeasurePending_ = false;
        CView3dDoc* doc = GetActive3dDoc();
        if (!doc || doc->ScreenMode() != v3d::kScreen3d)
            return;
        doc->UpdateSliceMeasures();
        showSliceMeasures(doc);
    });
}

// Without area data both fields are emptied instead of showing stale numbers.
void CMainFrame::showSliceMeasures(CView3dDoc* doc) {
    const v3d::ViewState& v = *doc->GetViewState();
    panel3d_->SetDlgItemText(panel3d::SliceArea, doc->areaData ? fmt("%.2f", v.sliceArea) : wxString());
    panel3d_->SetDlgItemText(panel3d::SlicePerimeter,
                             doc->areaData ? fmt("%.2f", v.slicePerimeter) : wxString());
}

// WM_HSCROLL is routed here from the frame and from both panels, so which slider moved is found by
// comparing each slider with the active document.
LRESULT CMainFrame::onHScroll(WPARAM wParam, LPARAM) {
    CView3dDoc* doc = GetActive3dDoc();
    if (!doc)
        return 0;
    CView3dFrm* frame = GetActive3dFrame();
    // Which slider moved: each panel's sliders are read back at their positions.
    const int slice = panel3d_->Item<wxSlider>(panel3d::SliceSlider)->GetValue();
    if (int(doc->GetViewState()->sliceLevel * 100) != slice)
        sliceScrolled(doc, slice);
    // The clamp keeps the table index within 0..10 even if the slider reports a position outside
    // that range.
    const double preset =
        kScale[std::clamp(panel3d_->Item<wxSlider>(panel3d::ZScaleSlider)->GetValue(), 0, 10)];
    // The Z preset applies only on the 3D screen and the graph preset only on the measurement
    // screen; a hidden panel's slider changes nothing.
    if (doc->ScreenMode() == v3d::kScreen3d && preset != doc->GetViewState()->zScalePreset) {
        stopSpin(frame);
        doc->SetZScalePreset(preset);
        doc->RebuildExtentLists();
        invalidate(frame, kPane3d, true);
    }
    const double graph =
        kScale[std::clamp(panelMeasure_->Item<wxSlider>(panelMeasure::GraphScaleSlider)->GetValue(), 0, 10)];
    if (doc->ScreenMode() == v3d::kScreenMeasure && graph != doc->GetMeasureState()->graphScalePreset) {
        doc->SetGraphScalePreset(graph);
        invalidate(frame, kPaneProfileGraph, true);
    }
    (void)wParam;
    return 0;
}

// Typed counts must be odd, and they are ignored during a panel fill. Counts from the spin skip
// both checks; SpinLineCount keeps those counts odd and within range.
void CMainFrame::lineCountChanged(int n, bool fromSpin) {
    CView3dDoc* doc = GetActive3dDoc();
    CView3dFrm* frame = GetActive3dFrame();
    if (!doc || (!fromSpin && (n % 2 == 0 || !panelsReady_)))
        return;
    const v3d::LineKind kind = doc->LineKind();
    const int c = lineRoom(frame, kind);
    const int allowed = allowedLineCount(c);
    v3d::MeasureState& m = *doc->GetMeasureState();
    if (n < 0) {
        // A negative count is refused, and the edit goes back to the stored count without
        // re-entering this method.
        ShowMessage(bxid::str::TooFewLines, MB_OK | MB_ICONSTOP);
        SetLineCountText(std::to_string(m.lineCount));
        return;
    }
    // A count larger than the room is refused, and the message names the largest count allowed:
    // 500 lines in a 480-row picture cite 479.
    if (n > 0 && c > 0 && c < n) {
        ShowMessage(bxid::str::TooManyLines, MB_OK | MB_ICONSTOP, {std::to_string(allowed)});
        SetLineCountText(std::to_string(m.lineCount));
        return;
    }
    // Keeps the band of n lines centred on the position inside the picture. With c = 480 and n =
    // 11 (half 5), a position of 478 fails 480 >= 478 + 6 and moves to 240, while a position of 3
    // is raised to 5.
    if (c > 0 && kind != v3d::kLineFree) {
        const int half = n / 2;
        int& position = m.linePosition[kind];
        if (c < position + half + 1) {
            position = c / 2;
            invalidate(frame, kPaneAnalysis, false);
        }
        if (position <= half) {
            position = half;
            invalidate(frame, kPaneAnalysis, false);
        }
    }
    // The count is set before the position, which may have been moved above.
    doc->SetLineCount(n);
    doc->SetLinePosition(kind, m.linePosition[kind]);
    invalidate(frame, kPaneProfileGraph, true);
    invalidate(frame, kPaneAnalysis, false);
}

// The method combo's two items are in the order that fill3d selects (index 0 or 1). The four width
// items match the clamp to 0..3 there.
void CMainFrame::bindPanelHandlers() {
    // Combo items of the smoothing method and width.
    for (const char* item : {"移動平均", "加重平均"})
        panel3d_->Item<wxComboBox>(panel3d::SmoothingMethod)->Append(wxString::FromUTF8(item));
    for (const char* item : {" 2ﾎﾟｲﾝﾄ", " 4ﾎﾟｲﾝﾄ", " 8ﾎﾟｲﾝﾄ", "12ﾎﾟｲﾝﾄ"})
        panel3d_->Item<wxComboBox>(panel3d::SmoothingWidth)->Append(wxString::FromUTF8(item));
    // The same WM_HSCROLL handler is bound on the frame and on both panels, wherever the message
    // arrives.
    OnMessage(ui::WM_HSCROLL, [this](WPARAM w, LPARAM l) { return onHScroll(w, l); });
    // The measured-data list's context menu: its Copy copies the measured data as text.
    auto* measured = panelMeasure_->Item<wxListBox>(panelMeasure::MeasuredData);
    // A fresh popup is built each time; the unique_ptr deletes it after PopupMenu returns.
    measured->Bind(wxEVT_CONTEXT_MENU, [measured](wxContextMenuEvent&) {
        if (std::unique_ptr<wxMenu> menu{ui::BuildPopupMenu(bxid::menu::CopyMenu, 0)})
            measured->PopupMenu(menu.get());
    });
    // The popup's Copy item is routed as the CopyMeasuredData command, which copies the active
    // document's measured text.
    measured->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RouteCommandId(bxid::cmd::CopyMeasuredData); },
        bxid::cmd::Copy);
    panel3d_->OnMessage(ui::WM_HSCROLL, [this](WPARAM w, LPARAM l) { return onHScroll(w, l); });
    panelMeasure_->OnMessage(ui::WM_HSCROLL, [this](WPARAM w, LPARAM l) { return onHScroll(w, l); });

    // Wraps a handler so that it runs only while a 3D document frame is active, with that document
    // and frame.
    auto withDoc = [this](auto fn) {
        return [this, fn] {
            CView3dDoc* doc = GetActive3dDoc();
            if (doc)
                fn(doc, GetActive3dFrame());
        };
    };
    // Bound by reference. Each value a document setter accepts is copied into these shared
    // parameters as well.
    auto& params = v3d::GlobalProcParams();
    // A check box state as 1 or 0, the form the document setters and the parameters take.
    auto checked = [this](ui::TemplatePanel* p, int id) {
        return p->Item<wxCheckBox>(id)->GetValue() ? 1 : 0;
    };
    // Empty text counts as one contour. The parameters follow only an accepted count. The pane is
    // repainted only for user edits, not during a panel fill.
    panel3d_->OnControl(ui::EN_CHANGE, panel3d::ContourCount,
                        withDoc([this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            const int count = integer(panel3d_->GetDlgItemText(panel3d::ContourCount), 1);
                            if (doc->SetContourCount(count))
                                params.contourCount = int16_t(count);
                            if (panelsReady_)
                                invalidate(frame, kPaneContour, false);
                        }));
    // Repaints the 3D pane only when rebuilding its extent lists reports a change.
    auto sceneRefresh = [](CView3dDoc* doc, CView3dFrm* frame) {
        if (doc->RebuildExtentLists())
            invalidate(frame, kPane3d, true);
    };
    panel3d_->OnCommand(panel3d::ZAxisFixed, withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            doc->SetZAxisFixed(checked(panel3d_, panel3d::ZAxisFixed));
                            params.zAxisFixed = doc->GetViewState()->zAxisFixed;
                            sceneRefresh(doc, frame);
                        }));
    // A changed length rebuilds the scene only while the Z axis is fixed.
    panel3d_->OnControl(ui::EN_CHANGE, panel3d::ZAxisLength,
                        withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            if (doc->SetZAxisLength(number(panel3d_->GetDlgItemText(panel3d::ZAxisLength))))
                                params.zAxisLength = doc->GetViewState()->zAxisLength;
                            if (doc->GetViewState()->zAxisFixed)
                                sceneRefresh(doc, frame);
                        }));
    panel3d_->OnCommand(panel3d::ScaleLines, withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            doc->SetScaleLinesShown(checked(panel3d_, panel3d::ScaleLines));
                            params.scaleLinesShown = doc->GetViewState()->scaleLinesShown;
                            sceneRefresh(doc, frame);
                        }));
    // The scene is repainted without rebuilding its lists, and the scale controls' enabling
    // follows the new state.
    panel3d_->OnCommand(panel3d::ZScaleFixed, withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            doc->SetZScaleFixed(checked(panel3d_, panel3d::ZScaleFixed));
                            params.zScaleFixed = doc->GetViewState()->zScaleFixed;
                            invalidate(frame, kPane3d, true);
                            UpdateScaleEnables(doc);
                        }));
    panel3d_->OnCommand(panel3d::ZScaleFreeOn,
                        withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            doc->SetZScaleFreeOn(checked(panel3d_, panel3d::ZScaleFreeOn));
                            params.zScaleFreeOn = doc->GetViewState()->zScaleFreeOn;
                            sceneRefresh(doc, frame);
                            UpdateScaleEnables(doc);
                        }));
    // Skipped during a panel fill, so filling the edit does not stop a spin or rebuild the scene.
    panel3d_->OnControl(ui::EN_CHANGE, panel3d::ZScaleFree,
                        withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            if (!panelsReady_)
                                return;
                            stopSpin(frame);
                            if (doc->SetZScaleFree(number(panel3d_->GetDlgItemText(panel3d::ZScaleFree))))
                                params.zScaleFree = doc->GetViewState()->zScaleFree;
                            if (doc->GetViewState()->zScaleFreeOn)
                                sceneRefresh(doc, frame);
                        }));
    // Used only with a fixed rotation: the scene is rebuilt, the fixed view applied, and the pane
    // repainted when the rebuild succeeds.
    auto fixedView = [](CView3dDoc* doc, CView3dFrm* frame) {
        if (doc->GetViewState()->rotationFixed && doc->RebuildScene()) {
            doc->ApplyFixedView();
            invalidate(frame, kPane3d, true);
        }
    };
    panel3d_->OnCommand(panel3d::RotationFixed,
                        withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            doc->SetRotationFixed(checked(panel3d_, panel3d::RotationFixed));
                            params.rotationFixed = doc->GetViewState()->rotationFixed;
                            fixedView(doc, frame);
                        }));
    // One handler per edit, each with its own id captured by value. Each sets only its own field,
    // and the fixed view is applied after any of them changes.
    for (int id : {panel3d::RotationX, panel3d::RotationY, panel3d::RotationZ, panel3d::Zoom})
        panel3d_->OnControl(ui::EN_CHANGE, id,
                            withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                                if (!panelsReady_)
                                    return;
                                stopSpin(frame);
                                const double v = number(panel3d_->GetDlgItemText(id));
                                v3d::ViewState& s = *doc->GetViewState();
                                if (id == panel3d::RotationX && doc->SetRotationX(v))
                                    params.rotationX = s.rotationX;
                                if (id == panel3d::RotationY && doc->SetRotationY(v))
                                    params.rotationY = s.rotationY;
                                if (id == panel3d::RotationZ && doc->SetRotationZ(v))
                                    params.rotationZ = s.rotationZ;
                                if (id == panel3d::Zoom && doc->SetZoom(v))
                                    params.zoom = s.zoom;
                                fixedView(doc, frame);
                            }));
    // Runs after a change to the smoothing settings. The heights are reprocessed first. The
    // contour and binary images are then marked stale, and the slice slider's range is recomputed
    // from the levels. The whole panel is refilled last.
    auto smoothingChain = [this](CView3dDoc* doc, CView3dFrm* frame) {
        if (doc->ReprocessHeight()) {
            invalidate(frame, kPane3d, true);
            doc->contourStale = 1;
            invalidate(frame, kPaneContour, true);
            UpdateSliceSlider(doc);
            doc->binaryStale = 1;
            invalidate(frame, kPaneSlice, true);
            invalidate(frame, kPaneAreaGraph, true);
            UpdatePanelsFromDoc(doc);
        }
    };
    panel3d_->OnCommand(panel3d::Smoothing, withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                            stopSpin(frame);
                            doc->SetSmoothing(checked(panel3d_, panel3d::Smoothing));
                            params.smoothingOn = doc->GetViewState()->smoothingOn;
                            smoothingChain(doc, frame);
                        }));
    // The method is always stored, while the width is stored only when the setter accepts it.
    // Either one reprocesses the heights only while smoothing is on.
    for (int id : {panel3d::SmoothingMethod, panel3d::SmoothingWidth})
        panel3d_->OnControl(ui::CBN_SELCHANGE, id,
                            withDoc([=, this, &params](CView3dDoc* doc, CView3dFrm* frame) {
                                stopSpin(frame);
                                auto* choice = panel3d_->Item<wxComboBox>(id);
                                const int sel = choice ? choice->GetSelection() : 0;
                                if (id == panel3d::SmoothingMethod) {
                                    doc->SetSmoothingMethod(sel);
                                    params.smoothingMethod = sel;
                                } else if (doc->SetSmoothingWidth(sel)) {
                                    params.smoothingWidth = sel;
                                }
                                if (doc->GetViewState()->smoothingOn)
                                    smoothingChain(doc, frame);
                            }));
    panel3d_->OnControl(ui::EN_CHANGE, panel3d::Comment, withDoc([this](CView3dDoc* doc, CView3dFrm*) {
                            doc->SetComment(panel3d_->GetDlgItemText(panel3d::Comment).utf8_string());
                        }));
    // Only measureFlag changes here; it sets the box again on each panel fill and is written to
    // the settings on close.
    panel3d_->OnCommand(panel3d::MeasureOnOpen,
                        [this, checked] { measureFlag = checked(panel3d_, panel3d::MeasureOnOpen); });
    // measureFlag is 1 for the duration of EnsureHistogram and is restored afterwards, whatever
    // the box says. The refill then disables Measure once the document has area data.
    panel3d_->OnCommand(panel3d::Measure, withDoc([this](CView3dDoc* doc, CView3dFrm* frame) {
                            const int flag = measureFlag;
                            measureFlag = 1;
                            if (doc->EnsureHistogram()) {
                                invalidate(frame, kPaneAreaGraph, true);
                                invalidate(frame, kPaneSlice, true);
                            }
                            measureFlag = flag;
                            UpdatePanelsFromDoc(doc);
                        }));

    // Measurement panel.
    panelMeasure_->OnCommand(
        panelMeasure::GraphScaleFreeOn, withDoc([=, this](CView3dDoc* doc, CView3dFrm* frame) {
            // The graph is repainted and the slider's enabled state follows the switch.
            doc->SetGraphScaleFreeOn(checked(panelMeasure_, panelMeasure::GraphScaleFreeOn));
            invalidate(frame, kPaneProfileGraph, true);
            UpdateGraphScaleEnables(doc);
        }));
    // The value is stored even during a fill. The graph is repainted only for user edits while the
    // free scale is on.
    panelMeasure_->OnControl(
        ui::EN_CHANGE, panelMeasure::GraphScaleFree, withDoc([this](CView3dDoc* doc, CView3dFrm* frame) {
            doc->SetGraphScaleFree(number(panelMeasure_->GetDlgItemText(panelMeasure::GraphScaleFree)));
            if (panelsReady_ && doc->GetMeasureState()->graphScaleFreeOn)
                invalidate(frame, kPaneProfileGraph, true);
        }));
    panelMeasure_->OnCommand(
        panelMeasure::LinePositionFixed, withDoc([=, this](CView3dDoc* doc, CView3dFrm*) {
            doc->SetLinePositionFixed(doc->LineKind(),
                                      checked(panelMeasure_, panelMeasure::LinePositionFixed));
        }));
    // The caret is noted only for user edits. A position past the picture's last row or column is
    // refused: for a 640 x 480 picture and a horizontal line, 500 is refused because the last row
    // is 479.
    panelMeasure_->OnControl(
        ui::EN_CHANGE, panelMeasure::LinePosition, withDoc([this](CView3dDoc* doc, CView3dFrm* frame) {
            const v3d::LineKind kind = doc->LineKind();
            if (kind == v3d::kLineFree)
                return;
            auto* edit = panelMeasure_->Item<wxTextCtrl>(panelMeasure::LinePosition);
            if (panelsReady_ && edit)
                caret_ = edit->GetInsertionPoint();
            const int value = integer(panelMeasure_->GetDlgItemText(panelMeasure::LinePosition), 0);
            if (panelsReady_) {
                const wxSize extent = analysisExtent(frame);
                // The last row (column) of the picture is the last position a line can take.
                const int last = (kind == v3d::kLineHorizontal ? extent.y : extent.x) - 1;
                if (last < value) {
                    // The edit is reverted with panelsReady_ at 0. The handler that this raises
                    // skips its range check and repaints and stores the old position again.
                    panelsReady_ = 0;
                    panelMeasure_->SetDlgItemText(
                        panelMeasure::LinePosition,
                        wxString::Format("%d", doc->GetMeasureState()->linePosition[kind]));
                    if (edit)
                        edit->SetInsertionPoint(std::min<long>(caret_, edit->GetLastPosition()));
                    panelsReady_ = 1;
                    return;
                }
            }
            doc->SetLinePosition(kind, value);
            if (panelsReady_) {
                invalidate(frame, kPaneAnalysis, false);
                invalidate(frame, kPaneProfileGraph, false);
            }
        }));
    // Both radio buttons share this handler, which reads only the automatic one. The max-min
    // button is enabled only in manual mode.
    auto lineMode = [this](CView3dDoc* doc, CView3dFrm* frame) {
        const bool automatic = panelMeasure_->Item<wxRadioButton>(panelMeasure::AutomaticLevels)->GetValue();
        doc->SetLineMode(automatic ? 0 : 1);
        panelMeasure_->EnableItem(panelMeasure::MaxMinLevels, !automatic);
        if (automatic)
            invalidate(frame, kPaneProfileGraph, true);
    };
    panelMeasure_->OnCommand(panelMeasure::AutomaticLevels, withDoc(lineMode));
    panelMeasure_->OnCommand(panelMeasure::ManualLevels, withDoc(lineMode));
    // Resets cursors 2 and 3 of every line kind to -1.0 and repaints the graph.
    panelMeasure_->OnCommand(panelMeasure::MaxMinLevels, withDoc([](CView3dDoc* doc, CView3dFrm* frame) {
                                 for (int cursor : {2, 3})
                                     for (int kind = 0; kind < v3d::kLineKindCount; ++kind)
                                         doc->SetLineCoord(cursor, kind, -1.0);
                                 invalidate(frame, kPaneProfileGraph, true);
                             }));
    // Empty text is read as 1. The spin is synced before the count is checked.
    panelMeasure_->OnControl(ui::EN_CHANGE, panelMeasure::LineCount, [this] {
        showLineCountOnSpin();
        lineCountChanged(integer(panelMeasure_->GetDlgItemText(panelMeasure::LineCount), 1), false);
    });
    if (auto* spin = panelMeasure_->Item<wxSpinButton>(panelMeasure::LineCountSpin)) {
        // The spin shows the count of the edit beside it: room for three digits. Its range goes
        // far past any count, so that both halves always step.
        spin->SetRange(-1000000, 1000000);
        GiveSpinItsRoom(spin, 3);
        showLineCountOnSpin();
    }
    // The spin steps the count itself (by 2, or 10): the toolkit's step of 1 is refused.
    panelMeasure_->OnNotify(ui::UDN_DELTAPOS, panelMeasure::LineCountSpin, [this](ui::Notification& n) {
        SpinLineCount(n.delta, wxGetKeyState(WXK_CONTROL));
        n.result = 1;
    });
}

// Text that is not a number leaves the spin where it is. A count outside the spin's range is
// clamped into it.
void CMainFrame::showLineCountOnSpin() {
    // Once the event that changed the edit is handled: a spin refusing its own step puts its old
    // position back as that step ends.
    CallAfter([this] {
        auto* spin = panelMeasure_->Item<wxSpinButton>(panelMeasure::LineCountSpin);
        const wxString text = panelMeasure_->GetDlgItemText(panelMeasure::LineCount);
        long count = 0;
        if (spin && text.ToLong(&count) && count != spin->GetValue())
            spin->SetValue(static_cast<int>(std::clamp(count, -1000000L, 1000000L)));
    });
}

// Steps the stored count, not the edit's text. From 7, up with Ctrl gives 17, and down by 2 from 3
// gives 1; from 1 the result is clamped back to 1. Odd counts stay odd, since both bounds are odd.
void CMainFrame::SpinLineCount(int direction, bool control) {
    CView3dDoc* doc = GetActive3dDoc();
    if (!doc)
        return;
    const int by = control ? 10 : 2;
    const int allowed = allowedLineCount(lineRoom(GetActive3dFrame(), doc->LineKind()));
    // The upper bound is the allowed count, or 1 when that is smaller. With room 480 the count 477
    // goes up to 479, not 481.
    const int n = std::clamp(doc->GetLineCount() + direction * by, 1, std::max(allowed, 1));
    SetLineCountText(std::to_string(n));
    lineCountChanged(n, true);
}

} // namespace brx
