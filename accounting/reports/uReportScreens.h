// The user's GL reports: the report list (TfEdAccountReports, FormID 1110), the line editor with the columns of each
// line below it (TfReportGenerator, 1120; its columns are dataset 1, G_LReportColumns), the report's common columns
// (TfEdReportColumns, 1130), and the result (TfBrAccountReportResult, 50330): the rows the server computes for the
// report, the period and the object in the report's columns, shown, written as an HTML page ("Report.html" in the
// user's data folder) for the preview, and printed by the report engine with a print form laid out from the result's
// columns. Screens open one another by FormID with the report's id as a default value.
#pragma once

#include "accounting/LedgeronExport.h"
#include "accounting/reports/ReportHtml.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/formbases/BaseReport.h"

#include <functional>

class TAction;
class TIncClientDataSet;
class TDataSource;

class LEDGERON_API TfEdAccountReports : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdAccountReports() override;
    // The report's text whole in its column.
    void DoLoadGridView(TwwDBGrid *Grid) override;
    CORVAN_DECLARED(TAction, acGenerateReport);
    virtual void miCollumnsClick(TObject *Sender);
    virtual void miLinesClick(TObject *Sender);
    virtual void acGenerateReportExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
};

class LEDGERON_API TfEdReportColumns : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdReportColumns() override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    void AttachDynamicEvents(TDataSet *DS) override;
};

class LEDGERON_API TfReportGenerator : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfReportGenerator() override;
    CORVAN_DECLARED(TAction, acAddLineColumns);
    CORVAN_DECLARED(TAction, acGenerateReport);
    CORVAN_DECLARED(TwwDBGrid, dbgDetail);
    CORVAN_DECLARED(TDataSource, dsColumns);
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // The line's text whole in its column.
    void DoLoadGridView(TwwDBGrid *Grid) override;
    void acGetDetailsExecute(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    // The grid in focus says what goes: its rows (the columns' grid: the marked columns, else the current one) or,
    // with the focus in no grid, the current line. In a grid the user deletes as SYSADMIN or with the delete right on
    // the columns' dataset (the lines' grid has no such right); the lines need the screen's delete right too. A
    // refusal is told in an error box.
    void acDeleteRecordExecute(TObject *Sender) override;
    // The account filter typed by hand (masks, accounts joined by "|") is kept as typed; the chooser of the field
    // (its button) adds the chosen accounts to it.
    void FieldOnChange(TField *Sender) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    virtual void acAddLineColumnsExecute(TObject *Sender);
    virtual void miEditCommonColumnsClick(TObject *Sender);
    virtual void acGenerateReportExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void cdsDetailAfterInsert(TDataSet *DataSet);
    // F4: the focus between the lines' grid and the columns' grid.
    virtual void acToggleMasterDetailExecute(TObject *Sender);
    CORVAN_DECLARED(TAction, acToggleMasterDetail);
    // The columns of the report (all of them; filtered to the current line's).
    CORVAN_DECLARED(TIncClientDataSet, cdsDetail);
    // The common columns as (field, value) pairs per column, in dataset order.
    QList<QList<std::pair<QString, Variant>>> CommonColumns() const { return m_template; }
    // Joins the first values of the chosen records with "|" into the target field of the current line (the field
    // named by the first record, else Account_Filter), after what it holds.
    void AppendAccounts(const QStringList &Accounts, const QString &TargetField = {});

private:
    void loadColumns();
    void loadTemplate();
    QString m_reportId;
    QList<QList<std::pair<QString, Variant>>> m_template;
};

class LEDGERON_API TfBrAccountReportResult : public TfBrReport {
public:
    using TfBrReport::TfBrReport;
    ~TfBrAccountReportResult() override;
    // The parameters with the object (Null when not given: the query names it) and the report's id appended.
    void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) override;
    // Every returned column shown; amounts without a format of their own as "#,##0.00".
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    // The user's saved layout, then the columns it does not list (the report's own) shown after its columns.
    void DoLoadGridView(TwwDBGrid *Grid) override;
    void ShowEveryColumn(TwwDBGrid *Grid);
    // The page into FileName(), handed to the desktop's opener; an empty result is said instead.
    void acPreviewExecute(TObject *Sender) override;
    // The print right, then the result through the report engine to the printer; an empty result is said instead.
    void acPrintExecute(TObject *Sender) override;
    // Writes the page of the rows into FileName(); false (logged) when it could not be written.
    bool GenerateHTMLfromDS(TDataSet *DataSet);
    // The header lines of the page and the print: company, object, report, start and end as the user reads them.
    reports::THtmlHeader Header() const;
    // The print form of the result: the header lines as its title, a column per visible field (not the flags) with
    // its label on every page, landscape A4 (wider for many columns), the page number at the foot.
    QByteArray PrintFormDefinition() const;
    // Runs the print form over the rows to the report engine's destination; false when it did not print (said).
    bool RunPrintForm();
    // "Report.html" in the user's data folder.
    static QString FileName();
    // The shell's step ("open" with the file), replaceable by tests.
    std::function<void(const QString &Verb, const QString &File)> ShellOpen;
    // The parameters the report was run with ([name, value] rows).
    Variant ReportParams() const { return m_params; }

private:
    Variant m_params;
};
