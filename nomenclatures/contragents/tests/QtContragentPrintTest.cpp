// The print-form choice of the demo contragent list as a user works it, through real window events, against the
// real application server: a form chosen by a click with the preview ticked (the preview shows its pages), the
// same form to the printer with copies typed in, and the choice cancelled by Esc and by the close button; no window
// is left behind. A picture of the dialog over the list goes to <build>/screenshots.
#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/print/ImageListBox.h"
#include "base/print/uPrintUtils.h"
#include "base/print/uSelectPF.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QListWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtContragentPrintTestUnit {

namespace re = realevents;

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class TKeepingPrinters : public IReportPrinters {
public:
    QStringList Printers() override { return {QStringLiteral("Офис"), QStringLiteral("Етикети")}; }
    QString DefaultPrinter() override { return QStringLiteral("Офис"); }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &) override
    {
        docs.push_back(Doc);
        printersUsed << Job.Printer;
        return true;
    }
    bool SetupDialog(const QString &) override { return false; }
    std::vector<TReportDocument> docs;
    QStringList printersUsed;
};

class QtContragentPrintTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("print-choice"));
        ASSERT_TRUE(tmp->isValid());
        const QString root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        LocalData = TLocalData();
        server = std::make_unique<TTestAppServer>();
        ASSERT_TRUE(server->IsValid());
        server->GeneratedDemoRows = true;   // the demo as a user has it
        server->Start();
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server->Port()).toUtf8());
        f.close();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
        SetReportPrinters(&printers);
        SetCurrentReportPrinter(QString());
    }
    void TearDown() override
    {
        FreeScreens();
        settle();
        dm.reset();
        SetReportPrinters(nullptr);
        SetCurrentReportPrinter(QString());
        SetLoginCommandLine(QStringList());
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
        if (server) server->Stop();
        QtTest::TearDown();
    }
    static QListWidget *listOf(TControl *c) { return qobject_cast<QListWidget *>(TQtUIService::WidgetOf(c)); }
    static bool clickItemNamed(TfSelectPF *d, const QString &text)
    {
        QListWidget *list = listOf(d->lbPrintForms);
        if (!list) return false;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return re::ClickWidget(list->viewport(), list->visualItemRect(list->item(i)).center());
        return false;
    }
    static void stopIfStillOpen(TCustomForm *d)
    {
        re::ProcessPending();
        if (d->ModalResult() != mrNone || !re::IsWindowShown(d)) return;
        ADD_FAILURE() << "the dialog is still open";
        d->SetModalResult(mrAbort);
    }
    // Runs the list's print-form choice with what the user does in the dialog once it is active.
    void choose(TfBrContragentList *list, std::function<void(TfSelectPF *)> act)
    {
        when([] { return dynamic_cast<TfSelectPF *>(re::ActiveWindowForm()) != nullptr; },
             [act] {
                 auto *d = dynamic_cast<TfSelectPF *>(re::ActiveWindowForm());
                 act(d);
                 stopIfStillOpen(d);
             },
             "the print-form choice active");
        list->PrintSelect();
        re::ProcessPending();
    }
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestAppServer> server;
    std::unique_ptr<TDM> dm;
    TKeepingPrinters printers;
};

TEST_F(QtContragentPrintTest, TheListsFormIsChosenByMouseAndKeysPreviewedPrintedOrLeft)
{
    RequestForm(410, {so_Normal});
    auto *list = FindOpenScreen<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([list] { return re::IsWindowShown(list); }, "the list shown"));
    const int forms = Screen()->FormCount();

    // The preview: the pages go to the engine's preview, not to the printer.
    std::vector<TReportDocument> previewed;
    TRvOverrideEvent previous = DM->RvSystem->OnOverridePreview;
    DM->RvSystem->OnOverridePreview = [&](TRvSystem *system, TOverrideMode mode, TObject *&) {
        if (mode == omShow || mode == omWait) previewed.push_back(system->Document());
    };
    choose(list, [this](TfSelectPF *d) {
        save(TQtUIService::Grab(d), QStringLiteral("print_choice_contragents"));
        ASSERT_TRUE(clickItemNamed(d, "Контрагенти по градове"));
        QWidget *box = TQtUIService::WidgetOf(d->chbPreview);
        ASSERT_TRUE(re::ClickWidget(box, QPoint(8, box->height() / 2)));
        re::ProcessPending();
        EXPECT_TRUE(d->Preview());
        re::PressKey(d, Qt::Key_Return);
    });
    DM->RvSystem->OnOverridePreview = previous;
    ASSERT_FALSE(previewed.empty());
    EXPECT_GE(previewed.back().Pages.size(), 1u);
    EXPECT_TRUE(printers.docs.empty());
    EXPECT_EQ(RememberedPrintForm("Form_Id410"), "4102");

    // To the printer, two copies typed in: the remembered form is chosen already.
    choose(list, [](TfSelectPF *d) {
        EXPECT_EQ(d->SelectedItem() ? d->SelectedItem()->id : QString(), "4102");
        EXPECT_FALSE(d->chbPreview->Checked());
        waitFocus(TQtUIService::WidgetOf(d->seNumberOfCopies));
        re::PressKey(d, Qt::Key_Up);
        re::ProcessPending();
        EXPECT_EQ(d->Copies(), 2);
        ASSERT_TRUE(re::Click(d->btnOk));
    });
    ASSERT_EQ(printers.docs.size(), 1u);
    EXPECT_EQ(printers.docs[0].Copies, 2);
    EXPECT_EQ(printers.printersUsed[0], "Офис");

    // Esc and the close button: nothing printed.
    choose(list, [](TfSelectPF *d) { re::PressKey(d, Qt::Key_Escape); });
    choose(list, [](TfSelectPF *d) { re::PressCloseButton(d); });
    EXPECT_EQ(printers.docs.size(), 1u);
    re::ProcessPending();
    EXPECT_EQ(Screen()->FormCount(), forms) << "a dialog was left behind";
}

}   // namespace QtContragentPrintTestUnit
