// The copy-document dialog drawn by the Qt renderer offscreen over the template probe of the real application server,
// worked with real clicks and keys: the document's drop-down before a template says "Избери шаблон за копиране!";
// the template's drop-down opens the copy-template list with the templates into this screen and the bidirectional
// ones out of it; the chosen template and document show in the dialog, OK copies the document into the screen and
// closes the window; a template without a selector screen takes the documents from its source screen; OK with
// nothing chosen is said and copies nothing; Escape, Cancel and the close button close it with nothing copied and no
// window left behind. Pictures go to <build>/screenshots.
#include "TemplateProbes.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/forms/uBrTemplateList.h"
#include "base/forms/uCopyDocument.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtCopyDocumentTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The waits and the picture folder of the renderer tests.
// The toolkit's message box in front (a modal window of its own over the forms), and its answer by Enter, which
// presses its default button; the text it showed.
bool messageBoxShown()
{
    QWidget *w = QApplication::activeModalWidget();
    return w && w->inherits("QMessageBox");
}
QString answerMessageBox()
{
    QWidget *w = QApplication::activeModalWidget();
    const QString text = w->property("text").toString();
    qtinput::PressKey(w->windowHandle(), Qt::Key_Return);
    return text;
}

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

class CopyDocumentTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/TemplateProbe/server"));
        SetUpScreens(QStringLiteral("copy-document"));
        if (HasFatalFailure()) return;
        classesBefore = RegisterTemplateProbes<TfTemplateProbe, TfTemplateProbeList, TfBrTemplateList>();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        // No window of the test is left on the screen.
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        DropFormClassesFrom(classesBefore);
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    static TfCopyDocument *dialog()
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *d = dynamic_cast<TfCopyDocument *>(Screen()->Forms(i))) return d;
        return nullptr;
    }
    // The dialog opened by the screen's action, shown and active.
    static TfCopyDocument *openDialog(TfTemplateProbe *probe)
    {
        probe->acLoadCopyTemplate->Execute();
        TfCopyDocument *d = dialog();
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        EXPECT_EQ(d->pblTrgFormId, 49930);
        EXPECT_TRUE(Kit::waitUntil([d] { return realevents::ActiveWindowForm() == d; }, "the dialog active"));
        return d;
    }
    // The dialog's window back in front once another window went (as the window manager gives it back; the
    // offscreen platform activates nothing by itself).
    static bool backTo(TfCopyDocument *d)
    {
        return Kit::waitFocus(TQtUIService::WidgetOf(d->cbCopyTemplate)) &&
            Kit::waitUntil([d] { return realevents::ActiveWindowForm() == d; }, "the dialog active again");
    }
    static bool gone(const TWeak<TfCopyDocument> &d)
    {
        return Kit::waitUntil([&d] { return !d; }, "the dialog freed");
    }
    // A click on the arrow of a combo box (its drop-down).
    static bool dropDown(TComboBox *box)
    {
        QWidget *w = TQtUIService::WidgetOf(box);
        return w && realevents::ClickWidget(w, QPoint(w->width() - 6, w->height() / 2));
    }
    template <class T> static T *chooser()
    {
        T *list = nullptr;
        Kit::waitUntil(
            [&list] {
                list = FindOpenScreen<T>();
                return list && realevents::ActiveWindowForm() == list;
            },
            "the chooser active");
        return list;
    }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    int classesBefore = 0;
};
}   // namespace

