// The document screen with the quick-links panel against the real application server (TfDocumentPanelProbe,
// DocumentProbeScreens.h), its delay driven by the fixture's manual clock: ten quick moves through the lines
// refresh the line part once, 500 ms after the last; the header part follows the header at once; an import
// refreshes nothing; the panel is emptied for an empty document; the collapsed state and width go to the user's
// screen settings and come back (not at all with the form-size option off); only labels the panel owns are links.
#include "base/formbases/BaseEditDocumentPanel.h"

#include "DocumentProbeScreens.h"

#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

namespace EditDocumentPanelTestUnit {

namespace {
class EditDocumentPanelTest : public DocumentProbeServerTest {
protected:
    TfDocumentPanelProbe *openPanel(const char *id = "DP-1") { return open<TfDocumentPanelProbe>(49964, id); }
    QString setting()
    {
        TStringList list;
        GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id49964"), list, false);
        return list.Values(QStringLiteral("FloatPanel"));
    }
    void storeSetting(const QString &value)
    {
        TStringList list;
        list.Add(QStringLiteral("FloatPanel=") + value);
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id49964"), list, false);
    }
};
}   // namespace

TEST_F(EditDocumentPanelTest, TenQuickMovesThroughTheLinesRefreshTheLinePartOnce)
{
    TfDocumentPanelProbe *doc = openPanel();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->tmrGetPanelDetailsDelay, nullptr);
    EXPECT_EQ(doc->tmrGetPanelDetailsDelay->Interval(), 500);
    clock.Advance(1000);
    doc->detailRefreshes = 0;
    TClientDataSet *lines = doc->cdsDetail;
    ASSERT_EQ(lines->RecordCount(), 3);
    // Ten moves 40 ms apart: every move restarts the delay.
    for (int i = 0; i < 10; ++i) {
        if (i % 2 == 0)
            lines->Last();
        else
            lines->First();
        clock.Advance(40);
    }
    EXPECT_EQ(doc->detailRefreshes, 0);
    clock.Advance(459);
    EXPECT_EQ(doc->detailRefreshes, 0);
    clock.Advance(1);
    EXPECT_EQ(doc->detailRefreshes, 1);
    // It fired once and stopped.
    EXPECT_FALSE(doc->tmrGetPanelDetailsDelay->Enabled());
    clock.Advance(5000);
    EXPECT_EQ(doc->detailRefreshes, 1);
}

TEST_F(EditDocumentPanelTest, TheHeaderPartFollowsTheHeaderAndAnImportRefreshesNothing)
{
    TfDocumentPanelProbe *doc = openPanel("");
    ASSERT_NE(doc, nullptr);
    doc->masterRefreshes = 0;
    doc->cdsMaster->Next();
    EXPECT_EQ(doc->masterRefreshes, 1);
    doc->detailRefreshes = 0;
    doc->acRefresh->Execute();
    EXPECT_GE(doc->masterRefreshes, 2);
    EXPECT_EQ(doc->detailRefreshes, 1);
    doc->pblShowOption.Include(so_ImportData);
    const int master = doc->masterRefreshes;
    doc->GetPanelDetails();
    EXPECT_EQ(doc->masterRefreshes, master);
    EXPECT_EQ(doc->detailRefreshes, 1);
    doc->pblShowOption.Exclude(so_ImportData);
    doc->GetPanelDetails();
    EXPECT_EQ(doc->masterRefreshes, master + 1);
    EXPECT_EQ(doc->detailRefreshes, 2);
}

