// The report preview window without a renderer: navigation and its enabled rules, the page-range controls, the
// keys, the zoom and page edits, the print settings written into the snapshot before it prints, saving and
// opening snapshots.
#include "base/print/uPrintPreview.h"

#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PrintPreviewTestUnit {

namespace {

// The printer service of the tests: two printers, one of them printing on both sides; every job is kept.
class TFakePrinters : public IReportPrinters {
public:
    // The position in this list is also the index in the window's printer box: 0 is Office and 1
    // is Duplex. Some tests select by that number.
    QStringList Printers() override { return {QStringLiteral("Office"), QStringLiteral("Duplex")}; }
    QString DefaultPrinter() override { return QStringLiteral("Office"); }
    bool SupportsDuplex(const QString &Printer) override { return Printer == QLatin1String("Duplex"); }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &Error) override
    {
        // A refusal returns before anything is stored, so Docs and Jobs hold successful prints
        // alone. Both are appended together, and the same index in each belongs to the same job.
        if (Refuse) {
            Error = QStringLiteral("the printer is off");
            return false;
        }
        Docs.push_back(Doc);
        Jobs.push_back(Job);
        return true;
    }
    bool SetupDialog(const QString &Printer) override
    {
        // Records which printer was asked for, so that a test can compare it with the one chosen
        // in the window.
        SetupAsked << Printer;
        return true;
    }
    std::vector<TReportDocument> Docs;
    std::vector<TReportPrintJob> Jobs;
    QStringList SetupAsked;
    bool Refuse = false;
};

// Builds a snapshot with the given number of pages, each with one text that names its own number.
// The export tests look for "Страница 2" to see that the second page was written.
TReportDocument document(int pages)
{
    TReportDocument doc;
    doc.Title = QStringLiteral("Справка");
    doc.Copies = 7;   // distinct from every value a case writes, so an untouched header shows
    doc.Collate = true;
    doc.Duplex = TReportDuplex::Default;
    for (int i = 0; i < pages; ++i) {
        TReportPage p;
        TPageItem t;
        t.Box = QRectF(1, 1, 4, 0.3);
        t.Text = QStringLiteral("Страница %1").arg(i + 1);
        p.Items.push_back(t);
        doc.Pages.push_back(p);
    }
    return doc;
}

// The scripted dialogs, with the file kind the user picks in the save dialog.
class TPickingUIService : public TScriptedUIService {
public:
    // Zero leaves the filter index of the request alone. Other values count from 1, as the filters
    // of a file dialog do.
    int PickFilterIndex = 0;
    bool SaveFileDialog(TFileDialogRequest &request) override
    {
        // The scripted answer comes first, so that a cancelled dialog keeps its request unchanged.
        const bool chosen = TScriptedUIService::SaveFileDialog(request);
        if (chosen && PickFilterIndex > 0) request.FilterIndex = PickFilterIndex;
        return chosen;
    }
};

// Replaces the printer service and supplies a report system, then opens the window over a stream
// that the tests can inspect byte by byte.
class PrintPreviewTest : public UiTestOf<TPickingUIService> {
protected:
    void SetUp() override
    {
        UiTestOf::SetUp();
        // The service is shared by the whole program, so it is set before a window is opened and
        // taken back in TearDown, while the printers member still exists.
        SetReportPrinters(&printers);
        system = new TRvSystem(nullptr);
        // Two copies here against seven in the document let the tests see which of the two a value
        // was taken from, and whether it was put back after printing.
        system->SystemPrinter.Copies = 2;
    }
    void TearDown() override
    {
        // The window goes first because it holds pointers to the report system and the stream.
        // Tests that delete the window themselves set form to null, which makes this delete
        // harmless.
        delete form;
        delete system;
        SetReportPrinters(nullptr);
        UiTestOf::TearDown();
    }
    // A window over a snapshot stream of n pages, shown.
    TfPrintPreview *open(int pages)
    {
        // The stream is a member because the window works on it through a pointer and printing
        // writes into it. The copy in original keeps the bytes as they were for comparison.
        stream = ReportSnapshot::Save(document(pages));
        original = stream;
        form = New<TfPrintPreview>(nullptr);
        form->ReportSystem = system;
        form->FInputStream = &stream;
        // The function returns a value, so a fatal check is not possible here and the failure is
        // recorded while the test goes on.
        EXPECT_TRUE(form->InitFromRPSystem());
        form->Show();
        return form;
    }
    TFakePrinters printers;
    TRvSystem *system = nullptr;
    TfPrintPreview *form = nullptr;
    QByteArray stream, original;
};

