/*
 * Prints receipts, copies and reports on fiscal printers through an IFiscalDispatch object, which
 * a factory registered for a ProgID creates. InitFiscalPrinter has to run first: it reads the
 * settings and puts the driver into FPrinter, without which the other methods report a missing
 * driver. A receipt goes from PrintFiscalCheck, which turns Variant rows into items, to
 * _PrintFiscalCheck, which opens, sells, totals and closes. HandlePrinterError offers to close a
 * receipt that was left open. Exceptions thrown while printing end as log entries, dialogs or
 * error texts, and the caller gets a number or a bool.
 */
#include "device/fiscal/uComFiscalPrinters.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIService.h"

#include <QtCore/QHash>
#include <QtCore/QThread>

namespace {

// Also the separator by which InitFiscalPrinter picks single header and footer lines, so eolLines
// must join with the same string.
const QString CRLF = QStringLiteral("\r\n");
const QString kNoDriver = QStringLiteral("Липсва драйвер за фискален принтер!");

// The map is created at its first use, so a registration made while other static objects are being
// built finds it ready. Callers get a reference and change the one shared map in place.
QHash<QString, TFiscalDispatchFactory> &dispatchRegistry()
{
    static QHash<QString, TFiscalDispatchFactory> registry;
    return registry;
}

// A failure of the receipt sequence: its text goes to the user and the log.
struct TReceiptFailure {
    // The struct is no std::exception, so it needs a catch clause of its own; _PrintFiscalCheck
    // both throws and catches it.
    QString Text;
};

// Finds the first line whose name matches, ignoring case and blanks around the name, and returns
// what follows the first '=' unchanged: "HeaderText=A=B" gives "A=B". An absent name gives an
// empty string, just as an empty value does, and a line that starts with '=' is skipped.
QString valueOf(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

// Blanks around the number are allowed; empty text, letters or a number outside the int range give
// the default.
int intOr(const QString &s, int def)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : def;
}

// Lines separated by "<EOL>", joined by CR LF, trailing line breaks and blanks removed.
QString eolLines(const QString &s)
{
    const TStringList items = GetItemsFromString(s, QStringLiteral("<EOL>"));
    QStringList lines;
    for (int i = 0; i < items.Count(); ++i) lines << items.Strings(i);
    QString joined = lines.join(CRLF);
    while (!joined.isEmpty() && joined.back().isSpace()) joined.chop(1);
    return joined;
}

// Serves log and error texts. Thousands are grouped here, while FormatCheckLine writes receipt
// amounts with "0.00" and no grouping.
QString amountText(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

QString quantityText(double v)
{
    return FormatFloat(QStringLiteral("#,##0.000"), v);
}

// The program's own Exception carries its message as a QString, which is taken as it is; other
// exceptions give what() read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A value that is not an array counts as zero elements, so element answers an empty Variant for it
// instead of indexing.
int countOf(const Variant &v)
{
    return VarIsArray(v) ? v.Count() : 0;
}

// The index k counts from 0 whatever lower bound the array has: with a lower bound of 1, k = 2
// reads element 3. A row that is too short gives an empty Variant and no exception. k must not be
// negative.
Variant element(const Variant &v, int k)
{
    return k < countOf(v) ? v[v.LowBound() + k] : Variant();
}

// Tells a real zero from a missing value: 0 and the text "0" are zero, while null, an array or
// text that is no number are not. PrintFiscalCheck relies on this for the tax group, where zero
// gives 'A' and a missing element gives 'B'.
bool isZero(const Variant &v)
{
    if (VarIsNullOrEmpty(v) || VarIsArray(v)) return false;
    if (v.IsNumeric()) return v.ToDouble() == 0;
    double d = 0;
    return TryStrToFloat(VarToStr(v).trimmed(), d) && d == 0;
}

// Stricter than isZero: text that is no number throws, so PrintFiscalCheck ends with -1 before the
// driver is called.
double realOf(const Variant &v)
{
    if (v.IsNumeric()) return v.ToDouble();
    double d = 0;
    if (TryStrToFloat(VarToStr(v).trimmed(), d)) return d;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(VarToStr(v)));
}

// Blocks the calling thread; zero means no wait.
void pause(int ms)
{
    if (ms > 0) QThread::msleep(ms);
}

}   // namespace

// An empty factory removes the entry, and a second registration of the same ProgID replaces the
// first. Driver objects created earlier are not touched.
void RegisterFiscalDispatch(const QString &ProgID, TFiscalDispatchFactory Factory)
{
    if (Factory)
        dispatchRegistry().insert(ProgID, std::move(Factory));
    else
        dispatchRegistry().remove(ProgID);
}

std::unique_ptr<IFiscalDispatch> CreateFiscalDispatch(const QString &ProgID, const QString &Computer)
{
    const auto it = dispatchRegistry().constFind(ProgID);
    // The text has to stay exactly this, since InitFiscalPrinter compares it to tell a missing
    // driver from other OLE errors.
    if (it == dispatchRegistry().constEnd() || !*it) throw EOleSysError(QStringLiteral("Invalid class string"));
    return (*it)(Computer);
}

// ---- settings ----

