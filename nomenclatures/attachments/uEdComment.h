// The comment card (FormID 1191): a comment's description, text and security level, with one file uploaded into
// the comment and saved back to disk; the file travels with the card's data request and save.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TAdvGlowButton;

class LEXICOR_API TfEdComment : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdComment() override;

    CORVAN_DECLARED(TAction, acUploadFile);
    CORVAN_DECLARED(TAction, acDownloadFile);
    CORVAN_DECLARED(TAdvGlowButton, btnUploadFile);
    CORVAN_DECLARED(TAdvGlowButton, btnDownloadFile);

    virtual void acUploadFileExecute(TObject *Sender);
    virtual void acDownloadFileExecute(TObject *Sender);
};
