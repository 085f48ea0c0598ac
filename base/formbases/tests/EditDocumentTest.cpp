// The document edit base against the real application server, over the probe documents (DocumentProbeScreens.h):
// the posting prologues (rights, unsaved data saved first, a refused save, the confirmation, the zero total, the
// report destination), saving only after a successful recalculation, the server's edit lock across two sessions
// (the holder named in the question; OK keeps editing, Cancel cancels; cancel and save release it), copying,
// amounts in words and the barcode entry of lines (items' own codes, cross-references, weight codes with their
// template, summing of repeated scans, several items, an unknown code, a scan into the header).
#include "base/formbases/BaseEditDocument.h"

#include "DocumentProbeScreens.h"

#include "base/connection/LocalData.h"
#include "base/formbases/BaseEditDocumentPanel.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

namespace EditDocumentTestUnit {

namespace {
enum class TOutcome { Proceeds, Aborted, Refused };

bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

class EditDocumentTest : public DocumentProbeServerTest {
protected:
    // Runs a prologue: its outcome and, when refused, the message.
    static TOutcome post(TfBaseEditDocument *doc, bool andPrint, QString *message = nullptr)
    {
        try {
            if (andPrint)
                doc->acPostAndPrintDocumentExecute(doc);
            else
                doc->acPostDocumentExecute(doc);
        } catch (const EAbort &) {
            return TOutcome::Aborted;
        } catch (const Exception &e) {
            if (message) *message = e.Message();
            return TOutcome::Refused;
        }
        return TOutcome::Proceeds;
    }
    // The header's total stored through the screen's own save.
    void storeTotal(TfDocumentProbe *doc, const QString &total)
    {
        setText(doc->cdsMaster, "TotalValue", total);
        doc->acSave->Execute();
        ASSERT_TRUE(doc->pblSuccessSave);
    }
    int messagesShown() const { return int(ui.ShownOf(TShownKind::MessageBox).size()); }
    // The edit lock as a second session (another user) sees it: 0 free (it takes it, then gives it back), -2 held
    // by `holder`.
    int lockSeenByOther(const QString &docId, QString *holder = nullptr)
    {
        if (!other) {
            other = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(other->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        QString user;
        const int r = other->S().CheckOutDocument(docId, 0, user);
        if (r == 0) other->S().CheckInDocument(docId);
        if (holder) *holder = user;
        return r;
    }
    // The calls of the server method since the mark.
    int calls(int mark, const char *method)
    {
        requestsSince(mark);
        const QStringList lines = requestLines();
        int n = 0;
        for (int i = mark; i < lines.size(); ++i)
            if (lines[i].contains(QLatin1String(method))) ++n;
        return n;
    }
    void TearDown() override
    {
        other.reset();
        DocumentProbeServerTest::TearDown();
    }
    std::unique_ptr<TTestClient> other;
};
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Posting prologues

TEST_F(EditDocumentTest, ThePostingPrologueAsksWhatTheSettingsAndTheTotalCallFor)
{
    struct Case {
        const char *total;
        bool confirm;
        bool doNotShow;
        TModalResult confirmAnswer;   // mrNone: not asked
        TModalResult zeroAnswer;      // mrNone: not asked
        TOutcome outcome;
    } cases[] = {
        {"120.5", true, false, mrYes, mrNone, TOutcome::Proceeds},
        {"120.5", true, false, mrNo, mrNone, TOutcome::Aborted},
        {"120.5", false, false, mrNone, mrNone, TOutcome::Proceeds},
        {"120.5", true, true, mrNone, mrNone, TOutcome::Proceeds},
        {"0.004", false, false, mrNone, mrOk, TOutcome::Proceeds},
        {"-0.004", false, false, mrNone, mrCancel, TOutcome::Aborted},
        {"0.004", true, false, mrNo, mrNone, TOutcome::Aborted},
        {"0", true, true, mrNone, mrOk, TOutcome::Proceeds},
        {"0.006", false, false, mrNone, mrNone, TOutcome::Proceeds},
        {"-0.006", true, false, mrYes, mrNone, TOutcome::Proceeds},
    };
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->pblFormRights.FinishRight);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.total) + (c.confirm ? " confirm" : "") + (c.doNotShow ? " so_DoNotShow" : ""));
        storeTotal(doc, QString::fromLatin1(c.total));
        LocalData.ConfirmPostingDoc = c.confirm;
        if (c.doNotShow)
            doc->pblShowOption.Include(so_DoNotShow);
        else
            doc->pblShowOption.Exclude(so_DoNotShow);
        const int before = messagesShown();
        if (c.confirmAnswer != mrNone) ui.ExpectMessage(c.confirmAnswer, QStringLiteral("осчетоводите"));
        if (c.zeroAnswer != mrNone) ui.ExpectMessage(c.zeroAnswer, QStringLiteral("нулева стойност"));
        EXPECT_EQ(post(doc, false), c.outcome);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        const QList<TShownItem> shown = ui.ShownOf(TShownKind::MessageBox);
        EXPECT_EQ(shown.size() - before, (c.confirmAnswer != mrNone) + (c.zeroAnswer != mrNone));
        if (c.zeroAnswer != mrNone) {
            const TMessageBoxRequest &box = shown.last().Box;
            EXPECT_EQ(box.DlgType, mtInformation);
            EXPECT_TRUE(box.UseDefault);
            EXPECT_EQ(box.DefaultButton, mbCancel);
            EXPECT_TRUE(box.Text.contains(QStringLiteral("продължите")));
        }
    }
    doc->pblShowOption.Exclude(so_DoNotShow);
}