bool TFPDatecs::InitFiscalPrinter(const QStringList &slParams)
{
    FPComputer = valueOf(slParams, QStringLiteral("ComputerName"));
    FPDriver = valueOf(slParams, QStringLiteral("DriverName"));
    // The mask keeps eight bits, so a setting of 300 becomes 44 (300 - 256). Byte, timeout and
    // operator code are treated the same way. Missing entries give port 0, 9600 baud, byte 8,
    // timeout 0 and operator code 1.
    FPPort = quint8(intOr(valueOf(slParams, QStringLiteral("Port")), 0) & 0xFF);
    FPBaudRate = intOr(valueOf(slParams, QStringLiteral("BaudRate")), 9600);
    FPByte = quint8(intOr(valueOf(slParams, QStringLiteral("Byte")), 8) & 0xFF);
    // _PrintFiscalCheck uses this as a pause in milliseconds between driver calls, so a pause
    // lasts 255 ms at most.
    FPTimeOut = quint8(intOr(valueOf(slParams, QStringLiteral("TimeOut")), 0) & 0xFF);
    FPFiscalCheckFormat = valueOf(slParams, QStringLiteral("FiscalCheckFormat"));
    FPHeaderLines = eolLines(valueOf(slParams, QStringLiteral("HeaderText")));
    FPFooterLines = eolLines(valueOf(slParams, QStringLiteral("FooterText")));
    // The four flags are on for exactly "1"; a missing entry, "0" or "true" leaves them off.
    FPFreeLineHeader = valueOf(slParams, QStringLiteral("HeaderFreeLine")) == QLatin1String("1");
    FPFreeLineTaxNo = valueOf(slParams, QStringLiteral("TaxNoFreeLine")) == QLatin1String("1");
    FPFreeLineFooter = valueOf(slParams, QStringLiteral("FooterFreeLine")) == QLatin1String("1");
    FPFreeLineTotal = valueOf(slParams, QStringLiteral("TotalFreeLine")) == QLatin1String("1");
    FPOperCode = quint8(intOr(valueOf(slParams, QStringLiteral("OperatorCode")), 1) & 0xFF);
    // Name and password are stored encoded, so whatever writes the settings has to encode them for
    // the same c_FormatMIME64Ini.
    FPOperator = StrDecode(valueOf(slParams, QStringLiteral("OperName")), c_FormatMIME64Ini);
    FPOperatorPass = StrDecode(valueOf(slParams, QStringLiteral("OperPass")), c_FormatMIME64Ini);

    // The previous driver is released before the new one is made. If creation fails, FPrinter
    // stays empty and later calls report a missing driver instead of printing with the old one.
    FPrinter.reset();
    try {
        FPrinter = CreateFiscalDispatch(FPDriver, FPComputer);
        FPrinter->Init(FPPort, FPBaudRate, 1, 0, FPByte);
        const int headers = GetItemsCountInList(FPHeaderLines, CRLF);
        // Header texts take positions 0 to 5 and footer texts 6 and 7, so at most six header lines
        // and two footer lines are sent, however long the settings are.
        for (int i = 0; i <= headers && i <= 5; ++i)
            FPrinter->SetHeaderAndFooter(i, GetItemAtPos(FPHeaderLines, CRLF, i));
        const int footers = GetItemsCountInList(FPFooterLines, CRLF);
        for (int i = 0; i <= footers && i <= 1; ++i)
            FPrinter->SetHeaderAndFooter(6 + i, GetItemAtPos(FPFooterLines, CRLF, i));
    } catch (const EOleSysError &e) {
        // An unknown ProgID gets the plain missing-driver message; other OLE errors are shown with
        // their own text.
        if (e.Message() == QLatin1String("Invalid class string")) {
            FPrinter.reset();
            MessageDlg(kNoDriver, mtError, {mbOK}, 0);
        } else {
            MessageDlg(BuiltInText(QStringLiteral("err_CommonError")) + e.Message(), mtError, {mbOK}, 0);
        }
        return false;
    } catch (const std::exception &e) {
        MessageDlg(BuiltInText(QStringLiteral("err_CommonError")) + errorText(e), mtError, {mbOK}, 0);
        TELException(errorText(e), QStringLiteral("FPDatecs.InitFiscalPrinter"));
        return false;
    }
    return true;
}

// The bool of InitFiscalPrinter is dropped here; a failure has already been shown to the user
// there.
void TFPDatecs::InitPrintObject(const QStringList &slParams)
{
    InitFiscalPrinter(slParams);
}

// ---- status ----

int TFPDatecs::GetPrinterStatusBit(int ByteIndex, quint8 Mask)
{
    // Negative results are errors: -1 no driver, -2 index out of range, -3 a refusal by the
    // driver, -4 an exception. Zero means that no masked bit is set. For the mask 0x28 the other
    // results are 8, 32 or 40, so callers can compare with zero to tell error, idle and open
    // receipt apart.
    if (!FPrinter) {
        ShowMessage(kNoDriver);
        return -1;
    }
    try {
        quint8 s[6] = {0, 0, 0, 0, 0, 0};
        if (!FPrinter->GetPrinterStatus(true, s)) {
            ShowMessage(QStringLiteral("Грешка при извличане на статус-бит на фискалния принтер!"));
            return -3;
        }
        if (ByteIndex < 0 || ByteIndex > 5) return -2;
        return s[ByteIndex] & Mask;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("FPDatecs.GetPrinterStatusBit"));
        return -4;
    }
}

