// The barcode window headless: made by name through the device factory, driven by typed characters and keys as a
// scanner or a user sends them; the root screen's F3 toggle and start character bind it to the screen.
#include "device/barcode/uBarcodeInput.h"

#include "base/connection/DataModule.h"
#include "base/forms/Base.h"
#include "base/forms/DeviceFactories.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"

#include <gtest/gtest.h>

namespace BarcodeInputTestUnit {

// A screen that records the codes the window hands it.
class TfScanProbe : public TfBase {
public:
    using TfBase::TfBase;
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override
    {
        Scans << QStringLiteral("%1|%2|%3").arg(Barcode).arg(Quantity).arg(CodeType);
    }
    QStringList Scans;
};

class BarcodeInputTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfBarcodeInput>(QStringLiteral("DEMO"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{});
    }
    void TearDown() override
    {
        if (DM && DM->BarcodeForm) FreeComponentNow(DM->BarcodeForm);
        ScreenModuleTest::TearDown();
    }
    // The window made as the screens make it, bound to a recorder.
    TfBarcodeInput *window()
    {
        CreateBarcodeForm();
        auto *w = dynamic_cast<TfBarcodeInput *>(DM->BarcodeForm);
        if (w)
            w->SetCallBack(TBCFunction([this](const QString &b, double q, int t) {
                scans << QStringLiteral("%1|%2|%3").arg(b).arg(q).arg(t);
            }));
        return w;
    }
    // Types the text where the window's focus is; "\r" is Enter, "\x1b" Escape.
    static void type(TfBarcodeInput *w, const QString &text)
    {
        for (QChar c : text) {
            TWinControl *at = w->ActiveControl() ? w->ActiveControl() : w;
            if (c == QLatin1Char('\r'))
                at->PressKey(VK_RETURN);
            else if (c == QChar(0x1b))
                at->PressKey(VK_ESCAPE);
            else if (c == QLatin1Char('\b'))
                at->PressKey(VK_BACK);
            else
                at->TypeChar(c);
        }
    }
    QStringList scans;
};

TEST_F(BarcodeInputTest, TheFactoryMakesTheWindowByNameHiddenOnBarcodesWithQuantityOne)
{
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner(), Application());
    EXPECT_EQ(Supports<IBarcodeIntf>(DM->BarcodeForm), static_cast<IBarcodeIntf *>(w));
    EXPECT_EQ(w->Caption(), "Съответствие кодове");
    EXPECT_EQ(w->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(w->KeyPreview());
    EXPECT_EQ(w->cbxCodeType->Items()->ToStringList(), (QStringList{"Код при конрагент", "Баркод"}));
    EXPECT_EQ(w->cbxCodeType->ItemIndex(), 1);
    EXPECT_EQ(w->edQTY->Text(), "1");
    EXPECT_FALSE(w->Visible());
    EXPECT_FALSE(w->IsFormVisible());
    // Freed, it takes itself out of the data module.
    FreeComponentNow(w);
    EXPECT_EQ(DM->BarcodeForm, nullptr);
}

TEST_F(BarcodeInputTest, AScannerOpensItOnTheCodeAndHandsCodeQuantityAndTypeOnEnter)
{
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    w->DoShowForm(false);
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(w->IsFormVisible());
    EXPECT_EQ(w->ActiveControl(), w->edBarCode);
    // The bottom right corner of the work area.
    EXPECT_EQ(w->Left() + w->Width(), Screen()->WorkAreaLeft() + Screen()->WorkAreaWidth());
    EXPECT_EQ(w->Top() + w->Height(), Screen()->WorkAreaTop() + Screen()->WorkAreaHeight());
    type(w, "^3800123456789\r");
    EXPECT_EQ(scans, QStringList{"3800123456789|1|1"});
    EXPECT_FALSE(w->Visible());
    EXPECT_FALSE(w->IsFormVisible());
    EXPECT_EQ(w->edBarCode->Text(), "");
    EXPECT_EQ(w->edQTY->Text(), "1");
}

TEST_F(BarcodeInputTest, TheQuantityAndTheCodeTypeTypedGoWithTheCodeAndTheNextOpeningShowsOne)
{
    const struct {
        const char *name, *quantityKeys, *codeKeys;
        int codeType;
        const char *handed;
    } cases[] = {
        {"a decimal quantity", "\b2.5", "A-17", 1, "A-17|2.5|1"},
        {"a comma is typed as a point", "\b2,5", "A-17", 1, "A-17|2.5|1"},
        {"letters and a second point are dropped", "\b1x2.5.", "77", 1, "77|12.5|1"},
        {"a negative quantity", "\b-3", "77", 1, "77|-3|1"},
        {"the partner's own code", "", "K-100", 0, "K-100|1|0"},
        {"an empty code", "", "", 1, "|1|1"},
    };
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scans.clear();
        w->SetCodeType(quint8(c.codeType));
        w->DoShowForm(true);
        ASSERT_EQ(w->ActiveControl(), w->edQTY);
        EXPECT_EQ(w->edQTY->Text(), "1");
        w->edQTY->SetSelStart(w->edQTY->Text().size());
        type(w, QString::fromUtf8(c.quantityKeys));
        w->SetActiveControl(w->edBarCode);
        type(w, QString::fromUtf8(c.codeKeys) + QLatin1Char('\r'));
        EXPECT_EQ(scans, QStringList{QString::fromUtf8(c.handed)});
        EXPECT_FALSE(w->IsFormVisible());
    }
    // A type the list does not have leaves the current one.
    w->SetCodeType(7);
    EXPECT_EQ(w->cbxCodeType->ItemIndex(), 1);
}

