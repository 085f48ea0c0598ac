// The user card (FormID 425, the card of the user list 424): the user's name, employee, activity and sign-in, the
// options of the "Други" page and the sales rights of the "Права" page; under them the rights groups the user is in
// (dataset 1, edited in its grid) and the user's e-mail accounts (dataset 2), one tab each. Only SYSADMIN edits
// SYSADMIN's card, its rights-group rows and its password. A new user starts with the digest of the empty
// password; copy as new asks the new user's code and copies the record and its rights groups, not its e-mail
// accounts. Saving one's own card sets the session's three print and date options at once. A new user saved may log
// in to the business group his maker is logged in to; a user copied as new to the groups of the user he was copied
// from, given by the server's routine usp_NewUserBusinessGroups (docs/users.md). "Парола" on a user not saved yet, or
// with changes not saved, saves the card first; when that fails it says so and keeps everything on the card.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMasterDetail.h"

class TButton;

class LEXICOR_API TfEdUsers : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdUsers() override;
    CORVAN_DECLARED(TButton, btnPass);
    CORVAN_DECLARED(TButton, btnFingerPrint);
    CORVAN_DECLARED(TIncClientDataSet, cdsEmailAccounts);
    CORVAN_DECLARED(TDataSource, dsEmailAccounts);
    CORVAN_DECLARED(TwwDBGrid, dbgEmailAccounts);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void SetCopyInfo(TCopyInfoSet &lcCopyInfo) override;
    void acCopyNewExecute(TObject *Sender) override;
    void acEditRecordExecute(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void dsMasterStateChange(TObject *Sender) override;
    void dsDetailStateChange(TObject *Sender) override;
    virtual void cdsEmailAccountsAfterOpen(TDataSet *DataSet);
    virtual void btnPassClick(TObject *Sender);
    virtual void btnFingerPrintClick(TObject *Sender);

    // Gives the new user `User` his business groups on the server: the source user's when he was copied from one
    // (`Source` not empty), else the maker's current business group. False when the server gave none.
    static bool GiveBusinessGroups(const QString &User, const QString &Source);

private:
    // The user the record being inserted was copied from (empty for a new record made from nothing).
    QString prvCopiedFrom;
};