// Turns the status bytes into text for the user. False means that the status could not be read;
// true with an empty text means that no listed condition was found. Without a driver Status keeps
// its old content, otherwise it is cleared before the query.
bool TFPDatecs::GetPrinterStatus(QString &Status)
{
    if (!FPrinter) {
        ShowMessage(kNoDriver);
        return false;
    }
    try {
        Status.clear();
        quint8 s[6] = {0, 0, 0, 0, 0, 0};
        if (!FPrinter->GetPrinterStatus(true, s)) {
            ShowMessage(QStringLiteral("Грешка при извличане статуса на фискалния принтер!"));
            return false;
        }
        struct TBit {
            int byte;
            int bit;
            // The bit value that counts as a problem. Entries with false report one when the bit
            // is clear.
            bool set;
            const char *text;
        };
        static const TBit bits[] = {
            {0, 0, true, "Грешни параметри!"},
            {0, 1, true, "Невалиден код на команда!"},
            {0, 2, true, "Не са установени дата и час!"},
            {0, 4, true, "Повреда в механизма на фискалния принтер!"},
            {1, 0, true, "Препълване на регистрите на фискалния принтер!"},
            {1, 1, true, "Операцията не е разрешена в текущия режим!"},
            {1, 2, true, "Оперативната памет е занулена принудително!"},
            {1, 3, true, "Печата е прекъснат и възобновен!"},
            {1, 4, true, "Повредено е съдържанието на оперативната памет!"},
            {1, 5, true, "Отворен е служебен бон!"},
            {2, 0, true, "Хартията е свършила!"},
            {2, 3, true, "Отворен е фискален бон!"},
            {2, 5, true, "Отворен е нефискален бон!"},
            {4, 0, true, "Грешка при запис във фискалната памет!"},
            {4, 2, true, "Липсва фискална памет!"},
            {4, 4, true, "Фискалната памет е пълна!"},
            {5, 0, true, "Фискалната памет е в режим \"ЗАБРАНА НА ЗАПИС\"!"},
            {5, 1, false, "Фискалната памет не е форматирана!"},
            {5, 2, true, "Грешка при фискално затваряне!"},
            {5, 3, false, "Фискалният принтер не е фискализиран!"},
            {5, 4, false, "Не е установен серийният номер на фискалния принтер!"},
            {5, 5, false, "Не е установен номерът на фискалната памет!"},
        };
        // With byte 5 at 0x3A, bits 1, 3, 4 and 5 are set and bits 0 and 2 are clear, so that byte
        // adds no text; at 0 it adds the four texts marked false. The texts follow one another
        // without a separator.
        for (const TBit &b : bits)
            if (bool(s[b.byte] & (1 << b.bit)) == b.set) Status += QString::fromUtf8(b.text);
        return true;
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Грешка: ") + errorText(e));
        TELException(errorText(e), QStringLiteral("FPDatecs.GetPrinterStatus"));
        return false;
    }
}

