// The mail composer (FormID 2970): a user writes a mail and sends it through one of the SMTP accounts assigned to
// him (the screen's rows, one per account, the default one chosen first). Recipients are typed, chosen among the
// contragents (410), the CRM contacts (2900) and target lists (2930); files are attached; the plain-text body can
// be looked at as HTML in a text browser that loads nothing from the network. The mail always goes with STARTTLS
// demanded and the server's certificate verified, so a server that offers no STARTTLS is refused. A sent mail is
// recorded in the server's mail history (SaveEMailHistory); a failed send says why. A character Windows-1251 cannot
// hold is named before sending, and a written mail is closed unsent only when the user confirms.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseEdit.h"

#include <QtCore/QStringList>

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TImageList;
class TListView;
class TMemo;
class TPageControl;
class TPanel;
class TPopupMenu;
class TMenuItem;
class TRichEdit;
class TTabSheet;

class STEMWERK_API TfSendMail : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    ~TfSendMail() override;

    CORVAN_DECLARED(TPanel, pHeader);
    CORVAN_DECLARED(TComboBox, lbxUserProfiles);
    CORVAN_DECLARED(TLabel, lblFromProfil);
    CORVAN_DECLARED(TEdit, edtRecipient);
    CORVAN_DECLARED(TLabel, lblExtension);
    CORVAN_DECLARED(TGroupBox, gbExtended);
    CORVAN_DECLARED(TEdit, edtContragentMail);
    CORVAN_DECLARED(TEdit, edtContactMail);
    CORVAN_DECLARED(TEdit, edtTargetListMail);
    CORVAN_DECLARED(TButton, btnContragentMail);
    CORVAN_DECLARED(TButton, btnContactMail);
    CORVAN_DECLARED(TButton, btnTargetListMail);
    CORVAN_DECLARED(TLabel, lblSubject);
    CORVAN_DECLARED(TEdit, edtSubject);
    CORVAN_DECLARED(TPanel, pBody);
    CORVAN_DECLARED(TPageControl, pcMail);
    CORVAN_DECLARED(TTabSheet, tsMessage);
    CORVAN_DECLARED(TTabSheet, tsPreview);
    CORVAN_DECLARED(TMemo, mMailBody);
    CORVAN_DECLARED(TPanel, pAttach);
    CORVAN_DECLARED(TButton, btnAttach);
    CORVAN_DECLARED(TButton, btnSend);
    CORVAN_DECLARED(TAction, acSendMail);
    CORVAN_DECLARED(TPopupMenu, pmAttachedFiles);
    CORVAN_DECLARED(TMenuItem, miDelete);
    CORVAN_DECLARED(TMenuItem, miDeleteAll);
    // Made in code (the declarations' vocabulary has no list view or rich edit).
    TListView *lvAttachedFiles = nullptr;
    TRichEdit *wbPreview = nullptr;
    // The attached files' pictures: the icon of each file's type, one for each list item in list order.
    TImageList *ilAttachedFiles = nullptr;

    QString CurrentProfile() const { return FCurrentProfile; }
    // Sets the account in use and the label that names it (str_eMailProfil).
    void SetCurrentProfile(const QString &Value);

    // The recipients as one text: the typed ones, the contragents', the contacts' and the target lists' members,
    // joined by ";". A failing look-up is logged and ends only its own step.
    QString GetToMailList();
    // Splits a recipient text at ";", "," and line breaks into trimmed non-empty addresses; false (after the
    // message for an empty text) when there is none.
    bool ParseToMail(const QString &Text, QStringList &Recipients);
    // The attached files' paths in list order, also as one ";"-separated text.
    void GetAttachedFiles(QStringList &Files, QString &FileList);
    // Shows Text as an HTML document in the browser (nothing is loaded from the network).
    void LoadHtmlIntoBrowser(TRichEdit *Browser, const QString &Text);
    // Adds files to the list of attachments.
    void AttachFiles(const QStringList &Files);

    void FormCreate(TObject *Sender) override;
    // A written mail (subject, body or attachments) that was not sent is closed only when the user says so.
    void FormCloseQuery(TObject *Sender, bool &CanClose) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void lbxUserProfilesChange(TObject *Sender);
    virtual void acSendMailExecute(TObject *Sender);
    virtual void btnAttachClick(TObject *Sender);
    virtual void btnContragentMailClick(TObject *Sender);
    virtual void btnContactMailClick(TObject *Sender);
    virtual void btnTargetListMailClick(TObject *Sender);
    virtual void lblExtensionClick(TObject *Sender);
    virtual void pcMailChange(TObject *Sender);
    virtual void miDeleteClick(TObject *Sender);
    virtual void miDeleteAllClick(TObject *Sender);
    virtual void pmAttachedFilesPopup(TObject *Sender);
    void ExtendedEditChange(TObject *Sender);
    void ExtendedEditKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    void lvAttachedFilesKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    void lvAttachedFilesDblClick(TObject *Sender);
    void lblExtensionMouseEnter(TObject *Sender);
    void lblExtensionMouseLeave(TObject *Sender);

    // The result of the last send (true when the server accepted the mail), for the callers and tests.
    bool LastSendOk = false;

private:
    QString FCurrentProfile;
    bool FExtendedShown = false;
    void fitAttachedFiles();
    void selectRecipients(int FormId, const QString &Field, TEdit *Edit);
};
