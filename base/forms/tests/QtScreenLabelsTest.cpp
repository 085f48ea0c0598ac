// Labels of a base screen drawn by the Qt renderer: a caption that runs over its edit is cut by the font's real
// widths, as far as it must and no further, and the window shows the cut caption in front of the edit.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/LocalData.h"
#include "platform/data/Field.h"
#include "testkit/QtFixture.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/ScreenServices.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtScreenLabelsTestUnit {

class TfQtLabelsProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration QtLabelsProbeDecl(typeid(TfQtLabelsProbe), R"~(
object pnlClient: TPanel Align=alClient
object lblName: TLabel in pnlClient Left=8 Top=23 Height=15 Caption="Име"
object edName: TDBEdit in pnlClient DataSource=dsMaster DataField=Name Left=96 Top=20 Width=220 Height=21
object lblNote: TLabel in pnlClient Left=8 Top=53 Height=15 Caption="Бележка"
object edNote: TDBEdit in pnlClient DataSource=dsMaster DataField=Note Left=96 Top=50 Width=220 Height=21
)~");

namespace {
TScreenTable names()
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"ID", TFieldType::ftInteger}, TPacketField{"Name", TFieldType::ftWideString, 60},
                     TPacketField{"Note", TFieldType::ftWideString, 60}};
    t.Data.Rows.append({Variant(1), Variant(QStringLiteral("Арда ООД")), Variant(QStringLiteral("редовен"))});
    t.Data.AllFetched = true;
    t.Descriptions =
        VarArrayOf({FieldDescription("ID", "Ид"), FieldDescription("Name", "Наименование на фирмата по регистрация"),
                    FieldDescription("Note", "Бележка")});
    return t;
}

class QtScreenLabelsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        InitFormClassList();
        classesBefore = FormClassCount();
        RegisterFormClass<TfQtLabelsProbe>();
        LocalData = TLocalData();
        LocalData.UserId = QStringLiteral("sysadmin");
    }
    void TearDown() override
    {
        FreeScreens();
        settle();
        module.reset();
        LocalData = TLocalData();
        DropFormClassesFrom(classesBefore);   // the test's own classes; the package's stay
        QtTest::TearDown();
    }
    int classesBefore = 0;
    std::unique_ptr<TScreenDataModule> module;
};
}   // namespace

TEST_F(QtScreenLabelsTest, ACaptionOverItsEditIsCutByTheFontsWidthsAndShownInFrontOfIt)
{
    module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5500, names()}});
    AddFormData("5500", TFormData("Фирми", "TfQtLabelsProbe", "", 55, "", "N_Firm", 0, "", "", "", false));
    RequestForm(5500, {so_Normal});
    auto *f = FindScreen<TfQtLabelsProbe>();
    ASSERT_NE(f, nullptr);
    f->SetBounds(20, 20, 360, 130);
    auto *name = static_cast<TLabel *>(f->FindComponent("lblName"));
    auto *note = static_cast<TLabel *>(f->FindComponent("lblNote"));
    auto *nameEdit = static_cast<TWinControl *>(f->FindComponent("edName"));
    name->SetFocusControl(nameEdit);
    note->SetFocusControl(static_cast<TWinControl *>(f->FindComponent("edNote")));
    ASSERT_EQ(f->SetSelectorFieldsProp(nullptr), 0);
    settle();

    const QString full = QStringLiteral("Наименование на фирмата по регистрация");
    const int room = nameEdit->Left() - name->Left();
    EXPECT_EQ(name->Hint(), full);
    ASSERT_TRUE(name->Caption().endsWith(QStringLiteral("...")));
    const QString kept = name->Caption().chopped(3);
    EXPECT_TRUE(full.startsWith(kept));
    EXPECT_GE(kept.size(), 3);
    // Cut as far as it must and no further: one more character would not fit.
    EXPECT_LE(ui.TextWidth(name->Caption(), *name->Font()), room);
    EXPECT_GT(ui.TextWidth(full.left(kept.size() + 1) + QStringLiteral("..."), *name->Font()), room);
    EXPECT_EQ(name->Width(), ui.TextWidth(name->Caption(), *name->Font()));
    // The short caption stays whole and has no hint of its own.
    EXPECT_EQ(note->Caption(), QStringLiteral("Бележка"));
    EXPECT_TRUE(note->Hint().isEmpty());

    auto *window = qobject_cast<QLabel *>(TQtUIService::WidgetOf(name));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(), name->Caption());
    QWidget *editWindow = TQtUIService::WidgetOf(nameEdit);
    ASSERT_NE(editWindow, nullptr);
    EXPECT_LE(window->geometry().right(), editWindow->geometry().left());
    EXPECT_TRUE(editWindow->isVisible());
    save(TQtUIService::Grab(f), QStringLiteral("base_label_cut_before_its_edit"));
}
}