// Finds out which receipt is open and closes it if the user agrees. ResultId 0 means that it was
// closed and the caller may go on; -1 means no driver or a refusal by the user, 1 to 4 a closing
// step that failed, 5 and 6 that there was no single open receipt to close, and 7 an exception.
// Callers treat a value other than 0 as a reason to stop.
void TFPDatecs::HandlePrinterError(const TCheckTotalData &TotalData, TDatecsPrinterError &E)
{
    E.ErrCode.clear();
    if (!FPrinter) {
        E.ResultId = -1;
        E.ErrCode = kNoDriver;
        return;
    }
    try {
        QString status;
        // The mask selects bit 3, value 8, for a fiscal receipt and bit 5, value 32, for a
        // non-fiscal one.
        const int s = GetPrinterStatusBit(2, 0x28);
        if (s == 8) {
            int i = 0;
            // d1 receives an amount from CheckFiscalCloseStatus and is handed to Total below, so
            // the payment follows the driver's figure and not TotalData.Amount.
            double d1 = 0, d2 = 0;
            if (!FPrinter->CheckFiscalCloseStatus(true, false, i, d1, d2)) {
                GetPrinterStatus(status);
                E.ResultId = 1;
                E.ErrCode = status + CRLF + QStringLiteral("FPDatecs.HandlePrinterError -> CloseNonFiscalCheck");
                return;
            }
            if (MessageDlg(QStringLiteral("Съществува отворен фискален бон на стойност !") + CRLF +
                               QStringLiteral("Желаете ли да приключите фискалния бон?"),
                           mtError, mbYesNo, 0) != mrYes) {
                // The user declined. ErrCode stays empty, as it was cleared at the start.
                E.ResultId = -1;
                return;
            }
            // Total takes its texts by reference, so copies are passed and TotalData keeps the
            // values that the error text below prints.
            QString l1 = TotalData.Line1, l2 = TotalData.Line2;
            if (!FPrinter->Total(l1, l2, TotalData.PayType.unicode(), d1)) {
                GetPrinterStatus(status);
                E.ResultId = 2;
                E.ErrCode = status + CRLF + QStringLiteral("FPDatecs.HandlePrinterError -> Total#13#10") +
                    QStringLiteral("Line1: ") + TotalData.Line1 + QStringLiteral(",#13#10 Line2: ") + TotalData.Line2 +
                    QStringLiteral(",#13#10 PayType: ") + TotalData.PayType + QStringLiteral(",#13#10 Amount: ") +
                    amountText(TotalData.Amount);
                return;
            }
            if (!FPrinter->CloseFiscalCheck()) {
                GetPrinterStatus(status);
                E.ResultId = 3;
                E.ErrCode = status + CRLF + QStringLiteral("FPDatecs.HandlePrinterError -> CloseFiscalCheck");
                return;
            }
            E.ResultId = 0;
            E.ErrCode = QStringLiteral("OK");
        } else if (s == 32) {
            if (MessageDlg(QStringLiteral("Съществува отворен нефискален бон!") + CRLF +
                               QStringLiteral("Желаете ли да приключите нефискалния бон?"),
                           mtError, mbYesNo, 0) != mrYes) {
                E.ResultId = -1;
                return;
            }
            int i = 0;
            if (!FPrinter->CloseNonFiscalCheck(i)) {
                GetPrinterStatus(status);
                E.ResultId = 4;
                E.ErrCode = status + CRLF + QStringLiteral("FPDatecs.HandlePrinterError -> CloseNonFiscalCheck");
                return;
            }
            E.ResultId = 0;
            E.ErrCode = QStringLiteral("OK");
        } else {
            // Nothing was closed on this path, so even a readable status without conditions gives
            // a non-zero result and the caller stops.
            if (GetPrinterStatus(status)) {
                if (!status.trimmed().isEmpty())
                    E.ErrCode = status + CRLF + QStringLiteral("Касовият бон не може да бъде разпечатан!") + CRLF +
                        QStringLiteral("FPDatecs.HandlePrinterError");
                if (E.ErrCode.isEmpty()) E.ErrCode = status + CRLF + QStringLiteral("FPDatecs.HandlePrinterError");
                E.ResultId = 5;
            } else {
                E.ErrCode = QStringLiteral("Касовият бон не може да бъде разпечатан!");
                E.ResultId = 6;
            }
        }
    } catch (const std::exception &e) {
        E.ResultId = 7;
        E.ErrCode = errorText(e) + CRLF + QStringLiteral("FPDatecs.HandleUpdateError");
    }
}

// ---- item lines ----

int TFPDatecs::FormatCheckLine(const QString &Template, const TFiscalCheckItem &Item, QStringList &Lines)
{
    // Fills Lines with the printed lines of one item. The result is 0, or -1 for a blank template,
    // a value over 24 characters or an exception. An overlong value does not end the loop, so
    // Lines is filled then too, but _PrintFiscalCheck replaces it by the lines of a built-in
    // template.
    int result = 0;
    try {
        if (Template.trimmed().isEmpty()) return -1;
        auto load = [&Lines](const QString &text) {
            TStringList l;
            l.SetText(text);
            Lines.clear();
            for (int i = 0; i < l.Count(); ++i) Lines << l.Strings(i);
        };
        QString text = Template;
        text.replace(QStringLiteral("<NEWLINE>"), CRLF);
        load(text);
        // The name goes in before the lines are worked on, so that line breaks within it yield
        // lines of their own. The other placeholders are filled line by line, because the width of
        // their values decides the padding.
        if (text.contains(QStringLiteral("<NAME>"))) {
            text.replace(QStringLiteral("<NAME>"), Item.Article);
            load(text);
        }
        for (QString &L : Lines) {
            // The line is cut at its first '<' and its last '>' into label, middle and tail.
            // "ЕДИН. ЦЕНА<PRICE>" gives the label "ЕДИН. ЦЕНА", the middle "<PRICE>" and an empty
            // tail.
            const qsizetype lt = L.indexOf(QLatin1Char('<'));
            const qsizetype gt = L.lastIndexOf(QLatin1Char('>'));
            QString label = lt > 0 ? L.left(lt) : QString();
            // Without a '>' the whole line is the tail. For plain text such as "ОБЩО" the middle
            // then stays empty, so the padding is skipped and the text goes out as it is, apart
            // from outer blanks.
            QString tail = gt >= 0 ? L.mid(gt + 1) : L;
            const qsizetype start = lt >= 0 ? lt : 0;
            QString middle;
            if (!tail.isEmpty()) {
                const qsizetype count = L.indexOf(tail) - start;
                if (count > 0) middle = L.mid(start, count);
            } else {
                middle = L.mid(start);
            }
            label = label.trimmed();
            middle = middle.trimmed();
            tail = tail.trimmed();
            if (!middle.isEmpty()) {
                middle.replace(QStringLiteral("<QUANTITY>"), FormatFloat(QStringLiteral("0.000"), Item.Quantity));
                middle.replace(QStringLiteral("<PRICE>"), FormatFloat(QStringLiteral("0.00"), Item.SngPrice));
                // The tax group letter is attached to the total: a price of 1.50 and a quantity of
                // 3 in group B give "4.50B".
                middle.replace(QStringLiteral("<TOTAL>"),
                               FormatFloat(QStringLiteral("0.00"), Item.TotalVat) + Item.TaxGroup);
                if (middle.size() > 24) {
                    result = -1;
                    MessageDlg(QStringLiteral("Ред от касовия бон превишава максималната дължина!"), mtError, {mbOK},
                               0);
                }
                const int used = int(label.size() + middle.size() + tail.size());
                // One blank is set aside for each join between the parts. A label of 10 characters
                // with the value "1.50" gets 24 - 14 - 1 = 9 blanks, and 10 + 1 + 9 + 4 = 24, so
                // the values of different lines end in the same column.
                const int pad = !label.isEmpty() && !tail.isEmpty() ? 24 - used - 2 : 24 - used - 1;
                if (pad > 0) {
                    middle = QString(pad, QLatin1Char(' ')) + middle;
                } else if (pad < 0) {
                    const int v = -pad;
                    // The line is too long, and the label gives way first. A label of 12 and a
                    // value of 14 characters without a tail make pad -3; the label loses its last
                    // three characters, and 9 + 1 + 14 = 24.
                    if (label.size() > v) {
                        label.chop(v);
                    } else {
                        tail = tail.mid(v - 1, tail.size() - v + label.size());
                        label.clear();
                    }
                }
            }
            L = label.isEmpty() ? middle : label + QLatin1Char(' ') + middle;
            if (!tail.isEmpty()) L += QLatin1Char(' ') + tail;
            L = L.trimmed();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("FPDatecs.FormatFiscalCheckLine"));
        return -1;
    }
    return result;
}