// One row gives the page count, the page shown and the expected state of the four navigation
// actions.
struct NavCase {
    const char *name;
    int pages;
    int page;
    bool first, previous, next, last;
};

}   // namespace

TEST_F(PrintPreviewTest, NavigationIsEnabledByThePageShownAndTheCount)
{
    const NavCase cases[] = {
        {"one page: nothing to go to", 1, 1, false, false, false, false},
        {"first of three", 3, 1, false, false, true, true},
        {"middle of three", 3, 2, true, true, true, true},
        {"last of three", 3, 3, true, true, false, false},
    };
    for (const NavCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own window, since the page count is fixed when the snapshot is
        // loaded.
        open(c.pages);
        form->ScrollBox1->SetCurrentPage(c.page);
        // The page was set directly on the preview and not through an action, so the buttons and
        // the page fields are refreshed by hand before they are checked.
        form->SetButtonState();
        EXPECT_EQ(form->actnPage_First->Enabled(), c.first);
        EXPECT_EQ(form->actnPage_Previous->Enabled(), c.previous);
        EXPECT_EQ(form->actnPage_Next->Enabled(), c.next);
        EXPECT_EQ(form->actnPage_Last->Enabled(), c.last);
        EXPECT_EQ(form->edPageCur->Text(), QString::number(c.page));
        EXPECT_EQ(form->edPageTotal->Text(), QString::number(c.pages));
        delete form;
        // Cleared so that neither the next round nor TearDown works with the deleted window.
        form = nullptr;
    }
}

TEST_F(PrintPreviewTest, TheActionsGoThroughThePagesAndTheShortcutsReachThem)
{
    open(3);
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 1);
    form->actnPage_Next->Execute();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 2);
    form->actnPage_Last->Execute();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 3);
    // No SetButtonState is called here: going through the actions has to update the enabled state
    // by itself.
    EXPECT_FALSE(form->actnPage_Next->Enabled());
    form->actnPage_Previous->Execute();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 2);
    form->actnPage_First->Execute();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 1);
    // Ctrl+End and Ctrl+PgUp through the form's shortcut route.
    form->ScrollBox1->SetFocus();
    // The focus is in the page area, where the bare End key scrolls. With Ctrl the key must reach
    // the form's action and change the page.
    form->ScrollBox1->PressKey(VK_END, ssCtrl);
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 3);
    form->ScrollBox1->PressKey(VK_PRIOR, ssCtrl);
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 2);
    EXPECT_EQ(ShortCutToText(form->actnZoom_PageWidth->ShortCut()), QStringLiteral("Ctrl+W"));
    EXPECT_EQ(ShortCutToText(form->actnPage_Next->ShortCut()), QStringLiteral("Ctrl+PgDn"));
}

// One row gives a choice in the page box and the layout that it must produce.
struct RangeCase {
    int index;
    bool pageList, rangeLabels, spinsEnabled;
    int height;
};

TEST_F(PrintPreviewTest, ThePageRangeChoiceArrangesItsControls)
{
    open(4);
    EXPECT_EQ(form->cbPages->Items()->Count(), 3);
    // The range starts out covering the whole report, so its upper end equals the page count.
    EXPECT_EQ(form->edPageTo->Value(), 4);
    EXPECT_EQ(form->edPageFrom->MaxValue(), 4);
    EXPECT_EQ(form->edDuplicates->Value(), 2);   // the report system's copies
    // Choice 0 prints all pages and needs no further controls, so the group shrinks to 44. Choice
    // 1 shows the from and to labels and enables the spin edits, and choice 2 shows the page list
    // instead; both need the taller group of 71.
    const RangeCase cases[] = {{0, false, false, false, 44}, {1, false, true, true, 71}, {2, true, false, false, 71}};
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.index);
        form->cbPages->SetItemIndex(c.index);
        // The change handler is called explicitly after the index is set from code, so the test
        // does not rely on the setter raising the event.
        form->cbPagesChange(form->cbPages);
        EXPECT_EQ(form->edPageNo->Visible(), c.pageList);
        EXPECT_EQ(form->lblPageFrom->Visible(), c.rangeLabels);
        EXPECT_EQ(form->lblPageTo->Visible(), c.rangeLabels);
        EXPECT_EQ(form->edPageFrom->Enabled(), c.spinsEnabled);
        EXPECT_EQ(form->edPageTo->Enabled(), c.spinsEnabled);
        EXPECT_EQ(form->gbPages->Height(), c.height);
    }
}

