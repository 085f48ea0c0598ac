// The import log of uImportUtils (a set of its own beside the shared utilities' one, writing the same files) and
// the sink that failed lookups report to.
#include "base/exchange/uImportUtils.h"

#include "base/exchange/ImportInternal.h"

#include "base/utils/CommonUtilsIni.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <memory>
#include <optional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

struct LogFile {
    QString name;
    std::unique_ptr<QFile> file;
    bool opened = false;

    // Appends to an existing file, else creates it.
    bool open()
    {
        file = std::make_unique<QFile>(name);
        return file->open(QIODevice::WriteOnly | QIODevice::Append);
    }
    bool writeLine(const QString &text)
    {
        if (!file || !file->isOpen()) return false;
        const QByteArray bytes = StringToWin1251(text + kCRLF);
        return file->write(bytes) == bytes.size() && file->flush();
    }
    // Closes the file when it exists on disk and removes it when it holds nothing.
    void close()
    {
        if (!name.isEmpty() && QFileInfo::exists(name)) {
            if (file) file->close();
            opened = false;
            QFileInfo fi(name);
            if (fi.isFile() && fi.size() == 0) QFile::remove(name);
        }
        file.reset();
        opened = false;
    }
};

struct LogState {
    QMutex mutex;
    // The log's lock is "in force" from ImportInitLog to ImportCloseLog; without it writers answer 255.
    bool lockExists = false;
    LogFile error;
    LogFile info;
};

LogState &state()
{
    static LogState s;
    return s;
}

struct SinkState {
    QMutex mutex;
    TImportMessageSink sink;
};

SinkState &sinkState()
{
    static SinkState s;
    return s;
}

}   // namespace

namespace uImportUtils {

void ImportInitLog()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    const TDateTime now = Now();
    const QString day = FormatDateTime(QStringLiteral("yyyymmdd"), now);
    QString folder;
    try {
        folder = GetInitialDir() + QStringLiteral("ImportLog/");
        QDir().mkpath(folder);
    } catch (...) {
        folder.clear();
    }
    s.error.file.reset();
    s.info.file.reset();
    s.error.name = folder.isEmpty() ? QString() : folder + day + QStringLiteral(".LOG");
    s.info.name = folder.isEmpty() ? QString() : folder + QStringLiteral("Info_") + day + QStringLiteral(".LOG");
    s.error.opened = false;
    try {
        if (!s.error.name.isEmpty()) s.error.opened = s.error.open();
    } catch (...) {
        s.error.opened = false;
    }
    s.info.opened = false;
    try {
        if (!s.info.name.isEmpty()) {
            const bool existed = QFileInfo::exists(s.info.name);
            s.info.opened = s.info.open();
            // A second import of the day starts its part of the info log with the date and time.
            if (s.info.opened && existed)
                s.info.opened = s.info.writeLine(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), now));
        }
    } catch (...) {
        s.info.opened = false;
    }
    s.lockExists = true;
}

void ImportCloseLog()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    try {
        s.error.close();
    } catch (...) {}
    try {
        s.info.close();
    } catch (...) {}
    s.lockExists = false;
}

int ImportLogError(const QString &Msg, const QString &PrcName)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.lockExists) return 255;
    if (!s.error.opened) return 0;
    try {
        const QString entry = QLatin1Char('[') + FormatDateTime(FormatSettings.LongTimeFormat, Now()) +
            QStringLiteral(" Процедура: ") + PrcName + QLatin1Char(']') + kCRLF + QStringLiteral("[Грешка]: ") + Msg +
            kCRLF;
        return s.error.writeLine(entry) ? 0 : 254;
    } catch (...) {
        return 254;
    }
}

int ImportInfoLog(const QString &Text, int Kind, int ErrorCode)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.lockExists) return 255;
    if (!s.info.opened) return 0;
    try {
        QString prefix;
        if (Kind == 0)
            prefix = QStringLiteral("Обработка на запис: ");
        else if (Kind == 1)
            prefix = QStringLiteral("Пропускане на запис ");
        else
            prefix = QStringLiteral("Операция ");
        const QString result = ErrorCode != 0 ? QStringLiteral(" -> Неуспешна") : QStringLiteral(" -> Успешна");
        return s.info.writeLine(prefix + Text + result) ? 0 : 254;
    } catch (...) {
        return 254;
    }
}

}   // namespace uImportUtils

void SetImportMessageSink(TImportMessageSink Sink)
{
    QMutexLocker lock(&sinkState().mutex);
    sinkState().sink = std::move(Sink);
}

bool HasImportMessageSink()
{
    QMutexLocker lock(&sinkState().mutex);
    return bool(sinkState().sink);
}

// Hands a message to the installed sink (outside the lock: the sink may show a window); false without one.
bool ImportInternal::reportMessage(int OpCode, const QString &Msg)
{
    TImportMessageSink sink;
    {
        QMutexLocker lock(&sinkState().mutex);
        sink = sinkState().sink;
    }
    if (!sink) return false;
    sink(OpCode, Msg);
    return true;
}