// ---- receipts ----

int TFPDatecs::PrintInvoice(const Variant &, const Variant &)
{
    return -1;
}

// Each row holds name, price, quantity and an element that decides the tax group; CommonParams
// holds the total at index 1 and the payment type at index 3. The result is 0 when the receipt was
// printed, 1 when ItemParams is no array and nothing was tried, and -1 on failure.
int TFPDatecs::PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    int result = 1;
    if (!VarIsArray(ItemParams)) return result;
    try {
        QList<TFiscalCheckItem> items;
        for (int i = ItemParams.LowBound(); i <= ItemParams.HighBound(); ++i) {
            const Variant row = ItemParams[i];
            TFiscalCheckItem item;
            item.Article = VarIsNullOrEmpty(element(row, 0)) ? QString() : VarToStr(element(row, 0));
            item.SngPrice = realOf(element(row, 1));
            item.Quantity = realOf(element(row, 2));
            item.Discount = 0;
            item.TaxGroup = isZero(element(row, 3)) ? QLatin1Char('A') : QLatin1Char('B');
            item.TotalVat = item.SngPrice * item.Quantity;
            items << item;
        }
        TCheckTotalData total;
        total.Line1 = QStringLiteral("Документ No : ");
        total.Line2 = QString(25, QLatin1Char(' '));
        // The payment type is optional: fewer than four elements, or a value other than 2, 3 or 4,
        // give 'P'.
        const int type = countOf(CommonParams) >= 4 ? VarToIntDef(element(CommonParams, 3), 1) : 1;
        total.PayType = type == 2 ? QLatin1Char('D')
            : type == 3           ? QLatin1Char('N')
            : type == 4           ? QLatin1Char('C')
                                  : QLatin1Char('P');
        total.Amount = realOf(element(CommonParams, 1));
        result = _PrintFiscalCheck(items, FPFiscalCheckFormat, total);
        // Idx is the slot from 1 to 3, while the array starts at 0; another Idx, such as 0, prints
        // no copy. The result of the copy is ignored, because the receipt itself is out by then.
        if (result >= 0 && Idx >= 1 && Idx <= 3 && LocalData.FiscalPrinters[Idx - 1].FPDublicate)
            PrintLastFiscalCheck();
    } catch (const std::exception &e) {
        MessageDlg(errorText(e) + QStringLiteral("TFPDatecs.PrintFiscalCheck"), mtError, {mbOK}, 0);
        TELException(errorText(e), QStringLiteral("TFPDatecs.PrintFiscalCheck"));
        // Nothing was printed: the callers record nothing.
        result = -1;
    }
    return result;
}

