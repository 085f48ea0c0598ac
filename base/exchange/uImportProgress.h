// The progress window of an import or an export: the file, the elapsed time and the records done, a cancel button
// the running loop looks at between records, and under the details button the list of the errors met (and of
// the server's messages reported while it is open). While it exists it is the import's message sink
// (SetImportMessageSink), so failed lookups of the running import are listed in it.
//
// An import loop creates it with the application as owner and keeps it in fImportProgress; when the loop ends it
// turns the cancel button into a close button and frees the window, unless a record failed in an interactive
// import: then the window stays open with its error list until the user closes it (closing frees it).
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Forms.h"

class TButton;
class TGroupBox;
class TImage;
class TLabel;
class TProgressBar;
class TRichEdit;
class TTimer;

class STEMWERK_API TfImportProgress : public TForm, public TScreenDeclared {
public:
    explicit TfImportProgress(TComponent *AOwner);
    ~TfImportProgress() override;
    void AfterConstruction() override;

    bool pblActionCanceled = false;   // the user pressed cancel (the loop asks and clears it)
    bool pblAlwaysContinue = false;   // the user answered an error with "yes to all"
    bool pblHasSrvError = false;      // an error came through the server-message log
    bool pblIsExport = false;         // the window serves an export

    CORVAN_DECLARED(TGroupBox, gbHolder);
    CORVAN_DECLARED(TImage, imgImport);
    CORVAN_DECLARED(TImage, imgExport);
    CORVAN_DECLARED(TLabel, lbFileName);
    CORVAN_DECLARED(TLabel, lbTime);
    CORVAN_DECLARED(TLabel, lbRecords);   // the bar's text, "position / maximum"
    CORVAN_DECLARED(TButton, btnCancel);
    CORVAN_DECLARED(TButton, btnDetails);
    CORVAN_DECLARED(TLabel, lbMessages);
    TProgressBar *prRecords = nullptr;
    TRichEdit *mImportErr = nullptr;
    TTimer *tmProccess = nullptr;

    void InitProgressBar(int RecordCount, const QString &FileName);
    void UpdateProgressBar();
    // Adds the error to the list (opening the details) and asks whether to go on: Yes, No or Yes to all; after a
    // yes-to-all answer it asks no more and answers 0.
    TModalResult ErrMsgAnswer(int ErrCode, const QString &Msg);
    // Adds the error to the list and opens the details, without asking; the text added.
    QString AddError(int ErrCode, const QString &Msg);
    // A server message in the list: red and an import-log error below 0, black at 0, green above.
    void LogServerMsg(int OpCode, const QString &Msg);
    // The cancel button becomes a close button (the loop has ended).
    void UseCancelAsClose();
    bool CancelClosesWindow() const { return m_cancelCloses; }
    QString BarText() const;
    bool LogVisible() const { return prLogVisible; }
    TDateTime StartedAt() const { return StartTime; }

    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void btnCancelClick(TObject *Sender);
    virtual void btnDetailsClick(TObject *Sender);
    virtual void btnCloseClick(TObject *Sender);
    virtual void tmProccessTimer(TObject *Sender);

private:
    void addEntry(const QString &Text);
    bool prLogVisible = false;
    bool m_cancelCloses = false;
    TDateTime StartTime;
    int m_collapsedHeight = 0;
    int m_done = 0;
};

// The progress window of the import or export that is running, or none; cleared when that window is freed.
extern STEMWERK_API TfImportProgress *fImportProgress;
