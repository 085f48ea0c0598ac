// The print-form choice dialogs headless: the items and their pictures, sorting and choosing by id, the printers
// of the report printer service with the current one, copies, preview and the per-quantity choice, confirming by a
// double click, and the item objects going with the dialog.
#include "base/print/uSelectPF.h"

#include "base/print/ImageListBox.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/report/ReportPrinters.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SelectPFTestUnit {

// A printer service with named printers and a default one; it prints nothing.
class TFakePrinters : public IReportPrinters {
public:
    // The names and the default are open to the tests, which change them while the service is
    // installed. Dialogs filled later then see the new list.
    QStringList Names;
    QString Default;
    QStringList Printers() override { return Names; }
    QString DefaultPrinter() override { return Default; }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &, const TReportPrintJob &, QString &Error) override
    {
        Error = QStringLiteral("no printing here");
        return false;
    }
    bool SetupDialog(const QString &) override { return false; }
};

// Installs the fake printers for one test and gives the dialogs an owner. The service keeps only a
// pointer to the member, so TearDown() removes it before the fixture is destroyed.
class SelectPFTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        printers.Names = {"Склад HP", "Офис Canon", "Етикети Zebra"};
        printers.Default = "Офис Canon";
        SetReportPrinters(&printers);
        // The current printer is kept outside the dialogs. It is cleared before and after each
        // test so that a choice made in one does not decide the next.
        SetCurrentReportPrinter(QString());
        owner = New<TForm>(nullptr);
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        SetReportPrinters(nullptr);
        SetCurrentReportPrinter(QString());
        UiTest::TearDown();
    }
    TFakePrinters printers;
    TForm *owner = nullptr;
};

TEST_F(SelectPFTest, TheDialogIsBuiltWithItsCaptionsLimitsAndAHiddenPerQuantityChoice)
{
    auto *d = New<TfSelectPF>(owner);
    EXPECT_EQ(d->Caption(), "Избор на печатна форма");
    EXPECT_EQ(d->gbPrintForms->Caption(), "Печатни форми");
    EXPECT_EQ(d->gbSettings->Caption(), "Настройки");
    EXPECT_EQ(d->chbPreview->Caption(), "Преглед");
    EXPECT_EQ(d->lblPrinter->Caption(), "Принтер");
    EXPECT_EQ(d->rbPrintExactQty->Caption(), "Брой копия:");
    EXPECT_EQ(d->rbPrintLblForEachQty->Caption(), "Печат на отделен етикет за всяка бройка");
    EXPECT_EQ(d->btnOk->Caption(), "Ok");
    EXPECT_EQ(d->btnCancel->Caption(), "Отказ");
    // Enter presses the default button and Esc the cancelling one, so these two properties and the
    // modal result are what the keyboard relies on.
    EXPECT_TRUE(d->btnOk->Default());
    EXPECT_EQ(d->btnOk->ModalResult(), mrOk);
    EXPECT_TRUE(d->btnCancel->Cancel());
    EXPECT_FALSE(d->rbPrintLblForEachQty->Visible());
    EXPECT_FALSE(d->btnHelp->Visible());
    EXPECT_EQ(d->seNumberOfCopies->Value(), 1);
    EXPECT_EQ(d->Copies(), 1);
    // Values outside the range are brought to its nearest end: 0 gives 1 copy and 5000 gives 1000.
    d->seNumberOfCopies->SetValue(0);
    EXPECT_EQ(d->Copies(), 1) << "no fewer than one copy";
    d->seNumberOfCopies->SetValue(5000);
    EXPECT_EQ(d->Copies(), 1000) << "no more than a thousand";
    ASSERT_NE(d->ilPrintForms, nullptr);
    EXPECT_EQ(d->lbPrintForms->Images(), d->ilPrintForms);
    // Two pictures are needed: index 0 for print forms and index 1 for web reports, as the rows of
    // the next test show.
    EXPECT_EQ(d->ilPrintForms->Count(), 2);
    FreeComponentNow(d);
}