TEST_F(EditDocumentTest, ADocumentWithoutATotalIsNeverAskedAboutAZeroTotal)
{
    // The same document over a header query that has no TotalValue.
    auto *doc = open<TfDocumentNoTotalProbe>(49968, "DP-2");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->cdsMaster->FindField(QStringLiteral("TotalValue")), nullptr);
    LocalData.ConfirmPostingDoc = false;
    EXPECT_EQ(post(doc, false), TOutcome::Proceeds);
    EXPECT_EQ(messagesShown(), 0);
}

TEST_F(EditDocumentTest, TheRightsAreCheckedFirstAndTheNoPrintRightMessageNamesThePostedScreen)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    LocalData.ConfirmPostingDoc = true;
    // Unsaved data is left alone when a right is missing: the refusal comes before the save.
    setText(doc->cdsMaster, "DocNo", QStringLiteral("Несъхранен"));
    doc->pblFormRights.FinishRight = false;
    QString message;
    EXPECT_EQ(post(doc, false, &message), TOutcome::Refused);
    EXPECT_TRUE(message.contains(QStringLiteral("приключване"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("49960\r\n"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("администратор"))) << message.toStdString();
    EXPECT_EQ(post(doc, true), TOutcome::Refused);
    EXPECT_EQ(doc->cdsMaster->State(), dsEdit);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocNo FROM T_DocProbeHeader WHERE Id = 'DP-1'")), "0000000001");
    doc->pblFormRights.FinishRight = true;
    doc->pblFormRights.PrintRight = false;
    struct {
        int postForm;
        const char *named;
    } cases[] = {{-1, "49960\r\n"}, {49999, "49999\r\n"}};
    for (const auto &c : cases) {
        doc->pblPostForm_id = c.postForm;
        message.clear();
        EXPECT_EQ(post(doc, true, &message), TOutcome::Refused);
        EXPECT_TRUE(message.contains(QStringLiteral("печат"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.named))) << message.toStdString();
    }
    EXPECT_EQ(messagesShown(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocNo FROM T_DocProbeHeader WHERE Id = 'DP-1'")), "0000000001");
    doc->acCancel->Execute();
}

TEST_F(EditDocumentTest, PostingSavesUnsavedLinesFirstAndPostingAndPrintingPrintsToThePrinter)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    LocalData.ConfirmPostingDoc = true;
    // A changed line posted into the dataset but not saved: the header is in edit, the line pending.
    TClientDataSet *lines = doc->cdsDetail;
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DPL-2")), {}));
    setText(lines, "Quantity", QStringLiteral("7"));
    lines->Post();
    ASSERT_TRUE(editing(doc->cdsMaster->State()) || lines->ChangeCount() > 0);
    dm->RvSystem->DefaultDest = rdPreview;
    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    EXPECT_EQ(post(doc, true), TOutcome::Proceeds);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_DocProbeLine WHERE Id = 'DPL-2'")), "7");
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(lines->ChangeCount(), 0);
    EXPECT_EQ(dm->RvSystem->DefaultDest, rdPrinter);
    // Posting alone leaves the destination as it is.
    dm->RvSystem->DefaultDest = rdPreview;
    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    EXPECT_EQ(post(doc, false), TOutcome::Proceeds);
    EXPECT_EQ(dm->RvSystem->DefaultDest, rdPreview);
}

TEST_F(EditDocumentTest, ARefusedSaveStopsThePostingWithTheSaveErrorAndAsksNothing)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    LocalData.ConfirmPostingDoc = true;
    TClientDataSet *lines = doc->cdsDetail;
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DPL-1")), {}));
    setText(lines, "Quantity", QStringLiteral("11"));
    lines->Post();
    doc->recalcFails = true;
    QString message;
    // No question is expected: the scripted UI fails the test on one.
    EXPECT_EQ(post(doc, false, &message), TOutcome::Refused);
    EXPECT_TRUE(message.contains(QStringLiteral("записа"))) << message.toStdString();
    EXPECT_EQ(messagesShown(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_DocProbeLine WHERE Id = 'DPL-1'")), "2");
    // The data stays for the user to correct.
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DPL-1")), {}));
    EXPECT_EQ(text(lines, "Quantity"), "11");
    doc->recalcFails = false;
    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    EXPECT_EQ(post(doc, false), TOutcome::Proceeds);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_DocProbeLine WHERE Id = 'DPL-1'")), "11");
}

// ---------------------------------------------------------------------------------------------------------------
// Saving and the edit lock

TEST_F(EditDocumentTest, AFailedRecalculationSavesNothingAndKeepsTheLockWhileTheHeaderIsEdited)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    setText(doc->cdsMaster, "DocNo", QStringLiteral("ДП-9"));
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), -2);
    doc->recalcFails = true;
    doc->acSave->Execute();
    EXPECT_EQ(doc->cdsMaster->State(), dsEdit);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocNo FROM T_DocProbeHeader WHERE Id = 'DP-1'")), "0000000001");
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), -2);
    doc->recalcFails = false;
    doc->acSave->Execute();
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocNo FROM T_DocProbeHeader WHERE Id = 'DP-1'")), "ДП-9");
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), 0);
}

