/*
 * Turns an order's paint recipe file into part lines and removes the file once it is no longer
 * needed. InitPaintsMIX has to run first, because its settings decide where ImportPaintsMIX looks
 * and which server removeFile deletes from. An import locates the file, parses it whole, asks the
 * server for the item behind each component code and posts lines into the caller's detail dataset.
 * A full success only queues the file in m_pending; CommitImport then deletes it, or DropImport
 * forgets it, by order number. A small form offers the choice between summing equal items and
 * separate lines.
 */
#include "service/paints/uPaintsMIX.h"

#include <QtCore/QHash>

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QXmlStreamReader>

#include <cmath>

namespace {

constexpr int kBase64 = 4196;

// Takes the program's own Exception text directly as a QString; other exceptions carry bytes in
// what(), which are read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Returns the value of the first "Key=value" line, or an empty string when the key is absent.
// Cutting by the prefix length instead of splitting at "=" keeps the padding of an encoded value:
// "PMixUserName=YWI=" gives "YWI=". The value is not trimmed here, so callers that need that do it
// themselves.
QString param(const QStringList &List, const char *Key)
{
    const QString prefix = QString::fromLatin1(Key) + QLatin1Char('=');
    for (const QString &line : List)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size());
    return QString();
}

// A number as the mixing system writes it (a decimal comma or point); unreadable: 0.
double numberOf(const QString &Text)
{
    bool ok = false;
    // "12,5" becomes "12.5" and is read as 12.5, but "1.234,5" becomes "1.234.5", which is no
    // number and gives 0.
    const double v = QString(Text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0.0;
}

// A field the file leaves out keeps its default, so a missing density counts as 0 and is refused
// later like a written 0.
struct TIngredient {
    QString code;
    double amount = 0, density = 0;
};

// The ingredients of the file: the root element (with or without an XML declaration before it), its first child
// element the container, the container's "ingredient" children. Raises for a file without that structure.
QList<TIngredient> readIngredients(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("файлът %1 не може да бъде прочетен").arg(FileName));
    QXmlStreamReader xml(&f);
    // Depth counts open elements: 1 the root, 2 the container, 3 an ingredient, 4 its fields. It
    // goes up before a start element is examined and down after an end element is, so both see the
    // same number for the same element.
    int depth = 0;
    bool container = false, containerDone = false;
    QList<TIngredient> out;
    TIngredient current;
    bool inIngredient = false;
    QString field;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            // Only the first child element of the root can be the container; containerDone keeps
            // later siblings from being read as one.
            if (depth == 2 && !containerDone) container = true;
            if (container && depth == 3 && xml.name() == QLatin1String("ingredient")) {
                inIngredient = true;
                current = TIngredient();
            } else if (inIngredient && depth == 4) {
                field = xml.name().toString();
                const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                // readElementText has already consumed the field's end element, so the loop will
                // not see it; without this step every later depth would be one too high.
                --depth;
                if (field == QLatin1String("code"))
                    current.code = value.trimmed();
                else if (field == QLatin1String("amount"))
                    current.amount = numberOf(value);
                else if (field == QLatin1String("density"))
                    current.density = numberOf(value);
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (inIngredient && depth == 3) {
                inIngredient = false;
                out << current;
            }
            if (container && depth == 2) {
                container = false;
                containerDone = true;
            }
            --depth;
        }
    }
    // A file cut off in the middle ends here even if some ingredients were read, so a partial
    // recipe never reaches the order.
    if (xml.hasError()) throw Exception(QStringLiteral("файлът не е XML: %1").arg(xml.errorString()));
    // An empty container passes this check and returns an empty list, which the import handles
    // apart from a malformed file.
    if (!containerDone) throw Exception(QStringLiteral("файлът няма елемент със съставки"));
    return out;
}

}   // namespace

// For example, amount 250 and density 1.25 give 250 / 1.25 / 1000 = 0.2, while 100 and 1.3 give
// 0.076923..., kept as 0.0769.
double PaintMixQuantity(double Amount, double Density)
{
    if (Density == 0) throw Exception(QStringLiteral("плътност 0: количеството не може да се изчисли"));
    return RoundUp((long double)Amount / Density / 1000.0L, 4);
}

TPMixBASFv14::TPMixBASFv14(TComponent *AOwner) : TComponent(AOwner) {}

TPMixBASFv14::~TPMixBASFv14() = default;

