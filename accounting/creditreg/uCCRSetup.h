// The central credit register (FormID 4060): the company's register settings (C_CCRSetup), the filling of the
// registers and the export of a current or monthly report, main or corrective: each register written as a
// fixed-width Windows-1251 text file by the columns of the settings' layout XML, packed into a zip archive of its own
// in the export folder, and its exported rows marked on the server (for this company only). The register lists
// (FormIDs 4010 to 4040, TfBrCCRCheck) mark rows as received by the register. The page "Експорт настройка" lays
// out each register's file columns in a grid of its own (accounting/vat/ColumnLayoutGrids.h), one tab a register.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/formbases/BaseEditGrid.h"

#include <functional>
#include <memory>

class TButton;
class TColumnLayoutGrid;
class TColumnLayoutGrids;
class TPageControl;
class TRadioGroup;
class TTabSheet;

class LEDGERON_API TfCCRSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfCCRSetup() override;
    CORVAN_DECLARED(TRadioGroup, rgFileType);
    CORVAN_DECLARED(TRadioGroup, rgReportType);
    CORVAN_DECLARED(TButton, btnGenerate);
    CORVAN_DECLARED(TButton, btnExport);
    CORVAN_DECLARED(TButton, btnSelectDir);
    CORVAN_DECLARED(TPageControl, tsRegisters);
    CORVAN_DECLARED(TTabSheet, tsBORR);
    CORVAN_DECLARED(TTabSheet, tsCRED);
    CORVAN_DECLARED(TTabSheet, tsCUCR);
    CORVAN_DECLARED(TTabSheet, tsCREV);
    CORVAN_DECLARED(TAction, acLevelUp);
    CORVAN_DECLARED(TAction, acLevelDown);
    CORVAN_DECLARED(TAction, acDeleteColorRow);
    void FormCreate(TObject *Sender) override;
    // The base's show, then the registers' field lists (datasets 1 to 4) and the layout into the grids.
    void FormShow(TObject *Sender) override;
    // The layout of the grids into ExportColSettings, then the base's save (a failure is logged, nothing saved).
    void acSaveExecute(TObject *Sender) override;
    // The base's dressing (each labelled editor hinted with its label), then the two codes of the reporting unit,
    // which share their label, hinted apart.
    int SetSelectorFieldsProp(TComponent *Component) override;
    virtual void tsRegistersChange(TObject *Sender);
    virtual void acLevelUpExecute(TObject *Sender);
    virtual void acLevelDownExecute(TObject *Sender);
    virtual void acDeleteColorRowExecute(TObject *Sender);
    // The layout grid of a register (ccr::rBORR .. ccr::rCREV).
    TColumnLayoutGrid *LayoutGrid(int Register) const;
    virtual void miGenerateClick(TObject *Sender);
    virtual void miExportToCCRClick(TObject *Sender);
    virtual void btnSelectDirClick(TObject *Sender);
    virtual void btnViewClick(TObject *Sender);
    // The folder picker's step, replaceable by tests: the chosen folder, empty when cancelled.
    std::function<QString(const QString &Start)> PickFolder;
    // The archives the last export wrote, in order.
    QStringList ExportedArchives() const { return m_archives; }

private:
    TColumnLayoutGrid *focusedGrid() const;
    void layoutChanged(TObject *Sender);
    void layoutEnter(TObject *Sender);
    void layoutEscape(TObject *Sender);
    QStringList m_archives;
    std::unique_ptr<TColumnLayoutGrids> m_layout;
};

class LEDGERON_API TfBrCCRCheck : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrCCRCheck() override;
    virtual void miReceivedInCCRClick(TObject *Sender);
    virtual void btnRowClick(TObject *Sender);
};
