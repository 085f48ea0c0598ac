// Printing a screen's grid as a plain table: the dialog asks for destination (printer or preview), copies,
// printer, orientation and font size, then runs its own report system, whose print handler draws a title, who
// printed it and when, the screen's filter and parameters in words, a header row of the grid's column captions and
// one row per record of the grid's dataset, with page breaks, footers and page numbers.
#pragma once

#include "base/forms/BaseCommon.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>

class TComboBox;
class TIncClientDataSet;
class TRadioGroup;
class TRvSystem;
class TSpinEdit;
class TwwDBGrid;

class STEMWERK_API TfPrintSetup : public TfBaseDialog {
public:
    explicit TfPrintSetup(TComponent *AOwner);
    ~TfPrintSetup() override;
    void AfterConstruction() override;

    // Set by the caller before the dialog is shown.
    TwwDBGrid *pblGridPrint = nullptr;
    TIncClientDataSet *pblcdsPrint = nullptr;
    Variant pblDisplayFilters = Variant::Null();   // rows [field, operator, value, ...]
    QString pblFormCallerName;
    int pblCallerForm_id = 0;
    Variant pblCallerParams = Variant::Null();   // rows [name, value]
    Variant pblvFieldsDescr = Variant::Null();   // one row per field: element 2 its kind, 15 its item list
    // Set by the dialog on OK: the usable page width (inches) and the lines of a page.
    double pblPageSize = 8.0;
    int pblPageRowCont = 69;

    CORVAN_DECLARED(TSpinEdit, dbseCopies);
    CORVAN_DECLARED(TComboBox, cbxSelectPrinter);
    CORVAN_DECLARED(TRadioGroup, rgDestination);
    CORVAN_DECLARED(TRadioGroup, rgOrientation);
    CORVAN_DECLARED(TSpinEdit, dbseFotSize);
    TRvSystem *evPrintGrid = nullptr;

    // One printed column: field, caption, width in inches, the field's index (its row in pblvFieldsDescr).
    struct TPrintColumn {
        QString FieldName;
        QString Caption;
        double Width = 0;
        int FieldIndex = -1;
    };
    QList<TPrintColumn> Columns;
    // Pixels of an inch of the grid's columns.
    static constexpr int PixelsPerInch = 96;

    void FormShow(TObject *Sender) override;
    virtual void rgDestinationClick(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    // The report system's print handler; Sender is the page-drawing object (TBaseReport).
    virtual void evPrintGridPrint(TObject *Sender);
    // The filter lines and then the parameter lines printed under the title, as the server's captions name them.
    QStringList FilterLines() const;
    // The runs of the last OK (the copies for the printer, one for the preview).
    int RunCount() const { return m_runs; }

private:
    int m_runs = 0;
};
