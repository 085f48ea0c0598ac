#include "device/fiscal/uFiscalPrinters.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "device/fiscal/uComFiscalPrinters.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UIService.h"

#include <QtCore/QByteArray>

namespace {

int countOf(const Variant &v)
{
    return VarIsArray(v) ? v.Count() : 0;
}

Variant element(const Variant &v, int k)
{
    return k < countOf(v) ? v[v.LowBound() + k] : Variant();
}

QList<Variant> rowsOf(const Variant &items)
{
    QList<Variant> rows;
    if (VarIsArray(items))
        for (int i = items.LowBound(); i <= items.HighBound(); ++i) rows << items[i];
    return rows;
}

// A number of the data; a value that is missing or no number raises EFiscalData.
double number(const Variant &v, const char *what)
{
    if (VarIsNullOrEmpty(v) || VarIsArray(v))
        throw EFiscalData(QStringLiteral("Липсва стойност за %1 във фискалните данни").arg(QString::fromUtf8(what)));
    if (v.IsNumeric()) return v.ToDouble();
    double d = 0;
    if (TryStrToFloat(VarToStr(v).trimmed(), d)) return d;
    throw EFiscalData(QStringLiteral("Стойността \"%1\" за %2 не е число").arg(VarToStr(v), QString::fromUtf8(what)));
}

// The tax indicator compared with 0.
bool isZero(const Variant &v)
{
    if (VarIsNullOrEmpty(v) || VarIsArray(v)) return false;
    if (v.IsNumeric()) return v.ToDouble() == 0;
    double d = 0;
    return TryStrToFloat(VarToStr(v).trimmed(), d) && d == 0;
}

QString textOf(const Variant &v)
{
    return VarIsNullOrEmpty(v) || VarIsArray(v) ? QString() : VarToStr(v);
}

// The payment type, read unconditionally by the formats that need it.
Variant paymentType(const Variant &common)
{
    if (countOf(common) < 4)
        throw EFiscalData(QStringLiteral("Общите данни на фискалния бон нямат вид на плащане (елемент 3)"));
    return element(common, 3);
}

// Format of a text with one "%s" placeholder.
QString formatOne(const QString &fmt, const QString &arg)
{
    QString s = fmt;
    const qsizetype at = s.indexOf(QLatin1String("%s"));
    if (at >= 0) s.replace(at, 2, arg);
    return s;
}

// A document number as a part of a command file's name: a character a file name cannot hold, or that would lead out
// of the watched folder ("/", "\\", ":" and the like), becomes "_", and so do its leading dots (no hidden file, no
// ".."), so the file stays in the folder the reader watches, in its sight.
QString safeNamePart(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    for (qsizetype i = 0; i < out.size() && out[i] == QLatin1Char('.'); ++i) out[i] = QLatin1Char('_');
    return out;
}

// A text of a command line without the characters that would split it: the format's separators (given) and line
// breaks and tabs become spaces.
QString commandText(const QString &text, const QString &separators)
{
    QString out = text;
    for (QChar &c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || separators.contains(c))
            c = QLatin1Char(' ');
    return out;
}

QString stamp(const char *pattern)
{
    return FormatDateTime(QString::fromLatin1(pattern), Now());
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

QString ddmmyy(TDateTime d)
{
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return twoDigits(day) + twoDigits(m) + twoDigits(y);
}

const QString kMP55Sale = QStringLiteral("S,1,______,_,__;");
const QString kMP55Text = QStringLiteral("P,1,______,_,__;");
const QString kMP55Total = QStringLiteral("T,1,______,_,__;");
const QString kMP55Copy = QStringLiteral("D,1,______,_,__;");
const QString kMP55Report = QStringLiteral("Z,1,______,_,__;");
const QString kMP55Daisy = QStringLiteral("X,1,______,_,__;");
const QString kMP55Cash = QStringLiteral("I,1,______,_,__;");

}   // namespace

// ---- the common ground ----

void TFileDropPrinter::InitPrintObject(const QStringList &slParams)
{
    m_settings = TFileDropSettings::Read(slParams, DefaultDirectory());
}

int TFileDropPrinter::PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    try {
        return DoPrintFiscalCheck(CommonParams, ItemParams, Idx);
    } catch (const std::exception &e) {
        const auto *x = dynamic_cast<const Exception *>(&e);
        TELException(x ? x->Message() : QString::fromUtf8(e.what()), ClassName() + QStringLiteral(".PrintFiscalCheck"));
    }
    return -1;
}

