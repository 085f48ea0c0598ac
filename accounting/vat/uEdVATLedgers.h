// The VAT ledgers screen (FormID 1150, table G_VATLedgerSetup): the company's VAT-ledger settings record, the
// tax period (month and year) with its date range, the generation of the purchase and sales ledgers and of the
// monthly return on the server, their review screens (1140, 1142, 3180) and the VIES declaration (11090), the
// four files for the tax authority ("deklar.txt", "pokupki.txt", "prodagbi.txt", "vies.txt") and the column
// layout of the two ledger files (page "Експорт настройка", one grid per ledger).
//
// Where a file would come out empty (a ledger or VIES declaration without lines, an empty column layout) the user
// is told so and no file is written; a value longer than its column is refused with the record named (the
// writers of VatLedgerExport.h and base/exchange/VIESFile.h).
#pragma once

#include "accounting/LedgeronExport.h"
#include "accounting/vat/VatLedgerExport.h"
#include "base/forms/BaseEditMaster.h"

#include <memory>

class TAdvGlowButton;
class TColumnLayoutGrid;
class TColumnLayoutGrids;
class TComboBox;
class TDateTimePicker;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TSpinEdit;
class TTabSheet;

class LEDGERON_API TfEdVATLedgers : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdVATLedgers() override;

    CORVAN_DECLARED(TComboBox, cbMonths);
    CORVAN_DECLARED(TSpinEdit, eYear);
    CORVAN_DECLARED(TDateTimePicker, edStartingDate);
    CORVAN_DECLARED(TDateTimePicker, edEndingDate);
    CORVAN_DECLARED(TIncClientDataSet, cdsPurchVATLedger);
    CORVAN_DECLARED(TIncClientDataSet, cdsSaleVATLedger);
    CORVAN_DECLARED(TIncClientDataSet, cdsVIESMaster);
    CORVAN_DECLARED(TIncClientDataSet, cdsVIESDetail);
    CORVAN_DECLARED(TPageControl, tsExportType);
    CORVAN_DECLARED(TTabSheet, tsExpSales);
    CORVAN_DECLARED(TTabSheet, tsExpPurch);
    CORVAN_DECLARED(TAction, acLevelUp);
    CORVAN_DECLARED(TAction, acLevelDown);
    CORVAN_DECLARED(TAction, acDeleteColorRow);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TPopupMenu, pmExport);
    CORVAN_DECLARED(TMenuItem, miGenVATLedgerALL);
    CORVAN_DECLARED(TMenuItem, miGenVATLedgersPurch);
    CORVAN_DECLARED(TMenuItem, miGenVATLedgerSales);
    CORVAN_DECLARED(TMenuItem, miMonthDeclarationGeneration);
    CORVAN_DECLARED(TMenuItem, miPreviewPurchVatLedger);
    CORVAN_DECLARED(TMenuItem, miPreviewSaleVatLedger);
    CORVAN_DECLARED(TMenuItem, miMonthDeclarationPreviw);
    CORVAN_DECLARED(TMenuItem, miVIESDeclarationPreview);
    CORVAN_DECLARED(TMenuItem, miExportAll);
    CORVAN_DECLARED(TMenuItem, miLabel);
    CORVAN_DECLARED(TMenuItem, miPurch);
    CORVAN_DECLARED(TMenuItem, miSales);
    CORVAN_DECLARED(TMenuItem, miVIES);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    // The ledgers are read by the exports only, never as details of the settings record.
    void acGetDetailsExecute(TObject *Sender) override {}

    virtual void cbMonthsChange(TObject *Sender);
    virtual void eYearChange(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void btnExportClick(TObject *Sender);
    virtual void miGenVATLedgerALLClick(TObject *Sender);
    virtual void miGenVATLedgersPurchClick(TObject *Sender);
    virtual void miGenVATLedgerSalesClick(TObject *Sender);
    virtual void miMonthDeclarationGenerationClick(TObject *Sender);
    virtual void miPreviewPurchVatLedgerClick(TObject *Sender);
    virtual void miPreviewSaleVatLedgerClick(TObject *Sender);
    virtual void miMonthDeclarationPreviwClick(TObject *Sender);
    virtual void miVIESDeclarationPreviewClick(TObject *Sender);
    virtual void miExportAllClick(TObject *Sender);
    virtual void miLabelClick(TObject *Sender);
    virtual void miPurchClick(TObject *Sender);
    virtual void miSalesClick(TObject *Sender);
    virtual void miVIESClick(TObject *Sender);
    virtual void tsExportTypeChange(TObject *Sender);
    virtual void acLevelUpExecute(TObject *Sender);
    virtual void acLevelDownExecute(TObject *Sender);
    virtual void acDeleteColorRowExecute(TObject *Sender);

    // The first day of the month before Date's month.
    static TDateTime GetPeviousMonth(TDateTime Date);
    // The date range := the whole tax period.
    void SetStartAndEndDate();
    // The tax period: its first day, "yyyymm".
    TDateTime PeriodStart() const;
    QString Period() const;
    // Writes CDS to Filename in the layout Columns; false when CDS is not open. Tells the user the outcome (the
    // success only while ShowGenMessage is set); a refused value or a failed write leaves no file.
    bool ExportToTXTWithXML(const QString &Filename, TDataSet *CDS, const QList<vat::TLedgerColumn> &Columns);
    // The column editor's grid of one ledger (0 sales, 1 purchases: asgSale, asgPurch) and the layout they make.
    TColumnLayoutGrid *LayoutGrid(int Kind) const;
    QString StoreDataToXml() const;
    // The ledgers' field lists (the visible fields of datasets 2 and 1 of the screen), then the layout; a list
    // without fields is said (the form is not registered) and nothing more is loaded.
    void LoadData();
    void LoadDataFromXml();

    // Puts the settings record into edit state when it is not editing yet (a change of the layout).
    void SetCdsState();
    bool ShowGenMessage = true;
    QStringList slPositions;

private:
    void generateLedger(bool Sales);
    void exportLedger(bool Sales);
    // The checked path of a file (its folder made), or raises the path or name error.
    QString checkedPath(const char *PathField, const QString &Required, const char *DisplayKey,
                        const char *DisplayDefault);
    bool fetch(TIncClientDataSet *DS, int FormId, int Index, const Variant &Filter, const Variant &Params);
    void previewLedger(int FormId, const char *Table, const char *From, const char *To);
    TColumnLayoutGrid *focusedGrid() const;
    void layoutChanged(TObject *Sender);
    void layoutEnter(TObject *Sender);
    void layoutEscape(TObject *Sender);
    std::unique_ptr<TColumnLayoutGrids> m_layout;
};