// Runs the driver through open, sell, subtotal, total and close, and returns 0 or -1. Total is
// taken by value because its amount may be raised on the way. Failures are thrown to the end of
// the method, so that cursor, dialog and log are handled in one place.
int TFPDatecs::_PrintFiscalCheck(const QList<TFiscalCheckItem> &Items, const QString &Format, TCheckTotalData Total)
{
    const int pauseMs = FPTimeOut;
    QStringList lines;
    // A driver call that failed: the status is logged and an open receipt offered to be closed; a recovery lets the
    // sequence go on, anything else ends it.
    auto failed = [&](const QString &step, const QString &extra) {
        // The hourglass goes first, as HandlePrinterError may ask the user a question.
        Screen()->SetCursor(crDefault);
        QString status;
        GetPrinterStatus(status);
        TELException(extra.trimmed().isEmpty() ? status : status + extra, step);
        TDatecsPrinterError e;
        HandlePrinterError(Total, e);
        if (e.ResultId == 0) return;
        // The status is read again, since the attempt to close the receipt may have changed it.
        GetPrinterStatus(status);
        throw TReceiptFailure{
            status + CRLF + e.ErrCode + CRLF + QStringLiteral("FPDatecs.PrintFiscalCheck -> HandlePrinterError") +
            CRLF + QStringLiteral("ErrorCode : %1").arg(e.ResultId) + CRLF + QStringLiteral("Additional : ") + step};
    };
    auto subtotalAndClose = [&](const QString &subStep, const QString &totalStep, bool split) {
        double d[5] = {0, 0, 0, 0, 0};
        if (!FPrinter->SubTotal(false, false, 0, d)) failed(subStep, QString());
        // The payment has to cover the driver's own subtotal, which can differ from the caller's
        // total by rounding. With a total of 10.00 and a subtotal of 10.01 the amount becomes
        // 10.01; with 9.99 it stays 10.00. The lambda holds Total by reference, so a raised amount
        // remains for later calls.
        if (RoundUp(d[0], 2) > RoundUp(Total.Amount, 2)) Total.Amount = split ? RoundUp(d[0], 2) : d[0];
        QString l1 = Total.Line1, l2 = Total.Line2;
        double amount = Total.Amount;
        if (!FPrinter->Total(l1, l2, Total.PayType.unicode(), amount)) {
            const QString p = split ? QStringLiteral("") : QStringLiteral(" ");
            failed(totalStep + CRLF + p + QStringLiteral("Line1") +
                       (split ? QStringLiteral("  : ") : QStringLiteral(": ")) + Total.Line1 + CRLF + p +
                       QStringLiteral("Line2") + (split ? QStringLiteral("  : ") : QStringLiteral(": ")) + Total.Line2 +
                       CRLF + p + QStringLiteral("PayType") + (split ? QStringLiteral(": ") : QStringLiteral(": ")) +
                       Total.PayType + CRLF + p + QStringLiteral("Amount") +
                       (split ? QStringLiteral(" : ") : QStringLiteral(": ")) + amountText(Total.Amount),
                   QString());
        }
        if (!FPrinter->CloseFiscalCheck())
            failed(QStringLiteral("FPDatecs.PrintFiscalCheck -> CloseFiscalCheck"), QString());
    };
    const QString openText =
        QStringLiteral("Code: %1, Pass: %2, Place: %3").arg(FPOperCode).arg(FPOperatorPass).arg(FPOperPlace);
    try {
        if (!FPrinter) throw TReceiptFailure{kNoDriver};
        if (Items.isEmpty()) throw TReceiptFailure{QStringLiteral("Липсват данни за фискалния бон!")};
        // A value above zero means that a receipt is still open and has to be closed before a new
        // one starts; a negative value means that the state is unknown, and printing stops.
        const int s = GetPrinterStatusBit(2, 0x28);
        if (s > 0) {
            TDatecsPrinterError e;
            HandlePrinterError(Total, e);
            if (e.ResultId != 0)
                throw TReceiptFailure{QStringLiteral("Грешка при приключване на бон!") + CRLF + e.ErrCode};
        } else if (s < 0) {
            throw TReceiptFailure{QStringLiteral("Проверете дали съществоув отворен касов бон!")};
        }
        Screen()->SetCursor(crHourGlass);
        // OpenFiscalCheck takes the code by reference, so a copy is passed and renewed before a
        // second opening; FPOperCode stays as it was set.
        quint8 code = FPOperCode;
        if (!FPrinter->OpenFiscalCheck(code, FPOperatorPass, 1))
            failed(QStringLiteral("FPDatecs.PrintFiscalCheck -> OpenFiscalCheck") + CRLF + openText, QString());
        for (int pos = 0; pos < Items.size(); ++pos) {
            const TFiscalCheckItem &item = Items[pos];
            // A receipt takes 249 items at most. With 250 items, positions 0 to 248 go on the
            // first; at position 249 it is totalled and closed, and a second one is opened for the
            // last item. Exactly 249 items need no split, and pos > 0 keeps the first receipt from
            // being closed while it is still empty.
            if (pos > 0 && pos % 249 == 0) {
                subtotalAndClose(QStringLiteral("FPDatecs.PrintFiscalCheck -> SubTotal 1") + CRLF +
                                     QStringLiteral("Check Row No : %1").arg(pos),
                                 QStringLiteral("FPDatecs.PrintFiscalCheck -> Total 1"), true);
                code = FPOperCode;
                if (!FPrinter->OpenFiscalCheck(code, FPOperatorPass, 1))
                    failed(QStringLiteral("FPDatecs.PrintFiscalCheck -> OpenFiscalCheck#13#10") + openText, QString());
            }
            // A template that fails is logged and replaced by the built-in one for this item; the
            // next item tries Format again. If the built-in one fails as well, for instance on a
            // value over 24 characters, the receipt is given up.
            if (FormatCheckLine(Format, item, lines) != 0) {
                TELException(QStringLiteral("FP ERROR"),
                             QStringLiteral("FPDatecs.PrintFiscalCheck ") + CRLF + QStringLiteral(" PreFormat ") +
                                 CRLF + QStringLiteral(" Format: ") + Format + CRLF + QStringLiteral(" Article : ") +
                                 item.Article + CRLF + QStringLiteral(" SnPrice : ") + amountText(item.SngPrice) +
                                 CRLF + QStringLiteral(" Quantity: ") + quantityText(item.Quantity) + CRLF +
                                 QStringLiteral(" Discount: ") + amountText(item.Discount) + CRLF +
                                 QStringLiteral(" TaxGroup: ") + item.TaxGroup + CRLF + QStringLiteral(" Total   : ") +
                                 amountText(item.TotalVat));
                const QString fallback = QStringLiteral("<NAME><NEWLINE>ЕДИН. ЦЕНА<PRICE><NEWLINE>КОЛИЧЕСТВО"
                                                        "<QUANTITY><NEWLINE>ОБЩО");
                if (FormatCheckLine(fallback, item, lines) != 0)
                    throw TReceiptFailure{QStringLiteral("Грешка при форматиране на бон!")};
            }
            double discount = item.Discount;
            // The driver gets the amount of the whole line, price times quantity at two decimals.
            // Unit price and quantity reach the receipt just as text, through the template.
            const double amount = RoundUp(item.TotalVat, 2);
            const quint16 tax = item.TaxGroup.unicode();
            const QString values = CRLF + QStringLiteral(" SngPrice: ") + amountText(item.SngPrice) + CRLF +
                QStringLiteral(" Quantity: ") + quantityText(item.Quantity) + CRLF + QStringLiteral(" Discount: ") +
                amountText(item.Discount) + CRLF + QStringLiteral(" TaxGroup: ") + item.TaxGroup;
            const QString taxHint = QStringLiteral("Проверете данъчните групи!");
            // Sell takes two lines of text, so the lines before the last two are printed as plain
            // fiscal text. The built-in template with a one-line name gives four lines: 0 and 1 go
            // to PrintFiscalText, 2 and 3 to Sell together with the amount.
            const int n = int(lines.size());
            if (n == 1) {
                if (!FPrinter->Sell(lines[0], QString(), tax, amount, discount))
                    failed(QStringLiteral("FPDatecs.PrintFiscalCheck") + CRLF + QStringLiteral(" Sell 1") + CRLF +
                               QStringLiteral("Line: ") + lines[0] + values,
                           taxHint);
            } else if (n == 2) {
                if (!FPrinter->Sell(lines[0], lines[1], tax, amount, discount))
                    failed(QStringLiteral("FPDatecs.PrintFiscalCheck") + CRLF + QStringLiteral("Sell 2") + CRLF +
                               QStringLiteral(" Line1: ") + lines[0] + CRLF + QStringLiteral(" Line2: ") + lines[1] +
                               values,
                           taxHint);
            } else if (n >= 3) {
                for (int k = 0; k <= n - 3; ++k) {
                    if (!FPrinter->PrintFiscalText(lines[k]))
                        failed(QStringLiteral("FPDatecs.PrintFiscalCheck") + CRLF + QStringLiteral(" Sell 3") + CRLF +
                                   QStringLiteral("Text: ") + lines[k],
                               QString());
                    pause(pauseMs);
                }
                if (!FPrinter->Sell(lines[n - 2], lines[n - 1], tax, amount, discount))
                    failed(QStringLiteral("FPDatecs.PrintFiscalCheck  -> Sell 3 ") + CRLF + QStringLiteral(" Line1: ") +
                               lines[0] + CRLF + QStringLiteral(" Line2: ") + lines.value(1) + values,
                           taxHint);
            }
            pause(pauseMs);
        }
        subtotalAndClose(QStringLiteral("FPDatecs.PrintFiscalCheck -> SubTotal 3"),
                         QStringLiteral("FPDatecs.PrintFiscalCheck -> Total 3"), false);
        Screen()->SetCursor(crDefault);
        // Lets waiting window events be handled after the blocking driver calls and pauses.
        Application()->ProcessMessages();
        return 0;
    } catch (const TReceiptFailure &f) {
        // A receipt that was already opened is not closed here. The next print finds it through
        // the status bits and offers to close it.
        Screen()->SetCursor(crDefault);
        MessageDlg(QStringLiteral("Грешка: ") + f.Text, mtError, {mbOK}, 0);
        TELException(f.Text, QStringLiteral("FPDatecs.PrintFiscalCheck"));
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        MessageDlg(QStringLiteral("Грешка: ") + errorText(e), mtError, {mbOK}, 0);
        TELException(errorText(e), QStringLiteral("FPDatecs.PrintFiscalCheck"));
    }
    return -1;
}