// One row gives a typed character, whether it gets through to the control, and the state of the
// window afterwards.
struct CharCase {
    const char *name;
    QChar ch;
    bool passes;   // reaches the focused control
    int page;      // the page shown afterwards
    bool closed;
};

TEST_F(PrintPreviewTest, TypedLettersNavigateOrCloseAndOnlyNumberCharactersReachTheControls)
{
    // All cases start on page 2 of 3, the one page from which first, last, next and previous all
    // move. Letters work in either case: "E" goes to page 3 and "P" to page 1.
    const CharCase cases[] = {
        {"e: the last page", QLatin1Char('e'), false, 3, false},
        {"E too", QLatin1Char('E'), false, 3, false},
        {"n: the next page", QLatin1Char('n'), false, 3, false},   // from page 2
        {"p: the previous page", QLatin1Char('P'), false, 1, false},
        {"b: the first page", QLatin1Char('b'), false, 1, false},
        {"a letter without a meaning is swallowed", QLatin1Char('q'), false, 2, false},
        {"a digit passes", QLatin1Char('5'), true, 2, false},
        {"a minus passes", QLatin1Char('-'), true, 2, false},
        {"a comma passes", QLatin1Char(','), true, 2, false},
        {"x closes", QLatin1Char('x'), false, 2, true},
        {"Esc closes", QChar(VK_ESCAPE), false, 2, true},
    };
    for (const CharCase &c : cases) {
        SCOPED_TRACE(c.name);
        open(3);
        form->ScrollBox1->SetCurrentPage(2);
        // The focus sits in an edit on purpose: letters must act as commands even there, while
        // characters used in numbers have to arrive in the edit.
        form->edPageCur->SetFocus();
        // Just the character is sent, with zero for the key and the shift state, so the result
        // comes from the handling of characters and not of key codes.
        const TKeyAnswer a = form->edPageCur->DispatchKeyDown(0, 0, c.ch);
        // A character has passed when it was neither consumed nor replaced by another one.
        EXPECT_EQ(!a.Consumed && a.Char == c.ch, c.passes);
        EXPECT_EQ(form->ScrollBox1->CurrentPage(), c.page);
        EXPECT_EQ(form->FormClosed, c.closed);
        // Closing hides the window but does not destroy it, so it can still be examined and is
        // deleted below.
        EXPECT_EQ(form->Visible(), !c.closed);
        delete form;
        form = nullptr;
    }
}

TEST_F(PrintPreviewTest, ScrollKeysOfTheFormMoveThePageAreaAndTurnPages)
{
    open(2);
    // A fixed viewport makes the scrolling predictable: one press of Page Down moves by its
    // height, from 0 to 300.
    form->ScrollBox1->SetViewport(400, 300);
    form->ScrollBox1->SetFocus();
    form->ScrollBox1->PressKey(VK_NEXT);
    EXPECT_EQ(form->ScrollBox1->VertPos(), 300);
    form->ScrollBox1->PressKey(VK_END);
    EXPECT_EQ(form->ScrollBox1->VertPos(), form->ScrollBox1->VertMax());
    // At the bottom of a page the same key turns to the next page and starts at its top, so the
    // position returns to 0.
    form->ScrollBox1->PressKey(VK_NEXT);
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 2);
    EXPECT_EQ(form->ScrollBox1->VertPos(), 0);
    // Turning a page by scrolling must also update the page edit, as the actions do.
    EXPECT_EQ(form->edPageCur->Text(), QStringLiteral("2"));
}