void TPMixBASFv14::InitPaintsMIX(const QStringList &slParams)
{
    // Only the value "1" selects FTP; a missing or different value means the local folder. That
    // branch returns early and leaves the FTP fields as they were, which is harmless to the search
    // because it goes by Location.
    if (param(slParams, "PMixLocation").trimmed() != QLatin1String("1")) {
        Location = 0;
        GrazeDirectory = param(slParams, "PMixPath").trimmed();
        if (GrazeDirectory.isEmpty()) GrazeDirectory = QStringLiteral("C:\\Temp\\");
        return;
    }
    Location = 1;
    FTPAddress = param(slParams, "PMixAddress").trimmed();
    User = StrDecode(param(slParams, "PMixUserName"), kBase64);
    Password = StrDecode(param(slParams, "PMixPassword"), kBase64);
    bool ok = false;
    Port = param(slParams, "PMixPort").trimmed().toInt(&ok);
    // A missing, unreadable, zero or negative port falls back to 21, the standard FTP control
    // port.
    if (!ok || Port <= 0) Port = 21;
    GrazeDirectory.clear();
}

// Builds a folder per program user under the cache location, or under the temp folder when the
// system reports no cache location, and creates it on demand.
QString TPMixBASFv14::privateFolder() const
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const QString dir = QDir(base).filePath(QStringLiteral("paintmix-") + LocalData.UserId);
    QDir().mkpath(dir);
    // The owner needs the execute bit too, since on Unix a directory cannot be entered without it.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

