// The web report screen: a catalogue entry of this class is one web report, whose path and parameters are the
// entry's LinkToWebReport and WebReportParams. Opened by its FormID it builds the report's address from the
// company's web report address and the session (company, business group, user) and hands it to the desktop's web
// browser. "Презареди" opens the address again; "Назад" and "Напред" step through the addresses this window
// opened.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseCommon.h"

#include <QtCore/QStringList>

class TButton;
class TLabel;
class TPanel;
class TStatusBar;

class LEXICOR_API TfWebReportsBrowser : public TfBaseCommon {
public:
    using TfBaseCommon::TfBaseCommon;
    ~TfWebReportsBrowser() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pnlTools);
    CORVAN_DECLARED(TButton, btnRefresh);
    CORVAN_DECLARED(TButton, btnBack);
    CORVAN_DECLARED(TButton, btnForward);
    CORVAN_DECLARED(TLabel, lblPage);
    CORVAN_DECLARED(TStatusBar, sbMain);

    // Hands the address to the desktop's browser and makes it the newest of the window's addresses.
    virtual void GoToAdress(const QString &address);
    // The addresses this window opened, oldest first, and the one shown (-1 before the first).
    const QStringList &History() const { return m_history; }
    int HistoryIndex() const { return m_index; }

    // The report: its address built and opened; a failure of the server's reads is logged and the window opens
    // empty. Without the read right of the FormID the refusal is raised and nothing opens.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    // Caption and window only; opens no address.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;

    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void btnRefreshClick(TObject *Sender);
    virtual void btnBackClick(TObject *Sender);
    virtual void btnForwardClick(TObject *Sender);

private:
    void open(const QString &address);
    void updateButtons();
    QStringList m_history;
    int m_index = -1;
};
