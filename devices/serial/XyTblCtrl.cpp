/*
 * Forwards each focus-drive or stage operation to the driver of the selected controller type
 * (m_nType). FocusDrive picks the one-axis focus drives (Motor-Focus System, SZX, STM6, CT-7) and
 * ColonDriver picks the stage controllers (MMC-2, MS-C2, QT, MⅡ); most operations try the focus
 * drive first and then switch over the stage types. One-axis drivers take and report their value
 * in the second slot (val2, d2, dir2, p2), and QT-CD1 and MⅡ are driven as axis 1 with that
 * second-slot value. Open releases every other driver before opening the selected one, and MoveRel
 * records where the step begins before it is sent.
 */
#include "devices/serial/XyTblCtrl.h"

CFocusDrive* CXyTblCtrl::FocusDrive() {
    switch (m_nType) {
    case CTRL_MFS: return &m_Mfs;
    case CTRL_SZX: return &m_Szx;
    case CTRL_STM6: return &m_Stm;
    case CTRL_CT7: return &m_Ct7;
    default: return nullptr;
    }
}

CColonCtrl* CXyTblCtrl::ColonDriver() {
    switch (m_nType) {
    case CTRL_MMC2: return &m_Mmc2;
    case CTRL_MSC2: return &m_Msc2;
    case CTRL_QTCD1:
    case CTRL_QTCM2: return &m_Qt;
    case CTRL_MII: return &m_MII;
    default: return nullptr;
    }
}

// The focus drive's link when one is selected, otherwise the stage driver's; null for none or any
// type outside the enum.
ControllerLink* CXyTblCtrl::Link() {
    if (CFocusDrive* drive = FocusDrive())
        return &drive->Link();
    if (CColonCtrl* driver = ColonDriver())
        return &driver->Link();
    return nullptr;
}

// With no link (none selected) there is no tolerance: 0 pulses.
int CXyTblCtrl::Resolution() {
    ControllerLink* link = Link();
    return link ? link->resolution : 0;
}

// No link means nothing to trust, so the type none always reads false.
bool CXyTblCtrl::KeptReadsTrusted() {
    ControllerLink* link = Link();
    return link && link->KeptReadsTrusted();
}

// Each driver is compared with the current selection's driver: for a focus type ColonDriver is
// null, so all four stage drivers are released, and the reverse for a stage type. QT-CD1 and
// QT-CM2 share m_Qt, so switching between them never releases it.
void CXyTblCtrl::ReleaseOtherDrivers() {
    CColonCtrl* const colon[] = {&m_Mmc2, &m_Msc2, &m_Qt, &m_MII};
    for (CColonCtrl* driver : colon)
        if (driver != ColonDriver())
            driver->Release();
    CFocusDrive* const focus[] = {&m_Mfs, &m_Szx, &m_Stm, &m_Ct7};
    for (CFocusDrive* drive : focus)
        if (drive != FocusDrive())
            drive->Release();
}

// The settings arrive in the facade's order (data, parity, stop) and go to every driver in that
// same order.
BOOL CXyTblCtrl::Open(int port, int baud, int data, int parity, int stop, int flow) {
    // The port may still be held by the driver of the type chosen before (for a reply it owes):
    // it is this type's now.
    ReleaseOtherDrivers();
    BOOL ok = FALSE;
    switch (m_nType) {
    case CTRL_MMC2: ok = m_Mmc2.Open(port, baud, data, parity, stop, flow); break;
    case CTRL_MSC2: ok = m_Msc2.Open(port, baud, data, parity, stop, flow); break;
    case CTRL_QTCD1:
    case CTRL_QTCM2:
        // The shared QT driver learns whether it serves QT-CD1 or QT-CM2 before it opens.
        m_Qt.SetType(m_nType);
        ok = m_Qt.Open(port, baud, data, parity, stop, flow);
        break;
    case CTRL_MII:
        m_MII.SetType(CTRL_MII);
        ok = m_MII.Open(port, baud, data, parity, stop, flow);
        break;
    // The focus drives; for none or an unknown type nothing is opened and m_Comm keeps its earlier
    // settings.
    default: {
        CFocusDrive* drive = FocusDrive();
        if (!drive)
            return FALSE;
        ok = drive->Open(port, baud, data, parity, stop, flow);
        break;
    }
    }
    // Only a successful open replaces the stored settings, so a failed one leaves those of the
    // last open that worked.
    if (ok)
        m_Comm = CommArgs{port, baud, data, parity, stop, flow};
    return ok;
}