int TFileDropPrinter::PrintInvoice(const Variant &, const Variant &)
{
    return -1;
}

int TFileDropPrinter::CreateBonFile(const QStringList &Lines, const QString &FileName,
                                    TCommandFileWriter::TFamily Family) const
{
    // A command file is written in the watched folder itself, never below or above it.
    if (FileName.contains(QLatin1Char('/')) || FileName.contains(QLatin1Char('\\')) ||
        FileName == QLatin1String("..")) {
        TELException(
            QStringLiteral("Името на командния файл \"%1\" не е име на файл в папката на принтера").arg(FileName),
            WriterClass() + QStringLiteral(".CreateBonFile"));
        return -1;
    }
    TCommandFileWriter w;
    w.Family = Family;
    w.Procedure = WriterClass() + QStringLiteral(".CreateBonFile");
    w.Settings = m_settings;
    return w.Write(Lines, m_settings.GrazeDirectory + FileName);
}

int TFileDropPrinter::CreateBonFile(const QString &Text, const QString &FileName,
                                    TCommandFileWriter::TFamily Family) const
{
    // A text with its own line breaks (the Zeka blocks) keeps them: its last line is followed by one more.
    return CreateBonFile(Text.split(QStringLiteral("\r\n")), FileName, Family);
}

QString TFileDropPrinter::MessageText(const char *Key)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(Key)) : QString();
}

bool TFileDropPrinter::Duplicate(int Idx)
{
    return Idx >= 1 && Idx <= 3 && LocalData.FiscalPrinters[Idx - 1].FPDublicate;
}

// ---- Eltrade ----

int TFPEltrade::DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    QStringList lines;
    if (LocalData.FiscPrintDocNo) lines << formatOne(MessageText("str_DocNo"), QString());
    for (const Variant &row : rowsOf(ItemParams)) {
        const double price = number(element(row, 1), "цена");
        const double qty = number(element(row, 2), "количество");
        lines << QStringLiteral("%^") + commandText(textOf(element(row, 0)), QStringLiteral("^")) + QLatin1Char('^') +
                FiscalNumberText(price * 100) + QLatin1Char('^') + FiscalNumberText(RoundUp(qty, 3) * 1000) +
                QLatin1Char('^') + (isZero(element(row, 3)) ? QLatin1Char('0') : QLatin1Char('1')) + QLatin1Char('^');
    }
    const QString amount = FiscalNumberText(number(element(CommonParams, 1), "сума"));
    int type = 1;
    if (countOf(CommonParams) >= 4) {
        type = VarToIntDef(element(CommonParams, 3), 1);
        if (type < 1 || type > 4) type = 1;
    }
    lines << QStringLiteral("#E%1").arg(type) + amount;
    if (Duplicate(Idx)) lines << QStringLiteral("#C");

    QString name;
    const Variant first = element(CommonParams, 0);
    if (countOf(CommonParams) < 3) {
        name = VarIsNull(first) ? QStringLiteral("BonFile") : textOf(first);
    } else {
        name = textOf(first);
        if (name.isEmpty()) {
            const Variant second = element(CommonParams, 2);
            name = VarIsNull(second) ? QStringLiteral("BonFile") : textOf(second);
        }
        name = safeNamePart(name) + QLatin1Char('_') + stamp("hhnnsszzz");
    }
    return CreateBonFile(lines, safeNamePart(name) + QStringLiteral(".bon"));
}

