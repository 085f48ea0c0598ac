// The pack's smooth message dialog, used as the toast: a non-modal window showing an HTML text (with an image
// reference of its image list), styled by a form style. Execute shows it through the UI service's toast;
// Close or freeing the component takes it away.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/Forms.h"

struct TToastRequest;

class CORVAN_UI_API TAdvSmoothMessageDialog : public TComponent {
public:
    using TComponent::TComponent;
    ~TAdvSmoothMessageDialog() override;

    // Milliseconds the dialog is shown; 0: no time-out.
    int Timeout() const { return m_timeout; }
    void SetTimeout(int ms) { m_timeout = ms; }
    // The dialog closes by itself when its time-out is over.
    bool AutoClose() const { return m_autoClose; }
    void SetAutoClose(bool v) { m_autoClose = v; }
    // The one-byte placement setting: a TPosition value (6 = centred on the main window).
    uint8_t Position() const { return m_position; }
    void SetPosition(uint8_t p) { m_position = p; }
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle s) { m_formStyle = s; }
    const QString &HTMLText() const { return m_html; }
    void SetHTMLText(const QString &t) { m_html = t; }
    // Where the HTML text lies (the pack's text-location value) and its offset from the top.
    int HTMLTextLocation() const { return m_htmlLocation; }
    void SetHTMLTextLocation(int v) { m_htmlLocation = v; }
    int HTMLTextTop() const { return m_htmlTop; }
    void SetHTMLTextTop(int v) { m_htmlTop = v; }
    // The image of the image list that the text refers to (-1: none).
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int i) { m_imageIndex = i; }
    TTMSStyle ComponentStyle() const { return m_style; }
    void SetComponentStyle(TTMSStyle s) { m_style = s; }
    int ButtonSpacing() const { return m_buttonSpacing; }
    void SetButtonSpacing(int v) { m_buttonSpacing = v; }
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool v) { m_doubleBuffered = v; }

    // Shows the dialog (non-modal) and returns at once; a dialog already shown is closed first.
    void Execute();
    // Takes the shown dialog away (nothing when it is not shown).
    void Close();
    bool Showing() const { return m_handle != 0; }

private:
    int m_handle = 0;
    int m_timeout = 0;
    bool m_autoClose = true;
    uint8_t m_position = poScreenCenter;
    TFormStyle m_formStyle = fsNormal;
    QString m_html;
    int m_htmlLocation = 0;
    int m_htmlTop = 0;
    int m_imageIndex = -1;
    TTMSStyle m_style = 0;
    int m_buttonSpacing = 0;
    bool m_doubleBuffered = false;
};

// The dialog whose Execute is showing this toast request right now, or nullptr: a UI service reads the look of
// the toast (its style, placement, stay-on-top) from it while it shows the request.
CORVAN_UI_API TAdvSmoothMessageDialog *ToastDialogOf(const TToastRequest &Request);
