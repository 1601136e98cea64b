/*
 * Drives the MⅡ controller over its link: Connect enters remote mode on each fresh connection,
 * which also resends the stored speed set. Disconnect acts only while the auto-connect flag is
 * set. Open holds the connection by clearing that flag after connecting, and Close restores it.
 */
#include "devices/serial/MIICtrl.h"

#include "platform/Time.h"

namespace {
constexpr DWORD kRemotePauseMs = 150;
constexpr DWORD kHomePauseMs = 10000;
constexpr DWORD kSettlePauseMs = 30;
} // namespace

void CMIICtrl::Connect() {
    // A connection opened now enters remote mode; so does one held open whose device went away,
    // or whose open or entry into remote mode failed before.
    if (m_Link.Connect())
        m_Link.connected = SetRemote(TRUE);
}

void CMIICtrl::Disconnect() {
    if (!m_Link.AutoConnect())
        return;
    if (m_Link.connected)
        SetRemote(FALSE);
    m_Link.ClosePort();
}

bool CMIICtrl::BeginRound() {
    Connect();
    return m_Link.connected;
}

void CMIICtrl::EndRound() {
    Disconnect();
}

BOOL CMIICtrl::SetRemote(BOOL on) {
    if (!m_Link.connected)
        return FALSE;
    BOOL ok = m_Link.Send(on ? "RMT:ON\r\n" : "RMT:OFF\r\n");
    Sleep(kRemotePauseMs);
    // The speed set goes out only while the port has a handle; a failure of either send fails the
    // call.
    if (on && m_Link.port.HasHandle())
        ok = SendSpeed(1, m_nLow, m_nHigh, m_nRate) && ok;
    return ok;
}

BOOL CMIICtrl::Open(int port, int baud, int data, int parity, int stop, int flow) {
    m_Link.Store(port, baud, data, parity, stop, flow);
    Connect();
    // Cleared only after connecting, so from here on Disconnect returns early and the connection
    // stays held.
    m_Link.port.SetAutoConnect(0);
    return m_Link.connected;
}

BOOL CMIICtrl::Close(int autoConnect) {
    m_Link.port.SetAutoConnect(autoConnect);
    Disconnect();
    return TRUE;
}

BOOL CMIICtrl::StoreSpeed(int /*axes*/, int low, int high, int rate) {
    m_nLow = low;
    m_nHigh = high;
    m_nRate = rate;
    return TRUE;
}

BOOL CMIICtrl::SetSpeed(int axes, int low, int high, int rate) {
    if (axes < 0 || axes > 2)
        return FALSE;
    StoreSpeed(axes, low, high, rate);
    return CQtCtrl::SetSpeed(axes, low, high, rate);
}

BOOL CMIICtrl::GoHome() {
    m_Link.BeginMotion();
    // Records the home target as 0 before sending, so WaitStop checks the settled position against
    // it.
    m_Link.MoveSentAbs(0, 0);
    Connect();
    BOOL ok = m_Link.connected && m_Link.Send("H:A\r\n");
    // Keeps the round open for 10 s before Disconnect sends RMT:OFF.
    Sleep(kHomePauseMs);
    Disconnect();
    return ok;
}

BOOL CMIICtrl::WaitStop() {
    const bool settled = m_Link.PositionSettles(0, kSettlePauseMs, [this](int* pos) {
        int unused = 0;
        return GetPosition(pos, &unused);
    });
    if (settled)
        return TRUE;
    Stop();
    return FALSE;
}
