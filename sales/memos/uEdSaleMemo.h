// The sale memos' cards: the credit memo (FormID 10151; 10781 its edition with the posting number and the VAT
// business group, TfEdSaleCrMemoDoc) and the debit memo (10631), each with the pages "Финансови данни", "Други данни"
// and "Външна търговия" beside the sale card's. A memo is a sale document (the sale card's header,
// lines, side panel and calculations) of its own kind (3 credit, 4 debit) and sub-types (N_SubDocument of kind 2
// and 3), that corrects a posted invoice (AppliesToDoc_Id, shown with its number and date). A new memo takes the
// company's first sub-type of its kind and that sub-type's series. The charge lines (Type 4) open the item charge
// assignment (10600) with the memo's keys and the corrected invoice, whose item entries it offers.
//
// The credit memo posts through the server's PostSaleCrMemo: after the sale card's prologue (its save must succeed),
// the warehouse-check gate, a memo of an annulled invoice is refused (err_CantCreateCrMemoAnnulDoc) without calling
// the server, the header must have the identifier and the VAT-ledger fields, today's date is offered (the user's date
// check), the posting checks, and the posting choice (applied or not; cancel posts nothing). With printing the posted
// memo prints with the posted credit memos' form (10140) and its copy is counted; a memo paid back in cash shows the
// change dialog with the amount paid back. The debit memo posts as a sale document does (PostSale, the fiscal
// receipt); posting with printing stops when the save before it failed.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdSale.h"

class TAdvGlowButton;
class TButton;
class TPopupMenu;

class VENDARA_API TfEdSaleCrMemo : public TfEdSale {
public:
    using TfEdSale::TfEdSale;
    ~TfEdSaleCrMemo() override;

    // "Осчетов...": drops the posting menu (post, post and print) down at the button.
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // "..." beside the reason for not charging VAT (the inherited chooser of the reasons, 3160).
    CORVAN_DECLARED(TButton, btnReasonNotCalcVAT);
    void FormCreate(TObject *Sender) override;
    // Kind 3 and the company's first credit-memo sub-type with its series.
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    // The posted credit memo's print right (10141); the sub-type combo lists the credit-memo sub-types.
    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // The assignment of the current charge line: eleven default values, the corrected invoice last (Doc_Id); the
    // condition on the line given as the changeable filter.
    void acItemChargeDistributeExecute(TObject *Sender) override;
    // [0, 1]: a sale document, kind 1 (a credit memo).
    void GetDocumentInfo(Variant &Info) override;
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;

protected:
    // The N_SubDocument kind of the memo's sub-types and its DocumentType.
    virtual int subDocumentKind() const { return 2; }
    virtual int documentType() const { return 3; }
    // The memo kind's sub-types: [Id, Code, Name, Series_Id] each.
    QList<QStringList> memoSubTypes();
    // The item charge assignment opened with the memo's keys; the condition given as the restricting filter when
    // Restrict, else as the changeable one.
    void openItemCharges(const QString &TableName, bool Restrict);

private:
    void postMemo(bool AndPrint, TObject *Sender);
};

class VENDARA_API TfEdSaleCrMemoDoc : public TfEdSaleCrMemo {
public:
    using TfEdSaleCrMemo::TfEdSaleCrMemo;
};

class VENDARA_API TfEdSaleDebitMemo : public TfEdSaleCrMemo {
public:
    using TfEdSaleCrMemo::TfEdSaleCrMemo;
    // No reason for not charging VAT, bank account, delivery address or business posting group on a debit memo:
    // their lines are hidden.
    void FormCreate(TObject *Sender) override;
    // The posted sale card's print right (10121).
    void FormShow(TObject *Sender) override;
    // Posted as a sale document is (the sale card's posting).
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // Pre-filled with the memo's item lines (TableName "D_SaleLine"), the condition as the restricting filter.
    void acItemChargeDistributeExecute(TObject *Sender) override;
    void GetDocumentInfo(Variant &Info) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;

protected:
    int subDocumentKind() const override { return 3; }
    int documentType() const override { return 4; }
};
