// The import's windows in their real windows (offscreen, pictures in <build>/screenshots), worked by mouse and keys
// through the window-system layer: the progress window counts, takes cancel by its button, its close button and
// Esc while the import runs (the window stays), opens and closes its details, asks after an error and stops asking
// after "yes to all", and once the import is over closes (and frees itself) by Esc and by its close button; the
// definition dialog lists the chosen definition's columns, takes another definition from the keyboard, confirms by
// Enter and cancels by Esc and by its close button, leaving no window behind.
#include "base/exchange/uImportProgress.h"
#include "base/exchange/uImportWizard.h"

#include "base/exchange/uImportUtils.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace QtImportWindowsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class ImportWindowsTest : public QtTest {
protected:
    void TearDown() override
    {
        if (fImportProgress) FreeComponentNow(fImportProgress);
        realevents::ProcessPending();
        QtTest::TearDown();
    }
    static bool visibleTitled(const QString &title)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title) return true;
        return false;
    }
    // The button of the shown message box of that kind (the renderer names them "mb<button>").
    static QPushButton *boxButton(TMsgDlgBtn kind)
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return box ? box->findChild<QPushButton *>(QStringLiteral("mb%1").arg(int(kind))) : nullptr;
    }
    static QStringList shownRows(TListView *list)
    {
        QStringList out;
        if (auto *t = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(list)))
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                out << t->topLevelItem(i)->text(0) + QLatin1Char(' ') + t->topLevelItem(i)->text(1);
        return out;
    }
};
}   // namespace

TEST_F(ImportWindowsTest, TheProgressWindowCountsTakesCancelAndShowsItsDetails)
{
    TWeak<TfImportProgress> p(New<TfImportProgress>(Application()));
    EXPECT_EQ(fImportProgress, p.get());
    EXPECT_TRUE(HasImportMessageSink());
    p->Show();
    p->InitProgressBar(3, QStringLiteral("/tmp/контрагенти.txt"));
    ASSERT_TRUE(waitUntil([&] { return realevents::IsWindowShown(p); }, "the progress window"));
    p->UpdateProgressBar();
    p->UpdateProgressBar();
    EXPECT_EQ(p->BarText(), "2 / 3");
    EXPECT_EQ(p->prRecords->Position(), 2);
    EXPECT_TRUE(p->lbFileName->Caption().endsWith(QStringLiteral("/tmp/контрагенти.txt")));
    EXPECT_EQ(p->gbHolder->Caption(), "Импорт на данни");
    EXPECT_TRUE(p->imgImport->Visible());
    EXPECT_FALSE(p->imgExport->Visible());
    settle(60);
    save(TQtUIService::Grab(p), QStringLiteral("import_progress"));

    // While the import runs, the cancel button, Esc and the close button each only ask the loop to stop.
    struct TWay {
        const char *Name;
        std::function<bool()> Press;
    };
    const TWay ways[] = {{"cancel button", [&] { return realevents::Click(p->btnCancel); }},
                         {"Esc", [&] { return realevents::PressKey(p, Qt::Key_Escape); }},
                         {"close button", [&] { return realevents::PressCloseButton(p); }}};
    for (const TWay &way : ways) {
        SCOPED_TRACE(way.Name);
        p->pblActionCanceled = false;
        ASSERT_TRUE(way.Press());
        realevents::ProcessPending();
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->pblActionCanceled);
        EXPECT_TRUE(QtTest::waitUntil([&] { return realevents::IsWindowShown(p); }, "the window on the screen"));
    }

    // The details button doubles the window for the message list and halves it again.
    const int collapsed = p->Height();
    ASSERT_TRUE(realevents::Click(p->btnDetails));
    realevents::ProcessPending();
    EXPECT_TRUE(p->LogVisible());
    EXPECT_EQ(p->Height(), 2 * collapsed);
    EXPECT_EQ(p->btnDetails->Caption(), "Скрий детайлите");
    p->AddError(-10, QStringLiteral("Ред No: 2\r\nСтойността \"абв\" на поле CreditLimit_LCY не може да се прочете."));
    p->LogServerMsg(-1, QStringLiteral("Няма такъв град: Пловдив "));
    EXPECT_TRUE(p->pblHasSrvError);
    const QString memo = p->mImportErr->Text();
    EXPECT_TRUE(memo.contains(QStringLiteral("Ред No: 2"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Съобщение от сървъра"))) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Няма такъв град: Пловдив"))) << memo.toStdString();
    ASSERT_FALSE(p->mImportErr->ColorRuns().isEmpty());
    EXPECT_EQ(p->mImportErr->ColorRuns().last().Color, clRed);
    EXPECT_TRUE(memo.mid(p->mImportErr->ColorRuns().last().Start).startsWith(QLatin1Char('[')));
    settle(60);
    save(TQtUIService::Grab(p), QStringLiteral("import_progress_details"));
    ASSERT_TRUE(realevents::Click(p->btnDetails));
    realevents::ProcessPending();
    EXPECT_FALSE(p->LogVisible());
    EXPECT_EQ(p->Height(), collapsed);
    EXPECT_EQ(p->btnDetails->Caption(), "Покажи детайлите");

    // Once the import is over, Esc closes the window, which frees itself.
    p->UseCancelAsClose();
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Escape));
    realevents::ProcessPending();
    EXPECT_FALSE(p);
    EXPECT_EQ(fImportProgress, nullptr);
    EXPECT_FALSE(HasImportMessageSink());
    EXPECT_FALSE(visibleTitled(QStringLiteral("Corvan")));
}

