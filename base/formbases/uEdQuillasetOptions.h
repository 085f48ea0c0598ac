// TfEdQuillasetOptions (unit uEdQuillasetOptions): the card of the one set of mail settings the client sends its
// automatic e-mail with (S_Quillaset: host, sender, password, recipient, port). The password is kept UU-encoded
// (StrEncode format 21845): what the user types into the password edit is replaced by its encoding as it is
// written. The settings record is edited, inserted only while there is none, and never deleted.
#pragma once

#include "base/forms/BaseEditMaster.h"

class TBevel;
class TDBEdit;
class TImage;
class TLabel;

class STEMWERK_API TfEdQuillasetOptions : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;

    CORVAN_DECLARED(TDBEdit, dbeHost);
    CORVAN_DECLARED(TDBEdit, dbeMailFrom);
    CORVAN_DECLARED(TDBEdit, dbePassword);
    CORVAN_DECLARED(TDBEdit, dbeMailTo);
    CORVAN_DECLARED(TDBEdit, dbePort);
    CORVAN_DECLARED(TLabel, lblHost);
    CORVAN_DECLARED(TLabel, lblMailFrom);
    CORVAN_DECLARED(TLabel, lblPassword);
    CORVAN_DECLARED(TLabel, lblMailTo);
    CORVAN_DECLARED(TLabel, lblPort);
    CORVAN_DECLARED(TLabel, Label3);
    CORVAN_DECLARED(TLabel, Label5);
    CORVAN_DECLARED(TBevel, mxFlatBevel1);
    CORVAN_DECLARED(TImage, Image2);

    void FormCreate(TObject *Sender) override;
    // The settings record is never deleted.
    void acDeleteRecordExecute(TObject *Sender) override;

    void AttachDynamicEvents(TDataSet *DS) override;
    // True for an edit, for an insert only while there is no settings record, never for a delete.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // The password typed is replaced by its UU encoding.
    void UserPasswordOnChange(TField *Field);

private:
    bool prvLocked = false;
};
