// Message boxes by string id. The window layer's sink looks the text up in the string table,
// fills in the %1-style arguments and shows a wx dialog with the buttons and icon of the type.
#pragma once

#include "platform/MessageSink.h"
#include "ui/resources/ResourceRegistry.h"

#include <string>
#include <vector>

class wxWindow;

namespace ui {

class WxMessageSink : public CMessageSink {
public:
    int Show(UINT id, UINT type, const std::vector<std::string>& args) override;
};

// Installs the wx sink as the program's sink (the program does this at start-up).
void InstallWxMessageSink();

// While it lives, the message boxes the program shows belong to the top-level window of `owner`
// (while that is on the screen) instead of the window the user acted in last: the boxes of work
// that runs in one window (a capture series in the main window) open over that window, whichever
// window the user clicked meanwhile. Scopes nest; the innermost holds.
class MessageBoxOwner {
public:
    explicit MessageBoxOwner(wxWindow* owner);
    ~MessageBoxOwner();
    MessageBoxOwner(const MessageBoxOwner&) = delete;
    MessageBoxOwner& operator=(const MessageBoxOwner&) = delete;
};

// Shows the message through the program's sink.
inline int ShowMessageById(UINT stringId, UINT type, const std::vector<std::string>& args = {}) {
    return ShowMessage(stringId, type, args);
}

} // namespace ui
