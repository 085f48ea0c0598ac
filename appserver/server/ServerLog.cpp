/*
 * Writes log lines to a file or standard error and thins out those that repeat. The public calls
 * clip their parts, build a line and pass it either straight to write or to counted, which decides
 * by key and time window whether it is written. All lines leave through write, which cleans them
 * and adds the time. The output and the repeat table have a mutex each, and counted lets go of its
 * own before it calls write, so the two are not held together.
 */
#include "appserver/server/ServerLog.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <cstdio>

// mu guards the output (file, toStderr, off); repeatMu guards repeats and window. Until Open is
// called, lines go to standard error.
struct TServerLog::Impl {
    std::mutex mu;
    QFile file;
    bool toStderr = true;
    bool off = false;
    Level level = Requests;
    // since is the time of the key's first line in the window; count includes the lines that were
    // not written.
    struct Repeat {
        std::chrono::steady_clock::time_point since;
        qint64 count = 0;
    };
    std::mutex repeatMu;
    QHash<QString, Repeat> repeats;   // bounded
    double window = 60.0;
};

TServerLog::TServerLog() : d(std::make_unique<Impl>()) {}
TServerLog::~TServerLog() = default;

void TServerLog::Open(const QString &path, Level level)
{
    std::lock_guard lock(d->mu);
    d->level = level;
    // A second Open may switch the target, and the old file must be closed before it gets another
    // name.
    d->file.close();
    d->off = path == QLatin1String("-");
    d->toStderr = path.isEmpty();
    if (d->off || d->toStderr) return;
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Cannot open the log file %1: %2").arg(path, d->file.errorString()).toStdString());
}

QString TServerLog::Path() const
{
    std::lock_guard lock(d->mu);
    return d->file.isOpen() ? QFileInfo(d->file).absoluteFilePath() : QString();
}

TServerLog::Level TServerLog::LogLevel() const
{
    return d->level;
}

// The note comes on top of max: "abcdefgh" with max 5 gives "abcde…(8 characters)". Sizes are in
// UTF-16 units.
QString TServerLog::Clip(const QString &text, int max)
{
    if (text.size() <= max) return text;
    qsizetype cut = max;
    // Does not cut between the two halves of a surrogate pair; the text gets one unit shorter
    // instead.
    if (cut > 0 && text[cut - 1].isHighSurrogate()) --cut;
    return text.left(cut) + QStringLiteral("…(%1 characters)").arg(text.size());
}

QString TServerLog::Blank(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        // Control characters (C0, DEL, C1 with NEL), the line and paragraph separators and every invisible format
        // character (direction marks and overrides, joiners, the byte-order mark) would break a line or change how
        // it reads: each becomes a blank. A surrogate without its pair too.
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph || c.unicode() == 0x7F)
            c = u' ';
    }
    // The second pass steps over complete pairs and blanks a half that stands alone. Both passes
    // replace one unit by one, so the length stays the same.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (line[i].isSurrogate()) line[i] = u' ';
    }
    return line;
}

void TServerLog::write(const QString &text)
{
    // Clipping comes first, so the cleaning works on a bounded text. The line break is added
    // afterwards, or it would be blanked as well.
    const QString line = Blank(text.size() > MaxLineLength ? Clip(text, MaxLineLength) : text);
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + line + u'\n').toUtf8();
    // The line is complete before the lock is taken; it goes out in one call and is flushed under
    // the lock, so lines of different threads do not mix.
    std::lock_guard lock(d->mu);
    if (d->off) return;
    if (d->toStderr) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    } else {
        d->file.write(bytes);
        d->file.flush();
    }
}

void TServerLog::Request(const QString &session, const QString &what, double ms, const QString &outcome, bool counted)
{
    if (d->level < Requests) return;
    const QString line = QStringLiteral("[%1] %2 %3 ms %4")
                             .arg(Clip(session, 80), Clip(what, 160))
                             .arg(ms, 0, 'f', 2)
                             .arg(Clip(outcome, 160));
    // The keys here and in Error start differently, so a session's request lines do not use up the
    // allowance of its error lines.
    if (counted)
        this->counted(QStringLiteral("request ") + Clip(session, 80), ErrorsFreePerWindow, line);
    else
        write(line);
}

void TServerLog::Error(const QString &session, const QString &what, const QString &message)
{
    // Counted per session: a client that causes errors without end (malformed requests, refused calls) writes its
    // first lines of a window in full, then only the powers of two, with their count.
    counted(QStringLiteral("error ") + Clip(session, 80), ErrorsFreePerWindow,
            QStringLiteral("[%1] ERROR %2: %3").arg(Clip(session, 80), Clip(what, 160), Clip(message, 1000)));
}

void TServerLog::Info(const QString &message)
{
    write(message);
}

void TServerLog::SetRepeatWindow(double seconds)
{
    // counted reads the window on each call, so a new length also applies to keys already being
    // counted.
    std::lock_guard lock(d->repeatMu);
    d->window = seconds;
}

void TServerLog::Failure(const QString &key, const QString &line)
{
    counted(key, 1, line);
}

void TServerLog::counted(const QString &key, qint64 free, const QString &line)
{
    qint64 count = 0;
    double window = 0;
    {
        std::lock_guard lock(d->repeatMu);
        window = d->window;
        const auto now = std::chrono::steady_clock::now();
        const auto length = std::chrono::duration<double>(window);
        auto it = d->repeats.find(key);
        if (it == d->repeats.end() || now - it->since > length) {
            // Before a new key would pass 4096 entries, the expired ones go. If too many are still
            // running, the whole table is emptied and their counts start again.
            if (it == d->repeats.end() && d->repeats.size() >= 4096) {
                for (auto r = d->repeats.begin(); r != d->repeats.end();)
                    r = now - r->since > length ? d->repeats.erase(r) : std::next(r);
                if (d->repeats.size() >= 4096) d->repeats.clear();
            }
            it = d->repeats.insert(key, Impl::Repeat{now, 0});
        }
        count = ++it->count;
    }
    // count & (count - 1) is zero only for powers of two: 8 & 7 is 0 and is written, 6 & 5 is 4
    // and is not. With 256 free lines, the next ones written are the 512th and the 1024th.
    if (count > free && (count & (count - 1)) != 0) return;   // counted only
    write(count <= std::max<qint64>(free, 1) ? line
                                             : line +
                  QStringLiteral(" (line %1 like it within %2 s; the others are counted, not written)")
                      .arg(count)
                      .arg(window));
}