TEST_F(PrintPreviewTest, TheZoomEditTakesOneDecimalAndEnterAppliesItFullySelected)
{
    open(1);
    form->edZoomEdit->SetFocus();
    form->edZoomEdit->SetText(QStringLiteral("150"));
    // Enter applies the text and writes it back with one decimal. "150" becomes "150.0", and the
    // selection of five characters covers all of it, so the next digit typed replaces the value.
    form->edZoomEdit->PressKey(VK_RETURN);
    EXPECT_DOUBLE_EQ(form->ScrollBox1->ZoomFactor(), 150.0);
    EXPECT_EQ(form->edZoomEdit->Text(), QStringLiteral("150.0"));
    EXPECT_EQ(form->edZoomEdit->SelStart(), 0);
    EXPECT_EQ(form->edZoomEdit->SelLength(), 5);
    // A second decimal digit is refused while nothing is selected; the first is taken.
    form->edZoomEdit->SetText(QStringLiteral("12.5"));
    // The selection is removed first because typing over selected text replaces it, and then a
    // further digit would be allowed.
    form->edZoomEdit->SetSelLength(0);
    form->edZoomEdit->TypeChar(QLatin1Char('3'));
    EXPECT_EQ(form->edZoomEdit->Text(), QStringLiteral("12.5"));
    form->edZoomEdit->SetText(QStringLiteral("12."));
    // Here the point is already typed but no decimal follows, so one digit is accepted.
    form->edZoomEdit->TypeChar(QLatin1Char('3'));
    EXPECT_EQ(form->edZoomEdit->Text(), QStringLiteral("12.3"));
    // Leaving the edit applies it; a text that is no number changes nothing.
    form->ScrollBox1->SetFocus();
    EXPECT_DOUBLE_EQ(form->ScrollBox1->ZoomFactor(), 12.3);
    form->edZoomEdit->SetFocus();
    form->edZoomEdit->SetText(QStringLiteral("abc"));
    form->ScrollBox1->SetFocus();
    // The zoom stays as it was, and the edit is put back to the value in force, so it does not go
    // on showing the refused text.
    EXPECT_DOUBLE_EQ(form->ScrollBox1->ZoomFactor(), 12.3);
    EXPECT_EQ(form->edZoomEdit->Text(), QStringLiteral("12.3"));
    // One step of zooming in adds 10 to the present value, from 12.3 to 22.3, and does not snap to
    // a round number.
    form->actnZoom_In->Execute();
    EXPECT_EQ(form->edZoomEdit->Text(), QStringLiteral("22.3"));
}

TEST_F(PrintPreviewTest, ThePageEditShowsTheTypedPageAndRefusesAPoint)
{
    open(3);
    form->edPageCur->SetFocus();
    form->edPageCur->SetText(QStringLiteral("3"));
    // A page number is a whole number, so the point is refused here, unlike in the zoom edit.
    form->edPageCur->TypeChar(QLatin1Char('.'));
    EXPECT_EQ(form->edPageCur->Text(), QStringLiteral("3"));
    form->edPageCur->PressKey(VK_RETURN);
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 3);
    // The text "3" has one character, so a length of 1 means that all of it is selected, as after
    // Enter in the zoom edit.
    EXPECT_EQ(form->edPageCur->SelLength(), 1);
    // Leaving the edit with a text that is no number keeps the page and restores its number.
    form->edPageCur->SetText(QStringLiteral("zz"));
    form->ScrollBox1->SetFocus();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 3);
    EXPECT_EQ(form->edPageCur->Text(), QStringLiteral("3"));
}

// The three radio buttons of the duplex group; dxDefault stands for leaving the document's own
// setting alone.
enum TDuplexChoice { dxDefault, dxOn, dxOff };

// One row gives what the user enters, the setups that the report system allows, and what the
// snapshot's header must hold after printing.
struct PrintCase {
    const char *name;
    const char *copies;
    bool collate;
    const char *printer;
    TDuplexChoice duplex;
    uint16_t setups;
    int copiesWritten;    // -1: the header's own
    int collateWritten;   // -1: the header's own
    int duplexWritten;    // -1: the header's own
};