int TFPEltrade::PrintLastFiscalCheck()
{
    return CreateBonFile(QStringLiteral("#C"), QStringLiteral("LastFiscalCheck") + stamp("ddmm_hhnn") + ".bon");
}

int TFPEltrade::PrintDayReportWithAnnul()
{
    return CreateBonFile(QStringLiteral("#N"), QStringLiteral("DayReportWithAnnul_") + stamp("ddmm_hhnn") + ".bon");
}

int TFPEltrade::PrintDayReportWithoutAnnul()
{
    return CreateBonFile(QStringLiteral("#I"), QStringLiteral("DayReportWithoutAnnul_") + stamp("ddmm_hhnn") + ".bon");
}

int TFPEltrade::PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType)
{
    const QString flag = AReportType == fprtSimple ? QStringLiteral("1") : QStringLiteral("0");
    TDateTime from, to;
    QString kind;
    if (double(AEndDate) != 0) {
        from = EncodeDate(YearOf(AEndDate), MonthOf(AEndDate), 1);
        to = EncodeDate(YearOf(AEndDate), MonthOf(AEndDate), DaysInMonth(AEndDate));
        kind = QStringLiteral("MP");
    } else {
        from = AStartDate;
        to = EncodeDate(YearOf(AStartDate), 12, 31);
        kind = QStringLiteral("YP");
    }
    return CreateBonFile(QStringLiteral("#M") + flag + ddmmyy(from) + ddmmyy(to),
                         kind + flag + ddmmyy(from) + QStringLiteral(".bon"));
}

int TFPEltrade::CashInOut(double aAmount)
{
    const double amount = RoundUp(aAmount, 2);
    if (amount >= 0)
        return CreateBonFile(QStringLiteral("#R+") + FiscalNumberText(amount),
                             QStringLiteral("CashIn") + stamp("ddmm_hhnn") + ".bon");
    return CreateBonFile(QStringLiteral("#R") + FiscalNumberText(amount),
                         QStringLiteral("CashOut") + stamp("ddmm_hhnn") + ".bon");
}

// ---- Zeka ----

namespace {
QString zekaPaymentName(int type)
{
    // Types 3 and 4 are paid otherwise than in cash as type 2; any other type counts as cash.
    return type >= 2 && type <= 4 ? QStringLiteral("Кредит") : QStringLiteral("В Брой");
}
QString zekaBlock(const char *title, const char *command)
{
    return QStringLiteral("KARAT\r\n; %1\r\n%2\r\nEND KARAT\r\n")
        .arg(QString::fromLatin1(title), QString::fromLatin1(command));
}
}   // namespace

int TFPZeka::DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    const int type = VarToIntDef(paymentType(CommonParams), 1);
    QStringList lines{QStringLiteral("ZEKA"), QStringLiteral("PДокумент : "), QStringLiteral("P")};
    for (const Variant &row : rowsOf(ItemParams)) {
        const double price = number(element(row, 1), "цена");
        const double qty = number(element(row, 2), "количество");
        lines << QLatin1Char('*') + textOf(element(row, 0)).leftJustified(24) +
                QStringLiteral("%1").arg(FormatFloat(QStringLiteral("00000000"), price * 100), 8) + QLatin1Char('2') +
                QStringLiteral("%1").arg(FormatFloat(QStringLiteral("000000000"), RoundUp(qty, 3) * 1000), 9) +
                QStringLiteral("100");
    }
    const QChar flag = type >= 2 && type <= 4 ? QLatin1Char('1') : QLatin1Char('0');
    lines << QStringLiteral("T000001000") + flag + QStringLiteral("%1").arg(zekaPaymentName(type), 6);
    lines << QStringLiteral("END ZEKA");

    QString name;
    const Variant first = element(CommonParams, 0);
    if (countOf(CommonParams) < 3) {
        name = VarIsNull(first) ? QStringLiteral("BonFile") : textOf(first);
    } else {
        name = textOf(first);
        if (name.isEmpty()) {
            const Variant second = element(CommonParams, 2);
            name = VarIsNull(second) ? QStringLiteral("BonFile") : textOf(second);
        }
    }
    const int result = CreateBonFile(lines, safeNamePart(name) + QStringLiteral(".txt"));
    if (result >= 0 && Duplicate(Idx)) PrintLastFiscalCheck();
    return result;
}