TEST_F(BarcodeInputTest, EscapeF11AndClosingHideItCallingNothingAndKeepTheCode)
{
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    const struct {
        const char *name;
        std::function<void()> hide;
    } cases[] = {
        {"Escape", [&] { type(w, QStringLiteral("\x1b")); }},
        {"F11", [&] { w->edBarCode->PressKey(VK_F11); }},
        {"the close button", [&] { w->Close(); }},
        {"the screens' hide", [&] { w->DoHideForm(); }},
        {"hidden by other means", [&] { w->Hide(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w->edBarCode->SetText(QString());
        w->DoShowForm(false);
        type(w, "4711");
        c.hide();
        EXPECT_FALSE(w->Visible());
        EXPECT_FALSE(w->IsFormVisible());
        EXPECT_TRUE(scans.isEmpty());
        // Never freed by closing; the code typed so far is there at the next opening.
        EXPECT_EQ(DM->BarcodeForm, w);
        w->DoShowForm(false);
        EXPECT_EQ(w->edBarCode->Text(), "4711");
        w->DoHideForm();
    }
}

TEST_F(BarcodeInputTest, TheStartCharacterMovesTheFocusToTheCodeAndIsNeverPartOfIt)
{
    DM->gl_BarcodeStartSymbol = QLatin1Char('#');
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    w->DoShowForm(true);
    ASSERT_EQ(w->ActiveControl(), w->edQTY);
    type(w, "#");
    EXPECT_EQ(w->ActiveControl(), w->edBarCode);
    EXPECT_EQ(w->edQTY->Text(), "1");
    EXPECT_EQ(w->edBarCode->Text(), "");
    // Typed again in the code field it is dropped there; "^" is no start character now.
    type(w, "12#34^\r");
    EXPECT_EQ(scans, QStringList{"1234^|1|1"});
}

TEST_F(BarcodeInputTest, AQuantityThatIsNoNumberOrNoScreenToReceiveTheCodeIsSaidAndLosesNothing)
{
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    w->DoShowForm(true);
    type(w, "\b.");
    w->SetActiveControl(w->edBarCode);
    type(w, "3800");
    ui.ExpectMessage(mrOk, "не е число");
    type(w, "\r");
    EXPECT_TRUE(scans.isEmpty());
    EXPECT_TRUE(w->IsFormVisible());
    EXPECT_EQ(w->ActiveControl(), w->edQTY);
    EXPECT_EQ(w->edBarCode->Text(), "3800");

    w->SetCallBack(TBCFunction());
    w->edQTY->SetValue(1);
    w->SetActiveControl(w->edBarCode);
    ui.ExpectMessage(mrOk, "Няма екран");
    type(w, "\r");
    EXPECT_TRUE(w->IsFormVisible());
    EXPECT_EQ(w->edBarCode->Text(), "3800");
}

TEST_F(BarcodeInputTest, F3TogglesTheWindowBoundToTheScreenAndTheStartCharacterOpensItOnTheCode)
{
    auto *screen = new TfScanProbe(nullptr);
    screen->Construct();
    screen->Show();
    // F3: made, bound and shown on the quantity; again: hidden; again: shown.
    ASSERT_TRUE(screen->IsShortCut(VK_F3, 0));
    auto *w = dynamic_cast<TfBarcodeInput *>(DM->BarcodeForm);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsFormVisible());
    EXPECT_EQ(w->ActiveControl(), w->edQTY);
    screen->acShowBarcodeForm->Execute();
    EXPECT_FALSE(w->IsFormVisible());
    screen->acShowBarcodeForm->Execute();
    EXPECT_TRUE(w->IsFormVisible());
    w->SetActiveControl(w->edBarCode);
    type(w, "555\r");
    EXPECT_EQ(screen->Scans, QStringList{"555|1|1"});

    // The start character on the screen: dropped there, the window on the code and set back to barcodes.
    w->SetCodeType(0);
    QChar key = DM->gl_BarcodeStartSymbol;
    screen->FormKeyPress(screen, key);
    EXPECT_TRUE(key.isNull());
    EXPECT_TRUE(w->IsFormVisible());
    EXPECT_EQ(w->ActiveControl(), w->edBarCode);
    EXPECT_EQ(w->cbxCodeType->ItemIndex(), 1);
    key = QLatin1Char('x');
    screen->FormKeyPress(screen, key);
    EXPECT_EQ(key, QLatin1Char('x'));

    // Another screen takes the window over; a screen closed meanwhile is never called.
    auto *other = new TfScanProbe(nullptr);
    other->Construct();
    other->acShowBarcodeForm->Execute();   // visible: hides
    other->acShowBarcodeForm->Execute();
    FreeComponentNow(other);
    logged.clear();
    w->SetActiveControl(w->edBarCode);
    type(w, "999\r");
    EXPECT_EQ(screen->Scans, QStringList{"555|1|1"});
    EXPECT_TRUE(logged.join('\n').contains("999")) << logged.join('\n').toStdString();
    FreeComponentNow(screen);
}

TEST_F(BarcodeInputTest, WithoutTheDevicesPackageTheScreensSayTheWindowIsMissing)
{
    UnRegisterFormClass();
    InitFormClassList();
    auto *screen = new TfScanProbe(nullptr);
    screen->Construct();
    ui.ExpectMessage(mrOk, "баркод");
    screen->acShowBarcodeForm->Execute();
    QChar key = DM->gl_BarcodeStartSymbol;
    ui.ExpectMessage(mrOk, "баркод");
    screen->FormKeyPress(screen, key);
    EXPECT_TRUE(key.isNull());
    EXPECT_EQ(DM->BarcodeForm, nullptr);
    FreeComponentNow(screen);
}

}   // namespace BarcodeInputTestUnit
