/*
 * Declares the layouts of three probe document screens and carries out the fixture that runs them
 * against a test server. SetUp adds the probe's own server directory, registers the screen classes
 * and only then starts the screens; TearDown undoes this in an order that matters, because screens
 * must go before the code and classes behind them. The remaining helpers load the item package,
 * build the header filter, and read or change field values.
 */
#include "DocumentProbeScreens.h"

#include "appserver/db/PackageData.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QFileInfo>

CORVAN_SCREEN(TfDocumentProbe, R"~(
set self Width=760 Height=520
object miProbeLine: TMenuItem in pmLine Caption="Изтрий реда"
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocNo "Номер" edit
field N_Contragent_Code "Контрагент" edit
field Currency_Id "Валута" edit
field TotalValue "Обща стойност" number
)~");

CORVAN_SCREEN(TfDocumentNoTotalProbe, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocNo "Номер" edit
)~");

CORVAN_SCREEN(TfDocumentPanelProbe, R"~(
set self Width=860 Height=520
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocNo "Номер" edit
field N_Contragent_Code "Контрагент" edit
field TotalValue "Обща стойност" number
)~",
              {SCREEN_HANDLER(TfDocumentPanelProbe, FormCreate)});

void TfDocumentPanelProbe::FormCreate(TObject *Sender)
{
    TfBaseEditDocumentPanel::FormCreate(Sender);
    // The owner differs from lbPlain's below although both labels share the parent pFloat, so a
    // test can tell ownership from placement.
    lbLink = new TLabel(pFloat);
    lbLink->SetName(QStringLiteral("lbLink"));
    lbLink->SetParent(pFloat);
    lbLink->SetCaption(QStringLiteral("Наличности"));
    lbLink->SetAlign(alBottom);
    lbPlain = new TLabel(this);
    lbPlain->SetName(QStringLiteral("lbPlain"));
    lbPlain->SetParent(pFloat);
    lbPlain->SetCaption(QStringLiteral("Бележка"));
    lbPlain->SetAlign(alBottom);
}

void DocumentProbeServerTest::SetUp()
{
    // Clearing first means the list read back on the next line holds nothing left by an earlier
    // test.
    SetPackageServerDirs({});
    SetPackageServerDirs(PackageServerDirs()
                         << QStringLiteral(CORVAN_SOURCE_DIR "/base/formbases/tests/DocumentProbe/server"));
    // Counted before the registrations, so TearDown can drop just the classes added after this
    // point; -1 means SetUp never got here.
    classCount = FormClassCount();
    if (!GetRegisterFormClass(QStringLiteral("TfDocumentProbe"))) RegisterFormClass<TfDocumentProbe>();
    if (!GetRegisterFormClass(QStringLiteral("TfDocumentNoTotalProbe"))) RegisterFormClass<TfDocumentNoTotalProbe>();
    if (!GetRegisterFormClass(QStringLiteral("TfDocumentPanelProbe"))) RegisterFormClass<TfDocumentPanelProbe>();
    SetUpScreens(QStringLiteral("document-probe"));
}

void DocumentProbeServerTest::TearDown()
{
    // Open screens may run code from the package, so they are freed before it is unloaded.
    FreeScreens();
    peek.reset();
    if (packageLoaded) UnloadDynamicPackige();
    packageLoaded = false;
    if (classCount >= 0) DropFormClassesFrom(classCount);
    ScreenServerTest::TearDown();
    SetPackageServerDirs({});
}

void DocumentProbeServerTest::loadItems()
{
    // canonicalPath gives the directory of the running executable with links resolved, so the
    // library is looked for beside the test binary, whatever the working directory.
    const QString package =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/libLexicor.so");
    ASSERT_TRUE(QFileInfo::exists(package)) << "build the package Lexicor first";
    LoadPackage(package);
    packageLoaded = true;
}

Variant DocumentProbeServerTest::headerFilter(const char *id)
{
    if (!id || !*id) return Variant::Null();
    return FilterRows().Where(QStringLiteral("T_DocProbeHeader.Id"), QStringLiteral("="), QString::fromLatin1(id));
}

QString DocumentProbeServerTest::stored(const QString &select)
{
    if (!peek) {
        peek = std::make_unique<TTestClient>(server->Port());
        EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    }
    return VarToStr(peek->Value(select));
}

QString DocumentProbeServerTest::column(TDataSet *ds, const char *field)
{
    QStringList out;
    // Moves the dataset's cursor and leaves it at the end; values A, B, C give "A|B|C", and an
    // empty dataset gives an empty string.
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
    return out.join(QLatin1Char('|'));
}

QString DocumentProbeServerTest::text(TDataSet *ds, const char *field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

void DocumentProbeServerTest::setText(TDataSet *ds, const char *field, const QString &value)
{
    // A record already being edited or inserted stays in that state; the change is not posted
    // here.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QString::fromLatin1(field))->SetAsString(value);
}