int TFPZeka::PrintLastFiscalCheck()
{
    return CreateBonFile(zekaBlock("Print Copy", "?c"),
                         QStringLiteral("LastFiscalCheck") + stamp("ddmm_hhnn") + ".txt");
}

int TFPZeka::PrintDayReportWithAnnul()
{
    return CreateBonFile(zekaBlock("Daily Fiscal report", "?D"),
                         QStringLiteral("DayReportWithAnnul_") + stamp("ddmm_hhnn") + ".txt");
}

int TFPZeka::PrintDayReportWithoutAnnul()
{
    return CreateBonFile(zekaBlock("Daily Fiscal report (non-zero)", "?X"),
                         QStringLiteral("DayReportWithoutAnnul_") + stamp("ddmm_hhnn") + ".txt");
}

int TFPZeka::PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType)
{
    const QString key = QStringLiteral("msg_OpNotSuppertedInDriver");
    MessageDlg(DM ? DM->GetMessageText(key, BuiltInText(key)) : BuiltInText(key), mtInformation, {mbOK}, 0);
    return -1;
}

int TFPZeka::CashInOut(double)
{
    return 0;
}

// ---- the MP55 family ----

int TFPDatecsMP55::WriteMP55(const QStringList &Lines, const QString &FileName) const
{
    return CreateBonFile(Lines, FileName, TCommandFileWriter::TempName);
}

QString TFPDatecsMP55::ReceiptFileName(const Variant &CommonParams) const
{
    return MessageText("c_DatecsFiscalCheckFileName")
        .replace(QStringLiteral("<DocNo>"), safeNamePart(textOf(element(CommonParams, 0))));
}

QStringList TFPDatecsMP55::ReceiptLines(const Variant &CommonParams, const Variant &ItemParams) const
{
    const int type = VarToIntDef(paymentType(CommonParams), 0);
    QStringList lines;
    for (const Variant &row : rowsOf(ItemParams)) {
        const double price = number(element(row, 1), "цена");
        const double qty = number(element(row, 2), "количество");
        lines << kMP55Sale + commandText(textOf(element(row, 0)), QStringLiteral(";")) + QLatin1Char(';') +
                FiscalNumberText(price, 2) + QLatin1Char(';') + FiscalNumberText(qty, 3) + QStringLiteral(";1;1;") +
                (isZero(element(row, 3)) ? QLatin1Char('1') : QLatin1Char('2')) + QStringLiteral(";0;0;");
    }
    if (LocalData.FiscPrintDocNo) {
        const Variant no = element(CommonParams, 0);
        lines << kMP55Text +
                commandText(formatOne(MessageText("str_DocNo"), VarIsNull(no) ? QStringLiteral("n/a") : textOf(no)),
                            QStringLiteral(";"))
                    .left(24) +
                QStringLiteral(";;;;;");
    }
    const QString code = type >= 2 && type <= 4 ? QString::number(type) : QStringLiteral("0");
    lines << kMP55Total + code + QLatin1Char(';') + FiscalNumberText(number(element(CommonParams, 1), "сума"), 2) +
            QLatin1Char(';');
    return lines;
}

int TFPDatecsMP55::DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    QStringList lines = ReceiptLines(CommonParams, ItemParams);
    if (Duplicate(Idx)) lines << kMP55Copy;
    return WriteMP55(lines, ReceiptFileName(CommonParams));
}

int TFPDatecsMP55::PrintLastFiscalCheck()
{
    return WriteMP55({kMP55Copy}, MessageText("c_DatecsFiscalCheckFileName"));
}

int TFPDatecsMP55::PrintDayReportWithAnnul()
{
    return WriteMP55({kMP55Report + QLatin1Char('1')}, MessageText("c_DatecsFiscalCheckFileName"));
}