// Nothing is written until the file has been found and parsed to its end. After that each
// ingredient is posted on its own, so a later failure does not take back rows posted before it.
int TPMixBASFv14::ImportPaintsMIX(TClientDataSet *&cdsMaster, TClientDataSet *&cdsDetail, bool SumQty, IBaseIntf *Intf)
{
    auto error = [](const QString &text) { MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0); };
    // A null master dataset and one without the DocumentNO field both end as an empty number and
    // are refused below.
    const QString orderNo = cdsMaster && cdsMaster->FindField(QStringLiteral("DocumentNO"))
        ? cdsMaster->FieldByName(QStringLiteral("DocumentNO"))->AsString().trimmed()
        : QString();
    if (orderNo.isEmpty()) {
        error(MessageTextOr(QStringLiteral("err_NoDocumentNo"), QStringLiteral("Документът няма номер!")));
        return 0;
    }
    // Both sides are compared in upper case: order "a12" looks for "A12.XML" and accepts
    // "a12.xml".
    const QString wanted = orderNo.toUpper() + QStringLiteral(".XML");
    QString file, remote;
    if (Location == 1) {
        QStringList names;
        if (ListFilesOnFTP(FTPAddress, User, Password, Port, names))
            for (const QString &n : names)
                if (n.toUpper() == wanted) {
                    // The name is kept as the server spells it, because download and deletion need
                    // that spelling where names are case-sensitive.
                    remote = n;
                    break;
                }
        const QString folder = privateFolder();
        // A result of 0 counts as success. A failed listing or download leaves file empty, so it
        // ends in the same "not found" message as a missing recipe.
        if (!remote.isEmpty() && DownloadFileFromFTP(remote, folder, FTPAddress, User, Password, Port, false) == 0)
            file = QDir(folder).filePath(remote);
    } else {
        // Settings may hold Windows separators, while QDir works with forward slashes on every
        // platform.
        const QString dir = QString(GrazeDirectory).replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (fi.fileName().toUpper() == wanted) {
                file = fi.absoluteFilePath();
                break;
            }
    }
    if (file.isEmpty()) {
        error(MessageTextOr(QStringLiteral("err_NopaintsMIXFile"),
                            QStringLiteral("Не е намерен файл с рецепта на бои!")));
        return 0;
    }
    try {
        const QList<TIngredient> ingredients = readIngredients(file);
        QStringList problems;
        int processed = 0;
        // The server's item of a component code, asked once per code of the file.
        struct TFound {
            // 1 means the item was found, 0 that there is none, and -1 that the server gives its
            // reason in why. The default 0 also stands when the request returns no usable row.
            int result = 0;
            QString id, why;
        };
        QHash<QString, TFound> found;
        for (const TIngredient &in : ingredients) {
            ++processed;
            if (!found.contains(in.code)) {
                TFound f;
                Variant rows;
                // The function call stands where a table name would. QuotedStr doubles any quote
                // inside the code, so a code read from the file stays one text literal.
                const QString table =
                    QStringLiteral("fn_GetPaintMIXItem(%1,%2)").arg(QuotedStr(LocalData.CompanyID), QuotedStr(in.code));
                // Three values are needed, so the bounds must differ by at least 2, as in 0 to 2;
                // they are then read from the low bound, whatever it is.
                if (DM->GetServerMethods()->RequestValue(0, table, QStringLiteral("Result, Id, ErrMsg"),
                                                         Variant::Null(), rows, false) > 0 &&
                    VarIsArray(rows) && VarArrayHighBound(rows) - VarArrayLowBound(rows) >= 2) {
                    const int low = VarArrayLowBound(rows);
                    bool ok = false;
                    f.result = VarToStr(rows[low]).trimmed().toInt(&ok);
                    if (!ok) f.result = 0;
                    f.id = VarToStr(rows[low + 1]).trimmed();
                    f.why = VarToStr(rows[low + 2]).trimmed();
                }
                found.insert(in.code, f);
            }
            const TFound &item = found[in.code];
            const int result = item.result;
            const QString id = item.id, why = item.why;
            if (result == 0) {
                problems << in.code + QStringLiteral(" -> ") +
                        MessageTextOr(QStringLiteral("inf_NoItemFound"), QStringLiteral("няма такъв артикул"));
                continue;
            }
            if (result == -1) {
                problems << in.code + QStringLiteral(" -> ") + why;
                continue;
            }
            if (result != 1) continue;
            // Checked before PaintMixQuantity, which would raise too but could not name the
            // ingredient. The exception ends the whole import, not just this line.
            if (in.density == 0)
                throw Exception(
                    QStringLiteral("съставка %1 е с плътност 0: количеството не може да се изчисли").arg(in.code));
            const double qty = PaintMixQuantity(in.amount, in.density);
            // Keeps the selector flag on only while Code is assigned. The catch switches it off
            // again before passing the error on, so a failed assignment cannot leave it set for
            // the user's later work.
            auto setCode = [&] {
                if (Intf) Intf->SetSelectorWithoutLikeFlag(true);
                try {
                    cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(id);
                } catch (...) {
                    if (Intf) Intf->SetSelectorWithoutLikeFlag(false);
                    throw;
                }
                if (Intf) Intf->SetSelectorWithoutLikeFlag(false);
            };
            bool summed = false;
            // Locate searches all lines of the dataset, so a quantity already on the order before
            // this import is added to as well: 0.2 there and 0.05 here give 0.25. When no line
            // matches, a new one is appended.
            if (SumQty && cdsDetail->Locate(QStringLiteral("Code"), Variant(id))) {
                // Read before setCode, so the sum does not depend on what assigning Code may do to
                // Quantity.
                const double had = cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat();
                if (cdsDetail->State() != dsEdit && cdsDetail->State() != dsInsert) cdsDetail->Edit();
                setCode();
                cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(had + qty);
                summed = true;
            }
            if (!summed) {
                cdsDetail->Append();
                setCode();
                cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(qty);
            }
            cdsDetail->Post();
        }
        // A file without ingredients goes at once (it brought no line); one whose components were not all found
        // stays, so that it can be imported again once their items are there.
        if (processed == 0) {
            removeFile(file, remote);
            error(MessageTextOr(QStringLiteral("err_NoLineForImport"), QStringLiteral("Няма редове за импортиране!")));
            return -1;
        }
        // Lines of the components that were found are already posted at this point. This run
        // queues nothing in m_pending, and the message lists one problem per affected ingredient.
        if (!problems.isEmpty()) {
            error(MessageTextOr(QStringLiteral("err_NoPaintMIXItemFound"),
                                QStringLiteral("Не са намерени артикули за следните съставки:")) +
                  QStringLiteral("\r\n") + problems.join(QStringLiteral("\r\n")));
            return -1;
        }
        // Every line is on the order: the file goes once the order is saved.
        DropImport(orderNo);
        // The key is stored trimmed and in upper case, the form CommitImport and DropImport
        // compare with. Dropping the older entry first leaves one per order when it is imported
        // twice; remote stays empty for a folder file.
        m_pending.append({orderNo.toUpper(), file, remote});
        return 1;
    } catch (const std::exception &e) {
        // Cancels only the row still being edited or inserted, so the caller does not get the
        // dataset back in the middle of a change.
        if (cdsDetail && (cdsDetail->State() == dsEdit || cdsDetail->State() == dsInsert)) cdsDetail->Cancel();
        TELException(errorText(e), "TPMixBASFv14.ImportPaintsMIX");
        error(MessageTextOr(QStringLiteral("msg_OperNotCompleted"), QStringLiteral("Операцията приключи с грешки !")) +
              QLatin1Char(' ') + errorText(e));
        return -1;
    }
}

