// The export dialog in its real window (offscreen, picture in <build>/screenshots), worked by mouse and keys
// through the window-system layer: fields chosen by click and button, by double click and by Enter in the lists,
// the export confirmed by Enter, the dialog cancelled by Escape and by its close button.
#include "base/print/uExportOptions.h"

#include "base/forms/Base.h"
#include "base/utils/CommonUtilsIni.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/TestFolder.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

namespace QtExportOptionsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The Qt service with the file name the user would type into the file dialog: the toolkit's own file dialog is
// not what is tested here (and its file-system watcher thread can hold the closing dialog).
class TQtServiceWithFileName : public TQtUIService {
public:
    bool SaveFileDialog(TFileDialogRequest &request) override
    {
        Requests << request;
        if (FileName.isEmpty()) return false;
        request.FileName = FileName;
        return true;
    }
    QString FileName;
    QList<TFileDialogRequest> Requests;
};

class QtExportOptionsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        before = SetUIService(&files);
        folder = MakeTestFolder(QStringLiteral("qt-export-options"));
        SetMyDocumentsDirOverride(folder->path());
        owner = New<TForm>(nullptr);
        owner->SetBounds(40, 40, 700, 500);
        owner->SetCaption(QStringLiteral("Контрагенти"));
        cds = new TClientDataSet(owner);
        const char *labels[] = {"Код", "Име", "Град", "Булстат"};
        for (int k = 0; k < 4; ++k) cds->AddFieldDef(QStringLiteral("F%1").arg(k), TFieldType::ftWideString, 30);
        cds->CreateDataSet();
        for (int k = 0; k < 4; ++k) {
            cds->Fields()[k]->SetDisplayLabel(QString::fromUtf8(labels[k]));
            cds->Fields()[k]->SetTag(ftbVisible);
        }
        owner->Show();
        dlg = New<TfExportOptions>(owner);
        dlg->FillListBox(cds, nullptr);
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        SetMyDocumentsDirOverride(QString());
        SetUIService(before);
        QtTest::TearDown();
    }
    static QTreeWidget *tree(TControl *list) { return qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(list)); }
    // The row of the list's entry with that caption, as the user points at it.
    static TQtSpot entry(TListView *list, const QString &caption)
    {
        const TListItem *item = list->FindCaption(caption);
        return item ? qtinput::SpotOfRow(list, item->Index()) : TQtSpot();
    }
    static bool clickEntry(TListView *list, const QString &caption) { return qtinput::Click(entry(list, caption)); }
    static QStringList shown(TControl *list)
    {
        QStringList out;
        if (QTreeWidget *t = tree(list))
            for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(0);
        return out;
    }
    TQtServiceWithFileName files;
    TUIService *before = nullptr;
    std::unique_ptr<QTemporaryDir> folder;
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
    TfExportOptions *dlg = nullptr;
};
}   // namespace

TEST_F(QtExportOptionsTest, FieldsAreChosenByMouseAndKeysAndEnterExports)
{
    const QString file = folder->path() + QStringLiteral("/контрагенти.txt");
    QStringList afterButton, afterDoubleClick, afterEnter, afterBack;
    when([this] { return realevents::IsWindowShown(dlg) && tree(dlg->lvSource); },
         [&] {
             save(TQtUIService::Grab(dlg), QStringLiteral("export_options"));
             // A click and the arrow button.
             EXPECT_TRUE(clickEntry(dlg->lvSource, QStringLiteral("Име")));
             EXPECT_TRUE(realevents::Click(dlg->btnMoveToSource));
             realevents::ProcessPending();
             afterButton = shown(dlg->lvTarget);
             // A double click on an entry.
             EXPECT_TRUE(clickEntry(dlg->lvSource, QStringLiteral("Код")));
             realevents::ProcessPending();
             EXPECT_TRUE(qtinput::DoubleClick(entry(dlg->lvSource, QStringLiteral("Код"))));
             realevents::ProcessPending();
             afterDoubleClick = shown(dlg->lvTarget);
             // Enter in the list moves its selected entry instead of exporting.
             EXPECT_TRUE(clickEntry(dlg->lvSource, QStringLiteral("Булстат")));
             EXPECT_TRUE(realevents::PressKey(dlg, Qt::Key_Return));
             realevents::ProcessPending();
             afterEnter = shown(dlg->lvTarget);
             // Enter in the chosen list takes a field back.
             EXPECT_TRUE(clickEntry(dlg->lvTarget, QStringLiteral("Код")));
             EXPECT_TRUE(realevents::PressKey(dlg, Qt::Key_Return));
             realevents::ProcessPending();
             afterBack = shown(dlg->lvTarget);
             save(TQtUIService::Grab(dlg), QStringLiteral("export_options_chosen"));
             // The text kind by a click on its button, then Enter there: the default button exports.
             const QList<QRadioButton *> kinds = TQtUIService::WidgetOf(dlg->rgbType)->findChildren<QRadioButton *>();
             QRadioButton *txt = nullptr;
             for (QRadioButton *b : kinds)
                 if (b->text() == QLatin1String("TXT")) txt = b;
             ASSERT_NE(txt, nullptr) << kinds.size();
             EXPECT_TRUE(realevents::ClickWidget(txt, QPoint(8, txt->height() / 2)));   // on its circle
             realevents::ProcessPending();
             realevents::ProcessPending();
             files.FileName = file;
             EXPECT_TRUE(realevents::PressKey(dlg, Qt::Key_Return));
         },
         "the export dialog is shown");
    const TModalResult result = dlg->ShowModal();
    EXPECT_EQ(result, mrOk);
    const QString header = QStringLiteral("<------ Header fields ----->");
    EXPECT_EQ(afterButton, (QStringList{header, "Име"}));
    EXPECT_EQ(afterDoubleClick, (QStringList{header, "Име", "Код"}));
    EXPECT_EQ(afterEnter, (QStringList{header, "Име", "Код", "Булстат"}));
    EXPECT_EQ(afterBack, (QStringList{header, "Име", "Булстат"}));
    EXPECT_EQ(dlg->rgbType->ItemIndex(), 2);
    EXPECT_EQ(dlg->strFilePath, file);
    ASSERT_EQ(files.Requests.size(), 1);
    EXPECT_EQ(files.Requests[0].DefaultExt, "txt");
    EXPECT_EQ(dlg->strMasterFld, "Име,Булстат");
    EXPECT_FALSE(realevents::IsWindowShown(dlg));
}

TEST_F(QtExportOptionsTest, EscapeAndTheCloseButtonCancelAndLeaveNoWindowBehind)
{
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        const QString field = byEscape ? QStringLiteral("Град") : QStringLiteral("Код");
        when([this] { return realevents::IsWindowShown(dlg); },
             [&] {
                 EXPECT_TRUE(clickEntry(dlg->lvSource, field));
                 EXPECT_TRUE(realevents::Click(dlg->btnMoveToSource));
                 realevents::ProcessPending();
                 if (byEscape)
                     EXPECT_TRUE(realevents::PressKey(dlg, Qt::Key_Escape));
                 else
                     EXPECT_TRUE(realevents::PressCloseButton(dlg));
             },
             "the export dialog is shown");
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        realevents::ProcessPending();
        EXPECT_FALSE(realevents::IsWindowShown(dlg));
        EXPECT_EQ(dlg->strFilePath, QString()) << "no file was asked for";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The caller frees the dialog: its window goes with it.
    FreeComponentNow(dlg);
    realevents::ProcessPending();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == QLatin1String("Експорт на данни"));
}

}   // namespace QtExportOptionsTestUnit