// ---- copies and reports ----

int TFPDatecs::PrintLastFiscalCheck()
{
    return _PrintDuplicate();
}

// Returns 0 when the copy was printed, 1 when the user declined and -1 otherwise. An open receipt
// is dealt with before the user is asked.
int TFPDatecs::_PrintDuplicate()
{
    int result = -1;
    try {
        // Needed if HandlePrinterError has to total an open receipt first. No real total is known
        // here, but the amount paid then comes from the driver.
        TCheckTotalData total;
        total.PayType = QLatin1Char('P');
        const int s = GetPrinterStatusBit(2, 0x28);
        if (s > 0) {
            TDatecsPrinterError e;
            HandlePrinterError(total, e);
            if (e.ResultId != 0) return -1;
        } else if (s < 0) {
            // This also covers a missing driver, for which GetPrinterStatusBit gives -1, so
            // FPrinter can be used below without a check of its own.
            return -1;
        }
        if (MessageDlg(QStringLiteral("Желаете ли разпечатване на дубликат на последния касов бон?"), mtConfirmation,
                       mbYesNo, 0) != mrYes)
            return 1;
        if (FPrinter->PrintDoubleCheck(1)) return 0;
        TDatecsPrinterError e;
        HandlePrinterError(total, e);
        if (e.ResultId != 0)
            MessageDlg(QStringLiteral("Грешка при издаване на дубликат!") + CRLF +
                           QStringLiteral("Дубликат вече е бил издаден!") + CRLF + e.ErrCode,
                       mtError, {mbOK}, 0);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("FPDatecs.PrintDuplicate"));
        result = -1;
    }
    return result;
}

