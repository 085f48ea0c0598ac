// The scripted stand-in for a maker's COM fiscal printer driver (header only; the tests and the bench bind it to a
// ProgID with RegisterFiscalDispatch): it records every call with its arguments as one line of text, keeps a
// receipt open from OpenFiscalCheck to CloseFiscalCheck (status byte 2, bit 3), answers the subtotal of the open
// receipt's sales, and answers False for the methods a test names (each failing call is recorded as well).
#pragma once

#include "device/fiscal/uComFiscalPrinters.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <memory>

struct TFiscalScript {
    QStringList Calls;
    QSet<QString> Failing;                      // methods that answer False
    quint8 Status[6] = {0, 0, 0, 0, 0, 0x3A};   // S5 0x3A: formatted, fiscalised, serial and memory numbers set
    bool ReceiptOpen = false;                   // a receipt left open (bit 3 of S2)
    bool NonFiscalOpen = false;                 // a non-fiscal receipt left open (bit 5 of S2)
    double OpenAmount = 0;                      // what CheckFiscalCloseStatus answers
    double Subtotal = 0;                        // the sales of the open receipt
    bool RecordStatus = true;                   // whether status queries are recorded
};

class TScriptedFiscal : public IFiscalDispatch {
public:
    explicit TScriptedFiscal(std::shared_ptr<TFiscalScript> s) : m(std::move(s)) {}

    void Init(quint8 &Port, int &BaudRate, int A, int B, quint8 &Byte) override
    {
        log(QStringLiteral("Init %1 %2 %3 %4 %5").arg(Port).arg(BaudRate).arg(A).arg(B).arg(Byte));
    }
    void SetHeaderAndFooter(int Line, const QString &Text) override
    {
        log(QStringLiteral("SetHeaderAndFooter %1 '%2'").arg(Line).arg(Text));
    }
    bool GetPrinterStatus(bool, quint8 S[6]) override
    {
        if (m->RecordStatus) log(QStringLiteral("GetPrinterStatus"));
        for (int i = 0; i < 6; ++i) S[i] = m->Status[i];
        if (m->ReceiptOpen) S[2] |= 0x08;
        if (m->NonFiscalOpen) S[2] |= 0x20;
        return answer(QStringLiteral("GetPrinterStatus"));
    }
    bool OpenFiscalCheck(quint8 &OperCode, const QString &Pass, int A) override
    {
        log(QStringLiteral("OpenFiscalCheck %1 '%2' %3").arg(OperCode).arg(Pass).arg(A));
        if (!answer(QStringLiteral("OpenFiscalCheck"))) return false;
        m->ReceiptOpen = true;
        m->Subtotal = 0;
        return true;
    }
    bool Sell(const QString &Line1, const QString &Line2, quint16 TaxGroup, double Amount, double &Discount) override
    {
        log(QStringLiteral("Sell '%1' '%2' %3 %4 %5")
                .arg(Line1, Line2, QString(QChar(TaxGroup)), FloatToStr(Amount), FloatToStr(Discount)));
        if (!answer(QStringLiteral("Sell"))) return false;
        m->Subtotal += Amount;
        return true;
    }
    bool PrintFiscalText(const QString &Text) override
    {
        log(QStringLiteral("PrintFiscalText '%1'").arg(Text));
        return answer(QStringLiteral("PrintFiscalText"));
    }
    bool SubTotal(bool, bool, int, double D[5]) override
    {
        log(QStringLiteral("SubTotal"));
        D[0] = m->Subtotal;
        return answer(QStringLiteral("SubTotal"));
    }
    bool Total(QString &Line1, QString &Line2, quint16 PayType, double &Amount) override
    {
        log(QStringLiteral("Total '%1' '%2' %3 %4").arg(Line1, Line2, QString(QChar(PayType)), FloatToStr(Amount)));
        return answer(QStringLiteral("Total"));
    }
    bool CloseFiscalCheck() override
    {
        log(QStringLiteral("CloseFiscalCheck"));
        if (!answer(QStringLiteral("CloseFiscalCheck"))) return false;
        m->ReceiptOpen = false;
        return true;
    }
    bool CheckFiscalCloseStatus(bool, bool, int &, double &D1, double &) override
    {
        log(QStringLiteral("CheckFiscalCloseStatus"));
        D1 = m->OpenAmount;
        return answer(QStringLiteral("CheckFiscalCloseStatus"));
    }
    bool CloseNonFiscalCheck(int &) override
    {
        log(QStringLiteral("CloseNonFiscalCheck"));
        if (!answer(QStringLiteral("CloseNonFiscalCheck"))) return false;
        m->NonFiscalOpen = false;
        return true;
    }
    bool PrintDoubleCheck(int A) override
    {
        log(QStringLiteral("PrintDoubleCheck %1").arg(A));
        return answer(QStringLiteral("PrintDoubleCheck"));
    }
    bool DailyReport(int &Kind, int &, double[5]) override
    {
        log(QStringLiteral("DailyReport %1").arg(Kind));
        return answer(QStringLiteral("DailyReport"));
    }
    bool GetSumsByPeriod(TDateTime &From, TDateTime &To, double[5]) override
    {
        log(QStringLiteral("GetSumsByPeriod %1 %2").arg(day(From), day(To)));
        return answer(QStringLiteral("GetSumsByPeriod"));
    }
    bool PrintFiscalMemoryByDates(TDateTime &From, TDateTime &To) override
    {
        log(QStringLiteral("PrintFiscalMemoryByDates %1 %2").arg(day(From), day(To)));
        return answer(QStringLiteral("PrintFiscalMemoryByDates"));
    }
    void CUSTOM_CMD_1(int &Command, QString &Data, QString &Answer) override
    {
        log(QStringLiteral("CUSTOM_CMD_1 %1 '%2' '%3'").arg(Command).arg(Data, Answer));
        Answer = QStringLiteral("ok");
    }
    bool DAILY_REPORT_8(int &Kind, bool A, int &, double[9]) override
    {
        log(QStringLiteral("DAILY_REPORT_8 %1 %2").arg(Kind).arg(A));
        return answer(QStringLiteral("DAILY_REPORT_8"));
    }
    bool PRINT_FMBYDATES(TDateTime &From, TDateTime &To, bool Detailed) override
    {
        log(QStringLiteral("PRINT_FMBYDATES %1 %2 %3").arg(day(From), day(To)).arg(Detailed));
        return answer(QStringLiteral("PRINT_FMBYDATES"));
    }

private:
    void log(const QString &call) { m->Calls << call; }
    bool answer(const QString &method) const { return !m->Failing.contains(method); }
    static QString day(TDateTime d) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), d); }

    std::shared_ptr<TFiscalScript> m;
};

// Binds the ProgID "Corvan.ScriptedFiscal" to doubles that share one script.
inline std::shared_ptr<TFiscalScript> BindScriptedFiscal()
{
    auto script = std::make_shared<TFiscalScript>();
    RegisterFiscalDispatch(QStringLiteral("Corvan.ScriptedFiscal"), [script](const QString &Computer) {
        script->Calls << QStringLiteral("create on '%1'").arg(Computer);
        return std::unique_ptr<IFiscalDispatch>(new TScriptedFiscal(script));
    });
    return script;
}
