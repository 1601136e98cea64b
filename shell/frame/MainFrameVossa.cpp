// The main frame's side of the continuous composition mode: its panel bar, made on the first
// entry and then only shown and hidden, and what entering and leaving the mode does to the
// composition.
#include "shell/frame/MainFrame.h"
#include "ui/StageControlBar.h"
#include "shell/vossa/VossaDialog.h"
#include "shell/vossa/VossaImageView.h"
#include "shell/vossa/VossaLiveView.h"
#include "shell/core/layout/VossaGeometry.h"

#include <wx/splitter.h>

CProcParameter* CMainFrame::VossaViewJoined() {
    m_bCameraFailed = 0;
    m_pStageBusyOwner = nullptr;
    return &m_params;
}

CProcParameter* CMainFrame::JoinVossaView(CVossaLiveView* view) {
    m_pVossaLiveView = view;
    return VossaViewJoined();
}

CProcParameter* CMainFrame::JoinVossaView(CVossaImageView* view) {
    m_pVossaImageView = view;
    return VossaViewJoined();
}

void CMainFrame::ShareVossaPanes() {
    auto* split = m_pVossaLiveView ? dynamic_cast<wxSplitterWindow*>(m_pVossaLiveView->GetParent()) : nullptr;
    if (!split || m_vossaPanesShared)
        return;
    m_vossaPanesShared = true;
    m_vossaShare = kVossaDefaultShare;
    // The height the two views share (the sash's own is not theirs).
    auto shared = [split] { return split->GetClientSize().y - split->GetSashSize(); };
    auto place = [this, split, shared] {
        split->SetSashPosition(VossaSashPosition(shared(), m_vossaShare), false);
    };
    // The sash follows the proportion, not the splitter's gravity, whatever size comes.
    split->SetSashGravity(0.0);
    split->Bind(wxEVT_SIZE, [place](wxSizeEvent& ev) {
        place();
        ev.Skip(); // the splitter sizes its views to the sash
    });
    // The sash the user drags stops where either view would go below its third: the position the
    // changing event carries is the one the splitter takes, while the dragged sash that the
    // changed event reports at the drop is not moved again.
    auto keepThirds = [this, shared](wxSplitterEvent& ev) {
        m_vossaShare = VossaShareOf(ev.GetSashPosition(), shared());
        ev.SetSashPosition(VossaSashPosition(shared(), m_vossaShare));
    };
    split->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, keepThirds);
    split->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, keepThirds);
    place();
}

void CMainFrame::EnterVossaMode() {
    ShareVossaPanes();
    if (!m_pVossaDlg && m_bars) {
        m_pVossaDlg = new CVossaDialog(this);
        (new CStageControlBar)->Create(*m_bars, this, m_pVossaDlg, "VossaZDlg", ui::DockSide::Left, false);
    }
    // A mode entered again may tell once more that no camera module is loaded.
    if (m_pVossaLiveView)
        m_pVossaLiveView->AllowNoCameraMessage();
}

void CMainFrame::LeaveVossaMode() {
    // The composer and its composite end with the mode; the panel starts afresh next time.
    if (m_pVossaLiveView)
        m_pVossaLiveView->ForgetComposition();
    if (m_pVossaImageView) {
        m_pVossaImageView->FreeComposition();
        m_pVossaImageView->HidePicture();
    }
    if (m_pVossaDlg)
        m_pVossaDlg->Reset();
}