TEST_F(EditDocumentTest, EditingTakesTheLockAndCancelAndSaveReleaseIt)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    QString holder;
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), 0);
    doc->cdsMaster->Edit();
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1"), &holder), -2);
    EXPECT_EQ(holder, "DEMO");
    doc->acCancel->Execute();
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), 0);
    // Typing into a line edits the header: the lock again, released by the save.
    setText(doc->cdsDetail, "Quantity", QStringLiteral("3"));
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), -2);
    doc->cdsDetail->Post();
    doc->acSave->Execute();
    EXPECT_TRUE(doc->pblSuccessSave);
    EXPECT_EQ(lockSeenByOther(QStringLiteral("DP-1")), 0);
    EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty());
}

TEST_F(EditDocumentTest, AnotherUsersLockIsNamedInTheQuestionOkKeepsEditingAndCancelCancels)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    // The first session (another user) holds the document.
    other = std::make_unique<TTestClient>(server->Port());
    ASSERT_EQ(other->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    QString holder;
    ASSERT_EQ(other->S().CheckOutDocument(QStringLiteral("DP-1"), 0, holder), 0);

    ui.ExpectMessage(mrCancel, QStringLiteral("SYSADMIN"));
    doc->cdsMaster->Edit();
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    const TMessageBoxRequest box = ui.ShownOf(TShownKind::MessageBox).last().Box;
    EXPECT_EQ(box.DlgType, mtWarning);
    EXPECT_EQ(box.Buttons, MsgButtons({mbOK, mbCancel}));

    ui.ExpectMessage(mrOk, QStringLiteral("SYSADMIN"));
    setText(doc->cdsMaster, "DocNo", QStringLiteral("ДП-1А"));
    EXPECT_EQ(doc->cdsMaster->State(), dsEdit);
    // The server binds every save to the lock: while the other user holds the document, nothing is saved and the
    // changes stay on the screen.
    ui.ExpectMessage(mrOk, QStringLiteral("Сървърът не прие промените"));
    doc->acSave->Execute();
    EXPECT_FALSE(doc->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocNo FROM T_DocProbeHeader WHERE Id = 'DP-1'")), "0000000001");
    // The lock was never taken over: the first session still holds it.
    QString seen;
    TTestClient third(server->Port());
    ASSERT_EQ(third.LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")), 0);
    EXPECT_EQ(third.S().CheckOutDocument(QStringLiteral("DP-1"), 0, seen), -2);
    EXPECT_EQ(seen, "SYSADMIN");
    // Released by its holder: the same changes are saved.
    ASSERT_EQ(other->S().CheckInDocument(QStringLiteral("DP-1")), 0);
    const int mark = markRequests();
    doc->acSave->Execute();
    EXPECT_TRUE(doc->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocNo FROM T_DocProbeHeader WHERE Id = 'DP-1'")), "ДП-1А");
    EXPECT_EQ(calls(mark, "CheckInDocument"), 1);
}

TEST_F(EditDocumentTest, ANewHeaderWithoutAnIdTakesNoLockAndItsCancelStillReleases)
{
    // No header at all: the first new one is cancelled back to an empty screen, whose ID is empty.
    TfDocumentProbe *doc = open(49960, "NONE");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->cdsMaster->IsEmpty());
    int mark = markRequests();
    doc->cdsMaster->Append();
    EXPECT_EQ(doc->cdsMaster->State(), dsInsert);
    EXPECT_EQ(calls(mark, "CheckOutDocument"), 0);
    mark = markRequests();
    doc->acCancel->Execute();
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    EXPECT_TRUE(doc->cdsMaster->IsEmpty());
    EXPECT_EQ(calls(mark, "CheckInDocument"), 1);
    // Editing a stored header asks for its lock once.
    doc = reopen(49960, "DP-1");
    ASSERT_NE(doc, nullptr);
    mark = markRequests();
    doc->cdsMaster->Edit();
    EXPECT_EQ(calls(mark, "CheckOutDocument"), 1);
    doc->acCancel->Execute();
}

TEST_F(EditDocumentTest, ANewLineTypedInTheGridStartsInTheItemColumn)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    TwwDBGrid *grid = doc->dbgDetail;
    const QList<TDBGridColumn> columns = grid->Columns();
    int description = -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName == QLatin1String("Description")) description = i;
    ASSERT_GE(description, 0);
    // Focus elsewhere: the new line keeps the grid's column.
    grid->SetSelectedIndex(description);
    doc->SetActiveControl(nullptr);
    doc->cdsDetail->Append();
    EXPECT_EQ(grid->SelectedField()->FieldName(), "Description");
    doc->cdsDetail->Cancel();
    // The grid in focus: the item column.
    doc->SetActiveControl(grid);
    doc->cdsDetail->Append();
    ASSERT_NE(grid->SelectedField(), nullptr);
    EXPECT_EQ(grid->SelectedField()->FieldName(), "Code");
    doc->cdsDetail->Cancel();
    doc->acCancel->Execute();
}