TEST_F(SelectPFTest, ItemsCarryTheirIdsKindsAndPicturesThroughSortingAndChoosingById)
{
    auto *d = New<TfSelectPF>(owner);
    d->AddPrintForm("Фактура", "12");
    d->AddWebReport("Оборот по месеци", "turnover");
    d->AddPrintForm("амбалажен лист", "7");
    // The general form of adding, with the code and picture given by the caller. The other two
    // calls fill them in themselves: code "0" and picture 0 for a print form, "1" and 1 for a web
    // report.
    d->AddItem("Етикет", "31", "2", 0);
    ASSERT_EQ(d->Count(), 4);
    // "Фактура" is at row 0 before the sorting and at row 3 after it, so a kept index and a kept
    // item give different answers below.
    d->lbPrintForms->SetItemIndex(0);
    d->SortItems();
    struct TRow {
        const char *Text, *Id, *Code;
        int Image;
    };
    // The order ignores case: "амбалажен лист" comes first although it starts with a small letter.
    // By character codes the small letter would come after all the capitals used here and put it
    // last.
    const TRow rows[] = {{"амбалажен лист", "7", "0", 0},
                         {"Етикет", "31", "2", 0},
                         {"Оборот по месеци", "turnover", "1", 1},
                         {"Фактура", "12", "0", 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d->lbPrintForms->Items()->Strings(i), QString::fromUtf8(rows[i].Text));
        ASSERT_NE(d->Item(i), nullptr);
        EXPECT_EQ(d->Item(i)->id, rows[i].Id);
        EXPECT_EQ(d->Item(i)->Code, rows[i].Code);
        EXPECT_EQ(d->lbPrintForms->ItemImageIndex(i), rows[i].Image);
    }
    EXPECT_EQ(d->SelectedIndex(), 3) << "the chosen item stays chosen when sorted";
    EXPECT_FALSE(d->lbPrintForms->Sorted()) << "items added later go to the end";
    // Choosing by id moves the selection from row 3 to row 2. The failed search that follows must
    // leave it there.
    EXPECT_TRUE(d->SelectById("turnover"));
    EXPECT_EQ(d->SelectedItem()->Code, "1");
    EXPECT_FALSE(d->SelectById("99"));
    EXPECT_EQ(d->SelectedIndex(), 2) << "an unknown id leaves the choice";
    // With four items the valid indexes are 0 to 3. The first index past the end and a negative
    // one both give null instead of an error.
    EXPECT_EQ(d->Item(4), nullptr);
    EXPECT_EQ(d->Item(-1), nullptr);
    d->lbPrintForms->SetItemIndex(-1);
    EXPECT_EQ(d->SelectedItem(), nullptr);
    FreeComponentNow(d);
}

TEST_F(SelectPFTest, ThePrintersAreListedWhenShownAndAChoiceBecomesTheCurrentPrinterAtOnce)
{
    struct TCase {
        const char *Name;
        QString ChosenBefore;
        QString Selected;
    };
    // The chosen printer is used if the service still lists it, and otherwise the default is.
    // "Стар Epson" is not in the list, so "Офис Canon" is shown.
    for (const TCase &c : {TCase{"the service's default", QString(), "Офис Canon"},
                           TCase{"the one chosen last", "Етикети Zebra", "Етикети Zebra"},
                           TCase{"a chosen printer the service no longer knows", "Стар Epson", "Офис Canon"}}) {
        SCOPED_TRACE(c.Name);
        // Set before the dialog is shown, because that is when the printers are filled in and one
        // of them is selected.
        SetCurrentReportPrinter(c.ChosenBefore);
        auto *d = New<TfSelectPF>(owner);
        EXPECT_EQ(d->cbxSelectPrinter->Items()->Count(), 0) << "filled when shown";
        // The check is registered first, as it runs from within ShowModal(). It has to end the
        // dialog itself, here through Cancel, or the call would not return.
        ui.ExpectModal([&](TCustomForm *form) {
            auto *dialog = static_cast<TfSelectPF *>(form);
            EXPECT_EQ(dialog->cbxSelectPrinter->Items()->ToStringList(), printers.Names);
            EXPECT_EQ(dialog->SelectedPrinter(), c.Selected);
            dialog->btnCancel->Click();
        });
        EXPECT_EQ(d->ShowModal(), mrCancel);
        FreeComponentNow(d);
    }
    auto *d = New<TfSelectPF>(owner);
    // Fills the combo directly, without showing the dialog, so the choice can be tested without a
    // modal loop.
    d->FillPrinters();
    d->cbxSelectPrinter->SelectItem(0);
    EXPECT_EQ(CurrentReportPrinter(), "Склад HP") << "the user's choice in the combo";
    EXPECT_EQ(d->SelectedPrinter(), "Склад HP");
    FreeComponentNow(d);
    // The installed service is this same object, so emptying its lists is enough for the next
    // dialog to find no printers.
    printers.Names.clear();
    printers.Default.clear();
    d = New<TfSelectPF>(owner);
    d->FillPrinters();
    EXPECT_EQ(d->cbxSelectPrinter->Items()->Count(), 0);
    // "Склад HP" was made the current printer above, yet it is not offered when the service lists
    // nothing.
    EXPECT_EQ(d->SelectedPrinter(), QString()) << "no printer: none chosen";
    FreeComponentNow(d);
}

