// TfBrNavigateDoc (unit uBrNavigateDoc): the document chain, screen 2050. For one posted document it shows on the
// quick-links panel how many records of each kind of link belong to it (the server's GetCountOfDocs) and, on a
// click on a kind, lists those records in the grid: every kind of link is one query (dataset index) of screen
// 2050, switched under a one-row filter on the document (its id, or the id of the document it applies to).
// The document comes from the default values the caller hands over, read by position (0 id, 1 number, 2 date,
// 3 side, 4 kind, then optionally 5 applies-to id, 6 applies-to kind, 7 contragent), or is chosen in the screen
// through the list of documents of the selected side and kind. Nothing is edited here.
#pragma once

#include "base/formbases/BaseEditGridFilterPanel.h"

#include <array>

class TComboBox;
class TLabel;
class TStringList;
class TwwDBComboBox;
class TInspectorPanel;
class TInspectorItem;

class STEMWERK_API TfBrNavigateDoc : public TfBaseEditGridFilterMultyQuery {
public:
    using TfBaseEditGridFilterMultyQuery::TfBaseEditGridFilterMultyQuery;
    ~TfBrNavigateDoc() override;

    static constexpr int NavigateDocFormId = 2050;

    // The kinds of link, in the order of the quick links and of the server's counts.
    enum TLinkType {
        ltInvoice,
        ltCrMemo,
        ltDtMemo,
        ltStoreDoc,
        ltRowsEntry,
        ltValueEntry,
        ltGLEntry,
        ltVATEntry,
        ltContragentEntry,
        ltContragentDetailEntry,
        ltBankAccountEntry,
        ltPayments,
        ltServiceOrder
    };
    static constexpr int LinkTypeCount = 13;
    // The side: the index of cbSaleOrPurch.
    enum TSaleOrPurchase { Sale, Purchase, ServiceOrder };
    static constexpr int SideCount = 3;
    // The document kind: the index of cbTypeDoc.
    enum TDocType { dtInvoice, dtCrMemo, dtStoreDocument, dtJournalEntry };
    static constexpr int DocTypeCount = 4;

    // What a click on a kind of link shows for a side and a document kind: a dataset index of screen 2050 and a
    // one-row filter, or a Null filter when the combination has no list.
    struct TFilterNode {
        int DsIndex = 0;
        Variant Filter = Variant::Null();
    };
    using TFilters = std::array<TFilterNode, DocTypeCount>;
    using TItemsFilter = std::array<std::array<TFilters, SideCount>, LinkTypeCount>;

    CORVAN_DECLARED(TLabel, Label1);
    CORVAN_DECLARED(TLabel, Label2);
    CORVAN_DECLARED(TwwDBComboBox, cbDocumentId);
    CORVAN_DECLARED(TComboBox, cbSaleOrPurch);
    CORVAN_DECLARED(TComboBox, cbTypeDoc);

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    // The kinds of the chosen side fill cbTypeDoc, the first selected.
    virtual void cbSaleOrPurchChange(TObject *Sender);
    // Opens the list of documents of the selected side and kind to choose another document.
    virtual void cbDocumentIdDropDown(TObject *Sender);
    // Lists the records of the clicked kind of link (nothing for a combination without a list).
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *Panel, TInspectorItem *Item);

    // Rebuilds every node of the filter table from the document's ids.
    void InitFloatFilters();
    // Asks the server for the counts of the document and shows them; a failed request leaves them unchanged.
    void ShowDocDetails();

    bool CheckDataModification(bool, bool, bool) override { return false; }
    // A document chosen in cbDocumentId becomes the document shown; other controls go to the filter grid.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;

    // The node of a kind of link, side and document kind (a Null node outside the table).
    TFilterNode FloatFilter(int LinkType, int Side, int DocType) const;
    // The list screen that offers the documents of a side and kind (0 without a side), and the fields asked back.
    static int SelectorFormId(int Side, int DocType);
    static QString SelectorFields(int Side, int DocType);

    const QString &DocId() const { return pblDocId; }
    const QString &DocNo() const { return pblDocNo; }
    const QString &ContragentId() const { return pblContragent_Id; }
    const Variant &AppliesToDocId() const { return pblAppliesToDocId; }
    const Variant &AppliesToDocType() const { return pblApliesToDocType; }
    TDateTime DocDate() const { return pblDocDate; }

protected:
    QString pblDocId;
    QString pblDocNo;
    QString pblContragent_Id;
    Variant pblAppliesToDocId = Variant::Null();
    Variant pblApliesToDocType = Variant::Null();
    TDateTime pblDocDate = 0;
    TStringList *slTypesPurch = nullptr;
    TStringList *slTypesSale = nullptr;
    TStringList *slTypesService = nullptr;

private:
    void freeKindLists();
    TItemsFilter FFloatFilters;
};
