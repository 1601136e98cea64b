#include "ui/FilteredPaste.h"

#include "ui/Clipboard.h"

#include <wx/clntdata.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ui {

namespace {

struct PasteFilter : wxClientData {
    PasteFilter(wxTextEntry* e, CharFilter f) : entry(e), accepts(std::move(f)) {}
    wxTextEntry* entry;
    CharFilter accepts;
};

// Whether a key of a number field can add the character (what TypeThroughFilter passes to the
// filter at all).
bool TypableChar(int ch) {
    return ch >= 0x20 && ch < 0x7f;
}

// Whether the desktop lets the middle button paste (GTK's "gtk-enable-primary-paste").
bool MiddleButtonPastes() {
    gboolean enabled = TRUE;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-enable-primary-paste", &enabled, nullptr);
    return enabled != FALSE;
}

// The toolkit's entry of a text field or of a combo box's edit.
GtkEntry* EntryOf(wxWindow* field) {
    auto* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (widget && GTK_IS_COMBO_BOX(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget && GTK_IS_ENTRY(widget) ? GTK_ENTRY(widget) : nullptr;
}

// The paste of a middle-button press: the primary selection goes in at the field's caret,
// replacing its selection, as a Ctrl+V would. False when the field does not take it.
bool PastePrimaryOnPress(wxWindow* field, wxTextEntry* entry) {
    auto* known = dynamic_cast<PasteFilter*>(field->GetClientObject());
    if (!known || !field->IsEnabled() || !entry->IsEditable() || !MiddleButtonPastes())
        return false;
    const wxString text = PrimarySelectionText();
    // Focused as the toolkit's press does: without selecting the whole text, which would take
    // the primary selection from its owner.
    if (wxWindow::FindFocus() != field) {
        if (GtkEntry* gtkEntry = EntryOf(field))
            gtk_entry_grab_focus_without_selecting(gtkEntry);
        else
            field->SetFocus();
    }
    TypeThroughFilter(*entry, text, known->accepts);
    return true;
}

// Text the toolkit puts into the entry by itself, past the key filter: the emoji chooser (its
// context menu's item and its shortcut) and an input method's commit. Text with a character no key
// of a number field adds is typed through the filter instead; the text of the field's own keys,
// pastes and settings (ASCII) goes in as it is.
void InsertText(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data) {
    auto* field = static_cast<wxWindow*>(data);
    auto* known = dynamic_cast<PasteFilter*>(field->GetClientObject());
    const wxString inserted = wxString::FromUTF8(text, length < 0 ? std::strlen(text) : size_t(length));
    if (!known || std::all_of(inserted.begin(), inserted.end(),
                              [](wxUniChar c) { return TypableChar(int(c.GetValue())); }))
        return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    TypeThroughFilter(*known->entry, inserted, known->accepts);
    *position = int(known->entry->GetInsertionPoint());
}

} // namespace

void TypeThroughFilter(wxTextEntry& entry, const wxString& text, const CharFilter& accepts) {
    bool refused = false;
    for (const wxUniChar c : text) {
        const int ch = static_cast<int>(c.GetValue());
        if (!TypableChar(ch) || !accepts(ch)) {
            refused = true;
            continue;
        }
        entry.WriteText(wxString(c));
    }
    if (refused)
        wxBell();
}

void FilterPastes(wxWindow* field, wxTextEntry* entry, CharFilter accepts) {
    if (auto* known = dynamic_cast<PasteFilter*>(field->GetClientObject())) {
        known->accepts = std::move(accepts);
        return;
    }
    field->SetClientObject(new PasteFilter(entry, std::move(accepts)));
    // The toolkit's emoji chooser is not offered (its context menu item, its shortcut), and what
    // the toolkit inserts by itself goes through the filter.
    if (GtkEntry* gtkEntry = EntryOf(field)) {
        gtk_entry_set_input_hints(
            gtkEntry, GtkInputHints(gtk_entry_get_input_hints(gtkEntry) | GTK_INPUT_HINT_NO_EMOJI));
        g_signal_connect(gtkEntry, "insert-text", G_CALLBACK(InsertText), field);
    }
    field->Bind(wxEVT_TEXT_PASTE, [field, entry](wxClipboardTextEvent& ev) {
        if (auto* known = dynamic_cast<PasteFilter*>(field->GetClientObject()))
            TypeThroughFilter(*entry, ClipboardText(), known->accepts);
        else
            ev.Skip();
    });
    // GTK pastes the primary selection on the middle button's press without a paste event:
    // the press is taken here instead.
    field->Bind(wxEVT_MIDDLE_DOWN, [field, entry](wxMouseEvent& ev) {
        if (!PastePrimaryOnPress(field, entry))
            ev.Skip();
    });
}

} // namespace ui