TEST_F(SelectPFTest, CopiesTickTheExactQuantityAndThePerQuantityChoiceCountsOnlyWhenShown)
{
    auto *d = New<TfSelectPF>(owner);
    EXPECT_TRUE(d->rbPrintExactQty->Checked());
    EXPECT_FALSE(d->PrintForEachQuantity());
    d->ShowPrintForEachQuantity(true);
    EXPECT_TRUE(d->rbPrintLblForEachQty->Visible());
    // The choice has to be visible before it counts, so it is shown first and clicked afterwards.
    d->rbPrintLblForEachQty->Click();
    EXPECT_TRUE(d->PrintForEachQuantity());
    EXPECT_FALSE(d->rbPrintExactQty->Checked()) << "one radio button of the two";
    // One step takes the copies from 1 to 2, and the change itself moves the tick to the other
    // radio button.
    d->seNumberOfCopies->StepUp();
    EXPECT_EQ(d->Copies(), 2);
    EXPECT_TRUE(d->rbPrintExactQty->Checked()) << "changing the copies ticks the exact quantity";
    EXPECT_FALSE(d->PrintForEachQuantity());
    // The button is ticked again and then hidden. The answer is still no, so
    // PrintForEachQuantity() depends on the visibility as well as on the tick.
    d->rbPrintLblForEachQty->Click();
    d->ShowPrintForEachQuantity(false);
    EXPECT_FALSE(d->PrintForEachQuantity()) << "a hidden choice is not the user's";
    EXPECT_FALSE(d->Preview());
    d->SetPreview(true);
    EXPECT_TRUE(d->chbPreview->Checked());
    EXPECT_TRUE(d->Preview());
    FreeComponentNow(d);
}

// Counts the destroyed counted stores. It is shared by the whole test unit, so it is set to zero
// before each part that reads it.
int freedStores = 0;
// An item object that reports its own destruction. The destructor overrides a virtual one, so it
// is counted even when the dialog deletes the object through a TIdStore pointer.
class TCountedIdStore : public TIdStore {
public:
    using TIdStore::TIdStore;
    ~TCountedIdStore() override { ++freedStores; }
};

TEST_F(SelectPFTest, ADoubleClickConfirmsAndTheItemObjectsGoWithEitherDialog)
{
    freedStores = 0;
    auto *d = New<TfSelectPF>(owner);
    // The stores are put into the list box directly, because the dialog's own adding methods take
    // only texts and ids and leave no place for a counted object.
    d->lbPrintForms->AddItem("Фактура", new TCountedIdStore("12", "0"), 0);
    d->lbPrintForms->AddItem("Оборот", new TCountedIdStore("turnover", "1"), 1);
    ui.ExpectModal([](TCustomForm *form) {
        auto *dialog = static_cast<TfSelectPF *>(form);
        // The click selects row 1 and the double click then confirms it, so both the result and
        // the chosen id are checked after the modal loop.
        dialog->lbPrintForms->ClickItem(1);
        dialog->lbPrintForms->DblClick();
    });
    ASSERT_EQ(d->ShowModal(), mrOk);
    // The chosen item belongs to the dialog and is destroyed with it, so the id has to be read
    // before the dialog is freed.
    EXPECT_EQ(d->SelectedItem()->id, "turnover");
    FreeComponentNow(d);
    EXPECT_EQ(freedStores, 2);

    freedStores = 0;
    auto *w = New<TfSelectWR>(owner);
    EXPECT_EQ(w->Caption(), "Избор на печатна форма");
    EXPECT_EQ(w->gbPrintForms->Caption(), "Печатни форми");
    EXPECT_EQ(w->btnOk->Caption(), "Ok");
    EXPECT_EQ(w->btnCancel->Caption(), "Отказ");
    // This list sorts by itself, unlike the one in TfSelectPF, so an item goes to its place as
    // soon as it is added and no sorting call is needed.
    EXPECT_TRUE(w->lbPrintForms->Sorted());
    w->lbPrintForms->Items()->AddObject("Продажби", new TCountedIdStore("sales"));
    w->AddItem("Наличности", "stock");
    w->lbPrintForms->Items()->AddObject("Вземания", new TCountedIdStore("due"));
    EXPECT_EQ(w->lbPrintForms->Items()->ToStringList(), (QStringList{"Вземания", "Наличности", "Продажби"}));
    // "Наличности" was added second of three and also ends up in the middle, at index 1, between
    // "Вземания" and "Продажби".
    EXPECT_EQ(w->Item(1)->id, "stock");
    ui.ExpectModal([](TCustomForm *form) {
        auto *dialog = static_cast<TfSelectWR *>(form);
        dialog->lbPrintForms->ClickItem(2);
        dialog->lbPrintForms->DblClick();
    });
    ASSERT_EQ(w->ShowModal(), mrOk);
    EXPECT_EQ(w->SelectedItem()->id, "sales");
    // The same dialog is shown again after it was confirmed: an earlier mrOk must not remain as
    // the result of the second showing.
    ui.ExpectModal([](TCustomForm *form) { static_cast<TfSelectWR *>(form)->btnCancel->Click(); });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    FreeComponentNow(w);
    EXPECT_EQ(freedStores, 2) << "the counted two (the third is a plain store, freed as well)";
}

}   // namespace SelectPFTestUnit
