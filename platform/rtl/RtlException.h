// Exception: the base class of every error the run-time library and the layers above raise.
//
// It carries its message as QString (Message(), SetMessage()); what() gives the same text as UTF-8 so a
// generic std::exception handler still reads it. It derives from std::runtime_error so code that catches
// std::runtime_error keeps working. ClassName() names the most derived class, as the classic run-time does.
#pragma once

#include "platform/rtl/RtlExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <stdexcept>

class CORVAN_RTL_API Exception : public std::runtime_error {
public:
    Exception();
    explicit Exception(const QString &msg);
    Exception(const Exception &) = default;
    Exception &operator=(const Exception &) = default;
    ~Exception() override;

    QString Message() const { return m_message; }
    void SetMessage(const QString &msg);
    const char *what() const noexcept override;
    virtual QString ClassName() const { return QStringLiteral("Exception"); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Declares an exception class Name derived from Base with the usual constructors and its ClassName().
#define CORVAN_RTL_EXCEPTION(Name, Base)                                                                               \
    class CORVAN_RTL_API Name : public Base {                                                                          \
    public:                                                                                                            \
        Name() = default;                                                                                              \
        explicit Name(const QString &msg) : Base(msg) {}                                                               \
        QString ClassName() const override { return QStringLiteral(#Name); }                                           \
    };

CORVAN_RTL_EXCEPTION(EConvertError, Exception)
CORVAN_RTL_EXCEPTION(EAbort, Exception)   // the silent exception: handlers let it pass unshown
CORVAN_RTL_EXCEPTION(EExternal, Exception)
CORVAN_RTL_EXCEPTION(EMathError, EExternal)
CORVAN_RTL_EXCEPTION(EInvalidOp, EMathError)
CORVAN_RTL_EXCEPTION(EZeroDivide, EMathError)
CORVAN_RTL_EXCEPTION(EOverflow, EMathError)
CORVAN_RTL_EXCEPTION(EIntError, EExternal)
CORVAN_RTL_EXCEPTION(EDivByZero, EIntError)
CORVAN_RTL_EXCEPTION(ERangeError, EIntError)
CORVAN_RTL_EXCEPTION(EIntOverflow, EIntError)
CORVAN_RTL_EXCEPTION(EInOutError, Exception)
CORVAN_RTL_EXCEPTION(EStreamError, Exception)
CORVAN_RTL_EXCEPTION(EFOpenError, EStreamError)
CORVAN_RTL_EXCEPTION(EFCreateError, EStreamError)
CORVAN_RTL_EXCEPTION(EReadError, EStreamError)
CORVAN_RTL_EXCEPTION(EWriteError, EStreamError)
CORVAN_RTL_EXCEPTION(EListError, Exception)
CORVAN_RTL_EXCEPTION(EStringListError, EListError)
CORVAN_RTL_EXCEPTION(EIniFileException, Exception)
CORVAN_RTL_EXCEPTION(EEncodingError, Exception)
CORVAN_RTL_EXCEPTION(ENotSupportedException, Exception)
CORVAN_RTL_EXCEPTION(EArgumentException, Exception)

// Raises EAbort ("Operation aborted"): ends the current operation without a message.
[[noreturn]] CORVAN_RTL_API void Abort();
