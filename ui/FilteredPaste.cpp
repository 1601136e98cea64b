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
    PasteFilter(wxWindow* w, wxTextEntry* e, CharFilter f) : field(w), entry(e), accepts(std::move(f)) {}
    wxWindow* field;
    wxTextEntry* entry;
    CharFilter accepts;
    bool dropping = false;              // text dragged onto the field is going in
    wxString committing;                // text an input method is committing into the field
    GdkEventKey* keyOfCommit = nullptr; // the key whose handling commits it, kept from the field
};

// The filter of the field that has the keyboard focus, null when it has none.
PasteFilter* FocusedFilter() {
    wxWindow* focused = wxWindow::FindFocus();
    return focused ? dynamic_cast<PasteFilter*>(focused->GetClientObject()) : nullptr;
}

// An input method's commit goes to the focused field's entry through the entry's own input
// context, which the toolkit does not expose: every context's commit is watched instead, and the
// text is noted for the focused field while its commit is handled, so that the field's insertion
// of it is known as typed (several characters at once from a conversion) and not as the
// program's own value. A commit of several characters made while a key is handled (an input
// method that converts on its key, the X input method) would go to the field's key handler
// character by character, and one refused character would drop the whole text: the key is kept
// from the field while the commit goes in, so that the text is typed through the filter as a
// paste is.
void EndCommit(GtkIMContext*, gchar*, gpointer) {
    if (PasteFilter* known = FocusedFilter()) {
        known->committing.clear();
        if (known->keyOfCommit)
            known->field->m_imKeyEvent = std::exchange(known->keyOfCommit, nullptr);
    }
}

gboolean NoteCommit(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
    if (count < 2)
        return TRUE;
    GObject* context = G_OBJECT(g_value_get_object(&params[0]));
    if (!g_object_get_data(context, "vt-commit-end")) {
        g_signal_connect_after(context, "commit", G_CALLBACK(EndCommit), nullptr);
        g_object_set_data(context, "vt-commit-end", context);
    }
    if (PasteFilter* known = FocusedFilter())
        if (const gchar* text = g_value_get_string(&params[1])) {
            known->committing = wxString::FromUTF8(text);
            if (known->committing.length() > 1 && known->field->m_imKeyEvent)
                known->keyOfCommit = std::exchange(known->field->m_imKeyEvent, nullptr);
        }
    return TRUE;
}

void WatchCommits() {
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    g_type_class_unref(g_type_class_ref(GTK_TYPE_IM_CONTEXT)); // its signals exist from here on
    g_signal_add_emission_hook(g_signal_lookup("commit", GTK_TYPE_IM_CONTEXT), 0, NoteCommit, nullptr,
                               nullptr);
}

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

// Text dropped onto the field goes in as if typed at the drop point: the caret is put there for the
// filter, and the selection (the dragged text itself, where it is moved within the field) is kept
// where it was, as the toolkit keeps it, so that a move still takes it away.
void TypeDropped(PasteFilter& known, const wxString& text, gint* position) {
    known.dropping = false;
    const long at = *position;
    long from = 0, to = 0;
    known.entry->GetSelection(&from, &to);
    known.entry->SetInsertionPoint(at);
    TypeThroughFilter(*known.entry, text, known.accepts);
    const long added = known.entry->GetInsertionPoint() - at;
    *position = int(at + added);
    if (from != to)
        known.entry->SetSelection(from >= at ? from + added : from, to > at ? to + added : to);
}

// Text put into the entry past the field's key handling: the characters of keys with a modifier
// (Ctrl+; Ctrl+. Ctrl+'), the emoji chooser (its context menu's item and its shortcut), an input
// method's commit and a drop. A single character goes in only where the filter takes it, as a
// typed one; text with a character no key of a number field adds, an input method's commit of
// several characters (a conversion to half-width characters) and dropped text are typed through
// the filter. Other text of several characters goes in as it is: the field's own values set by
// the program.
void InsertText(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data) {
    auto* field = static_cast<wxWindow*>(data);
    auto* known = dynamic_cast<PasteFilter*>(field->GetClientObject());
    const wxString inserted = wxString::FromUTF8(text, length < 0 ? std::strlen(text) : size_t(length));
    if (!known || inserted.empty())
        return;
    const bool committed = !known->committing.empty() && known->committing == inserted;
    if (committed)
        known->committing.clear(); // the characters typed through the filter below are not it
    const bool typable = std::all_of(inserted.begin(), inserted.end(),
                                     [](wxUniChar c) { return TypableChar(int(c.GetValue())); });
    if (!known->dropping && typable &&
        (inserted.length() > 1 ? !committed : known->accepts(int(inserted[0].GetValue()))))
        return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (known->dropping) {
        TypeDropped(*known, inserted, position);
        return;
    }
    TypeThroughFilter(*known->entry, inserted, known->accepts);
    *position = int(known->entry->GetInsertionPoint());
}

// A drop's text is inserted while the toolkit takes the dropped data (between the handlers
// connected before and after its own).
template <bool Dropping>
void OnDropData(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer data) {
    if (auto* known = dynamic_cast<PasteFilter*>(static_cast<wxWindow*>(data)->GetClientObject()))
        known->dropping = Dropping;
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
    field->SetClientObject(new PasteFilter(field, entry, std::move(accepts)));
    WatchCommits();
    // The toolkit's emoji chooser is not offered (its context menu item, its shortcut), and what
    // the toolkit inserts by itself goes through the filter.
    if (GtkEntry* gtkEntry = EntryOf(field)) {
        gtk_entry_set_input_hints(
            gtkEntry, GtkInputHints(gtk_entry_get_input_hints(gtkEntry) | GTK_INPUT_HINT_NO_EMOJI));
        g_signal_connect(gtkEntry, "insert-text", G_CALLBACK(InsertText), field);
        g_signal_connect(gtkEntry, "drag-data-received", G_CALLBACK(OnDropData<true>), field);
        g_signal_connect_after(gtkEntry, "drag-data-received", G_CALLBACK(OnDropData<false>), field);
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