TEST_F(ImportWindowsTest, AfterTheImportTheCloseButtonAndTheCancelButtonCloseTheWindow)
{
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "the cancel button" : "the close button");
        TWeak<TfImportProgress> p(New<TfImportProgress>(Application()));
        p->Show();
        p->InitProgressBar(1, QStringLiteral("a.txt"));
        ASSERT_TRUE(waitUntil([&] { return realevents::IsWindowShown(p); }, "the progress window"));
        p->UseCancelAsClose();
        ASSERT_TRUE(byButton ? realevents::Click(p->btnCancel) : realevents::PressCloseButton(p));
        realevents::ProcessPending();
        EXPECT_FALSE(p);
        EXPECT_EQ(fImportProgress, nullptr);
    }
    EXPECT_FALSE(visibleTitled(QStringLiteral("Corvan")));
}

// An error is listed and asked about; "yes to all" (clicked in the real box) ends the questions, not the list.
TEST_F(ImportWindowsTest, YesToAllInTheErrorQuestionStopsTheQuestionsButNotTheList)
{
    TWeak<TfImportProgress> p(New<TfImportProgress>(Application()));
    p->Show();
    p->InitProgressBar(5, QStringLiteral("a.txt"));
    ASSERT_TRUE(waitUntil([&] { return realevents::IsWindowShown(p); }, "the progress window"));
    QString asked;
    when([] { return boxButton(mbYesToAll) != nullptr; },
         [&] {
             asked = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->text();
             save(QApplication::activeModalWidget()->grab().toImage(), QStringLiteral("import_progress_question"));
             EXPECT_TRUE(realevents::ClickWidget(boxButton(mbYesToAll)));
         },
         "the question after an error");
    EXPECT_EQ(p->ErrMsgAnswer(-1, QStringLiteral("Ред No: 3\r\nГрешка при извличане на данни.")), mrYesToAll);
    EXPECT_TRUE(asked.contains(QStringLiteral("Ред No: 3"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Желаете ли да продължите импортирането?"))) << asked.toStdString();
    EXPECT_TRUE(p->pblAlwaysContinue);
    EXPECT_EQ(p->ErrMsgAnswer(-1, QStringLiteral("Ред No: 4\r\nГрешка при извличане на данни.")), mrNone);
    EXPECT_TRUE(p->mImportErr->Text().contains(QStringLiteral("Ред No: 4")));
    EXPECT_TRUE(p->LogVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ImportWindowsTest, TheDefinitionDialogListsColumnsTakesAnotherByKeysAndConfirmsOrCancels)
{
    const Variant master = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Code")), Variant(QStringLiteral("Код"))}),
                                       VarArrayOf({Variant(QStringLiteral("Name")), Variant(QStringLiteral("Име"))}),
                                       VarArrayOf({Variant(QStringLiteral("Address")), Variant::Null()})});
    const Variant descr = VarArrayOf({master});
    const QString first = QStringLiteral("[OPTIONS]TXTFILE_SEP=SEMICOLON[##OPTIONS][CDSMASTER]1=1|1|Code##2=1|0|Name"
                                         "[##CDSMASTER]");
    const QString second = QStringLiteral("[CDSMASTER]1=1|1|Code##3=1|0|Address##4=1|0|Missing[##CDSMASTER]");
    auto make = [&] {
        auto *dlg = New<TfImportWizard>(Application(), descr);
        dlg->lbSelectFilter->Items()->AddObject(QStringLiteral("Контрагенти (текст)"),
                                                new TIdStore(first, QStringLiteral("411")));
        dlg->lbSelectFilter->Items()->AddObject(QStringLiteral("Контрагенти (адреси)"),
                                                new TIdStore(second, QStringLiteral("411")));
        return dlg;
    };

    TfImportWizard *dlg = make();
    QStringList before, after;
    when([&] { return realevents::IsWindowShown(dlg) && !shownRows(dlg->lvFields).isEmpty(); },
         [&] {
             before = shownRows(dlg->lvFields);
             save(TQtUIService::Grab(dlg), QStringLiteral("import_definition_dialog"));
             // The other definition from the keyboard, in the combo box once it has the focus.
             whenFocused(dlg->lbSelectFilter, [&] {
                 EXPECT_TRUE(realevents::PressKey(dlg, Qt::Key_Down));
                 realevents::ProcessPending();
                 after = shownRows(dlg->lvFields);
                 EXPECT_TRUE(realevents::PressKey(dlg, Qt::Key_Return));
             });
         },
         "the definition dialog");
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(before, (QStringList{"1 Код", "2 Име"}));
    EXPECT_EQ(after, (QStringList{"1 Код", "3 Address", "4 Missing"}));
    EXPECT_EQ(dlg->lbSelectFilter->ItemIndex(), 1);
    EXPECT_EQ(TfImportWizard::lvFieldsCustomDrawItem(dlg->lvFields->Items(0)), clRed);
    EXPECT_EQ(TfImportWizard::lvFieldsCustomDrawItem(dlg->lvFields->Items(1)), clWindowText);
    FreeComponentNow(dlg);

    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "close button");
        dlg = make();
        // A key reaches the dialog once its window is the active one.
        when([&] { return realevents::IsWindowShown(dlg) && realevents::ActiveWindowForm() == dlg; },
             [&] {
                 EXPECT_TRUE(byEscape ? realevents::PressKey(dlg, Qt::Key_Escape) : realevents::PressCloseButton(dlg));
             },
             "the definition dialog");
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        FreeComponentNow(dlg);
        realevents::ProcessPending();
    }
    EXPECT_FALSE(visibleTitled(QStringLiteral("Импортиране на данни")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}   // namespace QtImportWindowsTestUnit