int TFPDatecsMP55::PrintDayReportWithoutAnnul()
{
    return WriteMP55({kMP55Report + QLatin1Char('0')}, MessageText("c_DatecsFiscalCheckFileName"));
}

int TFPDatecsMP55::PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType)
{
    QString line = kMP55Report + (AReportType == fprtSimple ? QLatin1Char('2') : QLatin1Char('3')) + QLatin1Char(';') +
        twoDigits(YearOf(AStartDate));
    if (double(AEndDate) != 0) line += QLatin1Char(';') + twoDigits(MonthOf(AEndDate));
    return WriteMP55({line}, MessageText("c_DatecsFiscalCheckFileName"));
}

int TFPDatecsMP55::CashInOut(double aAmount)
{
    const double amount = RoundUp(aAmount, 2);
    if (amount >= 0)
        return WriteMP55({kMP55Cash + QStringLiteral("0;") + FiscalNumberText(amount) + QLatin1Char(';')},
                         MessageText("c_DatecsCashInFileName"));
    return WriteMP55({kMP55Cash + QStringLiteral("1;") + FiscalNumberText(-amount) + QLatin1Char(';')},
                     MessageText("c_DatecsCashOutFileName"));
}

int TFPDaisyMicroC::DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    const QString name = ReceiptFileName(CommonParams);
    const int result = WriteMP55(ReceiptLines(CommonParams, ItemParams), name);
    if (Duplicate(Idx)) WriteMP55({kMP55Copy}, name);
    return result;
}

int TFPDaisyMicroC::PrintDayReportWithAnnul()
{
    return WriteMP55({kMP55Daisy + QStringLiteral("XZREPORT;0;;")}, MessageText("c_DatecsFiscalCheckFileName"));
}

int TFPDaisyMicroC::PrintDayReportWithoutAnnul()
{
    return WriteMP55({kMP55Daisy + QStringLiteral("XZREPORT;2;;")}, MessageText("c_DatecsFiscalCheckFileName"));
}

namespace {
// The fiscal note of the company's sales setup; a single space when there is none or it cannot be read.
QString fiscalNote()
{
    try {
        if (!DM || !DM->GetServerMethods()) return QStringLiteral(" ");
        Variant v;
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("C_SalesSetup.Id")), Variant(QStringLiteral("=")),
                                    Variant(LocalData.CompanyID), Variant(QString())})});
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_SalesSetup"), QStringLiteral("FiscalNoteText"),
                                                 filter, v, false) < 1)
            return QStringLiteral(" ");
        while (VarIsArray(v) && v.Count() > 0) v = v[v.LowBound()];
        return VarIsNullOrEmpty(v) || VarIsArray(v) ? QStringLiteral(" ") : VarToStr(v);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TFPDatecsFP600.PrintFiscalCheck"));
    }
    return QStringLiteral(" ");
}
}   // namespace

int TFPDatecsFP600::DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    const int type = VarToIntDef(paymentType(CommonParams), 0);
    const double amount = number(element(CommonParams, 1), "сума");
    QStringList lines;
    if (LocalData.FiscPrintDocNo) {
        const Variant no = element(CommonParams, 0);
        lines << commandText(formatOne(MessageText("str_DocNo"), VarIsNull(no) ? QStringLiteral("n/a") : textOf(no)),
                             QString());
    }
    if (VarIsArray(ItemParams)) {
        for (const Variant &row : rowsOf(ItemParams)) {
            const double price = number(element(row, 1), "цена");
            const double qty = number(element(row, 2), "количество");
            lines << kMP55Sale + commandText(textOf(element(row, 0)), QStringLiteral(";")) + QLatin1Char(';') +
                    FiscalNumberText(price, 2) + QLatin1Char(';') + FiscalNumberText(qty, 3) +
                    QStringLiteral(";1;1;4;0;") + commandText(textOf(element(row, 4)), QStringLiteral(";")) +
                    QLatin1Char(';');
        }
    } else {
        const QString note = commandText(fiscalNote(), QStringLiteral(";"));
        lines << kMP55Sale + note + QLatin1Char(';') + FiscalNumberText(amount, 2) + QStringLiteral(";1;1;1;4;0;") +
                note + QLatin1Char(';');
    }
    const QString code = type >= 2 && type <= 4 ? QString::number(type) : QStringLiteral("0");
    lines << kMP55Total + code + QLatin1Char(';') + FiscalNumberText(amount, 2) + QLatin1Char(';');
    if (Duplicate(Idx)) lines << kMP55Copy;
    return WriteMP55(lines, MessageText("c_DatecsFiscalCheckFileName"));
}

