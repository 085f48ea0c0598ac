// The job stages (21.133): the stage list (FormID 2830, the stage's details as its lines), the stage card (2831),
// the details of a stage (2820) and the job setup card (2832).
//
// The stage card edits one stage: who it is assigned to and who it waits for, the customer's contact, status, dates
// and agreed amounts. A stage set to done (status 4) takes today as its end date. Saving a stage notifies by e-mail,
// as the job setup says (condition 1: without asking, 0 or none: after asking, any other: never; only at the
// configured status): the resources (the one waited for, then the assignee; a previous assignee gets the notice that
// the stage is no longer theirs first) at every mail account of their users, and the contact. The notices are sent
// only after the save went through. "Генериране на журнал към проект" copies the stage into a new line of the job
// journal through the copy template from 2831 to 2581; "Детайли" opens the stage's details; "Прикачени файлове" the
// stage's attached files.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/BaseEditMaster.h"
#include "job/OperataExport.h"

#include <QtCore/QStringList>

class TAdvGlowButton;
class TField;
class TPanel;
class TPopupMenu;

// The kind of record (DocumentType) of a job stage's attached files.
inline constexpr int kJobStageAttachmentType = 26;

// Opens the details of the stage of a dataset (2820) for the opener; refused with err_ServiceOrderSubLine while the
// dataset has unsaved changes.
OPERATA_API void OpenJobStageDetails(TfBase *Opener, TDataSet *Stage);

class OPERATA_API TfBrJobStage : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrJobStage() override;
    virtual void acShowSubDetailExecute(TObject *Sender);
};

class OPERATA_API TfEdJobStage : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdJobStage() override;

    CORVAN_DECLARED(TPanel, pnlStageButtons);
    CORVAN_DECLARED(TPopupMenu, pmStage);
    CORVAN_DECLARED(TAdvGlowButton, btnStage);

    void FormCreate(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void btnStageClick(TObject *Sender);
    virtual void StatusFieldOnChange(TField *Sender);
    virtual void acShowSubDetailExecute(TObject *Sender);
    virtual void acGenerateJobJournalExecute(TObject *Sender);

    // Sends one mail through the server's mail settings (S_Quillaset); true when the mail server took it.
    virtual bool SendMailTo(const QStringList &MailTo, const QString &MailAbout, const QString &MailBody);
    // The e-mail addresses of the users of a resource: every mail account of each of them.
    QStringList ResourceMails(const QString &Resource);

private:
    void notify(bool Reassigned, const QString &PreviousAssignee);
};

class OPERATA_API TfEdJobStageDetail : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdJobStageDetail() override;
};

class OPERATA_API TfJobSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfJobSetup() override;
};
