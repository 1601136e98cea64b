#include "devices/serial/AbortKeys.h"

#include <mutex>
#include <utility>

namespace {
std::mutex g_mutex;
AbortKeySource& Source() {
    static AbortKeySource source;
    return source;
}

// The open action scopes and whether a press was seen in the outermost one.
int g_scopes = 0;
bool g_seen = false;

// One sample of both keys (each sample takes the key's press since the last one).
bool SampleKeys() {
    const bool escape = ReadAbortKeyState(VK_ESCAPE) != 0;
    const bool right = ReadAbortKeyState(VK_RBUTTON) != 0;
    return escape || right;
}
} // namespace

AbortKeySource SetAbortKeySource(AbortKeySource source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(Source(), std::move(source));
}

SHORT ReadAbortKeyState(int virtualKey) {
    AbortKeySource source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        source = Source();
    }
    return source ? source(virtualKey) : 0;
}

AbortKeyScope::AbortKeyScope() {
    if (g_scopes++ > 0)
        return;
    SampleKeys(); // the presses made before the action are not its own
    g_seen = false;
}

AbortKeyScope::~AbortKeyScope() {
    if (--g_scopes == 0)
        g_seen = false;
}

bool AbortKeyPressed() {
    const bool pressed = SampleKeys();
    if (g_scopes == 0)
        return pressed;
    g_seen = g_seen || pressed;
    return g_seen;
}

void BeginAbortKeyWait() {
    if (g_scopes == 0)
        SampleKeys();
}
