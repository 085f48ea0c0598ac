/*
 * Waits for a card reader's XML file and turns it into name=value pairs. The keycard functions do
 * the folder, file and parsing work, while the form drives them from a timer and shows the
 * messages. FilePath, resolved once in the constructor, and Nodes, filled by a successful look,
 * are the state the methods share. FormShow starts the timer, a tick makes at most one look
 * through ReadKeyCard, and the modal result decides whether the timer is armed again.
 */
#include "dealer/integration/uReadKeyData.h"

#include "dealer/integration/uVostrelDMSUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace keycard {

const QString kExchangeFile = QStringLiteral("readdata.xml");
const QString kIniKey = QStringLiteral("CardReaderXMLPath");

// An empty folder stays empty: turned into "/" it would name the file system root, and the
// FilePath.isEmpty() checks could no longer tell that no folder is set.
QString WithTrailingSeparator(const QString &Folder)
{
    if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')) || Folder.endsWith(QLatin1Char('\\'))) return Folder;
    return Folder + QLatin1Char('/');
}

void CreateBlancKeyCardFile(const QString &Folder)
{
    QFile f(WithTrailingSeparator(Folder) + kExchangeFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Не може да се създаде файл %1: %2").arg(f.fileName(), f.errorString()));
}

qint64 KeyFileSize(const QString &FileName)
{
    const QFileInfo fi(FileName);
    return fi.exists() ? fi.size() : -1;
}

// Folder is written only on success, so ReaderFolder can pass its own variable and still test it
// for empty. A failure to read the ini counts as "not set".
bool GetKeyCardReaderFilePath(QString &Folder)
{
    try {
        TStringList dms;
        GetSectionFromIni(CorvanClientINIFileName, vostrel::kDmsSection, dms);
        const QString v = dms.Values(kIniKey).trimmed();
        if (v.isEmpty()) return false;
        Folder = v;
        return true;
    } catch (...) {
        return false;
    }
}

QString ReaderFolder()
{
    QString folder;
    try {
        if (DM) {
            Variant v;
            const Variant filter = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Id")), Variant(QStringLiteral("=")),
                                                           Variant(LocalData.CompanyID), Variant(QString())})});
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_VostrelDMSSetup"),
                                                     QStringLiteral("CardReaderPath"), filter, v, false) > 0 &&
                !v.IsNull() && !VarToStr(v).trimmed().isEmpty())
                folder = VarToStr(v).trimmed();
        }
    } catch (const std::exception &e) {
        // A failed query is only logged: folder is still empty then, so the workstation's setting
        // below gets its turn.
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfReadKeyData.ReaderFolder"));
    }
    if (folder.isEmpty()) GetKeyCardReaderFilePath(folder);
    return WithTrailingSeparator(folder);
}

namespace {

// DDMMYYYY -> dd.mm.yyyy; raises on anything else.
QString cardDate(const QString &name, const QString &v)
{
    // "05032021" becomes "05.03.2021"; "31022021" has the right length but names no real day, so
    // it raises.
    const QDate d = QDate::fromString(v, QStringLiteral("ddMMyyyy"));
    if (v.size() != 8 || !d.isValid())
        throw Exception(QStringLiteral("Невалидна дата в полето %1: \"%2\"").arg(name, v));
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

}   // namespace

// The fields are gathered in a local list and assigned at the very end, so a raise at any step
// leaves the caller's Nodes as they were.
void ParseKeyCardFile(const QByteArray &Content, TStringList &Nodes)
{
    const QString readError =
        MessageTextOr(QStringLiteral("err_ReadingKeyKard_VKLD"), QStringLiteral("Грешка при изчитане на картата"));
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (Content.trimmed().isEmpty() || !doc.setContent(Content, &error, &line, &column))
        throw Exception(QStringLiteral("%1 (ред %2, колона %3)").arg(error).arg(line).arg(column));
    QDomElement root = doc.documentElement();
    const QDomElement donnees =
        root.tagName() == QLatin1String("donnees") ? root : root.firstChildElement(QStringLiteral("donnees"));
    const QDomElement code = donnees.firstChildElement(QStringLiteral("codelecture"));
    // A null element yields null children, so the lookups above need no checks of their own. The
    // status is compared untrimmed, and a missing codelecture counts as a failed read.
    if (donnees.isNull() || code.isNull() || code.text() != QLatin1String("0")) throw Exception(readError);
    TStringList nodes;
    for (QDomElement e = donnees.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString text = e.text().trimmed();
        if (e.text().isEmpty() || e.text() == QLatin1String("-") || text.isEmpty()) continue;
        nodes.Add(e.tagName() + QLatin1Char('=') + text);
    }
    // Only these two fields are converted; an absent one is skipped, while a malformed one rejects
    // the whole card.
    for (const char *name : {"datelivraison", "datecontroletechnique"}) {
        const QString n = QLatin1String(name);
        const QString v = nodes.Values(n);
        if (!v.isEmpty()) nodes.SetValues(n, cardDate(n, v));
    }
    Nodes.Assign(nodes);
}

}   // namespace keycard