TEST_F(CopyDocumentTest, ATemplateThenADocumentChosenByMouseAndKeysAreCopiedByOk)
{
    login("DEMO", "demo");
    ASSERT_EQ(RequestForm(49930, {so_Normal}), 0);
    auto *probe = FindOpenScreen<TfTemplateProbe>();
    ASSERT_NE(probe, nullptr);
    probe->SetBounds(40, 40, 720, 420);
    ASSERT_TRUE(Kit::waitUntil([probe] { return realevents::IsWindowShown(probe); }, "the probe shown"));
    probe->acInsertRecord->Execute();
    probe->cdsMaster->FieldByName("DocumentNo")->SetAsString(QStringLiteral("D-0100"));

    TfCopyDocument *d = openDialog(probe);
    ASSERT_NE(d, nullptr);
    const TWeak<TfCopyDocument> alive(d);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(d), QStringLiteral("copy_document_dialog"));

    // The document first: the dialog asks for a template.
    QString said;
    Kit::when(
        messageBoxShown, [&said] { said = answerMessageBox(); }, "the message box");
    ASSERT_TRUE(dropDown(d->cbDocument));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the message answered"));
    EXPECT_EQ(said, "Избери шаблон за копиране!");
    EXPECT_EQ(FindOpenScreen<TfTemplateProbeList>(), nullptr);

    // The template's drop-down: the templates into this screen and the bidirectional ones out of it, by name.
    ASSERT_TRUE(backTo(d));
    ASSERT_TRUE(dropDown(d->cbCopyTemplate));
    auto *templates = chooser<TfBrTemplateList>();
    ASSERT_NE(templates, nullptr);
    const QStringList offered = column(templates->cdsMaster, "Id");
    EXPECT_TRUE(offered.contains("CT-P1"));
    EXPECT_TRUE(offered.contains("CT-BIDIR"));
    EXPECT_FALSE(offered.contains("CT-NOT-OFFERED"));
    EXPECT_FALSE(templates->acDeleteRecord->Enabled());   // a chooser that does not allow deleting
    // A double click on its row chooses it.
    ASSERT_TRUE(templates->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CT-P1")), {}));
    ASSERT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(templates->grdMaster)));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "the list closed"));
    EXPECT_EQ(d->cbCopyTemplate->Text(), "Документ в документ");
    EXPECT_EQ(d->pblMasterId, "CT-P1");
    EXPECT_EQ(d->pblSrcFormId, 49930);
    EXPECT_EQ(d->SelectorFormId(), 49931);

    // The document from the template's selector screen, chosen by Enter.
    ASSERT_TRUE(backTo(d));
    ASSERT_TRUE(dropDown(d->cbDocument));
    auto *documents = chooser<TfTemplateProbeList>();
    ASSERT_NE(documents, nullptr);
    ASSERT_TRUE(documents->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TP-1")), {}));
    EXPECT_TRUE(realevents::PressKey(documents, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbeList>() == nullptr; }, "the list closed"));
    EXPECT_EQ(d->cbDocument->Text(), "D-0001");
    EXPECT_EQ(d->pblDocId, "TP-1");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(d), QStringLiteral("copy_document_dialog_chosen"));

    // Only the lines, ticked by a click; OK copies and closes.
    ASSERT_TRUE(backTo(d));
    ASSERT_TRUE(backTo(d));
    ASSERT_TRUE(realevents::Click(d->cbxCopyOnlyLines));
    ASSERT_TRUE(Kit::waitUntil([d] { return d->cbxCopyOnlyLines->Checked(); }, "the box ticked"));
    ASSERT_TRUE(realevents::Click(d->btnOK));
    ASSERT_TRUE(gone(alive));
    EXPECT_EQ(probe->cdsMaster->State(), dsInsert);
    EXPECT_EQ(probe->cdsMaster->FieldByName("DocumentNo")->AsString(), "D-0100");
    EXPECT_EQ(probe->cdsMaster->FieldByName("Name")->AsString(), "Първи документ");
    EXPECT_EQ(column(probe->cdsLines, "Item"), QStringList({"A-100", "B-200"}));

    probe->acCancel->Execute();
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

