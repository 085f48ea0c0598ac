// A read of all the rows of a screen's dataset (the last record, an export) that keeps the program alive: the rows
// come in steps, the event loop turns between two steps, so the grid shows and scrolls the rows that arrived and
// the other windows paint, and a small window counts the rows with a Stop button.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Forms.h"

class TButton;
class TClientDataSet;
class TLabel;

class STEMWERK_API TfWholeRead : public TForm {
public:
    explicit TfWholeRead(TComponent *AOwner);

    // The rows read so far.
    void ShowCount(int rows);
    // True once the user pressed Stop or closed the window.
    bool Stopped() const { return m_stopped; }

    TLabel *lblRows = nullptr;
    TButton *btnStop = nullptr;

    // Rows per step: one request to the server between two turns of the event loop.
    static constexpr int kStepRows = 20000;

private:
    void btnStopClick(TObject *Sender);
    void formCloseQuery(TObject *Sender, bool &CanClose);

    bool m_stopped = false;
};

// Reads the rest of the dataset's rows, showing a TfWholeRead window while it does. True when every row is there;
// false when the user stopped the read (the rows read so far stay), when the dataset went away meanwhile, or when a
// read of the same dataset is already under way (the command that asked again waits for nothing).
STEMWERK_API bool ReadAllRows(TClientDataSet *ds);
