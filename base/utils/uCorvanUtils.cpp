/*
 * Gathers helpers that the screens share: describing a filter in words, cutting text out of tags,
 * fetching a page, checking and resolving addresses, drawing QR codes, copying datasets and
 * clearing saved form settings. TransformFilterToText reaches the server, the session values and
 * the translated messages through the replaceable functions of CorvanUtilsDeps. SetHttpTimeouts
 * changes one shared record that later GetHTMLText calls read. Failures mostly come back as an
 * empty text, a false result or the unchanged input, so callers have to look at the result.
 */
#include "base/utils/uCorvanUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/services/HttpService.h"
#include "base/services/ServiceSettings.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <qrencode.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <exception>
#include <memory>

namespace {
// Rows on these fields are left out of the filter description. The comparison ignores letter case,
// unlike the caption lookup in findCaption.
const char *const kHiddenFields[] = {"Comp_id", "Master_id", "sLevel", "fComp_id", "Batch_id", "JournalBatch_Id"};

bool isHiddenField(const QString &name)
{
    for (const char *h : kHiddenFields)
        if (name.compare(QLatin1String(h), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString quoted(const QString &s)
{
    // Doubling the inner quotes keeps the value one SQL literal: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString msg(const char *key, const QString &def)
{
    const auto &d = CorvanUtilsDeps();
    return d.MessageText ? d.MessageText(QString::fromLatin1(key), def) : def;
}

// Element i of a row, Empty when the row is shorter or not an array.
Variant element(const Variant &row, int i)
{
    if (!row.IsArray() || i >= row.Count()) return Variant();
    // The index i counts from zero whatever the row's lower bound is.
    return row[row.LowBound() + i];
}

QList<Variant> rowsOf(const Variant &v)
{
    QList<Variant> rows;
    if (v.IsArray())
        for (int i = v.LowBound(); i <= v.HighBound(); ++i) rows.append(v[i]);
    return rows;
}

// The caption row whose FieldName is name; false without one.
bool findCaption(const Variant &captions, const QString &name, QString &caption, int &type)
{
    for (const Variant &row : rowsOf(captions)) {
        // The name must match exactly, letter case included, and the first matching row wins.
        if (VarToStr(element(row, 0)) != name) continue;
        caption = VarToStr(element(row, 1));
        const Variant t = element(row, 2);
        bool ok = false;
        type = VarToStr(t).trimmed().toInt(&ok);
        // A missing or non-numeric type becomes 0, which the callers print as ordinary text.
        if (!ok) type = 0;
        return true;
    }
    return false;
}

// A "YYYYMMDD..." text as DD.MM.YYYY.
QString dateText(const QString &v)
{
    // The date is cut by position without being checked: "20240315" gives "15.03.2024", and
    // anything after the eighth character is dropped.
    return v.mid(6, 2) + QLatin1Char('.') + v.mid(4, 2) + QLatin1Char('.') + v.left(4);
}

QString yesNo(const Variant &v)
{
    // A Boolean value is tested separately, so the answer does not depend on how VarToStr spells
    // true.
    return VarToStr(v).trimmed() == QLatin1String("1") || (v.IsBool() && v.BoolValue()) ? msg("c_Yes", "Да")
                                                                                        : msg("c_No", "Не");
}

const QString kCrLf = QStringLiteral("\r\n");

THttpTimeouts &timeouts()
{
    static THttpTimeouts t;
    return t;
}

void putLe(QByteArray &b, quint32 v, int bytes)
{
    // The lowest byte goes first, as the BMP format requires: 54 in four bytes is 36 00 00 00 in
    // hex.
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
}   // namespace

TCorvanUtilsDeps &CorvanUtilsDeps()
{
    static TCorvanUtilsDeps deps{
        [](const QString &tableText) {
            Variant rows = Variant::Null();
            // Null here, before the data module or its server methods exist, makes
            // TransformFilterToText return an empty text.
            if (!DM || !DM->GetServerMethods()) return rows;
            if (DM->GetServerMethods()->RequestValue(0, tableText, QStringLiteral("FieldName,FilterCaption,FieldType"),
                                                     Variant::Null(), rows, true) < 1)
                return Variant::Null();
            return rows;
        },
        [] { return LocalData.CompanyID; },
        [] { return LocalData.LanguageID; },
        [](const QString &key, const QString &def) { return MessageTextOr(key, def); },
    };
    return deps;
}

QString TransformFilterToText(const Variant &Filter, const Variant &Params, int FormId)
{
    QString result;
    // Filter rows hold field, operator and value; parameter rows hold name and value. Either
    // argument may be something other than an array and then counts as having no rows.
    const QList<Variant> filterRows = rowsOf(Filter), paramRows = rowsOf(Params);
    QStringList names;
    for (const Variant &row : filterRows) names << VarToStr(element(row, 0));
    for (const Variant &row : paramRows) names << VarToStr(element(row, 0));
    const QString joined = names.join(QLatin1Char(','));
    // Without any names there is nothing to describe, so the server is not asked.
    if (joined.isEmpty()) return result;

    const auto &deps = CorvanUtilsDeps();
    if (!deps.FilterCaptions) return result;
    // All captions are fetched in one request. For company 1, form 12, language 2 and the names
    // "d.Name" and "Qty" the text is fn_GetFilterCation('1',12,'d.Name,Qty','2').
    const QString table = QStringLiteral("fn_GetFilterCation(") +
        quoted(deps.CompanyID ? deps.CompanyID() : QString()) + QLatin1Char(',') + QString::number(FormId) +
        QLatin1Char(',') + quoted(joined) + QLatin1Char(',') + quoted(deps.LanguageID ? deps.LanguageID() : QString()) +
        QLatin1Char(')');
    Variant captions;
    try {
        captions = deps.FilterCaptions(table);
    } catch (const std::exception &) {
        // The description is a convenience, so a failed request yields an empty text instead of an
        // exception in the caller.
        return result;
    }
    if (captions.IsNull() || captions.IsEmpty()) return result;

    if (!Filter.IsNull()) {
        for (const Variant &row : filterRows) {
            // The try stands inside the loop so that one bad row does not cost the remaining ones.
            try {
                const QString full = VarToStr(element(row, 0));
                // The part taken from the dotted name serves the hidden-field test, while the
                // caption is looked up by the full name that was sent to the server.
                const QString field = GetItemAtPos(full, QStringLiteral("."), 1);
                const Variant value = element(row, 2);
                const QString valueText = VarToStr(value);
                if (field.isEmpty() || isHiddenField(field) || valueText.isEmpty()) continue;
                QString caption;
                int type = 0;
                if (!findCaption(captions, full, caption, type)) continue;
                const QString op = VarToStr(element(row, 1));
                QString line = caption + QLatin1Char(' ') +
                    (op.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 ? msg("c_Like", "Съдържа") : op) +
                    QLatin1Char(' ');
                // Types 7 and 9 are printed as dates and 4 as yes or no. In other values each
                // percent sign turns into a quotation mark, so a LIKE on %bolt% reads "bolt" in
                // quotes, and a value without percent signs stays unquoted.
                if (type == 7 || type == 9)
                    line += QLatin1Char('"') + dateText(valueText) + QLatin1Char('"');
                else if (type == 4)
                    line += yesNo(value);
                else
                    line += QString(valueText).replace(QLatin1Char('%'), QLatin1Char('"'));
                result += line + kCrLf;
            } catch (const std::exception &) {
                continue;   // a row that cannot be read is left out
            }
        }
    }
    if (!Params.IsNull()) {
        for (const Variant &row : paramRows) {
            try {
                const QString name = VarToStr(element(row, 0));
                const Variant value = element(row, 1);
                const QString valueText = VarToStr(value);
                if (name.isEmpty() || isHiddenField(name) || valueText.isEmpty()) continue;
                QString caption;
                int type = 0;
                if (!findCaption(captions, name, caption, type)) continue;
                // Parameters carry no operator, so the line always shows an equals sign, and
                // ordinary values are always put in quotes.
                QString line = caption + QStringLiteral(" = ");
                if (type == 7 || type == 9)
                    line += QLatin1Char('"') + dateText(valueText) + QLatin1Char('"');
                else if (type == 4)
                    line += yesNo(value);
                else
                    line += QLatin1Char('"') + valueText + QLatin1Char('"');
                result += line + kCrLf;
            } catch (const std::exception &) {
                continue;
            }
        }
    }
    return result;
}

QString GetTextBetweenTags(const QString &Tag, const QString &Text)
{
    if (Tag.isEmpty()) return QString();
    const QString open = QLatin1Char('<') + Tag;
    const QString close = QStringLiteral("</") + Tag + QLatin1Char('>');
    // The opening tag is "<Tag" followed by ">", a blank or the end of an empty element, never "<Tagname".
    qsizetype start = -1;
    // Each candidate is checked by the character after the name. Searching for Item passes over
    // "<ItemList>" and resumes one character further on.
    for (qsizetype from = 0;;) {
        const qsizetype at = Text.indexOf(open, from, Qt::CaseInsensitive);
        if (at < 0) return QString();
        const qsizetype after = at + open.size();
        if (after < Text.size() && (Text[after] == QLatin1Char('>') || Text[after].isSpace() || Text[after] == '/')) {
            start = at;
            break;
        }
        from = at + 1;
    }
    // The first closing tag ends the search, so nested elements of the same name are not paired:
    // for tag a, "<a>x<a>y</a></a>" gives "x<a>y".
    const qsizetype end = Text.indexOf(close, start + open.size(), Qt::CaseInsensitive);
    if (end < 0) return QString();
    // Searching for the bracket skips any attributes: "<a id="1">x</a>" gives "x". It has to come
    // before the closing tag, otherwise the result is empty.
    const qsizetype gt = Text.indexOf(QLatin1Char('>'), start + open.size());
    if (gt < 0 || gt >= end) return QString();
    return Text.mid(gt + 1, end - gt - 1);
}

void SetHttpTimeouts(const THttpTimeouts &Timeouts)
{
    timeouts() = Timeouts;
}

THttpTimeouts HttpTimeouts()
{
    return timeouts();
}

bool GetHTMLText(const QString &URL, QString &Text)
{
    const QString failed = msg("err_Pelvadrum_GettingJsonString", QStringLiteral("Грешка при получаване на данни от "));
    const TServiceSettings settings = ServiceSettings();
    const THttpTimeouts t = timeouts();
    THttpRequest request;
    request.Url = URL;
    request.CAFile = settings.CAFile;
    request.MaxAnswerBytes = settings.MaxAnswerBytes;
    // Zero or negative settings are raised to one millisecond here and for the stall limit below.
    request.ConnectTimeoutMs = qMax(1, t.ConnectMs);
    request.TimeoutMs = 0;
    request.StallTimeoutMs = qMax(1, t.ReadMs);
    request.FollowRedirects = true;
    request.AcceptCompressed = true;
    const THttpAnswer answer = HttpCall(request);
    // Statuses from 1 to 399 count as success. In all other cases Text receives an error message,
    // so the caller must test the result before treating Text as the page.
    if (answer.Ok() && answer.Status > 0 && answer.Status < 400) {
        Text = QString::fromUtf8(answer.Body);
        return true;
    }
    Text = answer.StatusLine.isEmpty() ? failed + QLatin1Char('\'') + URL + QLatin1Char('\'')
                                       : QString::fromUtf8(answer.StatusLine);
    return false;
}

QString DecodeBase64ToUTF8(const QString &S)
{
    QByteArray data = S.toLatin1();
    // Line breaks and blanks are removed first because the strict decoding below stops at any
    // foreign character. "SGVs", a line break and "bG8=" thus still give "Hello".
    data.replace(' ', QByteArray()).replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\t', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    // Malformed input gives an empty string, the same answer as empty input.
    if (!decoded) return QString();
    return QString::fromUtf8(*decoded);
}

bool IsWrongIP(const QString &S)
{
    const QStringList parts = S.split(QLatin1Char('.'));
    if (parts.size() != 4) return true;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 3) return true;
        // The digits are checked before the conversion because toInt returns 0 for text it cannot
        // read, which would pass the range test. "256" fails on range, while leading zeros as in
        // "010" are accepted.
        for (QChar ch : p)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return true;
        if (p.toInt() > 255) return true;
    }
    return false;
}

QString GetIP(const QString &Host)
{
    if (Host.isEmpty()) return Host;
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // An unresolved name is returned as it came, so a result is not proof that the lookup worked.
    // The call blocks until the resolver answers.
    if (getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) return Host;
    char text[INET_ADDRSTRLEN] = {};
    const auto *in = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    // The list is released only after the first address has been turned into text, since in points
    // into it.
    freeaddrinfo(found);
    return ok ? QString::fromLatin1(text) : Host;
}

QByteArray GenerateQRCodeToStream(const QString &Text)
{
    if (Text.isEmpty()) return QByteArray();
    // The UTF-8 byte order mark is part of the encoded data and takes three bytes of the code's
    // capacity.
    const QByteArray data = QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L),
        QRcode_free);
    if (!code) return QByteArray();   // too long for a QR code (or out of memory)
    constexpr int kScale = 10;
    const int modules = code->width;
    const int side = modules * kScale;
    // BMP rows are padded to a multiple of four bytes. A code of 21 modules is 210 pixels wide, so
    // its 630 bytes of colour become 632.
    const int rowBytes = (side * 3 + 3) & ~3;
    const quint32 pixelBytes = quint32(rowBytes) * quint32(side);
    QByteArray bmp;
    bmp.reserve(int(54 + pixelBytes));
    bmp.append("BM", 2);
    // The 54 bytes before the pixels are the 14-byte file header and the 40-byte information
    // header. The fields must be written in exactly this order and width.
    putLe(bmp, 54 + pixelBytes, 4);
    putLe(bmp, 0, 4);
    putLe(bmp, 54, 4);
    putLe(bmp, 40, 4);   // BITMAPINFOHEADER
    putLe(bmp, quint32(side), 4);
    putLe(bmp, quint32(side), 4);   // bottom-up rows
    putLe(bmp, 1, 2);
    putLe(bmp, 24, 2);
    putLe(bmp, 0, 4);
    putLe(bmp, pixelBytes, 4);
    putLe(bmp, 3780, 4);   // 96 dpi
    putLe(bmp, 3780, 4);
    putLe(bmp, 0, 4);
    putLe(bmp, 0, 4);
    QByteArray row(rowBytes, '\0');
    // A positive height in the header means the bottom row comes first, hence the downward count.
    for (int y = side - 1; y >= 0; --y) {
        const unsigned char *modRow = code->data + (y / kScale) * modules;
        for (int x = 0; x < side; ++x) {
            // Only the lowest bit of a module byte tells dark from light; the library uses the
            // other bits for its own marks.
            const char v = (modRow[x / kScale] & 1) ? char(0) : char(0xFF);
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
        }
        bmp.append(row);
    }
    return bmp;
}

bool CloneCDS(TClientDataSet *Source, TClientDataSet *&Target, bool StructureOnly)
{
    bool made = false;
    try {
        if (!Source) throw std::runtime_error("no source dataset");
        if (!Target) {
            Target = new TClientDataSet(Source->Owner());
            // Remembers that the dataset was created here, so that a failure never deletes one the
            // caller passed in.
            made = true;
        }
        if (Target->Active()) Target->Close();
        Target->FieldDefs().clear();
        QStringList names;
        for (TField *f : Source->Fields()) {
            // Only stored data fields are copied. The names list records the same set, so the
            // record loop never asks Target for a field it lacks.
            if (f->FieldKind() != fkData) continue;
            Target->AddFieldDef(f->FieldName(), f->DataType(), f->Size(), false);
            names << f->FieldName();
        }
        Target->CreateDataSet();
        if (!StructureOnly && Source->Active()) {
            // The copy moves Source's own cursor and leaves it at the end, so a caller that needs
            // the position must keep it.
            Source->First();
            while (!Source->Eof()) {
                Target->Append();
                for (const QString &n : names) Target->FieldByName(n)->SetValue(Source->FieldByName(n)->Value());
                Target->Post();
                Source->Next();
            }
        }
        return true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("CloneCDS"));
        // Only a new dataset without an owner is deleted here. One that has an owner stays in
        // Target even though the result is false.
        if (made && Target && !Target->Owner()) {
            delete Target;
            Target = nullptr;
        }
        return false;
    }
}

