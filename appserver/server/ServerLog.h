// The application server's log: one line per request (method, session, time taken, outcome) and per error,
// written to a file or to standard error, from any thread. A line is one line of bounded length (control,
// separator and invisible format characters, direction overrides included, become blanks); texts a client chose
// (user names, client ids, interface names, methods, outcomes) are cut with Clip. Lines a client can cause without
// end are counted: failures that repeat (failed logins, refused connections) go through Failure, where per key and
// window only the 1st, 2nd, 4th, 8th, ... line is written, with its count; the error lines of one session are
// written in full up to ErrorsFreePerWindow per window, then likewise.
#pragma once

#include <QtCore/QString>
#include <memory>

class TServerLog {
public:
    enum Level { Errors, Requests };

    TServerLog();
    ~TServerLog();
    TServerLog(const TServerLog &) = delete;
    TServerLog &operator=(const TServerLog &) = delete;

    // An empty path writes to standard error; "-" writes nothing. Raises std::runtime_error when the file cannot
    // be opened for appending.
    void Open(const QString &path, Level level);
    QString Path() const;   // the file's absolute path, empty when the log is not a file
    Level LogLevel() const;

    // counted: a line of a session without a login, counted as error lines are (a client can send such requests
    // without end).
    void Request(const QString &session, const QString &what, double ms, const QString &outcome, bool counted = false);
    void Error(const QString &session, const QString &what, const QString &message);
    void Info(const QString &message);
    // A failure line that may repeat: written when it is the 1st, 2nd, 4th, ... of its key in the current window
    // (RepeatWindow seconds from the key's first line), with the count from the 2nd on; the others are counted.
    void Failure(const QString &key, const QString &line);
    void SetRepeatWindow(double seconds);

    // A client's text as a log line shows it: at most max characters (then "…" and its length).
    static QString Clip(const QString &text, int max = 64);
    // The text with every character that would break a line or change how it reads made a blank.
    static QString Blank(const QString &text);
    static constexpr int MaxLineLength = 4000;
    static constexpr qint64 ErrorsFreePerWindow = 256;

private:
    void write(const QString &line);
    void counted(const QString &key, qint64 free, const QString &line);
    struct Impl;
    std::unique_ptr<Impl> d;
};