TEST_F(PrintPreviewTest, PrintingWritesCopiesCollationAndDuplexIntoTheSnapshotFirst)
{
    // The header keeps collation in byte 53, duplex in byte 54 and the copies in bytes 55 and 56,
    // the low byte first. For 300 copies that is 44 in byte 55 and 1 in byte 56, as 44 + 256 =
    // 300. A value that the user left empty, that is no number, or that the setups do not allow
    // must leave its bytes untouched.
    const PrintCase cases[] = {
        {"3 copies, not collated", "3", false, "Office", dxDefault, ssAllSetups, 3, 0, -1},
        {"copies emptied: offset 55 as it was", "", true, "Office", dxDefault, ssAllSetups, -1, 1, -1},
        {"copies not a number", "три", true, "Office", dxDefault, ssAllSetups, -1, 1, -1},
        {"300 copies take both bytes", "300", true, "Office", dxDefault, ssAllSetups, 300, 1, -1},
        {"duplex default on a duplex printer leaves 54", "1", true, "Duplex", dxDefault, ssAllSetups, 1, 1, -1},
        {"duplex on", "1", true, "Duplex", dxOn, ssAllSetups, 1, 1, 1},
        {"duplex off", "1", true, "Duplex", dxOff, ssAllSetups, 1, 1, 0},
        {"a printer without duplex never writes 54", "1", true, "Office", dxOn, ssAllSetups, 1, 1, -1},
        {"copies not allowed", "3", false, "Duplex", dxOn, ssAllSetups & ~ssAllowCopies, -1, 0, 1},
        {"collation not allowed", "3", false, "Duplex", dxOn, ssAllSetups & ~ssAllowCollate, 3, -1, 1},
        {"duplex not allowed", "3", false, "Duplex", dxOn, ssAllSetups & ~ssAllowDuplex, 3, 0, -1},
    };
    for (const PrintCase &c : cases) {
        SCOPED_TRACE(c.name);
        printers.Docs.clear();
        printers.Jobs.clear();
        // Set before the window is opened, so that it applies from the moment the window reads the
        // report system.
        system->SystemSetups = c.setups;
        open(2);
        form->cbPrinters->SetItemIndex(form->cbPrinters->Items()->IndexOf(QString::fromUtf8(c.printer)));
        form->cbPrintersChange(form->cbPrinters);
        // The duplex group follows the printer: it is enabled for the one that supports printing
        // on both sides.
        EXPECT_EQ(form->gbDuplex->Enabled(), QString::fromUtf8(c.printer) == QLatin1String("Duplex"));
        form->edDuplicates->SetText(QString::fromUtf8(c.copies));
        form->chkCollateCK->SetChecked(c.collate);
        (c.duplex == dxOn        ? form->rbDuplexOn
             : c.duplex == dxOff ? form->rbDuplexOff
                                 : form->rbDuplexDefault)
            ->SetChecked(true);
        form->actnFile_Print->Execute();
        // The window is not deleted in this round if the check fails; TearDown then does it,
        // because form still points to it.
        ASSERT_EQ(printers.Jobs.size(), 1u);
        EXPECT_EQ(printers.Jobs[0].Printer, QString::fromUtf8(c.printer));
        // The cast to an unsigned byte is needed because QByteArray holds char, which may be
        // signed: a byte above 127 would otherwise come out negative.
        const auto byte = [&](int at) { return int(uint8_t(stream[at])); };
        const int copies = byte(55) | (byte(56) << 8);
        // Read from the untouched copy, this is the 7 that the document was built with, which no
        // case writes.
        const int originalCopies = int(uint8_t(original[55])) | (int(uint8_t(original[56])) << 8);
        EXPECT_EQ(copies, c.copiesWritten < 0 ? originalCopies : c.copiesWritten);
        EXPECT_EQ(byte(53), c.collateWritten < 0 ? int(uint8_t(original[53])) : c.collateWritten);
        EXPECT_EQ(byte(54), c.duplexWritten < 0 ? int(uint8_t(original[54])) : c.duplexWritten);
        // The service printed what the header now says.
        EXPECT_EQ(printers.Docs[0].Copies, copies);
        EXPECT_EQ(printers.Docs[0].Collate, byte(53) == 1);
        // Nothing else of the stream changed.
        QByteArray rest = stream, restOriginal = original;
        // The four bytes that may change are zeroed in both copies. Comparing what is left then
        // covers every other byte as well as the length of the stream.
        for (int at : {53, 54, 55, 56}) rest[at] = restOriginal[at] = 0;
        EXPECT_EQ(rest, restOriginal);
        // The report system's settings are put back, and the window closes after printing.
        EXPECT_EQ(system->SystemPrinter.Copies, 2);
        EXPECT_FALSE(form->Visible());
        delete form;
        form = nullptr;
    }
}

