/*
 * Edits a business group's record in cdsMaster and manages the logo kept in its CompanyPFLogo
 * field. Picture bytes are stored in that field as text, one character for each byte, and turned
 * back by LogoBytes for display or for writing to disk. Loading and clearing both go through
 * setLogo, which posts the record and redraws the image; moving to another record redraws it too.
 * Saving only reads the field and writes a file.
 */
#include "nomenclatures/companies/uEdBGroups.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"

#include <QtCore/QFile>

// CompanyPFLogo has no field line here; the code fills imgLogo from it through showLogo.
CORVAN_SCREEN(TfEdBGroups, R"~(
set self Caption="Обекти"
dataset cdsMaster
tab pcMaster tsMainData "Обект"
section "Обект"
field Id "Код" edit
field Name "Обект име" edit Width=320
field Comp_Id "Компания" edit
field CompanyName "Име на компания" edit Width=320
field BusinessGroupType_Id "Тип обект" selector
field BusinessGroupType_Name "Име на тип обект" edit Beside=1
field City_ID "Град" selector
field City_Name "Име на град" edit Beside=1
field MOL "Мол" edit Width=320
field Bulstat "Булстат" edit
field TaxNo "Дан. No" edit
field Address "Адрес" edit Width=320
field ContactAdress "Адрес2" edit Width=320
field Phone "Тел. номер" edit
field Phone2 "Тел. номер2" edit
field E_Mail "e_mail" edit Width=240
field FaxNo "Факс" edit
field GlobalLocationNo "GLI" edit
tab pcMaster tsBank "Банка"
section "Банка"
field BankName "Банка" edit Width=320
field BankCode "Банков код" edit
field BankAccount "Банкова сметка" edit Width=240
tab pcMaster tsLogo "Лого"
object gbLogo: TGroupBox in tsLogo Caption="Фирмено лого за печатни форми" Left=8 Top=8 Width=420 Height=250
object imgLogo: TImage in gbLogo Left=10 Top=22 Width=280 Height=210
object acLoadLogo: TAction in AcListBase Caption="Зареди лого"
object acClearLogo: TAction in AcListBase Caption="Изчисти"
object acSaveLogo: TAction in AcListBase Caption="Запази лого"
object btnLoadLogo: TAdvGlowButton in gbLogo Action=acLoadLogo Left=300 Top=22 Width=110 Height=25
object btnClearLogo: TAdvGlowButton in gbLogo Action=acClearLogo Left=300 Top=52 Width=110 Height=25
object btnSaveLogo: TAdvGlowButton in gbLogo Action=acSaveLogo Left=300 Top=82 Width=110 Height=25
on acLoadLogo.OnExecute acLoadLogoExecute
on acClearLogo.OnExecute acClearLogoExecute
on acSaveLogo.OnExecute acSaveLogoExecute
tab pcMaster tsOther "Други"
section "eShop"
field ShoweShopQuantity "Покажи наличност в eShop" check
section "Обслужващ обект"
field SrvStoreBG_Id "Обслужващ обект" edit
field SrvStoreBG_Name "Име на обслужващ обект" edit Width=320
section "Продажба по поръчка"
field PrintShipmentDoc "Eкспед. бележка при фактуриране" check
section "Рафтове"
field UseShelfs "Използва рафтове" check
field DefaultShelf_Code "Подразбран рафт" edit
section "Информация за куриер"
field StartWorkTime "Работно време от" date
field EndWorkTime "Работно време до" date
field ContactPerson "Лице за контакт" edit Width=320
field ContactPhone "Тел. номер" edit
)~",
              {SCREEN_HANDLER(TfEdBGroups, acLoadLogoExecute), SCREEN_HANDLER(TfEdBGroups, acClearLogoExecute),
               SCREEN_HANDLER(TfEdBGroups, acSaveLogoExecute)});

TfEdBGroups::~TfEdBGroups() = default;

namespace {

// A blob travels as a text of one character a byte.
QString bytesAsBlob(const QByteArray &b)
{
    QString s;
    s.reserve(b.size());
    // The cast to uchar matters where char is signed: byte 0xD8 would otherwise be negative and
    // widen to U+FFD8 instead of U+00D8.
    for (char c : b) s.append(QChar(uchar(c)));
    return s;
}

}   // namespace

// Undoes bytesAsBlob by keeping the low eight bits of each character, so U+00D8 becomes byte 0xD8
// again. A closed dataset, an absent field and a null value all give an empty array.
QByteArray TfEdBGroups::LogoBytes() const
{
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("CompanyPFLogo")) : nullptr;
    if (!f || f->IsNull()) return {};
    const QString s = f->AsString();
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s) out.append(char(c.unicode() & 0xff));
    return out;
}

// Empty bytes are passed on as well, so a record without a logo doesn't keep showing the previous
// record's picture.
void TfEdBGroups::showLogo()
{
    if (imgLogo) imgLogo->SetPictureData(LogoBytes());
}

void TfEdBGroups::CDS_AfterScroll(TDataSet *DataSet)
{
    TfBaseEditMaster::CDS_AfterScroll(DataSet);
    // Scrolls of other datasets that reach this handler leave the image alone.
    if (DataSet == cdsMaster) showLogo();
}

// Needs an open cdsMaster with a current record. Edit is called only when the record isn't already
// being edited or inserted; in that case Post also posts the user's other pending changes to the
// record. In a client dataset, Post changes the local data, and sending it to the server is a
// separate step.
void TfEdBGroups::setLogo(const QByteArray &Bytes)
{
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    TField *f = cdsMaster->FieldByName(QStringLiteral("CompanyPFLogo"));
    // No bytes make the field null, the state LogoBytes reads back as no logo.
    if (Bytes.isEmpty())
        f->Clear();
    else
        f->SetAsString(bytesAsBlob(Bytes));
    cdsMaster->Post();
    // Posting needn't move the cursor, so the redraw can't be left to CDS_AfterScroll.
    showLogo();
}

// A name already set in pblLogoFileName skips the dialog. Cancelling the dialog or failing to open
// the file returns before setLogo, so the record keeps its logo.
void TfEdBGroups::acLoadLogoExecute(TObject *)
{
    QString name = pblLogoFileName;
    if (name.isEmpty()) {
        TOpenDialog dlg(this);
        dlg.SetFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
        if (!dlg.Execute()) return;
        name = dlg.FileName();
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlgEx(QStringLiteral("Файлът „%1“ не може да бъде прочетен.").arg(name), mtError, MsgButtons({mbOK}),
                     HelpContext());
        return;
    }
    // A file of zero bytes has the same effect as clearing the logo.
    setLogo(file.readAll());
}

void TfEdBGroups::acClearLogoExecute(TObject *)
{
    setLogo(QByteArray());
}

void TfEdBGroups::acSaveLogoExecute(TObject *)
{
    try {
        QString name = pblLogoFileName;
        if (name.isEmpty()) {
            TSaveDialog dlg(this);
            dlg.SetDefaultExt(QStringLiteral("bmp"));
            dlg.SetFilter(QStringLiteral("Bmp Files (*.bmp)|*.bmp"));
            if (!dlg.Execute()) return;
            name = dlg.FileName();
        }
        // The bytes are taken from the record before the file is opened, since opening truncates
        // whatever it held.
        const QByteArray bytes = LogoBytes();
        QFile file(name);
        // The write is tried only once the open has succeeded, and a short write counts as a
        // failure too: 900 of 1000 bytes written raises the same exception as a file that can't be
        // opened. The handler below catches it and passes it to TELException.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан.").arg(name));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdBGroups.acSaveLogoExecute"));
    }
}