// ---- Accent ----

QString TPFAccent::SequenceChar(int i)
{
    const int code = QString::number(i + 23).toInt(nullptr, 16);
    if (code < 256) return Win1251ToString(QByteArray(1, char(code)));
    return QString(QChar(code));
}

int TPFAccent::DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int)
{
    QStringList lines{QStringLiteral(" 01,0000,1")};
    int i = 0;
    for (const Variant &row : rowsOf(ItemParams)) {
        const double price = number(element(row, 1), "цена");
        const double qty = number(element(row, 2), "количество");
        lines << SequenceChar(i++) + QLatin1Char('1') + commandText(textOf(element(row, 0)), QString()) +
                QLatin1Char('\t') + (isZero(element(row, 3)) ? QStringLiteral("Г") : QStringLiteral("А")) +
                FiscalNumberText(price, 2) + QLatin1Char('*') + FiscalNumberText(qty, 3);
    }
    lines << QStringLiteral("%5\t") << QStringLiteral(" 8");
    const QString name = MessageText("c_PF550FiscalCheckFileName")
                             .replace(QStringLiteral("<DocNo>"), safeNamePart(textOf(element(CommonParams, 0))));
    return CreateBonFile(lines, name, TCommandFileWriter::AccentReceipt);
}

int TPFAccent::Command(const QString &Line, const char *FileNameKey) const
{
    return CreateBonFile(QStringList{Line}, MessageText(FileNameKey), TCommandFileWriter::AccentCommand);
}

int TPFAccent::PrintLastFiscalCheck()
{
    return Command(kMP55Copy, "c_DatecsFiscalCheckFileName");
}

int TPFAccent::PrintDayReportWithAnnul()
{
    return Command(QStringLiteral("*E"), "c_PF550FiscalCheckFileName");
}

int TPFAccent::PrintDayReportWithoutAnnul()
{
    return Command(kMP55Report + QLatin1Char('0'), "c_PF550FiscalCheckFileName");
}

int TPFAccent::PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType)
{
    QString line = QStringLiteral("OO") + twoDigits(YearOf(AStartDate));
    if (double(AEndDate) != 0) line += QLatin1Char(',') + twoDigits(MonthOf(AEndDate));
    return Command(line, "c_PF550FiscalCheckFileName");
}

int TPFAccent::CashInOut(double aAmount)
{
    const double amount = RoundUp(aAmount, 2);
    if (amount >= 0) return Command(QStringLiteral("(F") + FiscalNumberText(amount), "c_PF550FiscalCheckFileName");
    return Command(QStringLiteral(")F-") + FiscalNumberText(-amount), "c_DatecsCashOutFileName");
}

namespace {
void Initialization()
{
    // In the order the client settings list the printer types.
    const QString how = QStringLiteral("a fiscal printer driver the main window makes from the client ini's devices");
    RegisterFormClass<TFPEltrade>(how);
    RegisterFormClass<TFPDatecsMP55>(how);
    RegisterFormClass<TFPDaisyMicroC>(how);
    RegisterFormClass<TFPDatecsFP600>(how);
    RegisterFormClass<TFPDatecs>(how);
    RegisterFormClass<TFPDatecs8>(how);
    RegisterFormClass<TFPZeka>(how);
    RegisterFormClass<TPFAccent>(how);
}
const TUnitSection unit("uFiscalPrinters", Initialization);
}   // namespace
