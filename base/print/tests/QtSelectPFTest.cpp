// The print-form choice dialogs as a user works them, through real window events: an item chosen by a click,
// confirmed by Enter or the OK button, cancelled by Esc, the Cancel button or the close button; the printer, copies
// and preview set by mouse and keys; no window is left behind. A picture of each dialog goes to <build>/screenshots.
#include "base/print/uSelectPF.h"

#include "base/print/ImageListBox.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/ReportPrinters.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSelectPFTestUnit {

namespace re = realevents;

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A printer service with a fixed list. The default is the second of three names, so one step down
// in the combo reaches another printer. Print() reports failure with a text, and nothing reaches a
// real printer.
class TFakePrinters : public IReportPrinters {
public:
    QStringList Printers() override { return {"Склад HP", "Офис Canon", "Етикети Zebra"}; }
    QString DefaultPrinter() override { return "Офис Canon"; }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &, const TReportPrintJob &, QString &Error) override
    {
        Error = QStringLiteral("no printing here");
        return false;
    }
    bool SetupDialog(const QString &) override { return false; }
};

class QtSelectPFTest : public QtTest {
protected:
    // The fake service is installed and the current printer cleared before any dialog exists, so
    // each dialog starts from the service's default. Both settings live outside the fixture and
    // would otherwise carry over from another test.
    void SetUp() override
    {
        QtTest::SetUp();
        SetReportPrinters(&printers);
        SetCurrentReportPrinter(QString());
        owner = New<TForm>(nullptr);
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Контрагенти"));
        owner->Show();
        re::ProcessPending();
        // Counted after the owner is created, so the number includes it. expectNothingLeft()
        // compares with this value once a dialog has been freed.
        forms = Screen()->FormCount();
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        // The service was given a pointer to a member of this fixture, so it is taken back before
        // the fixture goes away.
        SetReportPrinters(nullptr);
        SetCurrentReportPrinter(QString());
        QtTest::TearDown();
    }
    // Makes a dialog with three items, sorted by text: row 0 is "4102", row 1 the web report and
    // row 2 "4101". Row 0 is chosen after sorting, since a choice made earlier would move along
    // with its item. The caller frees the dialog.
    TfSelectPF *filled()
    {
        auto *d = New<TfSelectPF>(owner);
        d->AddPrintForm("Списък на контрагентите", "4101");
        d->AddPrintForm("Адресни етикети", "4102");
        d->AddWebReport("Оборот по контрагенти", "turnover.aspx?id=<#Field('Id')#>");
        d->SortItems();
        d->lbPrintForms->SetItemIndex(0);
        return d;
    }
    // Gives null when the control is not drawn by a list widget, which clickItem() turns into
    // false.
    static QListWidget *listOf(TControl *c) { return qobject_cast<QListWidget *>(TQtUIService::WidgetOf(c)); }
    // Clicks the middle of the row. The rectangle of an item is given in viewport coordinates, so
    // the click goes to the viewport and not to the list itself. The row has to exist.
    static bool clickItem(TControl *c, int row)
    {
        QListWidget *list = listOf(c);
        return list && re::ClickWidget(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    // A dialog the user's steps did not end fails the test and is ended, so that the test goes on.
    static void stopIfStillOpen(TCustomForm *d)
    {
        // Pending events come first, so that a key or click just sent can still end the dialog
        // before it is judged.
        re::ProcessPending();
        if (d->ModalResult() != mrNone || !re::IsWindowShown(d)) return;
        ADD_FAILURE() << "the dialog is still open";
        // Ends the modal loop with a result that no case expects, so the waiting ShowModal()
        // returns and the comparison after it fails as well.
        d->SetModalResult(mrAbort);
    }
    // No window of a dialog is left: only the caller's form remains.
    void expectNothingLeft()
    {
        re::ProcessPending();
        // Two separate counts: the forms known to Screen(), and the visible top-level Qt widgets
        // apart from the owner's window. The second also finds a window that no longer belongs to
        // a listed form. The dialog must be freed before this is called.
        EXPECT_EQ(Screen()->FormCount(), forms);
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != TQtUIService::WindowOf(owner)) ++shown;
        EXPECT_EQ(shown, 0) << "a window was left behind";
    }
    TFakePrinters printers;
    TForm *owner = nullptr;
    int forms = 0;
};

// One way of ending the dialog and what it should lead to. The action is a plain function pointer,
// so its lambda cannot capture anything and works only on the dialog it is given.
struct TWay {
    const char *Name;
    // What the user does in the shown dialog.
    void (*Act)(TfSelectPF *d);
    TModalResult Result;
    const char *ChosenId;   // the id of the chosen item afterwards
};

TEST_F(QtSelectPFTest, AFormIsChosenAndConfirmedOrTheChoiceCancelledAsTheUserDoesIt)
{
    const TWay ways[] = {
        {"a click on an item, then Enter",
         [](TfSelectPF *d) {
             clickItem(d->lbPrintForms, 1);
             re::PressKey(d, Qt::Key_Return);
         },
         mrOk, "turnover.aspx?id=<#Field('Id')#>"},
        {"a click on an item, then the OK button",
         [](TfSelectPF *d) {
             // Row 2 is the last in sorted order, "4101", although it was the first one added.
             clickItem(d->lbPrintForms, 2);
             re::Click(d->btnOk);
         },
         mrOk, "4101"},
        {"a click on an item, then Esc",
         [](TfSelectPF *d) {
             // Cancelling does not bring back the earlier choice: the clicked row 2 stays selected
             // and only the modal result tells that the user gave up.
             clickItem(d->lbPrintForms, 2);
             re::PressKey(d, Qt::Key_Escape);
         },
         mrCancel, "4101"},
        {"the close button", [](TfSelectPF *d) { re::PressCloseButton(d); }, mrCancel, "4102"},
        {"the Cancel button", [](TfSelectPF *d) { re::Click(d->btnCancel); }, mrCancel, "4102"},
    };
    for (const TWay &w : ways) {
        SCOPED_TRACE(w.Name);
        TfSelectPF *d = filled();
        // The row numbers in the table rest on the sorted order, so the test stops here if the
        // order is different.
        ASSERT_EQ(d->lbPrintForms->Items()->Strings(0), "Адресни етикети");
        // Registered before ShowModal(), which blocks until the dialog ends. It waits for the
        // dialog to be active as well as visible, because keys go to the active window.
        when([d] { return re::IsWindowShown(d) && re::ActiveWindowForm() == d; },
             [d, &w] {
                 w.Act(d);
                 stopIfStillOpen(d);
             },
             "the dialog active");
        EXPECT_EQ(d->ShowModal(), w.Result);
        EXPECT_FALSE(re::IsWindowShown(d));
        // This dialog outlives its modal loop, so the choice can be read after it closes. The test
        // then frees it before counting the windows.
        ASSERT_NE(d->SelectedItem(), nullptr);
        EXPECT_EQ(d->SelectedItem()->id, w.ChosenId);
        FreeComponentNow(d);
        expectNothingLeft();
    }
}

TEST_F(QtSelectPFTest, TheUserPicksAPrinterCopiesAndPreviewWithTheMouseAndKeys)
{
    TfSelectPF *d = filled();
    // The per-quantity choice is hidden by default and has to be shown before it can be clicked.
    d->ShowPrintForEachQuantity(true);
    when([d] { return re::IsWindowShown(d) && re::ActiveWindowForm() == d; },
         [this, d] {
             auto *combo = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(d->cbxSelectPrinter));
             ASSERT_NE(combo, nullptr);
             EXPECT_EQ(combo->currentText(), "Офис Canon") << "the current printer is shown";
             // The printer: the combo focused, the next printer taken by the arrow key.
             waitFocus(combo);
             // One step down moves from the second printer, the default, to the third, "Етикети
             // Zebra", which is checked after the dialog closes.
             re::PressKey(d, Qt::Key_Down);
             re::ProcessPending();
             // The per-quantity choice, then the copies, which tick the exact quantity again.
             re::Click(d->rbPrintLblForEachQty);
             re::ProcessPending();
             EXPECT_TRUE(d->PrintForEachQuantity());
             // The preview box ticked by a click on its box.
             QWidget *preview = TQtUIService::WidgetOf(d->chbPreview);
             // Eight pixels from the left edge at half height falls on the box itself rather than
             // on the caption.
             EXPECT_TRUE(re::ClickWidget(preview, QPoint(8, preview->height() / 2)));
             re::ProcessPending();
             EXPECT_TRUE(d->Preview()) << "ticked by the click";
             QWidget *spin = TQtUIService::WidgetOf(d->seNumberOfCopies);
             waitFocus(spin);
             // Two steps up take the copies from 1 to 3. They also move the tick from the
             // per-quantity choice back to the exact quantity, which is why the copies are set
             // after that choice.
             re::PressKey(d, Qt::Key_Up);
             re::PressKey(d, Qt::Key_Up);
             re::ProcessPending();
             const QImage picture = TQtUIService::Grab(d);
             EXPECT_FALSE(picture.isNull());
             save(picture, QStringLiteral("print_select_pf"));
             re::Click(d->btnOk);
         },
         "the dialog active");
    EXPECT_EQ(d->ShowModal(), mrOk);
    EXPECT_EQ(d->SelectedPrinter(), "Етикети Zebra");
    EXPECT_EQ(CurrentReportPrinter(), "Етикети Zebra") << "the choice is the current printer at once";
    EXPECT_EQ(d->Copies(), 3);
    EXPECT_TRUE(d->rbPrintExactQty->Checked());
    EXPECT_FALSE(d->PrintForEachQuantity());
    EXPECT_TRUE(d->Preview());
    FreeComponentNow(d);
    expectNothingLeft();
}