void AddVarArrayToVariant(Variant &Target, const Variant &Value)
{
    if (!Target.IsArray()) {
        // Anything other than an array is replaced, not kept as a first element: a Target of 5
        // with the Value 7 becomes the one-element array holding 7.
        Target = Variant::CreateArray(0, 0);
        Target[0] = Value;
        return;
    }
    // With bounds 0 to 1 the new element lands at 2. A Value that is itself an array is stored as
    // one element, which is how lists of rows are built.
    const int high = Target.HighBound() + 1;
    Target.Redim(high);
    Target[high] = Value;
}

QString GetFormCaption(int Index)
{
    // Index is a position in the catalogue, not a form number. Positions outside it, or a call
    // before the catalogue exists, give an empty caption.
    if (!DM || !DM->Gl_FormData || Index < 0 || Index >= DM->Gl_FormData->Count()) return QString();
    // The catalogue holds only entries AddFormData made.
    const auto *entry = static_cast<const TFormData *>(DM->Gl_FormData->Objects(Index));
    return entry ? entry->Caption : QString();
}

void DeleteUserSettings(QDomDocument *Settings, int FormId, bool Grids, bool FilterAndSort, bool Size)
{
    try {
        if (!Settings) return;
        // For form 12 the filter, sort and size leaves lie under Form_Id12, while the grid
        // deletion addresses Form_Id12Tag_Id and passes both flags the other way round.
        const QString node = QStringLiteral("Form_Id") + QString::number(FormId);
        if (FilterAndSort) {
            DeleteXMLLeaf(Settings, node, QStringLiteral("Filter"), false, true);
            DeleteXMLLeaf(Settings, node, QStringLiteral("SortOrder"), false, true);
        }
        if (Size) {
            DeleteXMLLeaf(Settings, node, QStringLiteral("FormWidth"), false, true);
            DeleteXMLLeaf(Settings, node, QStringLiteral("FormHeight"), false, true);
        }
        if (Grids) DeleteXMLLeaf(Settings, node + QStringLiteral("Tag_Id"), QString(), true, false);
    } catch (const std::exception &e) {
        // The error is logged under this name, not the function's own, and the caller is not told.
        // Deletions made before the failure stay in effect.
        TELException(QString::fromUtf8(e.what()), QStringLiteral("uCorvanUtils.DeleteIniInfo"));
    }
}

void DeleteUserSettings(int FormId, bool Grids, bool FilterAndSort, bool Size)
{
    // Without a data module the null document makes the other overload return at once.
    DeleteUserSettings(DM ? DM->xmlSettings() : nullptr, FormId, Grids, FilterAndSort, Size);
}
