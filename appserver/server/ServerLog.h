// The application server's log: one line per request (method, session, time taken, outcome) and per error,
// written to a file or to standard error, from any thread.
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

    void Request(const QString &session, const QString &what, double ms, const QString &outcome);
    void Error(const QString &session, const QString &what, const QString &message);
    void Info(const QString &message);

private:
    void write(const QString &line);
    struct Impl;
    std::unique_ptr<Impl> d;
};