TEST_F(QtSelectPFTest, AWebReportIsChosenFromItsSortedListOrTheChoiceCancelled)
{
    // Unlike the cases above there is no expected id, because the chosen report is checked only
    // for the confirmed case.
    struct TCase {
        const char *Name;
        void (*Act)(TfSelectWR *d);
        TModalResult Result;
    };
    const TCase cases[] = {
        {"a click, then Enter",
         [](TfSelectWR *d) {
             // Sorted, the list reads "Вземания", "Наличности", "Продажби", so row 2 is "sales".
             // In the order of adding, row 2 would be "stock", so the result also proves the
             // sorting.
             clickItem(d->lbPrintForms, 2);
             re::PressKey(d, Qt::Key_Return);
         },
         mrOk},
        {"Esc", [](TfSelectWR *d) { re::PressKey(d, Qt::Key_Escape); }, mrCancel},
        {"the close button", [](TfSelectWR *d) { re::PressCloseButton(d); }, mrCancel},
    };
    // One picture is enough: it is taken in the first case, before the action closes the dialog.
    bool shot = false;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *d = New<TfSelectWR>(owner);
        d->AddItem("Продажби", "sales");
        d->AddItem("Вземания", "due");
        d->AddItem("Наличности", "stock");
        when([d] { return re::IsWindowShown(d) && re::ActiveWindowForm() == d; },
             [&] {
                 if (!shot) {
                     save(TQtUIService::Grab(d), QStringLiteral("print_select_wr"));
                     shot = true;
                 }
                 c.Act(d);
                 stopIfStillOpen(d);
             },
             "the dialog active");
        EXPECT_EQ(d->ShowModal(), c.Result);
        if (c.Result == mrOk) {
            ASSERT_NE(d->SelectedItem(), nullptr);
            EXPECT_EQ(d->SelectedItem()->id, "sales");
        }
        // The dialog is freed in each round, since the next one makes its own and the count of
        // forms must be back at the starting number.
        FreeComponentNow(d);
        expectNothingLeft();
    }
}

}   // namespace QtSelectPFTestUnit