TEST_F(EditDocumentPanelTest, ClearPanelEmptiesTheItemsByTheirType)
{
    TfDocumentPanelProbe *doc = openPanel("");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->ibFloat, nullptr);
    TInspectorPanel *panel = doc->ibFloat->AddPanel(QStringLiteral("Ред"));
    TInspectorItem *count = panel->AddItem(QStringLiteral("Брой"), ptInteger);
    TInspectorItem *price = panel->AddItem(QStringLiteral("Цена"), ptFloat);
    TInspectorItem *name = panel->AddItem(QStringLiteral("Име"), ptText);
    TInspectorItem *flag = panel->AddItem(QStringLiteral("Блокиран"), ptBoolean);
    TInspectorItem *other = doc->ibFloat->AddPanel(QStringLiteral("Документ"))->AddItem(QString(), ptText);
    count->SetIntValue(7);
    price->SetTextValue(QStringLiteral("12.50"));
    name->SetTextValue(QStringLiteral("Цимент"));
    flag->SetBoolValue(true);
    other->SetTextValue(QStringLiteral("x"));
    // The header opens with lines: nothing is emptied.
    doc->cdsMasterAfterOpen(doc->cdsMaster);
    EXPECT_EQ(count->IntValue(), 7);
    // A header without lines empties the panel.
    doc->cdsMaster->Next();
    doc->cdsMaster->Next();
    ASSERT_TRUE(doc->cdsDetail->IsEmpty());
    doc->cdsMasterAfterOpen(doc->cdsMaster);
    EXPECT_EQ(count->IntValue(), 0);
    EXPECT_EQ(price->TextValue(), "0.00");
    EXPECT_EQ(name->TextValue(), "");
    EXPECT_TRUE(flag->BoolValue());
    EXPECT_EQ(other->TextValue(), "");
}

TEST_F(EditDocumentPanelTest, TheCollapsedStateAndTheWidthGoToTheSettingsAndComeBack)
{
    IniOptions.FormSize = true;
    TfDocumentPanelProbe *doc = openPanel();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->pFloat->CaptionText(), "Бързи връзки");
    EXPECT_EQ(doc->pFloat->Width(), 164);
    doc->pFloatCaptionClick(doc->pFloat);
    EXPECT_TRUE(doc->pFloat->Collapsed());
    doc->SaveFormSetings();
    EXPECT_EQ(setting(), "-1");
    doc->pFloatCaptionClick(doc->pFloat);
    EXPECT_FALSE(doc->pFloat->Collapsed());
    doc->GetFormSettings();
    EXPECT_TRUE(doc->pFloat->Collapsed());
    storeSetting(QStringLiteral("230"));
    doc->GetFormSettings();
    EXPECT_FALSE(doc->pFloat->Collapsed());
    EXPECT_EQ(doc->pFloat->Width(), 230);
    doc->SaveFormSetings();
    EXPECT_EQ(setting(), "230");
    // A damaged value leaves the panel as it is, and the screen goes on.
    storeSetting(QStringLiteral("широк"));
    doc->GetFormSettings();
    EXPECT_EQ(doc->pFloat->Width(), 230);
    EXPECT_FALSE(doc->pFloat->Collapsed());
    // With the form-size option off nothing is stored or restored.
    IniOptions.FormSize = false;
    storeSetting(QStringLiteral("-1"));
    doc->GetFormSettings();
    EXPECT_FALSE(doc->pFloat->Collapsed());
    doc->pFloat->SetWidth(300);
    doc->SaveFormSetings();
    EXPECT_EQ(setting(), "-1");
    IniOptions.FormSize = true;
}

TEST_F(EditDocumentPanelTest, OnlyTheLabelsThePanelOwnsAreUnderlinedUnderTheMouse)
{
    TfDocumentPanelProbe *doc = openPanel();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->lbLink->Owner(), doc->pFloat.get());
    ASSERT_EQ(doc->lbPlain->Parent(), static_cast<TWinControl *>(doc->pFloat.get()));
    ASSERT_TRUE(doc->lbLink->OnMouseEnter);
    EXPECT_FALSE(doc->lbPlain->OnMouseEnter);
    EXPECT_FALSE(doc->lbPlain->OnMouseLeave);
    doc->lbLink->OnMouseEnter(doc->lbLink);
    EXPECT_TRUE(doc->lbLink->Font()->Style() & fsUnderline);
    doc->lbLink->OnMouseLeave(doc->lbLink);
    EXPECT_FALSE(doc->lbLink->Font()->Style() & fsUnderline);
    EXPECT_EQ(doc->Separator2->Caption(), "-");
}
}   // namespace EditDocumentPanelTestUnit