// Focus drives are closed first through their common interface; none returns FALSE.
BOOL CXyTblCtrl::Close() {
    if (CFocusDrive* drive = FocusDrive())
        return drive->Close(1);
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.Close();
    case CTRL_MSC2: return m_Msc2.Close();
    case CTRL_QTCD1:
    case CTRL_QTCM2: return m_Qt.Close();
    case CTRL_MII: return m_MII.Close(1);
    default: return FALSE;
    }
}

// Both outputs are zeroed first, so a failed read or the type none leaves 0 in each. One-axis
// types report in p2 only: QT-CD1 reading a = 1200 gives *p1 = 0, *p2 = 1200.
BOOL CXyTblCtrl::GetPosition(int* p1, int* p2) {
    *p1 = 0;
    *p2 = 0;
    if (CFocusDrive* drive = FocusDrive())
        return drive->GetPosition(p2);
    int a = 0;
    int b = 0;
    BOOL ok = FALSE;
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.GetPosition(p1, p2);
    case CTRL_MSC2: return m_Msc2.GetPosition(p1, p2);
    case CTRL_QTCD1:
        ok = m_Qt.GetPosition(&a, &b);
        *p2 = a;
        return ok;
    case CTRL_QTCM2: return m_Qt.GetPosition(p1, p2);
    case CTRL_MII:
        ok = m_MII.GetPosition(&a, &b);
        *p2 = a;
        return ok;
    default: return FALSE;
    }
}

// axes and val1 are ignored for the one-axis types; QT-CD1 and MⅡ get axis 1 with val2 as their
// first value.
BOOL CXyTblCtrl::MoveAbs(int axes, int val1, int val2) {
    if (CFocusDrive* drive = FocusDrive())
        return drive->MoveAbs(val2);
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.MoveAbs(axes, val1, val2);
    case CTRL_MSC2: return m_Msc2.MoveAbs(axes, val1, val2);
    case CTRL_QTCD1: return m_Qt.MoveAbs(1, val2, 0);
    case CTRL_QTCM2: return m_Qt.MoveAbs(axes, val1, val2);
    case CTRL_MII: return m_MII.MoveAbs(1, val2, 0);
    default: return FALSE;
    }
}

// Costs one position query. A two-axis controller at p1 = 100, p2 = 250 gives StepBegins(0, ok,
// 100) and StepBegins(1, ok, 250); a one-axis drive at p2 = 250 gives StepBegins(0, ok, 250) only.
void CXyTblCtrl::NoteWhereStepBegins() {
    ControllerLink* link = Link();
    if (!link)
        return;
    int p1 = 0;
    int p2 = 0;
    const bool ok = GetPosition(&p1, &p2) != FALSE;
    // The one-axis drivers keep their axis first; the facade reports it in the second slot.
    const bool oneAxis = FocusDrive() || m_nType == CTRL_QTCD1 || m_nType == CTRL_MII;
    link->StepBegins(0, ok, oneAxis ? p2 : p1);
    if (!oneAxis)
        link->StepBegins(1, ok, p2);
}

BOOL CXyTblCtrl::MoveRel(int axes, int d1, int d2) {
    // The reading is taken before the move command goes out, so it is the start and not a point
    // partway through the motion.
    NoteWhereStepBegins();
    if (CFocusDrive* drive = FocusDrive())
        return drive->MoveRel(d2);
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.MoveRel(axes, d1, d2);
    case CTRL_MSC2: return m_Msc2.MoveRel(axes, d1, d2);
    case CTRL_QTCD1: return m_Qt.MoveRel(1, d2, 0);
    case CTRL_QTCM2: return m_Qt.MoveRel(axes, d1, d2);
    case CTRL_MII: return m_MII.MoveRel(1, d2, 0);
    default: return FALSE;
    }
}

