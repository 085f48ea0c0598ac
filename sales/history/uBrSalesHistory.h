// TfBrSalesHistory (unit uBrSalesHistory): the sales history, screen 2060. For one contragent (customer or vendor)
// the quick-links panel counts its documents of sixteen kinds (the server's GetCountOfDocsSalesHystory) and, on a
// click on a kind, the grid lists the lines of those documents: every kind is one query (dataset index 2 to 17) of
// screen 2060 under a filter on the contragent, and the document's number and date show once, on its first line.
// The contragent comes from the opener's default values (id, code, name, by position) or is chosen in the combo
// through the contragent lookup (410). Nothing is edited here.
#pragma once

#include "base/formbases/BaseEditGridFilterPanel.h"
#include "sales/VendaraExport.h"

#include <QtCore/QSet>

class TLabel;
class TwwDBComboBox;
class TInspectorPanel;
class TInspectorItem;

class VENDARA_API TfBrSalesHistory : public TfBaseEditGridFilterMultyQuery {
public:
    using TfBaseEditGridFilterMultyQuery::TfBaseEditGridFilterMultyQuery;
    ~TfBrSalesHistory() override;

    static constexpr int SalesHistoryFormId = 2060;
    static constexpr int KindCount = 16;

    CORVAN_DECLARED(TLabel, lbContragent);
    CORVAN_DECLARED(TwwDBComboBox, cbContragentId);

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void cdsMasterAfterClose(TDataSet *DataSet) override;
    // Opens the contragent lookup to choose another contragent.
    virtual void cbContragentIdDropDown(TObject *Sender);
    // Lists the documents of the clicked kind (items of the first panel only).
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *Panel, TInspectorItem *Item);
    // The document's number and date on the first line of each document only.
    virtual void FieldGetText(TField *Sender, QString &Text, bool DisplayText);

    // Asks the server for the contragent's counts and shows them; a failed request leaves them as they were.
    void FillCounts();
    // The filter rows of a kind (0 to 15) for the contragent shown.
    Variant KindFilter(int Kind) const;

    bool CheckDataModification(bool, bool, bool) override { return false; }
    // A contragent chosen in cbContragentId becomes the one shown; other choices go to the filter grid.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;

    const QString &ContragentId() const { return PblConId; }
    const QString &ContragentNo() const { return PblConNo; }
    const QString &ContragentName() const { return pblConName; }

protected:
    QString PblConId;
    QString PblConNo;
    QString pblConName;

private:
    void showName();
    // The rows whose document number and date differ from the row before (by the index "Idx"), as their keys.
    void findGroupStarts();
    QSet<QString> FGroupStarts;
    int FGroupRows = -1;
};