TfReadKeyData::TfReadKeyData(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fReadKeyData"));
    SetCaption(QStringLiteral("Четене на ключ-карта"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 360, 120);

    lbInfo = new TLabel(this);
    lbInfo->SetName(QStringLiteral("lbInfo"));
    lbInfo->SetParent(this);
    lbInfo->SetCaption(QStringLiteral("Моля поставете ключ-картата в четеца..."));
    lbInfo->SetBounds(12, 10, 336, 17);

    pgAtempts = new TProgressBar(this);
    pgAtempts->SetName(QStringLiteral("pgAtempts"));
    pgAtempts->SetParent(this);
    pgAtempts->SetBounds(12, 36, 336, 18);
    // One step of the bar is one look without a card.
    pgAtempts->SetMax(kMaxAttempts);

    btnCancel = new TButton(this);
    btnCancel->SetName(QStringLiteral("btnCancel"));
    btnCancel->SetParent(this);
    btnCancel->SetCaption(QStringLiteral("Отказ"));
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds((360 - 90) / 2, 66, 90, 28);   // centred horizontally

    tmrCardRead = new TTimer(this);
    tmrCardRead->SetName(QStringLiteral("tmrCardRead"));
    tmrCardRead->SetEnabled(false);
    tmrCardRead->SetInterval(kPollMs);
    tmrCardRead->OnTimer = TNotifyEvent(this, &TfReadKeyData::tmrCardReadTimer);

    OnShow = TNotifyEvent(this, &TfReadKeyData::FormShow);
    OnClose = TCloseEvent(this, &TfReadKeyData::FormClose);

    // Read once per dialog, so a changed setting takes effect with the next dialog created. With
    // no folder the message comes from here, and FormShow then ends the dialog.
    FilePath = keycard::ReaderFolder();
    if (FilePath.isEmpty())
        MessageDlgEx(MessageTextOr(QStringLiteral("err_GetingKeyCardXMLPath_VKLD"),
                                   QStringLiteral("Грешка при извличане на настройки за карточетеца")),
                     mtError, MsgButtons({mbOK}), 0);
}

TfReadKeyData::~TfReadKeyData() = default;

QString TfReadKeyData::GetNodeValue(const QString &NodeName) const
{
    // The parser compares "-" before trimming, so " - " is stored as "-" and has to be caught
    // here.
    const QString v = Nodes.Values(NodeName);
    return v == QLatin1String("-") ? QString() : v;
}

// An empty value leaves the target's present content alone instead of clearing it; a null target
// or another kind of component is ignored.
void TfReadKeyData::SetValueFromNode(const QString &NodeName, TComponent *Target) const
{
    const QString v = GetNodeValue(NodeName);
    if (v.isEmpty() || !Target) return;
    if (auto *edit = dynamic_cast<TCustomEdit *>(Target))
        edit->SetText(v);
    else if (auto *field = dynamic_cast<TField *>(Target))
        field->SetAsString(v);
}

void TfReadKeyData::DeleteKeyFile()
{
    // Without a folder the bare file name would refer to the program's current directory, and a
    // file there would be deleted.
    if (FilePath.isEmpty()) return;
    const QString file = FilePath + keycard::kExchangeFile;
    if (QFileInfo::exists(file)) QFile::remove(file);
}

void TfReadKeyData::fail(const QString &Message)
{
    MessageDlgEx(Message, mtError, MsgButtons({mbOK}), 0);
    TELException(Message, QStringLiteral("TfReadKeyData.ReadKeyCard"));
    DeleteKeyFile();
}

// A look has three outcomes: false after an error, true with the modal result untouched while no
// card has come, and true with mrOk once Nodes is filled.
bool TfReadKeyData::ReadKeyCard()
{
    const QString file = FilePath + keycard::kExchangeFile;
    try {
        // A missing file is created empty, so the size test below ends this look as "no card yet".
        if (!QFileInfo::exists(file)) keycard::CreateBlancKeyCardFile(FilePath);
        if (keycard::KeyFileSize(file) == 0) return true;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Не може да се прочете файл %1: %2").arg(file, f.errorString()));
        const QByteArray content = f.readAll();
        // Closed before DeleteKeyFile, because Windows does not remove a file that is still open.
        f.close();
        keycard::ParseKeyCardFile(content, Nodes);
        DeleteKeyFile();
        SetModalResult(mrOk);
        return true;
    } catch (const std::exception &e) {
        const auto *x = dynamic_cast<const Exception *>(&e);
        fail(x ? x->Message() : QString::fromUtf8(e.what()));
        return false;
    }
}

void TfReadKeyData::FormShow(TObject *)
{
    // Reset on every show, so the same form can be shown again with its full number of looks.
    Attemt = 0;
    pgAtempts->SetPosition(0);
    if (FilePath.isEmpty()) {
        SetModalResult(mrCancel);   // no folder: ends without looking
        return;
    }
    // The first look comes one interval after the show, not at once.
    tmrCardRead->SetEnabled(true);
}

void TfReadKeyData::FormClose(TObject *, TCloseAction &)
{
    tmrCardRead->SetEnabled(false);
    DeleteKeyFile();
}

void TfReadKeyData::tmrCardReadTimer(TObject *)
{
    // Stopped for the length of the tick: the message boxes below run their own event loop, in
    // which a further tick could start a second look.
    tmrCardRead->SetEnabled(false);
    // Ticks 1 to 15 each make a look and raise Attemt to 15; the sixteenth finds 15 >= 15 and
    // gives up, about 32 seconds after the show.
    if (Attemt >= kMaxAttempts) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_CardReadNotSuccessfull"),
                                   QStringLiteral("Картата не беше прочетена. Опитайте отново.")),
                     mtError, MsgButtons({mbOK}), 0);
        DeleteKeyFile();
        SetModalResult(mrCancel);
        return;
    }
    if (!ReadKeyCard()) {
        SetModalResult(mrCancel);
        return;
    }
    if (ModalResult() == mrOk) return;
    ++Attemt;
    pgAtempts->SetPosition(Attemt);
    tmrCardRead->SetEnabled(true);
}