TEST_F(CopyDocumentTest, EscapeCancelAndTheCloseButtonCloseTheDialogWithNothingCopied)
{
    login("DEMO", "demo");
    ASSERT_EQ(RequestForm(49930, {so_Normal}), 0);
    auto *probe = FindOpenScreen<TfTemplateProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(Kit::waitUntil([probe] { return realevents::IsWindowShown(probe); }, "the probe shown"));
    const QString name = probe->cdsMaster->FieldByName("Name")->AsString();

    struct Case {
        const char *how;
        std::function<bool(TfCopyDocument *)> close;
    } cases[] = {
        {"Escape", [](TfCopyDocument *d) { return realevents::PressKey(d, Qt::Key_Escape); }},
        {"Cancel", [](TfCopyDocument *d) { return realevents::Click(d->btnCancel); }},
        {"the close button", [](TfCopyDocument *d) { return realevents::PressCloseButton(d); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TfCopyDocument *d = openDialog(probe);
        ASSERT_NE(d, nullptr);
        const TWeak<TfCopyDocument> alive(d);
        ASSERT_TRUE(c.close(d));
        ASSERT_TRUE(gone(alive));
        EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);
        EXPECT_EQ(probe->cdsMaster->FieldByName("Name")->AsString(), name);
        ASSERT_TRUE(Kit::waitUntil([probe] { return realevents::ActiveWindowForm() == probe; }, "the probe active"));
    }

    // OK with nothing chosen: the screen says what is missing, copies nothing, and the dialog closes.
    TfCopyDocument *d = openDialog(probe);
    ASSERT_NE(d, nullptr);
    const TWeak<TfCopyDocument> alive(d);
    QString said;
    Kit::when(
        messageBoxShown, [&said] { said = answerMessageBox(); }, "the message box");
    ASSERT_TRUE(realevents::Click(d->btnOK));
    ASSERT_TRUE(gone(alive));
    EXPECT_TRUE(said.contains(QStringLiteral("Избери шаблон за копиране!"))) << said.toStdString();
    EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(probe->cdsMaster->FieldByName("Name")->AsString(), name);

    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(probe->edFind)));
    EXPECT_TRUE(realevents::PressKey(probe, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

TEST_F(CopyDocumentTest, ATemplateWithoutASelectorScreenTakesTheDocumentsFromItsSourceScreen)
{
    login("DEMO", "demo");
    ASSERT_EQ(RequestForm(49930, {so_Normal}), 0);
    auto *probe = FindOpenScreen<TfTemplateProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(Kit::waitUntil([probe] { return realevents::IsWindowShown(probe); }, "the probe shown"));
    TfCopyDocument *d = openDialog(probe);
    ASSERT_NE(d, nullptr);
    const TWeak<TfCopyDocument> alive(d);

    ASSERT_TRUE(dropDown(d->cbCopyTemplate));
    auto *templates = chooser<TfBrTemplateList>();
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(templates->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CT-NO-SELECTOR")), {}));
    EXPECT_TRUE(realevents::PressKey(templates, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "the list closed"));
    EXPECT_EQ(d->SelectorFormId(), 49930);

    // The documents' chooser is the source screen itself; Escape leaves it with nothing chosen.
    ASSERT_TRUE(backTo(d));
    const int screens = CountScreens<TfTemplateProbe>();
    ASSERT_TRUE(dropDown(d->cbDocument));
    ASSERT_TRUE(Kit::waitUntil([screens] { return CountScreens<TfTemplateProbe>() == screens + 1; },
                               "the source screen as chooser"));
    TfTemplateProbe *documents = FindOpenScreen<TfTemplateProbe>();
    ASSERT_NE(documents, probe);
    ASSERT_TRUE(
        Kit::waitUntil([documents] { return realevents::ActiveWindowForm() == documents; }, "the chooser active"));
    EXPECT_TRUE(realevents::PressKey(documents, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([screens] { return CountScreens<TfTemplateProbe>() == screens; }, "the chooser closed"));
    EXPECT_TRUE(d->pblDocId.isEmpty());

    ASSERT_TRUE(backTo(d));
    EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Escape));
    ASSERT_TRUE(gone(alive));
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

}
