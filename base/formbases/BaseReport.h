// TfBrReport (unit uBrReport): the base of the report screens. A report is a read-only list whose query takes
// parameters and conditions that the user enters in the table filter window before anything is read: opening the
// screen prepares it hidden and opens that window; its "Филтрирай" calls SetPblFilter, which reads every row at
// once, lists the parameters and conditions in force on the page "Филтри" and shows the screen. The page
// "Информация" shows the report's description from the server (the Comment of its first query). Footer
// functions per column are the browse base's, kept per user and screen; each new filter reloads them from the
// settings. Report screens of the business packages derive from it and may override SetPblFilter and
// CustomUpdateActionState, calling the inherited ones.
#pragma once

#include "base/formbases/BaseBrowse.h"

class TAdvGlowButton;
class TImage;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TField;

class STEMWERK_API TfBrReport : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;

    CORVAN_DECLARED(TAdvGlowButton, btnFormula);
    CORVAN_DECLARED(TPageControl, PageControl1);
    CORVAN_DECLARED(TTabSheet, tsReportInfo);
    CORVAN_DECLARED(TPanel, pInfo);
    CORVAN_DECLARED(TImage, imgPic);
    CORVAN_DECLARED(TMemo, mInfo);
    CORVAN_DECLARED(TTabSheet, tsReportFilters);
    CORVAN_DECLARED(TPanel, pFilter);
    CORVAN_DECLARED(TImage, Image1);
    CORVAN_DECLARED(TMemo, mFilter);
    CORVAN_DECLARED(TAction, acAggFunction2);
    CORVAN_DECLARED(TAction, acRemoveFunc2);
    CORVAN_DECLARED(TAction, acRemoveAllFunc2);
    CORVAN_DECLARED(TMenuItem, miAggFunction2);
    CORVAN_DECLARED(TMenuItem, miRemoveFunc2);
    CORVAN_DECLARED(TMenuItem, miRemoveAllFunc2);

    // The report's filter cannot be removed: the remove-filter action stays off.
    void CustomUpdateActionState() override;
    // Prepares the screen without showing it: rights, catalogue entry, line colours, caption, field descriptions
    // and description page; then, by the show options, reads the data (so_ReconnectForm), runs the report with the
    // given filter and parameters (so_HideReportFilterOnShow) or opens the report filter window. 2 when the screen
    // has no catalogue entry, else 0.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    // Applies the parameters and conditions: the footer functions from the settings, the data read again, the
    // conditions page written; the screen shown the first time. A required parameter that is missing, or a
    // parameter whose value its kind does not take, is said and nothing is read.
    void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) override;

    void acRemoveFilterExecute(TObject *Sender) override {}
    void dbgMasterUpdateFooter(TObject *Sender) override;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    // Opens the report filter window (also the field filter command's).
    void acTableFilterExecute(TObject *Sender) override;
    void acFieldFilterExecute(TObject *Sender) override;
    // Number fields are shown as their plain value, centred.
    virtual void dbgMasterDrawDataCell(TObject *Sender, TField *Field);
    virtual void pupGridPopup(TObject *Sender);
    virtual void pmAggregatesPopup(TObject *Sender) {}
    virtual void acAggFunction2Execute(TObject *Sender);
    virtual void acRemoveFunc2Execute(TObject *Sender);
    virtual void acRemoveAllFunc2Execute(TObject *Sender);
    virtual void btnFormulaClick(TObject *Sender);

    // The report filter window this screen opened last (while it is open), for the screen's callers and tests.
    TCustomForm *ReportFilterWindow() const;

protected:
    // Checks the parameters against the descriptions of kind 8 and 9: a required one without a value, or a date
    // parameter whose value is no date, is said; False then.
    bool CheckReportParams(const Variant &Params);
    // The lines of the conditions page.
    void DescribeFilter();

private:
    TWeak<TCustomForm> m_filterWindow;
};
