// The data module's report hooks: the report systems show their preview in TfPrintPreview and their progress in
// TfPrintStatus. A hook is called in four phases: create (the window is made and kept in OverrideForm), show,
// wait (until the user is done with it) and free.
#include "base/connection/DataModule.h"

#include "base/print/uPrintPreview.h"
#include "base/print/uPrintStatus.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

namespace {
// Runs the window messages until Done says so; without a running toolkit (a headless run) nothing can end the wait
// but the pending work, so it returns once that is done.
void waitUntil(const std::function<bool()> &Done)
{
    while (!Done()) {
        Application()->ProcessMessages();
        if (Done() || !QCoreApplication::instance()) return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 250);
    }
}
}   // namespace

void TDM::RvSystemOverridePreview(TRvSystem *ReportSystem, TOverrideMode OverrideMode, TObject *&OverrideForm)
{
    switch (OverrideMode) {
    case omCreate: {
        auto *form = New<TfPrintPreview>(this);
        form->ReportSystem = ReportSystem;
        if (ReportSystem) {
            form->SetCaption(ReportSystem->TitlePreview);
            form->SetWidth(ReportSystem->SystemPreview.FormWidth);
            form->SetHeight(ReportSystem->SystemPreview.FormHeight);
            form->SetWindowState(ReportSystem->SystemPreview.FormState == 2       ? wsMaximized
                                     : ReportSystem->SystemPreview.FormState == 1 ? wsMinimized
                                                                                  : wsNormal);
        }
        OverrideForm = form;
        break;
    }
    case omShow: {
        auto *form = dynamic_cast<TfPrintPreview *>(OverrideForm);
        if (!form) return;
        form->FInputFileName.clear();
        form->FInputStream = ReportSystem ? &ReportSystem->OutputStream() : nullptr;
        if (!form->InitFromRPSystem()) return;
        if (ReportSystem && (ReportSystem->SystemOptions & soPreviewModal))
            form->ShowModal();
        else
            form->Show();
        break;
    }
    case omWait: {
        auto *form = dynamic_cast<TfPrintPreview *>(OverrideForm);
        if (!form || (ReportSystem && (ReportSystem->SystemOptions & soPreviewModal))) return;
        TWeak<TfPrintPreview> alive(form);
        waitUntil([&alive] { return !alive || !alive->Visible(); });
        if (!alive) OverrideForm = nullptr;
        break;
    }
    case omFree:
        // The report system's own output stream is the system's; only the window goes.
        if (auto *form = dynamic_cast<TfPrintPreview *>(OverrideForm)) {
            form->FInputStream = nullptr;
            delete form;
        }
        OverrideForm = nullptr;
        break;
    }
}

void TDM::RvSystemOverrideStatus(TRvSystem *ReportSystem, TOverrideMode OverrideMode, TObject *&OverrideForm)
{
    if (!ReportSystem || !(ReportSystem->SystemOptions & soShowStatus)) {
        if (OverrideMode == omFree) OverrideForm = nullptr;
        return;
    }
    switch (OverrideMode) {
    case omCreate: {
        auto *form = New<TfPrintStatus>(this);
        form->ReportSystem = ReportSystem;
        OverrideForm = form;
        break;
    }
    case omShow: {
        auto *form = dynamic_cast<TfPrintStatus *>(OverrideForm);
        if (!form) return;
        TWeak<TLabel> label(form->StatusLabel);
        // The status goes to the label, and the window's events are taken while the pages are made, so Cancel
        // reaches the report.
        ReportSystem->StatusSink = [label](const QString &text) {
            if (TLabel *l = label.get()) l->SetCaption(text);
            Application()->ProcessMessages();
        };
        form->StatusLabel->SetCaption(ReportSystem->StatusText());
        form->CancelButton->SetCaption(QStringLiteral("Отказ"));
        form->Show();
        break;
    }
    case omWait: {
        auto *form = dynamic_cast<TfPrintStatus *>(OverrideForm);
        if (!form || !(ReportSystem->SystemOptions & soWaitForOK)) return;
        form->SwitchToOk(QStringLiteral("Ok"));
        if (!form->Visible()) form->Show();
        TWeak<TfPrintStatus> alive(form);
        waitUntil([&alive] { return !alive || alive->FormClosed; });
        if (!alive) OverrideForm = nullptr;
        break;
    }
    case omFree:
        ReportSystem->StatusSink = nullptr;
        delete dynamic_cast<TfPrintStatus *>(OverrideForm);
        OverrideForm = nullptr;
        break;
    }
}

void TDM::BindReportHooks()
{
    if (RvSystem) {
        RvSystem->OnOverridePreview = TRvOverrideEvent(this, &TDM::RvSystemOverridePreview);
        RvSystem->OnOverrideStatus = TRvOverrideEvent(this, &TDM::RvSystemOverrideStatus);
    }
    // The default preview serves report systems made elsewhere (grid printing) as long as the module lives.
    TWeak<TDM> self(this);
    SetDefaultPreviewHandler(
        TRvOverrideEvent([self](TRvSystem *ReportSystem, TOverrideMode OverrideMode, TObject *&OverrideForm) {
            if (TDM *dm = self.get())
                dm->RvSystemOverridePreview(ReportSystem, OverrideMode, OverrideForm);
            else if (OverrideMode == omFree)
                OverrideForm = nullptr;
        }));
}