// One row gives the state of the range controls and the first page, last page and page list that
// the job must carry.
struct RangeJobCase {
    int choice;
    const char *list;
    int from, to;
    int wantFirst, wantLast;
    const char *wantList;
};

TEST_F(PrintPreviewTest, ThePageRangeGoesToThePrintJob)
{
    // All rows leave 2 and 3 in the range edits, yet the first and the third must ignore them and
    // send 1 to 99999. That upper bound stands for an open end, as the report has just four pages.
    const RangeJobCase cases[] = {
        {0, "", 2, 3, 1, 99999, ""},             // every page
        {1, "", 2, 3, 2, 3, ""},                 // from - to
        {2, "1,3-4", 2, 3, 1, 99999, "1,3-4"},   // listed pages
    };
    for (const RangeJobCase &c : cases) {
        SCOPED_TRACE(c.choice);
        printers.Jobs.clear();
        open(4);
        form->cbPages->SetItemIndex(c.choice);
        form->cbPagesChange(form->cbPages);
        form->edPageNo->SetText(QString::fromUtf8(c.list));
        // The edits are filled in for every choice, also where they are disabled, to show that a
        // disabled control has no influence on the job.
        form->edPageFrom->SetValue(c.from);
        form->edPageTo->SetValue(c.to);
        form->actnFile_Print->Execute();
        ASSERT_EQ(printers.Jobs.size(), 1u);
        EXPECT_EQ(printers.Jobs[0].FirstPage, c.wantFirst);
        EXPECT_EQ(printers.Jobs[0].LastPage, c.wantLast);
        EXPECT_EQ(printers.Jobs[0].PageList, QString::fromUtf8(c.wantList));
        delete form;
        form = nullptr;
    }
}

TEST_F(PrintPreviewTest, APrinterThatFailsIsSaidAndTheWindowStays)
{
    printers.Refuse = true;
    open(1);
    // The text comes from the Error that the service filled in, so the user sees the printer's own
    // reason.
    ui.ExpectMessage(mrOk, QStringLiteral("the printer is off"));
    form->actnFile_Print->Execute();
    EXPECT_TRUE(form->Visible());
    // Printing changes the report system's settings for a while, and they have to be put back on
    // the failing path too.
    EXPECT_EQ(system->SystemPrinter.Copies, 2);
}

TEST_F(PrintPreviewTest, PrintAndSaveFollowTheReportSystemsOptions)
{
    // The options are replaced as a whole, so those that permit printing and saving are missing.
    // This is done before the window opens.
    system->SystemOptions = soPreviewModal;
    open(2);
    EXPECT_FALSE(form->actnFile_Print->Enabled());
    EXPECT_FALSE(form->actnFile_Save->Enabled());
    EXPECT_TRUE(form->actnFile_Open->Enabled());
    // Executing a disabled action must do nothing, so a shortcut cannot get around the option.
    form->actnFile_Print->Execute();
    EXPECT_TRUE(printers.Jobs.empty());
}

