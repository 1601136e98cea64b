// The keys that end a wait for the end of a motion: Esc and the right mouse button. The drivers
// sample them through the installed source: nonzero means the key counts as pressed at that
// sample. The program installs the window layer's key state (InstallSerialGuiServices, part of
// InstallVantorelServices): a key counts while it is held down when sampled, and a press made
// since the key was last sampled counts once, even when it was released before the sample;
// samples taken off the UI thread see no key. Tests install their own source. Without a source
// no key is ever pressed.
//
// An action the user stops with these keys (an automatic series, a step, a move to a listed
// position) holds an AbortKeyScope for its length: the presses made before it are discarded
// when it opens, and a press seen at any sample while it is open stays seen until it closes.
// So a press that no wait looked at (one that came while the last status query of a wait or
// the read after it was on its way) still stops the action at its next wait or before its
// next move. Outside an action each wait discards the presses made before it, as ever.
#pragma once

#include "platform/WinTypes.h"

#include <functional>

constexpr int VK_RBUTTON = 0x02;
constexpr int VK_ESCAPE = 0x1B;

using AbortKeySource = std::function<SHORT(int virtualKey)>;

// Installs a source (empty = none) and returns the one it replaces.
AbortKeySource SetAbortKeySource(AbortKeySource source);
// The state of a key from the installed source; 0 without one.
SHORT ReadAbortKeyState(int virtualKey);

// The length of an action the abort keys stop. Scopes opened inside an open one belong to it
// (the outermost discards the earlier presses and keeps the press seen). UI thread only.
class AbortKeyScope {
public:
    AbortKeyScope();
    ~AbortKeyScope();
    AbortKeyScope(const AbortKeyScope&) = delete;
    AbortKeyScope& operator=(const AbortKeyScope&) = delete;
};

// Samples Esc and the right button: true when one is down or was pressed since its last
// sample, and, inside an action, when one was seen at any sample since the action began.
bool AbortKeyPressed();
// The start of a wait for the end of a motion: outside an action the presses made before it
// are discarded; inside one they are the action's and stay.
void BeginAbortKeyWait();