// ---------------------------------------------------------------------------------------------------------------
// Copying and words

TEST_F(EditDocumentTest, CopyingTakesTheHeaderAndAllLinesAndAmountsAreSpelledInTheHeadersCurrency)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    TCopyInfoSet info;
    doc->SetCopyInfo(info);
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(info[0].CDS, doc->cdsMaster.get());
    EXPECT_EQ(info[1].CDS, doc->cdsDetail.get());
    EXPECT_TRUE(info[1].CopyAllRecords);
    EXPECT_TRUE(info[1].FieldsToCopy.isEmpty());
    EXPECT_EQ(doc->SpellNumberVehicle(120.5), NumberToText(120.5, QStringLiteral("BGN")));
    doc->cdsMaster->Edit();
    doc->cdsMaster->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
    EXPECT_EQ(doc->SpellNumberVehicle(3), NumberToText(3, QStringLiteral("EUR")));
    doc->acCancel->Execute();
}

// ---------------------------------------------------------------------------------------------------------------
// Barcode entry

TEST_F(EditDocumentTest, ScannedCodesAddLinesOrAddToTheItemsLineWhereTheCompanySums)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    TClientDataSet *lines = doc->cdsDetail;
    doc->SetActiveControl(doc->dbgDetail);
    dm->gl_BarcodeMeasureSymbol = QStringLiteral("28");
    struct Case {
        const char *code;
        double quantity;
        int lines;            // lines after the scan
        const char *item;     // the current line's item after the scan
        const char *qty;      // its quantity
        const char *partNo;   // its lot
    } cases[] = {
        // The item's own code (no cross-reference): a new line filled by the item's selector.
        {"A-3002", 2, 4, "A-3002", "2", ""},
        {"A-3002", 3, 4, "A-3002", "5", ""},
        // A cross-reference of a line the document holds: that line grows.
        {"3800123450040", 1, 4, "A-3001", "6", ""},
        // Prefix 28, item code 10001, weight 01234 (1.234), lot 600, check digit: a new line of that lot; the same
        // scan again adds the same weight to it.
        {"2810001012346005", 9, 5, "A-5001", "1.234", "600"},
        {"2810001012346005", 9, 5, "A-5001", "2.468", "600"},
        // Another lot is another line.
        {"2810001005005505", 1, 6, "A-5001", "0.5", "550"},
        // A template without a lot: the weight only.
        {"2810002025001", 1, 7, "A-1003", "2.5", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        doc->BarcodeCallBack(QString::fromLatin1(c.code), c.quantity, 1);
        EXPECT_EQ(lines->State(), dsBrowse);
        EXPECT_EQ(lines->RecordCount(), c.lines);
        EXPECT_EQ(text(lines, "Code"), c.item);
        EXPECT_EQ(text(lines, "Quantity"), c.qty);
        EXPECT_EQ(text(lines, "PartNo"), c.partNo);
    }
    EXPECT_GE(doc->panelRefreshes, int(std::size(cases)));
    ASSERT_TRUE(lines->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-3002")), {}));
    EXPECT_EQ(text(lines, "Description"), "Дюбел 8x50 с винт, кутия 100 бр.");
    doc->acSave->Execute();
    ASSERT_TRUE(doc->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Code || ':' || Quantity, '|') FROM (SELECT Code, Quantity "
                                    "FROM T_DocProbeLine WHERE Master_Id = 'DP-1' ORDER BY Code, Quantity)")),
              "A-1001:2|A-1003:2.5|A-2001:1|A-3001:6|A-3002:5|A-5001:0.5|A-5001:2.468");
}

