/*
 * Lays out three probe cards as text declarations and runs the fixture that opens them. SetUp
 * prepares server directories and screen classes before the screens start, and TearDown undoes
 * this afterwards. Tests change a screen's dataset through setText and compare what column reads
 * there with what stored reads from the database.
 */
#include "MasterProbeScreens.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/PackageData.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/ui/StdCtrls.h"

CORVAN_SCREEN(TfMasterProbe, R"~(
set self Width=640 Height=420
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field Code "Код" edit
field Name "Име" edit Width=300
field Amount "Сума" number
field Note "Бележка" memo
object cbKind: TComboBox in tsMainData Left=170 Top=150 Width=160 Height=23 Items="Първи|Втори|Трети"
tab pcMaster tsMore "Още"
field DocNo "Номер" edit
)~");

// The "on" line names its handler as text and the SCREEN_HANDLER entry supplies the method, so a
// rename must change both.
CORVAN_SCREEN(TfMasterDetailProbe, R"~(
set self Width=720 Height=520
object btnNext: TButton in pMainHolder Caption="Следващ" Align=alLeft Width=90
on btnNext.OnClick btnNextClick
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field Code "Код" edit
field Name "Име" edit Width=300
field Amount "Сума" number
)~",
              {SCREEN_HANDLER(TfMasterDetailProbe, btnNextClick)});

CORVAN_SCREEN(TfMasterDetPagesProbe, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field Code "Код" edit
field Name "Име" edit Width=300
)~");

void TfMasterDetailProbe::btnNextClick(TObject *)
{
    NextRecord();
}

void MasterProbeServerTest::SetUp()
{
    // The next call appends to the current list, so this reset keeps directories set earlier from
    // piling up.
    SetPackageServerDirs({});
    SetPackageServerDirs(PackageServerDirs()
                         << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/EditProbe/server")
                         << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/MasterDetailProbe/server"));
    // The probe classes join the class list for the test and leave it after (the base package's own stay).
    classCount = FormClassCount();
    // The count is taken before these registrations, so TearDown can drop from that position; a
    // name already registered is not added again.
    if (!GetRegisterFormClass(QStringLiteral("TfMasterProbe"))) RegisterFormClass<TfMasterProbe>();
    if (!GetRegisterFormClass(QStringLiteral("TfMasterDetailProbe"))) RegisterFormClass<TfMasterDetailProbe>();
    if (!GetRegisterFormClass(QStringLiteral("TfMasterDetPagesProbe"))) RegisterFormClass<TfMasterDetPagesProbe>();
    SetUpScreens(QStringLiteral("master-detail-probe"));
}

void MasterProbeServerTest::TearDown()
{
    FreeScreens();
    peek.reset();
    // Still -1 if SetUp never reached the count, and then nothing is dropped.
    if (classCount >= 0) DropFormClassesFrom(classCount);
    ScreenServerTest::TearDown();
    SetPackageServerDirs({});
}

QString MasterProbeServerTest::stored(const QString &select)
{
    // The first call logs in; later calls reuse that session.
    if (!peek) {
        peek = std::make_unique<TTestClient>(server->Port());
        EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    }
    return VarToStr(peek->Value(select));
}

QString MasterProbeServerTest::column(TDataSet *ds, const char *field)
{
    QStringList out;
    // Leaves the dataset at its end, not on the record it had. Values A and B give "A|B"; no
    // records give an empty string.
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
    return out.join(QLatin1Char('|'));
}

void MasterProbeServerTest::setText(TDataSet *ds, const char *field, const QString &value)
{
    // A record already in edit or insert state is kept as it is. The value is not posted here.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QString::fromLatin1(field))->SetAsString(value);
}

void MasterProbeServerTest::closeNow(TCustomForm *f)
{
    f->Close();
    // Runs what Close left in the message queue before the test continues.
    Application()->ProcessMessages();
}
