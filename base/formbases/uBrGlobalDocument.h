// TfBrGlobalDocument (unit uBrGlobalDocument): the list of global documents. It posts the current or the selected
// documents on the server one by one (PostGlobalDoc, kind 2), each followed by its fiscal receipt with the created
// document's id and number, stopping at the first refusal and refreshing the list at the end; with printing, each
// posted document prints with form 10810. A delete asks the server (DeleteGlobalDoc) row by row and deletes the rows it
// released, up to its first refusal (told), then reads the list again.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"

class TAdvGlowButton;
class TPopupMenu;
class TMenuItem;

class STEMWERK_API TfBrGlobalDocument : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;

    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TMenuItem, N1);
    CORVAN_DECLARED(TMenuItem, N2);

    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void btnPostClick(TObject *Sender);

    // The identification check of the current header (as the card's).
    virtual bool CheckCanPostDoc();
    // The print forms of the header's sub-type (S_PrintDocuments of the sale side); Null when none.
    void GetPrintDocument(Variant &Result) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override { return QStringLiteral("2"); }

    // The kind of global document the server posts and deletes (2: sale invoices).
    static constexpr int GlobalDocKind = 2;

protected:
    void postDocuments(bool AndPrint, TObject *Sender);
};