TEST_F(PrintPreviewTest, SavingTheSnapshotWritesAByteIdenticalCopyAndStaysOnThePage)
{
    open(3);
    form->ScrollBox1->SetCurrentPage(2);
    const QString file = TestScratchFolder(QStringLiteral("preview")) + QStringLiteral("/copy.ndr");
    // The scratch folder can hold a file from an earlier run, which would otherwise pass for a
    // fresh copy.
    QFile::remove(file);
    ui.ExpectSaveFile(file);
    form->actnFile_Save->Execute();
    const TShownItem &shown = ui.Shown().last();
    EXPECT_TRUE(shown.File.Filter.startsWith(QStringLiteral("Файлове на справки (*.ndr)|*.ndr")));
    EXPECT_EQ(shown.File.Title, QStringLiteral("Запис на файл"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The snapshot kind writes the stream itself without going through a renderer, so the bytes
    // must match exactly.
    EXPECT_EQ(f.readAll(), stream);
    // Saving must not take the reader away from the page being shown.
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 2);
    // A cancelled dialog writes nothing.
    QFile::remove(file);
    ui.ExpectSaveFile(QString());
    form->actnFile_Save->Execute();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PrintPreviewTest, SavingWithAnotherKindWritesThroughThatRendererInTheOrderTheFilterListsThem)
{
    open(2);
    const std::vector<TReportRenderer> &renderers = ReportRenderers();
    ASSERT_GE(renderers.size(), 1u);
    const QString folder = TestScratchFolder(QStringLiteral("preview"));
    for (size_t i = 0; i < renderers.size(); ++i) {
        // A renderer's filter consists of a description and a pattern separated by a bar. Section
        // 1 is the pattern.
        const QString pattern = renderers[i].Filter.section(QLatin1Char('|'), 1, 1);   // "*.pdf"
        // Dropping the star turns "*.pdf" into ".pdf", which makes the file name "/export.pdf".
        const QString file = folder + QStringLiteral("/export") + pattern.mid(1);
        QFile::remove(file);
        // The dialog counts its filters from 1 and the first is the snapshot kind, so renderer 0
        // is filter 2 and renderer i is i + 2.
        ui.PickFilterIndex = int(i) + 2;
        ui.ExpectSaveFile(file);
        form->actnFile_Save->Execute();
        // The renderers come after the snapshot kind in their own order, so the text of the last
        // one ends the filter.
        EXPECT_TRUE(ui.Shown().last().File.Filter.endsWith(renderers.back().Filter));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_GT(bytes.size(), 0);
        EXPECT_NE(bytes, stream);   // a file of its own kind, not the snapshot
        // These two kinds hold their text in readable form, so the second page can be searched
        // for. A PDF is recognised by its opening bytes instead.
        if (pattern == QLatin1String("*.txt") || pattern == QLatin1String("*.html"))
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("Страница 2"))) << pattern.toStdString();
        if (pattern == QLatin1String("*.pdf")) EXPECT_TRUE(bytes.startsWith("%PDF"));
    }
}

TEST_F(PrintPreviewTest, OpeningASnapshotShowsItsPagesAndNamesItAndAFileThatIsNoneChangesNothing)
{
    open(1);
    const QString folder = TestScratchFolder(QStringLiteral("preview"));
    const QString file = folder + QStringLiteral("/five.ndr");
    {
        // The inner block closes the file before the window opens it, so all the bytes written
        // have reached the disk.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ReportSnapshot::Save(document(5)));
    }
    // The caption is put together from the application's title and the bare file name, without the
    // folder.
    Application()->SetTitle(QStringLiteral("Corvan"));
    ui.ExpectOpenFile(file);
    form->actnFile_Open->Execute();
    EXPECT_EQ(form->ScrollBox1->PageCount(), 5);
    EXPECT_TRUE(form->FAlternateNdrLoaded);
    EXPECT_EQ(form->Caption(), QStringLiteral("Corvan - [ five.ndr ]"));
    EXPECT_EQ(form->edPageTotal->Text(), QStringLiteral("5"));

    const QString junk = folder + QStringLiteral("/junk.ndr");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a report at all");
    }
    ui.ExpectMessage(mrOk, QStringLiteral("junk.ndr"));
    // A file that is no snapshot is refused with a message naming it, and the five pages loaded
    // before stay with their caption. The window must not be emptied before the new file has
    // proved readable.
    EXPECT_FALSE(form->OpenFile(junk));
    EXPECT_EQ(form->ScrollBox1->PageCount(), 5);
    EXPECT_EQ(form->Caption(), QStringLiteral("Corvan - [ five.ndr ]"));
    ui.ExpectMessage(mrOk, QStringLiteral("missing.ndr"));
    EXPECT_FALSE(form->OpenFile(folder + QStringLiteral("/missing.ndr")));
}

