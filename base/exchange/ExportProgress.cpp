/*
 * Shows the import progress window in export mode while a file is written, held through a weak
 * reference that each later call tests, since the window may be gone before this object.
 */
#include "base/exchange/ExportProgress.h"

#include "base/exchange/uImportProgress.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

struct TExportProgressWindow::TData {
    TWeak<TfImportProgress> window;
    QElapsedTimer clock;
};

TExportProgressWindow::TExportProgressWindow(int Records, const QString &FileName) : d(std::make_unique<TData>())
{
    auto *window = New<TfImportProgress>(Application());
    d->window.reset(window);
    // Set before the window is shown and its bar initialised.
    window->pblIsExport = true;
    window->Show();
    window->InitProgressBar(Records, QDir::toNativeSeparators(FileName));
    Application()->ProcessMessages();
    d->clock.start();
}

TExportProgressWindow::~TExportProgressWindow()
{
    if (TfImportProgress *window = d->window.get()) {
        window->UseCancelAsClose();
        window->Hide();
        FreeComponentNow(window);
    }
}

void TExportProgressWindow::Step()
{
    TfImportProgress *window = d->window.get();
    if (!window) return;
    window->UpdateProgressBar();
    // Events are processed at most once per 100 ms, so short steps are not slowed.
    if (d->clock.elapsed() >= 100) {
        d->clock.restart();
        Application()->ProcessMessages();
    }
}

bool TExportProgressWindow::Cancelled() const
{
    TfImportProgress *window = d->window.get();
    // A vanished window counts as cancelled.
    return !window || window->pblActionCanceled;
}