TEST_F(EditDocumentTest, UnknownCodesAndBadWeightsChangeNoLineAndHeaderScansFillThePartner)
{
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    TClientDataSet *lines = doc->cdsDetail;
    dm->gl_BarcodeMeasureSymbol = QStringLiteral("28");
    doc->SetActiveControl(doc->dbgDetail);
    ui.ExpectMessage(mrOk, QStringLiteral("баркод"));
    doc->BarcodeCallBack(QStringLiteral("9999999999999"), 1, 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtInformation);
    EXPECT_EQ(lines->RecordCount(), 3);
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    // A weight code whose weight or lot is not its digits alone: refused before any line is touched.
    const char *badCodes[] = {
        "2810001AB2346005",   // letters
        "2810001+12346005",   // a sign
        "2810001-12346005",   // a minus
        "2810001 12346005",   // a blank
        "281000112.346005",   // a point
        "28100011e0036005",   // an exponent
        "281000101234+605",   // a lot with a sign
        "2810001012341e25",   // a lot with an exponent
        "2810001012346 05",   // a lot with a blank
    };
    for (const char *code : badCodes) {
        SCOPED_TRACE(code);
        EXPECT_THROW(doc->BarcodeCallBack(QString::fromLatin1(code), 1, 1), Exception);
        EXPECT_EQ(lines->RecordCount(), 3);
        EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
        EXPECT_EQ(lines->State(), dsBrowse);
    }
    // The focus in the header: the whole text, prefix included, is the partner's code.
    doc->SetActiveControl(nullptr);
    doc->BarcodeCallBack(QStringLiteral("2810001012346005"), 1, 1);
    EXPECT_EQ(lines->RecordCount(), 3);
    EXPECT_EQ(doc->cdsMaster->State(), dsEdit);
    EXPECT_EQ(text(doc->cdsMaster, "N_Contragent_Code"), "2810001012346005");
    doc->acCancel->Execute();
}

