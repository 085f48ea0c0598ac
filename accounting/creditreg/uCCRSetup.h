// The central credit register (FormID 4060): the company's register settings (C_CCRSetup), the filling of the
// registers and the export of a current or monthly report, main or corrective: each register written as a
// fixed-width Windows-1251 text file by the columns of the settings' layout XML, packed into a zip archive of its own
// in the export folder, and its exported rows marked on the server (for this company only). The register lists
// (FormIDs 4010 to 4040, TfBrCCRCheck) mark rows as received by the register.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/formbases/BaseEditGrid.h"

#include <functional>

class TButton;
class TRadioGroup;

class LEDGERON_API TfCCRSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfCCRSetup() override;
    CORVAN_DECLARED(TRadioGroup, rgFileType);
    CORVAN_DECLARED(TRadioGroup, rgReportType);
    CORVAN_DECLARED(TButton, btnGenerate);
    CORVAN_DECLARED(TButton, btnExport);
    CORVAN_DECLARED(TButton, btnSelectDir);
    void FormCreate(TObject *Sender) override;
    virtual void miGenerateClick(TObject *Sender);
    virtual void miExportToCCRClick(TObject *Sender);
    virtual void btnSelectDirClick(TObject *Sender);
    virtual void btnViewClick(TObject *Sender);
    // The folder picker's step, replaceable by tests: the chosen folder, empty when cancelled.
    std::function<QString(const QString &Start)> PickFolder;
    // The archives the last export wrote, in order.
    QStringList ExportedArchives() const { return m_archives; }

private:
    QStringList m_archives;
};

class LEDGERON_API TfBrCCRCheck : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrCCRCheck() override;
    virtual void miReceivedInCCRClick(TObject *Sender);
    virtual void btnRowClick(TObject *Sender);
};
