// Barcode entry of the edit screens with the real barcode window (the devices package, loaded as the client loads
// it) drawn by the Qt renderer offscreen over the template probe of the real application server, worked with real
// keys: the scanner's start character typed into an edit never reaches it and opens the window on the code; the code
// scanned lands in the focused control: the field of a data-aware edit, the selected field of the lines grid (their
// datasets put into edit), the text of a plain edit.
#include "TemplateProbes.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/forms/Packages.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtBarcodeEntryTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class BarcodeEntryTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/TemplateProbe/server"));
        SetUpScreens(QStringLiteral("barcode-entry"));
        if (HasFatalFailure()) return;
        classesBefore = RegisterTemplateProbes<TfTemplateProbe, TfTemplateProbeList>();
        // The devices package beside the program, as the client loads it after the login.
        const QString package = QCoreApplication::applicationDirPath() + QStringLiteral("/libPeriferon.so");
        ASSERT_TRUE(QFileInfo::exists(package)) << "build the devices package (Periferon) first";
        LoadPackage(package);
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        // The window is the package's: it goes before the package does.
        if (DM && DM->BarcodeForm) FreeComponentNow(DM->BarcodeForm);
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        if (scriptedUi) SetUIService(scriptedUi);
        if (scriptedUi) SetTimerHost(manualTimers);
        DropFormClassesFrom(classesBefore);
        ScreenServerTest::TearDown();
        UnloadDynamicPackige();
        SetPackageServerDirs({});
    }
    TfTemplateProbe *shownProbe()
    {
        login("DEMO", "demo");
        if (HasFatalFailure()) return nullptr;
        RequestForm(49930, {so_Normal});
        auto *probe = FindOpenScreen<TfTemplateProbe>();
        EXPECT_NE(probe, nullptr);
        if (!probe) return nullptr;
        probe->SetBounds(40, 40, 720, 420);
        EXPECT_TRUE(Kit::waitUntil([probe] { return realevents::IsWindowShown(probe); }, "the probe shown"));
        return probe;
    }
    static TCustomForm *barcodeWindow() { return DM ? dynamic_cast<TCustomForm *>(DM->BarcodeForm) : nullptr; }
    // Presses the keys of a text in the window in front of the form ("^" the scanner's start character).
    static void typeKeys(TCustomForm *form, const QString &text)
    {
        for (QChar c : text) {
            const Qt::Key key = c == QLatin1Char('^') ? Qt::Key_AsciiCircum : Qt::Key(c.toUpper().unicode());
            EXPECT_TRUE(realevents::PressKey(form, key, Qt::NoModifier, QString(c)));
            realevents::ProcessPending();
        }
    }
    // The scanner on the focused control of the screen: the start character, the code, Enter; true once the window
    // took the code and hid.
    static bool scan(TfTemplateProbe *probe, const QString &code)
    {
        typeKeys(probe, QStringLiteral("^"));
        TCustomForm *w = barcodeWindow();
        if (!w) {
            ADD_FAILURE() << "no barcode window";
            return false;
        }
        auto *barCode = dynamic_cast<TEdit *>(w->FindComponent(QStringLiteral("edBarCode")));
        if (!Kit::waitUntil([w] { return realevents::IsWindowShown(w); }, "the barcode window shown") ||
            !Kit::waitFocus(TQtUIService::WidgetOf(barCode)))
            return false;
        typeKeys(w, code);
        EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Return));
        return Kit::waitUntil([w] { return !realevents::IsWindowShown(w); }, "the barcode window hidden");
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    int classesBefore = 0;
};
}   // namespace

TEST_F(BarcodeEntryTest, TheStartCharacterNeverReachesTheEditAndTheScannedCodeLandsInItsField)
{
    auto *probe = shownProbe();
    ASSERT_NE(probe, nullptr);
    auto *name = dynamic_cast<TCustomEdit *>(probe->FieldLine(QStringLiteral("Name"))->Editor);
    ASSERT_NE(name, nullptr);
    const QString before = name->Text();
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(name)));

    typeKeys(probe, QStringLiteral("^"));
    TCustomForm *w = barcodeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ClassName(), "TfBarcodeInput");
    ASSERT_TRUE(Kit::waitUntil([w] { return realevents::IsWindowShown(w); }, "the barcode window shown"));
    EXPECT_EQ(name->Text(), before);   // the start character went nowhere
    EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);
    auto *barCode = dynamic_cast<TEdit *>(w->FindComponent(QStringLiteral("edBarCode")));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(barCode)));
    typeKeys(w, QStringLiteral("3800123"));
    EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([w] { return !realevents::IsWindowShown(w); }, "the barcode window hidden"));
    EXPECT_EQ(probe->cdsMaster->State(), dsEdit);
    EXPECT_EQ(probe->cdsMaster->FieldByName("Name")->AsString(), "3800123");
    EXPECT_EQ(name->Text(), "3800123");

    probe->acCancel->Execute();
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

TEST_F(BarcodeEntryTest, TheCodeGoesIntoTheGridsSelectedFieldAndIntoAPlainEdit)
{
    auto *probe = shownProbe();
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->cdsLines->RecordCount(), 2);   // the first document's lines

    // The lines grid on its Item column: the current line takes the code.
    probe->grdLines->SetSelectedIndex(-1);
    for (int i = 0; i < 16 &&
         (!probe->grdLines->SelectedField() || probe->grdLines->SelectedField()->FieldName() != QLatin1String("Item"));
         ++i)
        probe->grdLines->SetSelectedIndex(i);
    ASSERT_NE(probe->grdLines->SelectedField(), nullptr);
    ASSERT_EQ(probe->grdLines->SelectedField()->FieldName(), "Item");
    probe->cdsLines->First();
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(probe->grdLines)));
    ASSERT_TRUE(scan(probe, QStringLiteral("4400")));
    EXPECT_EQ(probe->cdsLines->State(), dsEdit);
    EXPECT_EQ(probe->cdsLines->FieldByName("Item")->AsString(), "4400");
    EXPECT_EQ(probe->cdsMaster->FieldByName("Name")->AsString(), "Първи документ");
    probe->cdsLines->Cancel();

    // A plain edit: its text.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(probe->edFind)));
    ASSERT_TRUE(scan(probe, QStringLiteral("5500")));
    EXPECT_EQ(probe->edFind->Text(), "5500");
    EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);

    probe->acCancel->Execute();
    EXPECT_TRUE(realevents::PressCloseButton(probe));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfTemplateProbe>() == nullptr; }, "the probe closed"));
}

}
