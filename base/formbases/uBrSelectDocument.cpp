/*
 * Shows document lines grouped by document and finds out which line opens each group. After every
 * opening of the master, the record numbers of those lines go into m_firstLines; the text handler
 * later looks up the current record there and blanks a document-level value on the other lines.
 * This depends on rows that are sorted by document and keep their positions.
 */
#include "base/formbases/uBrSelectDocument.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/DBGrids.h"

static const TScreenDeclaration Declaration(typeid(TfBrSelectDocument), R"~(
on self.OnCreate FormCreate
on self.OnShow FormShow
on cdsMaster.AfterOpen cdsMasterAfterOpen
on dbgMaster.OnTitleButtonClick dbgMasterTitleButtonClick
)~",
                                            {SCREEN_HANDLER(TfBrSelectDocument, FormCreate),
                                             SCREEN_HANDLER(TfBrSelectDocument, FormShow),
                                             SCREEN_HANDLER(TfBrSelectDocument, cdsMasterAfterOpen),
                                             SCREEN_HANDLER(TfBrSelectDocument, dbgMasterTitleButtonClick)});

void TfBrSelectDocument::FormCreate(TObject *Sender)
{
    // The base runs first, and an order that is already set is kept; it must still keep the lines
    // of a document together.
    TfBaseBrowse::FormCreate(Sender);
    // The lines of one document follow each other, in their order.
    if (pblSortOrder.isEmpty()) pblSortOrder = QStringLiteral("DocumentNo, Line_No");
}

void TfBrSelectDocument::FormShow(TObject *Sender)
{
    TfBaseBrowse::FormShow(Sender);
}

void TfBrSelectDocument::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseBrowse::cdsMasterAfterOpen(DataSet);
    // Cleared before the early return, so an empty result or one without DocumentNo keeps no
    // numbers from the previous opening.
    m_firstLines.clear();
    TField *doc = DataSet ? DataSet->FindField(QStringLiteral("DocumentNo")) : nullptr;
    if (!doc || DataSet->IsEmpty()) return;
    // The first line of each document, by its record number (the rows come ordered by document).
    const int keep = DataSet->RecNo();
    QString previous;
    bool first = true;
    DataSet->DisableControls();
    DataSet->First();
    while (!DataSet->Eof()) {
        const QString no = doc->AsString();
        // Documents A, A, B, B give record numbers 1 and 3. The first flag is needed because an
        // empty number on the first row would equal the initial previous.
        if (first || no != previous) m_firstLines.insert(DataSet->RecNo());
        previous = no;
        first = false;
        DataSet->Next();
    }
    if (keep > 0) DataSet->SetRecNo(keep);
    DataSet->EnableControls();
}

bool TfBrSelectDocument::IsFirstLineOfDocument() const
{
    return cdsMaster && cdsMaster->Active() && m_firstLines.contains(cdsMaster->RecNo());
}

void TfBrSelectDocument::FieldGetText(TField *Sender, QString &Text, bool)
{
    Text = Sender && IsFirstLineOfDocument() ? Sender->AsString() : QString();
}

// Left empty on purpose: re-sorting would move the rows away from the record numbers stored in
// m_firstLines.
void TfBrSelectDocument::dbgMasterTitleButtonClick(TObject *, const QString &) {}

static void Initialization()
{
    RegisterFormClass<TfBrSelectDocument>(
        QStringLiteral("the base of the document-line pickers: a catalogue row may name it, packages derive their "
                       "order-line pickers from it"));
}
static const TUnitSection unit("uBrSelectDocument", Initialization);