TEST_F(PrintPreviewTest, PrinterSettingsAreAskedOfTheChosenPrinter)
{
    open(1);
    form->cbPrinters->SetItemIndex(1);
    // Choosing a printer passes its name on to the report system at once, without waiting for the
    // printing.
    form->cbPrintersChange(form->cbPrinters);
    EXPECT_EQ(system->SystemPrinter.Printer, QStringLiteral("Duplex"));
    EXPECT_TRUE(form->PrinterSupportsDuplex());
    form->lblPrinterSettings->Click();
    // The dialog is asked for exactly once and for the printer chosen in the box, not for the
    // default one, which is Office.
    EXPECT_EQ(printers.SetupAsked, QStringList{QStringLiteral("Duplex")});
}

TEST_F(PrintPreviewTest, AFileNamedForAKindIsWrittenAsThatKindWhateverFilterWasChosen)
{
    open(2);
    const QString folder = TestScratchFolder(QStringLiteral("preview"));
    // Each row pairs a file name with a filter that says something else: "/named.pdf" with the
    // snapshot filter 1, "/named.ndr" with filter 2, the first renderer. The extension wins each
    // time, in capitals as well. An empty starts means that the opening bytes are not checked.
    const struct {
        const char *name;
        int filter;   // the filter left chosen in the dialog
        const char *starts;
    } cases[] = {{"/named.pdf", 1, "%PDF"}, {"/NAMED.PDF", 1, "%PDF"}, {"/named.ndr", 2, ""}, {"/named.txt", 1, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QString::fromUtf8(c.name);
        QFile::remove(file);
        ui.PickFilterIndex = c.filter;
        ui.ExpectSaveFile(file);
        form->actnFile_Save->Execute();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (*c.starts) EXPECT_TRUE(bytes.startsWith(c.starts));
        // With filter 2 chosen, equality with the stream shows that the renderer was not used.
        if (QString::fromUtf8(c.name).endsWith(QLatin1String(".ndr"))) EXPECT_EQ(bytes, stream);
        if (QString::fromUtf8(c.name).endsWith(QLatin1String(".txt")))
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("Страница 2")));
    }
}

TEST_F(PrintPreviewTest, ThePrinterSettingsLinkIsALinkUnderThePointerAndGreyedWithoutAPrinter)
{
    open(1);
    TLabel *link = form->lblPrinterSettings;
    form->cbPrinters->SetItemIndex(0);
    form->cbPrintersChange(form->cbPrinters);
    // Called after each change of printer made from code, as the colour, the cursor and the
    // enabled state of the link are set there.
    form->SetButtonState();
    EXPECT_TRUE(link->Enabled());
    EXPECT_EQ(link->Font()->Color(), clBlue);
    link->MouseEnter();
    // Moving the pointer over the link underlines it and leaving takes the underline away; the
    // colour stays blue all the while.
    EXPECT_EQ(link->Font()->Style(), TFontStyles(fsUnderline));
    link->MouseLeave();
    EXPECT_EQ(link->Font()->Style(), TFontStyles());
    EXPECT_EQ(link->Font()->Color(), clBlue);
    // No printer chosen: the link shows that it cannot act, and stays so under the pointer.
    form->cbPrinters->SetItemIndex(-1);
    form->SetButtonState();
    EXPECT_FALSE(link->Enabled());
    EXPECT_EQ(link->Font()->Color(), clGrayText);
    EXPECT_EQ(link->Cursor(), crDefault);
    link->MouseEnter();
    EXPECT_EQ(link->Font()->Style(), TFontStyles());
    // Choosing a printer again must restore all that the disabled state changed: the enabled flag,
    // the blue colour and the hand cursor.
    form->cbPrinters->SetItemIndex(1);
    form->SetButtonState();
    EXPECT_TRUE(link->Enabled());
    EXPECT_EQ(link->Font()->Color(), clBlue);
    EXPECT_EQ(link->Cursor(), crHandPoint);
}

}   // namespace PrintPreviewTestUnit