// Returns whether the driver accepted the report. A refusal shows a dialog, while a missing driver
// or an exception goes through TELException alone.
bool TFPDatecs::_PrintDailyReport(bool AFiscalRest)
{
    try {
        if (!FPrinter) throw Exception(kNoDriver);
        // Kind 1 belongs to the report with annulment and 3 to the one without. It is a variable
        // because the driver takes it by reference.
        int kind = AFiscalRest ? 1 : 3;
        int a = 0;
        double d[5] = {0, 0, 0, 0, 0};
        const bool ok = FPrinter->DailyReport(kind, a, d);
        if (!ok) MessageDlg(QStringLiteral("Грешка при печат на дневен отчет!"), mtError, {mbOK}, 0);
        return ok;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("FPDatecs.btnDailyReport"));
    }
    return false;
}

bool TFPDatecs8::_PrintDailyReport(bool AFiscalRest)
{
    try {
        if (!FPrinter) throw Exception(kNoDriver);
        // Two custom commands go out before the report, and their answers are not examined. The
        // number is set again for the second call, as the driver takes it by reference and may
        // change it.
        int command = 120;
        QString data = QStringLiteral("PS"), answer;
        FPrinter->CUSTOM_CMD_1(command, data, answer);
        command = 120;
        data = QStringLiteral("E");
        answer.clear();
        FPrinter->CUSTOM_CMD_1(command, data, answer);
        int kind = AFiscalRest ? 1 : 3;
        int a = 0;
        // DAILY_REPORT_8 is declared with nine sums, where DailyReport has five, so the two arrays
        // cannot be exchanged.
        double d[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        const bool ok = FPrinter->DAILY_REPORT_8(kind, true, a, d);
        if (!ok) MessageDlg(QStringLiteral("Грешка при печат на дневен отчет!"), mtError, {mbOK}, 0);
        return ok;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("FPDatecs8.btnDailyReport"));
    }
    return false;
}

// Maps the bool to the numbers of the print methods: 0 for success, -1 for failure.
int TFPDatecs::PrintDayReportWithAnnul()
{
    return _PrintDailyReport(true) ? 0 : -1;
}

int TFPDatecs::PrintDayReportWithoutAnnul()
{
    return _PrintDailyReport(false) ? 0 : -1;
}

namespace {
QString periodError(TDateTime from, TDateTime to)
{
    return QStringLiteral("Грешка при отпечатване на натрупани суми във фискалната памет за периода от %1 до %2!")
        .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), from), FormatDateTime(QStringLiteral("dd.mm.yyyy"), to));
}
}   // namespace

// fprtSimple asks the driver for the sums of the period; another type prints the fiscal memory by
// dates. A missing driver, a refusal and an exception end in the same handler, which logs and
// shows the text before -1 is returned.
int TFPDatecs::PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType)
{
    try {
        if (!FPrinter) throw Exception(kNoDriver);
        // The driver takes both dates by reference; the copies keep the caller's dates unchanged
        // for the error text.
        TDateTime from = AStartDate, to = AEndDate;
        bool ok = false;
        if (AReportType == fprtSimple) {
            double d[5] = {0, 0, 0, 0, 0};
            ok = FPrinter->GetSumsByPeriod(from, to, d);
        } else {
            ok = FPrinter->PrintFiscalMemoryByDates(from, to);
        }
        if (!ok) throw Exception(periodError(AStartDate, AEndDate));
        return 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TFPDatecs.PrintReportByPeriod"));
        MessageDlg(errorText(e), mtError, {mbOK}, 0);
    }
    return -1;
}

// One driver call serves both kinds of report here: the flag is true for fprtDetail and false
// otherwise. Errors are handled as in TFPDatecs.
int TFPDatecs8::PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType)
{
    try {
        if (!FPrinter) throw Exception(kNoDriver);
        TDateTime from = AStartDate, to = AEndDate;
        if (!FPrinter->PRINT_FMBYDATES(from, to, AReportType == fprtDetail))
            throw Exception(periodError(AStartDate, AEndDate));
        return 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TFPDatecs8.PrintReportByPeriod"));
        MessageDlg(errorText(e), mtError, {mbOK}, 0);
    }
    return -1;
}

int TFPDatecs::CashInOut(double)
{
    return 0;
}