TEST_F(EditDocumentTest, WithoutSummingEveryScanAddsALineAndAnEmptyLineIsFilledFirst)
{
    // Company 2 does not sum repeated scans; its document has one line without an item.
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->SetUpRemoteCon());
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
    ASSERT_TRUE(dm->AutoServerLogin());
    dm->LoadLogInData();
    TfDocumentProbe *doc = reopen(49960, "DP-21");
    ASSERT_NE(doc, nullptr);
    TClientDataSet *lines = doc->cdsDetail;
    ASSERT_EQ(column(lines, "Id"), "DPL-21");
    doc->SetActiveControl(doc->dbgDetail);
    // The current line has no item: it takes the scan.
    doc->BarcodeCallBack(QStringLiteral("4009026123456"), 4, 1);
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(text(lines, "Id"), "DPL-21");
    EXPECT_EQ(text(lines, "Code"), "P-0101");
    // The same code again: a line of its own.
    doc->BarcodeCallBack(QStringLiteral("4009026123456"), 4, 1);
    EXPECT_EQ(lines->RecordCount(), 2);
    // A new line without an item is filled instead of another being appended.
    lines->Append();
    doc->BarcodeCallBack(QStringLiteral("4009026123456"), 4, 1);
    EXPECT_EQ(lines->RecordCount(), 3);
    EXPECT_EQ(column(lines, "Code"), "P-0101|P-0101|P-0101");
    EXPECT_EQ(column(lines, "Quantity"), "4|4|4");
    doc->acSave->Execute();
    ASSERT_TRUE(doc->pblSuccessSave);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT COUNT(*) FROM T_DocProbeLine WHERE Master_Id = 'DP-21' AND Code = 'P-0101'")),
        "3");
}

TEST_F(EditDocumentTest, ACodeOfSeveralItemsOpensTheItemListLimitedToThemWithoutTouchingALine)
{
    loadItems();
    ASSERT_FALSE(HasFatalFailure());
    TfDocumentProbe *doc = open();
    ASSERT_NE(doc, nullptr);
    TClientDataSet *lines = doc->cdsDetail;
    doc->SetActiveControl(doc->dbgDetail);
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DPL-2")), {}));
    doc->BarcodeCallBack(QStringLiteral("3800000000001"), 5, 1);
    TfBase *items = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !items; --i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f != doc && f->pblForm_Id == 400) items = f;
    ASSERT_NE(items, nullptr);
    TClientDataSet *list = dynamic_cast<TClientDataSet *>(items->pblUsedCDS.value(0).CDS);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(column(list, "Id"), "A-4002|A-4001");
    ASSERT_TRUE(list->Locate(QStringLiteral("Id"), Variant(QStringLiteral("A-4002")), {}));
    items->acSelect->Execute();
    Application()->ProcessMessages();
    if (editing(lines->State())) lines->Post();
    EXPECT_EQ(lines->RecordCount(), 4);
    EXPECT_EQ(text(lines, "Code"), "A-4002");
    // The quantity of the scan is not applied on this path.
    EXPECT_NE(text(lines, "Quantity"), "5");
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DPL-2")), {}));
    EXPECT_EQ(text(lines, "Code"), "A-2001");
    doc->acCancel->Execute();
}
}   // namespace EditDocumentTestUnit
