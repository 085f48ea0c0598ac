#include "base/forms/WholeRead.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QSet>

TfWholeRead::TfWholeRead(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fWholeRead"));
    SetCaption(QStringLiteral("Зареждане на всички записи"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 360, 120);

    lblRows = new TLabel(this);
    lblRows->SetName(QStringLiteral("lblRows"));
    lblRows->SetParent(this);
    lblRows->SetBounds(16, 16, 328, 20);

    btnStop = new TButton(this);
    btnStop->SetName(QStringLiteral("btnStop"));
    btnStop->SetParent(this);
    btnStop->SetBounds(224, 72, 120, 28);
    btnStop->SetCaption(QStringLiteral("Спри"));
    btnStop->SetCancel(true);
    btnStop->OnClick = TNotifyEvent(this, &TfWholeRead::btnStopClick);

    OnCloseQuery = TCloseQueryEvent(this, &TfWholeRead::formCloseQuery);
    ShowCount(0);
}

void TfWholeRead::ShowCount(int rows)
{
    lblRows->SetCaption(QStringLiteral("Заредени записи: %1").arg(rows));
}

void TfWholeRead::btnStopClick(TObject *)
{
    m_stopped = true;
}

void TfWholeRead::formCloseQuery(TObject *, bool &CanClose)
{
    // Closing the window stops the read; the window goes when the read has seen it.
    m_stopped = true;
    CanClose = false;
}

namespace {

// The datasets being read whole: a second command on one of them while its read turns the event loop asks for
// nothing more.
QSet<const TClientDataSet *> &reading()
{
    static QSet<const TClientDataSet *> sets;
    return sets;
}

bool readGridList(TDataSet *ds)
{
    auto *cds = dynamic_cast<TClientDataSet *>(ds);
    return cds && ReadAllRows(cds);
}

// The grids' Ctrl+End reads the rest of their lists as the screens' last-record command does.
[[maybe_unused]] const bool gridsReadInSteps = (SetWholeListRead(&readGridList), true);

}   // namespace

bool ReadAllRows(TClientDataSet *ds)
{
    if (!ds || !ds->Active() || ds->AllFetched()) return ds && ds->Active();
    if (reading().contains(ds)) return false;
    reading().insert(ds);
    const TClientDataSet *key = ds;
    TWeak<TClientDataSet> data(ds);
    TWeak<TfWholeRead> window(New<TfWholeRead>(nullptr));
    window->Show();
    bool stopped = false;
    try {
        while (data && !data->AllFetched()) {
            // One request of a step's rows (the dataset's own packet size is kept).
            const int packets = data->PacketRecords();
            data->SetPacketRecords(TfWholeRead::kStepRows);
            int got = 0;
            try {
                got = data->GetNextPacket();
            } catch (...) {
                data->SetPacketRecords(packets);
                throw;
            }
            data->SetPacketRecords(packets);
            if (got <= 0 && !data->AllFetched()) break;
            if (window) window->ShowCount(data->RecordCount());
            // The screen stays alive between two steps: painting, scrolling the grid over the rows that arrived,
            // the Stop button.
            Application()->ProcessMessages();
            if (!window || window->Stopped()) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        reading().remove(key);
        if (window) FreeComponentNow(window);
        throw;
    }
    reading().remove(key);
    if (window) FreeComponentNow(window);
    return !stopped && data && data->AllFetched();
}