// One-axis types take dir2 only; JogForward and JogReverse pass axes 2, dir1 -1 and dir2 0 or 1.
BOOL CXyTblCtrl::Jog(int axes, int dir1, int dir2) {
    if (CFocusDrive* drive = FocusDrive())
        return drive->Jog(dir2);
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.Jog(axes, dir1, dir2);
    case CTRL_MSC2: return m_Msc2.Jog(axes, dir1, dir2);
    case CTRL_QTCD1: return m_Qt.Jog(1, dir2, 0);
    case CTRL_QTCM2: return m_Qt.Jog(axes, dir1, dir2);
    case CTRL_MII: return m_MII.Jog(1, dir2, 0);
    default: return FALSE;
    }
}

// Focus drives are not tried first here: STM6 takes only high and rate, and CT-7 takes low, high
// and rate.
BOOL CXyTblCtrl::SetSpeed(int axes, int low, int high, int rate) {
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.SetSpeed(axes, low, high, rate);
    case CTRL_MSC2: return m_Msc2.SetSpeed(axes, low, high, rate);
    case CTRL_STM6: return m_Stm.SetSpeed(high, rate);
    case CTRL_CT7: return m_Ct7.SetSpeed(low, high, rate);
    case CTRL_QTCD1: return m_Qt.SetSpeed(1, low, high, rate);
    case CTRL_QTCM2: return m_Qt.SetSpeed(axes, low, high, rate);
    case CTRL_MII: return m_MII.SetSpeed(1, low, high, rate);
    default: return FALSE; // none, Motor-Focus System and SZX have no speed command
    }
}

BOOL CXyTblCtrl::Stop() {
    if (CFocusDrive* drive = FocusDrive())
        return drive->Stop();
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.Stop();
    case CTRL_MSC2: return m_Msc2.Stop();
    case CTRL_QTCD1:
    case CTRL_QTCM2: return m_Qt.Stop();
    case CTRL_MII: return m_MII.Stop();
    default: return FALSE;
    }
}

BOOL CXyTblCtrl::WaitStop() {
    if (CFocusDrive* drive = FocusDrive())
        return drive->WaitStop();
    switch (m_nType) {
    case CTRL_MMC2: return m_Mmc2.WaitStop();
    case CTRL_MSC2: return m_Msc2.WaitStop();
    case CTRL_QTCD1:
    case CTRL_QTCM2: return m_Qt.WaitStop();
    case CTRL_MII: return m_MII.WaitStop();
    default: return TRUE; // nothing moves
    }
}

// Only for MⅡ, always as axis 1 whatever axes says; any other type returns FALSE without touching
// a driver.
BOOL CXyTblCtrl::SetMIISpeed(int /*axes*/, int low, int high, int rate) {
    if (m_nType != CTRL_MII)
        return FALSE;
    return m_MII.StoreSpeed(1, low, high, rate);
}

// Mode 0 selects high speed and any other value clears it; TRUE whenever SZX is selected.
BOOL CXyTblCtrl::SetSZXSpeedMode(int mode) {
    if (m_nType != CTRL_SZX)
        return FALSE;
    m_Szx.SetHighSpeed(mode == 0);
    return TRUE;
}

// STM6 only; every other type reports 0.0, and ResetController and GoHome below likewise return
// FALSE outside STM6 and MⅡ.
double CXyTblCtrl::GetUmPerPulse() { return m_nType == CTRL_STM6 ? m_Stm.GetUmPerPulse() : 0.0; }

BOOL CXyTblCtrl::ResetController() { return m_nType == CTRL_STM6 ? m_Stm.Reset() : FALSE; }

BOOL CXyTblCtrl::GoHome() { return m_nType == CTRL_MII ? m_MII.GoHome() : FALSE; }