void TPMixBASFv14::CommitImport(const QString &OrderNo)
{
    const QString key = OrderNo.trimmed().toUpper();
    // Runs from the end because takeAt shifts the entries behind the removed one. An order number
    // without an entry does nothing.
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i)
        if (m_pending[i].orderNo == key) {
            const TPending p = m_pending.takeAt(i);
            removeFile(p.file, p.remote);
        }
}

// Forgets the queued file without touching it; for FTP both the server's file and the fetched copy
// stay.
void TPMixBASFv14::DropImport(const QString &OrderNo)
{
    const QString key = OrderNo.trimmed().toUpper();
    m_pending.removeIf([&key](const TPending &p) { return p.orderNo == key; });
}

// Uses the connection settings of the moment, so they must not change between an import and its
// commit. A failed server deletion is logged and does not stop the removal of the local file,
// which is the fetched copy for FTP and the recipe itself for a folder.
void TPMixBASFv14::removeFile(const QString &File, const QString &Remote)
{
    if (Location == 1 && !Remote.isEmpty() && DeleteFileOnFTP(Remote, FTPAddress, User, Password, Port) != 0)
        TELException(QStringLiteral("%1 could not be deleted on %2").arg(Remote, FTPAddress),
                     "TPMixBASFv14.ImportPaintsMIX");
    QFile::remove(File);
}

// ---- the options dialog ---------------------------------------------------------------------------------------------

static const TScreenDeclaration PaintsSumQtyDeclaration(typeid(TfPaintsSumQty), R"~(
set self Caption="Опции за импортиране"
object pconOptions: TPageControl Left=8 Top=8 Width=304 Height=120
object tsOptions: TTabSheet in pconOptions Caption="Опции"
object gbCommon: TGroupBox in tsOptions Caption="Общи данни" Left=8 Top=8 Width=280 Height=76
object btnOk: TButton Caption="&Ok" Default=true ModalResult=1 Left=144 Top=136 Width=80 Height=26
object btnCancel: TButton Caption="&Cancel" Cancel=true ModalResult=2 Left=232 Top=136 Width=80 Height=26
on self.OnShow FormShow
)~",
                                                        {SCREEN_HANDLER(TfPaintsSumQty, FormShow)});

TfPaintsSumQty::TfPaintsSumQty(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 320, 172);
}

// The declarations must be applied first, since they create the gbCommon box that the radio
// buttons are placed in. The buttons are owned by the form and freed with it; sharing one parent
// makes them exclude each other.
void TfPaintsSumQty::AfterConstruction()
{
    ApplyScreenDeclarations(this);
    auto *group = dynamic_cast<TWinControl *>(FindComponent(QStringLiteral("gbCommon")));
    auto make = [this, group](const char *name, const char *caption, int top) {
        auto *rb = new TRadioButton(this);
        rb->SetName(QString::fromLatin1(name));
        rb->SetParent(group);
        rb->SetCaption(QString::fromUtf8(caption));
        rb->SetBounds(12, top, 250, 20);
        return rb;
    };
    rbSumQty = make("rbSumQty", "Сумирай еднакви артикули", 20);
    rbNewLineForEachItem = make("rbNewLineForEachItem", "Нов ред за всеки артикул", 44);
    TForm::AfterConstruction();
}

// Each showing starts from summing again, whatever was chosen before. CanFocus is asked first
// because SetFocus on a control that cannot take the focus raises an error.
void TfPaintsSumQty::FormShow(TObject *)
{
    rbSumQty->SetChecked(true);
    if (rbSumQty->CanFocus()) rbSumQty->SetFocus();
}

namespace {
void Initialization()
{
    RegisterFormClass<TPMixBASFv14>(
        QStringLiteral("the paint-mixing driver the main window makes from the client's paint-mix setting"));
    RegisterFormClass<TfPaintsSumQty>(
        QStringLiteral("the import options dialog the service order opens when it imports a paint-mixing file"));
}
// Constructing this static object hands Initialization over; without it neither class would be
// registered for creation.
const TUnitSection unit("uPaintsMIX", Initialization);
}   // namespace
