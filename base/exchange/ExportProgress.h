// The progress window of a file writer (the import's window in its export mode) for as long as this object lives:
// shown over the application with the file's name and its record count, one step per record written, the events
// taken a few times a second so that the window paints and its cancel button is seen. A writer that can stop asks
// Cancelled() between records.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

#include <memory>

class STEMWERK_API TExportProgressWindow {
public:
    TExportProgressWindow(int Records, const QString &FileName);
    ~TExportProgressWindow();
    TExportProgressWindow(const TExportProgressWindow &) = delete;
    TExportProgressWindow &operator=(const TExportProgressWindow &) = delete;
    // One more record written.
    void Step();
    // The user pressed cancel (or closed the window).
    bool Cancelled() const;

private:
    struct TData;
    std::unique_ptr<TData> d;
};
